#include "OrvZelAnalysisForm.h"

#include "Chart.h"
#include "ContactsWindowTestSupport.h"
#include "FormTestSupport.h"
#include "GiftTestDatabase.h"
#include "OrvActnList.h"
#include "OrvComCtrls.h"
#include "OrvContactsForm.h"
#include "OrvDbGridQV.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvQVInet.h"
#include "OrvQVRegistry.h"
#include "OrvQVVerUtils.h"
#include "OrvStdCtrls.h"
#include "OrvThemedChart.h"
#include "OrvTreeViews.h"
#include "OrvZelAnalysis.h"
#include "OrvZelMainForm.h"
#include "TempRegistry.h"
#include "ADODataSet.h"
#include "ZelData.h"

namespace {

// The main window on a database of a few partners in three states, as the
// user opens it; the analysis window comes from the main window's command.
class OrvZelAnalysisFormTest : public ContactsWindowTest {
protected:
    OrvZelAnalysisFormTest() : ContactsWindowTest(true)
    {
        const WideString columns = u", FileAs, MailingState, MonthlyPledge, PledgeReceived, AveMonthlyGift, ZelPhaseID";
        const struct {
            const char16_t* Name;
            const char16_t* State;
            int Average;
        } People[] = {{u"Able", u"TX", 120}, {u"Baker", u"TX", 80}, {u"Cole", u"OK", 150},
                      {u"Dunn", u"CA", 60},  {u"Eads", u"", 40},     {u"Ford", u"NM", 30},
                      {u"Gray", u"AZ", 20},  {u"Hale", u"UT", 10}};
        Integer id = 1;
        for (const auto& p : People) {
            AddContact(id++, columns,
                       u", '" + WideString(p.Name) + u"', '" + p.State + u"', 100, -1, " + IntToStr(p.Average) + u", 60");
        }
    }

    ~OrvZelAnalysisFormTest() override { delete ZelAnalysisForm; }

    void OpenAnalysisFromTheMainWindow()
    {
        OpenInMainWindow();
        FMain->SetBounds(0, 0, 1100, 860);
        auto* command = dynamic_cast<TOrvAction*>(FMain->FindComponent(u"ViewZelAnalysisAction"));
        ASSERT_NE(command, nullptr);
        command->Update();
        ASSERT_TRUE(command->Enabled());
        command->Execute();
        Application()->ProcessMessages();
        ASSERT_NE(ZelAnalysisForm, nullptr);
        FAnalysis = static_cast<TOrvZelAnalysisForm*>(ZelAnalysisForm);
    }

    std::vector<WideString> ChartLabels()
    {
        std::vector<WideString> out;
        if (FAnalysis->ZelChart->SeriesCount() == 1)
            for (const TChartPoint& p : FAnalysis->ZelChart->Series(0)->Points)
                out.push_back(p.Label);
        return out;
    }

    void SaveShot(const std::string& Name)
    {
        Application()->ProcessMessages();
        TBitmap image;
        image.SetHandle(WidgetSet().GrabWindow(FMain->Handle()));
        SaveTestArtifact(image, Name);
    }

