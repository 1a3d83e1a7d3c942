// The "Address and Gift Input From File" wizard: one data file of the
// sending organisation, its summary, the donors to add, the gifts to add and
// to delete, and the synchronisation with its result message. The work is
// TDataFileImport's; the window shows its steps and the user's choices.
//
// Invariants:
//  - While a scan runs (busy), closing is refused and asks the scan to stop.
//  - One file per wizard: once a file was read, Browse is disabled.
//  - The window frees itself when closed.
#pragma once

#include "OrvDataFileImport.h"
#include "OrvVynForms.h"
#include "WebReviewControls.h"

#include <memory>
#include <set>

class TOrvBannerAdBrowser;
class TOrvButton;
class TOrvCheckBox;
class TOrvEdit;
class TOrvGroupBox;
class TOrvImage;
class TOrvLabel;
class TOrvListBox;
class TOrvListView;
class TOrvPageControl;
class TOrvProgressBar;
class TOrvTabSheet;

class TInputFromFileForm : public TOrvVynForm {
public:
    explicit TInputFromFileForm(TComponent* AOwner);
    ~TInputFromFileForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The database the file goes into, and how its contacts' figures are
    // recalculated afterwards.
    void SetDatabase(TOrvZelDatabase* Database, const TGiftRecalculation& Recalculation);
    // Reads and analyses a file; the same name twice does nothing.
    void SetFileName(const WideString& FileName);
    TDataFileImport& Import() { return *FImport; }

    void BrowseBtnClick(TObject* Sender);
    void NextBtnClick(TObject* Sender);
    void PrevBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

    TOrvImage* Image1 = nullptr;
    TOrvPageControl* PageControl1 = nullptr;
    TOrvTabSheet* StartTab = nullptr;
    TOrvTabSheet* ScanAddrTab = nullptr;
    TOrvTabSheet* AddAddrTab = nullptr;
    TOrvTabSheet* ScanGiftsTab = nullptr;
    TOrvTabSheet* AddGiftsTab = nullptr;
    TOrvTabSheet* DelGiftsTab = nullptr;
    TOrvTabSheet* SyncTab = nullptr;
    TOrvLabel* FileLbl = nullptr;
    TOrvEdit* FileNameEdit = nullptr;
    TOrvButton* BrowseBtn = nullptr;
    TOrvGroupBox* SummaryBox = nullptr;
    TOrvLabel* DateRangeLbl = nullptr;
    TOrvLabel* TotalLabel = nullptr;
    TOrvLabel* DesignationsLbl = nullptr;
    TOrvLabel* NewDonorsLbl = nullptr;
    TOrvCheckBox* MatchContacts = nullptr;
    TOrvLabel* AddrStatusLbl = nullptr;
    TOrvProgressBar* AddrProgressBar1 = nullptr;
    TOrvLabel* AddAddrLbl = nullptr;
    TOrvLabel* GiftStatusLbl = nullptr;
    TOrvProgressBar* GiftProgressBar1 = nullptr;
    TOrvLabel* AddGiftsLbl = nullptr;
    TOrvLabel* DelGiftsLbl = nullptr;
    TOrvLabel* AddReviewLbl = nullptr;
    TOrvLabel* DelReviewLbl = nullptr;
    TOrvLabel* PeopleNotFoundLbl = nullptr;
    TOrvListBox* PeopleNotFound = nullptr;
    TOrvLabel* NonSyncMsgLbl = nullptr;
    TOrvButton* PrevBtn = nullptr;
    TOrvButton* NextBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    // Made in code: their columns (the page's engine) are not streamed.
    TOrvBannerAdBrowser* AdBanner = nullptr;
    TOrvListView* PeopleToAdd = nullptr;
    TOrvListView* AddToOrvZelList = nullptr;
    TOrvListView* DeleteFromOrvZelList = nullptr;

protected:
    bool CloseQuery() override;
    void DoClose(TCloseAction& Action) override;

private:
    void ShowPage(TOrvTabSheet* Page);
    void UpdateButtons();
    void ScanAddresses();
    void SyncAddressesAndScanGifts();
    TGiftReviewControls ReviewControls() const;
    void UpdateSyncTab();
    void Synchronise();

    TOrvZelDatabase* FDatabase = nullptr;
    // The stored gifts whose reason for staying was asked already.
    std::set<Integer> FAskedGiftIDs;
    std::unique_ptr<TDataFileImport> FImport;
    TGiftRecalculation FRecalculation;
    bool FBusy = false;
    bool FCancelRequested = false;
};

// A new wizard over the data module's database, owned by the application,
// shown; with a file name, handed that file and brought to the front
// (errors are shown, the wizard stays open for another file).
TInputFromFileForm* ShowInputFromFileForm(const WideString& FileName);
