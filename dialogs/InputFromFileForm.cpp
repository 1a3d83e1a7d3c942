/*
 * Walks one data file through seven tabs: the start page, two scan pages, three review pages and
 * the summary. SetDatabase must come first because it creates the TDataFileImport that the other
 * steps work on. SetFileName then analyses the file and fills the start page, and NextBtnClick
 * picks the next step from the active tab. The review lists are filled from the import's line
 * arrays, and the user's checks are copied back before each synchronisation. FBusy and
 * FCancelRequested link a running scan with CloseQuery, so closing during a scan turns into a
 * request to stop it.
 */
#include "InputFromFileForm.h"

#include "Format.h"
#include "GiftReviewEdit.h"
#include "OrvActnList.h"
#include "OrvBannerAdBrowser.h"
#include "OrvComCtrls.h"
#include "OrvCommonControls.h"
#include "OrvContactTable.h"
#include "OrvDateCurrency.h"
#include "OrvDialogs.h"
#include "OrvExtCtrls.h"
#include "OrvMsgDialogs.h"
#include "OrvOrgTable.h"
#include "OrvQVFlashMsg.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "WebReviewControls.h"
#include "WebSelectContact.h"
#include "ZelConnection.h"
#include "ZelData.h"

ORV_RESOURCESTRING(InputFromFileForm, SAnalyzingData, "Analyzing data...");
ORV_RESOURCESTRING(InputFromFileForm, SOpenFilter,
                   "All Supported Files (*.orvzel; *.csv)|*.orvzel;*.csv|OrvZel DataSync File (*.orvzel)|*.orvzel|"
                   "CSV File (*.csv)|*.csv");
ORV_RESOURCESTRING(InputFromFileForm, SDesignations, "Designations:  ");
ORV_RESOURCESTRING(InputFromFileForm, SDateRange, "Date Range:  %s  to  %s");
ORV_RESOURCESTRING(InputFromFileForm, STotalGifts, "Total Gifts:  %s  (%d gifts)");
ORV_RESOURCESTRING(InputFromFileForm, SNewAccounts, "Number of new accounts:  %d");
ORV_RESOURCESTRING(InputFromFileForm, SNext, "Next >>");
ORV_RESOURCESTRING(InputFromFileForm, SSync, "Sync");

namespace {

// The flash message for the length of a step, updated with its status.
class TFlashFeedback : public TWebMatchFeedback {
public:
    // The flash is borrowed, not owned. SetFileName declares its flash before this object, so the
    // flash outlives it.
    explicit TFlashFeedback(TOrvFlashForm* Flash) : FFlash(Flash) {}
    void ShowStatus(const WideString& Text) override
    {
        // An empty status leaves the last text standing instead of blanking the message.
        if (!Text.empty())
            UpdateFlash(FFlash, Text);
    }

private:
    TOrvFlashForm* FFlash;
};

} // namespace

TInputFromFileForm::TInputFromFileForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The comma expression runs the four registrations once per process, at the first wizard, and
    // before the form is constructed below.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvCommonControlClasses(), RegisterOrvComCtrlClasses(), true);
    (void)Registered;
    // The lines below use tabs and labels such as AddAddrTab and NonSyncMsgLbl, which are null
    // until this call has filled them in.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    PeopleToAdd = MakeReviewListView(AddAddrTab, {u"Name"}, 0);
    AddToOrvZelList = MakeReviewListView(AddGiftsTab, {u"Name", u"Date", u"Amount"}, 0);
    DeleteFromOrvZelList = MakeReviewListView(DelGiftsTab, {u"Name", u"Date", u"Amount"}, 0);
    // The source is a function because no import exists yet at this point. It looks at FImport
    // whenever a command runs, and gives an empty source until SetDatabase was called.
    AttachGiftReviewCommands(AddToOrvZelList, DeleteFromOrvZelList, FAskedGiftIDs, [this] {
        return FImport ? TGiftReviewSource{&FImport->GiftMatch, &FImport->Gifts, FDatabase} : TGiftReviewSource{};
    });
    NonSyncMsgLbl->SetCaption({});
    AdBanner = new TOrvBannerAdBrowser(this);
    AdBanner->SetParent(this);
    AdBanner->SetBounds(12, 8, 468, 60);
    // Goes through ShowPage so that the buttons start in the right state: no file name is set yet,
    // so Next is off.
    ShowPage(StartTab);
}

