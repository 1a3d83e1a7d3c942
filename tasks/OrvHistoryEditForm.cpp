/*
 * Edits a history record in a modal form and writes the result to the history table. The entry
 * points for one contact, a group and an existing item all run through PromptForHistoryRec:
 * Prepare fills the controls from the record, the dialog runs, and ReadBack returns the values
 * after OK. The tables are written only after that, and the two functions that log new entries
 * then pass the new IDs to CheckPhaseAfterLogHistory. The database's tables are shared, so the
 * callers place them on the row they need with ForceID.
 */
#include "OrvHistoryEditForm.h"

#include "CheckZelPhaseFrm.h"
#include "Clock.h"
#include "DateTimeText.h"
#include "IntegerText.h"
#include "OrvContactTable.h"
#include "OrvDateCurrency.h"
#include "OrvFilteredContactTable.h"
#include "OrvKivPhone.h"
#include "OrvMiscUtils.h"
#include "OrvMsgDialogs.h"
#include "OrvQVListObjects.h"
#include "OrvSeededTables.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "ZelConnection.h"
#include "ZelDatabaseTables.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

ORV_RESOURCESTRING(OrvHistoryEditForm, SNoAppeal, "<none>");
ORV_RESOURCESTRING(OrvHistoryEditForm, SGroupName, "all %d contacts in current group");
ORV_RESOURCESTRING(OrvHistoryEditForm, SConfirmGroup,
                   "Are you sure you want to log this history for all %d contacts in current group");
ORV_RESOURCESTRING(OrvHistoryEditForm, SLoggingGroup, "Logging history for group...");
ORV_RESOURCESTRING(OrvHistoryEditForm, SPhoneRequired, "Phone number required.");

namespace {

constexpr Integer ttToDo = 3;
constexpr Integer ttCall = 20;
constexpr Integer hrDone = 1;
// A time of day up to a tenth of a second is no time at all.
constexpr double NoTimeOfDay = 1.1574e-06;

WideString ShortNameOf(const TOrvCoreContactTable* Contact)
{
    return Contact->FieldByName(u"ShortName")->AsString();
}

} // namespace

TOrvHistoryForm::TOrvHistoryForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static makes the registration happen once, on the first form, and before
    // ConstructBaseClassForm below.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvCommonControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

// Pairs the names of controls and handlers with the members they belong to. The names are plain
// strings, so the compiler does not notice when one no longer fits.
const TClassInfo& TOrvHistoryForm::StaticClassInfo()
{
    using F = TOrvHistoryForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvHistoryForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"TaskTypeLabel", &F::TaskTypeLabel)
                                       .Field(u"TaskTypeCombo", &F::TaskTypeCombo)
                                       .Field(u"NameLabel", &F::NameLabel)
                                       .Field(u"NameEdit", &F::NameEdit)
                                       .Field(u"ResultLabel", &F::ResultLabel)
                                       .Field(u"HistoryResultCombo", &F::HistoryResultCombo)
                                       .Field(u"WhenLabel", &F::WhenLabel)
                                       .Field(u"WhenDate", &F::WhenDate)
                                       .Field(u"WhenTime", &F::WhenTime)
                                       .Field(u"NowButton", &F::NowButton)
                                       .Field(u"DescLabel", &F::DescLabel)
                                       .Field(u"ReasonEdit", &F::ReasonEdit)
                                       .Field(u"SelectDescBtn", &F::SelectDescBtn)
                                       .Field(u"NotesLabel", &F::NotesLabel)
                                       .Field(u"Notes", &F::Notes)
                                       .Field(u"AppealLabel", &F::AppealLabel)
                                       .Field(u"AppealCombo", &F::AppealCombo)
                                       .Field(u"SetupAppealsBtn", &F::SetupAppealsBtn)
                                       .Field(u"OKBtn", &F::OKBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Method(u"FormCreate", &F::FormCreate)
                                       .Method(u"AnyItemChange", &F::AnyItemChange)
                                       .Method(u"SelectDescBtnClick", &F::SelectDescBtnClick)
                                       .Method(u"WhenTimeExit", &F::WhenTimeExit)
                                       .Method(u"NowButtonClick", &F::NowButtonClick)
                                       .Method(u"OKBtnClick", &F::OKBtnClick)
                                       .Method(u"SetupAppealsBtnClick", &F::SetupAppealsBtnClick)
                                       .Build();
    return Info;
}

