/*
 * Leads the user from a login and a date range to gifts synchronised with the web. GroomRawText
 * starts a new FDownload, which holds the people and the gift lists that the later pages show and
 * change. Control then passes through MatchGifts to the add page, the delete page and the summary,
 * and pages with nothing to review are skipped. Check marks live in the list views until
 * TakeReviewChecks copies them into FDownload, so that copy has to come before any step that acts
 * on the lists.
 */
#include "GiftInputFromWebForm.h"

#include "AddressInputFromWebForm.h"
#include "Clock.h"
#include "DateUtils.h"
#include "GiftReviewEdit.h"
#include "Format.h"
#include "OrvCommonControls.h"
#include "OrvContactTable.h"
#include "OrvGiftTable.h"
#include "OrvLoginProfileTable.h"
#include "OrvMsgDialogs.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvQVWebSite.h"
#include "OrvStdCtrls.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "WebReviewControls.h"
#include "WebSelectContact.h"
#include "ZelConnection.h"
#include "ZelData.h"

ORV_RESOURCESTRING(GiftInputFromWebForm, SDownloadAddressesFirst,
                   "You haven't downloaded people's names and addresses yet.\r\n\r\nWould you like to do this now?");

TGiftInputFromWebForm::TGiftInputFromWebForm(TComponent* AOwner) : TInputFromWebForm(AOwner)
{
    // The control fields are null until the form is built here, so everything below depends on
    // this call.
    ConstructBaseClassForm(this, TInputFromWebForm::StaticClassInfo());
    InitWizard();
    PeopleToAdd = MakeReviewListView(Tab_AddContacts, {u"Name"}, 44);
    AddToOrvZelList = MakeReviewListView(Tab_AddGifts, {u"Name", u"Date", u"Amount"}, 44);
    DeleteFromOrvZelList = MakeReviewListView(Tab_DelGifts, {u"Name", u"Date", u"Amount"}, 44);
    // The source is worked out anew for each command, because every download replaces FDownload.
    // Before the first download it is empty and the commands do nothing.
    AttachGiftReviewCommands(AddToOrvZelList, DeleteFromOrvZelList, FAskedGiftIDs, [this] {
        return FDownload ? TGiftReviewSource{&FDownload->Match, &FDownload->Gifts, FDatabase} : TGiftReviewSource{};
    });
    DateTo->SetDate(Date());
    NonSyncMsgLbl->SetCaption({});
}

TGiftInputFromWebForm::~TGiftInputFromWebForm() = default;

const TClassInfo& TGiftInputFromWebForm::StaticClassInfo()
{
    using F = TGiftInputFromWebForm;
    // Built once, on first use. The strings tie the form's components and events to these members,
    // so a name has to stay the same here and in the form. The three review lists are absent
    // because the constructor makes them.
    static const TClassInfo Info =
        TClassInfoBuilder<F>(u"TGiftInputFromWebForm", &TInputFromWebForm::StaticClassInfo())
            .Field(u"Tab_AddContacts", &F::Tab_AddContacts)
            .Field(u"Tab_AddGifts", &F::Tab_AddGifts)
            .Field(u"Tab_DelGifts", &F::Tab_DelGifts)
            .Field(u"DateFrom", &F::DateFrom)
            .Field(u"DateTo", &F::DateTo)
            .Field(u"MatchContacts", &F::MatchContacts)
            .Field(u"AddContactsNextBtn", &F::AddContactsNextBtn)
            .Field(u"AddGiftPageNextBtn", &F::AddGiftPageNextBtn)
            .Field(u"DelGiftPagePrev", &F::DelGiftPagePrev)
            .Field(u"DelGiftPageNext", &F::DelGiftPageNext)
            .Field(u"AddReviewLbl", &F::AddReviewLbl)
            .Field(u"DelReviewLbl", &F::DelReviewLbl)
            .Field(u"PeopleNotFoundLbl", &F::PeopleNotFoundLbl)
            .Field(u"PeopleNotFound", &F::PeopleNotFound)
            .Field(u"NonSyncMsgLbl", &F::NonSyncMsgLbl)
            .Field(u"FinalSyncPagePrevBtn", &F::FinalSyncPagePrevBtn)
            .Method(u"DateFromChange", &F::DateFromChange)
            .Method(u"DateToChange", &F::DateToChange)
            .Method(u"AddContactsNextBtnClick", &F::AddContactsNextBtnClick)
            .Method(u"AddGiftPageNextBtnClick", &F::AddGiftPageNextBtnClick)
            .Method(u"DelGiftPagePrevClick", &F::DelGiftPagePrevClick)
            .Method(u"DelGiftPageNextClick", &F::DelGiftPageNextClick)
            .Method(u"FinalSyncPagePrevBtnClick", &F::FinalSyncPagePrevBtnClick)
            .Method(u"SyncBtnClick", &F::SyncBtnClick)
            .Build();
    return Info;
}

