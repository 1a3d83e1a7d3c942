// The "Address and Phone Input From Web" wizard: after the shared setup, the
// options of the address download, the donors to add, and the
// synchronisation, which then offers to show the contacts whose address or
// phone differs from the organisation's (TAddressWebDownload does the work).
#pragma once

#include "InputFromWebForm.h"

#include <functional>

class TOrvCheckBox;
class TOrvDateTimePicker;
class TOrvListView;

class TAddressInputFromWebForm : public TInputFromWebForm {
public:
    explicit TAddressInputFromWebForm(TComponent* AOwner);
    ~TAddressInputFromWebForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows the contacts out of step, given their condition on Contact
    // (the data module's displayed contacts by default).
    void SetShowOutOfSync(std::function<void(const WideString& Where)> Show) { FShowOutOfSync = std::move(Show); }

    void AllDatesClick(TObject* Sender);
    void SyncBtnClick(TObject* Sender);

    TOrvCheckBox* AllDates = nullptr;
    TOrvLabel* DateFromLbl = nullptr;
    TOrvDateTimePicker* DateFrom = nullptr;
    TOrvCheckBox* MatchContacts = nullptr;
    // Made in code: its columns are not streamed.
    TOrvListView* PeopleToAdd = nullptr;

protected:
    WideString GetActionType() const override { return AddressesAction; }
    WideString GetLastDownloadFileName() const override { return AddressDownloadFileName; }
    void AssignDownloadTabDefaults() override;
    TDateTime GetAdjustedFromDate() const override;
    TDateTime GetAdjustedToDate() const override { return 0; }
    void GroomRawText() override;
    TOrvLinkedTable* LinkedTable() const override;

private:
    std::unique_ptr<TAddressWebDownload> FDownload;
    std::function<void(const WideString& Where)> FShowOutOfSync;
};

// A new wizard over the data module's database, owned by the application,
// not shown yet.
TAddressInputFromWebForm* NewAddressInputFromWebForm();
// The last open wizard when there is one per login profile already, else a
// new one, shown.
TInputFromWebForm* ShowAddressInputFromWebForm();
// A new wizard on the login profile that downloads at once.
TInputFromWebForm* StartAddressInputFromWebForm(Integer LoginProfileID);
