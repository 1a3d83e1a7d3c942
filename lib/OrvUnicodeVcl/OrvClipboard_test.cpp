/*
 * Exercises the wide clipboard round trip and the canvas text functions, judging the drawing by
 * pen position and pixels.
 */
#include "OrvClipboard.h"

#include "OrvCanvasText.h"

#include <gtest/gtest.h>

TEST(OrvClipboard, WideTextIsOfferedInBothTextFormats)
{
    OrvClipboard()->SetAsWideText(u"Ελληνικά и русский");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(Clipboard()->AsText(), u"Ελληνικά и русский");
    EXPECT_EQ(OrvClipboard()->GetAsWideText(), u"Ελληνικά и русский");
}

TEST(OrvCanvasText, OutputMovesThePenAndRightToLeftTextStartsPastItsWidth)
{
    TBitmap Image(120, 30);
    TCanvas* Canvas = Image.Canvas();
    const int Width = WideCanvasTextWidth(Canvas, u"Ωμέγα");
    EXPECT_GT(Width, 0);
    EXPECT_GT(WideCanvasTextHeight(Canvas, u"Ωμέγα"), 0);
    WideCanvasTextOut(Canvas, 5, 2, u"Ωμέγα");
    EXPECT_EQ(Canvas->PenPos(), Point(5 + Width, 2));
    Canvas->SetRightToLeft(true);
    WideCanvasTextOut(Canvas, 5, 2, u"Ωμέγα");
    // The pen ends at the shifted start, 5 + Width + 1, plus the Width just drawn; a Width of 40
    // would give 86.
    EXPECT_EQ(Canvas->PenPos(), Point(5 + Width + 1 + Width, 2));

    TBitmap Clip(60, 20);
    Clip.Canvas()->Brush()->SetColor(clYellow);
    WideCanvasTextRect(Clip.Canvas(), Rect(0, 0, 30, 20), 2, 2, u"ΩΩΩΩΩΩΩΩ");
    // The box's right and bottom edges are exclusive, so (29, 19) is its last pixel.
    EXPECT_EQ(Clip.Pixel(29, 19), clYellow); // the box is filled
    EXPECT_EQ(Clip.Pixel(45, 10), clWhite);  // nothing outside it
}
