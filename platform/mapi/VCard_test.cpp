/*
 * Checks the vCard codec on cards spelled out as literals, reading both 4.0 and older 3.0 forms,
 * and on a card built in memory that is written, measured line by line and read back. Parsed
 * properties are addressed by index, so their order in the literals matters.
 */
#include "VCard.h"

#include "UnicodeText.h"

#include <gtest/gtest.h>

TEST(VCard, ReadsFoldedEscapedAndParameterisedLines)
{
    const TVCard Card = ParseVCard("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Anna\r\n  Smith\r\n"
                                   "item1.ADR;TYPE=home,\"x-a:b\";LABEL=\"line^n2 ^'q^'\":;;1 Main St\\, Apt 2;Town;;;\r\n"
                                   "NOTE:first\\nsecond\\; third\\\\\r\nEND:VCARD\r\n");
    ASSERT_EQ(Card.Properties.size(), 3u);
    // Unfolding takes away the line break and one blank; the second blank is the space between the
    // names.
    EXPECT_EQ(VCardUnescape(Card.Properties[0].Value), u"Anna Smith");
    const TVCardProperty& Adr = Card.Properties[1];
    EXPECT_EQ(Adr.Group, "item1");
    EXPECT_EQ(Adr.ParamValues("TYPE"), (std::vector<std::string>{"home", "x-a:b"}));
    // In a parameter ^n stands for a line break and ^' for a double quote, which cannot appear as
    // itself inside a quoted value.
    EXPECT_EQ(Adr.FindParam("LABEL")->Values[0], "line\n2 \"q\"");
    const std::vector<WideString> Parts = VCardComponents(Adr.Value);
    // Six unescaped semicolons make seven components; empty ones keep their place, and the escaped
    // comma splits nothing.
    ASSERT_EQ(Parts.size(), 7u);
    EXPECT_EQ(Parts[2], u"1 Main St, Apt 2");
    EXPECT_EQ(Parts[3], u"Town");
    EXPECT_EQ(VCardUnescape(Card.Properties[2].Value), u"first\nsecond; third\\");
}

TEST(VCard, ReadsVersion3BareTypesQuotedPrintableAndCharsets)
{
    const TVCard Card = ParseVCard("BEGIN:VCARD\nVERSION:3.0\nTEL;HOME;VOICE:555\n"
                                   "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=ISO-8859-1:caf=E9=0D=0Aline=\n two\n"
                                   "FN;CHARSET=windows-1252:\x80uro\n"
                                   // A stray carriage return inside a parameter is not part of it.
                                   "X-A;ENCODING=QUOTED-PRINTABLE\r:a=3Db\nEND:VCARD\n");
    ASSERT_EQ(Card.Properties.size(), 4u);
    EXPECT_EQ(Card.Properties[0].ParamValues("TYPE"), (std::vector<std::string>{"home", "voice"}));
    // The = that ends the line is a soft break, so "line" and " two" join, and =0D=0A comes out as
    // one line feed.
    EXPECT_EQ(VCardUnescape(Card.Properties[1].Value), u"caf\u00e9\nline two");
    // The parameter goes once the value is decoded; left in place, it would call for a second
    // decoding.
    EXPECT_EQ(Card.Properties[1].FindParam("ENCODING"), nullptr);
    EXPECT_EQ(VCardUnescape(Card.Properties[2].Value), u"\u20acuro");
    EXPECT_EQ(Card.Properties[3].Value, "a=b");
    EXPECT_EQ(Card.Properties[3].FindParam("ENCODING"), nullptr);
}

TEST(VCard, WritesWhatItReadsAndFoldsOnCharacterBoundaries)
{
    TVCard Card;
    // Forty é take 80 octets in UTF-8, so this line has to fold.
    Card.Properties.push_back({"", "NOTE", {}, VCardEscape(WideString(40, u'\u00e9') + u"; a,b\nc")});
    Card.Properties.push_back({"g", "X-OTHER", {{"X-P", {"a\"b", "c;d"}}}, "raw\\,kept"});
    const std::string Text = WriteVCard(Card);
    std::size_t Start = 0;
    while (Start < Text.size()) {
        const std::size_t End = Text.find("\r\n", Start);
        EXPECT_LE(End - Start, 75u);
        // A continuation never starts inside a UTF-8 sequence.
        EXPECT_NE(static_cast<unsigned char>(Text[Start]) & 0xC0, 0x80);
        Start = End + 2;
    }
    const TVCard Back = ParseVCard(Text);
    ASSERT_EQ(Back.Properties.size(), 2u);
    EXPECT_EQ(VCardUnescape(Back.Properties[0].Value), WideString(40, u'\u00e9') + u"; a,b\nc");
    EXPECT_EQ(Back.Properties[1].Group, "g");
    EXPECT_EQ(Back.Properties[1].FindParam("X-P")->Values, (std::vector<std::string>{"a\"b", "c;d"}));
    EXPECT_EQ(Back.Properties[1].Value, "raw\\,kept");
}

TEST(VCard, RefusesDamagedCards)
{
    // In order: empty, no END, no VERSION, no colon, an unclosed quote, invalid UTF-8, an
    // unsupported version, an unknown charset.
    for (const char* Text : {"", "BEGIN:VCARD\r\nFN:x\r\n", "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n",
                             "BEGIN:VCARD\r\nVERSION:4.0\r\nFN x\r\nEND:VCARD\r\n",
                             "BEGIN:VCARD\r\nVERSION:4.0\r\nFN;X=\"open:x\r\nEND:VCARD\r\n",
                             "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:\xff\xfe\r\nEND:VCARD\r\n",
                             "BEGIN:VCARD\r\nVERSION:9\r\nEND:VCARD\r\n",
                             "BEGIN:VCARD\r\nVERSION:4.0\r\nFN;CHARSET=klingon:x\r\nEND:VCARD\r\n"})
        EXPECT_THROW(ParseVCard(Text), EVCardError) << Text;
}
