/*
 * Checks that one action drives the clients linked to it. The fixture puts a captioned action into
 * a list and links a button and a popup menu item to it. The tests then change the action or a
 * client, click, run idle work or delete the action, and look at what the other side shows.
 */
#include "ActnList.h"

#include "Forms.h"

#include <gtest/gtest.h>

namespace {
struct Actions : ::testing::Test {
    // The form comes first because members are built in this order and the others take it as their
    // owner.
    TForm Form{nullptr};
    TActionList* List = new TActionList(&Form);
    TAction* Action = new TAction(&Form);
    TButton* Button = new TButton(&Form);
    TMenuItem* Item = new TMenuItem(&Form);
    TPopupMenu* Menu = new TPopupMenu(&Form);
    void SetUp() override
    {
        Action->SetActionList(List);
        Action->SetCaption(u"&Save");
        Button->SetParent(&Form);
        Button->SetAction(Action);
        Menu->Items()->Add(Item);
        Item->SetAction(Action);
    }
};
} // namespace

TEST_F(Actions, TheActionsCaptionReachesItsButtonAndMenuItem)
{
    EXPECT_EQ(Button->Caption(), u"&Save");
    Action->SetCaption(u"&Αποθήκευση");
    EXPECT_EQ(Button->Caption(), u"&Αποθήκευση");
    EXPECT_EQ(Item->Caption(), u"&Αποθήκευση");
    EXPECT_EQ(WidgetSet().GetMenuItemText(Menu->Handle(), 0), u"&Αποθήκευση");
}

TEST_F(Actions, AClientChangedByHandNoLongerFollows)
{
    Button->SetCaption(u"Store");
    Item->SetCaption(u"Sa&ve"); // the same caption but for its hot key: still linked
    Action->SetCaption(u"Keep");
    EXPECT_EQ(Button->Caption(), u"Store");
    EXPECT_EQ(Item->Caption(), u"Keep");
}

TEST_F(Actions, ClicksExecuteAndUpdatesRunThroughTheList)
{
    int Executed = 0;
    Action->OnExecute = [&](TObject*) { ++Executed; };
    std::vector<TBasicAction*> ListUpdates;
    List->OnUpdate = [&](TBasicAction* A, bool& Handled) {
        ListUpdates.push_back(A);
        // At the click Executed is 0, so the action stays enabled and runs; at the menu command it
        // is 1, so the action is disabled before it can run.
        static_cast<TAction*>(A)->SetEnabled(Executed == 0);
        Handled = true;
    };
    Button->Click();
    EXPECT_EQ(Executed, 1);
    EXPECT_TRUE(Button->Enabled());
    // The next execution updates first: the list disables the action.
    EXPECT_TRUE(Menu->DispatchCommand(Item->Command()));
    EXPECT_EQ(Executed, 1);
    EXPECT_FALSE(Button->Enabled());
    EXPECT_FALSE(Item->Enabled());
    // One list update for each of the two attempts, the refused one included.
    EXPECT_EQ(ListUpdates.size(), 2u);
}

TEST_F(Actions, IdleUpdatesTheActionsOfVisibleForms)
{
    int Updates = 0;
    Action->OnUpdate = [&](TObject*) { ++Updates; };
    bool Done = true;
    Application()->DoIdleWork(Done);
    EXPECT_EQ(Updates, 0); // the form is not shown
    Form.Show();
    Application()->DoIdleWork(Done);
    EXPECT_GT(Updates, 0);
}

TEST_F(Actions, FreeingTheActionUnlinksItsClients)
{
    delete Action;
    EXPECT_EQ(Button->Action(), nullptr);
    EXPECT_EQ(Item->Action(), nullptr);
    EXPECT_EQ(List->ActionCount(), 0);
}