void TOrvHistoryForm::FormCreate(TObject*)
{
    WhenDate->SetDate(Date());
}

// The lists must be filled before SetIntBox, which selects by the ID stored with an entry.
// WhenArchived holds the day in its whole part and the time in its fraction: 45432.375 puts day
// 45432 in the date box and 9:00 in the time box.
void TOrvHistoryForm::Prepare(TOrvZelDatabase* Database, const WideString& DisplayName, const THistoryRec& Rec)
{
    FDatabase = Database;
    DatabaseTable<TOrvTaskTypeTable>(Database, TOrvZelDatabase::tsTaskType, u"TaskType")
        ->GetDescStrings(TaskTypeCombo->Items(), true);
    DatabaseTable<TOrvHistoryResultTable>(Database, TOrvZelDatabase::tsHistoryResult, u"HistoryResult")
        ->GetDescStrings(HistoryResultCombo->Items(), true);
    FillAppeals();
    NameEdit->SetText(DisplayName);

    SetIntBox(TaskTypeCombo, Rec.TaskTypeID);
    SetIntBox(AppealCombo, Rec.AppealID);
    SetIntBox(HistoryResultCombo, Rec.HistoryResultID);
    WhenDate->SetDate(static_cast<Integer>(Rec.WhenArchived));
    const double timeOfDay = Rec.WhenArchived - static_cast<Integer>(Rec.WhenArchived);
    // Midnight is shown as an empty box, because a record without a time holds the bare day.
    WhenTime->SetText(timeOfDay <= NoTimeOfDay ? WideString() : TimeToStr(timeOfDay));
    ReasonEdit->SetText(Rec.TaskDesc);
    Notes->SetText(Rec.Notes);
    FChanged = true;
}

// The reverse of Prepare. The time text is converted without a guard, so CheckTime must have
// passed first; OKBtnClick sees to that.
void TOrvHistoryForm::ReadBack(THistoryRec& Rec) const
{
    Rec.TaskTypeID = GetIntBox(TaskTypeCombo);
    Rec.AppealID = std::max(GetIntBox(AppealCombo), 0);
    Rec.HistoryResultID = GetIntBox(HistoryResultCombo);
    Rec.WhenArchived = static_cast<Integer>(WhenDate->Date());
    // An empty time leaves the bare day, which Prepare shows as empty again.
    if (!WhenTime->Text().empty())
        Rec.WhenArchived += OrvStrToTime(WhenTime->Text());
    Rec.TaskDesc = ReasonEdit->Text();
    Rec.Notes = Notes->Text();
}

void TOrvHistoryForm::FillAppeals()
{
    TOrvStrings* items = AppealCombo->Items();
    items->Clear();
    DatabaseTable<TOrvAppealTable>(FDatabase, TOrvZelDatabase::tsAppeal, u"Appeal")->GetDescStrings(items, true);
    // Put in after the table's entries so that it stands at index 0 whatever they are;
    // SetupAppealsBtnClick falls back on that index.
    items->InsertObject(0, WideLoadResString(&SNoAppeal), IDAsObject(0));
}

// Converts the text only to see whether it can be done; the value is dropped. Empty text passes,
// since a time is optional. Only conversion errors become a message, and other exceptions go on to
// the caller.
bool TOrvHistoryForm::CheckTime()
{
    if (WhenTime->Text().empty())
        return true;
    try {
        OrvStrToTime(WhenTime->Text());
        return true;
    } catch (const EConvertError& error) {
        WideShowMessage(error.Message());
        return false;
    }
}

