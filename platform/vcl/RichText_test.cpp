#include "RichText.h"

#include <gtest/gtest.h>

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
