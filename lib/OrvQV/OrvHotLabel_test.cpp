/*
 * Drives one label on a form through enter, leave and click, checking the look after each pointer
 * message and the event counts.
 */
#include "OrvHotLabel.h"

#include "OrvForms.h"

#include <gtest/gtest.h>

TEST(OrvHotLabel, LightsUpWhileThePointerIsOverIt)
{
    TOrvForm Form(nullptr);
    auto* Label = new TOrvHotLabel(&Form);
    Label->SetParent(&Form);
    Label->Font()->SetColor(clBlack);
    int Entered = 0;
    int Left = 0;
    int Clicked = 0;
    Label->OnMouseEnter = [&](TObject*) { ++Entered; };
    Label->OnMouseLeave = [&](TObject*) { ++Left; };
    Label->OnClick = [&](TObject*) { ++Clicked; };

    // Perform runs the handler before it returns, so no message loop is needed. The expected
    // clBlue and crHandPoint are the class defaults.
    Label->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(Label->Font()->Color(), clBlue);
    EXPECT_EQ(Label->Cursor(), crHandPoint);
    Label->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Label->Font()->Color(), clBlack);
    EXPECT_EQ(Label->Cursor(), crDefault);
    EXPECT_EQ(Entered, 1);
    EXPECT_EQ(Left, 1);

    // Without a web link a click only fires OnClick.
    Label->Click();
    EXPECT_EQ(Clicked, 1);
}
