// Binary form stream to text; the way back is in FormTextParser.cpp.
#include "FormText.h"

#include "Identifiers.h"
#include "Reader.h"
#include "UnicodeText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {
// Counted in UTF-16 units of the value, not in output columns: 64 times U+00F6 gives 256
// characters of "#246" on one line.
constexpr int LineLength = 64;

// Walks the binary stream once, from the root down, appending text as it goes; objects hold
// properties and objects, and values may hold values or properties again. FNestingLevel drives the
// indentation alone, while FDepth counts open objects and values together. Neither is restored
// when an exception leaves the walk, so a renderer serves for one run.
class TFormTextRenderer {
public:
    explicit TFormTextRenderer(TStream* Input) : FReader(Input) {}

    std::string Render()
    {
        FReader.ReadSignature();
        ConvertObject();
        return std::move(FText);
    }

private:
    void Emit(std::string_view Text) { FText += Text; }
    void Emit(WideStringView Text) { FText += Utf16ToUtf8(Text); }
    void WriteIndent() { FText.append(static_cast<std::size_t>(2 * FNestingLevel), ' '); }
    void NewLine()
    {
        Emit("\r\n");
        WriteIndent();
    }

    // Names and identifiers are written as they are, so they must be ones the
    // text syntax can read back: identifiers, dotted where that is allowed.
    static const WideString& CheckName(const WideString& Name, bool Dotted, bool MayBeEmpty)
    {
        bool Valid = MayBeEmpty && Name.empty();
        for (std::size_t Start = 0; !Valid && !Name.empty();) {
            const std::size_t Dot = Dotted ? Name.find(u'.', Start) : WideString::npos;
            // The name is cut at its dots: "Font.Name" tests "Font" with Start 0 and Dot 4, then
            // "Name" with Start 5. Where dots are not allowed, Dot stays npos and the name is
            // tested whole.
            if (!IsValidIdent(WideStringView(Name).substr(Start, Dot == WideString::npos ? WideString::npos : Dot - Start)))
                break;
            if (Dot == WideString::npos)
                Valid = true;
            else
                Start = Dot + 1;
        }
        if (!Valid)
            throw EReadError(u"Invalid name in form stream");
        // Refers to the caller's argument, so a caller that passes a temporary must copy the
        // result or use it within the same expression.
        return Name;
    }

    void Enter()
    {
        // Depth 200 passes and 201 is refused. A property value of the root already stands at
        // depth 2, since the root took the first level.
        if (++FDepth > MaxFilerNesting)
            throw EReadError(u"Form stream nested too deeply");
    }
    void Leave() { --FDepth; }

    void ConvertObject()
    {
        Enter();
        Byte Flags;
        Integer ChildPos;
        FReader.ReadPrefix(Flags, ChildPos);
        const WideString ClassName = CheckName(FReader.ReadName(), false, false);
        const WideString ObjectName = CheckName(FReader.ReadName(), false, true);
        WriteIndent();
        if ((Flags & ffInherited) != 0)
            Emit("inherited ");
        else if ((Flags & ffInline) != 0)
            Emit("inline ");
        else
            Emit("object ");
        if (!ObjectName.empty()) {
            Emit(ObjectName);
            Emit(": ");
        }
        Emit(ClassName);
        if ((Flags & ffChildPos) != 0)
            Emit(" [" + std::to_string(ChildPos) + "]");
        Emit("\r\n");
        ++FNestingLevel;
        while (!FReader.EndOfList())
            ConvertProperty();
        // Takes the end mark of the properties; left in place, it would end the loop over the
        // children at once.
        FReader.ReadListEnd();
        while (!FReader.EndOfList())
            ConvertObject();
        FReader.ReadListEnd();
        --FNestingLevel;
        WriteIndent();
        Emit("end\r\n");
        Leave();
    }

    void ConvertProperty()
    {
        WriteIndent();
        Emit(CheckName(FReader.ReadName(), true, false));
        Emit(" = ");
        ConvertValue();
        Emit("\r\n");
    }

