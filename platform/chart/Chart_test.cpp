/*
 * Checks the chart at two levels. The series tests call the colour and mark rules directly,
 * without a window. The window tests put a chart on a real form, grab its picture and count pixels
 * near the expected colours, so they need a working display.
 */
#include "Chart.h"

#include "FormTestSupport.h"
#include "Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Walks through the order of precedence: point 1 keeps its own blue throughout, while points 0 and
// 2 change from the series' green to palette colours once ColorEachPoint is set. Entry 12 equals
// entry 0 because the palette has 12 colours.
TEST(ChartSeriesTest, PointColoursFollowOwnColourThenEachPointThenSeries)
{
    TChartSeries Series(TChartSeriesKind::Bar);
    Series.Add(1, u"a");
    Series.Add(2, u"b", clBlue);
    Series.Add(3, u"c");
    Series.SeriesColor = clGreen;
    EXPECT_EQ(Series.PointColor(0), clGreen);
    EXPECT_EQ(Series.PointColor(1), clBlue);
    Series.ColorEachPoint = true;
    EXPECT_EQ(Series.PointColor(0), ChartPaletteColor(0));
    EXPECT_EQ(Series.PointColor(1), clBlue);
    EXPECT_EQ(Series.PointColor(2), ChartPaletteColor(2));
    EXPECT_NE(ChartPaletteColor(0), ChartPaletteColor(1));
    EXPECT_EQ(ChartPaletteColor(12), ChartPaletteColor(0));
}

TEST(ChartSeriesTest, MarksShowTheValueOrTheShareOfTheSum)
{
    struct Case {
        TChartMarks Marks;
        int Index;
        const char16_t* Text;
    } Cases[] = {
        {TChartMarks::None, 0, u""},
        {TChartMarks::Value, 0, u"1,000"},
        {TChartMarks::Value, 1, u"250.5"},
        {TChartMarks::Value, 3, u"-249.5"},
        {TChartMarks::Percent, 0, u"67%"},
        {TChartMarks::Percent, 2, u"0%"},
        // Shares are of the magnitudes, so a refund does not inflate the rest.
        {TChartMarks::Percent, 3, u"17%"},
    };
    // The magnitudes add up to 1500, so -249.5 has a share of 16.6, rounded to "17%".
    TChartSeries Series(TChartSeriesKind::Pie);
    for (double Value : {1000.0, 250.5, 0.0, -249.5})
        Series.Add(Value, u"x");
    for (const Case& C : Cases) {
        Series.Marks = C.Marks;
        EXPECT_EQ(Series.MarkText(C.Index), WideString(C.Text)) << static_cast<int>(C.Marks) << " " << C.Index;
    }
}

// The chart is created with the form as its owner, so the fixture keeps a plain pointer and does
// not delete it. Form and chart are both white, which lets a test count whatever is drawn on them.
struct ChartWindowTest : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TChart* Chart = nullptr;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 420, 300);
        Form->SetColor(clWhite);
        Chart = new TChart(Form.get());
        Chart->SetParent(Form.get());
        Chart->SetAlign(alClient);
        Chart->SetColor(clWhite);
    }

    // Messages are processed between showing and grabbing, because the chart is built and painted
    // in response to events.
    void Grab(TBitmap& Image)
    {
        Form->Show();
        Application()->ProcessMessages();
        Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    }
};

TEST_F(ChartWindowTest, BarsAndPieSlicesAreDrawnInTheirPointsColours)
{
    Chart->Title = u"Gifts";
    TChartSeries* Bars = Chart->AddSeries(TChartSeriesKind::Bar);
    Bars->ColorEachPoint = true;
    Bars->Marks = TChartMarks::Value;
    Bars->MarksFrame = true;
    Bars->Add(300, u"AZ");
    Bars->Add(200, u"CA");
    Bars->Add(100, u"AZ"); // a label may repeat
    // Blue is palette entry 3, which the three bars do not reach, so blue pixels can be put down
    // to the line.
    TChartSeries* Line = Chart->AddSeries(TChartSeriesKind::Line);
    Line->SeriesColor = clBlue;
    Line->Add(300, u"AZ");
    Line->Add(250, u"CA");
    Chart->Redraw();
    TBitmap WithBars;
    Grab(WithBars);
    SaveTestArtifact(WithBars, "chart_bars");
    // The limits fall with the bars' values of 300, 200 and 100. The third also shows that a
    // repeated label gets a bar of its own.
    EXPECT_GT(CountPixelsNear(WithBars, ChartPaletteColor(0), 0x10), 2000);
    EXPECT_GT(CountPixelsNear(WithBars, ChartPaletteColor(1), 0x10), 1000);
    EXPECT_GT(CountPixelsNear(WithBars, ChartPaletteColor(2), 0x10), 500);
    EXPECT_GT(CountPixelsNear(WithBars, clBlue, 0x20), 50);

    Chart->RemoveAllSeries();
    TChartSeries* Pie = Chart->AddSeries(TChartSeriesKind::Pie);
    Pie->Marks = TChartMarks::Percent;
    Pie->Add(1, u"x", clNavy);
    Pie->Add(3, u"y", clMaroon);
    Chart->Redraw();
    TBitmap WithPie;
    Grab(WithPie);
    SaveTestArtifact(WithPie, "chart_pie");
    // The slices have their own colours, so any red left would come from the removed bars.
    EXPECT_EQ(CountPixelsNear(WithPie, ChartPaletteColor(0), 0x10), 0);
    const int Small = CountPixelsNear(WithPie, clNavy, 0x10);
    const int Large = CountPixelsNear(WithPie, clMaroon, 0x10);
    EXPECT_GT(Small, 500);
    // The larger slice has three times the area; asking for only twice leaves room for marks and
    // smoothed edges.
    EXPECT_GT(Large, 2 * Small);
}

// A chart behind another page is built only once it is in sight again, and
// then from its series as they are by then.
TEST_F(ChartWindowTest, AChartChangedOutOfSightShowsItsLatestSeriesWhenItComesBack)
{
    TChartSeries* Bars = Chart->AddSeries(TChartSeriesKind::Bar);
    Bars->Add(300, u"AZ", clRed);
    Chart->Redraw();
    TBitmap Before;
    Grab(Before);
    // An assertion that ends the test, since the absence of red later proves nothing unless red
    // was drawn first.
    ASSERT_GT(CountPixelsNear(Before, clRed, 0x10), 2000);

    Form->Hide();
    Application()->ProcessMessages();
    Chart->RemoveAllSeries();
    Chart->AddSeries(TChartSeriesKind::Bar)->Add(300, u"CA", clGreen);
    Chart->Redraw();
    // The colour changes after the first hidden Redraw, so green in the final picture would mean
    // the chart had kept that earlier state.
    Chart->Series(0)->Points[0].Color = clNavy;
    Chart->Redraw();
    TBitmap After;
    Grab(After);
    EXPECT_EQ(CountPixelsNear(After, clRed, 0x10), 0);
    EXPECT_EQ(CountPixelsNear(After, clGreen, 0x10), 0);
    EXPECT_GT(CountPixelsNear(After, clNavy, 0x10), 2000);
}

TEST_F(ChartWindowTest, WithoutSeriesOnlyTheBackgroundIsLeft)
{
    // With no series there are no categories, hence no axes or grid lines, and the title is the
    // only other thing switched off here.
    Chart->TitleVisible = false;
    Chart->Redraw();
    TBitmap Image;
    Grab(Image);
    EXPECT_EQ(CountNonBackgroundPixels(Image), 0);
}

} // namespace