// Proposes a start date from today, the profile's last gift synchronisation and the organisation's
// earliest allowed date. Whether contacts are matched depends on the last address synchronisation
// instead.
void TGiftInputFromWebForm::AssignDownloadTabDefaults()
{
    TOrvDate earliest = 0;
    const WideString minimum = FSession->Settings()->Value(u"ORGANIZATION", u"MinimumWebGiftDate");
    if (!minimum.empty()) {
        try {
            earliest = static_cast<TOrvDate>(USDateStrToDate(minimum));
        } catch (const Exception&) {
            earliest = 0; // a text that is no date sets no limit
        }
    }
    auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
    // Puts the table on the current login profile; both synchronisation dates below are read from
    // that record.
    profiles->ForceID(FSession->LoginProfileID());
    DateFrom->SetDate(GiftDownloadFromDate(static_cast<TOrvDate>(Date()), profiles->GetQGiftLastSyncDate(), earliest));
    MatchContacts->SetChecked(MatchContactsDefault(profiles->GetQAddressLastSyncDate()));
}

TDateTime TGiftInputFromWebForm::GetAdjustedFromDate() const { return DateFrom->Date(); }
TDateTime TGiftInputFromWebForm::GetAdjustedToDate() const { return DateTo->Date(); }

// A saved answer covers the range kept in the session, so the pickers take that range in place of
// the defaults.
void TGiftInputFromWebForm::SavedAnswerLoaded()
{
    DateFrom->SetDate(FSession->DateFrom());
    DateTo->SetDate(FSession->DateTo());
}

// A start after the end moves the end to the end of the start's month, and
// the other way round.
void TGiftInputFromWebForm::DateFromChange(TObject*)
{
    if (DateFrom->Date() > DateTo->Date()) {
        Word year, month, day;
        DecodeDate(DateFrom->Date(), year, month, day);
        // With an end of 31 January 2008, a start of 10 February 2008 moves the end to 29 February
        // 2008.
        DateTo->SetDate(EncodeDate(year, month, DaysInAMonth(year, month)));
    }
}

void TGiftInputFromWebForm::DateToChange(TObject*)
{
    if (DateTo->Date() < DateFrom->Date()) {
        Word year, month, day;
        DecodeDate(DateTo->Date(), year, month, day);
        // The start goes to the first day of the end's month: with a start of 3 March 2008, an end
        // of 15 January 2008 moves it to 1 January 2008.
        DateFrom->SetDate(EncodeDate(year, month, 1));
    }
}

TOrvLinkedTable* TGiftInputFromWebForm::LinkedTable() const
{
    return ForceDatabaseTable<TOrvGiftTable>(FDatabase, TOrvZelDatabase::tsGift);
}

// Turns the downloaded text into people and gifts. It stops at the contacts page when there are
// donors to add, and MatchGifts then waits for that page's Next button; otherwise the gifts are
// matched at once.
void TGiftInputFromWebForm::GroomRawText()
{
    // Drops the result of an earlier download, along with any review lists it held.
    FDownload = std::make_unique<TGiftWebDownload>(*FSession);
    RunBusy([this] {
        TLabelMatchFeedback feedback(StatusLbl, ProgressBar1, FCancelRequested);
        auto* contacts = ForceDatabaseTable<TOrvContactTable>(FDatabase, TOrvZelDatabase::tsContact);
        FDownload->Process(MatchContacts->Checked(), MakeSelectContactPrompt(contacts), feedback, this);
    });
    if (!FDownload->PeopleToAdd.empty()) {
        FillReviewListView(PeopleToAdd, FDownload->PeopleToAdd);
        ShowPage(Tab_AddContacts);
        return;
    }
    MatchGifts();
}

void TGiftInputFromWebForm::MatchGifts()
{
    // The user's checks decide who is added, so they are copied before the contacts are added
    // below.
    TakeReviewChecks(PeopleToAdd, FDownload->PeopleToAdd);
    ShowPage(Tab_Downloading);
    RunBusy([this] {
        TLabelMatchFeedback feedback(StatusLbl, ProgressBar1, FCancelRequested);
        // An error while adding contacts is shown, and the gifts are matched all the same.
        FDownload->AddContactsAndMatchGifts(feedback, [this] { Application()->HandleException(this); });
    });
    const TGiftMatchResult& match = FDownload->Match;
    FillGiftReview(ReviewControls(), match.AddList, match.DeleteList, match.PeopleNotFound, match.Note);
    // With nothing to add, delete or report, the review pages are skipped and the synchronisation
    // runs straight away. People who were not found are reason enough to show the review, even
    // when both gift lists are empty.
    if (match.AddList.empty() && match.DeleteList.empty() && match.PeopleNotFound.empty()) {
        SyncBtnClick(SyncBtn);
        return;
    }
    ShowPage(Tab_AddGifts);
}

