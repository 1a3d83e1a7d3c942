/*
 * Tests the phase table on its own, then the check that follows logged history against a task test
 * database. The database tests write phases and history entries by SQL, run the check on the
 * reopened tables and read the phase back by SQL. Where a question is expected, the answer is
 * arranged first, because the form is shown inside the check.
 */
#include "CheckZelPhaseFrm.h"

#include "SysUtils.h"
#include "TaskTestDatabase.h"

#include <gtest/gtest.h>

namespace {

TEST(ResultPhaseTest, TheTableGivesTheFirstMatchOrNothing)
{
    // The -1 rows pin the pairs that lead nowhere. Task type 20 takes phases 10 and 30 to 40,
    // phases 20 and 50 to 60, and leaves phase 60 without a next phase.
    const struct {
        Integer Phase, TaskType, Result;
    } cases[] = {
        {0, 70, 30}, {20, 70, 30}, {30, 70, -1}, {10, 20, 40}, {30, 20, 40}, {20, 20, 60}, {50, 20, 60},
        {60, 20, -1}, {40, 1, 50}, {30, 1, -1}, {40, 40, 50}, {50, 40, -1}, {10, 3, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetResultPhase(c.Phase, c.TaskType), c.Result) << c.Phase << " " << c.TaskType;
}

class PhaseCheckTest : public TaskDatabaseTest {
protected:
    void SetPhase(Integer ContactID, Integer Phase)
    {
        // The phase is written past the open Contact table, so the table is queried again;
        // otherwise the check could work from the old phase.
        ExecuteRaw(u"UPDATE Contact SET ZelPhaseID = " + IntToStr(Phase) + u" WHERE ContactID = " +
                   IntToStr(ContactID));
        ZelData->Contact->Requery();
    }
    Integer LogEntry(Integer ID, Integer ContactID, Integer TaskType, Integer Result)
    {
        ExecuteRaw(u"INSERT INTO History (HistoryID, ContactID, TaskTypeID, HistoryResultID, WhenArchived) VALUES (" +
                   IntToStr(ID) + u", " + IntToStr(ContactID) + u", " + IntToStr(TaskType) + u", " +
                   IntToStr(Result) + u", #5/15/2024#)");
        return ID;
    }
    // The entries are inserted by SQL as well, so History is queried again before the check looks
    // them up.
    void Check(const std::vector<Integer>& IDs, Integer Result)
    {
        ZelData->History->Requery();
        CheckPhaseAfterLogHistory(ZelData->Contact, ZelData->History, IDs, Result);
    }
    Integer PhaseOf(Integer ContactID)
    {
        return IntOf(u"SELECT ZelPhaseID FROM Contact WHERE ContactID = " + IntToStr(ContactID));
    }
};

TEST_F(PhaseCheckTest, OneCommonNextPhaseIsProposedOnceForAllContacts)
{
    // Two support letters, phases 10 and 30: both lead to 50. The same
    // contact twice counts twice.
    SetPhase(11, 10);
    SetPhase(12, 30);
    WhenShown<TCheckZelPhaseForm>([](TCheckZelPhaseForm* form) {
        EXPECT_EQ(form->PromptLbl->Caption(), u"Would you like to change the Zel Phase for all 3 contacts?");
        EXPECT_EQ(GetIntBox(form->ListTableComboBox1), 50);
        ScreenshotForm(form, "CheckZelPhaseForm");
        form->YesBtn->Click();
    });
    // The -1 stands for no entry and is not counted, so four IDs give the 3 in the prompt.
    Check({LogEntry(1, 11, 40, 1), -1, LogEntry(2, 12, 40, 1), LogEntry(3, 12, 40, 1)}, 1);
    EXPECT_EQ(PhaseOf(11), 50);
    EXPECT_EQ(PhaseOf(12), 50);
}

TEST_F(PhaseCheckTest, TheUserMayChooseAnotherPhaseOrDecline)
{
    SetPhase(11, 30);
    WhenShown<TCheckZelPhaseForm>([](TCheckZelPhaseForm* form) {
        EXPECT_EQ(form->PromptLbl->Caption(), u"Would you like to change the Zel Phase for this contact?");
        // Phase 30 with task type 20 proposes 40; choosing 20 shows that the list's value is
        // saved, not the proposal.
        SetIntBox(form->ListTableComboBox1, 20);
        form->YesBtn->Click();
    });
    Check({LogEntry(1, 11, 20, 1)}, 1);
    EXPECT_EQ(PhaseOf(11), 20);

    // The Yes above left the contact in phase 20, so phase 30 is restored before entry 1 is
    // checked again.
    SetPhase(11, 30);
    WhenShown<TCheckZelPhaseForm>([](TCheckZelPhaseForm* form) { form->NoBtn->Click(); });
    Check({1}, 1);
    EXPECT_EQ(PhaseOf(11), 30);

    WhenShown<TCheckZelPhaseForm>([](TCheckZelPhaseForm* form) { form->CancelBtn->Click(); });
    EXPECT_THROW(Check({1}, 1), EAbort);
    EXPECT_EQ(PhaseOf(11), 30);
}

TEST_F(PhaseCheckTest, MixedUnknownOrNotDoneEntriesAskNothing)
{
    SetPhase(11, 10);
    SetPhase(12, 20);
    SetPhase(13, 60);
    // No question is expected: one asked here would wait for an answer
    // until the test times out.
    Check({LogEntry(1, 11, 20, 1), LogEntry(2, 12, 20, 1)}, 1); // 40 and 60 differ
    Check({LogEntry(3, 13, 20, 1)}, 1);                          // phase 60 leads nowhere
    // Contact 11 in phase 10 would reach 40 by this entry if its result were 1.
    Check({LogEntry(4, 11, 20, 3)}, 3);                          // attempted
    Check({-1, -1}, 1);
    EXPECT_EQ(PhaseOf(11), 10);
    EXPECT_EQ(PhaseOf(12), 20);
    EXPECT_EQ(PhaseOf(13), 60);
}

} // namespace
