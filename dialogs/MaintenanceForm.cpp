/*
 * Runs maintenance jobs from buttons and shows what some of them found. The listing jobs go
 * through RunListingJob, which fills the list box and a parallel vector of contact IDs; a double
 * click on the list then filters the shared contact table by those IDs and closes the dialog with
 * mrOk. The remaining buttons call their update directly and leave the list as it is. Pending
 * edits are posted before the dialog opens.
 */
#include "MaintenanceForm.h"

#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvGiftTable.h"
#include "OrvQVForms.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"
#include "ZelConnection.h"
#include "ZelData.h"

namespace {

ORV_RESOURCESTRING(MaintenanceForm, SLookupHeader, "  -- Double Click To Lookup These Contacts --");
ORV_RESOURCESTRING(MaintenanceForm, SPossibleDuplicates, "Possible Duplicates");
ORV_RESOURCESTRING(MaintenanceForm, SFixedNotes, "Fixed Notes");
ORV_RESOURCESTRING(MaintenanceForm, STitlesWereSplit, "Titles Were Split");
ORV_RESOURCESTRING(MaintenanceForm, SFirstNamesWereSplit, "First Names Were Split");

} // namespace

TMaintenanceForm::TMaintenanceForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // Runs once per process, ahead of building the first form of this class.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TMaintenanceForm::StaticClassInfo()
{
    using F = TMaintenanceForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TMaintenanceForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"ResultList", &F::ResultList)
                                       .Field(u"ExitBtn", &F::ExitBtn)
                                       .Field(u"CheckDuplicatesBtn", &F::CheckDuplicatesBtn)
                                       .Field(u"FixRtfNotesBtn", &F::FixRtfNotesBtn)
                                       .Field(u"SplitTitlesBtn", &F::SplitTitlesBtn)
                                       .Field(u"SplitFirstNamesBtn", &F::SplitFirstNamesBtn)
                                       .Field(u"FixMemoFieldsBtn", &F::FixMemoFieldsBtn)
                                       .Field(u"RecalculateBox", &F::RecalculateBox)
                                       .Field(u"HistoryDataBtn", &F::HistoryDataBtn)
                                       .Field(u"MoneyDataBtn", &F::MoneyDataBtn)
                                       .Field(u"MailingDataBtn", &F::MailingDataBtn)
                                       .Field(u"AccountDataBtn", &F::AccountDataBtn)
                                       .Method(u"CheckDuplicatesBtnClick", &F::CheckDuplicatesBtnClick)
                                       .Method(u"FixRtfNotesBtnClick", &F::FixRtfNotesBtnClick)
                                       .Method(u"SplitTitlesBtnClick", &F::SplitTitlesBtnClick)
                                       .Method(u"SplitFirstNamesBtnClick", &F::SplitFirstNamesBtnClick)
                                       .Method(u"FixMemoFieldsBtnClick", &F::FixMemoFieldsBtnClick)
                                       .Method(u"HistoryDataBtnClick", &F::HistoryDataBtnClick)
                                       .Method(u"MoneyDataBtnClick", &F::MoneyDataBtnClick)
                                       .Method(u"MailingDataBtnClick", &F::MailingDataBtnClick)
                                       .Method(u"AccountDataBtnClick", &F::AccountDataBtnClick)
                                       .Method(u"ResultListMouseDown", &F::ResultListMouseDown)
                                       .Build();
    return Info;
}

