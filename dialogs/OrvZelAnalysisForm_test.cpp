/*
 * Drives the analysis window inside the running main window, on a database with eight contacts
 * whose figures are easy to add up. The tests first call OpenAnalysisFromTheMainWindow, which
 * moves from the fixture's own connection to that of ZelData and opens the window by the main
 * window's command. They then set a box and call its handler, edit a contact or delete the window,
 * and compare what is shown or saved. The fixture's destructor takes down the forms before the
 * data they use.
 */
#include "OrvZelAnalysisForm.h"

#include "Chart.h"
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
class OrvZelAnalysisFormTest : public GiftDatabaseTest {
protected:
    OrvZelAnalysisFormTest() : GiftDatabaseTest(true)
    {
        const WideString columns = u", FileAs, MailingState, MonthlyPledge, PledgeReceived, AveMonthlyGift, ZelPhaseID";
        // By state the averages give TX 200, OK 150, CA 60, the blank state 40, NM 30, AZ 20 and
        // UT 10, 510 in all. These seven groups are one more than the chart's six points can hold,
        // so the last two fold into "Misc".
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
        TOrvRegistryQV registry;
        registry.GotoKey(u"\\Software\\Orv\\OrvZel", true);
        registry.WriteBool(u"AllowInternet", false);
        UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
    }

    // The order matters: child windows go first, the application lets go of the main form before
    // it is deleted, and ZelData goes last because the forms use its connection. Deleting a null
    // pointer does nothing, so a test that opened no contacts window passes through here too.
    ~OrvZelAnalysisFormTest() override
    {
        delete ZelAnalysisForm;
        delete ContactsForm;
        Application()->SetMainForm(nullptr);
        delete FMain;
        delete ZelData;
        ZelData = nullptr;
    }

    void OpenAnalysisFromTheMainWindow()
    {
        // The property has to be written while the fixture's connection is open; after Close the
        // same file is reached through the connection of ZelData.
        Connection().SetInt64Prop(skCountryUpdateVersion, static_cast<Int64>(GetFullVer(GetExeFileName())));
        FConnection->Close();
        ZelData = new TZelData(nullptr);
        FMain = new TOrvZelMainForm(nullptr);
        Application()->SetMainForm(FMain);
        FMain->Show();
        FMain->FormActivate(FMain);
        FMain->SetBounds(0, 0, 1100, 860);
        ZelData->ZelConnection->SetMdbFileName(FFileName);
        ZelData->ZelConnection->Open();
        Application()->ProcessMessages();
        auto* command = dynamic_cast<TOrvAction*>(FMain->FindComponent(u"ViewZelAnalysisAction"));
        ASSERT_NE(command, nullptr);
        command->Update();
        ASSERT_TRUE(command->Enabled());
        command->Execute();
        Application()->ProcessMessages();
        ASSERT_NE(ZelAnalysisForm, nullptr);
        FForm = static_cast<TOrvZelAnalysisForm*>(ZelAnalysisForm);
    }

