/*
 * Turns a Jet format picture or format name into text by translating it for the platform
 * formatter. A caller first asks JetFormatIsDatePicture which kind the picture is, then calls
 * JetFormatDate or JetFormatNumber. Names are matched on a lower-case copy and lead to a fixed
 * picture or number style; other pictures are rewritten piece by piece, with literals in quotes,
 * and handed to FormatDateTime or FormatFloat. Pictures that cannot be translated end in
 * FailPicture.
 */
#include "JetFormat.h"

#include "DateTimeText.h"
#include "FloatFormat.h"
#include "JetTokens.h"

#include <cmath>

namespace {

[[noreturn]] void FailPicture(WideStringView picture)
{
    throw Exception(u"Format picture '" + WideString(picture) + u"' is not supported");
}

// ASCII letters only; an accented letter is no letter here and so ends up as a literal.
bool IsLetter(WideChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
WideChar Lower(WideChar c) { return c >= u'A' && c <= u'Z' ? static_cast<WideChar>(c + 32) : c; }

// Appends one literal character in the platform formatter's quoting.
void AppendLiteral(WideString& out, WideChar c)
{
    // The formatter has no escape inside quotes, so a double quote is wrapped in single quotes and
    // everything else in double quotes.
    const WideChar quote = c == u'"' ? u'\'' : u'"';
    out += quote;
    out += c;
    out += quote;
}

// Copies "quoted text" or a \x escape starting at i into the platform
// formatter's quoting; false when the character at i starts neither.
bool CopyLiteral(WideStringView text, std::size_t& i, WideString& out, WideStringView whole)
{
    // Quoted text is copied with its quotes, and i moves past the closing one. The error names
    // whole, the full picture, since text may be just one section of it.
    if (text[i] == u'"') {
        const std::size_t close = text.find(u'"', i + 1);
        if (close == WideStringView::npos)
            FailPicture(whole);
        out += text.substr(i, close - i + 1);
        i = close + 1;
        return true;
    }
    if (text[i] == u'\\') {
        if (i + 1 >= text.size())
            FailPicture(whole);
        AppendLiteral(out, text[i + 1]);
        i += 2;
        return true;
    }
    return false;
}

bool StartsWith(WideStringView text, std::size_t at, const char16_t* word)
{
    // The word must be given in upper case, because only the picture's side is folded. at must not
    // exceed the length, or the unsigned subtraction would wrap.
    const WideStringView w(word);
    return text.size() - at >= w.size() && JetUpper(text.substr(at, w.size())) == w;
}

// The Jet date picture in the platform formatter's letters; every letter it
// does not know is refused, every other character kept as a literal.
WideString DatePicture(WideStringView picture)
{
    WideString out;
    for (std::size_t i = 0; i < picture.size();) {
        const WideChar c = picture[i];
        // The empty branch is intended: CopyLiteral has already appended the text and advanced i.
        // AM/PM has to be tried before the letter run below, which would refuse its A.
        if (CopyLiteral(picture, i, out, picture)) {
        } else if (c == u'/' || c == u':' || c == u' ' || c == u',' || c == u'.' || c == u'-') {
            out += c;
            ++i;
        } else if (StartsWith(picture, i, u"AM/PM")) {
            out += picture.substr(i, 5);
            i += 5;
        } else if (StartsWith(picture, i, u"AMPM")) {
            out += u"ampm";
            i += 4;
        } else if (IsLetter(c)) {
            // Takes the whole run of one letter regardless of case, since its length decides the
            // meaning: "Mmm" is a run of 3.
            std::size_t run = 1;
            while (i + run < picture.size() && Lower(picture[i + run]) == Lower(c))
                ++run;
            const WideChar l = Lower(c);
            // The lengths that pass on unchanged; "yyy" fails here and is refused below, while a
            // letter Jet gives no meaning, such as x, becomes a literal.
            const bool known = (l == u'd' && run <= 6) || (l == u'm' && run <= 4) || (l == u'y' && (run == 2 || run == 4)) ||
                               ((l == u'h' || l == u'n' || l == u's') && run <= 2);
            if (known)
                out += WideString(run, l);
            else if (l == u'c' || l == u'w' || l == u'q' || l == u'y' || l == u't' || l == u'a' || l == u'd' || l == u'm' ||
                     l == u'h' || l == u'n' || l == u's')
                FailPicture(picture);
            else
                for (std::size_t k = 0; k < run; ++k)
                    AppendLiteral(out, picture[i + k]);
            i += run;
        } else {
            AppendLiteral(out, c);
            ++i;
        }
    }
    return out;
}

struct TNumberPicture {
    WideString Picture; // in the platform formatter's syntax
    // Set by an unquoted %, and tells JetFormatNumber to multiply the value by 100.
    bool Percent = false;
};

// One section of a Jet number picture.
TNumberPicture NumberSection(WideStringView section, WideStringView whole)
{
    TNumberPicture out;
    for (std::size_t i = 0; i < section.size();) {
        const WideChar c = section[i];
        if (CopyLiteral(section, i, out.Picture, whole)) {
        } else if (c == u'0' || c == u'#' || c == u'.') {
            out.Picture += c;
            ++i;
        } else if (c == u',') {
            // A comma between digit places groups thousands; one that ends the
            // digits scales by a thousand, which is not supported.
            if (i + 1 >= section.size() || (section[i + 1] != u'0' && section[i + 1] != u'#' && section[i + 1] != u','))
                FailPicture(whole);
            out.Picture += c;
            ++i;
        } else if (c == u'%') {
            // The sign itself goes out as a quoted literal, so the formatter only prints it and
            // the scaling is left to the Percent flag.
            out.Percent = true;
            AppendLiteral(out.Picture, c);
            ++i;
        } else if ((c == u'E' || c == u'e') && i + 1 < section.size() && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            // Only E directly followed by a sign is an exponent; a lone E falls to the letter
            // branch below and is refused.
            out.Picture += u'E';
            out.Picture += section[i + 1];
            i += 2;
        } else if (IsLetter(c) || c == u'@' || c == u'&' || c == u'<' || c == u'>' || c == u'!' || c == u'*') {
            FailPicture(whole);
        } else {
            AppendLiteral(out.Picture, c);
            ++i;
        }
    }
    return out;
}

WideString Named(WideStringView picture)
{
    WideString lower;
    for (WideChar c : picture)
        lower += Lower(c);
    return lower;
}

// The named date formats but General Date, in the platform formatter's letters.
struct TNamedPicture {
    const char16_t* Name;
    const char16_t* Picture;
};
// General Date is left out because its picture depends on the value; JetFormatDate handles it.
constexpr TNamedPicture DateNames[] = {
    {u"long date", u"dddddd"}, {u"medium date", u"dd-mmm-yy"}, {u"short date", u"ddddd"},
    {u"long time", u"tt"},     {u"medium time", u"hh:nn ampm"}, {u"short time", u"hh:nn"},
};

bool IsDateName(const WideString& name)
{
    if (name == u"general date")
        return true;
    for (const auto& n : DateNames)
        if (name == n.Name)
            return true;
    return false;
}

WideString YesNo(double value, const char16_t* yes, const char16_t* no) { return value != 0 ? yes : no; }

} // namespace

bool JetFormatIsDatePicture(WideStringView Picture)
{
    const WideString name = Named(Picture);
    // Names come first, since a scan of their letters says nothing about their kind.
    if (IsDateName(name))
        return true;
    for (std::size_t i = 0; i < Picture.size(); ++i) {
        const WideChar c = Picture[i];
        if (c == u'"') {
            const std::size_t close = Picture.find(u'"', i + 1);
            if (close == WideStringView::npos)
                return false;
            i = close;
        } else if (c == u'\\') {
            // Skips the escaped character, so that "\d0" counts as a number picture.
            ++i;
        } else if (c == u'0' || c == u'#' || c == u'%') {
            // The first telling character outside literals decides: a digit place means a number,
            // a letter means a date. E is passed over because it may belong to an exponent.
            return false;
        } else if (IsLetter(c) && Lower(c) != u'e') {
            // A number name gets this far on its first letter, so it is excluded here; "general
            // number" is caught by the word number.
            return name.find(u"number") == WideString::npos && name != u"currency" && name != u"fixed" &&
                   name != u"standard" && name != u"percent" && name != u"scientific" && name != u"yes/no" &&
                   name != u"true/false" && name != u"on/off";
        }
    }
    return false;
}

WideString JetFormatDate(TDateTime Value, WideStringView Picture, const TFormatSettings& Settings)
{
    const WideString name = Named(Picture);
    // Day 0 counts as no date: 0.25 prints only the time, 36526.0 only the date and 36526.25 both.
    // A value of 0 prints the time.
    const bool hasDate = std::trunc(Value) != 0, hasTime = Value != std::trunc(Value);
    if (name == u"general date")
        return FormatDateTime(hasDate && hasTime ? u"ddddd tt" : hasDate ? u"ddddd" : u"tt", Value, Settings);
    for (const auto& n : DateNames)
        if (name == n.Name)
            return FormatDateTime(n.Picture, Value, Settings);
    return FormatDateTime(DatePicture(Picture), Value, Settings);
}

WideString JetFormatNumber(double Value, WideStringView Picture, const TFormatSettings& Settings)
{
    const WideString name = Named(Picture);
    if (name == u"general number")
        return FloatToStr(Value, Settings);
    if (name == u"currency")
        return FloatToStrF(Value, ffCurrency, 18, Settings.CurrencyDecimals, Settings);
    if (name == u"fixed")
        return FloatToStrF(Value, ffFixed, 18, 2, Settings);
    if (name == u"standard")
        return FloatToStrF(Value, ffNumber, 18, 2, Settings);
    // 0.256 becomes 25.60%, with the locale's decimal separator.
    if (name == u"percent")
        return FloatToStrF(Value * 100, ffFixed, 18, 2, Settings) + u"%";
    if (name == u"scientific")
        return FloatToStrF(Value, ffExponent, 3, 2, Settings);
    if (name == u"yes/no")
        return YesNo(Value, u"Yes", u"No");
    if (name == u"true/false")
        return YesNo(Value, u"True", u"False");
    if (name == u"on/off")
        return YesNo(Value, u"On", u"Off");
    // Sections outside quotes: positive;negative;zero.
    std::vector<WideStringView> sections;
    std::size_t start = 0;
    // Runs one step past the last character, so that the final section is pushed by the same
    // branch as the others; an empty picture gives one empty section.
    for (std::size_t i = 0; i <= Picture.size(); ++i) {
        if (i < Picture.size() && Picture[i] == u'"') {
            const std::size_t close = Picture.find(u'"', i + 1);
            // An unclosed quote moves to the end of the picture, and NumberSection then refuses
            // it.
            i = close == WideStringView::npos ? Picture.size() - 1 : close;
        } else if (i < Picture.size() && Picture[i] == u'\\') {
            ++i;
        } else if (i == Picture.size() || Picture[i] == u';') {
            sections.push_back(Picture.substr(start, i - start));
            start = i + 1;
        }
    }
    if (sections.size() > 3)
        FailPicture(Picture);
    WideString picture;
    std::vector<TNumberPicture> parts;
    // Every section is translated, even one this value does not use, so an unsupported picture
    // fails for any value.
    for (std::size_t k = 0; k < sections.size(); ++k) {
        parts.push_back(NumberSection(sections[k], Picture));
        picture += (k ? u";" : u"") + parts.back().Picture;
    }
    // A negative value uses the second section if there is one, zero the third if there is one,
    // and everything else the first. With "0;(0);-" the value -5 takes index 1 and 0 takes index
    // 2.
    const std::size_t used = Value < 0 && parts.size() > 1 ? 1 : Value == 0 && parts.size() > 2 ? 2 : 0;
    // The formatter gets all sections and picks one by the value's sign itself; used serves to
    // decide on the scaling by 100.
    return FormatFloat(picture, parts[used].Percent ? Value * 100 : Value, Settings);
}
