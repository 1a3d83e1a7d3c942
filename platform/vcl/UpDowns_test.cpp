/*
 * Checks the arrows' colours by counting pixels in grabbed images of an enabled and then a
 * disabled up-down.
 */
#include "UpDowns.h"

#include "FormTestSupport.h"
#include "Forms.h"

#include <gtest/gtest.h>

TEST(UpDown, ADisabledUpDownEtchesItsArrowsInTheShadowColour)
{
    TForm Form(nullptr);
    auto* UpDown = new TUpDown(&Form);
    UpDown->SetParent(&Form);
    UpDown->SetBounds(10, 10, 16, 24);
    Form.Show();
    struct TLook {
        int Text, Shadow, Highlight;
    };
    const auto Look = [&] {
        // Pending paint events must run first, or the image could show the earlier state.
        Application()->ProcessMessages();
        TBitmap Image;
        Image.SetHandle(WidgetSet().GrabWindow(UpDown->Handle()));
        return TLook{CountPixelsNear(Image, clBtnText, 0), CountPixelsNear(Image, clBtnShadow, 0),
                     CountPixelsNear(Image, clBtnHighlight, 0)};
    };

    const TLook Enabled = Look();
    EXPECT_GE(Enabled.Text, 2 * (1 + 3 + 5)) << "two arrows of three lines";
    UpDown->SetEnabled(false);
    const TLook Disabled = Look();
    EXPECT_EQ(Disabled.Text, 0);
    // The bevels use the shadow colour too, so only the increase is compared with the arrows'
    // pixels.
    EXPECT_EQ(Disabled.Shadow - Enabled.Shadow, Enabled.Text) << "the same arrows";
    EXPECT_GT(Disabled.Highlight, Enabled.Highlight) << "the etched edge";
}
