/*
 * Draws and measures UTF-16 text on a canvas; width and height come from one extent query, which
 * also supplies the shift for right-to-left output.
 */
#include "OrvCanvasText.h"

void WideCanvasTextRect(TCanvas* Canvas, const TRect& Rect, int X, int Y, const WideString& Text)
{
    // With X 5 and a text 40 wide, right-to-left output starts at 5 + 40 + 1 = 46.
    if ((Canvas->TextFlags() & ETO_RTLREADING) != 0 && Canvas->RightToLeft())
        X += WideCanvasTextWidth(Canvas, Text) + 1;
    Canvas->TextRect(Rect, X, Y, Text);
}

void WideCanvasTextOut(TCanvas* Canvas, int X, int Y, const WideString& Text)
{
    if (Canvas->RightToLeft())
        X += WideCanvasTextWidth(Canvas, Text) + 1;
    Canvas->TextOut(X, Y, Text);
}

TSize WideDCTextExtent(HDC DC, const WideString& Text)
{
    return WidgetSet().TextExtent(DC, Text);
}

TSize WideCanvasTextExtent(TCanvas* Canvas, const WideString& Text)
{
    Canvas->RequiredState();
    return WideDCTextExtent(Canvas->Handle(), Text);
}

int WideCanvasTextWidth(TCanvas* Canvas, const WideString& Text)
{
    return WideCanvasTextExtent(Canvas, Text).cx;
}

int WideCanvasTextHeight(TCanvas* Canvas, const WideString& Text)
{
    return WideCanvasTextExtent(Canvas, Text).cy;
}