TInputFromFileForm::~TInputFromFileForm() = default;

// Makes a fresh import for the database, dropping an earlier one with its lines. The recalculation
// is kept until Synchronise hands it to the import.
void TInputFromFileForm::SetDatabase(TOrvZelDatabase* Database, const TGiftRecalculation& Recalculation)
{
    FDatabase = Database;
    FImport = std::make_unique<TDataFileImport>(Database);
    FRecalculation = Recalculation;
}

// Built on the first call and shared by all wizards. The banner and the three review lists have no
// entry, since the constructor creates them itself.
const TClassInfo& TInputFromFileForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TInputFromFileForm>(u"TInputFromFileForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"Image1", &TInputFromFileForm::Image1)
            .Field(u"PageControl1", &TInputFromFileForm::PageControl1)
            .Field(u"StartTab", &TInputFromFileForm::StartTab)
            .Field(u"ScanAddrTab", &TInputFromFileForm::ScanAddrTab)
            .Field(u"AddAddrTab", &TInputFromFileForm::AddAddrTab)
            .Field(u"ScanGiftsTab", &TInputFromFileForm::ScanGiftsTab)
            .Field(u"AddGiftsTab", &TInputFromFileForm::AddGiftsTab)
            .Field(u"DelGiftsTab", &TInputFromFileForm::DelGiftsTab)
            .Field(u"SyncTab", &TInputFromFileForm::SyncTab)
            .Field(u"FileLbl", &TInputFromFileForm::FileLbl)
            .Field(u"FileNameEdit", &TInputFromFileForm::FileNameEdit)
            .Field(u"BrowseBtn", &TInputFromFileForm::BrowseBtn)
            .Field(u"SummaryBox", &TInputFromFileForm::SummaryBox)
            .Field(u"DateRangeLbl", &TInputFromFileForm::DateRangeLbl)
            .Field(u"TotalLabel", &TInputFromFileForm::TotalLabel)
            .Field(u"DesignationsLbl", &TInputFromFileForm::DesignationsLbl)
            .Field(u"NewDonorsLbl", &TInputFromFileForm::NewDonorsLbl)
            .Field(u"MatchContacts", &TInputFromFileForm::MatchContacts)
            .Field(u"AddrStatusLbl", &TInputFromFileForm::AddrStatusLbl)
            .Field(u"AddrProgressBar1", &TInputFromFileForm::AddrProgressBar1)
            .Field(u"AddAddrLbl", &TInputFromFileForm::AddAddrLbl)
            .Field(u"GiftStatusLbl", &TInputFromFileForm::GiftStatusLbl)
            .Field(u"GiftProgressBar1", &TInputFromFileForm::GiftProgressBar1)
            .Field(u"AddGiftsLbl", &TInputFromFileForm::AddGiftsLbl)
            .Field(u"DelGiftsLbl", &TInputFromFileForm::DelGiftsLbl)
            .Field(u"AddReviewLbl", &TInputFromFileForm::AddReviewLbl)
            .Field(u"DelReviewLbl", &TInputFromFileForm::DelReviewLbl)
            .Field(u"PeopleNotFoundLbl", &TInputFromFileForm::PeopleNotFoundLbl)
            .Field(u"PeopleNotFound", &TInputFromFileForm::PeopleNotFound)
            .Field(u"NonSyncMsgLbl", &TInputFromFileForm::NonSyncMsgLbl)
            .Field(u"PrevBtn", &TInputFromFileForm::PrevBtn)
            .Field(u"NextBtn", &TInputFromFileForm::NextBtn)
            .Field(u"CancelBtn", &TInputFromFileForm::CancelBtn)
            .Method(u"BrowseBtnClick", &TInputFromFileForm::BrowseBtnClick)
            .Method(u"NextBtnClick", &TInputFromFileForm::NextBtnClick)
            .Method(u"PrevBtnClick", &TInputFromFileForm::PrevBtnClick)
            .Method(u"CancelBtnClick", &TInputFromFileForm::CancelBtnClick)
            .Build();
    return Info;
}