void TMaintenanceForm::RunListingJob(const std::function<void(TMaintenanceLines&)>& Job, const WideString& Title)
{
    TOrvStrings* items = ResultList->Items();
    items->Clear();
    // Cleared together with the items, because entry i of FLineIDs belongs to line i of the list
    // box.
    FLineIDs.clear();
    TMaintenanceLines lines;
    // Captures lines by reference, so when it is called it sees whatever the job has added by
    // then, including a partial result.
    const auto show = [&] {
        // With nothing found there is no header either: the box and FLineIDs stay empty, which
        // makes a double click do nothing. FGroupTitle keeps its earlier value, which is not used
        // in that state.
        if (lines.empty())
            return;
        items->BeginUpdate();
        items->Add(WideLoadResString(&SLookupHeader));
        // The 0 stands for the header line and keeps both sequences in step. Contacts 7 and 9 give
        // {0, 7, 9} beside three lines of text.
        FLineIDs.push_back(0);
        for (const TMaintenanceLine& line : lines) {
            items->Add(line.Text);
            FLineIDs.push_back(line.ContactID);
        }
        items->EndUpdate();
        // Set only along with a filled list, so the title matches the IDs it will be used with.
        FGroupTitle = Title;
    };
    try {
        Job(lines);
    } catch (...) {
        // A job that throws after adding three lines still leaves the header and those three on
        // screen; the exception then goes on to the caller.
        show();
        throw;
    }
    show();
}

void TMaintenanceForm::CheckDuplicatesBtnClick(TObject*)
{
    RunListingJob([](TMaintenanceLines& Lines) { CheckDuplicateContacts(ZelData, Lines); },
                  WideLoadResString(&SPossibleDuplicates));
}

void TMaintenanceForm::FixRtfNotesBtnClick(TObject*)
{
    // The title passed here is not shown in the list; it names the group that a later double click
    // creates.
    RunListingJob([](TMaintenanceLines& Lines) { FixRtfNotes(ZelData, Lines); }, WideLoadResString(&SFixedNotes));
}

void TMaintenanceForm::SplitTitlesBtnClick(TObject*)
{
    RunListingJob([](TMaintenanceLines& Lines) { SplitTitles(ZelData, Lines); }, WideLoadResString(&STitlesWereSplit));
}

void TMaintenanceForm::SplitFirstNamesBtnClick(TObject*)
{
    RunListingJob([](TMaintenanceLines& Lines) { SplitFirstNames(ZelData, Lines); },
                  WideLoadResString(&SFirstNamesWereSplit));
}

// This button and the four after it bypass RunListingJob, so an earlier result stays listed and
// can still be looked up.
void TMaintenanceForm::FixMemoFieldsBtnClick(TObject*) { TryConvertingMemoFieldsAgain(ZelData->ZelConnection); }

void TMaintenanceForm::HistoryDataBtnClick(TObject*) { ZelData->UpdateContactHistoryData(); }

void TMaintenanceForm::MoneyDataBtnClick(TObject*) { ZelData->UpdateAllContactGiftData(); }

void TMaintenanceForm::MailingDataBtnClick(TObject*) { ZelData->ZelConnection->UpdateCalculatedFields({}); }

void TMaintenanceForm::AccountDataBtnClick(TObject*) { RecalculateAccountData(ZelData); }

void TMaintenanceForm::ResultListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int, int)
{
    // The double click is recognised from the mouse-down event, by the left button together with
    // the ssDouble flag; single clicks and other buttons are ignored.
    if (Button == mbLeft && (Shift & ssDouble) != 0)
        ResultListDblClick(Sender);
}

void TMaintenanceForm::ResultListDblClick(TObject*)
{
    // Accepts only a list that starts with the header's 0, which also guarantees that begin() + 1
    // below is valid.
    if (FLineIDs.empty() || FLineIDs.front() != 0)
        return;
    // Takes all listed contacts, whichever line was clicked, and drops the header: {0, 7, 9}
    // becomes {7, 9}. Repeated IDs are passed on as they stand.
    const std::vector<Integer> ids(FLineIDs.begin() + 1, FLineIDs.end());
    ZelData->DisplayContact->FilterTheseContactIDs(FGroupTitle, ids, foReplace);
    SetModalResult(mrOk);
}

void ShowMaintenanceForm()
{
    // Both posts come before the dialog, so the jobs do not start while the shown contact or its
    // gifts still have unsaved edits. An exception from either one keeps the dialog from opening.
    ZelData->PostContact(ZelData->DisplayContact);
    ZelData->PostDetails(ZelData->ContactGift);
    ShowModalAndFree<TMaintenanceForm>();
}
