/*
 * Pins down the length-prefixed format with literal bytes and units, so that a change of layout
 * shows up even if writer and reader change together. The cases go from round trips through
 * refused input to one small file followed from its manifest to the parsed content.
 */
#include "OrvCryptBinaryString.h"

#include "OrvCryptContainer.h"
#include "OrvSysUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(OrvCryptBinaryStringTest, LengthPrefixedStringsPadOddCountsAndReadBack)
{
    const struct {
        // Units is 4 for the count plus the bytes halved and rounded up: three bytes give 4 + 2 =
        // 6.
        TByteArray Bytes;
        std::size_t Units;
    } Cases[] = {{{}, 4}, {{0x61}, 5}, {{0x61, 0x62}, 5}, {{1, 2, 3}, 6}, {{0xFF, 0xFE, 0xFD, 0xFC}, 6}};
    for (const auto& Case : Cases) {
        const WideString Text = ByteArrayTo_Orv_BinaryString(Case.Bytes);
        EXPECT_EQ(Text.size(), Case.Units);
        EXPECT_EQ(Orv_BinaryString_Length(Text), Int64(Case.Bytes.size()));
        EXPECT_EQ(Orv_BinaryString_ToByteArray(Text), Case.Bytes);
    }
    EXPECT_EQ(ByteArrayToBinaryString({0x61, 0x62, 0x63}), WideString(u"\u6261\u0063"));
    EXPECT_EQ(LengthTo_Orv_BinaryString(0x0001000200030004LL), WideString(u"\u0004\u0003\u0002\u0001"));
}

TEST(OrvCryptBinaryStringTest, MalformedStringsAreRefused)
{
    EXPECT_THROW(Orv_BinaryString_Length(u"abc"), EOrvInternalError);
    // The count announces 3 bytes, but the one unit behind it holds only 2.
    EXPECT_THROW(Orv_BinaryString_ToByteArray(LengthTo_Orv_BinaryString(3) + u"a"), EOrvInternalError);
    EXPECT_THROW(Orv_BinaryString_ToByteArray(LengthTo_Orv_BinaryString(-1)), EOrvInternalError);
    // One above the signed 32-bit maximum: the range check speaks first, although the bytes are
    // missing as well.
    EXPECT_THROW(Orv_BinaryString_ToByteArray(LengthTo_Orv_BinaryString(0x80000000LL)), ERangeError);
}

TEST(OrvCryptBinaryStringTest, TheWorkedLayoutOfASmallFile)
{
    const WideString Manifest = BuildManifestBinaryString(u"File", u"/home/ann/a.txt", u"");
    const WideString Text = u"MinVersion=1.0.0\r\nAction=File\r\nFileName=a.txt\r\n";
    // The three lines take 18 + 13 + 16 units; InvitedEmail is empty and gets no line. Two bytes
    // per unit make the 94 in the prefix.
    ASSERT_EQ(Text.size(), 47u);
    EXPECT_EQ(Manifest, LengthTo_Orv_BinaryString(94) + Text);
    TByteArray Content = BinaryStringToByteArray(Manifest);
    const Byte File[] = {'a', 'b', 'c'};
    AppendLengthPrefixedBytes(Content, File, 3, true);
    // The manifest block ends at 8 + 94 = 102 and the file block adds 8 + 3 + 1, which makes 114.
    // The file's own bytes start at 102 + 8 = 110.
    ASSERT_EQ(Content.size(), 114u);
    EXPECT_EQ(TByteArray(Content.begin(), Content.begin() + 8), (TByteArray{0x5E, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(TByteArray(Content.begin() + 102, Content.end()),
              (TByteArray{3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 0}));

    const TOrvCryptContent Parsed = ParseSignedContent(Content.data(), Content.size());
    EXPECT_EQ(Parsed.Manifest.MinVersion, u"1.0.0");
    EXPECT_EQ(Parsed.Manifest.Action, u"File");
    EXPECT_EQ(Parsed.Manifest.FileName, u"a.txt");
    EXPECT_EQ(Parsed.Manifest.InvitedEmail, u"");
    EXPECT_TRUE(Parsed.HasFile);
    EXPECT_EQ(Parsed.FileOffset, 110u);
    EXPECT_EQ(Parsed.FileSize, 3u);
    // Names in any case; the pad byte of an odd file is optional to a reader.
    const WideString Other = u"ACTION=Invite\r\ninvitedemail=bob@example.org\r\nJunk\r\n";
    // The line without an equals sign is passed over, and with no bytes behind the manifest
    // HasFile stays false.
    TByteArray Invite = BinaryStringToByteArray(LengthTo_Orv_BinaryString(Int64(Other.size()) * 2) + Other);
    const TOrvCryptContent ParsedInvite = ParseSignedContent(Invite.data(), Invite.size());
    EXPECT_EQ(ParsedInvite.Manifest.Action, u"Invite");
    EXPECT_EQ(ParsedInvite.Manifest.InvitedEmail, u"bob@example.org");
    EXPECT_FALSE(ParsedInvite.HasFile);
    Content.pop_back();
    EXPECT_EQ(ParseSignedContent(Content.data(), Content.size()).FileSize, 3u);
    // With the pad byte and the last file byte gone, 2 bytes are left for a count of 3.
    Content.pop_back();
    EXPECT_THROW(ParseSignedContent(Content.data(), Content.size()), EOrvInternalError);
}

} // namespace
