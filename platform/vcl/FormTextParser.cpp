// Form text to binary form stream; the way there is in FormText.cpp.
#include "FormText.h"

#include "Identifiers.h"
#include "UnicodeText.h"
#include "Writer.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {
// Whatever starts no symbol, string or number becomes a tokChar, punctuation and stray bytes
// alike.
enum TTokenKind { tokEnd, tokSymbol, tokString, tokInteger, tokFloat, tokChar };

// The one token of lookahead. Kind decides which other fields count, and Next replaces the whole
// struct, so a caller copies what it needs before moving on.
struct TToken {
    TTokenKind Kind = tokEnd;
    WideString Text;         // symbols (dotted), strings
    Int64 Integer = 0;       // integers; currencies in ten-thousandths
    double Float = 0;        // floats
    // A single is converted from these digits directly, since going through Float would round
    // twice.
    std::string NumberText;  // floats as written, for singles
    char Suffix = 0;         // floats: 's', 'c', 'd' or 0
    char Char = 0;           // single characters
};

bool IsIdentStart(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
}

bool IsIdentChar(char C)
{
    return IsIdentStart(C) || (C >= '0' && C <= '9');
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

// Gives 0 to 15, or -1 for other characters, including the '\0' that Peek returns at the end, so
// digit loops stop there.
int HexValue(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

// Recursive descent over the text that writes the binary form as it reads. ParseObject,
// ParseProperty and the value methods start with FToken on the first token of their construct and
// leave it on the token behind.
class TFormTextParser {
public:
    // Next loads the first token here, so an error in it is raised by the constructor. FText is
    // only a view: the text must outlive the parser.
    TFormTextParser(std::string_view Text, TWriter& Writer) : FText(Text), FWriter(Writer) { Next(); }

    void Parse()
    {
        FWriter.WriteSignature();
        ParseObject();
        // A text holds one root object, so a second object or a spare "end" is an error.
        if (FToken.Kind != tokEnd)
            Error("End of text expected");
    }

private:
    [[noreturn]] void Error(const std::string& What) const
    {
        // The line is where the current token starts, so a bad digit in a binary value of several
        // lines is reported at its opening brace.
        throw EParserError(AsciiToWide(What + " on line " + std::to_string(FTokenLine)));
    }

    void Enter()
    {
        // Bounds the recursion of ParseObject and ParseValue with one shared count: an object
        // whose property is a list in a list takes three levels.
        if (++FDepth > MaxFilerNesting)
            Error("Nesting too deep");
    }
    void Leave() { --FDepth; }

    // Past the end this gives '\0', which is no digit, letter or quote, so most scanning loops
    // need no bounds check of their own.
    char Peek(std::size_t Ahead = 0) const { return FPos + Ahead < FText.size() ? FText[FPos + Ahead] : '\0'; }
    bool AtEnd() const { return FPos >= FText.size(); }

    void SkipBlanks()
    {
        while (!AtEnd()) {
            const char C = FText[FPos];
            // Only a line feed counts, so CR LF adds one line, not two.
            if (C == '\n')
                ++FLine;
            else if (C != ' ' && C != '\t' && C != '\r')
                return;
            ++FPos;
        }
    }

    void Next()
    {
        SkipBlanks();
        // Set after the blanks and before the scan, so errors raised while scanning also name the
        // line the token starts on.
        FTokenLine = FLine;
        // A fresh token is a tokEnd, so at the end of the text it stays as it is, however often
        // Next is called.
        FToken = TToken();
        if (AtEnd())
            return;
        const char C = Peek();
        if (IsIdentStart(C)) {
            const std::size_t Start = FPos;
            while (IsIdentChar(Peek()))
                ++FPos;
            FToken.Kind = tokSymbol;
            FToken.Text = AsciiToWide(FText.substr(Start, FPos - Start));
        } else if (C == '\'' || C == '#') {
            ScanString();
        } else if (IsDigit(C) || C == '$' || (C == '-' && (IsDigit(Peek(1)) || Peek(1) == '$'))) {
            // A minus belongs to a number only with a digit or "$" right behind it; otherwise it
            // becomes a tokChar.
            ScanNumber();
        } else {
            ++FPos;
            FToken.Kind = tokChar;
            FToken.Char = C;
        }
    }

    // Adjacent pieces form one token without a "+": 'it'#39's' gives it's.
    void ScanString()
    {
        FToken.Kind = tokString;
        std::string Piece;
        for (;;) {
            if (Peek() == '\'') {
                ++FPos;
                Piece.clear();
                for (;;) {
                    if (AtEnd() || Peek() == '\n' || Peek() == '\r')
                        Error("Unterminated string");
                    if (Peek() == '\'') {
                        // Of a doubled quote the first is skipped and the second is appended
                        // below, so 'a''b' gives a'b.
                        if (Peek(1) != '\'')
                            break;
                        ++FPos;
                    }
                    Piece += FText[FPos++];
                }
                ++FPos;
                // Converted only once the piece is whole, as a UTF-8 character may span several
                // bytes.
                FToken.Text += Utf8ToUtf16(Piece);
            } else if (Peek() == '#') {
                ++FPos;
                std::uint32_t Code = 0;
                bool Any = false;
                if (Peek() == '$') {
                    ++FPos;
                    // Checked after each digit, so Code is at most 0xFFFF before the next step and
                    // the multiplication cannot wrap. One code is one UTF-16 unit.
                    for (int Digit; (Digit = HexValue(Peek())) >= 0; ++FPos, Any = true)
                        if ((Code = Code * 16 + static_cast<std::uint32_t>(Digit)) > 0xFFFF)
                            Error("Character code out of range");
                } else {
                    for (; IsDigit(Peek()); ++FPos, Any = true)
                        if ((Code = Code * 10 + static_cast<std::uint32_t>(Peek() - '0')) > 0xFFFF)
                            Error("Character code out of range");
                }
                if (!Any)
                    Error("Character code expected");
                FToken.Text += static_cast<WideChar>(Code);
            } else {
                return;
            }
        }
    }

    // Without a point, an exponent, "s" or "d" the value stays an exact 64-bit integer: 3 is a
    // tokInteger, 3.0 and 3d are floats, and 3c is a tokFloat whose value lies in Integer.
    void ScanNumber()
    {
        const std::size_t Start = FPos;
        const bool Negative = Peek() == '-';
        if (Negative)
            ++FPos;
        if (Peek() == '$') {
            ++FPos;
            std::uint64_t Value = 0;
            bool Any = false;
            for (int Digit; (Digit = HexValue(Peek())) >= 0; ++FPos, Any = true) {
                // Tested before the multiplication by 16, which would otherwise push the top bits
                // out.
                if (Value > (UINT64_MAX >> 4))
                    Error("Number too large");
                Value = Value * 16 + static_cast<std::uint64_t>(Digit);
            }
            if (!Any)
                Error("Number expected");
            if (Value > static_cast<std::uint64_t>(INT64_MAX))
                Error("Number too large");
            FToken.Kind = tokInteger;
            FToken.Integer = Negative ? -static_cast<Int64>(Value) : static_cast<Int64>(Value);
            return;
        }
        while (IsDigit(Peek()))
            ++FPos;
        bool IsFloat = false;
        // A point needs a digit behind it to belong to the number.
        if (Peek() == '.' && IsDigit(Peek(1))) {
            IsFloat = true;
            ++FPos;
            while (IsDigit(Peek()))
                ++FPos;
        }
        if ((Peek() == 'e' || Peek() == 'E') &&
            (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
            IsFloat = true;
            // Steps over the "e" and either the sign or the first digit, both checked above.
            FPos += 2;
            while (IsDigit(Peek()))
                ++FPos;
        }
        const std::string Number(FText.substr(Start, FPos - Start));
        char Suffix = 0;
        switch (Peek()) {
        case 's':
        case 'S':
        case 'c':
        case 'C':
        case 'd':
        case 'D':
            // The letter is a suffix only where the word ends: 12c is a currency, while 12cm gets
            // no suffix and is refused below.
            if (!IsIdentChar(Peek(1))) {
                Suffix = static_cast<char>(Peek() | 0x20);
                ++FPos;
            }
            break;
        default:
            break;
        }
        if (IsIdentChar(Peek()))
            Error("Invalid number");
        const char* const First = Number.data();
        const char* const Last = First + Number.size();
        // Whole numbers bypass double, which is exact only up to 2 to the 53rd and would change
        // 9223372036854775807.
        if (!IsFloat && Suffix != 's' && Suffix != 'd') {
            Int64 Value;
            const auto Result = std::from_chars(First, Last, Value);
            if (Result.ec != std::errc() || Result.ptr != Last)
                Error("Number too large");
            FToken.Kind = Suffix == 'c' ? tokFloat : tokInteger;
            FToken.Integer = Value;
            FToken.Suffix = Suffix;
            return;
        }
        double Value;
        const auto Result = std::from_chars(First, Last, Value);
        if (Result.ec != std::errc() || Result.ptr != Last || !std::isfinite(Value))
            Error("Invalid number");
        FToken.Kind = tokFloat;
        FToken.Float = Value;
        FToken.NumberText = Number;
        FToken.Suffix = Suffix;
        if (Suffix == 'c') {
            // The limit lies just below INT64_MAX, so llround stays in range; 1.5c becomes 2.
            if (std::fabs(Value) >= 9.2e18)
                Error("Number too large");
            FToken.Integer = std::llround(Value);
        }
    }

    bool IsChar(char C) const { return FToken.Kind == tokChar && FToken.Char == C; }
    bool IsSymbol(WideStringView Name) const { return FToken.Kind == tokSymbol && SameName(FToken.Text, Name); }

    void Expect(char C)
    {
        if (!IsChar(C))
            Error(std::string("'") + C + "' expected");
        Next();
    }

    WideString ExpectSymbol()
    {
        if (FToken.Kind != tokSymbol)
            Error("Identifier expected");
        WideString Symbol = FToken.Text;
        Next();
        return Symbol;
    }

    // An identifier with dotted parts, written without blanks around the dots.
    WideString DottedSymbol()
    {
        WideString Symbol = ExpectSymbol();
        while (IsChar('.')) {
            Next();
            Symbol += u"." + ExpectSymbol();
        }
        return Symbol;
    }

    bool AtObjectKeyword() const { return IsSymbol(u"object") || IsSymbol(u"inherited") || IsSymbol(u"inline"); }

    // The text gives the name before the class but the stream takes the class first, so both are
    // read before either is written. Properties and children are each closed by a list end.
    void ParseObject()
    {
        Enter();
        Byte Flags = 0;
        if (IsSymbol(u"inherited"))
            Flags = ffInherited;
        else if (IsSymbol(u"inline"))
            Flags = ffInline;
        else if (!IsSymbol(u"object"))
            Error("'object' expected");
        Next();
        WideString Name;
        WideString ClassName = ExpectSymbol();
        // Without a colon the first symbol was the class, and the name is written empty.
        if (IsChar(':')) {
            Next();
            Name = ClassName;
            ClassName = ExpectSymbol();
        }
        Integer ChildPos = 0;
        if (IsChar('[')) {
            Next();
            if (FToken.Kind != tokInteger || FToken.Integer < INT32_MIN || FToken.Integer > INT32_MAX)
                Error("Integer expected");
            ChildPos = static_cast<Integer>(FToken.Integer);
            Flags |= ffChildPos;
            Next();
            Expect(']');
        }
        FWriter.WritePrefix(Flags, ChildPos);
        if (ClassName.size() > MaxClassNameLength)
            Error("Name too long");
        WriteName(ClassName);
        WriteName(Name);
        // Properties come before children; one behind a child ends in "'end' expected". At the end
        // of the text ParseProperty raises an error, so the loop cannot run on.
        while (!AtObjectKeyword() && !IsSymbol(u"end"))
            ParseProperty();
        FWriter.WriteListEnd();
        while (AtObjectKeyword())
            ParseObject();
        FWriter.WriteListEnd();
        if (!IsSymbol(u"end"))
            Error("'end' expected");
        Next();
        Leave();
    }

    void WriteName(WideStringView Name)
    {
        // Refused here so that the error can name a line of the text.
        if (Name.size() > 255)
            Error("Name too long");
        FWriter.WriteName(Name);
    }

    void ParseProperty()
    {
        WriteName(DottedSymbol());
        Expect('=');
        ParseValue();
    }

    void ParseValue()
    {
        Enter();
        switch (FToken.Kind) {
        case tokInteger:
            FWriter.WriteInteger(FToken.Integer);
            Next();
            break;
        case tokFloat:
            WriteFloat();
            Next();
            break;
        case tokString: {
            // Copied, as Next overwrites FToken while the pieces are joined; the stream gets one
            // string.
            WideString Text = FToken.Text;
            Next();
            while (IsChar('+')) {
                Next();
                if (FToken.Kind != tokString)
                    Error("String expected");
                Text += FToken.Text;
                Next();
            }
            FWriter.WriteWideString(Text);
            break;
        }
        case tokSymbol: {
            // True, nil and references such as DataModule.Source all arrive here as identifiers.
            const WideString Ident = DottedSymbol();
            if (Ident.size() > 255)
                Error("Name too long");
            FWriter.WriteIdent(Ident);
            break;
        }
        case tokChar:
            switch (FToken.Char) {
            case '[':
                ParseSet();
                break;
            case '(':
                Next();
                FWriter.WriteListBegin();
                // List values follow one another without separators. At the end of the text
                // ParseValue raises an error, which ends the loop.
                while (!IsChar(')'))
                    ParseValue();
                Next();
                FWriter.WriteListEnd();
                break;
            case '{':
                ParseBinary();
                break;
            case '<':
                ParseCollection();
                break;
            default:
                Error("Invalid property value");
            }
            break;
        case tokEnd:
            Error("Unexpected end of text");
        }
        Leave();
    }

    void WriteFloat()
    {
        switch (FToken.Suffix) {
        case 's': {
            float Single;
            const char* Last = FToken.NumberText.data() + FToken.NumberText.size();
            const auto Result = std::from_chars(FToken.NumberText.data(), Last, Single);
            if (Result.ec != std::errc() || Result.ptr != Last || !std::isfinite(Single))
                Error("Invalid number");
            FWriter.WriteSingle(Single);
            break;
        }
        case 'c':
            FWriter.WriteCurrency(FToken.Integer);
            break;
        case 'd':
            FWriter.WriteDate(FToken.Float);
            break;
        default:
            FWriter.WriteFloat(FToken.Float);
        }
    }

    // Commas are required between names and refused before the bracket: [a b] and [a,] are errors,
    // [] is an empty set. The names are collected first, as WriteSet takes them all at once.
    void ParseSet()
    {
        Next();
        std::vector<WideString> Names;
        if (!IsChar(']')) {
            for (;;) {
                WideString Name = ExpectSymbol();
                if (Name.size() > 255)
                    Error("Name too long");
                Names.push_back(std::move(Name));
                if (IsChar(']'))
                    break;
                Expect(',');
            }
        }
        Next();
        FWriter.WriteSet(Names);
    }

    // Hexadecimal digits, blanks between pairs allowed, up to "}"; scanned
    // directly because digit runs do not form tokens.
    void ParseBinary()
    {
        // FPos stands right behind "{" here, because Next reads no further than the current token.
        // Nothing may call Next until the digits are read.
        std::vector<Byte> Data;
        int High = -1;
        for (;;) {
            SkipBlanks();
            if (AtEnd())
                Error("'}' expected");
            const char C = FText[FPos++];
            if (C == '}')
                break;
            const int Digit = HexValue(C);
            if (Digit < 0)
                Error("Invalid binary value");
            // High is -1 between bytes, so a single digit left over is noticed at the end. For
            // "4F" it holds 4, and the byte is 4 * 16 + 15 = 79.
            if (High < 0) {
                High = Digit;
            } else {
                Data.push_back(static_cast<Byte>(High * 16 + Digit));
                High = -1;
            }
        }
        if (High >= 0)
            Error("Invalid binary value");
        if (Data.size() > INT32_MAX)
            Error("Binary value too large");
        FWriter.WriteBinary(Data.data(), static_cast<int>(Data.size()));
        Next();
    }

    // Writes the marker, each item as a list of properties, and one more list end for the whole;
    // <> gives just the marker and that end.
    void ParseCollection()
    {
        Next();
        FWriter.WriteValue(vaCollection);
        while (!IsChar('>')) {
            if (!IsSymbol(u"item"))
                Error("'item' expected");
            Next();
            FWriter.WriteListBegin();
            while (!IsSymbol(u"end"))
                ParseProperty();
            Next();
            FWriter.WriteListEnd();
        }
        Next();
        FWriter.WriteListEnd();
    }

    std::string_view FText;
    TWriter& FWriter;
    std::size_t FPos = 0;
    int FLine = 1;
    int FTokenLine = 1;
    int FDepth = 0;
    TToken FToken;
};
} // namespace

void ObjectTextToBinary(TStream* Input, TStream* Output)
{
    const Int64 Size = Input->Size() - Input->Position();
    // With nothing left to read the text is empty, and parsing fails on the missing "object".
    std::string Text(static_cast<std::size_t>(Size > 0 ? Size : 0), '\0');
    Input->ReadBuffer(Text.data(), static_cast<int>(Text.size()));
    TWriter Writer(Output);
    TFormTextParser(Text, Writer).Parse();
}
