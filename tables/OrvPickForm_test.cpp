/*
 * Drives the real pick dialog without a user, first over a plain string list and then over a
 * database list table. Each test queues a callback, then calls the blocking function under test;
 * the callback finds the open form, works its controls and closes it, and the checks follow once
 * the call returns. Answers for the nested input and message boxes are scripted beforehand in the
 * order the callback will need them.
 */
#include "OrvPickForm.h"

#include "OpenForms.h"
#include "OrvListTable.h"
#include "OrvMsgDialogs.h"
#include "QueuedCalls.h"
#include "ScriptedPrompts.h"
#include "ZelTestConnection.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>

namespace {

// The number itself is stored in the pointer, which must never be dereferenced. Going through
// intptr_t matches the pointer's width, and 0 corresponds to nullptr, the object of an added
// entry.
TObject* AsObject(Integer ID) { return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(ID)); }
Integer AsID(TObject* Object) { return static_cast<Integer>(reinterpret_cast<std::intptr_t>(Object)); }

using TEntries = std::vector<std::pair<WideString, Integer>>;

// Pairs each text with its key in list order, so one comparison checks sorting, texts and objects
// together.
TEntries Entries(TOrvStrings* Strings)
{
    TEntries entries;
    for (int i = 0; i < Strings->Count(); ++i)
        entries.emplace_back(Strings->Strings(i), AsID(Strings->Objects(i)));
    return entries;
}

// Once the pick dialog is open, Act works it as the user would.
void WhenPickFormShows(std::function<void(TOrvPickForm* Form)> Act)
{
    // Must be queued before the dialog is opened, because ShowModal does not return until the form
    // closes. Act is captured by value since this function has returned by the time the call runs;
    // what Act itself refers to must live until then.
    QueueCall([Act] {
        TOrvPickForm* form = FindOpenForm<TOrvPickForm>();
        // A failed ASSERT_NE returns from this lambda alone, which keeps Act from being given a
        // null form.
        ASSERT_NE(form, nullptr);
        Act(form);
    });
}

WideString Selected(TOrvPickForm* Form)
{
    const int index = Form->ListBox1->ItemIndex();
    return index < 0 ? WideString() : Form->ListBox1->Items()->Strings(index);
}

void Select(TOrvPickForm* Form, const WideString& Text)
{
    // A text that is not in the list gives -1 and so clears the selection.
    Form->ListBox1->SetItemIndex(Form->ListBox1->Items()->IndexOf(Text));
}

class PickFormTest : public testing::Test {
protected:
    PickFormTest()
    {
        // Added out of alphabetical order and with keys that follow neither order, so a test
        // notices when sorting parts an entry from its object.
        List.AddObject(u"monthly", AsObject(1));
        List.AddObject(u"annual", AsObject(12));
        List.AddObject(u"quarterly", AsObject(3));
    }
    TOrvStringList List;
    TScriptedPrompts Prompts;
};

TEST_F(PickFormTest, TheDialogShowsTheSortedListWithTheTextSelectedAndAnswersTheChosenEntry)
{
    // Filled in while the dialog is open and checked afterwards, because PickFrom destroys its
    // form before it returns.
    WideString caption, selected;
    bool listFocused = false, popupHasTheActions = false;
    WhenPickFormShows([&](TOrvPickForm* form) {
        caption = form->Caption();
        selected = Selected(form);
        listFocused = form->ListBox1->Focused();
        TMenuItem* items = form->PopupMenu1->Items();
        // The menu must share the buttons' actions, so that both are enabled, disabled and
        // executed alike.
        popupHasTheActions = form->ListBox1->PopupMenu() == form->PopupMenu1 && items->Count() == 3 &&
                             items->Items(0)->Action() == form->AddAction &&
                             items->Items(1)->Action() == form->ModifyAction &&
                             items->Items(2)->Action() == form->DeleteAction;
        EXPECT_EQ(form->AddButton->Caption(), u"Add");
        EXPECT_TRUE(form->OKButton->Default());
        EXPECT_TRUE(form->CancelButton->Cancel());
        Select(form, u"annual");
        form->OKButton->Click();
    });
    WideString chosen;
    PickFrom(&List, u"quarterly", chosen);
    EXPECT_EQ(caption, u"Choose one...");
    EXPECT_EQ(selected, u"quarterly");
    EXPECT_TRUE(listFocused);
    EXPECT_TRUE(popupHasTheActions);
    EXPECT_EQ(chosen, u"annual");
    // The fixture's order was monthly, annual, quarterly; the list comes back sorted because it is
    // copied from the dialog's list box.
    EXPECT_EQ(Entries(&List), (TEntries{{u"annual", 12}, {u"monthly", 1}, {u"quarterly", 3}}));

    // OK with nothing selected and Cancel both answer the text given.
    WhenPickFormShows([](TOrvPickForm* form) { form->OKButton->Click(); });
    // "weekly" is not in the list, so the index is -1 and OK has no entry to answer with.
    PickFrom(&List, u"weekly", chosen);
    EXPECT_EQ(chosen, u"weekly");
    WhenPickFormShows([](TOrvPickForm* form) {
        Select(form, u"monthly");
        form->CancelButton->Click();
    });
    PickFrom(&List, u"annual", chosen);
    EXPECT_EQ(chosen, u"annual");
}