void TOrvHistoryForm::AnyItemChange(TObject*)
{
    FChanged = true;
}

void TOrvHistoryForm::SelectDescBtnClick(TObject*)
{
    // Starts as the present text, so the box keeps it if PickFrom sets nothing.
    WideString chosen = ReasonEdit->Text();
    DatabaseTable<TOrvTaskReasonTable>(FDatabase, TOrvZelDatabase::tsTaskReason, u"TaskReason")
        ->PickFrom(ReasonEdit->Text(), chosen);
    ReasonEdit->SetText(chosen);
}

// The result is not used: leaving the box with a bad time shows the message but does not hold the
// user there. The OK button does the blocking.
void TOrvHistoryForm::WhenTimeExit(TObject*)
{
    CheckTime();
}

void TOrvHistoryForm::NowButtonClick(TObject*)
{
    // The clock is read once and then split. Two readings around midnight could pair the old date
    // with the new time.
    const TDateTime now = Now();
    WhenDate->SetDate(static_cast<Integer>(now));
    WhenTime->SetText(TimeToStr(now - static_cast<Integer>(now)));
}

void TOrvHistoryForm::OKBtnClick(TObject*)
{
    // With a bad time the modal result stays unset, and the dialog remains open for a correction.
    if (CheckTime())
        SetModalResult(mrOk);
}

void TOrvHistoryForm::SetupAppealsBtnClick(TObject*)
{
    const Integer chosen = GetIntBox(AppealCombo);
    if (!DatabaseTable<TOrvAppealTable>(FDatabase, TOrvZelDatabase::tsAppeal, u"Appeal")->PromptToEditList())
        return;
    FillAppeals();
    SetIntBox(AppealCombo, chosen);
    if (AppealCombo->ItemIndex() < 0)
        AppealCombo->SetItemIndex(0);
}

// Returns false and leaves Rec as it was unless the dialog ends with OK.
bool PromptForHistoryRec(TOrvZelDatabase* Database, const WideString& DisplayName, THistoryRec& Rec)
{
    ForceAssigned(Database, u"Database");
    // The form uses these four tables, some only when a button is clicked, so they are checked
    // before it opens and not in the middle of editing.
    for (const auto& [slot, name] : {std::pair{TOrvZelDatabase::tsHistoryResult, u"HistoryResult"},
                                     std::pair{TOrvZelDatabase::tsTaskType, u"TaskType"},
                                     std::pair{TOrvZelDatabase::tsAppeal, u"Appeal"},
                                     std::pair{TOrvZelDatabase::tsTaskReason, u"TaskReason"}})
        ForceAssigned(Database->Table(slot), name);
    TOrvHistoryForm form(nullptr);
    form.Prepare(Database, DisplayName, Rec);
    if (form.ShowModal() != mrOk)
        return false;
    if (form.Changed())
        form.ReadBack(Rec);
    return true;
}

// The contact table must be on the contact before its short name is read for the dialog. A
// cancelled dialog leaves the history table untouched.
void PromptLogHistoryForContact(TOrvZelDatabase* Database, Integer ContactID, Integer TaskTypeID)
{
    auto* contacts = DatabaseTable<TOrvContactTable>(Database, TOrvZelDatabase::tsContact, u"Contact");
    auto* history = DatabaseTable<TOrvHistoryTable>(Database, TOrvZelDatabase::tsHistory, u"History");
    contacts->ForceID(ContactID);
    THistoryRec rec = GetDefaultHistoryRec(TaskTypeID, hrDone);
    if (!PromptForHistoryRec(Database, ShortNameOf(contacts), rec))
        return;
    history->Append();
    history->SetQContactID(ContactID);
    history->ApplyHistoryRec(rec);
    history->SafePost();
    // The new entry's ID is read after the post, while the table is still on that entry.
    CheckPhaseAfterLogHistory(contacts, history, {history->GetQID()}, rec.HistoryResultID);
}

