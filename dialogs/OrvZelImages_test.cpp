/*
 * Fills the list at 24 and at 32 pixels, checks that each name is found at its position in
 * PictureNames, then draws the pictures side by side on a red sheet and counts the pixels that are
 * no longer red.
 */
#include "OrvZelImages.h"

#include "FormTestSupport.h"

#include <gtest/gtest.h>

// Every picture is there at the tool bar's size and at the shortcut bar's,
// and each is a drawing, not an empty square.
TEST(OrvZelImageList, HoldsEveryPictureByNameAtItsOwnSize)
{
    for (int Size : {24, 32}) {
        TOrvZelImageList List(nullptr);
        List.SetWidth(Size);
        List.SetHeight(Size);
        List.Fill();
        ASSERT_EQ(List.Count(), static_cast<int>(TOrvZelImageList::PictureNames().size()));
        TBitmap Sheet(Size * List.Count(), Size);
        Sheet.Canvas()->Brush()->SetColor(clRed);
        Sheet.Canvas()->FillRect(Rect(0, 0, Sheet.Width(), Sheet.Height()));
        int Index = 0;
        for (WideStringView Name : TOrvZelImageList::PictureNames()) {
            EXPECT_EQ(List.IndexOfName(WideString(Name)), Index);
            List.Draw(Sheet.Canvas(), Index * Size, 0, Index);
            ++Index;
        }
        Sheet.FlushCanvas();
        for (int I = 0; I < List.Count(); ++I) {
            int Drawn = 0;
            for (int Y = 0; Y < Size; ++Y)
                for (int X = I * Size; X < (I + 1) * Size; ++X)
                    Drawn += Sheet.Pixel(X, Y) != clRed;
            // At 24 pixels the bounds are 115 (576 / 5, rounded down) and 576, at 32 they are 204
            // and 1024; the upper one demands at least one pixel left red.
            EXPECT_GT(Drawn, Size * Size / 5) << Utf16ToUtf8(List.ImageName(I)) << " " << Size;
            EXPECT_LT(Drawn, Size * Size) << "a drawing with a transparent surround";
        }
        SaveTestArtifact(Sheet, "OrvZelImages" + std::to_string(Size));
    }
}