TEST_F(PickFormTest, ADoubleClickOnTheListClosesWithOK)
{
    WhenPickFormShows([](TOrvPickForm* form) {
        Select(form, u"monthly");
        // Sends the double-click message straight to the list box. "monthly" is at index 1 after
        // sorting, and the check below relies on the message leaving that selection alone.
        form->ListBox1->Perform(WM_LBUTTONDBLCLK, 0, 0);
    });
    WideString chosen;
    PickFrom(&List, u"annual", chosen);
    EXPECT_EQ(chosen, u"monthly");
}

TEST_F(PickFormTest, AddModifyAndDeleteEditTheListKeepingEachEntrysObject)
{
    // The answers are used up in this order, so adding or moving a step in the callback means
    // changing the script to match.
    Prompts.Type(u"weekly");          // Add
    Prompts.Type(u"");                // Add, left empty: nothing added
    Prompts.Type(u"every month");     // Modify "monthly"
    Prompts.Press(IDCANCEL);          // Modify, cancelled
    Prompts.Press(mrNo);              // Delete "annual": No
    Prompts.Press(mrCancel);          // Delete "annual": Cancel
    Prompts.Press(mrYes);             // Delete "annual": Yes
    bool editsNeedASelection = false;
    WhenPickFormShows([&](TOrvPickForm* form) {
        form->ListBox1->SetItemIndex(-1);
        // Refreshes the enabled states at once, through SelectedItemActionUpdate, instead of
        // waiting for the program to be idle.
        form->UpdateActions();
        editsNeedASelection = form->AddAction->Enabled() && !form->ModifyAction->Enabled() &&
                              !form->DeleteAction->Enabled() && !form->DeleteButton->Enabled();

        form->AddButton->Click();
        EXPECT_EQ(Selected(form), u"weekly");
        form->AddAction->Execute();

        Select(form, u"monthly");
        // The last refresh ran with nothing selected and disabled Modify, so the button needs a
        // new one before it is clicked.
        form->UpdateActions();
        form->ModifyButton->Click();
        EXPECT_EQ(Selected(form), u"every month");
        form->ModifyAction->Execute();

        Select(form, u"annual");
        form->DeleteAction->Execute();
        form->DeleteAction->Execute();
        // No and Cancel have both been answered by now, and "annual" still comes first, before
        // "every month", "quarterly" and "weekly".
        EXPECT_EQ(form->ListBox1->Items()->IndexOf(u"annual"), 0);
        form->DeleteAction->Execute();
        form->OKButton->Click();
    });
    WideString chosen;
    PickFrom(&List, u"", chosen);
    EXPECT_TRUE(editsNeedASelection);
    // "monthly" was renamed and keeps key 1, "weekly" was added without an object and reads as 0,
    // and "annual" with key 12 is gone.
    EXPECT_EQ(Entries(&List), (TEntries{{u"every month", 1}, {u"quarterly", 3}, {u"weekly", 0}}));
    EXPECT_EQ(Prompts.Asked, (std::vector<WideString>{
                                 u"Add an item.: Enter the new item:", u"Add an item.: Enter the new item:",
                                 u"Modify an item.: Modify this item:", u"Modify an item.: Modify this item:",
                                 u"Confirm: Do you want to delete this item?",
                                 u"Confirm: Do you want to delete this item?",
                                 u"Confirm: Do you want to delete this item?"}));
}

TEST_F(PickFormTest, TheListEditorKeepsItsEditsOnlyOnOK)
{
    Prompts.Type(u"weekly");
    // The starting text differs from the expected empty one, so the check fails if the callback
    // never ran.
    WideString caption, selected = u"(not shown)";
    WhenPickFormShows([&](TOrvPickForm* form) {
        caption = form->Caption();
        selected = Selected(form);
        form->AddAction->Execute();
        form->CancelButton->Click();
    });
    EXPECT_FALSE(EditPickList(&List, u"Edit TimeFrame List"));
    EXPECT_EQ(caption, u"Edit TimeFrame List");
    EXPECT_EQ(selected, u"");
    // "weekly" was added to the dialog's copy only, so the three original entries remain.
    EXPECT_EQ(List.Count(), 3);

    Prompts.Type(u"weekly");
    WhenPickFormShows([&](TOrvPickForm* form) {
        caption = form->Caption();
        form->AddAction->Execute();
        form->OKButton->Click();
    });
    EXPECT_TRUE(EditPickList(&List, u""));
    EXPECT_EQ(caption, u"Choose one...");
    // Sorted after "annual", "monthly" and "quarterly", the new entry lands at index 3.
    EXPECT_EQ(List.IndexOf(u"weekly"), 3);
}

