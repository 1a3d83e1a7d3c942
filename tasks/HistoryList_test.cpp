/*
 * Runs the history list on a form against a test database with five entries of three contacts. The
 * fixture writes the entries, builds the list and leaves it without a contact table; each test
 * calls Open to choose a mode and connect the table. The tests then check the order and the
 * filter, the prompt and broadcasts of a deletion, and taking an appeal away through the pick
 * form, reading results from both the rows and the database.
 */
#include "HistoryList.h"

#include "Clock.h"
#include "DateTimeText.h"
#include "Forms.h"
#include "OrvMenus.h"
#include "OrvPickForm.h"
#include "TaskTestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

class HistoryListTest : public TaskDatabaseTest {
protected:
    HistoryListTest()
    {
        ExecuteRaw(u"INSERT INTO Appeal (AppealID, Description) VALUES (8, 'Spring visit')");
        // Contact 11: a letter at 00:01 and two calls of one day without a
        // time; contact 12: the newest entry; contact 13: an older one.
        LogEntry(1, 11, 50, u"#5/1/2024 00:01:00#", u"8");
        LogEntry(2, 11, 20, u"#5/2/2024#", u"8");
        LogEntry(3, 11, 3, u"#5/2/2024#", u"NULL");
        LogEntry(4, 12, 20, u"#5/3/2024 10:30:00#", u"8");
        LogEntry(5, 13, 20, u"#4/3/2024 10:30:00#", u"NULL");
        // The entries were inserted by plain SQL, past the History table, so it has to read them
        // again.
        ZelData->History->Requery();
        FForm.SetBounds(0, 0, 900, 260);
        FList = new THistoryList(&FForm);
        FList->SetParent(&FForm);
        FList->SetAlign(alClient);
        FList->SetZelDB(Db());
        FList->SetTaskTypeTable(ZelData->TaskType);
        FList->SetHistoryTable(ZelData->History);
    }

    // When and AppealID are inserted unquoted, as a date literal and a number or NULL; each entry
    // gets result 1.
    void LogEntry(Integer ID, Integer ContactID, Integer TaskType, const WideString& When, const WideString& AppealID)
    {
        ExecuteRaw(u"INSERT INTO History (HistoryID, ContactID, TaskTypeID, HistoryResultID, WhenArchived, AppealID, "
                   u"TaskDesc) VALUES (" +
                   IntToStr(ID) + u", " + IntToStr(ContactID) + u", " + IntToStr(TaskType) + u", 1, " + When +
                   u", " + AppealID + u", 'Entry " + IntToStr(ID) + u"')");
    }

    void Open(TOrvListMode Mode)
    {
        FForm.Show();
        FList->SetListMode(Mode);
        FList->SetContactTable(ZelData->DisplayContact);
    }

    std::vector<Integer> Listed() const
    {
        std::vector<Integer> ids;
        for (int i = 0; i < FList->Items()->Count(); ++i)
            ids.push_back(FList->EntryOf(i)->HistoryID);
        return ids;
    }

    void Select(std::initializer_list<Integer> IDs)
    {
        // Also clears rows that are not named, so the selection is exactly IDs.
        for (int i = 0; i < FList->Items()->Count(); ++i)
            FList->Items()->Item(i)->SetSelected(std::find(IDs.begin(), IDs.end(), FList->EntryOf(i)->HistoryID) !=
                                                 IDs.end());
    }

    // Declared before the form, so the clock is fixed before the form exists and until after it is
    // gone.
    TFixedClock FClock{SafeEncodeDate(2024, 5, 20) + 0.5};
    TForm FForm{nullptr};
    THistoryList* FList = nullptr;
};

TEST_F(HistoryListTest, TheNewestComesFirstAndEachListKeepsItsMidnightRule)
{
    Open(tmAllContacts);
    // Same-day entries without time: "Call" before "To Do".
    EXPECT_EQ(Listed(), (std::vector<Integer>{4, 2, 3, 1, 5}));
    EXPECT_EQ(FList->Items()->Item(0)->Caption(), u"Adams, Bob");
    EXPECT_EQ(FList->Items()->Item(3)->SubItems()->Get(1), u"") << "00:01 is midnight in the group lists";
    // Both end days count: entry 4 of 3 May and entry 5 of 3 April drop out.
    FList->FilterDate(SafeEncodeDate(2024, 5, 1), SafeEncodeDate(2024, 5, 2));
    EXPECT_EQ(Listed(), (std::vector<Integer>{2, 3, 1}));
    FList->PickAllDates();

    FList->SetListMode(tmCurrent);
    ZelData->DisplayContact->GotoID(11);
    EXPECT_EQ(Listed(), (std::vector<Integer>{2, 3, 1}));
    EXPECT_EQ(FList->Items()->Item(2)->Caption(), u"");
    EXPECT_EQ(FList->Items()->Item(2)->SubItems()->Get(1), FormatDateTime(u"t", 1.0 / 1440))
        << "the contact's own list shows the minute";
    ScreenshotForm(&FForm, "HistoryList-Current");
    ZelData->DisplayContact->GotoID(13);
    EXPECT_EQ(Listed(), (std::vector<Integer>{5}));
}

TEST_F(HistoryListTest, DeletingThreeEntriesBroadcastsEachChannelOnce)
{
    Open(tmAllContacts);
    std::map<TZelChannel, int> broadcasts;
    std::vector<std::unique_ptr<TZelDataChangeNotifier>> listeners;
    for (TZelChannel channel : {scContact, scHistory}) {
        auto& listener = listeners.emplace_back(std::make_unique<TZelDataChangeNotifier>(nullptr));
        listener->SetZelChannel(channel);
        listener->SetZelConnection(Db());
        // The channel is captured by value, since the loop variable is gone when the event fires.
        listener->OnDataChange = [&broadcasts, channel](TObject*) { ++broadcasts[channel]; };
    }
    // Must be set before DoClearRows, which asks for confirmation; Yes lets the deletion go on.
    SetPromptHandler([this](const TPromptRequest& Request) -> TPromptAnswer {
        FPrompts.push_back(Request.Text);
        return IDYES;
    });
    Select({1, 2, 4});
    FList->DoClearRows();
    ASSERT_FALSE(FPrompts.empty());
    EXPECT_EQ(FPrompts.back(), u"Are you sure you want to delete the selected item(s)?");
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM History"), 2);
    // Three deletions under one lock must count as one change.
    EXPECT_EQ(broadcasts[scHistory], 1);
    EXPECT_EQ(broadcasts[scContact], 1);
    EXPECT_EQ(Listed(), (std::vector<Integer>{3, 5}));
}

TEST_F(HistoryListTest, SetAppealWithNoneTakesTheAppealAway)
{
    Open(tmAllContacts);
    Select({2, 4});
    FList->UpdateMenuItems();
    EXPECT_TRUE(FList->SetAppealItem()->Enabled());
    EXPECT_FALSE(FList->EditItem()->Enabled()) << "one entry is edited at a time";
    // Set up first, since SetAppealToSelected shows the form and then uses its choice.
    WhenShown<TOrvPickForm>([](TOrvPickForm* form) {
        form->ListBox1->SetItemIndex(form->ListBox1->Items()->IndexOf(u"<none>"));
        form->OKButton->Click();
    });
    FList->SetAppealToSelected();
    // Entries 3 and 5 never had an appeal; 2 and 4 lose theirs, which makes 4. Entry 1 was not
    // selected and keeps its own.
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM History WHERE AppealID IS NULL"), 4);
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM Appeal WHERE Description = '<none>'"), 0);
}

} // namespace
