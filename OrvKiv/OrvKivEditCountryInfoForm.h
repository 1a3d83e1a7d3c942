// The editor of the country table: a sorted list of the countries, the
// country's fields and its three formats, each with a live-tested editor and
// a way back to the shipped format; countries of the user's own can be added
// and deleted (OrvKivEditCountryInfoForm.form).
//
// Invariant: while the form is attached, its copy of the shipped list stands
// on the country table's CountryID whenever it has that country.
#pragma once

#include "OrvCommonControls.h"
#include "OrvDbCtrls.h"
#include "OrvKivCountryUpdate.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <memory>

class IKivDatabase;
class TDataSource;

class TOrvKivEditCountryInfoForm : public TOrvVynForm {
public:
    explicit TOrvKivEditCountryInfoForm(TComponent* AOwner);
    ~TOrvKivEditCountryInfoForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Binds the form to the table and shows the database's default country.
    void Prepare(TDataSet* CountryTable, IKivDatabase* Database);
    // Unbinds the form from the table.
    void Detach();
    // Fills the list and selects the current country.
    void FillCountryList();

    // Which format a page holds: 0 greeting, 1 full name, 2 address.
    void EditFormat(int Format);
    void RestoreDefault(int Format);
    bool CanRestoreDefault(int Format);

    void CountryListClick(TObject* Sender);
    void EditFormatClick(TObject* Sender);
    void RestoreDefaultClick(TObject* Sender);
    void OkButtonClick(TObject* Sender);
    void NewButtonClick(TObject* Sender);
    void DeleteButtonClick(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    TOrvListBox* CountryList = nullptr;
    TOrvLabel* IDLabel = nullptr;
    TOrvDBEdit* IDEdit = nullptr;
    TOrvLabel* CodeLabel = nullptr;
    TOrvDBEdit* CodeEdit = nullptr;
    TOrvLabel* A2Label = nullptr;
    TOrvDBEdit* A2Edit = nullptr;
    TOrvLabel* DescriptionLabel = nullptr;
    TOrvDBEdit* DescriptionEdit = nullptr;
    TOrvLabel* AltNameLabel = nullptr;
    TOrvDBEdit* AltNameEdit = nullptr;
    TOrvLabel* PhoneLabel = nullptr;
    TOrvDBEdit* PhoneEdit = nullptr;
    TOrvLabel* AndWordLabel = nullptr;
    TOrvDBEdit* AndWordEdit = nullptr;
    TOrvPageControl* FormatPages = nullptr;
    TOrvTabSheet* GreetingSheet = nullptr;
    TOrvDBMemo* GreetingMemo = nullptr;
    TOrvButton* GreetingEditButton = nullptr;
    TOrvButton* GreetingRestoreButton = nullptr;
    TOrvTabSheet* FullNameSheet = nullptr;
    TOrvDBMemo* FullNameMemo = nullptr;
    TOrvButton* FullNameEditButton = nullptr;
    TOrvButton* FullNameRestoreButton = nullptr;
    TOrvTabSheet* AddressSheet = nullptr;
    TOrvDBMemo* AddressMemo = nullptr;
    TOrvButton* AddressEditButton = nullptr;
    TOrvButton* AddressRestoreButton = nullptr;
    TOrvButton* OkButton = nullptr;
    TOrvButton* NewButton = nullptr;
    TOrvButton* DeleteButton = nullptr;

private:
    void RowChanged();
    void UpdateButtons();
    int FormatOfButton(TObject* Sender) const;

    TDataSet* FCountryTable = nullptr;
    IKivDatabase* FDatabase = nullptr;
    std::unique_ptr<TDataSource> FSource;
    std::unique_ptr<TKivCountryUpdateTable> FShipped;
    bool FShippedHasCountry = false;
};

// Shows the editor modally with the editor's hooks on the table (every post
// tests changed formats and settles the marks), then recomputes the contacts
// of every country the editing left pending.
void EditCountryInfo(TDataSet* CountryTable, IKivDatabase* Database);
