/*
 * Runs the region confirmation both through its real window and through an installed replacement.
 * Because the window is modal, a test first queues a call with WhenShown and then asks; the queued
 * call runs while the window is open, copies what it shows into Shown and acts as the user. The
 * expectations on Shown are therefore checked after the question has been answered.
 */
#include "RegionCollisionForm.h"

#include "OpenForms.h"
#include "QueuedCalls.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the window showed while it was open.
struct TShownCollision {
    // A copy is needed because the form is gone by the time the test looks at these values.
    WideString Caption, Statement, Choice1, Choice2, Choice3;
    bool Choice1Checked = false, Choice3Visible = false, Centred = false, WordWrap = false, Visible = false;
};

class RegionCollisionFormTest : public testing::Test {
protected:
    // Once the window is open: records what it shows, then lets Answer act
    // on it as the user would.
    void WhenShown(std::function<void(TRegionCollisionForm* Form)> Answer)
    {
        // Must be queued before the question is asked, as asking does not return until the window
        // closes. Answer is captured by value, since the caller's argument no longer exists when
        // the call runs.
        QueueCall([this, Answer] {
            TRegionCollisionForm* form = FindOpenForm<TRegionCollisionForm>();
            ASSERT_NE(form, nullptr);
            // The values are assigned by position, so their order has to match the members of
            // TShownCollision.
            Shown = {form->Caption(),
                     form->Label1->Caption(),
                     form->RadioButton1->Caption(),
                     form->RadioButton2->Caption(),
                     form->RadioButton3->Caption(),
                     form->RadioButton1->Checked(),
                     form->RadioButton3->Visible(),
                     form->Label1->Alignment() == taCenter,
                     form->Label1->WordWrap(),
                     form->Visible()};
            Answer(form);
        });
    }

    TShownCollision Shown;
};

TEST_F(RegionCollisionFormTest, ShowsTheStatementAndTwoChoicesAndAnswersTheChosenOne)
{
    // Choosing the second button and pressing OK must give 2, though the first was checked when
    // the window opened.
    WhenShown([](TRegionCollisionForm* form) {
        form->RadioButton2->SetChecked(true);
        form->OKButton->Click();
    });
    EXPECT_EQ(AskRegionCollision(u"The zipcode 627 is already associated with the region: \"North\".",
                                 u"Continue associating the zipcode 627 with \"North\".",
                                 u"Associate the zipcode 627 with \"South\".", u""),
              2);
    EXPECT_EQ(Shown.Caption, u"Region confirmation");
    EXPECT_EQ(Shown.Statement, u"The zipcode 627 is already associated with the region: \"North\".");
    EXPECT_EQ(Shown.Choice1, u"Continue associating the zipcode 627 with \"North\".");
    EXPECT_EQ(Shown.Choice2, u"Associate the zipcode 627 with \"South\".");
    EXPECT_TRUE(Shown.Choice1Checked);
    EXPECT_FALSE(Shown.Choice3Visible);
    EXPECT_TRUE(Shown.Centred);
    EXPECT_TRUE(Shown.WordWrap);
    EXPECT_TRUE(Shown.Visible);

    // OK as shown keeps the association.
    WhenShown([](TRegionCollisionForm* form) { form->OKButton->Click(); });
    EXPECT_EQ(AskRegionCollision(u"s", u"keep", u"change", u""), 1);
}

TEST_F(RegionCollisionFormTest, TheThirdChoiceIsOfferedWhenGivenAndCancelAnswersNone)
{
    // With a third text the button is visible and can be chosen, giving 3.
    WhenShown([](TRegionCollisionForm* form) {
        form->RadioButton3->SetChecked(true);
        form->OKButton->Click();
    });
    EXPECT_EQ(AskRegionCollision(u"Springfield, IL is already associated with the region: \"North\".", u"keep",
                                 u"change", u"Associate the zipcode 62704 with \"South\"."),
              3);
    EXPECT_TRUE(Shown.Choice3Visible);
    EXPECT_EQ(Shown.Choice3, u"Associate the zipcode 62704 with \"South\".");
    EXPECT_TRUE(Shown.Choice1Checked);

    // Cancel gives 0 even though the second choice had been selected.
    WhenShown([](TRegionCollisionForm* form) {
        form->RadioButton2->SetChecked(true);
        form->CancelButton->Click();
    });
    EXPECT_EQ(AskRegionCollision(u"s", u"keep", u"change", u"third"), 0);
    // Closing the window without a button counts as Cancel.
    WhenShown([](TRegionCollisionForm* form) { form->Close(); });
    EXPECT_EQ(AskRegionCollision(u"s", u"keep", u"change", u"third"), 0);
}

TEST_F(RegionCollisionFormTest, AnInstalledDialogAnswersWithoutTheWindow)
{
    WideString asked;
    // The replacement returns 3 without opening a window, and the recorded text shows that the
    // arguments reach it in order.
    const TRegionCollisionDialog previous = SetRegionCollisionDialog(
        [&](const WideString& Statement, const WideString&, const WideString&, const WideString& Choice3) {
            asked = Statement + u"/" + Choice3;
            return 3;
        });
    EXPECT_EQ(AskRegionCollision(u"s", u"keep", u"change", u"third"), 3);
    EXPECT_EQ(asked, u"s/third");
    // Puts the earlier dialog back, as the replacement refers to a local variable. The question
    // below then opens the window again, which proves that the returned dialog was the real one.
    SetRegionCollisionDialog(previous);

    WhenShown([](TRegionCollisionForm* form) { form->CancelButton->Click(); });
    EXPECT_EQ(AskRegionCollision(u"s", u"keep", u"change", u""), 0);
    EXPECT_EQ(Shown.Statement, u"s");
}

} // namespace