    void ConvertValue()
    {
        Enter();
        // NextValue looks at the type byte without taking it, so the read methods below still find
        // it. Lists and collections take it themselves with ReadValue.
        switch (FReader.NextValue()) {
        case vaList:
            FReader.ReadValue();
            Emit("(");
            ++FNestingLevel;
            while (!FReader.EndOfList()) {
                NewLine();
                ConvertValue();
            }
            FReader.ReadListEnd();
            --FNestingLevel;
            Emit(")");
            break;
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64:
            Emit(std::to_string(FReader.ReadInt64()));
            break;
        case vaExtended:
        case vaDouble:
            Emit(FloatText(FReader.ReadFloat()));
            break;
        case vaSingle:
            Emit(SingleText(FReader.ReadSingle()) + "s");
            break;
        case vaCurrency:
            Emit(std::to_string(FReader.ReadCurrency()) + "c");
            break;
        case vaDate:
            Emit(FloatText(FReader.ReadDate()) + "d");
            break;
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String:
            ConvertString(FReader.ReadWideString());
            break;
        case vaIdent:
        case vaFalse:
        case vaTrue:
        case vaNil:
            Emit(CheckName(FReader.ReadIdent(), true, false));
            break;
        case vaBinary:
            ConvertBinary(FReader.ReadBinary());
            break;
        case vaSet: {
            Emit("[");
            bool First = true;
            for (const WideString& Name : FReader.ReadSet()) {
                if (!First)
                    Emit(", ");
                Emit(CheckName(Name, false, false));
                First = false;
            }
            Emit("]");
            break;
        }
        case vaCollection:
            FReader.ReadValue();
            Emit("<");
            ++FNestingLevel;
            while (!FReader.EndOfList()) {
                NewLine();
                Emit("item\r\n");
                // An item is a property list of its own, with an end mark besides the
                // collection's. Its "end" gets no line break, because the next item's NewLine or
                // the closing ">" follows.
                FReader.ReadListBegin();
                ++FNestingLevel;
                while (!FReader.EndOfList())
                    ConvertProperty();
                FReader.ReadListEnd();
                --FNestingLevel;
                WriteIndent();
                Emit("end");
            }
            FReader.ReadListEnd();
            --FNestingLevel;
            Emit(">");
            break;
        default:
            throw EReadError(u"Invalid property value");
        }
        Leave();
    }

    // Runs of printable ASCII other than the quote in quotes, everything else
    // as "#n"; a new line every LineLength characters of the text.
    void ConvertString(const WideString& S)
    {
        const std::size_t L = S.size();
        if (L == 0) {
            Emit("''");
            return;
        }
        ++FNestingLevel;
        if (L > LineLength)
            NewLine();
        std::size_t I = 0;
        std::size_t K = 0;
        while (I < L) {
            bool LineBreak = false;
            // A quote has to leave the quoted run, so it's becomes 'it'#39's'. Units above 127 go
            // out singly, which turns a surrogate pair into two numbers: #55357#56832 for U+1F600.
            if (S[I] >= u' ' && S[I] != u'\'' && S[I] <= 127) {
                const std::size_t J = I;
                do
                    ++I;
                while (I < L && S[I] >= u' ' && S[I] != u'\'' && S[I] <= 127 && I - K < LineLength);
                LineBreak = I - K >= LineLength;
                Emit("'");
                Emit(WideStringView(S).substr(J, I - J));
                Emit("'");
            } else {
                Emit("#" + std::to_string(static_cast<unsigned>(S[I])));
                ++I;
                LineBreak = I - K >= LineLength;
            }
            if (LineBreak && I < L) {
                Emit(" +");
                NewLine();
                K = I;
            }
        }
        --FNestingLevel;
    }

    void ConvertBinary(const std::vector<Byte>& Data)
    {
        static constexpr char Hex[] = "0123456789ABCDEF";
        Emit("{");
        ++FNestingLevel;
        for (std::size_t I = 0; I < Data.size(); ++I) {
            // 32 bytes make 64 digits, so 40 bytes take two lines, of 32 and 8. Empty data gives
            // "{}".
            if (I % 32 == 0)
                NewLine();
            FText += Hex[Data[I] >> 4];
            FText += Hex[Data[I] & 0x0F];
        }
        --FNestingLevel;
        Emit("}");
    }

    static void CheckFinite(double Value)
    {
        // A form text has no way to write these.
        if (!std::isfinite(Value))
            throw EReadError(u"Invalid floating point value");
    }

    // The shortest text that reads back as the same double, always with a
    // point or an exponent so that it reads back as a float.
    static std::string FloatText(double Value)
    {
        // Has to come first, as to_chars accepts an infinity and it would leave here as "inf.0".
        CheckFinite(Value);
        char Buffer[64];
        const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
        std::string Text(Buffer, Result.ptr);
        // 3.0 arrives as "3" and becomes "3.0"; 0.5 and 1e+30 stay as they are.
        if (Text.find_first_of(".e") == std::string::npos)
            Text += ".0";
        return Text;
    }

    static std::string SingleText(float Value)
    {
        CheckFinite(Value);
        char Buffer[64];
        // The float overload gives "0.1" for 0.1f, where widening to double first would give
        // "0.10000000149011612". No ".0" is added, since the caller's "s" already marks the type,
        // as in "2s".
        const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
        return std::string(Buffer, Result.ptr);
    }

    TReader FReader;
    std::string FText;
    int FNestingLevel = 0;
    int FDepth = 0;
};
} // namespace

void ObjectBinaryToText(TStream* Input, TStream* Output)
{
    // The text is complete before anything is written, so a malformed stream raises its exception
    // with Output still untouched.
    const std::string Text = TFormTextRenderer(Input).Render();
    Output->WriteBuffer(Text.data(), static_cast<int>(Text.size()));
}
