/*
 * Checks the text of an identifier whose fields need leading zeros, and of the all-zero value.
 */
#include "Guid.h"

#include <gtest/gtest.h>

TEST(GUIDToStringTest, WritesBracedUpperCaseHexWithLeadingZeros)
{
    const TGUID guid{0x0000A1B2, 0x00C3, 0xD4E5,
                     {0x06, 0xF7, 0x08, 0x19, 0x2A, 0x3B, 0x4C, 0x5D}};
    EXPECT_EQ(GUIDToString(guid), u"{0000A1B2-00C3-D4E5-06F7-08192A3B4C5D}");
    EXPECT_EQ(GUIDToString(TGUID{}), u"{00000000-0000-0000-0000-000000000000}");
}
