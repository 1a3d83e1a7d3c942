/*
 * Tests the category dialog in two ways: through SelectCategories, where a queued call acts as the
 * user while the modal form is open, and on a form made directly, where the reports to
 * OnCheckClick are counted. Both start from the fixture's three texts and click boxes through
 * ClickBox.
 */
#include "SelectCategoriesFrm.h"

#include "FormTestSupport.h"
#include "OpenForms.h"
#include "QueuedCalls.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::vector<WideString> Texts(TOrvStrings* Strings)
{
    std::vector<WideString> texts;
    for (int i = 0; i < Strings->Count(); ++i)
        texts.push_back(Strings->Strings(i));
    return texts;
}

// Must be called before SelectCategories, which blocks until the form closes. Act is captured by
// value because the queued call runs after this function has returned.
void WhenSelectCategoriesShows(std::function<void(TSelectCategoriesForm* Form)> Act)
{
    QueueCall([Act] {
        auto* form = FindOpenForm<TSelectCategoriesForm>();
        // A failed ASSERT leaves just this lambda, so Act is never run on a null form.
        ASSERT_NE(form, nullptr);
        Act(form);
    });
}

// The user's click on a box: the list reports it as the native list does.
void ClickBox(TSelectCategoriesForm* Form, int Index)
{
    // SetChecked alone changes the box silently. The notification, with its code in the high word
    // as in WM_COMMAND, is what makes the list call the form's handler.
    Form->CheckListBox1->SetChecked(Index, !Form->CheckListBox1->Checked(Index));
    Form->CheckListBox1->Perform(CN_COMMAND, MakeLong(0, CLBN_CHKCHANGE), 0);
}

class SelectCategoriesTest : public testing::Test {
protected:
    SelectCategoriesTest()
    {
        for (const char16_t* text : {u"Family", u"Church", u"Work"})
            Categories.Add(text);
    }
    TOrvStringList Categories;
};

TEST_F(SelectCategoriesTest, OKKeepsTheTickedTextsAndCancelChangesNothing)
{
    // Filled while the form is open and checked after it has closed, when the form itself no
    // longer exists.
    WideString caption;
    bool allUnticked = true, onTooltipColour = false;
    WhenSelectCategoriesShows([&](TSelectCategoriesForm* form) {
        caption = form->Caption();
        onTooltipColour = form->CheckListBox1->Color() == clInfoBk;
        for (int i = 0; i < form->CheckListBox1->Items()->Count(); ++i)
            allUnticked = allUnticked && !form->CheckListBox1->Checked(i);
        EXPECT_TRUE(form->OKBtn->Default());
        ClickBox(form, 0);
        ClickBox(form, 2);
        form->OKBtn->Click();
    });
    EXPECT_TRUE(SelectCategories(&Categories));
    EXPECT_EQ(caption, u"Select categories...");
    EXPECT_TRUE(allUnticked);
    EXPECT_TRUE(onTooltipColour);
    EXPECT_EQ(Texts(&Categories), (std::vector<WideString>{u"Family", u"Work"}));

    // Categories now holds Family and Work, so index 1 is Work; ticking it must have no effect
    // after Cancel.
    WhenSelectCategoriesShows([](TSelectCategoriesForm* form) {
        ClickBox(form, 1);
        form->CancelBtn->Click();
    });
    EXPECT_FALSE(SelectCategories(&Categories));
    EXPECT_EQ(Texts(&Categories), (std::vector<WideString>{u"Family", u"Work"}));
}

TEST_F(SelectCategoriesTest, EveryBoxChangeIsReportedAndCheckAllReportsOnce)
{
    TSelectCategoriesForm form(nullptr);
    form.CheckListBox1->Items()->Assign(&Categories);
    int reports = 0;
    form.OnCheckClick = [&](TObject*) { ++reports; };
    // Reused for the later reads: GetChecked empties it, or the count after "Check All" would be 4
    // instead of 3.
    TOrvStringList checked;

    ClickBox(&form, 1);
    EXPECT_EQ(reports, 1);
    ShowAndSaveTestArtifact(form, "select-categories");
    form.GetChecked(&checked);
    EXPECT_EQ(Texts(&checked), (std::vector<WideString>{u"Church"}));

    TMenuItem* items = form.PopupMenu1->Items();
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(form.CheckListBox1->PopupMenu(), form.PopupMenu1);
    EXPECT_EQ(items->Items(0)->Caption(), u"Check All");
    items->Items(0)->Click();
    // Three boxes were set but one report was added, from 1 to 2.
    EXPECT_EQ(reports, 2);
    form.GetChecked(&checked);
    EXPECT_EQ(checked.Count(), 3);

    EXPECT_EQ(items->Items(1)->Caption(), u"Uncheck All");
    items->Items(1)->Click();
    EXPECT_EQ(reports, 3);
    form.GetChecked(&checked);
    EXPECT_EQ(checked.Count(), 0);
}

} // namespace
