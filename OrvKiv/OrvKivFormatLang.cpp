// The country format language's tokeniser and stack evaluator.
//
// The tokeniser follows the rules of the form-description text: characters up
// to the space separate tokens, identifiers are ASCII letters, digits and "_",
// quoted pieces and "#" codes written next to each other form one text. It
// reads UTF-16 directly, so a format keeps characters of any script.
//
// The evaluator keeps two stacks per expression: operands (text and tag) and
// operators. An arriving operator first applies the one still pending, so
// operators apply strictly from left to right. Operand tag 0 marks a literal
// (a quoted text or a line break), tag 1 a field value or an operator's result;
// "+" trims the spaces of its result only when its right operand has tag 1, so
// the space after an empty title disappears while a quoted space stays.

#include "OrvKivFormatLang.h"

#include "Format.h"
#include "SysUtils.h"

#include <cstdint>

namespace {

// Token kinds besides the single characters that stand for themselves.
constexpr WideChar toEOF = 0;
constexpr WideChar toSymbol = 1;
constexpr WideChar toString = 2;

constexpr WideStringView LineBreak = u"\r\n";

constexpr int tagLiteral = 0;
constexpr int tagValue = 1;

// The highest code a "#" code may name.
constexpr std::uint32_t MaxCharCode = 0x10FFFF;

bool IsIdentStart(WideChar C)
{
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_';
}

bool IsIdentChar(WideChar C)
{
    return IsIdentStart(C) || (C >= u'0' && C <= u'9');
}

class TFormatParser {
public:
    explicit TFormatParser(WideStringView Text) : FText(Text) { NextToken(); }

    WideChar Token() const { return FToken; }
    // The identifier as written, the decoded text of a quoted token, or the
    // single character.
    const WideString& TokenString() const { return FTokenString; }

    WideChar NextToken();
    // Raises "Identifier expected" (for toSymbol) or "''c'' expected" unless
    // the current token is T.
    void CheckToken(WideChar T) const;
    [[noreturn]] void Error(const WideString& Message) const;

private:
    void ReadQuotedText();
    void ReadCharCode();

    WideStringView FText;
    size_t FPos = 0;
    int FSourceLine = 1;
    WideChar FToken = toEOF;
    WideString FTokenString;
};

WideChar TFormatParser::NextToken()
{
    while (FPos < FText.size() && FText[FPos] <= u' ') {
        if (FText[FPos] == u'\n')
            ++FSourceLine;
        ++FPos;
    }
    FTokenString.clear();
    if (FPos >= FText.size()) {
        FToken = toEOF;
    } else if (IsIdentStart(FText[FPos])) {
        size_t start = FPos;
        while (FPos < FText.size() && IsIdentChar(FText[FPos]))
            ++FPos;
        FTokenString = FText.substr(start, FPos - start);
        FToken = toSymbol;
    } else if (FText[FPos] == u'\'' || FText[FPos] == u'#') {
        while (FPos < FText.size()) {
            if (FText[FPos] == u'\'')
                ReadQuotedText();
            else if (FText[FPos] == u'#')
                ReadCharCode();
            else
                break;
        }
        FToken = toString;
    } else {
        FToken = FText[FPos++];
        FTokenString = FToken;
    }
    return FToken;
}

// A quoted piece ends on its own line; a doubled quote stands for one quote.
void TFormatParser::ReadQuotedText()
{
    ++FPos;
    for (;;) {
        if (FPos >= FText.size() || FText[FPos] == u'\r' || FText[FPos] == u'\n')
            Error(u"Invalid string constant");
        WideChar c = FText[FPos++];
        if (c == u'\'') {
            if (FPos < FText.size() && FText[FPos] == u'\'')
                ++FPos;
            else
                return;
        }
        FTokenString += c;
    }
}

// "#" and a decimal number: the character with that code, a surrogate pair
// for a code above U+FFFF.
void TFormatParser::ReadCharCode()
{
    ++FPos;
    size_t start = FPos;
    std::uint32_t code = 0;
    while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9') {
        code = code * 10 + (FText[FPos++] - u'0');
        if (code > MaxCharCode)
            Error(u"Invalid string constant");
    }
    if (FPos == start)
        Error(u"Invalid string constant");
    if (code > 0xFFFF) {
        code -= 0x10000;
        FTokenString += static_cast<WideChar>(0xD800 + (code >> 10));
        FTokenString += static_cast<WideChar>(0xDC00 + (code & 0x3FF));
    } else {
        FTokenString += static_cast<WideChar>(code);
    }
}

void TFormatParser::CheckToken(WideChar T) const
{
    if (FToken == T)
        return;
    if (T == toSymbol)
        Error(u"Identifier expected");
    Error(u"''" + WideString(1, T) + u"'' expected");
}

void TFormatParser::Error(const WideString& Message) const
{
    throw EOrvGeneralError(Format(u"%s on line %d", {Message, FSourceLine}));
}

[[noreturn]] void FormatError(const WideString& Message)
{
    throw EOrvGeneralError(Message);
}

void ForceNotBool(const WideString& Value)
{
    if (IsBool(Value))
        FormatError(u"Expected WideString value.");
}

