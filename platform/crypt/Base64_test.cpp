/*
 * Checks Base64EncodeBytes and Base64DecodeText against fixed strings, a round trip of the 256
 * byte values and a list of malformed texts that must raise ECryptError.
 */
#include "Base64.h"

#include <gtest/gtest.h>

namespace {

TCryptBytes BytesOf(std::string_view Text)
{
    return TCryptBytes(Text.begin(), Text.end());
}

TEST(Base64Test, EncodesInLinesOf64AndDecodesBack)
{
    EXPECT_EQ(Base64EncodeBytes({}), u"");
    EXPECT_EQ(Base64EncodeBytes(BytesOf("f")), u"Zg==\r\n");
    EXPECT_EQ(Base64EncodeBytes(BytesOf("fo")), u"Zm8=\r\n");
    EXPECT_EQ(Base64EncodeBytes(BytesOf("foo")), u"Zm9v\r\n");
    TCryptBytes All;
    for (int Value = 0; Value < 256; ++Value)
        All.push_back(Byte(Value));
    const WideString Text = Base64EncodeBytes(All);
    // 256 bytes make 86 groups, so 344 characters: enough for several lines, with the first break
    // at 64.
    EXPECT_EQ(Text.find(u"\r\n"), 64u);
    EXPECT_EQ(Text.substr(Text.size() - 2), u"\r\n");
    EXPECT_EQ(Base64DecodeText(Text), All);
    EXPECT_EQ(Base64DecodeText(u" Zm9v\nYg =="), BytesOf("foob"));
}

TEST(Base64Test, RefusesWhatIsNotBase64)
{
    for (const char16_t* Bad : {u"Zg", u"Z===", u"Zg=a", u"Zm9v!", u"Zg==Zg==", u"Zm9vY", u"=Zg="})
        EXPECT_THROW(Base64DecodeText(Bad), ECryptError);
}

} // namespace
