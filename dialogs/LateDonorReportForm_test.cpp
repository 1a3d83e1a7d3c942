/*
 * Drives the dialog without user input: it activates the form, checks the filled list, then
 * presses a lookup button for an empty list and one for a filled list. The shared contact table
 * shows whether the group changed.
 */
#include "LateDonorReportForm.h"

#include "ReportWindowTestSupport.h"

TEST_F(ReportWindowTest, LateDonorListsBecomeTheCurrentGroup)
{
    ExecuteRaw(u"UPDATE Contact SET MonthlyPledge = 20, PledgeReceived = TRUE WHERE ContactID IN (10, 11)");
    OpenMainWindow();
    TLateDonorReportForm form(nullptr);
    form.FormActivate(&form);
    EXPECT_EQ(form.OutstandingBtn->Caption(), u"Lookup Contacts");
    ASSERT_EQ(form.OutstandingList->Items()->GetCount(), 2);
    EXPECT_EQ(form.OutstandingList->Items()->Get(0), u"Adams, Bob: NO GIFTS RECORDED.");
    ShowAndSaveTestArtifact(form, "LateDonorReportForm");

    // An empty list changes nothing and keeps the dialog open.
    form.LookupBtnClick(form.GoodBtn);
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_EQ(ZelData->DisplayContact->GroupSQL(), u"TRUE");

    form.LookupBtnClick(form.OutstandingBtn);
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(ZelData->DisplayContact->GroupDescription(), u"Outstanding pledges");
    // Contact 11 comes first because its line sorts before that of contact 10.
    EXPECT_EQ(ZelData->DisplayContact->GroupIDs(), (std::vector<Integer>{11, 10}));
}
