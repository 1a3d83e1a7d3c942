// Seeding the partner database's country table from the shipped list and
// bringing it up to date from a newer list, keeping what the user made his
// own.
//
// A stored country is shipped (neither Custom nor Obsolete), added by the
// user (Custom) or dropped by the list (Obsolete, kept because contacts may
// still use it). Each of Description, PhoneCountryCode, AndWord and the three
// formats carries an IsCustom mark: the stored value differs from the shipped
// one. An update
//  - always copies Code, ISO3166Alpha2Code, AOA and AltName, and the six
//    marked values only where the mark is off;
//  - clears a mark whose value equals the shipped one again;
//  - leaves the user's own countries alone, marks a dropped shipped country
//    Obsolete once, and deletes nothing;
//  - marks a changed country pending (FormatApplied false) when its name,
//    phone code, and-word or a format changed, and finally recomputes the
//    contacts of the pending countries.
// Values are compared exactly, letter case and spaces counting.
#pragma once

#include "OrvCSV.h"
#include "OrvKivCountryInfo.h"

#include <vector>

class IKivDatabase;

// The shipped country list (or a user's file of the same columns) as a CSV
// data set; CountryID and PhoneCountryCode read as integers. It serves
// ICountryInfo itself.
class TKivCountryUpdateTable : public TOrvCSVTable, public virtual ICountryInfo {
public:
    explicit TKivCountryUpdateTable(TComponent* AOwner);
    // Deletes the temporary file of OpenFromResource if it is still there.
    ~TKivCountryUpdateTable() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Opens the list the program carries, through a temporary ".csv" file
    // that is deleted once read. A program without the list raises
    // EOrvGeneralError "Developer must include OrvKivCountryUpdateTable.rc in
    // project.".
    void OpenFromResource();

    Integer GetCountryID() override;
    void SetCountryID(Integer Value) override;
    WideString GetCode() override;
    void SetCode(const WideString& Value) override;
    WideString GetISO3166Alpha2Code() override;
    void SetISO3166Alpha2Code(const WideString& Value) override;
    WideString GetAOA() override;
    void SetAOA(const WideString& Value) override;
    WideString GetAltName() override;
    void SetAltName(const WideString& Value) override;
    WideString GetDescription() override;
    void SetDescription(const WideString& Value) override;
    Integer GetPhoneCountryCode() override;
    void SetPhoneCountryCode(Integer Value) override;
    WideString GetAndWord() override;
    void SetAndWord(const WideString& Value) override;
    WideString GetGreetingFormat() override;
    void SetGreetingFormat(const WideString& Value) override;
    WideString GetFullNameFormat() override;
    void SetFullNameFormat(const WideString& Value) override;
    WideString GetAddressFormat() override;
    void SetAddressFormat(const WideString& Value) override;

protected:
    void InternalInitFieldDefs() override;
    // Binds the eleven columns (a file with other columns fails here with the
    // data set's field-not-found error) and turns the texts of the two
    // integer columns into numbers.
    void BindQuickFields() override;
    void InternalClose() override;

private:
    // The adapter over this table's fields while it is open.
    ICountryInfo& Info();

    WideString FTempFileName;
    std::unique_ptr<TCountryInfoAdapter> FInfo;
};

// The hooks a country table carries during an update and while the country
// editor is open: formats are tested before they are stored, an edited
// country whose contacts need recomputing is marked pending, and the six
// IsCustom marks are set against a reference list.
class TCountryInfoExHelper : public TComponent {
public:
    // Reference: the list the marks are measured against; nullptr for the
    // shipped list, which the helper then opens and owns.
    TCountryInfoExHelper(TComponent* AOwner, TDataSet* Reference = nullptr);
    // Uninstalls itself.
    ~TCountryInfoExHelper() override;

    TDataSet* Reference() const { return FReference; }

    // Becomes the data set's after-edit, after-insert and before-post handler
    // until Uninstall, which puts the former handlers back.
    void Install(TDataSet* CountryTable);
    void Uninstall();

    // The handlers.
    void AfterEditInsert(TDataSet* DataSet) { CheckAfterEditOrInsert(DataSet); }
    void BeforePost(TDataSet* DataSet) { CheckBeforePost(DataSet); }
    // Keeps the name, phone code, and-word and formats as they are now; a row
    // being inserted becomes Custom.
    void CheckAfterEditOrInsert(TDataSet* DataSet);
    // Tests each changed format (TestFormat), settles FormatApplied (a change
    // of the kept values makes an edited row pending and an inserted row
    // applied) and the six marks, and writes the seven flags when one of them
    // changes.
    void CheckBeforePost(TDataSet* DataSet);

private:
    struct TKeptValues {
        WideString Description;
        Integer PhoneCountryCode = 0;
        WideString AndWord;
        WideString GreetingFormat;
        WideString FullNameFormat;
        WideString AddressFormat;
    };

    std::unique_ptr<TKivCountryUpdateTable> FShippedList;
    TDataSet* FReference;
    TKeptValues FKept;
    TDataSet* FInstalledOn = nullptr;
    TDataSetNotifyEvent FFormerAfterEdit;
    TDataSetNotifyEvent FFormerAfterInsert;
    TDataSetNotifyEvent FFormerBeforePost;
};

// Appends one row per country of the shipped list with the eleven columns
// copied, leaving the flags to the table's defaults.
void UpdateNewCountryTableWithDefaults(TDataSet* DataSet);
// Runs UpdateCountryTable with the shipped list.
void UpdateCountryInfoFromResource(TDataSet* CountryTable, IKivDatabase* Database);
// Runs UpdateCountryTable with a CSV file of the shipped list's columns.
void UpdateCountryInfoFromFile(const WideString& FileName, TDataSet* CountryTable, IKivDatabase* Database);
// The update rules (see the top of this file) with UpdateTable as the new
// list; the rows before a failing one stay posted. A country that cannot be
// added raises its error with "Unable to add country: %d" and two line
// breaks in front of the message.
void UpdateCountryTable(TDataSet* CountryTable, TDataSet* UpdateTable, IKivDatabase* Database);
// Copies one country into the target row: Code, ISO3166Alpha2Code, AOA and
// AltName always, the six marked values where the target's mark is off; the
// target is then neither Custom nor Obsolete.
void UpdateCountry(ICountryInfoEx& Target, ICountryInfo& Source);

// Recomputes the contacts of the pending countries, then marks those
// countries applied.
void ApplyPendingFormatChanges(IKivDatabase* Database);
// The countries whose FormatApplied is off, in table order.
std::vector<Integer> GetPendingCountryIDs(TDataSet* CountryTable);
// Sets FormatApplied on every pending country, row by row.
void ClearPendingCountryIDs(TDataSet* CountryTable);