// Asks twice before it writes: first for the record's values, then for a confirmation with the
// number of contacts. Anything but Yes ends it with nothing logged. One record serves as the
// pattern for the whole group.
void PromptGroupLogHistoryForContacts(TOrvZelDatabase* Database, TOrvFilteredContactTable* Group)
{
    ForceAssigned(Group, u"ContactTable");
    auto* contacts = DatabaseTable<TOrvContactTable>(Database, TOrvZelDatabase::tsContact, u"Contact");
    auto* history = DatabaseTable<TOrvHistoryTable>(Database, TOrvZelDatabase::tsHistory, u"History");
    const int count = Group->RecordCount();
    TAddHistoryRecList list;
    list.HistoryRec = GetDefaultHistoryRec(ttToDo, hrDone);
    if (!PromptForHistoryRec(Database, WideFormat(WideLoadResString(&SGroupName), {count}), list.HistoryRec))
        return;
    if (WideMessageDlg(WideFormat(WideLoadResString(&SConfirmGroup), {count}), mtConfirmation, mbYesNoCancel, 0) !=
        mrYes)
        return;
    // Held over the whole run and released on failure too, because a lock left behind would
    // outlast this call on the shared table.
    history->LockUpdate();
    try {
        // The list travels as the untyped data pointer: it takes the edited record in, and its IDs
        // are read once the run is over.
        Group->ForEachRecord(Group->IDField(), WideLoadResString(&SLoggingGroup), false,
                             [history](void* Data, TOrvTable* Table, TField* Field) {
                                 history->AddToHistoryWithPAHRL(Data, Table, Field);
                             },
                             &list);
    } catch (...) {
        history->UnlockUpdate();
        throw;
    }
    history->UnlockUpdate();
    std::vector<Integer> ids;
    // Copied into a vector, the form in which CheckPhaseAfterLogHistory takes its IDs; the
    // single-contact function passes a list of one.
    for (int i = 0; i < list.IDs.Count(); ++i)
        ids.push_back(list.IDs[i]);
    CheckPhaseAfterLogHistory(contacts, history, ids, list.HistoryRec.HistoryResultID);
}

// Changes an existing entry in place. Unlike the logging functions, it makes no phase check
// afterwards.
bool PromptEditHistoryItem(TOrvZelDatabase* Database, Integer HistoryID)
{
    auto* contacts = DatabaseTable<TOrvContactTable>(Database, TOrvZelDatabase::tsContact, u"Contact");
    auto* history = DatabaseTable<TOrvHistoryTable>(Database, TOrvZelDatabase::tsHistory, u"History");
    history->ForceID(HistoryID);
    THistoryRec rec;
    history->GetHistoryRec(rec);
    contacts->ForceID(history->GetQContactID());
    if (!PromptForHistoryRec(Database, ShortNameOf(contacts), rec))
        return false;
    // The shared table may have moved while the dialog was open, so it is placed on the entry
    // again; otherwise Edit could change another row.
    history->ForceID(HistoryID);
    history->Edit();
    history->ApplyHistoryRec(rec);
    history->SafePost();
    return true;
}

// A number passed in wins over the contact's Phone field, and with neither an exception is thrown
// before anything is dialled. The history dialog comes after the call, with the call task type
// already chosen, and an exception from the call skips it.
void MakePhoneCallToContact(TOrvZelDatabase* Database, TOrvCoreContactTable* Contact, const WideString& Comment,
                            const WideString& PhoneNumber)
{
    ForceAssigned(Contact, u"ContactTable");
    WideString number = PhoneNumber;
    if (number.empty())
        number = Contact->FieldByName(u"Phone")->AsString();
    if (number.empty())
        throw Exception(WideLoadResString(&SPhoneRequired));
    MakePhoneCall(GetFullPhone(number, Database), ShortNameOf(Contact), Comment);
    PromptLogHistoryForContact(Database, Contact->GetQID(), ttCall);
}
