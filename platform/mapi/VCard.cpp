// The vCard codec (see VCard.h).
#include "VCard.h"

#include "CodePages.h"
#include "UnicodeText.h"

#include <algorithm>
#include <cctype>

namespace {

// The cast to unsigned char matters here, in Lower and in SameText: std::toupper is undefined for
// negative arguments other than EOF, and a UTF-8 byte such as 0xC3 is negative where char is
// signed.
std::string Upper(std::string_view Text)
{
    std::string Result(Text);
    for (char& C : Result)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return Result;
}

std::string Lower(std::string_view Text)
{
    std::string Result(Text);
    for (char& C : Result)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Result;
}

// The sizes are compared first because std::equal takes its length from A alone and would read
// past the end of a shorter B.
bool SameText(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return std::toupper(static_cast<unsigned char>(X)) == std::toupper(static_cast<unsigned char>(Y));
           });
}

// Being noreturn, it can stand as a bare statement after a failed check, and the code behind it
// may rely on the check having passed. The text goes through AsciiToWide, so keep it ASCII.
[[noreturn]] void Damaged(const char* What)
{
    throw EVCardError(u"Damaged vCard: " + AsciiToWide(What));
}

// Any other character ends a name. ParseContentLine then accepts only its own delimiters, so
// "X_Y:1" stops at the underscore and is refused as a line without a value.
bool IsNameChar(char C)
{
    return std::isalnum(static_cast<unsigned char>(C)) || C == '-';
}

// Physical lines joined into logical ones: a line that begins with a blank
// continues the one before; a quoted-printable line ending in "=" continues
// into the next (the 2.1 soft line break).
std::vector<std::string> UnfoldLines(std::string_view Text)
{
    std::vector<std::string> Lines;
    std::size_t Pos = 0;
    bool SoftBreak = false;
    while (Pos < Text.size()) {
        std::size_t End = Text.find('\n', Pos);
        if (End == std::string_view::npos)
            End = Text.size();
        std::string_view Line = Text.substr(Pos, End - Pos);
        if (!Line.empty() && Line.back() == '\r')
            Line.remove_suffix(1);
        Pos = End + 1;
        // An open soft break is tested before the leading blank, because a blank at the start of
        // such a line is text: a value "a=" followed by the line " b" becomes "a b", with the "="
        // taken off.
        if (SoftBreak && !Lines.empty()) {
            Lines.back().pop_back();
            Lines.back() += Line;
        } else if (!Line.empty() && (Line[0] == ' ' || Line[0] == '\t')) {
            if (Lines.empty())
                Damaged("continuation before the first line");
            // Exactly one blank goes, the one that AppendFolded puts in; a second one belongs to
            // the value.
            Lines.back() += Line.substr(1);
        } else if (!Line.empty()) {
            Lines.emplace_back(Line);
        }
        // Worked out afresh on the joined line, so a value can run over several soft breaks. Only
        // the part before the first colon is searched: a value that merely mentions the encoding
        // does not count, and a line with no such parameter may end in "=" without swallowing the
        // next one.
        SoftBreak = false;
        if (!Lines.empty()) {
            const std::string& Last = Lines.back();
            const std::size_t Colon = Last.find(':');
            SoftBreak = Colon != std::string::npos && Last.back() == '=' &&
                        Upper(std::string_view(Last).substr(0, Colon)).find(";ENCODING=QUOTED-PRINTABLE") !=
                            std::string::npos;
        }
    }
    return Lines;
}

// Parameter values use RFC 6868's caret escapes. A carriage return cannot be
// part of one (a line break is "^n"): a stray one is dropped, as the writer
// drops it, so a value reads the same before and after a rewrite.
std::string CaretDecode(std::string_view Text)
{
    std::string Result;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\r')
            continue;
        // Both characters of an escape are consumed together, so "^^n" gives a caret and the
        // letter n, not a line break. A caret before another character, or at the very end, stays
        // as it is.
        if (Text[I] == '^' && I + 1 < Text.size()) {
            const char Next = Text[I + 1];
            if (Next == 'n' || Next == 'N') {
                Result += '\n';
                ++I;
                continue;
            }
            if (Next == '\'' || Next == '^') {
                Result += Next == '\'' ? '"' : '^';
                ++I;
                continue;
            }
        }
        Result += Text[I];
    }
    return Result;
}

