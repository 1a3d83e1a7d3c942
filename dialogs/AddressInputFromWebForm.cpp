/*
 * Downloads contact addresses from an organisation's site and merges them into the contact table,
 * as a wizard built on TInputFromWebForm. AssignDownloadTabDefaults sets the date range from the
 * login profile's last sync, GroomRawText matches the answer against the contacts, and
 * SyncBtnClick writes the result. The steps share FDownload, which GroomRawText creates and
 * SyncBtnClick needs. The functions at the end create the form and connect it to the program's
 * data module.
 */
#include "AddressInputFromWebForm.h"

#include "Clock.h"
#include "Format.h"
#include "OrvCommonControls.h"
#include "OrvContactTable.h"
#include "OrvContactsForm.h"
#include "OrvFilteredContactTable.h"
#include "OrvLoginProfileTable.h"
#include "OrvMsgDialogs.h"
#include "OrvQVUtils.h"
#include "OrvQVWebSite.h"
#include "OrvStdCtrls.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "WebReviewControls.h"
#include "WebSelectContact.h"
#include "ZelConnection.h"
#include "ZelData.h"

ORV_RESOURCESTRING(AddressInputFromWebForm, SOutOfSync,
                   "You have %d contacts that are out of sync with %s\r\n\r\nWould you like to lookup these contacts "
                   "now?");

TAddressInputFromWebForm::TAddressInputFromWebForm(TComponent* AOwner) : TInputFromWebForm(AOwner)
{
    ConstructBaseClassForm(this, TInputFromWebForm::StaticClassInfo());
    InitWizard();
    // Created in code, not bound by name in StaticClassInfo, and placed on Tab_FinalSync, so the
    // form's controls must have been built first.
    PeopleToAdd = MakeReviewListView(Tab_FinalSync, {u"Name"}, 44);
}

TAddressInputFromWebForm::~TAddressInputFromWebForm() = default;

const TClassInfo& TAddressInputFromWebForm::StaticClassInfo()
{
    using F = TAddressInputFromWebForm;
    static const TClassInfo Info =
        TClassInfoBuilder<F>(u"TAddressInputFromWebForm", &TInputFromWebForm::StaticClassInfo())
            .Field(u"AllDates", &F::AllDates)
            .Field(u"DateFromLbl", &F::DateFromLbl)
            .Field(u"DateFrom", &F::DateFrom)
            .Field(u"MatchContacts", &F::MatchContacts)
            .Method(u"AllDatesClick", &F::AllDatesClick)
            .Method(u"SyncBtnClick", &F::SyncBtnClick)
            .Build();
    return Info;
}

void TAddressInputFromWebForm::AssignDownloadTabDefaults()
{
    auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
    // Moves the profile table to the session's login before its last sync date is read.
    profiles->ForceID(FSession->LoginProfileID());
    const TOrvDate lastSync = profiles->GetQAddressLastSyncDate();
    // A last sync of 0 means there was none, so the first download asks for all dates.
    AllDates->SetChecked(lastSync == 0);
    MatchContacts->SetChecked(MatchContactsDefault(lastSync));
    DateFrom->SetDate(AddressDownloadFromDate(static_cast<TOrvDate>(Date()), lastSync));
    // Called directly so that the date controls agree with the box even if setting it raised no
    // click.
    AllDatesClick(AllDates);
}

void TAddressInputFromWebForm::AllDatesClick(TObject*)
{
    DateFrom->SetVisible(!AllDates->Checked());
    DateFromLbl->SetVisible(!AllDates->Checked());
}

TDateTime TAddressInputFromWebForm::GetAdjustedFromDate() const
{
    // 0 stands for no lower limit; the date in the hidden control is then ignored.
    return AllDates->Checked() ? 0 : DateFrom->Date();
}

TOrvLinkedTable* TAddressInputFromWebForm::LinkedTable() const
{
    return ForceDatabaseTable<TOrvContactTable>(FDatabase, TOrvZelDatabase::tsContact);
}

