/*
 * Checks that scaled pictures stay transparent, that names follow their images and that a new size
 * empties the list. A single list goes through adding, drawing, lookup, deletion and resizing, so
 * later checks rely on the indexes left by earlier steps.
 */
#include "ImgList.h"

#include "ClassesErrors.h"
#include "WidgetSet.h"

#include <gtest/gtest.h>

namespace {
// A picture of Size x Size: its top-left quarter blue, the rest transparent.
void PaintQuarterPicture(TBitmap& Image, int Size)
{
    Image.SetSize(Size, Size);
    Image.Canvas()->Brush()->SetColor(clWhite);
    Image.Canvas()->FillRect(Rect(0, 0, Size, Size));
    Image.Canvas()->Brush()->SetColor(clBlue);
    // Blue covers 24 x 24 of a 48 picture and 4 x 4 of an 8 picture; scaled to 16 x 16, both
    // become 8 x 8.
    Image.Canvas()->FillRect(Rect(0, 0, Size / 2, Size / 2));
    Image.FlushCanvas();
    WidgetSet().MakeColorTransparent(Image.Handle(), clWhite);
}
} // namespace

TEST(ImageList, ScaledPicturesKeepTheirTransparencyAndAreFoundByName)
{
    TImageList List(nullptr);
    List.SetWidth(16);
    List.SetHeight(16);
    TBitmap Large;
    PaintQuarterPicture(Large, 48);
    TBitmap Small;
    PaintQuarterPicture(Small, 8);
    EXPECT_EQ(List.AddScaled(&Large, u"Open"), 0);
    EXPECT_EQ(List.AddScaled(&Small, u"Save"), 1);
    // Two parts of 16 x 16, which take indexes 2 and 3.
    TBitmap Strip(32, 16);
    EXPECT_EQ(List.Add(&Strip), 2);
    EXPECT_EQ(List.Count(), 4);

    for (int Index : {0, 1}) {
        // Drawn on red: blue where the picture is, red where it is transparent.
        TBitmap Target(16, 16);
        Target.Canvas()->Brush()->SetColor(clRed);
        Target.Canvas()->FillRect(Rect(0, 0, 16, 16));
        List.Draw(Target.Canvas(), 0, 0, Index);
        Target.FlushCanvas();
        // (3, 3) lies well inside the blue 8 x 8 and (12, 12) well outside, so smoothing along the
        // edge touches neither.
        EXPECT_EQ(Target.Pixel(3, 3), clBlue) << Index;
        EXPECT_EQ(Target.Pixel(12, 12), clRed) << Index;
    }

    EXPECT_EQ(List.IndexOfName(u"save"), 1);
    EXPECT_EQ(List.IndexOfName(u"Print"), -1);
    EXPECT_EQ(List.IndexOfName(u""), -1) << "unnamed images are not found by an empty name";
    EXPECT_EQ(List.ImageName(2), u"");
    List.Delete(0);
    EXPECT_EQ(List.IndexOfName(u"Save"), 0) << "names move with their images";
    EXPECT_EQ(List.IndexOfName(u"Open"), -1);
    // Three images are left, so 3 is the first index out of range.
    EXPECT_THROW(List.ImageName(3), EInvalidOperation);
    TBitmap Empty;
    EXPECT_THROW(List.AddScaled(&Empty, u"None"), EInvalidOperation);
    List.SetWidth(24);
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.IndexOfName(u"Save"), -1);
}
