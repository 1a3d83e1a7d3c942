// The "Gift Input From Web" wizard: after the shared setup, the date range,
// the download with its donors, the review of the donors to add and of the
// gifts to add and to delete, and the synchronisation with its result
// message (TGiftWebDownload does the work).
#pragma once

#include "InputFromWebForm.h"
#include "WebReviewControls.h"

#include <set>

class TOrvCheckBox;
class TOrvDateTimePicker;
class TOrvListBox;
class TOrvListView;

class TGiftInputFromWebForm : public TInputFromWebForm {
public:
    explicit TGiftInputFromWebForm(TComponent* AOwner);
    ~TGiftInputFromWebForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void DateFromChange(TObject* Sender);
    void DateToChange(TObject* Sender);
    void AddContactsNextBtnClick(TObject* Sender);
    void AddGiftPageNextBtnClick(TObject* Sender);
    void DelGiftPagePrevClick(TObject* Sender);
    void DelGiftPageNextClick(TObject* Sender);
    void FinalSyncPagePrevBtnClick(TObject* Sender);
    void SyncBtnClick(TObject* Sender);
    // Asks to download the addresses first when the login profile has
    // never synchronised anything.
    void DownLoadBtnClick(TObject* Sender) override;
    // Opens the address wizard of a login profile that downloads at once.
    void SetStartAddressDownload(std::function<void(Integer LoginProfileID)> Start)
    {
        FStartAddressDownload = std::move(Start);
    }

    TOrvTabSheet* Tab_AddContacts = nullptr;
    TOrvTabSheet* Tab_AddGifts = nullptr;
    TOrvTabSheet* Tab_DelGifts = nullptr;
    TOrvDateTimePicker* DateFrom = nullptr;
    TOrvDateTimePicker* DateTo = nullptr;
    TOrvCheckBox* MatchContacts = nullptr;
    TOrvButton* AddContactsNextBtn = nullptr;
    TOrvButton* AddGiftPageNextBtn = nullptr;
    TOrvButton* DelGiftPagePrev = nullptr;
    TOrvButton* DelGiftPageNext = nullptr;
    TOrvLabel* AddReviewLbl = nullptr;
    TOrvLabel* DelReviewLbl = nullptr;
    TOrvLabel* PeopleNotFoundLbl = nullptr;
    TOrvListBox* PeopleNotFound = nullptr;
    TOrvLabel* NonSyncMsgLbl = nullptr;
    TOrvButton* FinalSyncPagePrevBtn = nullptr;
    // Made in code: their columns are not streamed.
    TOrvListView* PeopleToAdd = nullptr;
    TOrvListView* AddToOrvZelList = nullptr;
    TOrvListView* DeleteFromOrvZelList = nullptr;

protected:
    WideString GetActionType() const override { return DonationsAction; }
    WideString GetLastDownloadFileName() const override { return GiftDownloadFileName; }
    void AssignDownloadTabDefaults() override;
    TDateTime GetAdjustedFromDate() const override;
    TDateTime GetAdjustedToDate() const override;
    void SavedAnswerLoaded() override;
    void GroomRawText() override;
    TOrvLinkedTable* LinkedTable() const override;

private:
    void MatchGifts();
    TGiftReviewControls ReviewControls() const;
    void ShowSummary();

    std::unique_ptr<TGiftWebDownload> FDownload;
    // The stored gifts whose reason for staying was asked already.
    std::set<Integer> FAskedGiftIDs;
    std::function<void(Integer LoginProfileID)> FStartAddressDownload;
};

// A new wizard over the data module's database, owned by the application,
// not shown yet.
TGiftInputFromWebForm* NewGiftInputFromWebForm();
// The last open wizard when there is one per login profile already, else a
// new one, shown.
TInputFromWebForm* ShowGiftInputFromWebForm();
