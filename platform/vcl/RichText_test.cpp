#include "RichText.h"

#include "CodePages.h"

#include <gtest/gtest.h>

#include <ostream>

// Documents print as their RTF, so that a failure shows what differs.
void PrintTo(const TRichDocument& Document, std::ostream* Out)
{
    *Out << WideToSystemBytes(WriteRichDocument(Document));
}

TEST(RichText, ADocumentReadsAsTheTextTheRichEditShows)
{
    struct Case {
        const char* Name;
        WideString Rtf;
        WideString Text;
    };
    const Case cases[] = {
        {"word processor document with font and colour tables",
         uR"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\froman\fprq2\fcharset0 Times New Roman;}}
{\colortbl ;\red255\green0\blue0;}
{\*\generator Msftedit 5.41.21.2510;}\viewkind4\uc1\pard\f0\fs20 Dear \cf1\b John\cf0\b0 ,\par
Thank you \i so\i0  much.\par
}
)",
         u"Dear John,\r\nThank you so much."},
        {"byte through the default code page", uR"({\rtf1 caf\'e9 \'80})", u"caf\u00E9 \u20AC"},
        {"byte through the document's code page", uR"({\rtf1\ansi\ansicpg1251 \'c0\'e1})", u"\u0410\u0431"},
        {"byte through the font's character set",
         uR"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial CYR;}}\f1\'c0{\f0\'c0}\'c0\plain\'c0})",
         u"\u0410\u00C0\u0410\u00C0"},
        {"double-byte characters read whole", uR"({\rtf1\ansi\ansicpg932 \'82\'a0\'82\'a2})", u"\u3042\u3044"},
        {"UTF-8 document", uR"({\urtf1 \'e2\'82\'ac})", u"\u20AC"},
        {"unicode with its replacement skipped", uR"({\rtf1 \u8364?5})", u"\u20AC" u"5"},
        {"replacement may be an escaped byte", uR"({\rtf1 \u233\'e9x})", u"\u00E9x"},
        {"uc sets the replacement count", uR"({\rtf1\uc2 \u8364??x\uc0 \u8364 y})", u"\u20ACx\u20ACy"},
        {"a brace ends the skipping", uR"({\rtf1\uc3 \u8364{?}a})", u"\u20AC?a"},
        {"negative unicode counts from 65536", uR"({\rtf1 \u-3913?})", u"\uF0B7"},
        {"surrogate pairs", uR"({\rtf1 \u-10179?\u-8704?})", u"\U0001F600"},
        {"escapes", uR"({\rtf1 a\\b\{c\}})", u"a\\b{c}"},
        {"special characters", uR"({\rtf1 a\~b\-c\_d\tab e\emdash\ldblquote q\rdblquote})",
         u"a\u00A0b\u00ADc\u2011d\te\u2014\u201Cq\u201D"},
        {"line and paragraph breaks", uR"({\rtf1 a\line b\par c\
d})",
         u"a\r\nb\r\nc\r\nd"},
        {"the document's own line breaks are not text", u"{\\rtf1 a\r\nb\tc}", u"ab\tc"},
        {"only the last paragraph break is the end mark", uR"({\rtf1 a\par\par})", u"a\r\n"},
        {"a line break at the end stays", uR"({\rtf1 a\line})", u"a\r\n"},
        {"nested ignorable groups", uR"({\rtf1 a{\*\unknown b{c}{\d e}}f})", u"af"},
        {"information, pictures, headers",
         uR"({\rtf1 a{\info{\title T}{\author A}}b{\pict\pngblip{\*\blipuid 00}89504e}c{\header H}d})", u"abcd"},
        {"field shows its result", uR"({\rtf1 {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt click}} here})",
         u"click here"},
        {"binary data may hold braces", uR"({\rtf1 a{\pict\bin3 }{}b}c})", u"ac"},
        {"tables: cells and rows", uR"({\rtf1 \trowd a\cell b\cell\row c})", u"a\tb\t\r\nc"},
        {"unknown words and huge parameters", uR"({\rtf1 \zzz a\fs99999999999999 b\uc99999999999 \u99 cde})", u"abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRichText(c.Rtf), c.Text) << c.Name;
}