// The counterpart of CaretDecode. Doubling the caret lets a literal "^n" survive: it is written
// "^^n" and read back as the same two characters. With quotes turned into "^'", WriteVCard can put
// the result between quotes.
std::string CaretEncode(std::string_view Text)
{
    std::string Result;
    for (char C : Text) {
        if (C == '^')
            Result += "^^";
        else if (C == '\n')
            Result += "^n";
        else if (C == '"')
            Result += "^'";
        else if (C != '\r')
            Result += C;
    }
    return Result;
}

// Pos moves once from left to right over the line. "item1.tel;TYPE=home,work:+1;2" gives the group
// "item1", the name "TEL", one parameter TYPE with two values, and the value "+1;2". The value is
// kept raw: encodings are left to NormaliseEncoding and backslash escapes to VCardUnescape.
TVCardProperty ParseContentLine(std::string_view Line)
{
    TVCardProperty Property;
    std::size_t Pos = 0;
    while (Pos < Line.size() && IsNameChar(Line[Pos]))
        ++Pos;
    if (Pos == 0)
        Damaged("a line without a property name");
    // Only the dot shows that the name just read was a group; the property name then follows it.
    if (Pos < Line.size() && Line[Pos] == '.') {
        Property.Group = std::string(Line.substr(0, Pos));
        const std::size_t Start = ++Pos;
        while (Pos < Line.size() && IsNameChar(Line[Pos]))
            ++Pos;
        if (Pos == Start)
            Damaged("a group without a property name");
        Property.Name = Upper(Line.substr(Start, Pos - Start));
    } else {
        Property.Name = Upper(Line.substr(0, Pos));
    }
    while (Pos < Line.size() && Line[Pos] == ';') {
        ++Pos;
        const std::size_t Start = Pos;
        while (Pos < Line.size() && IsNameChar(Line[Pos]))
            ++Pos;
        if (Pos == Start)
            Damaged("an empty parameter name");
        TVCardParam Param;
        Param.Name = Upper(Line.substr(Start, Pos - Start));
        if (Pos < Line.size() && Line[Pos] == '=') {
            // The first turn steps over "=", later ones over a comma. The body runs at least once,
            // so "TYPE=:" gives one empty value rather than none.
            do {
                ++Pos;
                std::string Value;
                if (Pos < Line.size() && Line[Pos] == '"') {
                    // Colons, semicolons and commas are plain text up to the closing quote. It is
                    // looked for before CaretDecode runs, since that can put quotes into the
                    // value.
                    const std::size_t Close = Line.find('"', Pos + 1);
                    if (Close == std::string_view::npos)
                        Damaged("an unterminated quoted parameter");
                    Value = CaretDecode(Line.substr(Pos + 1, Close - Pos - 1));
                    Pos = Close + 1;
                } else {
                    const std::size_t ValueStart = Pos;
                    while (Pos < Line.size() && Line[Pos] != ',' && Line[Pos] != ';' && Line[Pos] != ':')
                        ++Pos;
                    Value = CaretDecode(Line.substr(ValueStart, Pos - ValueStart));
                }
                Param.Values.push_back(std::move(Value));
            } while (Pos < Line.size() && Line[Pos] == ',');
        } else {
            // A 3.0 bare parameter ("TEL;HOME:") is a type.
            Param.Values.push_back(Param.Name);
            // The name has to be copied into Values before it is overwritten here.
            Param.Name = "TYPE";
        }
        Property.Params.push_back(std::move(Param));
    }
    // Text left over after a closing quote, as in X="a"b:1, is refused here too.
    if (Pos >= Line.size() || Line[Pos] != ':')
        Damaged("a line without a value");
    Property.Value = std::string(Line.substr(Pos + 1));
    return Property;
}

int HexDigit(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

// Works on bytes, which are still in the property's own character set afterwards: "=E9" gives 14 *
// 16 + 9 = 233. An "=" without two hex digits behind it stays as text.
std::string QuotedPrintableDecode(std::string_view Text)
{
    std::string Result;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '=' && I + 2 < Text.size() && HexDigit(Text[I + 1]) >= 0 && HexDigit(Text[I + 2]) >= 0) {
            Result += static_cast<char>(HexDigit(Text[I + 1]) * 16 + HexDigit(Text[I + 2]));
            I += 2;
        } else if (Text[I] == '=' && I + 1 == Text.size()) {
            // A closing "=" is a soft break with no line after it and adds nothing to the value.
            break;
        } else {
            Result += Text[I];
        }
    }
    return Result;
}

// Latin-1 bytes are the first 256 code points; no code page table is needed.
constexpr Cardinal Latin1 = 28591;

