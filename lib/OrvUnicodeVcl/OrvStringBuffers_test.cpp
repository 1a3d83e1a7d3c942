/*
 * Checks the two growing string buffers by what their values hold after clearing, growing and
 * mixed additions. Each test fills a buffer of its own, so the tests do not depend on one another.
 */
#include "OrvClasses.h"

#include <gtest/gtest.h>

TEST(TBufferedWideString, ClearForgetsTheOldTextButKeepsWorking)
{
    TBufferedWideString buffer;
    buffer.AddString(u"ab");
    buffer.Clear();
    buffer.AddString(u"c");
    EXPECT_EQ(buffer.Value(), u"c");
    // The old b must be zeroed too: Value reads up to the first zero unit and would otherwise give
    // cb.
    EXPECT_EQ(buffer.BuffPtr()[1], u'\0');
}

TEST(TBufferedWideString, GrowsAcrossManyStepsWithoutLosingUnits)
{
    TBufferedWideString buffer;
    WideString expected;
    for (int i = 0; i < 1000; ++i) {
        const WideChar c = static_cast<WideChar>(u'a' + i % 26);
        buffer.AddChar(c);
        expected += c;
    }
    EXPECT_EQ(buffer.Value(), expected);
}

TEST(TBufferedWideString, AddBufferStopsAtCountOrTerminator)
{
    const WideChar text[] = u"xyz\0tail";
    TBufferedWideString buffer;
    buffer.AddBuffer(text, 2);
    EXPECT_EQ(buffer.Value(), u"xy");
    // The count of 8 covers the whole array, but the zero after z ends the copy after three units.
    buffer.AddBuffer(text, 8);
    EXPECT_EQ(buffer.Value(), u"xyxyz");
}

TEST(TBufferedAnsiString, MixesCharactersAndLongTexts)
{
    TBufferedAnsiString buffer;
    const AnsiString longText(300, 'q');
    buffer.AddChar('a');
    buffer.AddString(longText);
    buffer.AddChar('z');
    buffer.AddString("end");
    EXPECT_EQ(buffer.Value(), "a" + longText + "zend");
    buffer.Clear();
    buffer.AddString("c");
    EXPECT_EQ(buffer.Value(), "c");
}
