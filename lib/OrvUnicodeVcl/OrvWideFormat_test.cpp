/*
 * Checks the wide formatter for its results, its errors, the cut at the buffer's length and the
 * growth for long results.
 */
#include "OrvWideFormat.h"

#include "OrvSysUtils.h"

#include <gtest/gtest.h>

TEST(OrvWideFormat, FormatsLikeTheFormatter)
{
    EXPECT_EQ(WideFormat(u"%d of %s", {3, WideString(u"\u00FCber")}), u"3 of \u00FCber");
    TFormatSettings de;
    GetLocaleFormatSettings(0x0407, de);
    const TVarRec args[] = {WideString(u"Summe"), 1234.5, Currency::FromRaw(5)};
    WideString result;
    Orv_WideFmtStr(result, u"%s: %m / %2:.4f / %0:s", args, &de);
    // The raw currency value 5 is 0.0005, as Currency counts in ten-thousandths. The German
    // settings supply the decimal comma, and "%2:" and "%0:" pick arguments by index.
    EXPECT_EQ(result, u"Summe: 1.234,50 € / 0,0005 / Summe");
    EXPECT_THROW(WideFormat(u"%d", {u"x"}), EConvertError);
    EXPECT_THROW(WideFormat(u"%q", {1}), EOrvGeneralError) << "the specifier parser sees the format first";
}

TEST(OrvWideFormat, BufferVersionStopsAtItsLength)
{
    WideChar buffer[8] = {};
    const WideString format = u"%s-%d";
    const TVarRec args[] = {WideString(u"abcdef"), 1234};
    EXPECT_EQ(Orv_WideFormatBuf(buffer, 8, format.data(), 5, args, nullptr), 8u);
    // The full text "abcdef-1234" has 11 units, of which the first 8 are kept.
    EXPECT_EQ(WideString(buffer, 8), u"abcdef-1");
    EXPECT_EQ(Orv_WideFormatBuf(buffer, 8, format.data(), 2, args, nullptr), 6u) << "only the first FormatLen units";
}

TEST(OrvWideFormat, LongResultsGrowTheBuffer)
{
    // 4095 units fill the first buffer to its last unit and 5000 do not fit
    // at all: both are formatted again in a larger buffer, and come back whole.
    for (int length : {0, 4094, 4095, 4096, 5000, 9000}) {
        const WideString text(static_cast<std::size_t>(length), u'x');
        EXPECT_EQ(WideFormat(u"%s", {text}), text) << length;
    }
    // The format has 4002 units, so the room starts at 4001 and grows to 8003 and then 16007
    // before the 9000 units fit.
    const WideString longFormat = WideString(4000, u'y') + u"%s";
    EXPECT_EQ(WideFormat(longFormat, {WideString(5000, u'z')}), WideString(4000, u'y') + WideString(5000, u'z'));
}
