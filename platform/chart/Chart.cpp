/*
 * Holds a chart's series and settings and decides each point's colour and mark text, while the
 * drawing is left to a TChartView. The view exists only between CreateWnd and DestroyWnd. Changing
 * a series or setting draws nothing by itself; the picture follows at the next Redraw.
 */
#include "Chart.h"

#include "ChartView.h"
#include "ClassRegistry.h"
#include "FloatFormat.h"

#include <array>
#include <cmath>

TColor ChartPaletteColor(int Index)
{
    // Strong colours first, each unlike its neighbours (0x00BBGGRR).
    static constexpr std::array<TColor, 12> Palette = {clRed,    clGreen,  clYellow, clBlue,  0xFF00FF, 0x808000,
                                                       clNavy,   clMaroon, clLime,   0x008080, 0x800080, clGray};
    return Palette[static_cast<std::size_t>(Index) % Palette.size()];
}

void TChartSeries::Add(double Value, const WideString& Label, TColor Color)
{
    Points.push_back({Label, Value, Color});
}

// An own colour wins, then the palette by position, then the series' colour, and last palette
// entry 0. An Index out of range throws from at().
TColor TChartSeries::PointColor(int Index) const
{
    const TColor Own = Points.at(static_cast<std::size_t>(Index)).Color;
    if (Own != clDefault)
        return ColorToRGB(Own);
    if (ColorEachPoint)
        return ChartPaletteColor(Index);
    return SeriesColor != clDefault ? ColorToRGB(SeriesColor) : ChartPaletteColor(0);
}

WideString TChartSeries::MarkText(int Index) const
{
    const double Value = Points.at(static_cast<std::size_t>(Index)).Value;
    switch (Marks) {
    case TChartMarks::None:
        return {};
    case TChartMarks::Value:
        return FormatFloat(u"#,##0.###", Value);
    case TChartMarks::Percent: {
        double Sum = 0;
        // Shares are taken of the sum of magnitudes: for 1000, 250.5, 0 and -249.5 that is 1500,
        // so the first point gives 66.7, shown as "67%". A sum of 0 gives "0%" instead of a
        // division by zero.
        for (const TChartPoint& Point : Points)
            Sum += std::fabs(Point.Value);
        return FormatFloat(u"0", Sum == 0 ? 0 : std::fabs(Value) * 100 / Sum) + u"%";
    }
    }
    return {};
}

TChart::TChart(TComponent* AOwner) : TCustomControl(AOwner) {}

TChart::~TChart() = default;

const TClassInfo& TChart::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TChart>(u"TChart", &TCustomControl::StaticClassInfo()).Build();
    return Info;
}

TChartSeries* TChart::AddSeries(TChartSeriesKind Kind)
{
    // Each series is allocated separately, so the returned pointer stays valid while further
    // series are added, until RemoveAllSeries.
    return FSeries.emplace_back(std::make_unique<TChartSeries>(Kind)).get();
}

void TChart::RemoveAllSeries() { FSeries.clear(); }

void TChart::Redraw()
{
    if (FView)
        FView->Show(*this);
}

void TChart::CreateWnd()
{
    TCustomControl::CreateWnd();
    FView = CreateChartView(Handle());
    FView->SetBounds(Width(), Height());
    FView->Show(*this);
}

void TChart::DestroyWnd()
{
    // The view goes first because its widget is a child of the window the base class is about to
    // destroy.
    FView.reset();
    TCustomControl::DestroyWnd();
}

void TChart::Resize()
{
    TCustomControl::Resize();
    // The new size, which the window itself may not have yet: the chart has
    // no border.
    if (FView)
        FView->SetBounds(Width(), Height());
}