// The result 65001 tells NormaliseEncoding that the bytes need no conversion; ASCII qualifies
// because it is a subset of UTF-8.
Cardinal CodePageOfCharset(std::string_view Charset)
{
    const std::string Name = Upper(Charset);
    if (Name == "UTF-8" || Name == "US-ASCII")
        return 65001;
    if (Name == "ISO-8859-1" || Name == "LATIN1")
        return Latin1;
    for (const char* Prefix : {"WINDOWS-", "CP"})
        if (Name.rfind(Prefix, 0) == 0) {
            // "WINDOWS-1252" leaves "1252". At most five digits are let through, which keeps
            // std::stoul within range. A number that fails these checks, or is not supported, ends
            // in the exception below.
            const std::string Number = Name.substr(std::string_view(Prefix).size());
            if (!Number.empty() && Number.size() <= 5 &&
                std::all_of(Number.begin(), Number.end(), [](char C) { return C >= '0' && C <= '9'; }))
                if (IsCodePageSupported(static_cast<Cardinal>(std::stoul(Number))))
                    return static_cast<Cardinal>(std::stoul(Number));
        }
    throw EVCardError(u"Damaged vCard: unknown character set " + Utf8ToUtf16(Name));
}

// Converts to UTF-16 and back and compares; a text that does not return byte for byte is refused.
bool IsValidUtf8(std::string_view Text)
{
    return Utf16ToUtf8(Utf8ToUtf16(Text)) == Text;
}

// Brings a 2.1 or 3.0 value to plain UTF-8: decodes quoted-printable, converts
// from a named character set, and drops the parameters that said so.
void NormaliseEncoding(TVCardProperty& Property)
{
    // Quoted-printable is undone first because the character set describes the decoded bytes. With
    // ISO-8859-1, "caf=E9" becomes the byte E9, then the code point U+00E9, then the UTF-8 bytes
    // C3 A9. The property keeps its old value until the end, and for good when neither parameter
    // applies.
    std::string Bytes = Property.Value;
    bool Changed = false;
    if (const TVCardParam* Encoding = Property.FindParam("ENCODING");
        Encoding && !Encoding->Values.empty() && SameText(Encoding->Values[0], "QUOTED-PRINTABLE")) {
        Bytes = QuotedPrintableDecode(Bytes);
        Changed = true;
    }
    if (const TVCardParam* Charset = Property.FindParam("CHARSET"); Charset && !Charset->Values.empty()) {
        const Cardinal CodePage = CodePageOfCharset(Charset->Values[0]);
        if (CodePage == Latin1) {
            std::string Utf8;
            // Without the cast to unsigned char, a byte such as 0xE9 could turn negative and no
            // longer be its own code point.
            for (char C : Bytes)
                AppendUtf8(Utf8, static_cast<unsigned char>(C));
            Bytes = std::move(Utf8);
        } else if (CodePage != 65001) {
            const std::optional<WideString> Wide = DecodeCodePage(CodePage, Bytes);
            if (!Wide)
                Damaged("a value that its character set cannot hold");
            Bytes = Utf16ToUtf8(*Wide);
        }
        Changed = true;
    }
    if (!Changed)
        return;
    // Encoding and Charset point into Params, so this has to wait until both have been used. If
    // the parameters stayed, WriteVCard would write them out and the next reading would decode the
    // value a second time.
    std::erase_if(Property.Params, [](const TVCardParam& P) { return P.Name == "ENCODING" || P.Name == "CHARSET"; });
    // Line breaks inside a quoted-printable value become escapes.
    std::string Escaped;
    // "a=0D=0Ab" has become a, CR, LF, b by now and ends up as a, backslash, n, b. Raw breaks must
    // not remain, because WriteVCard drops them and the two lines would run together.
    for (char C : Bytes) {
        if (C == '\r')
            continue;
        if (C == '\n')
            Escaped += "\\n";
        else
            Escaped += C;
    }
    Property.Value = std::move(Escaped);
}

// A colon, semicolon or comma would end an unquoted value in ParseContentLine, and a leading quote
// would start a quoted one.
bool NeedsQuotes(std::string_view Value)
{
    return Value.find_first_of(":;,\"") != std::string_view::npos;
}

