// A chart control: bar, line and pie series of labelled points, with the
// points' values or their shares of the whole as marks, a title and a
// legend. The series are plain data the program fills; the control draws
// them when its window exists and whenever Redraw is called.
//
// Invariants:
//  - The chart owns its series; RemoveAllSeries frees them.
//  - A point without a colour of its own is drawn in its series' colour, or,
//    when the series colours each point, in the palette's colour of its
//    position, so that neighbours differ.
//  - Bar and line series share one category axis whose categories are the
//    labels of the first series that has points.
#pragma once

#include "Controls.h"
#include "Graphics.h"

#include <memory>
#include <vector>

enum class TChartSeriesKind { Bar, Line, Pie };

// What the mark beside each point shows.
enum class TChartMarks { None, Value, Percent };

struct TChartPoint {
    WideString Label;
    double Value = 0;
    TColor Color = clDefault;
};

class TChartSeries {
public:
    explicit TChartSeries(TChartSeriesKind Kind) : FKind(Kind) {}

    TChartSeriesKind Kind() const { return FKind; }
    void Add(double Value, const WideString& Label, TColor Color = clDefault);
    void Clear() { Points.clear(); }
    int Count() const { return static_cast<int>(Points.size()); }

    // The colour point Index is drawn in (RGB).
    TColor PointColor(int Index) const;
    // The mark of point Index: its value ("1,250"), or its share of the
    // series' sum ("25%"); empty without marks.
    WideString MarkText(int Index) const;

    std::vector<TChartPoint> Points;
    TColor SeriesColor = clDefault;
    bool ColorEachPoint = false;
    TChartMarks Marks = TChartMarks::None;
    // Marks in a framed box, this many pixels above their point.
    bool MarksFrame = false;
    int MarksArrowLength = 8;

private:
    TChartSeriesKind FKind;
};

class TChartView;

class TChart : public TCustomControl {
public:
    explicit TChart(TComponent* AOwner);
    ~TChart() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    int SeriesCount() const { return static_cast<int>(FSeries.size()); }
    TChartSeries* Series(int Index) const { return FSeries.at(static_cast<std::size_t>(Index)).get(); }
    TChartSeries* AddSeries(TChartSeriesKind Kind);
    void RemoveAllSeries();

    // Draws the series and settings as they are now.
    void Redraw();

    WideString Title;
    bool TitleVisible = true;
    bool LegendVisible = true;
    bool AxisGridsVisible = true;
    // The parent's background shows where the chart draws nothing;
    // otherwise the control's Color fills it.
    bool ParentBackground = false;

protected:
    void CreateWnd() override;
    void DestroyWnd() override;
    void Resize() override;

private:
    std::vector<std::unique_ptr<TChartSeries>> FSeries;
    std::unique_ptr<TChartView> FView;
};

// The colour of palette entry Index (RGB); the palette repeats.
TColor ChartPaletteColor(int Index);