// Every page change in this class goes through here, because the button states depend on the
// active page.
void TInputFromFileForm::ShowPage(TOrvTabSheet* Page)
{
    PageControl1->SetActivePage(Page);
    UpdateButtons();
}

void TInputFromFileForm::UpdateButtons()
{
    TTabSheet* page = PageControl1->ActivePage();
    const bool scanning = page == ScanAddrTab || page == ScanGiftsTab;
    // FileNameEdit is filled only after a successful analysis, so its text also tells that a file
    // was read. The file must exist on disk at each recalculation, whichever page shows.
    NextBtn->SetEnabled(!scanning && !FileNameEdit->Text().empty() && WideFileExists(FileNameEdit->Text()));
    NextBtn->SetCaption(WideLoadResString(page == SyncTab ? &SSync : &SNext));
    // Going back is offered from the delete list and the summary alone, so the address and gift
    // scans are not entered a second time.
    PrevBtn->SetEnabled(page == DelGiftsTab || page == SyncTab);
}

// Clears the start page, analyses the file and fills the summary. An exception from the analysis
// goes to the caller and leaves the page cleared, with Browse still enabled for another file.
void TInputFromFileForm::SetFileName(const WideString& FileName)
{
    ForceAssigned(FImport.get(), u"Database");
    std::unique_ptr<TOrvFlashForm> flash(FlashMessage(WideLoadResString(&SAnalyzingData)));
    // The name shown is that of the last file read successfully, so a file that failed can be
    // tried again under the same name. The flash disappears on this return too, as the unique_ptr
    // owns it.
    if (FileNameEdit->Text() == FileName)
        return;
    // Cleared before the analysis, not after it: if Analyze throws, the empty name keeps Next
    // disabled and no old summary or logo stays visible.
    FileNameEdit->SetText({});
    SummaryBox->SetVisible(false);
    Image1->Picture()->Assign(nullptr);
    UpdateButtons();
    Update();

    TFlashFeedback feedback(flash.get());
    // The import asks its questions through this callback. Every answer but Yes counts as a
    // refusal.
    FImport->Analyze(
        FileName,
        [](const WideString& Question) {
            return WideMessageDlg(Question, mtConfirmation, mbYesNo, 0) == mrYes;
        },
        feedback);

    TDataFileImport& import = *FImport;
    AdBanner->NavigateBanner(import.BannerUrl(), {}, {});
    // An ID of 0 means there is no stored organisation to take a logo from. GotoID has to succeed
    // first, because SaveLogoToImage works on the table's current record.
    if (import.OrganizationID() != 0) {
        auto* organizations = dynamic_cast<TOrvOrgTable*>(FDatabase->Table(TOrvZelDatabase::tsOrg));
        if (organizations && organizations->GotoID(import.OrganizationID()))
            organizations->SaveLogoToImage(Image1);
    }
    // A file without gifts has no date range or total worth showing, so these labels are hidden
    // and the two captions are not formatted.
    const bool hasGifts = import.HasGifts();
    DateRangeLbl->SetVisible(hasGifts);
    TotalLabel->SetVisible(hasGifts);
    DesignationsLbl->SetVisible(hasGifts);
    DesignationsLbl->SetCaption(WideLoadResString(&SDesignations) + import.Designations().CommaText());
    if (hasGifts) {
        DateRangeLbl->SetCaption(Format(WideLoadResString(&SDateRange),
                                        {OrvDateToStr(import.FirstGiftDate()), OrvDateToStr(import.LastGiftDate())}));
        TotalLabel->SetCaption(Format(WideLoadResString(&STotalGifts),
                                      {OrvCurrToStr(import.GiftTotal()), static_cast<int>(import.Gifts.size())}));
    }
    NewDonorsLbl->SetCaption(Format(WideLoadResString(&SNewAccounts), {import.NewAccounts()}));
    // Matching against stored contacts matters only for new accounts. With 0 of them the box is
    // disabled, though it still shows the import's default.
    MatchContacts->SetEnabled(import.NewAccounts() > 0);
    MatchContacts->SetChecked(import.MatchContactsDefault());
    SummaryBox->SetVisible(true);
    // From here on the read has succeeded. The wizard is tied to this file, and setting the name
    // below lets UpdateButtons enable Next.
    BrowseBtn->SetEnabled(false);
    FileNameEdit->SetText(FileName);
    UpdateButtons();
}

