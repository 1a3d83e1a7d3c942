// The phase check after history was logged: certain contacts made move a
// partner forward in partner development (a pre-call letter makes the
// appointment call due, a call gets the appointment, and so on). When every
// contact concerned by "Done" entries leads to one and the same next phase,
// the user is asked once whether to move them all there.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <vector>

class TOrvContactTable;
class TOrvHistoryTable;
class TOrvZelConnection;

// The phase a contact in CurrentPhase reaches by an entry of TaskType; -1
// when the pair leads nowhere.
Integer GetResultPhase(Integer CurrentPhase, Integer TaskType);

class TCheckZelPhaseForm : public TOrvVynForm {
public:
    explicit TCheckZelPhaseForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvLabel* PromptLbl = nullptr;
    TOrvLabel* PhaseLabel = nullptr;
    TOrvComboBox* ListTableComboBox1 = nullptr;
    TOrvButton* YesBtn = nullptr;
    TOrvButton* NoBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
};

// Asks whether to move Count contacts to PhaseID (chosen in the list, from
// which LeaveOut is removed unless it is -1). True on Yes with PhaseID the
// phase chosen; false on No; Cancel ends the whole action with the silent
// abort.
bool PrompForZelPhase(TOrvZelConnection* Connection, int Count, Integer& PhaseID, Integer LeaveOut);

// The whole check for the entries HistoryIDs (-1: no entry) logged with
// HistoryResultID; only "Done" (1) entries are looked at.
void CheckPhaseAfterLogHistory(TOrvContactTable* ContactTable, TOrvHistoryTable* HistoryTable,
                               const std::vector<Integer>& HistoryIDs, Integer HistoryResultID);
