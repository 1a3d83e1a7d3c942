/*
 * Checks integer text in both directions, chiefly at the edges of the 32-bit and 64-bit ranges.
 * Each reader gets a table of accepted texts and a list of refused ones, and the raising and
 * non-raising forms must agree on the refused ones.
 */
#include "IntegerText.h"

#include "SysUtils.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(IntegerText, WritesDecimalAndHexadecimal)
{
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(-42), u"-42");
    EXPECT_EQ(IntToStr(std::numeric_limits<Int64>::min()), u"-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    // The digit count is a minimum: eight digits are kept although two were asked for.
    EXPECT_EQ(IntToHex(0x1234ABCD, 2), u"1234ABCD");
    EXPECT_EQ(IntToHex(-1, 0), u"FFFFFFFFFFFFFFFF");
}

TEST(IntegerText, ReadsIntegersOrRefuses)
{
    struct Case { const char16_t* text; Integer value; };
    // The lowest Integer is written as a subtraction because 2147483648 does not fit an int
    // literal.
    const Case good[] = {{u"0", 0},           {u"  12", 12},         {u"-2147483648", -2147483647 - 1},
                         {u"+7", 7},          {u"$FF", 255},         {u"0x10", 16},
                         {u"$FFFFFFFF", -1},  {u"2147483647", 2147483647}};
    for (const Case& c : good)
        EXPECT_EQ(StrToInt(c.text), c.value);
    // The decimal bounds are each missed by one, and "$100000000" is the first hexadecimal value
    // that needs 33 bits.
    for (const char16_t* bad : {u"", u" ", u"12 ", u"2147483648", u"-2147483649", u"1.0", u"$", u"0x1G", u"$100000000"}) {
        Integer value = 99;
        EXPECT_FALSE(TryStrToInt(bad, value));
        EXPECT_EQ(StrToIntDef(bad, -5), -5);
        try {
            StrToInt(bad);
            ADD_FAILURE();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + WideString(bad) + u"' is not a valid integer value");
        }
    }
}

TEST(IntegerText, ReadsDecimal64BitIntegersOrRefuses)
{
    struct Case { const char16_t* text; Int64 value; };
    const Case good[] = {{u" 42", 42}, {u"-9223372036854775808", INT64_MIN}, {u"+9223372036854775807", INT64_MAX},
                         {u"281483566645248", 281483566645248}};
    for (const Case& c : good)
        EXPECT_EQ(StrToInt64(c.text), c.value);
    // "$10" is refused here, though the 32-bit reader takes it as 16: this reader knows decimal
    // digits only.
    for (const char16_t* bad : {u"", u"-", u"9223372036854775808", u"-9223372036854775809", u"$10", u"1 "}) {
        Int64 value = 0;
        EXPECT_FALSE(TryStrToInt64(bad, value)) << Utf16ToUtf8(bad);
        EXPECT_THROW(StrToInt64(bad), EConvertError);
    }
}
