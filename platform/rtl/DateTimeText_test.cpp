/*
 * Formats fixed moments with the settings of two locales and compares the text. The first test
 * goes through the picture letters and the short functions, the second shows that names, order and
 * separators come from the settings.
 */
#include "DateTimeText.h"

#include "DateUtils.h"
#include "LocaleSettingsForTests.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

TEST(DateTimeText, WritesThePictureLetters)
{
    // Passing the settings explicitly keeps the expected text independent of the global ones.
    const TFormatSettings us = Settings(0x0409);
    // Friday, 5 March 2021, 14:07:09.045
    const TDateTime t = EncodeDate(2021, 3, 5) + EncodeTime(14, 7, 9, 45);
    struct Case { const char16_t* picture; const char16_t* expected; };
    // In "h:mm" the letters mean minutes, in "yyyy/mm/dd" the month; "AMPM h" has its marker
    // before the hour.
    const Case cases[] = {
        {u"d dd ddd dddd", u"5 05 Fri Friday"},
        {u"m mm mmm mmmm", u"3 03 Mar March"},
        {u"yy yyyy", u"21 2021"},
        {u"h:nn:ss.zzz", u"14:07:09.045"},
        {u"hh:mm", u"14:07"},
        {u"h:mm am/pm", u"2:07 pm"},
        {u"h:mm AM/PM", u"2:07 PM"},
        {u"h:mm a/p", u"2:07 p"},
        {u"AMPM h", u"PM 2"},
        {u"yyyy/mm/dd", u"2021/03/05"},
        {u"'Day' d \"of\" mmmm", u"Day 5 of March"},
        {u"ddddd", u"3/5/2021"},
        {u"dddddd", u"Friday, March 5, 2021"},
        {u"t|tt", u"2:07 PM|2:07:09 PM"},
        {u"c", u"3/5/2021 2:07:09 PM"},
        {u"", u"3/5/2021 2:07:09 PM"},
        {u"z", u"45"},
    };
    // Converted to UTF-8 so that a failure prints readable text.
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(FormatDateTime(c.picture, t, us)), Utf16ToUtf8(c.expected)) << Utf16ToUtf8(c.picture);
    // Hour 0 is written as 12 on the 12-hour clock.
    EXPECT_EQ(FormatDateTime(u"h am/pm", EncodeTime(0, 30, 0, 0), us), u"12 am");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2021, 3, 5), us), u"3/5/2021") << "midnight shows no time";
    EXPECT_EQ(DateToStr(t, us), u"3/5/2021");
    EXPECT_EQ(TimeToStr(t, us), u"2:07:09 PM");
}

TEST(DateTimeText, FollowsAnotherLocale)
{
    const TFormatSettings de = Settings(0x0407);
    const TDateTime t = EncodeDate(2021, 3, 5) + EncodeTime(9, 7, 9, 0);
    EXPECT_EQ(DateToStr(t, de), u"05.03.2021");
    EXPECT_EQ(FormatDateTime(u"dddddd", t, de), u"Freitag, 5. März 2021");
    EXPECT_EQ(TimeToStr(t, de), u"09:07:09");
    EXPECT_EQ(FormatDateTime(u"ddd, d. mmm", t, de), u"Fr, 5. Mrz");
    TFormatSettings custom = de;
    // A slash in the picture is a placeholder, so changing the separator changes the output.
    custom.DateSeparator = u'-';
    EXPECT_EQ(FormatDateTime(u"d/m/yy", t, custom), u"5-3-21");
}
