/*
 * Builds twice with one dialog, for everyone and then for a group of two; the count falling from 3
 * to 2 shows that a build replaces the earlier rows.
 */
#include "BirthdayReportForm.h"

#include "ReportWindowTestSupport.h"

TEST_F(ReportWindowTest, BirthdayReportForEveryoneOrTheGroup)
{
    // Gives each contact a complete birthday, hence one row.
    ExecuteRaw(u"UPDATE Contact SET BirthdayMonth = 7, BirthdayDay = ContactID, FirstName = 'Al'");
    OpenData();
    TBirthdayReportForm form(nullptr);
    form.BuildBtnClick(nullptr);
    EXPECT_EQ(form.Report()->RecordCount(), 3);
    ShowAndSaveTestArtifact(form, "BirthdayReportForm");

    ZelData->DisplayContact->FilterTheseContactIDs(u"Two", {10, 12}, foReplace);
    form.CurrentGroupRadio->SetChecked(true);
    form.BuildBtnClick(nullptr);
    EXPECT_EQ(form.Report()->RecordCount(), 2);
    EXPECT_TRUE(form.ReportGrid->Visible());
}