// Writes at most 75 bytes per physical line, not counting the CRLF, and breaks only between whole
// UTF-8 sequences, whose length is read from the lead byte. With 74 bytes on the line, a two-byte
// letter would make 76 and so moves to the next line.
void AppendFolded(std::string& Out, std::string_view Line)
{
    std::size_t LineLength = 0;
    std::size_t I = 0;
    while (I < Line.size()) {
        std::size_t Length = 1;
        const auto Lead = static_cast<unsigned char>(Line[I]);
        if (Lead >= 0xF0)
            Length = 4;
        else if (Lead >= 0xE0)
            Length = 3;
        else if (Lead >= 0xC0)
            Length = 2;
        // Keeps a sequence cut short at the end of the line from reaching past it.
        Length = std::min(Length, Line.size() - I);
        if (LineLength + Length > 75) {
            Out += "\r\n ";
            // The blank that marks the continuation counts, which leaves 74 bytes for text.
            LineLength = 1;
        }
        Out.append(Line.substr(I, Length));
        LineLength += Length;
        I += Length;
    }
    Out += "\r\n";
}

} // namespace

// Values come back in lower case, in the order of the card, with duplicates kept and empty pieces
// left out: "home,,Work" gives "home" and "work". Splitting at commas again is needed because a
// quoted list reaches Params as a single value.
std::vector<std::string> TVCardProperty::ParamValues(std::string_view ParamName) const
{
    std::vector<std::string> Result;
    for (const TVCardParam& Param : Params)
        if (SameText(Param.Name, ParamName))
            for (const std::string& Value : Param.Values) {
                // "TYPE=home,work" and "TYPE=home;TYPE=work" alike; 3.0 also writes "TYPE=home,voice" as one list.
                std::size_t Start = 0;
                while (Start <= Value.size()) {
                    const std::size_t Comma = std::min(Value.find(',', Start), Value.size());
                    if (Comma > Start)
                        Result.push_back(Lower(Value.substr(Start, Comma - Start)));
                    Start = Comma + 1;
                }
            }
    return Result;
}

// Returns the first match only. The pointer leads into Params and must not be used after that list
// changes.
const TVCardParam* TVCardProperty::FindParam(std::string_view ParamName) const
{
    for (const TVCardParam& Param : Params)
        if (SameText(Param.Name, ParamName))
            return &Param;
    return nullptr;
}

// Removes all parameters of that name before adding one, so no duplicates remain and the parameter
// moves to the end. An empty list just removes it.
void TVCardProperty::SetParam(std::string_view ParamName, std::vector<std::string> Values)
{
    std::erase_if(Params, [&](const TVCardParam& P) { return SameText(P.Name, ParamName); });
    if (!Values.empty())
        Params.push_back(TVCardParam{Upper(ParamName), std::move(Values)});
}

TVCardProperty* TVCard::Find(std::string_view Name)
{
    for (TVCardProperty& Property : Properties)
        if (SameText(Property.Name, Name))
            return &Property;
    return nullptr;
}

const TVCardProperty* TVCard::Find(std::string_view Name) const
{
    // The cast only lets both versions share one search, which changes nothing; the result is
    // const again.
    return const_cast<TVCard*>(this)->Find(Name);
}

void TVCard::RemoveAll(std::string_view Name)
{
    std::erase_if(Properties, [&](const TVCardProperty& P) { return SameText(P.Name, Name); });
}

// An existing property comes back with its old group, parameters and value, so a caller must
// overwrite whatever should not stay. The reference leads into Properties and may dangle once
// another property is added or removed.
TVCardProperty& TVCard::Put(std::string_view Name)
{
    if (TVCardProperty* Existing = Find(Name))
        return *Existing;
    Properties.push_back(TVCardProperty{{}, Upper(Name), {}, {}});
    return Properties.back();
}

// Accepts exactly one card. UnfoldLines has already dropped empty lines, so blank lines around the
// card do no harm, but two cards in a row fail as a nested card. Any damage throws, so a caller
// gets a complete card or none.
TVCard ParseVCard(std::string_view Text)
{
    if (Text.substr(0, 3) == "\xEF\xBB\xBF")
        Text.remove_prefix(3);
    const std::vector<std::string> Lines = UnfoldLines(Text);
    if (Lines.size() < 2 || !SameText(Lines.front(), "BEGIN:VCARD"))
        Damaged("no BEGIN:VCARD");
    if (!SameText(Lines.back(), "END:VCARD"))
        Damaged("no END:VCARD");
    TVCard Card;
    bool SawVersion = false;
    for (std::size_t I = 1; I + 1 < Lines.size(); ++I) {
        TVCardProperty Property = ParseContentLine(Lines[I]);
        if (Property.Name == "BEGIN" || Property.Name == "END")
            Damaged("a nested card");
        // ParseContentLine has put the name in upper case, so a plain comparison is enough. The
        // version is checked but not stored, because WriteVCard writes its own; kept as a
        // property, it would appear twice.
        if (Property.Name == "VERSION") {
            if (Property.Value != "4.0" && Property.Value != "3.0" && Property.Value != "2.1")
                Damaged("an unknown version");
            SawVersion = true;
            continue;
        }
        NormaliseEncoding(Property);
        // This check must follow NormaliseEncoding: a value in another character set is usually
        // not valid UTF-8 until it has been converted.
        if (!IsValidUtf8(Property.Value) || !IsValidUtf8(Property.Group))
            Damaged("a value that is not UTF-8");
        for (const TVCardParam& Param : Property.Params)
            for (const std::string& Value : Param.Values)
                if (!IsValidUtf8(Value))
                    Damaged("a parameter that is not UTF-8");
        Card.Properties.push_back(std::move(Property));
    }
    if (!SawVersion)
        Damaged("no VERSION");
    return Card;
}

