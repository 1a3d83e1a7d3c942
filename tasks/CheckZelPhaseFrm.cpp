/*
 * Offers to move contacts to a new phase once their tasks are logged as done.
 * CheckPhaseAfterLogHistory looks up a resulting phase for each history entry through
 * GetResultPhase, and goes on only if all of them agree. PrompForZelPhase then shows the form with
 * that phase preselected, and the phase the user confirms is written to the contacts through the
 * contact table.
 */
#include "CheckZelPhaseFrm.h"

#include "Forms.h"
#include "IntegerText.h"
#include "OrvComCtrls.h"
#include "OrvContactTable.h"
#include "OrvHistoryTable.h"
#include "OrvMiscUtils.h"
#include "OrvProgMsgForm.h"
#include "OrvSeededTables.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "ZelConnection.h"

#include <algorithm>
#include <memory>
#include <set>

ORV_RESOURCESTRING(CheckZelPhaseFrm, SOneContact, "Would you like to change the Zel Phase for this contact?");
// Takes exactly one number, the count of contacts.
ORV_RESOURCESTRING(CheckZelPhaseFrm, SAllContacts, "Would you like to change the Zel Phase for all %d contacts?");
ORV_RESOURCESTRING(CheckZelPhaseFrm, SCheckingPhases, "Checking Zel Phases");
ORV_RESOURCESTRING(CheckZelPhaseFrm, SSettingPhase, "Setting Zel Phase...");

namespace {

// Seeded keys: phases, and the task types that move a partner forward.
constexpr Integer hrDone = 1;

// A contact in Phase that completes a task of TaskType moves to Result.
struct TPhaseTransition {
    Integer Phase;
    Integer TaskType;
    Integer Result;
};

// Searched in order; the first match counts.
constexpr TPhaseTransition PhaseTransitions[] = {
    {0, 70, 30},  {10, 70, 30}, {20, 70, 30}, {0, 20, 40},  {10, 20, 40}, {30, 20, 40}, {40, 1, 50},
    {0, 40, 50},  {10, 40, 50}, {20, 40, 50}, {30, 40, 50}, {40, 40, 50}, {20, 20, 60}, {50, 20, 60},
};

} // namespace

// Returns -1 when the pair has no row. Phase 20 with task type 20 gives 60, while phase 50 with
// task type 70 gives -1.
Integer GetResultPhase(Integer CurrentPhase, Integer TaskType)
{
    for (const TPhaseTransition& row : PhaseTransitions)
        if (row.Phase == CurrentPhase && row.TaskType == TaskType)
            return row.Result;
    return -1;
}

TCheckZelPhaseForm::TCheckZelPhaseForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The static makes the registration run once per program, and it stands before the form is
    // built.
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TCheckZelPhaseForm::StaticClassInfo()
{
    using F = TCheckZelPhaseForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TCheckZelPhaseForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"PromptLbl", &F::PromptLbl)
                                       .Field(u"PhaseLabel", &F::PhaseLabel)
                                       .Field(u"ListTableComboBox1", &F::ListTableComboBox1)
                                       .Field(u"YesBtn", &F::YesBtn)
                                       .Field(u"NoBtn", &F::NoBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Build();
    return Info;
}

// Yes returns true with the chosen phase in PhaseID. Cancel raises through Abort and so ends the
// caller's action too, while any other answer returns false and leaves PhaseID as it was.
bool PrompForZelPhase(TOrvZelConnection* Connection, int Count, Integer& PhaseID, Integer LeaveOut)
{
    TCheckZelPhaseForm form(nullptr);
    form.PromptLbl->SetCaption(Count == 1 ? WideLoadResString(&SOneContact)
                                          : WideFormat(WideLoadResString(&SAllContacts), {Count}));
    TOrvZelPhaseTable phases(nullptr);
    phases.SetConnection(Connection);
    phases.Open();
    TOrvStrings* items = form.ListTableComboBox1->Items();
    phases.GetDescStrings(items, true);
    // The entry to leave out is found by selecting its key and reading the index back; a negative
    // index means the list has no such phase. -1 leaves nothing out.
    if (LeaveOut != -1) {
        SetIntBox(form.ListTableComboBox1, LeaveOut);
        if (form.ListTableComboBox1->ItemIndex() >= 0)
            items->Delete(form.ListTableComboBox1->ItemIndex());
    }
    // Selected only after the deletion, which worked through the same selection.
    SetIntBox(form.ListTableComboBox1, PhaseID);
    const int answer = form.ShowModal();
    if (answer == mrCancel)
        Abort();
    if (answer != mrYes)
        return false;
    PhaseID = GetIntBox(form.ListTableComboBox1);
    return true;
}

void CheckPhaseAfterLogHistory(TOrvContactTable* ContactTable, TOrvHistoryTable* HistoryTable,
                               const std::vector<Integer>& HistoryIDs, Integer HistoryResultID)
{
    ForceAssigned(ContactTable, u"ContactTable");
    ForceAssigned(ContactTable->GetConnection(), u"ContactTable.Connection");
    ForceAssigned(HistoryTable, u"HistoryTable");
    if (HistoryResultID != hrDone)
        return;

    std::unique_ptr<TOrvProgMsgForm> progress;
    // One or two entries are checked without a progress window.
    if (HistoryIDs.size() > 2) {
        progress = std::make_unique<TOrvProgMsgForm>(nullptr);
        progress->SetCaption(WideLoadResString(&SCheckingPhases));
        progress->ProgBar()->SetMax(static_cast<int>(HistoryIDs.size()));
        progress->Show();
    }
    std::vector<Integer> contacts;
    std::set<Integer> results;
    for (const Integer historyID : HistoryIDs) {
        // An entry of -1 keeps its place in the list of contacts but adds no result.
        if (historyID == -1) {
            contacts.push_back(-1);
        } else {
            // The history row must be found first, because it names the contact. The lookup then
            // reads the current row of both tables.
            HistoryTable->ForceID(historyID);
            const Integer contactID = HistoryTable->GetQContactID();
            ContactTable->ForceID(contactID);
            contacts.push_back(contactID);
            // The set merges equal results. Contacts in phases 0 and 10 with task type 70 both
            // give 30, so one result remains; a third in phase 40 adds -1, and then nothing is
            // asked.
            results.insert(GetResultPhase(ContactTable->GetQZelPhaseID(), HistoryTable->GetQTaskTypeID()));
        }
        if (progress)
            progress->ProgBar()->StepIt();
    }
    // The progress window goes away before the question is shown.
    progress.reset();

    // The size is tested first, so an empty set, left when no entry had a key, is never
    // dereferenced.
    if (results.size() != 1 || *results.begin() == -1)
        return;
    Integer phase = *results.begin();
    // History keys 7, -1 and 9 give a count of 2 for the prompt.
    const int counted = static_cast<int>(std::count_if(contacts.begin(), contacts.end(), [](Integer id) { return id != -1; }));
    if (!PrompForZelPhase(ContactTable->GetConnection(), counted, phase, -1))
        return;
    // The contact table's phase setter reads the phase from a field: the
    // phase table's key on the chosen row.
    TOrvZelPhaseTable phases(nullptr);
    phases.SetConnection(ContactTable->GetConnection());
    phases.Open();
    // The user may have picked another phase than the suggested one, so the row is looked up from
    // the answer. The table must stay open on it while ForEachID runs, since the field is read
    // from there.
    phases.ForceID(phase);
    ContactTable->ForEachID(contacts, phases.IDField(), -1, false, WideLoadResString(&SSettingPhase),
                            &TOrvContactTable::SetZelPhase, nullptr);
}