void TGiftInputFromWebForm::AddContactsNextBtnClick(TObject*) { MatchGifts(); }

// An empty delete page is passed over: its own Next handler is called, which leads on to the
// summary.
void TGiftInputFromWebForm::AddGiftPageNextBtnClick(TObject*)
{
    ShowPage(Tab_DelGifts);
    if (ReviewItemCount(DeleteFromOrvZelList) == 0)
        DelGiftPageNextClick(DelGiftPageNext);
}

void TGiftInputFromWebForm::DelGiftPagePrevClick(TObject*) { ShowPage(Tab_AddGifts); }

void TGiftInputFromWebForm::DelGiftPageNextClick(TObject*)
{
    // The summary is filled before its page appears, from the lists as the user has left them.
    ShowSummary();
    ShowPage(Tab_FinalSync);
}

// The values are matched by position, so their order has to follow the members of
// TGiftReviewControls.
TGiftReviewControls TGiftInputFromWebForm::ReviewControls() const
{
    return {AddToOrvZelList, DeleteFromOrvZelList, PeopleNotFound, NonSyncMsgLbl,
            AddReviewLbl,    DelReviewLbl,         PeopleNotFoundLbl};
}

void TGiftInputFromWebForm::ShowSummary()
{
    ShowGiftReviewSummary(ReviewControls(), FDownload->Match.AddList, FDownload->Match.DeleteList);
}

void TGiftInputFromWebForm::FinalSyncPagePrevBtnClick(TObject*)
{
    ShowPage(Tab_DelGifts);
    // The way back skips an empty delete page too, just as the way forward does.
    if (ReviewItemCount(DeleteFromOrvZelList) == 0)
        ShowPage(Tab_AddGifts);
}

void TGiftInputFromWebForm::DownLoadBtnClick(TObject* Sender)
{
    // The session takes the login typed by the user first, since the profile looked up below
    // belongs to that login.
    FSession->SetLogin(AccountIDTxt->Text(), PwdTxt->Text());
    FSession->VerifyLogin(this);
    auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
    profiles->ForceID(FSession->LoginProfileID());
    // Both dates must be 0 for the question to appear; a profile that has synchronised either
    // addresses or gifts goes straight to the download.
    if (profiles->GetQAddressLastSyncDate() == 0 && profiles->GetQGiftLastSyncDate() == 0) {
        const int answer = WideMessageDlg(WideLoadResString(&SDownloadAddressesFirst), mtConfirmation, mbYesNoCancel, 0);
        if (answer == mrYes) {
            if (FStartAddressDownload)
                FStartAddressDownload(FSession->LoginProfileID());
            // Yes starts the address download and ends this click without fetching gifts. Contact
            // matching is left switched on for when the user presses Download again.
            MatchContacts->SetChecked(true);
            return;
        }
        // No carries on with the gifts alone; Cancel leaves the wizard as it was.
        if (answer != mrNo)
            return;
    }
    TInputFromWebForm::DownLoadBtnClick(Sender);
}

void TGiftInputFromWebForm::SyncBtnClick(TObject*)
{
    MarkSynchronised();
    // Both lists take the user's checks before Synchronise works from them.
    TakeReviewChecks(AddToOrvZelList, FDownload->Match.AddList);
    TakeReviewChecks(DeleteFromOrvZelList, FDownload->Match.DeleteList);
    // No label or progress bar is attached here; the user sees just the closing message.
    TWebMatchFeedback quiet;
    const WideString message = FDownload->Synchronise(FRecalculation, quiet);
    WideShowMessage(message);
    Close();
}

// Builds the wizard and connects it to the data module: its database, the two recalculations to
// run on contact data, and the address wizard.
TGiftInputFromWebForm* NewGiftInputFromWebForm()
{
    ForceAssigned(ZelData, u"ZelData");
    auto* form = new TGiftInputFromWebForm(Application());
    WideString site = OrvDownloadFolderUrl();
    // Strips every trailing slash, so an address ending in two loses both; an empty one stays
    // empty.
    while (!site.empty() && site.back() == u'/')
        site.pop_back();
    form->SetDatabase(ZelData->ZelConnection,
                      {[] { ZelData->UpdateAllContactGiftData(); }, [] { ZelData->UpdateOutOfDateAverages(); }}, site);
    form->SetStartAddressDownload([](Integer LoginProfileID) { StartAddressInputFromWebForm(LoginProfileID); });
    return form;
}

TInputFromWebForm* ShowGiftInputFromWebForm()
{
    ForceAssigned(ZelData, u"ZelData");
    // The function given last makes a new wizard when one is needed; an open one can be shown
    // without calling it.
    return TInputFromWebForm::ShowInputFromWebForm(TGiftInputFromWebForm::StaticClassInfo(), ZelData->ZelConnection,
                                                   [] { return NewGiftInputFromWebForm(); });
}