// Removes leading and trailing U+0020 only; line breaks stay.
WideString TrimSpaceOnly(const WideString& S)
{
    size_t first = S.find_first_not_of(u' ');
    if (first == WideString::npos)
        return WideString();
    size_t last = S.find_last_not_of(u' ');
    return S.substr(first, last - first + 1);
}

// Joins two names with the country's word for "and", leaving out an empty one.
WideString JoinWithAndWord(const WideString& Left, const WideString& Right, const WideString& AndWord)
{
    if (Left.empty())
        return Right;
    if (Right.empty())
        return Left;
    return Left + u' ' + AndWord + u' ' + Right;
}

// Applies the one pending operator, or removes a ")" with its "(".
void ReduceStack(TStringStack& Operands, TStringStack& Operators, const WideString& AndWord)
{
    if (Operators.Count() == 0 || Operators.Peek() == u"(")
        return;
    WideString op = Operators.Pop();
    if (op == u")") {
        if (Operators.Pop() != u"(")
            FormatError(u"No left parentheses for right parentheses.");
        return;
    }
    int rightTag = Operands.PeekObject();
    WideString right = Operands.Pop();
    WideString left = Operands.Pop();
    if (IsBool(left) != IsBool(right))
        FormatError(u"Mismatched WideString and boolean types.");

    WideString result;
    if (op == u"+") {
        ForceNotBool(left);
        result = left + right;
        if (rightTag == tagValue)
            result = TrimSpaceOnly(result);
    } else if (op == u"=") {
        result = GetBoolStr(left == right);
    } else if (op == u"<>") {
        result = GetBoolStr(left != right);
    } else if (op == u"or") {
        result = GetBoolStr(GetBoolVal(left) || GetBoolVal(right));
    } else { // "and"
        if (IsBool(left))
            result = GetBoolStr(GetBoolVal(left) && GetBoolVal(right));
        else
            result = JoinWithAndWord(left, right, AndWord);
    }
    Operands.Push(result, tagValue);
}

// A field's value as the identifier asks for it: an identifier written in
// capitals gives the value in capitals, one in small letters in small letters.
WideString FieldValue(TOrvStrings& Fields, const WideString& Identifier)
{
    int index = Fields.IndexOfName(Identifier);
    if (index < 0)
        FormatError(Format(u"Unexpected Identifier: %s", {Identifier}));
    WideString value = Trim(Fields.ValueFromIndex(index));
    if (Identifier == Orv_WideUpperCase(Identifier))
        return Orv_WideUpperCase(value);
    if (Identifier == Orv_WideLowerCase(Identifier))
        return Orv_WideLowerCase(value);
    return value;
}

// The operator an identifier stands for ("and" or "or", in any letter case),
// or an empty text.
WideString OperatorWord(const WideString& Identifier)
{
    WideString lower = Orv_WideLowerCase(Identifier);
    if (lower == u"and" || lower == u"or")
        return lower;
    return WideString();
}

bool IsLineBreakWord(const WideString& Identifier)
{
    WideString upper = Orv_WideUpperCase(Identifier);
    return upper == u"CR" || upper == u"CRLF";
}

// One expression up to Terminator or the end of the text; the terminator is
// consumed.
WideString EvaluateExpression(TFormatParser& Parser, WideChar Terminator, TOrvStrings& Fields,
    const WideString& AndWord)
{
    TStringStack operands;
    TStringStack operators;
    auto pushOperator = [&](const WideString& op) {
        ReduceStack(operands, operators, AndWord);
        operators.Push(op, 0);
    };

    while (Parser.Token() != Terminator && Parser.Token() != toEOF) {
        switch (Parser.Token()) {
        case u'(':
            operators.Push(u"(", 0);
            break;
        case u')':
            pushOperator(u")");
            ReduceStack(operands, operators, AndWord);
            break;
        case u'+':
        case u'=':
            pushOperator(Parser.TokenString());
            break;
        case u'<':
            Parser.NextToken();
            Parser.CheckToken(u'>');
            pushOperator(u"<>");
            break;
        case toString:
            operands.Push(Parser.TokenString(), tagLiteral);
            break;
        case toSymbol: {
            const WideString& identifier = Parser.TokenString();
            WideString op = OperatorWord(identifier);
            if (!op.empty())
                pushOperator(op);
            else if (IsLineBreakWord(identifier))
                operands.Push(WideString(LineBreak), tagLiteral);
            else
                operands.Push(FieldValue(Fields, identifier), tagValue);
            break;
        }
        default:
            Parser.CheckToken(toSymbol);
        }
        Parser.NextToken();
    }
    if (Parser.Token() == Terminator)
        Parser.NextToken();
    ReduceStack(operands, operators, AndWord);
    if (operands.Count() != 1 || operators.Count() != 0)
        FormatError(u"Expression was not complete.");
    return operands.Pop();
}

bool EvaluateBooleanExpression(TFormatParser& Parser, WideChar Terminator, TOrvStrings& Fields,
    const WideString& AndWord)
{
    return GetBoolVal(EvaluateExpression(Parser, Terminator, Fields, AndWord));
}