void TInputFromFileForm::BrowseBtnClick(TObject*)
{
    TOrvOpenDialog dialog(nullptr);
    dialog.SetFilter(WideLoadResString(&SOpenFilter));
    dialog.SetOptions(dialog.Options() | OpenOption(ofFileMustExist));
    if (dialog.Execute())
        SetFileName(dialog.FileName());
}

// Runs the address scan with FBusy set, then shows the people to add. A failure is reported here
// and returns the user to the start page, from where Next starts the scan again.
void TInputFromFileForm::ScanAddresses()
{
    ShowPage(ScanAddrTab);
    FBusy = true;
    try {
        TLabelMatchFeedback feedback(AddrStatusLbl, AddrProgressBar1, FCancelRequested);
        auto* contacts = dynamic_cast<TOrvContactTable*>(FDatabase->Table(TOrvZelDatabase::tsContact));
        FImport->ScanAddresses(MatchContacts->Checked(), MakeSelectContactPrompt(contacts), feedback);
    } catch (...) {
        // Both flags are reset before the page changes. A leftover cancel request would otherwise
        // stop the next scan, and a leftover FBusy would keep the window from closing.
        FBusy = false;
        FCancelRequested = false;
        ShowPage(StartTab);
        // Shown rather than swallowed: the user must learn why the import
        // stopped.
        Application()->HandleException(this);
        return;
    }
    FBusy = false;
    FillReviewListView(PeopleToAdd, FImport->PeopleToAdd);
    ShowPage(AddAddrTab);
    // With nobody to add there is nothing to decide, so the wizard goes on as if Next had been
    // pressed on this page.
    if (FImport->PeopleToAdd.empty())
        SyncAddressesAndScanGifts();
}

// Stores the checked people, then scans the gifts and shows the gift lists. The order matters
// because the gift scan runs on the database as the address step left it.
void TInputFromFileForm::SyncAddressesAndScanGifts()
{
    // The user's checks live in the view until this call. SyncAddresses works on the import's
    // lines, so they must be copied first.
    TakeReviewChecks(PeopleToAdd, FImport->PeopleToAdd);
    try {
        TWebMatchFeedback quiet;
        FImport->SyncAddresses(quiet);
    } catch (...) {
        // A failed address step is shown but does not end the import: the gift scan below still
        // runs.
        Application()->HandleException(this);
    }
    FillReviewListView(PeopleToAdd, FImport->PeopleToAdd);

    ShowPage(ScanGiftsTab);
    FBusy = true;
    try {
        TLabelMatchFeedback feedback(GiftStatusLbl, GiftProgressBar1, FCancelRequested);
        FImport->ScanGifts(feedback);
    } catch (...) {
        // Same clean-up as in ScanAddresses, but the exception is passed on to the caller after
        // the return to the start page.
        FBusy = false;
        FCancelRequested = false;
        ShowPage(StartTab);
        throw;
    }
    FBusy = false;
    const TGiftMatchResult& match = FImport->GiftMatch;
    FillGiftReview(ReviewControls(), match.AddList, match.DeleteList, match.PeopleNotFound, match.Note);
    // People who were not found count as something to review, even when both gift lists are empty.
    // Only if all three lists are empty are the review pages passed and the synchronisation run at
    // once; it closes the window, hence the return.
    if (match.AddList.empty() && match.DeleteList.empty() && match.PeopleNotFound.empty()) {
        UpdateSyncTab();
        ShowPage(SyncTab);
        Synchronise();
        return;
    }
    ShowPage(AddGiftsTab);
}

