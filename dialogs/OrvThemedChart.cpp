/*
 * Makes a chart take on its parent's background and provides the class information by which forms
 * can create it.
 */
#include "OrvThemedChart.h"

#include "ClassRegistry.h"

TOrvCustomThemedChart::TOrvCustomThemedChart(TComponent* AOwner) : TChart(AOwner) { ParentBackground = true; }

const TClassInfo& TOrvCustomThemedChart::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomThemedChart>(u"TOrvCustomThemedChart", &TChart::StaticClassInfo()).Build();
    return Info;
}

void TOrvCustomThemedChart::CreateWnd()
{
    // Runs before the base class makes the window, so colours set by a descendant are already in
    // place when it appears.
    HandleThemeChange();
    TChart::CreateWnd();
}

const TClassInfo& TOrvThemedChart::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvThemedChart>(u"TOrvThemedChart", &TOrvCustomThemedChart::StaticClassInfo()).Build();
    return Info;
}

void RegisterOrvThemedChartClasses() { RegisterClasses({&TOrvThemedChart::StaticClassInfo()}); }