    TOrvZelAnalysisForm* FAnalysis = nullptr;
};

TEST_F(OrvZelAnalysisFormTest, ShowsEachChartTypeOfTheChosenFigure)
{
    OpenAnalysisFromTheMainWindow();
    EXPECT_EQ(FAnalysis->AnalyzeWhatBox->Items()->GetCount(), 10);
    EXPECT_EQ(FAnalysis->AnalyzeWhatBox->Text(), u"Average Monthly Gifts");
    EXPECT_EQ(FAnalysis->AnalyzeByBox->Items()->GetCount(), 14);
    EXPECT_EQ(FAnalysis->AnalyzeByBox->Text(), u"State");
    EXPECT_EQ(FAnalysis->ChartTypeBox->Text(), u"Bar Chart with Values");

    // The five largest states, the rest as "Misc" (20 + 10), a blank state as "None".
    EXPECT_EQ(ChartLabels(), (std::vector<WideString>{u"TX", u"OK", u"CA", u"None", u"NM", u"Misc"}));
    EXPECT_EQ(FAnalysis->ZelChart->Series(0)->Points.back().Value, 30);
    EXPECT_EQ(FAnalysis->ZelChart->Title, u"Average Monthly Gifts by State");
    EXPECT_EQ(FAnalysis->ProgressTree->Items()->GetFirstNode()->Text(), u"Monthly Goal: $3,000");
    EXPECT_EQ(FAnalysis->ReferralTree->Items()->Count(), 3);
    EXPECT_EQ(FAnalysis->ActivityTree->Items()->GetFirstNode()->Text(), u"None");
    SaveShot("zel_analysis_bar");

    FAnalysis->ChartTypeBox->SetItemIndex(actPie);
    FAnalysis->BoxChange(FAnalysis->ChartTypeBox);
    ASSERT_EQ(FAnalysis->ZelChart->SeriesCount(), 1);
    EXPECT_EQ(FAnalysis->ZelChart->Series(0)->Kind(), TChartSeriesKind::Pie);
    EXPECT_EQ(FAnalysis->ZelChart->Series(0)->MarkText(0), u"39%");
    SaveShot("zel_analysis_pie");

    FAnalysis->ChartTypeBox->SetItemIndex(actGrid);
    FAnalysis->BoxChange(FAnalysis->ChartTypeBox);
    EXPECT_TRUE(FAnalysis->GridPanel->Visible());
    EXPECT_FALSE(FAnalysis->ZelChart->Visible());
    EXPECT_EQ(FAnalysis->GridDescLbl->Caption(), u"Average Monthly Gifts by State");
    ASSERT_TRUE(FAnalysis->GridQuery()->Active());
    EXPECT_EQ(FAnalysis->GridQuery()->GetRecordCount(), 7);
    EXPECT_EQ(FAnalysis->GridQuery()->Fields()[0]->FieldName(), u"State");
    EXPECT_EQ(FAnalysis->GridQuery()->Fields()[0]->DisplayWidth(), 25);
    SaveShot("zel_analysis_grid");
}

TEST_F(OrvZelAnalysisFormTest, ContactChangesAreComputedWhenTheWindowIsActive)
{
    OpenAnalysisFromTheMainWindow();
    FAnalysis->AnalyzeByBox->SetItemIndex(3); // "Church": nobody has one
    FAnalysis->BoxChange(FAnalysis->AnalyzeByBox);
    EXPECT_EQ(ChartLabels(), (std::vector<WideString>{u"None"}));
    ShowContactsForm();
    Application()->ProcessMessages();
    ASSERT_EQ(FMain->ActiveMDIChild(), ContactsForm);

    TOrvFilteredContactTable* contacts = ZelData->DisplayContact;
    ASSERT_TRUE(contacts->Locate(u"FileAs", Variant(WideString(u"Hale")), {}));
    contacts->Edit();
    contacts->FieldByName(u"ChurchName")->SetAsString(u"Grace");
    contacts->Post();
    Application()->ProcessMessages();
    EXPECT_EQ(ChartLabels(), (std::vector<WideString>{u"None"}));

    ShowZelAnalysisForm();
    Application()->ProcessMessages();
    EXPECT_EQ(ChartLabels(), (std::vector<WideString>{u"None", u"Grace"}));
}

TEST_F(OrvZelAnalysisFormTest, KeepsItsPlacementWhenClosed)
{
    OpenAnalysisFromTheMainWindow();
    delete ZelAnalysisForm;
    EXPECT_EQ(ZelAnalysisForm, nullptr);
    TOrvRegistryQV registry;
    registry.GotoKey(u"\\Software\\Orv\\OrvZel", false);
    EXPECT_TRUE(registry.CanDescend(u"OrvZelAnalysisForm"));
}

} // namespace
