/*
 * Follows one appeal from the summary row to the contact group, using a description with an
 * apostrophe so that the quoting in the filter is tested too.
 */
#include "AppealTrackForm.h"

#include "ADODataSet.h"
#include "ReportWindowTestSupport.h"

TEST_F(ReportWindowTest, AppealTrackingFiltersAnAppealWithAnApostrophe)
{
    // Contact 11 gives twice to appeal 4 and contact 12 once to appeal 3, so the filter and the
    // removal of repeated contacts can be told apart in the results.
    ExecuteRaw(u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, AppealID, AppealAmount) VALUES "
               u"(1, 11, #1/5/2026#, 20, 4, 20)");
    ExecuteRaw(u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, AppealID, AppealAmount) VALUES "
               u"(2, 11, #2/5/2026#, 30, 4, 30)");
    ExecuteRaw(u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, AppealID, AppealAmount) VALUES "
               u"(3, 12, #2/5/2026#, 5, 3, 5)");
    OpenMainWindow();
    TAppealTrackForm form(nullptr);
    ShowAndSaveTestArtifact(form, "AppealTrackForm");
    // Before a double-click the lists are closed: Lookup does nothing and the
    // exports take the summary.
    form.LookupBtnClick(nullptr);
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_EQ(form.ShownDataSet(), form.AppealInfo());

    ASSERT_TRUE(form.AppealInfo()->Locate(u"AppealDescription", Variant(WideString(u"Sam's letter")), {}));
    const TTabSheet* before = form.DetailPages->ActivePage();
    // Column 1 belongs to no tab: the page must stay the same, yet the lists are filtered and
    // opened.
    form.ShowAppealDetails(1);
    EXPECT_EQ(form.DetailPages->ActivePage(), before);
    EXPECT_EQ(form.GiftByAppeal()->RecordCount(), 2);
    form.ShowAppealDetails(3);
    EXPECT_EQ(form.DetailPages->ActivePage(), form.GiftsTab);

    form.LookupBtnClick(nullptr);
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(ZelData->DisplayContact->GroupDescription(), u"Gifts: Sam's letter");
    // Two gifts are listed, but their shared contact enters the group once.
    EXPECT_EQ(ZelData->DisplayContact->GroupIDs(), std::vector<Integer>{11});
}
