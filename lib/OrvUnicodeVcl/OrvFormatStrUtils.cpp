/*
 * Takes format strings apart into their specifiers in order to give them explicit argument
 * indexes, compare the arguments two strings expect, or fill in the floating-point ones ahead of
 * time. TFormatStrParser copies the text to a buffer as its cursor moves and writes an index into
 * a specifier that has none. Callers alternate CopyToNextPercent and ParseFormatSpecifier, and
 * clear the buffer where they want a specifier on its own. The type functions work on the
 * specifier list that GetFormatArgs fills.
 */
#include "OrvFormatStrUtils.h"

#include "IntegerText.h"
#include "OrvSysUtils.h"

namespace {

constexpr int MaxDigits = 6;

bool IsDigit(WideChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsTypeLetter(WideChar c)
{
    return c != 0 && WideStringView(u"duxefgmnpsDUXEFGMNPS").find(c) != WideStringView::npos;
}

[[noreturn]] void ArgumentTypesDiffer(int Index, const WideString& Text1, const WideString& Text2)
{
    throw EOrvGeneralError(
        Format(u"Argument types for index %d do not match. (%s <> %s)", {Index, Text1, Text2}));
}

} // namespace

TFormatStrParser::TFormatStrParser(const WideString& Format) : FFormat(Format) {}

// True leaves the cursor on a percent sign; false means the end was reached and the rest of the
// text is in the buffer.
bool TFormatStrParser::CopyToNextPercent()
{
    while (FCursor < FFormat.size() && Current() != u'%')
        Consume();
    return FCursor < FFormat.size();
}

void TFormatStrParser::Consume()
{
    FParsed.AddChar(FFormat[FCursor++]);
}

void TFormatStrParser::Invalid() const
{
    throw EOrvGeneralError(u"Invalid Format Specifier: " + FParsed.Value() + FFormat.substr(FCursor));
}

bool TFormatStrParser::ConsumeDigits()
{
    int digits = 0;
    while (IsDigit(Current())) {
        if (++digits > MaxDigits)
            Invalid();
        Consume();
    }
    return digits > 0;
}

void TFormatStrParser::TakeImplicitArgument()
{
    // A star takes an argument of its own, so it counts like a specifier without an index: %*d
    // takes two.
    ++FLastIndex;
    ++FImplicitCount;
}

bool TFormatStrParser::ParseFormatSpecifier()
{
    Consume(); // the "%"
    // A lone percent sign at the end of the text is kept as text, not refused.
    if (FCursor == FFormat.size())
        return false;
    if (Current() == u' ' || Current() == u'%') {
        Consume();
        return false;
    }
    // An index: at most 6 digits followed by ":", looked at without consuming.
    std::size_t end = FCursor;
    // The look-ahead stops after 6 digits. In %1234567:d it ends on the 7 and not on a colon, so
    // the specifier counts as implicit and ConsumeDigits then raises on the seventh digit.
    while (end < FFormat.size() && IsDigit(FFormat[end]) && end - FCursor < MaxDigits)
        ++end;
    if (end > FCursor && end < FFormat.size() && FFormat[end] == u':') {
        ++FExplicitCount;
        // The highest index so far is kept, not the latest: in %3:s %1:s %s the last specifier
        // becomes %4:s.
        FLastIndex = std::max(FLastIndex, static_cast<int>(StrToInt(FFormat.substr(FCursor, end - FCursor))));
    } else {
        TakeImplicitArgument();
        FParsed.AddString(IntToStr(FLastIndex) + u":");
    }
    // The index (for an implicit specifier: the width) or a "*".
    if (Current() == u'*') {
        Consume();
        if (Current() == u':')
            Consume();
        TakeImplicitArgument();
    } else if (ConsumeDigits() && Current() == u':') {
        Consume();
    }
    if (Current() == u'-')
        Consume();
    if (Current() == u'*') {
        Consume();
        TakeImplicitArgument();
    } else {
        ConsumeDigits();
    }
    if (Current() == u'.') {
        Consume();
        // A width may be left out, but a point must be followed by digits or a star: %.f raises.
        if (Current() == u'*') {
            Consume();
            TakeImplicitArgument();
        } else if (!ConsumeDigits()) {
            Invalid();
        }
    }
    if (!IsTypeLetter(Current()))
        Invalid();
    Consume();
    return true;
}

WideString GetCanonicalFormatStr(const WideString& Format)
{
    TFormatStrParser parser(Format);
    while (parser.CopyToNextPercent())
        parser.ParseFormatSpecifier();
    // Text with one implicit specifier, or with explicit ones only, is returned as it came. Mixed
    // text is rewritten: %1:s %s becomes %1:s %2:s. As a star counts as an argument, %*d is
    // rewritten too.
    const bool oneImplicit = parser.ExplicitCount() == 0 && parser.ImplicitCount() == 1;
    const bool allExplicit = parser.ExplicitCount() > 0 && parser.ImplicitCount() == 0;
    return oneImplicit || allExplicit ? Format : parser.ParsedText();
}

void GetFormatArgs(const WideString& Format, TOrvStrings* List)
{
    List->Clear();
    TFormatStrParser parser(Format);
    while (parser.CopyToNextPercent()) {
        parser.ClearParsedText();
        if (parser.ParseFormatSpecifier())
            List->Add(parser.ParsedText());
    }
}

int GetFormatSpecifierType(const WideString& Specifier)
{
    const WideChar last = Specifier.empty() ? WideChar(0) : Specifier.back();
    switch (last) {
    case u'd': case u'D': case u'u': case u'U': case u'x': case u'X':
        return fatInteger;
    case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'm': case u'M': case u'n': case u'N':
        return fatFloat;
    case u'p': case u'P':
        return fatPointer;
    case u's': case u'S':
        return fatString;
    default:
        throw EOrvInternalError(u"Internal Error: Unexpected format type (" +
                                (last ? WideString(1, last) : WideString()) + u")");
    }
}

int GetExplicitIndex(const WideString& Specifier)
{
    const std::size_t colon = Specifier.find(u':');
    if (colon == WideString::npos)
        return -1;
    // For %12:s the colon is at 3, and the two characters from 1 on give 12.
    return StrToInt(Specifier.substr(1, colon - 1));
}

namespace {

// The index of each specifier: its explicit one, else the previous + 1.
std::vector<int> SpecifierIndexes(TOrvStrings* Specifiers)
{
    std::vector<int> indexes;
    int index = -1;
    for (int i = 0; i < Specifiers->Count(); ++i) {
        const int explicitIndex = GetExplicitIndex(Specifiers->Strings(i));
        index = explicitIndex >= 0 ? explicitIndex : index + 1;
        indexes.push_back(index);
    }
    return indexes;
}

} // namespace

int GetMaxIndex(TOrvStrings* Specifiers)
{
    int highest = -1;
    for (int index : SpecifierIndexes(Specifiers))
        highest = std::max(highest, index);
    return highest;
}

void UpdateTypeList(TOrvStrings* Specifiers, std::vector<TFormatArgEntry>& Types)
{
    // The size is the highest index plus one, not the number of specifiers; an index that no
    // specifier uses keeps its default entry.
    Types.assign(static_cast<std::size_t>(GetMaxIndex(Specifiers) + 1), TFormatArgEntry());
    const std::vector<int> indexes = SpecifierIndexes(Specifiers);
    for (int i = 0; i < Specifiers->Count(); ++i) {
        const WideString text = Specifiers->Strings(i);
        const int typeCode = GetFormatSpecifierType(text);
        TFormatArgEntry& entry = Types[indexes[i]];
        // An argument may be used twice if the types agree: %0:d %0:x passes, %0:d %0:s raises.
        if (!entry.Text.empty() && entry.TypeCode != typeCode)
            ArgumentTypesDiffer(indexes[i], entry.Text, text);
        entry = {text, typeCode};
    }
}

void CompareFormatStrings(const WideString& Format1, const WideString& Format2)
{
    TOrvStringList specifiers1;
    TOrvStringList specifiers2;
    GetFormatArgs(Format1, &specifiers1);
    GetFormatArgs(Format2, &specifiers2);
    std::vector<TFormatArgEntry> types1;
    std::vector<TFormatArgEntry> types2;
    UpdateTypeList(&specifiers1, types1);
    UpdateTypeList(&specifiers2, types2);
    // Order and repetition do not matter: %0:s %1:d matches %1:d %0:s, and %0:s %0:s matches %0:s.
    if (types1.size() != types2.size())
        throw EOrvGeneralError(u"Number of format specifiers do not match.");
    for (std::size_t i = 0; i < types1.size(); ++i)
        if (types1[i].TypeCode != types2[i].TypeCode)
            ArgumentTypesDiffer(static_cast<int>(i), types1[i].Text, types2[i].Text);
}

WideString ReplaceFloatingArgumentsInFormatString(const WideString& Format, TVarRecs Args,
                                                  const TFormatSettings* Settings)
{
    const TFormatSettings& settings = Settings ? *Settings : FormatSettings;
    TFormatStrParser parser(Format);
    WideString result;
    while (parser.CopyToNextPercent()) {
        result += parser.ParsedText();
        parser.ClearParsedText();
        const bool isSpecifier = parser.ParseFormatSpecifier();
        const WideString specifier = parser.ParsedText();
        parser.ClearParsedText();
        if (!isSpecifier || GetFormatSpecifierType(specifier) != fatFloat) {
            // The specifier goes out with its index, so it still finds its argument once earlier
            // ones are plain text: %1:.1f %s leaves %2:s for the second. A doubled percent sign
            // stays doubled for the formatter that runs next.
            result += specifier;
            continue;
        }
        // Formatted straight into UTF-16, so a currency symbol or separator
        // outside the system code page survives; a "%" in it is doubled so
        // that the formatter that runs next writes it as it stands.
        for (WideChar c : ::Format(specifier, Args, settings)) {
            result.push_back(c);
            if (c == u'%')
                result.push_back(u'%');
        }
    }
    // The search for a "%" has copied the rest of the text.
    return result + parser.ParsedText();
}
