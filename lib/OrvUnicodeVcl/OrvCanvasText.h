// Wide text output and measuring on a canvas.
//
// Text drawn with the canvas's text flags (ETO_RTLREADING): on a right-to-
// left canvas such text starts one pixel beyond its width to the right of X,
// where right-to-left output puts its first character.
#pragma once

#include "Graphics.h"

// Draws Text at (X, Y) clipped to Rect, filling Rect with the brush first
// unless the brush is clear.
void WideCanvasTextRect(TCanvas* Canvas, const TRect& Rect, int X, int Y, const WideString& Text);
// Draws Text at (X, Y) and moves the pen position to its end.
void WideCanvasTextOut(TCanvas* Canvas, int X, int Y, const WideString& Text);
TSize WideDCTextExtent(HDC DC, const WideString& Text);
TSize WideCanvasTextExtent(TCanvas* Canvas, const WideString& Text);
int WideCanvasTextWidth(TCanvas* Canvas, const WideString& Text);
int WideCanvasTextHeight(TCanvas* Canvas, const WideString& Text);
