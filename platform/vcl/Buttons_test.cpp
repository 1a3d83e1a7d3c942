/*
 * Draws a speed button on a real form, grabs the form's window as a bitmap and counts the button's
 * pixels by colour and place. The test changes one property at a time and counts again, so each
 * expectation rests on what was painted and not on the button's fields.
 */
#include "Buttons.h"

#include "FormTestSupport.h"
#include "Forms.h"
#include "ImgList.h"

#include <gtest/gtest.h>

namespace {
struct TPictureCount {
    int Blue = 0;      // the picture
    int Arrow = 0;     // dark pixels in the arrow's strip
    int Elsewhere = 0; // anything else that is not the face
};

// The button as drawn on its form, split into what is where.
TPictureCount Look(TForm& Form, TSpeedButton& Button)
{
    // Pending messages are handled first, so that repaints caused by the last property change are
    // in the grabbed image.
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form.Handle()));
    // One pixel inside the corner is taken as the face colour, so nothing else may be drawn there.
    const TColor Face = Image.Pixel(Button.Left() + 1, Button.Top() + 1);
    TPictureCount Count;
    for (int Y = Button.Top() + 2; Y < Button.Top() + Button.Height() - 2; ++Y)
        for (int X = Button.Left() + 2; X < Button.Left() + Button.Width() - 2; ++X) {
            // Blue is tested first, so a picture pixel counts as picture even in the arrow's
            // strip. With Left 10 and Width 80 that strip is X 79 to 87.
            const TColor P = Image.Pixel(X, Y);
            if (P == clBlue)
                ++Count.Blue;
            else if (P != Face && X >= Button.Left() + Button.Width() - 11)
                ++Count.Arrow;
            else if (P != Face)
                ++Count.Elsewhere;
        }
    return Count;
}
} // namespace

TEST(SpeedButton, ShowsTheNamedPictureOfItsImageListAndItsDropDownArrow)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 200, 100);
    auto* Images = new TImageList(&Form);
    TBitmap Picture(16, 16);
    Picture.Canvas()->Brush()->SetColor(clBlue);
    Picture.Canvas()->FillRect(Rect(0, 0, 16, 16));
    Images->AddScaled(&Picture, u"Square");
    auto* Button = new TSpeedButton(&Form);
    Button->SetParent(&Form);
    Button->SetBounds(10, 10, 80, 30);
    Button->SetCaption(u"Word");
    Button->SetImages(Images);
    // The list holds "Square"; the lower case here shows that the lookup ignores case.
    Button->SetImageName(u"square");
    Button->SetShowCaption(false);
    Form.Show();

    TPictureCount Plain = Look(Form, *Button);
    EXPECT_EQ(Plain.Blue, 16 * 16);
    EXPECT_EQ(Plain.Arrow, 0);
    EXPECT_EQ(Plain.Elsewhere, 0) << "no caption";

    Button->SetDropDownArrow(true);
    const TPictureCount WithArrow = Look(Form, *Button);
    EXPECT_EQ(WithArrow.Blue, 16 * 16);
    // Nine pixels: rows of five, three and one.
    EXPECT_EQ(WithArrow.Arrow, 5 + 3 + 1);

    Button->SetShowCaption(true);
    EXPECT_GT(Look(Form, *Button).Elsewhere, 20) << "the caption beside the picture";
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form.Handle()));
    SaveTestArtifact(Image, "SpeedButtonPictureAndArrow");

    Button->SetEnabled(false);
    EXPECT_EQ(Look(Form, *Button).Blue, 0) << "a disabled picture is grey";
    Button->SetEnabled(true);
    Button->SetImageName(u"Circle");
    EXPECT_EQ(Look(Form, *Button).Blue, 0) << "a name the list lacks shows the glyph (none here)";

    // The name must match again before the list is deleted, or the missing blue below would prove
    // nothing.
    Button->SetImageName(u"Square");
    delete Images;
    EXPECT_EQ(Button->Images(), nullptr);
    EXPECT_EQ(Look(Form, *Button).Blue, 0);
}