    std::vector<WideString> ChartLabels()
    {
        std::vector<WideString> out;
        // Without exactly one series, as after choosing the grid, the answer is empty, so a
        // missing chart shows up as a difference in labels instead of a read of a series that is
        // not there.
        if (FForm->ZelChart->SeriesCount() == 1)
            for (const TChartPoint& p : FForm->ZelChart->Series(0)->Points)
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

    // As a member it is destroyed after the destructor's body has run, so it still exists when the
    // analysis window saves its placement on being deleted.
    TTempRegistry FRegistry;
    TOrvZelMainForm* FMain = nullptr;
    TOrvZelAnalysisForm* FForm = nullptr;
};

TEST_F(OrvZelAnalysisFormTest, ShowsEachChartTypeOfTheChosenFigure)
{
    OpenAnalysisFromTheMainWindow();
    EXPECT_EQ(FForm->AnalyzeWhatBox->Items()->GetCount(), 10);
    EXPECT_EQ(FForm->AnalyzeWhatBox->Text(), u"Average Monthly Gifts");
    EXPECT_EQ(FForm->AnalyzeByBox->Items()->GetCount(), 14);
    EXPECT_EQ(FForm->AnalyzeByBox->Text(), u"State");
    EXPECT_EQ(FForm->ChartTypeBox->Text(), u"Bar Chart with Values");

    // The five largest states, the rest as "Misc" (20 + 10), a blank state as "None".
    EXPECT_EQ(ChartLabels(), (std::vector<WideString>{u"TX", u"OK", u"CA", u"None", u"NM", u"Misc"}));
    EXPECT_EQ(FForm->ZelChart->Series(0)->Points.back().Value, 30);
    EXPECT_EQ(FForm->ZelChart->Title, u"Average Monthly Gifts by State");
    EXPECT_EQ(FForm->ProgressTree->Items()->GetFirstNode()->Text(), u"Monthly Goal: $3,000");
    EXPECT_EQ(FForm->ReferralTree->Items()->Count(), 3);
    EXPECT_EQ(FForm->ActivityTree->Items()->GetFirstNode()->Text(), u"None");
    SaveShot("zel_analysis_bar");

    FForm->ChartTypeBox->SetItemIndex(actPie);
    FForm->BoxChange(FForm->ChartTypeBox);
    ASSERT_EQ(FForm->ZelChart->SeriesCount(), 1);
    EXPECT_EQ(FForm->ZelChart->Series(0)->Kind(), TChartSeriesKind::Pie);
    // TX has 200 of 510, which is 39.2 percent.
    EXPECT_EQ(FForm->ZelChart->Series(0)->MarkText(0), u"39%");
    SaveShot("zel_analysis_pie");

    FForm->ChartTypeBox->SetItemIndex(actGrid);
    FForm->BoxChange(FForm->ChartTypeBox);
    EXPECT_TRUE(FForm->GridPanel->Visible());
    EXPECT_FALSE(FForm->ZelChart->Visible());
    EXPECT_EQ(FForm->GridDescLbl->Caption(), u"Average Monthly Gifts by State");
    ASSERT_TRUE(FForm->GridQuery()->Active());
    // The grid folds nothing: all seven state values, the blank one included, have a row.
    EXPECT_EQ(FForm->GridQuery()->GetRecordCount(), 7);
    EXPECT_EQ(FForm->GridQuery()->Fields()[0]->FieldName(), u"State");
    EXPECT_EQ(FForm->GridQuery()->Fields()[0]->DisplayWidth(), 25);
    SaveShot("zel_analysis_grid");
}

TEST_F(OrvZelAnalysisFormTest, ContactChangesAreComputedWhenTheWindowIsActive)
{
    OpenAnalysisFromTheMainWindow();
    FForm->AnalyzeByBox->SetItemIndex(3); // "Church": nobody has one
    FForm->BoxChange(FForm->AnalyzeByBox);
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
    // The contacts window is active, so the change has only marked the figures as stale and the
    // chart still shows the old group.
    EXPECT_EQ(ChartLabels(), (std::vector<WideString>{u"None"}));

    ShowZelAnalysisForm();
    Application()->ProcessMessages();
    // Activation computes the chart again: Hale's 10 has moved to "Grace", while the other 500
    // stay under "None", the larger group, which therefore comes first.
    EXPECT_EQ(ChartLabels(), (std::vector<WideString>{u"None", u"Grace"}));
}

TEST_F(OrvZelAnalysisFormTest, KeepsItsPlacementWhenClosed)
{
    OpenAnalysisFromTheMainWindow();
    // Deleting the window makes it save its placement and clears the global, so the fixture's
    // destructor finds a null pointer there.
    delete ZelAnalysisForm;
    EXPECT_EQ(ZelAnalysisForm, nullptr);
    TOrvRegistryQV registry;
    registry.GotoKey(u"\\Software\\Orv\\OrvZel", false);
    EXPECT_TRUE(registry.CanDescend(u"OrvZelAnalysisForm"));
}

} // namespace