WideString EvaluateStringExpression(TFormatParser& Parser, WideChar Terminator, TOrvStrings& Fields,
    const WideString& AndWord)
{
    WideString value = EvaluateExpression(Parser, Terminator, Fields, AndWord);
    ForceNotBool(value);
    return value;
}

bool IsDefaultSection(const WideString& SectionName)
{
    return Orv_WideUpperCase(SectionName) == u"DEFAULT";
}

// Reads "[ name ]" and, unless it is the default section, the condition up to
// ":". Returns whether the section holds.
bool CheckSectionDef(TFormatParser& Parser, TOrvStrings& Fields, const WideString& AndWord,
    WideString& SectionName)
{
    Parser.CheckToken(u'[');
    Parser.NextToken();
    Parser.CheckToken(toSymbol);
    SectionName = Parser.TokenString();
    Parser.NextToken();
    Parser.CheckToken(u']');
    Parser.NextToken();
    if (IsDefaultSection(SectionName))
        return true;
    return EvaluateBooleanExpression(Parser, u':', Fields, AndWord);
}

// A section's value as it is shown: trimmed and, unless the format keeps its
// empty lines, with the empty lines that empty fields leave behind removed.
WideString SectionValue(TFormatParser& Parser, TOrvStrings& Fields, const WideString& AndWord,
    bool CollapseLineBreaks)
{
    WideString value = Trim(EvaluateStringExpression(Parser, u';', Fields, AndWord));
    if (CollapseLineBreaks)
        value = WideStringReplace(value, u"\r\n\r\n", u"\r\n", rfReplaceAll);
    return value;
}

// A format that writes "CRLF + CRLF" asks for an empty line of its own.
bool KeepsEmptyLines(const WideString& Format)
{
    return Format.find(u"CRLF + CRLF") != WideString::npos;
}

void AddFieldsNamedAsThemselves(TOrvStrings& Fields, std::initializer_list<WideStringView> Names)
{
    for (WideStringView name : Names)
        Fields.Add(WideString(name) + u'=' + WideString(name));
}

} // namespace

bool IsBool(WideStringView Value)
{
    return Value == BoolTrueStr || Value == BoolFalseStr;
}

WideString GetBoolStr(bool Value)
{
    return WideString(Value ? BoolTrueStr : BoolFalseStr);
}

bool GetBoolVal(WideStringView Value)
{
    if (Value == BoolTrueStr)
        return true;
    if (Value == BoolFalseStr)
        return false;
    FormatError(u"Expected True/False value.");
}

void TStringStack::Push(const WideString& S, int Tag)
{
    AddObject(S, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Tag)));
}

WideString TStringStack::Peek()
{
    return Strings(Count() - 1);
}

int TStringStack::PeekObject()
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(Objects(Count() - 1)));
}

WideString TStringStack::Pop()
{
    WideString result = Strings(Count() - 1);
    Delete(Count() - 1);
    return result;
}

WideString CalculateValue(TOrvStrings& Fields, const WideString& Format, const WideString& AndWord)
{
    bool collapse = !KeepsEmptyLines(Format);
    TFormatParser parser(Format);
    WideString result;
    while (parser.Token() != toEOF) {
        WideString sectionName;
        bool holds = CheckSectionDef(parser, Fields, AndWord, sectionName);
        result = SectionValue(parser, Fields, AndWord, collapse);
        if (holds)
            break;
    }
    return result;
}

WideString TestFormatDef(TOrvStrings& Fields, const WideString& Format, const WideString& AndWord)
{
    bool collapse = !KeepsEmptyLines(Format);
    TFormatParser parser(Format);
    WideString report;
    WideString sectionName;
    while (parser.Token() != toEOF) {
        CheckSectionDef(parser, Fields, AndWord, sectionName);
        WideString value = SectionValue(parser, Fields, AndWord, collapse);
        if (!report.empty())
            report += u"\r\n\r\n";
        report += u"[ " + sectionName + u" ]\r\n" + value;
    }
    if (!IsDefaultSection(sectionName))
        FormatError(u"No DEFAULT section at end.");
    return report;
}

void TestFormat(bool IsAddress, const WideString& Format, const WideString& FormatName)
{
    TOrvStringList fields;
    if (IsAddress)
        GetTestAddressFields(fields);
    else
        GetTestNameFields(fields);
    try {
        TestFormatDef(fields, Format, u"and");
    } catch (const Exception& e) {
        throw EOrvInternalError(u"Format is not in proper form: " + FormatName + u"\r\n\r\n" + e.Message());
    }
}

void GetTestNameFields(TOrvStrings& Fields)
{
    AddFieldsNamedAsThemselves(Fields, {u"Title", u"GivenName", u"MiddleName", u"FamilyName", u"Suffix",
        u"SpouseTitle", u"SpouseGivenName", u"SpouseMiddleName", u"SpouseFamilyName"});
}

void GetTestAddressFields(TOrvStrings& Fields)
{
    AddFieldsNamedAsThemselves(Fields,
        {u"FullName", u"StreetAddress", u"City", u"StateProvince", u"PostalCode", u"Country"});
}
