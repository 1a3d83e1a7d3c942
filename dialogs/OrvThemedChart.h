// A chart that draws over its parent's background, so that it sits on a
// styled page like the page's own controls. TOrvCustomThemedChart is the
// base of the gift chart; TOrvThemedChart is the class forms name.
//
// The desktop's style may change while the chart is shown; HandleThemeChange
// is where a descendant sets the colours that go with the style, and it runs
// whenever the chart's window is made.
#pragma once

#include "Chart.h"

class TOrvCustomThemedChart : public TChart {
public:
    explicit TOrvCustomThemedChart(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    virtual void HandleThemeChange() {}
    void CreateWnd() override;
};

class TOrvThemedChart : public TOrvCustomThemedChart {
public:
    using TOrvCustomThemedChart::TOrvCustomThemedChart;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterOrvThemedChartClasses();
