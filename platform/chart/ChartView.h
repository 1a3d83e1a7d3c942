// The drawing side of TChart: a view of the toolkit inside the control's
// window, rebuilt from the chart's series on every Show.
#pragma once

#include "SysTypes.h"
#include "WidgetSet.h"

#include <memory>

class TChart;

class TChartView {
public:
    virtual ~TChartView() = default;
    virtual void Show(const TChart& Chart) = 0;
    virtual void SetBounds(int Width, int Height) = 0;
};

std::unique_ptr<TChartView> CreateChartView(HWND Parent);
