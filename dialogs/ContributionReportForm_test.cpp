/*
 * Opens the report dialog on a test database and checks that its settings reach the grid: typed
 * number, period kind and extra fields.
 */
#include "ContributionReportForm.h"

#include "Clock.h"
#include "ReportWindowTestSupport.h"

TEST_F(ReportWindowTest, ContributionReportShowsTheChosenPeriods)
{
    // The form asks the clock for today's date, so the clock is fixed, then restored after the
    // form is gone.
    const OrvClockSource previous = SetClockSource({[] { return EncodeDate(2026, 11, 15); }, {}});
    AddGift(1, 11, u"1/5/2026", u"20");
    AddGift(2, 10, u"10/5/2026", u"5");
    OpenData();
    {
        TContributionReportForm form(nullptr);
        // Wide enough for its last button.
        EXPECT_GE(form.ClientWidth(), form.ExcelBtn->Left() + form.ExcelBtn->Width() + 10);
        form.BlockSizeCombo->SetItemIndex(1);
        form.NumBlockEdit->SetText(u"4");
        form.SetExtraFields(u"FileAs,LastName");
        form.FormActivate(&form);
        TOrvStringGrid* grid = form.GiftEntry;
        // Four quarters, the name and LastName; FileAs is dropped from the extra fields.
        ASSERT_EQ(grid->ColCount(), 6);
        EXPECT_EQ(form.NumBlockSpin->Position(), 4);
        EXPECT_EQ(grid->Cells(4, 0), u"PARTNER NAME");
        EXPECT_EQ(grid->Cells(5, 0), u"LastName");
        EXPECT_EQ(grid->Cells(4, 1), u"Adams, Bob");
        EXPECT_EQ(grid->Cells(4, 3), u"TOTALS");
        ShowAndSaveTestArtifact(form, "ContributionReportForm");
    }
    SetClockSource(previous);
}