// The pick dialog over a list table of the partner database.
class PickListTableTest : public ZelDatabaseTest {
protected:
    PickListTableTest()
    {
        for (const char16_t* values : {u"1, 'monthly'", u"3, 'quarterly'", u"12, 'annual'"})
            ExecuteRaw(WideString(u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (") + values + u")");
        Table.SetConnection(&Open());
        Table.Open();
    }
    // Closes the table before the base fixture's destructor runs.
    ~PickListTableTest() override { Table.Close(); }

    // Moves the table's cursor to the end, so a test that needs a certain current row must not
    // call this first.
    std::map<Integer, WideString> Rows()
    {
        std::map<Integer, WideString> rows;
        for (Table.First(); !Table.Eof(); Table.Next())
            rows[Table.GetQID()] = Table.GetQDesc();
        return rows;
    }

    TOrvListTable Table{nullptr, scTimeFrame};
    TScriptedPrompts Prompts;
};

TEST_F(PickListTableTest, ARenamedEntryKeepsItsKeyAndAnAddedOneGetsANewRandomKey)
{
    Integer drawn = 76;
    // Makes new keys predictable: drawn is raised before it is returned, so the first key is 77.
    // The lambda refers to a local variable, so the previous source has to be put back before the
    // test ends.
    const auto previous = SetRandomIntegerSource([&drawn] { return ++drawn; });
    Prompts.Type(u"Monthly!");
    Prompts.Type(u"weekly");
    WideString caption;
    WhenPickFormShows([&](TOrvPickForm* form) {
        caption = form->Caption();
        Select(form, u"monthly");
        form->ModifyAction->Execute();
        form->AddAction->Execute();
        form->OKButton->Click();
    });
    IListTable* list = &Table;
    EXPECT_TRUE(list->PromptToEditList());
    SetRandomIntegerSource(previous);
    EXPECT_EQ(caption, u"Edit TimeFrame List");
    // Key 1 keeps its row under the new text, while "weekly" came without an object and was given
    // the drawn key 77.
    EXPECT_EQ(Rows(), (std::map<Integer, WideString>{{1, u"Monthly!"}, {3, u"quarterly"}, {12, u"annual"},
                                                     {77, u"weekly"}}));
    EXPECT_EQ(Table.DescFromID(1), u"Monthly!");
}

TEST_F(PickListTableTest, ADeletionCountsAfterCancelWhenPickingButNotWhenEditingTheList)
{
    const auto deleteQuarterlyThenCancel = [](TOrvPickForm* form) {
        Select(form, u"quarterly");
        form->DeleteAction->Execute();
        form->CancelButton->Click();
    };
    Prompts.Press(mrYes);
    WhenPickFormShows(deleteQuarterlyThenCancel);
    EXPECT_FALSE(Table.PromptToEditList());
    // The row survives because EditPickList returned false and left the list as it was.
    EXPECT_EQ(Rows().count(3), 1u);

    Prompts.Press(mrYes);
    WhenPickFormShows(deleteQuarterlyThenCancel);
    WideString chosen;
    Table.PickFrom(u"annual", chosen);
    EXPECT_EQ(chosen, u"annual");
    // The same steps through PickFrom do delete row 3, since the edited list is handed back after
    // Cancel too.
    EXPECT_EQ(Rows(), (std::map<Integer, WideString>{{1, u"monthly"}, {12, u"annual"}}));
}

TEST_F(PickListTableTest, PickingForAFieldEditsTheRowOnlyWhenTheChoiceDiffers)
{
    TOrvStringList list;
    Table.GetDescStrings(&list, true);
    // Makes "annual" the current row, so that is the text PickFromDB reads from the field and
    // selects.
    Table.ForceID(12);

    WhenPickFormShows([](TOrvPickForm* form) { form->OKButton->Click(); });
    PickFromDB(&list, Table.DescriptionField());
    // The choice equals the field's text, so PickFromDB returns before it calls Edit.
    EXPECT_EQ(Table.State(), dsBrowse);

    Prompts.Type(u"half-yearly");
    WhenPickFormShows([](TOrvPickForm* form) {
        Select(form, u"quarterly");
        form->ModifyAction->Execute();
        form->OKButton->Click();
    });
    PickFromDB(&list, Table.DescriptionField());
    // "quarterly" was renamed in the local list only. Choosing it puts "half-yearly" into the
    // current row, 12, and leaves the change unposted.
    EXPECT_EQ(Table.State(), dsEdit);
    EXPECT_EQ(Table.GetQID(), 12);
    EXPECT_EQ(Table.GetQDesc(), u"half-yearly");
    Table.Cancel();
}

} // namespace