TGiftReviewControls TInputFromFileForm::ReviewControls() const
{
    // The members are filled by position, so this order has to match the declaration of
    // TGiftReviewControls.
    return {AddToOrvZelList, DeleteFromOrvZelList, PeopleNotFound, NonSyncMsgLbl,
            AddReviewLbl,    DelReviewLbl,         PeopleNotFoundLbl};
}

void TInputFromFileForm::UpdateSyncTab()
{
    ShowGiftReviewSummary(ReviewControls(), FImport->GiftMatch.AddList, FImport->GiftMatch.DeleteList);
}

// Copies the checks of both gift lists into the import, runs it and shows its message, if there is
// one. An exception skips Close, so the window stays open on its current page.
void TInputFromFileForm::Synchronise()
{
    TakeReviewChecks(AddToOrvZelList, FImport->GiftMatch.AddList);
    TakeReviewChecks(DeleteFromOrvZelList, FImport->GiftMatch.DeleteList);
    TWebMatchFeedback quiet;
    const WideString message = FImport->Synchronise(FRecalculation, quiet);
    if (!message.empty())
        WideShowMessage(message);
    // Closing leads to caFree in DoClose, so this stays the last step and callers return without
    // using the form.
    Close();
}

void TInputFromFileForm::NextBtnClick(TObject*)
{
    TTabSheet* page = PageControl1->ActivePage();
    if (page == StartTab) {
        ScanAddresses();
    } else if (page == AddAddrTab) {
        SyncAddressesAndScanGifts();
    } else if (page == AddGiftsTab) {
        ShowPage(DelGiftsTab);
        // An empty delete list is passed over by calling the handler again. The active page is now
        // DelGiftsTab, so the second call goes to the summary and recurses no further.
        if (ReviewItemCount(DeleteFromOrvZelList) == 0)
            NextBtnClick(NextBtn);
    } else if (page == DelGiftsTab) {
        UpdateSyncTab();
        ShowPage(SyncTab);
    } else if (page == SyncTab) {
        Synchronise();
    }
}

void TInputFromFileForm::PrevBtnClick(TObject*)
{
    TTabSheet* page = PageControl1->ActivePage();
    if (page == DelGiftsTab) {
        ShowPage(AddGiftsTab);
    } else if (page == SyncTab) {
        // Mirrors NextBtnClick: with 0 lines on the delete list the step back from the summary
        // ends on the add list.
        ShowPage(DelGiftsTab);
        if (ReviewItemCount(DeleteFromOrvZelList) == 0)
            ShowPage(AddGiftsTab);
    }
}

void TInputFromFileForm::CancelBtnClick(TObject*)
{
    Close();
}

// During a scan the close is refused and remembered as a cancel request instead, because the
// running code still uses this form and its controls.
bool TInputFromFileForm::CloseQuery()
{
    if (FBusy) {
        FCancelRequested = true;
        return false;
    }
    return TOrvVynForm::CloseQuery();
}

void TInputFromFileForm::DoClose(TCloseAction& Action)
{
    TOrvVynForm::DoClose(Action);
    Action = caFree;
}

TInputFromFileForm* ShowInputFromFileForm(const WideString& FileName)
{
    ForceAssigned(ZelData, u"ZelData");
    auto* form = new TInputFromFileForm(Application());
    // The two callbacks capture nothing and look up ZelData when they are called, after the gifts
    // were stored.
    form->SetDatabase(ZelData->ZelConnection, {[] { ZelData->UpdateAllContactGiftData(); },
                                               [] { ZelData->UpdateOutOfDateAverages(); }});
    form->Show();
    if (!FileName.empty()) {
        try {
            form->SetFileName(FileName);
        } catch (...) {
            // The error is reported against the wizard, and the function still returns it, open
            // and ready for another file.
            Application()->HandleException(form);
        }
        form->BringToFront();
    }
    return form;
}