void TAddressInputFromWebForm::GroomRawText()
{
    // Each pass starts with a new download object, which replaces the results of an earlier one.
    FDownload = std::make_unique<TAddressWebDownload>(*FSession);
    RunBusy([this] {
        TLabelMatchFeedback feedback(StatusLbl, ProgressBar1, FCancelRequested);
        auto* contacts = ForceDatabaseTable<TOrvContactTable>(FDatabase, TOrvZelDatabase::tsContact);
        FDownload->Process(MatchContacts->Checked(), MakeSelectContactPrompt(contacts), feedback);
    });
    // With nobody to add there is nothing to review, so the synchronisation runs at once and
    // closes the form without showing Tab_FinalSync.
    if (FDownload->PeopleToAdd.empty()) {
        SyncBtnClick(SyncBtn);
        return;
    }
    FillReviewListView(PeopleToAdd, FDownload->PeopleToAdd);
    ShowPage(Tab_FinalSync);
}

void TAddressInputFromWebForm::SyncBtnClick(TObject*)
{
    MarkSynchronised();
    // The ticks of the review list must be carried into the download before Synchronise, which
    // works from the download's own list.
    TakeReviewChecks(PeopleToAdd, FDownload->PeopleToAdd);
    TWebMatchFeedback quiet;
    WideShowMessage(FDownload->Synchronise(quiet));
    // Asked only after the synchronisation, so the count reflects what it wrote. Without a
    // callback the contacts are not even counted.
    if (FShowOutOfSync) {
        std::vector<Integer> ids;
        const WideString where = FDownload->OutOfSyncCondition();
        // Only the count is used from this call; the callback gets the condition itself and
        // selects the contacts again.
        const int count = CountContactsIDs(FDatabase, where, u"FileAs", ids);
        if (count > 0 &&
            WideMessageDlg(Format(WideLoadResString(&SOutOfSync), {count, FSession->OrganizationDescription()}),
                           mtConfirmation, mbYesNoCancel, 0) == mrYes)
            FShowOutOfSync(where);
    }
    // The form closes whichever answer was given; No and Cancel both just skip the lookup.
    Close();
}

TAddressInputFromWebForm* NewAddressInputFromWebForm()
{
    ForceAssigned(ZelData, u"ZelData");
    // Owned by the application object, so the returned pointer is not the caller's alone to
    // manage.
    auto* form = new TAddressInputFromWebForm(Application());
    WideString site = OrvDownloadFolderUrl();
    // Strips every trailing slash, so "folder//" becomes "folder"; the empty test guards back()
    // when nothing is left.
    while (!site.empty() && site.back() == u'/')
        site.pop_back();
    form->SetDatabase(ZelData->ZelConnection, {}, site);
    // The main window shows the group when it is there to show it, with the
    // organisation's records beside each contact to accept or keep.
    form->SetShowOutOfSync([](const WideString& Where) {
        // The callback can run long after this function returns, so it captures nothing and looks
        // up the main form when called.
        if (Application()->MainForm() == nullptr || !Application()->MainForm()->Visible())
            return;
        ZelData->DisplayContact->CustomFilterContacts(OutOfSyncGroupTitle, Where, u"FileAs", foReplace);
        ShowContactOrgAddressWindow();
    });
    return form;
}

TInputFromWebForm* ShowAddressInputFromWebForm()
{
    ForceAssigned(ZelData, u"ZelData");
    // Passes a factory instead of a finished form, leaving it to the base class when to create
    // one.
    return TInputFromWebForm::ShowInputFromWebForm(TAddressInputFromWebForm::StaticClassInfo(),
                                                   ZelData->ZelConnection, [] { return NewAddressInputFromWebForm(); });
}

// Differs from ShowAddressInputFromWebForm in naming the login profile to start with.
TInputFromWebForm* StartAddressInputFromWebForm(Integer LoginProfileID)
{
    ForceAssigned(ZelData, u"ZelData");
    return TInputFromWebForm::StartInputFromWebForm(ZelData->ZelConnection, LoginProfileID,
                                                    [] { return NewAddressInputFromWebForm(); });
}
