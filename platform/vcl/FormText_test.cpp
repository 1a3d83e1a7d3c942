/*
 * Checks the form text conversions in both directions: a text with the whole syntax survives the
 * round trip, other spellings give identical bytes, errors carry the right line, and deep nesting
 * is refused. The tests go through ToBinary and ToText, which run a converter over memory streams.
 * Results are compared with a text or with the stream of another text, so no test spells out the
 * bytes of the binary format.
 */
#include "FormText.h"

#include <gtest/gtest.h>

namespace {
std::string Convert(const std::string& Input, void (*Converter)(TStream*, TStream*))
{
    TMemoryStream Source;
    Source.WriteBuffer(Input.data(), static_cast<int>(Input.size()));
    // Rewound, as the converters read from the current position.
    Source.SetPosition(0);
    TMemoryStream Output;
    Converter(&Source, &Output);
    return std::string(reinterpret_cast<const char*>(Output.Memory()), static_cast<std::size_t>(Output.Size()));
}

std::string ToBinary(const std::string& Text)
{
    return Convert(Text, ObjectTextToBinary);
}

std::string ToText(const std::string& Binary)
{
    return Convert(Binary, ObjectBinaryToText);
}
} // namespace

TEST(FormText, EverySyntaxRoundTripsExactly)
{
    // Laid out exactly as ObjectBinaryToText writes, indents and CR LF included, so it can be
    // compared as a whole. Title has 67 characters and is split after 64; Data has 34 bytes and is
    // split after 32.
    const std::string Text =
        "inherited Main: TMainForm\r\n"
        "  Items.Strings = (\r\n"
        "    'first'\r\n"
        "    #1093\r\n"
        "    42\r\n"
        "    (\r\n"
        "      'nested')\r\n"
        "    True\r\n"
        "    nil)\r\n"
        "  EmptyList = ()\r\n"
        "  Data = {\r\n"
        "    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F\r\n"
        "    20FF}\r\n"
        "  NoData = {}\r\n"
        "  Anchors = [akLeft, akTop]\r\n"
        "  NoAnchors = []\r\n"
        "  Ratio = 1.5\r\n"
        "  Whole = 3.0\r\n"
        "  Tiny = -1e-300\r\n"
        "  Single = 0.25s\r\n"
        "  Money = -12345c\r\n"
        "  When = 45000.5d\r\n"
        "  Big = 9223372036854775807\r\n"
        "  Neg = -2147483648\r\n"
        "  Ref = DataModule.Source\r\n"
        "  Title = \r\n"
        "    'abcdefghabcdefghabcdefghabcdefghabcdefghabcdefghabcdefghabcdefgh' +\r\n"
        "    'ine'\r\n"
        "  Mixed = 'it'#39's'#13#10#8364\r\n"
        "  Cols = <\r\n"
        "    item\r\n"
        "      Title = 'x'\r\n"
        "    end\r\n"
        "    item\r\n"
        "    end>\r\n"
        "  NoCols = <>\r\n"
        "  inline Frame1: TFrame1 [0]\r\n"
        "    inherited Label1: TLabel\r\n"
        "      Caption = #946\r\n"
        "    end\r\n"
        "  end\r\n"
        "  object TNameless\r\n"
        "  end\r\n"
        "end\r\n";
    const std::string Binary = ToBinary(Text);
    EXPECT_EQ(ToText(Binary), Text);
    // Catches a difference in the bytes that the text would not show.
    EXPECT_EQ(ToBinary(ToText(Binary)), Binary);
}

TEST(FormText, OtherSpellingsGiveTheSameStream)
{
    // Letter case, blanks, line ends, hexadecimal, joined strings and UTF-8 must leave no trace in
    // the stream: $10 equals 16, and #$41#66 equals 'AB'.
    const std::string Canonical = ToBinary("object f: TF\r\n"
                                           "  A = 16\r\n"
                                           "  B = 'ab'\r\n"
                                           "  C = 'AB'\r\n"
                                           "  D = -1\r\n"
                                           "  E = 'w'#252\r\n"
                                           "  F = [a, b]\r\n"
                                           "end\r\n");
    EXPECT_EQ(ToBinary("OBJECT f : TF\n"
                       "  A=$10\n"
                       "  B = 'a' + 'b'\n"
                       "  C = #$41#66\n"
                       "  D = -$1\n"
                       "  E = 'w\xC3\xBC'\n"
                       "  F = [ a,b ]\n"
                       "End\n"),
              Canonical);
}

TEST(FormText, ParseErrorsNameTheLine)
{
    struct TCase {
        const char* Text;
        const char16_t* Message;
    };
    const TCase Cases[] = {
        {"thing F: TF\r\nend\r\n", u"'object' expected on line 1"},
        {"object F: TF\r\n  A = 'abc\r\nend\r\n", u"Unterminated string on line 2"},
        {"object F: TF\r\n  A = {0G}\r\nend\r\n", u"Invalid binary value on line 2"},
        {"object F: TF\r\n  A = #70000\r\nend\r\n", u"Character code out of range on line 2"},
        {"object F: TF\r\n  A = 99999999999999999999\r\nend\r\n", u"Number too large on line 2"},
        {"object F: TF\r\n  A = 'x' +\r\n  end\r\n", u"String expected on line 3"},
        {"object F: TF\r\n  A = [a b]\r\nend\r\n", u"',' expected on line 2"},
        {"object F: TF\r\nend\r\nend\r\n", u"End of text expected on line 3"},
        {"object F: TF\r\n  A = 1\r\n", u"Identifier expected on line 3"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        try {
            ToBinary(Case.Text);
            // Records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "the text must not convert";
        } catch (const EParserError& E) {
            EXPECT_EQ(E.Message(), Case.Message);
        }
    }
}

TEST(FormText, NestingIsBounded)
{
    std::string Text = "object F: TF\r\n  A = ";
    // This text nests values and the next one objects, as both count against the limit. The
    // brackets are balanced, so only the depth can be at fault.
    Text += std::string(1000, '(') + std::string(1000, ')') + "\r\nend\r\n";
    EXPECT_THROW(ToBinary(Text), EParserError);
    std::string Deep;
    for (int I = 0; I < 1000; ++I)
        Deep += "object A: TA\r\n";
    for (int I = 0; I < 1000; ++I)
        Deep += "end\r\n";
    EXPECT_THROW(ToBinary(Deep), EParserError);
}