TEST(RichText, BrokenDocumentsGiveWhatWasRead)
{
    struct Case {
        const char* Name;
        WideString Rtf;
        WideString Text;
    };
    const Case cases[] = {
        {"unclosed group", uR"({\rtf1 abc)", u"abc"},
        {"unclosed inner group", uR"({\rtf1 a{\b b)", u"ab"},
        {"text after the document", uR"({\rtf1 a}}b{c})", u"a"},
        {"ends in a backslash", uR"({\rtf1 a\)", u"a"},
        {"an escaped byte needs two hex digits", uR"({\rtf1 a\'zz\'e)", u"azze"},
        {"ends in a unicode word", uR"({\rtf1 a\u)", u"a"},
        {"binary longer than the input", uR"({\rtf1 a\bin99 b)", u"a"},
        {"half a double-byte character", uR"({\rtf1\ansicpg932 a\'82)", u"a\uFFFD"},
        {"unknown code page", uR"({\rtf1\ansicpg99999 \'e9})", u"\u00E9"},
        {"no NUL in the text", uR"({\rtf1 a\'00b\u0?c})", u"abc"},
        {"empty", u"", u""},
        {"a closing brace first", u"}{\\rtf1 a}", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRichText(c.Rtf), c.Text) << c.Name;

    // Nesting as deep as the input is long uses no call stack.
    WideString deep = u"{\\rtf1 x";
    deep.append(200000, u'{');
    deep += u"y";
    EXPECT_EQ(ReadRichText(deep), u"xy");
}

namespace {
TRichCharFormat Plain()
{
    return {};
}

TRichCharFormat Bold()
{
    TRichCharFormat format;
    format.Bold = true;
    return format;
}

// A note as the suite stores them: a bold heading, a bullet list, a link
// and text in scripts outside the code page.
TRichDocument SampleNote()
{
    TRichDocument note;
    TRichParagraph heading;
    heading.Format.Alignment = TRichAlignment::Center;
    TRichCharFormat title = Bold();
    title.FontName = u"DejaVu Sans";
    title.SizeHalfPoints = 28;
    title.Color = 0x0000C0;
    heading.Append(u"Visit of 3 May", title);
    note.Paragraphs.push_back(heading);
    for (const WideString& item : {WideString(u"Иван Петров, Москва"), WideString(u"王小明 (北京)")}) {
        TRichParagraph bullet;
        bullet.Format.Bullet = true;
        bullet.Format.LeftIndent = 720;
        bullet.Format.FirstIndent = -360;
        bullet.Append(item, Plain());
        note.Paragraphs.push_back(bullet);
    }
    TRichParagraph last;
    TRichCharFormat link;
    link.Underline = true;
    link.Link = u"https://example.org/gifts?id=7";
    TRichCharFormat mixed;
    mixed.Italic = true;
    mixed.StrikeOut = true;
    last.Format.Alignment = TRichAlignment::Justify;
    last.Format.RightIndent = 144;
    last.Append(u"See ", Plain());
    last.Append(u"the gift page", link);
    last.Append(u"\ttab, \\ {braces} caf\u00E9\u000Bnext line", mixed);
    note.Paragraphs.push_back(last);
    note.Paragraphs.push_back(TRichParagraph()); // an empty last paragraph
    return note;
}
} // namespace

TEST(RichText, ANoteWrittenAndReadBackKeepsItsTextAndFormatting)
{
    const TRichDocument note = SampleNote();
    const WideString rtf = WriteRichDocument(note);
    EXPECT_EQ(rtf.rfind(u"{\\rtf1", 0), 0u);
    for (const WideChar c : rtf)
        ASSERT_LT(c, 0x80) << "RTF is ASCII";
    // Cyrillic and CJK are outside code page 1252; é is in it.
    EXPECT_NE(rtf.find(u"\\u1048?"), WideString::npos);
    EXPECT_NE(rtf.find(u"\\u29579?"), WideString::npos);
    EXPECT_NE(rtf.find(u"caf\\'e9"), WideString::npos);
    EXPECT_EQ(ReadRichDocument(rtf), note);
    EXPECT_EQ(ReadRichText(rtf), u"Visit of 3 May\r\nИван Петров, Москва\r\n王小明 (北京)\r\n"
                                 u"See the gift page\ttab, \\ {braces} café\r\nnext line\r\n");

    // In a code page that holds Cyrillic the letters are bytes of it.
    const WideString cyrillic = WriteRichDocument(note, 1251);
    EXPECT_NE(cyrillic.find(u"\\'c8"), WideString::npos);
    EXPECT_NE(cyrillic.find(u"\\fcharset204"), WideString::npos);
    EXPECT_EQ(ReadRichDocument(cyrillic), note);
}

TEST(RichText, FormattingOfOutsideDocumentsIsRead)
{
    const WideString rtf =
        uR"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman{\*\panose 0}Times New Roman ;}})"
        uR"({\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})"
        uR"(\pard\qr\li100 a\b b\b0\i c\i0\ul d\ulnone\strike e\strike0\f1\fs28\cf2 f\plain g\par)"
        uR"({\pntext\f0\'B7\tab}{\*\pn\pnlvlblt\pnf0{\pntxtb\'B7}}\fi-200 h\par\pard )"
        uR"({\field{\*\fldinst{ HYPERLINK "http://a.example/x y" \\o "tip"}}{\fldrslt{\cf1 link}}} after})";
    const TRichDocument document = ReadRichDocument(rtf);
    ASSERT_EQ(document.Paragraphs.size(), 3u);
    const TRichParagraph& first = document.Paragraphs[0];
    EXPECT_EQ(first.Format.Alignment, TRichAlignment::Right);
    EXPECT_EQ(first.Format.LeftIndent, 100);
    ASSERT_EQ(first.Runs.size(), 7u);
    EXPECT_TRUE(first.Runs[1].Format.Bold);
    EXPECT_TRUE(first.Runs[2].Format.Italic);
    EXPECT_TRUE(first.Runs[3].Format.Underline);
    EXPECT_TRUE(first.Runs[4].Format.StrikeOut);
    EXPECT_EQ(first.Runs[5].Format.FontName, u"Times New Roman");
    EXPECT_EQ(first.Runs[5].Format.SizeHalfPoints, 28);
    EXPECT_EQ(first.Runs[5].Format.Color, 0xFF0000);
    EXPECT_EQ(first.Runs[6].Format, Plain());
    const TRichParagraph& second = document.Paragraphs[1];
    EXPECT_TRUE(second.Format.Bullet);
    EXPECT_EQ(second.Format.FirstIndent, -200);
    EXPECT_EQ(second.Format.LeftIndent, 100) << "paragraph formatting holds until \\pard";
    const TRichParagraph& third = document.Paragraphs[2];
    EXPECT_EQ(third.Format, TRichParaFormat());
    ASSERT_EQ(third.Runs.size(), 2u);
    EXPECT_EQ(third.Runs[0].Text, u"link");
    EXPECT_EQ(third.Runs[0].Format.Link, u"http://a.example/x y");
    EXPECT_EQ(third.Runs[0].Format.Color, 0x0000FF);
    EXPECT_EQ(third.Runs[1].Format, Plain());
}

TEST(RichText, OutsideDocumentsAreBounded)
{
    // Groups beyond the deepest kept share its state: the text still shows.
    WideString deep = u"{\\rtf1 a";
    for (int i = 0; i < 1000; ++i)
        deep += u"{\\b ";
    deep += u"x";
    deep.append(1000, u'}');
    deep += u"b}";
    const TRichDocument document = ReadRichDocument(deep);
    EXPECT_EQ(document.PlainText(), u"axb");

    // Huge tables, names and instructions are cut.
    WideString big = u"{\\rtf1{\\fonttbl";
    for (int i = 0; i < 3000; ++i) {
        const std::string number = std::to_string(i);
        big += u"{\\f" + WideString(number.begin(), number.end()) + u" F;}";
    }
    big += u"{\\f5000 " + WideString(5000, u'n') + u";}}";
    big += u"{\\field{\\*\\fldinst HYPERLINK \"" + WideString(5000, u'u') + u"\"}{\\fldrslt L}}";
    big += u"\\f5000 x}";
    const TRichDocument bounded = ReadRichDocument(big);
    ASSERT_EQ(bounded.Paragraphs.size(), 1u);
    ASSERT_EQ(bounded.Paragraphs[0].Runs.size(), 2u);
    EXPECT_LE(bounded.Paragraphs[0].Runs[0].Format.Link.size(), 1024u);
    EXPECT_EQ(bounded.Paragraphs[0].Runs[1].Format.FontName, u"") << "no room left for font 5000";
    EXPECT_EQ(ReadRichDocument(WriteRichDocument(bounded)), bounded);
}
