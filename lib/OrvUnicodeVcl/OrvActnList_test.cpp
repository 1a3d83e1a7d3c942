/*
 * Tests how wide captions and hints travel between actions, a button and a menu item. One test
 * goes through real links and a shown window, one calls the control-side step directly, and one
 * copies with Assign. The Greek and Cyrillic texts would not survive a detour through a Western
 * code page.
 */
#include "OrvActnList.h"

#include "OrvControls.h"
#include "OrvForms.h"
#include "OrvMenus.h"

#include <gtest/gtest.h>

namespace {
// A plain button made wide by hand: its window is created as a Unicode one, and ActionChange runs
// the layer's step before the inherited one. A Sender that is no action becomes null in the cast,
// which the step ignores.
class TActionWideButton : public TButton {
public:
    using TButton::TButton;
    void ActionChange(TObject* Sender, bool CheckDefaults) override
    {
        OrvControl_BeforeInherited_ActionChange(this, dynamic_cast<TBasicAction*>(Sender), CheckDefaults);
        TButton::ActionChange(Sender, CheckDefaults);
    }

protected:
    void CreateWindowHandle(const TCreateParams& Params) override { CreateUnicodeHandle(this, Params, NativeButton); }
};

struct OrvActions : ::testing::Test {
    // Must stay the first member: members are built in order, and those below take its address as
    // owner.
    TOrvForm Form{nullptr};
    TOrvAction* Action = new TOrvAction(&Form);
    TActionWideButton* Button = new TActionWideButton(&Form);
    TOrvPopupMenu* Menu = new TOrvPopupMenu(&Form);
    TOrvMenuItem* Item = new TOrvMenuItem(&Form);
    void SetUp() override
    {
        Button->SetParent(&Form);
        Menu->Items()->Add(Item);
    }
};
} // namespace

TEST_F(OrvActions, AGreekCaptionReachesTheButtonAndTheMenuItem)
{
    // Linked while the caption is still unset, so the text can reach the clients through the
    // change notice alone.
    Button->SetAction(Action);
    Item->SetAction(Action);
    Form.Show();
    Action->SetCaption(u"&Αποθήκευση");
    EXPECT_EQ(OrvControl_GetText(Button), u"&Αποθήκευση");
    WideChar Shown[32];
    GetWindowTextW(Button->Handle(), Shown, 32);
    EXPECT_EQ(WideString(Shown), u"&Αποθήκευση");
    EXPECT_EQ(WidgetSet().GetMenuItemText(Menu->Handle(), 0), u"&Αποθήκευση");
    // Two captions with the same byte form still reach the clients.
    Action->SetCaption(u"&Ωμέγα");
    Action->SetCaption(u"&Ψωμί");
    EXPECT_EQ(OrvControl_GetText(Button), u"&Ψωμί");
    EXPECT_EQ(Item->Caption(), u"&Ψωμί");
}

TEST_F(OrvActions, ACaptionEqualToTheNameIsReplacedWhenLinkedWithDefaults)
{
    Button->SetName(u"SaveButton");
    Button->SetCaption(u"SaveButton");
    Action->SetCaption(u"Сохранить");
    Action->SetHint(u"Сохраняет");
    OrvControl_BeforeInherited_ActionChange(Button, Action, true);
    EXPECT_EQ(OrvControl_GetText(Button), u"Сохранить");
    EXPECT_EQ(OrvControl_GetHint(Button), u"Сохраняет");
    // Neither empty nor equal to the name, so this text must outlast the second call.
    OrvControl_SetText(Button, u"Свой");
    OrvControl_BeforeInherited_ActionChange(Button, Action, true);
    EXPECT_EQ(OrvControl_GetText(Button), u"Свой");
}

TEST_F(OrvActions, AssignTakesTheWideTextOfAControl)
{
    OrvControl_SetText(Button, u"Καλημέρα");
    OrvControl_SetHint(Button, u"Χαιρετισμός");
    Action->Assign(Button);
    EXPECT_EQ(OrvAction_GetCaption(Action), u"Καλημέρα");
    EXPECT_EQ(OrvAction_GetHint(Action), u"Χαιρετισμός");
    // The button went through the control branch of Assign; this copy goes through the action
    // branch.
    TOrvAction Copy(nullptr);
    Copy.Assign(Action);
    EXPECT_EQ(Copy.Caption(), u"Καλημέρα");
}
