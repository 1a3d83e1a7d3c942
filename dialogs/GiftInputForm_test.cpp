/*
 * Runs the gift grid against a test database, with the clock held at 20 March 2008 and the user's
 * answers scripted. Each test starts from a freshly shown form, sets cells as the grid's editor
 * would, calls the button or month handlers itself, and then checks the form and the Gift table.
 * Column 0 of the grid holds the day, column 1 the amount and column 2 the name.
 */
#include "GiftInputForm.h"

#include "Clock.h"
#include "OrvZelUtils.h"
#include "ReportWindowTestSupport.h"
#include "SelectContactForm.h"

namespace {

// March 2008: Adams gave a year before, Baker gives for the first time.
class GiftInputFormTest : public ReportWindowTest {
protected:
    // The clock is fixed before the form is shown, because the form opens on the current month.
    // The gifts are added before the data is opened.
    GiftInputFormTest()
    {
        FPreviousClock = SetClockSource({[] { return EncodeDate(2008, 3, 20); }, {}});
        AddGift(1, 11, u"3/5/2007", u"20");
        AddGift(2, 12, u"3/9/2008", u"40");
        OpenData();
        FForm = std::make_unique<TGiftInputForm>(nullptr);
        FForm->FormShow(FForm.get());
    }
    ~GiftInputFormTest() override
    {
        // The form goes first, while the fixed clock is still in place.
        FForm.reset();
        SetClockSource(FPreviousClock);
    }

    TOrvStringGrid* Grid() { return FForm->GiftEntry; }

    OrvClockSource FPreviousClock;
    std::unique_ptr<TGiftInputForm> FForm;
    TScriptedPrompts Prompts;
};

} // namespace

TEST_F(GiftInputFormTest, TheMonthShowsAndEveryEditIsWrittenOnApply)
{
    EXPECT_EQ(FForm->MonthBox->ItemIndex(), 2);
    EXPECT_EQ(FForm->YearEdit->Text(), u"2008");
    EXPECT_EQ(Grid()->Cells(2, 1), u"Baker, Di");
    EXPECT_EQ(Grid()->Cells(0, 1), u"9");
    EXPECT_EQ(Grid()->Cells(2, 2), u"-----------------");
    EXPECT_EQ(Grid()->Cells(2, 3), u"Adams, Bob");
    // Only the 40 given in March 2008 counts; the 20 of 2007 merely puts Adams below the
    // separator.
    EXPECT_EQ(FForm->TotalLbl->Caption(), OrvCurrToStr(Money(40)));
    EXPECT_FALSE(FForm->ApplyBtn->Enabled());
    EXPECT_EQ(Grid()->Row(), 1);
    ShowAndSaveTestArtifact(*FForm, "GiftInputForm");

    // The editor hands every change to its cell, whether typed or pasted.
    Grid()->SetEditText(1, 3, OrvZelCurrToStr(Money(12.5)));
    EXPECT_TRUE(FForm->ApplyBtn->Enabled());
    FForm->ApplyBtnClick(nullptr);
    EXPECT_FALSE(FForm->ApplyBtn->Enabled());
    // The row was given an amount but no day, so the new gift is dated the 1st.
    EXPECT_EQ(Grid()->Cells(0, 3), u"1");
    EXPECT_EQ(Count(u"SELECT Count(*) FROM Gift WHERE ContactID = 11 AND GiftDate = #3/1/2008#"), 1);
}

TEST_F(GiftInputFormTest, ChangingTheMonthAsksBeforeDiscardingChanges)
{
    Grid()->SetEditText(1, 1, u"41");
    Prompts.Press(IDNO);
    // The index counts from 0, so 3 is April.
    FForm->MonthBox->SetItemIndex(3);
    FForm->MonthBoxChange(nullptr);
    EXPECT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_EQ(FForm->MonthBox->ItemIndex(), 2);
    EXPECT_EQ(Grid()->Cells(1, 1), u"41");

    Prompts.Press(IDYES);
    FForm->MonthBox->SetItemIndex(3);
    FForm->MonthBoxChange(nullptr);
    EXPECT_EQ(FForm->Month().Month(), 4);
    EXPECT_FALSE(FForm->Modified());
    EXPECT_EQ(Count(u"SELECT Count(*) FROM Gift WHERE Amount = 41"), 0);

    // A typed year loads at once, and the arrows step on from it.
    FForm->YearEdit->SetText(u"2007");
    EXPECT_EQ(FForm->Month().Year(), 2007);
    EXPECT_EQ(FForm->YearSpin->Position(), 2007);
}

TEST_F(GiftInputFormTest, ABadDayStopsApplyWithTheCellSelected)
{
    // February 2008 has 29 days, which makes the day 30 entered below a bad one.
    FForm->Month().Reset(2008, 2);
    FForm->AddNewPartner(10);
    Grid()->SetEditText(0, 1, u"30");
    Grid()->SetEditText(1, 1, u"5");
    // Moves off the day column, so that column 0 at the end can only come from the failed check.
    Grid()->SetCol(1);
    EXPECT_THROW(FForm->ApplyBtnClick(nullptr), EOrvUserError);
    EXPECT_EQ(Grid()->Row(), 1);
    EXPECT_EQ(Grid()->Col(), 0);
    EXPECT_EQ(Count(u"SELECT Count(*) FROM Gift WHERE ContactID = 10"), 0);
}
