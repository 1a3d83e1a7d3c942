/*
 * Shows an empty chart on a coloured page and checks in a grabbed image that the page's colour
 * comes through.
 */
#include "OrvThemedChart.h"

#include "FormTestSupport.h"
#include "OrvExtCtrls.h"
#include "OrvForms.h"

#include <gtest/gtest.h>

namespace {

TEST(OrvThemedChartTest, ThePagesBackgroundShowsWhereTheChartDrawsNothing)
{
    constexpr TColor PageColour = 0x40C0E0;
    TOrvForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* page = new TOrvPanel(&form);
    page->SetParent(&form);
    page->SetAlign(alClient);
    page->SetBevelOuter(bvNone);
    page->SetColor(PageColour);
    auto* chart = new TOrvThemedChart(&form);
    chart->SetParent(page);
    chart->SetAlign(alClient);
    // White differs from the page's colour, so a chart that painted its own background would be
    // caught by both checks.
    chart->SetColor(clWhite);
    chart->TitleVisible = false;
    form.Show();
    Application()->ProcessMessages();
    TBitmap image;
    image.SetHandle(WidgetSet().GrabWindow(form.Handle()));
    // The centre of the 300 x 200 form.
    EXPECT_EQ(image.Pixel(150, 100), PageColour);
    EXPECT_EQ(CountPixelsNear(image, clWhite, 0), 0);
}

} // namespace
