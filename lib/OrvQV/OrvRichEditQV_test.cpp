/*
 * Tests link detection on plain text first, then the whole path through a shown rich edit: a mouse
 * message at a character's point, the link found there, and the hint or click that follows. A
 * fixed clock moved by hand replaces waiting. The mouse steps build on each other, so their order
 * matters.
 */
#include "OrvRichEditQV.h"

#include "Clock.h"
#include "OrvForms.h"
#include "RichEditPositions.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>

TEST(OrvRichEditQV, FindLinkAtTakesTheLinkWithoutItsPunctuation)
{
    const WideString Text = u"Mail (mailto:ann@example.org), see www.example.org. Not ftp alone: x:y http://";
    struct Case {
        int Position;
        const char16_t* Expected; // nullptr: no link
    };
    for (const Case& C : {Case{6, u"mailto:ann@example.org"}, Case{27, u"mailto:ann@example.org"},
                          Case{35, u"www.example.org"}, Case{49, u"www.example.org"}, Case{50, nullptr},
                          Case{0, nullptr}, Case{5, nullptr}, Case{68, nullptr}, Case{74, nullptr}, Case{-1, nullptr},
                          Case{999, nullptr}}) {
        int Start = -7;
        int End = -7;
        const bool Found = FindLinkAt(Text, C.Position, Start, End);
        EXPECT_EQ(Found, C.Expected != nullptr) << C.Position;
        if (Found && C.Expected) {
            EXPECT_EQ(Text.substr(Start, End - Start), C.Expected) << C.Position;
        }
    }
    // Links of other schemes are found but not opened.
    EXPECT_FALSE(OpenLinkText(u"file:///etc/passwd"));
    EXPECT_FALSE(OpenLinkText(u"news:comp.lang"));
}

TEST(OrvRichEditQV, LinkOnTheThirdLineBecomesTheHintFor100ms)
{
    TFixedClock Clock(0, 10'000);
    TOrvForm Form(nullptr);
    Form.SetBounds(0, 0, 500, 200);
    auto* Edit = new TOrvCustomRichEditQV(&Form);
    Edit->SetParent(&Form);
    Edit->SetBounds(0, 0, 480, 180);
    Edit->SetHint(u"Notes");
    Edit->SetText(u"first line\r\nsecond line\r\nsee https://example.org/a?b=1 now");
    WideString Clicked;
    Edit->OnLinkClick = [&](TObject*, const WideString& Link) { Clicked = Link; };
    Form.Show();
    Application()->ProcessMessages();

    // The point of a character: its text position as the window counts it.
    const auto PointOf = [&](int TextPosition) {
        const LRESULT Corner = SendMessageW(Edit->Handle(), EM_POSFROMCHAR,
                                            static_cast<WPARAM>(Edit->RawWin32CharPos(TextPosition)), 0);
        // Packs x into the low word and y into the high word, as mouse messages carry them. The
        // added 2 and 4 pixels move the point off the character's corner.
        return static_cast<LPARAM>(((Corner & 0xFFFF) + 2) | ((((Corner >> 16) & 0xFFFF) + 4) << 16));
    };
    const int LinkStart = static_cast<int>(Edit->Text().find(u"https"));
    SendMessageW(Edit->Handle(), WM_MOUSEMOVE, 0, PointOf(LinkStart + 3));
    EXPECT_EQ(Edit->Hint(), u"https://example.org/a?b=1");

    // Off the link the hint lingers for 100 ms, then the own hint returns.
    Clock.AdvanceTicks(60);
    SendMessageW(Edit->Handle(), WM_MOUSEMOVE, 0, PointOf(2));
    EXPECT_EQ(Edit->Hint(), u"https://example.org/a?b=1");
    // This makes 120 ms since the pointer was on the link. The move off it at 60 ms must not
    // restart the count, or the link would still show.
    Clock.AdvanceTicks(60);
    SendMessageW(Edit->Handle(), WM_MOUSEMOVE, 0, PointOf(2));
    EXPECT_EQ(Edit->Hint(), u"Notes");

    SendMessageW(Edit->Handle(), WM_LBUTTONUP, 0, PointOf(LinkStart + 10));
    EXPECT_EQ(Clicked, u"https://example.org/a?b=1");
    Clicked.clear();
    SendMessageW(Edit->Handle(), WM_LBUTTONUP, 0, PointOf(LinkStart - 3));
    EXPECT_EQ(Clicked, u"");

    // Without detection nothing changes the hint.
    Edit->SetAutoUrlDetect(false);
    SendMessageW(Edit->Handle(), WM_MOUSEMOVE, 0, PointOf(LinkStart + 3));
    EXPECT_EQ(Edit->Hint(), u"Notes");
}