// Writes version 4.0 whatever version was read. Property values must already be escaped, by
// VCardEscape or VCardJoinComponents, since nothing is escaped here except parameter values.
std::string WriteVCard(const TVCard& Card)
{
    std::string Out = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    for (const TVCardProperty& Property : Card.Properties) {
        std::string Line;
        if (!Property.Group.empty())
            Line += Property.Group + ".";
        Line += Property.Name;
        for (const TVCardParam& Param : Property.Params) {
            Line += ";" + Param.Name + "=";
            for (std::size_t I = 0; I < Param.Values.size(); ++I) {
                if (I > 0)
                    Line += ",";
                const std::string Value = CaretEncode(Param.Values[I]);
                Line += NeedsQuotes(Value) ? "\"" + Value + "\"" : Value;
            }
        }
        Line += ":";
        // A raw line break would end the content line early and turn the rest of the value into a
        // line of its own.
        for (char C : Property.Value)
            if (C != '\r' && C != '\n')
                Line += C;
        AppendFolded(Out, Line);
    }
    Out += "END:VCARD\r\n";
    return Out;
}

// An escaped n or N becomes a line break, and any other escaped character stands for itself. A
// lone backslash at the end is kept. Conversion to UTF-16 waits until the bytes are complete.
WideString VCardUnescape(std::string_view Escaped)
{
    std::string Plain;
    for (std::size_t I = 0; I < Escaped.size(); ++I) {
        if (Escaped[I] == '\\' && I + 1 < Escaped.size()) {
            const char Next = Escaped[++I];
            Plain += (Next == 'n' || Next == 'N') ? '\n' : Next;
        } else {
            Plain += Escaped[I];
        }
    }
    return Utf8ToUtf16(Plain);
}

// Going byte by byte is enough, since these ASCII characters do not occur inside a longer UTF-8
// sequence. Carriage returns are dropped, so CRLF and LF both become one "\n" escape.
std::string VCardEscape(WideStringView Text)
{
    std::string Result;
    for (char C : Utf16ToUtf8(Text)) {
        switch (C) {
        case '\\': Result += "\\\\"; break;
        case ',': Result += "\\,"; break;
        case ';': Result += "\\;"; break;
        case '\n': Result += "\\n"; break;
        case '\r': break;
        default: Result += C;
        }
    }
    return Result;
}

// Splits before unescaping, because afterwards an escaped semicolon would look like a separator.
// "Doe;A\;B;" gives "Doe", "A;B" and an empty component; an empty text gives one empty component.
std::vector<WideString> VCardComponents(std::string_view Escaped)
{
    std::vector<WideString> Result;
    std::size_t Start = 0;
    for (std::size_t I = 0; I <= Escaped.size(); ++I) {
        if (I < Escaped.size() && Escaped[I] == '\\') {
            // Together with the loop's own step this passes over the escaped character, so it is
            // not taken for a separator.
            ++I;
            continue;
        }
        if (I == Escaped.size() || Escaped[I] == ';') {
            Result.push_back(VCardUnescape(Escaped.substr(Start, I - Start)));
            Start = I + 1;
        }
    }
    return Result;
}

// Empty components keep their place, since position is all that tells components apart: "Doe", ""
// and "Ann" give "Doe;;Ann". An empty list and a single empty component both give an empty text.
std::string VCardJoinComponents(const std::vector<WideString>& Components)
{
    std::string Result;
    for (std::size_t I = 0; I < Components.size(); ++I) {
        if (I > 0)
            Result += ';';
        Result += VCardEscape(Components[I]);
    }
    return Result;
}
