#include "RichText.h"

#include "CodePages.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr Cardinal kDefaultDocumentCodePage = 1252;
// Control words are at most this long; longer runs of letters name nothing.
constexpr std::size_t kMaxControlWord = 32;
// Bounds on what outside documents may make the reader keep.
constexpr std::size_t kMaxFonts = 1024;
constexpr std::size_t kMaxFontName = 256;
constexpr std::size_t kMaxColors = 1024;
constexpr std::size_t kMaxFieldInstruction = 2048;
constexpr std::size_t kMaxLink = 1024;
constexpr int kMaxSizeHalfPoints = 3276;
constexpr int kMaxIndent = 31680; // 22 inches in twips

constexpr WideChar kLineBreak = 0x000B;

enum class TDestination {
    Text,             // the body: characters show
    FontTable,        // font names and their code pages
    ColorTable,       // the colours \cfN refers to
    FieldInstruction, // what a field does (HYPERLINK "address")
    Numbering,        // \pn: read for the bullet only
    Skipped           // read only for its braces
};

struct TGroupState {
    TDestination Destination = TDestination::Text;
    int UnicodeSkip = 1; // \ucN: replacement characters after each \uN
    int Font = -1;       // \fN; -1 is the default font (\deffN)
    int SizeHalfPoints = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int Color = 0;      // \cfN; 0 is the automatic colour
    int Link = -1;      // the link of a field's result, an index of the links read
    int FieldLink = -1; // the link the field of this group leads to
    bool Ignorable = false; // \* read: an unknown destination skips the group
};

enum class TWordKind {
    Paragraph,
    LineBreak,
    Character,
    Unicode,
    UnicodeSkip,
    DocumentCodePage,
    DocumentCodePageParameter,
    DefaultFont,
    Font,
    FontCharset,
    FontCodePage,
    PlainFont,
    Binary,
    FontTable,
    ColorTable,
    Red,
    Green,
    Blue,
    Bold,
    Italic,
    Underline,
    NoUnderline,
    StrikeOut,
    FontSize,
    Color,
    ParagraphDefault,
    AlignLeft,
    AlignCenter,
    AlignRight,
    Justify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    Numbering,
    BulletLevel,
    Field,
    FieldInstruction,
    FieldResult,
    Skip
};

struct TWordAction {
    TWordKind Kind;
    Cardinal Value = 0; // the character or code page of the word
};

const std::unordered_map<std::string_view, TWordAction>& ControlWords()
{
    static const std::unordered_map<std::string_view, TWordAction> words = [] {
        std::unordered_map<std::string_view, TWordAction> map = {
            {"par", {TWordKind::Paragraph}},
            {"sect", {TWordKind::Paragraph}},
            {"page", {TWordKind::Paragraph}},
            {"row", {TWordKind::Paragraph}},
            {"line", {TWordKind::LineBreak}},
            {"tab", {TWordKind::Character, u'\t'}},
            {"cell", {TWordKind::Character, u'\t'}},
            {"nestcell", {TWordKind::Character, u'\t'}},
            {"emdash", {TWordKind::Character, 0x2014}},
            {"endash", {TWordKind::Character, 0x2013}},
            {"emspace", {TWordKind::Character, 0x2003}},
            {"enspace", {TWordKind::Character, 0x2002}},
            {"qmspace", {TWordKind::Character, 0x2005}},
            {"bullet", {TWordKind::Character, 0x2022}},
            {"lquote", {TWordKind::Character, 0x2018}},
            {"rquote", {TWordKind::Character, 0x2019}},
            {"ldblquote", {TWordKind::Character, 0x201C}},
            {"rdblquote", {TWordKind::Character, 0x201D}},
            {"zwj", {TWordKind::Character, 0x200D}},
            {"zwnj", {TWordKind::Character, 0x200C}},
            {"ltrmark", {TWordKind::Character, 0x200E}},
            {"rtlmark", {TWordKind::Character, 0x200F}},
            {"u", {TWordKind::Unicode}},
            {"uc", {TWordKind::UnicodeSkip}},
            {"urtf", {TWordKind::DocumentCodePage, CP_UTF8}},
            {"ansi", {TWordKind::DocumentCodePage, 1252}},
            {"mac", {TWordKind::DocumentCodePage, 10000}},
            {"pc", {TWordKind::DocumentCodePage, 437}},
            {"pca", {TWordKind::DocumentCodePage, 850}},
            {"ansicpg", {TWordKind::DocumentCodePageParameter}},
            {"deff", {TWordKind::DefaultFont}},
            {"f", {TWordKind::Font}},
            {"fcharset", {TWordKind::FontCharset}},
            {"cpg", {TWordKind::FontCodePage}},
            {"plain", {TWordKind::PlainFont}},
            {"bin", {TWordKind::Binary}},
            {"fonttbl", {TWordKind::FontTable}},
            {"colortbl", {TWordKind::ColorTable}},
            {"red", {TWordKind::Red}},
            {"green", {TWordKind::Green}},
            {"blue", {TWordKind::Blue}},
            {"b", {TWordKind::Bold}},
            {"i", {TWordKind::Italic}},
            {"ul", {TWordKind::Underline}},
            {"uld", {TWordKind::Underline}},
            {"uldb", {TWordKind::Underline}},
            {"uldash", {TWordKind::Underline}},
            {"ulth", {TWordKind::Underline}},
            {"ulw", {TWordKind::Underline}},
            {"ulwave", {TWordKind::Underline}},
            {"ulnone", {TWordKind::NoUnderline}},
            {"strike", {TWordKind::StrikeOut}},
            {"fs", {TWordKind::FontSize}},
            {"cf", {TWordKind::Color}},
            {"pard", {TWordKind::ParagraphDefault}},
            {"ql", {TWordKind::AlignLeft}},
            {"qc", {TWordKind::AlignCenter}},
            {"qr", {TWordKind::AlignRight}},
            {"qj", {TWordKind::Justify}},
            {"li", {TWordKind::LeftIndent}},
            {"ri", {TWordKind::RightIndent}},
            {"fi", {TWordKind::FirstIndent}},
            {"pn", {TWordKind::Numbering}},
            {"pnlvlblt", {TWordKind::BulletLevel}},
            {"field", {TWordKind::Field}},
            {"fldinst", {TWordKind::FieldInstruction}},
            {"fldrslt", {TWordKind::FieldResult}},
        };
        // Destinations whose content a rich edit does not show.
        for (std::string_view skipped : {"author", "bkmkend", "bkmkstart", "buptim", "comment", "company",
                 "creatim", "datastore", "doccomm", "falt", "filetbl", "footer", "footerf", "footerl", "footerr",
                 "footnote", "generator", "header", "headerf", "headerl", "headerr", "info", "keywords",
                 "latentstyles", "listoverridetable", "listtable", "listtext", "nonshppict", "objclass", "objdata",
                 "operator", "panose", "pict", "pntext", "pntxta", "pntxtb", "printim", "private", "revtbl",
                 "revtim", "rsidtbl", "stylesheet", "subject", "tc", "template", "themedata",
                 "colorschememapping", "title", "txe", "userprops", "xe", "xmlnstbl"})
            map.emplace(skipped, TWordAction{TWordKind::Skip});
        return map;
    }();
    return words;
}

// The words that begin a destination this reader knows; after \* any other
// word skips its group.
bool IsKnownDestination(TWordKind Kind)
{
    switch (Kind) {
    case TWordKind::FontTable:
    case TWordKind::ColorTable:
    case TWordKind::FieldInstruction:
    case TWordKind::Numbering:
    case TWordKind::Skip: return true;
    default: return false;
    }
}

// The code page of a font character set (\fcharsetN); 0 for the sets that
// follow the document's code page.
Cardinal CharsetCodePage(std::int64_t Charset)
{
    switch (Charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0;
    }
}

bool IsAsciiLetter(WideChar C)
{
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

bool IsAsciiDigit(WideChar C)
{
    return C >= u'0' && C <= u'9';
}

int HexValue(WideChar C)
{
    if (IsAsciiDigit(C))
        return C - u'0';
    if (C >= u'a' && C <= u'f')
        return C - u'a' + 10;
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    return -1;
}


int ClampedInt(std::int64_t Value, int Low, int High)
{
    return static_cast<int>(std::clamp<std::int64_t>(Value, Low, High));
}

WideStringView Trimmed(WideStringView S)
{
    while (!S.empty() && S.front() == u' ')
        S.remove_prefix(1);
    while (!S.empty() && S.back() == u' ')
        S.remove_suffix(1);
    return S;
}

bool StartsWithNoCase(WideStringView S, std::string_view Prefix)
{
    if (S.size() < Prefix.size())
        return false;
    for (std::size_t I = 0; I < Prefix.size(); ++I) {
        WideChar C = S[I];
        if (C >= u'a' && C <= u'z')
            C = static_cast<WideChar>(C - u'a' + u'A');
        if (C != static_cast<unsigned char>(Prefix[I]))
            return false;
    }
    return true;
}

// The address of a HYPERLINK field instruction (HYPERLINK "address", or the
// address up to a blank); empty for any other field.
WideString HyperlinkAddress(WideStringView Instruction)
{
    Instruction = Trimmed(Instruction);
    if (!StartsWithNoCase(Instruction, "HYPERLINK") || Instruction.size() == 9 || Instruction[9] != u' ')
        return {};
    Instruction = Trimmed(Instruction.substr(10));
    WideString Address;
    if (!Instruction.empty() && Instruction.front() == u'"') {
        Instruction.remove_prefix(1);
        Address = WideString(Instruction.substr(0, Instruction.find(u'"')));
    } else {
        if (!Instruction.empty() && Instruction.front() == u'\\')
            return {}; // a switch: a link inside the document
        for (WideChar C : Instruction.substr(0, Instruction.find(u' ')))
            if (C != u'"')
                Address.push_back(C);
    }
    if (Address.size() > kMaxLink)
        Address.resize(kMaxLink);
    return Address;
}

struct TFontEntry {
    WideString Name;
    Cardinal CodePage = 0;
    bool NameOpen = true; // the name goes on until its ';'
};

class TRichTextReader {
public:
    explicit TRichTextReader(WideStringView Rtf) : FRtf(Rtf) {}

    TRichDocument Read()
    {
        FGroups.push_back(TGroupState()); // the state outside every group
        while (FPos < FRtf.size()) {
            const WideChar c = FRtf[FPos++];
            switch (c) {
            case u'{':
                Flush();
                FSkipCount = 0;
                if (FGroups.size() < kRichTextMaxDepth)
                    FGroups.push_back(FGroups.back());
                else
                    ++FExcessDepth;
                break;
            case u'}':
                Flush();
                FSkipCount = 0;
                if (FExcessDepth > 0) {
                    --FExcessDepth;
                    break;
                }
                if (FGroups.size() <= 2) // the document's own group closes
                    return Finish();
                CloseGroup();
                break;
            case u'\\': ReadControl(); break;
            default:
                if (c >= u' ' || c == u'\t')
                    Character(c);
            }
        }
        return Finish();
    }

private:
    TGroupState& Group() { return FGroups.back(); }

    void CloseGroup()
    {
        const TDestination closing = Group().Destination;
        FGroups.pop_back();
        if (closing == TDestination::FieldInstruction && Group().Destination != TDestination::FieldInstruction) {
            const WideString address = HyperlinkAddress(FInstruction);
            if (!address.empty()) {
                FLinks.push_back(address);
                Group().FieldLink = static_cast<int>(FLinks.size() - 1);
            }
        }
    }

    void ReadControl()
    {
        if (FPos >= FRtf.size())
            return;
        const WideChar c = FRtf[FPos];
        if (IsAsciiLetter(c)) {
            Flush();
            ReadControlWord();
        } else if (c == u'\'') {
            ++FPos;
            if (FPos + 1 < FRtf.size() && HexValue(FRtf[FPos]) >= 0 && HexValue(FRtf[FPos + 1]) >= 0) {
                const int byte = HexValue(FRtf[FPos]) * 16 + HexValue(FRtf[FPos + 1]);
                FPos += 2;
                HexByte(static_cast<char>(byte));
            }
        } else {
            ++FPos;
            Flush();
            ControlSymbol(c);
        }
    }

    void ReadControlWord()
    {
        std::string word;
        while (FPos < FRtf.size() && IsAsciiLetter(FRtf[FPos])) {
            if (word.size() <= kMaxControlWord)
                word.push_back(static_cast<char>(FRtf[FPos]));
            ++FPos;
        }
        bool hasParameter = false;
        std::int64_t parameter = 0;
        const bool negative = FPos + 1 < FRtf.size() && FRtf[FPos] == u'-' && IsAsciiDigit(FRtf[FPos + 1]);
        if (negative)
            ++FPos;
        while (FPos < FRtf.size() && IsAsciiDigit(FRtf[FPos])) {
            hasParameter = true;
            // Saturate: a parameter is a 32-bit number at most.
            if (parameter < (std::int64_t(1) << 32))
                parameter = parameter * 10 + (FRtf[FPos] - u'0');
            ++FPos;
        }
        if (negative)
            parameter = -parameter;
        if (FPos < FRtf.size() && FRtf[FPos] == u' ')
            ++FPos; // the space that ends a control word belongs to it
        if (word.size() <= kMaxControlWord)
            ControlWord(word, hasParameter, parameter);
        else
            SkippedUnit();
    }

    // A unit of the document that is not text: it counts only against the
    // replacement characters of \uN.
    void SkippedUnit()
    {
        if (FSkipCount > 0)
            --FSkipCount;
    }

    void ControlWord(const std::string& Word, bool HasParameter, std::int64_t Parameter)
    {
        const auto found = ControlWords().find(Word);
        if (found != ControlWords().end() && found->second.Kind == TWordKind::Binary) {
            // The binary data may hold any character, braces included.
            if (HasParameter && Parameter > 0)
                FPos += static_cast<std::size_t>(
                    std::min<std::int64_t>(Parameter, static_cast<std::int64_t>(FRtf.size() - FPos)));
            return;
        }
        if (FSkipCount > 0) {
            --FSkipCount;
            return;
        }
        if (Group().Ignorable) {
            Group().Ignorable = false;
            if (found == ControlWords().end() || !IsKnownDestination(found->second.Kind)) {
                Group().Destination = TDestination::Skipped;
                return;
            }
        }
        if (found == ControlWords().end() || Group().Destination == TDestination::Skipped)
            return;
        const TWordAction action = found->second;
        const TDestination destination = Group().Destination;
        const bool inFontTable = destination == TDestination::FontTable;
        const bool inText = destination == TDestination::Text;
        const bool on = !HasParameter || Parameter != 0;
        switch (action.Kind) {
        case TWordKind::Paragraph: Break(true); break;
        case TWordKind::LineBreak: Break(false); break;
        case TWordKind::Character: Emit(static_cast<WideChar>(action.Value)); break;
        case TWordKind::Unicode:
            if (HasParameter) {
                const auto unit = static_cast<WideChar>(static_cast<std::uint16_t>(Parameter & 0xFFFF));
                if (unit != 0)
                    Emit(unit);
                FSkipCount = Group().UnicodeSkip;
            }
            break;
        case TWordKind::UnicodeSkip: Group().UnicodeSkip = ClampedInt(Parameter, 0, 0xFFFF); break;
        case TWordKind::DocumentCodePage: FCodePage = action.Value; break;
        case TWordKind::DocumentCodePageParameter:
            if (HasParameter && Parameter > 0)
                FCodePage = static_cast<Cardinal>(std::min<std::int64_t>(Parameter, 0xFFFFFFFF));
            break;
        case TWordKind::DefaultFont: FDefaultFont = ClampedInt(Parameter, -1, INT32_MAX); break;
        case TWordKind::Font:
            if (inFontTable) {
                FDefiningFont = ClampedInt(Parameter, -1, INT32_MAX);
                if (FFonts.size() < kMaxFonts || FFonts.count(FDefiningFont) != 0)
                    FFonts[FDefiningFont] = TFontEntry();
            } else
                Group().Font = ClampedInt(Parameter, -1, INT32_MAX);
            break;
        case TWordKind::FontCharset:
            if (inFontTable)
                SetDefiningFontCodePage(CharsetCodePage(Parameter));
            break;
        case TWordKind::FontCodePage:
            if (inFontTable && Parameter > 0)
                SetDefiningFontCodePage(static_cast<Cardinal>(std::min<std::int64_t>(Parameter, 0xFFFFFFFF)));
            break;
        case TWordKind::PlainFont: {
            TGroupState& group = Group();
            group.Font = -1;
            group.SizeHalfPoints = 0;
            group.Bold = group.Italic = group.Underline = group.StrikeOut = false;
            group.Color = 0;
            break;
        }
        case TWordKind::Binary: break;
        case TWordKind::FontTable: Group().Destination = TDestination::FontTable; break;
        case TWordKind::ColorTable: Group().Destination = TDestination::ColorTable; break;
        case TWordKind::Red: FColorRed = ClampedInt(Parameter, 0, 255); FColorSet = true; break;
        case TWordKind::Green: FColorGreen = ClampedInt(Parameter, 0, 255); FColorSet = true; break;
        case TWordKind::Blue: FColorBlue = ClampedInt(Parameter, 0, 255); FColorSet = true; break;
        case TWordKind::Bold: Group().Bold = on; break;
        case TWordKind::Italic: Group().Italic = on; break;
        case TWordKind::Underline: Group().Underline = on; break;
        case TWordKind::NoUnderline: Group().Underline = false; break;
        case TWordKind::StrikeOut: Group().StrikeOut = on; break;
        case TWordKind::FontSize: Group().SizeHalfPoints = ClampedInt(Parameter, 0, kMaxSizeHalfPoints); break;
        case TWordKind::Color: Group().Color = ClampedInt(Parameter, 0, INT32_MAX); break;
        case TWordKind::ParagraphDefault:
            if (inText)
                FParaFormat = TRichParaFormat();
            break;
        case TWordKind::AlignLeft: SetAlignment(inText, TRichAlignment::Left); break;
        case TWordKind::AlignCenter: SetAlignment(inText, TRichAlignment::Center); break;
        case TWordKind::AlignRight: SetAlignment(inText, TRichAlignment::Right); break;
        case TWordKind::Justify: SetAlignment(inText, TRichAlignment::Justify); break;
        case TWordKind::LeftIndent:
            if (inText)
                FParaFormat.LeftIndent = ClampedInt(Parameter, -kMaxIndent, kMaxIndent);
            break;
        case TWordKind::RightIndent:
            if (inText)
                FParaFormat.RightIndent = ClampedInt(Parameter, -kMaxIndent, kMaxIndent);
            break;
        case TWordKind::FirstIndent:
            if (inText)
                FParaFormat.FirstIndent = ClampedInt(Parameter, -kMaxIndent, kMaxIndent);
            break;
        case TWordKind::Numbering:
            if (inText)
                Group().Destination = TDestination::Numbering;
            else
                Group().Destination = TDestination::Skipped;
            break;
        case TWordKind::BulletLevel:
            if (destination == TDestination::Numbering)
                FParaFormat.Bullet = true;
            break;
        case TWordKind::Field: Group().FieldLink = -1; break;
        case TWordKind::FieldInstruction:
            Group().Destination = TDestination::FieldInstruction;
            FInstruction.clear();
            break;
        case TWordKind::FieldResult: Group().Link = Group().FieldLink; break;
        case TWordKind::Skip: Group().Destination = TDestination::Skipped; break;
        }
    }

    void SetAlignment(bool InText, TRichAlignment Alignment)
    {
        if (InText)
            FParaFormat.Alignment = Alignment;
    }

    void SetDefiningFontCodePage(Cardinal CodePage)
    {
        const auto found = FFonts.find(FDefiningFont);
        if (found != FFonts.end())
            found->second.CodePage = CodePage;
    }

    void ControlSymbol(WideChar C)
    {
        switch (C) {
        case u'\\':
        case u'{':
        case u'}': Character(C); break;
        case u'~': Character(0x00A0); break;
        case u'-': Character(0x00AD); break;
        case u'_': Character(0x2011); break;
        case u'\r':
        case u'\n':
            if (FSkipCount > 0)
                --FSkipCount;
            else
                Break(true);
            break;
        case u'*':
            if (FSkipCount > 0)
                --FSkipCount;
            else
                Group().Ignorable = true;
            break;
        default: SkippedUnit();
        }
    }

    void Character(WideChar C)
    {
        if (FSkipCount > 0) {
            --FSkipCount;
            return;
        }
        Emit(C);
    }

    void HexByte(char Byte)
    {
        if (FSkipCount > 0) {
            --FSkipCount;
            return;
        }
        const Cardinal codePage = CurrentCodePage();
        if (!FBytes.empty() && codePage != FBytesCodePage)
            DecodeBytes();
        FBytesCodePage = codePage;
        FBytes.push_back(Byte);
    }

    Cardinal CurrentCodePage() const
    {
        const int font = FGroups.back().Font >= 0 ? FGroups.back().Font : FDefaultFont;
        const auto found = FFonts.find(font);
        if (found != FFonts.end() && found->second.CodePage != 0 && IsCodePageSupported(found->second.CodePage))
            return found->second.CodePage;
        return IsCodePageSupported(FCodePage) ? FCodePage : kDefaultDocumentCodePage;
    }

    void DecodeBytes()
    {
        if (FBytes.empty())
            return;
        // A rich edit's text holds no U+0000, whether from \'00 or \u0.
        for (const WideChar c : DecodeCodePage(FBytesCodePage, FBytes).value_or(WideString()))
            if (c != 0)
                FPending.push_back(c);
        FBytes.clear();
    }

    void Emit(WideChar C)
    {
        DecodeBytes();
        FPending.push_back(C);
    }

    // Hands the characters read since the last change of state to the
    // current destination.
    void Flush()
    {
        DecodeBytes();
        if (FPending.empty())
            return;
        switch (Group().Destination) {
        case TDestination::Text:
            FParagraph.Append(FPending, CharFormat());
            FEndsWithParagraph = false;
            break;
        case TDestination::FontTable: AddToFontName(FPending); break;
        case TDestination::ColorTable:
            for (WideChar c : FPending)
                if (c == u';')
                    AddColor();
            break;
        case TDestination::FieldInstruction:
            FInstruction.append(FPending.substr(0, kMaxFieldInstruction - FInstruction.size()));
            break;
        case TDestination::Numbering:
        case TDestination::Skipped: break;
        }
        FPending.clear();
    }

    void AddToFontName(WideStringView Text)
    {
        const auto found = FFonts.find(FDefiningFont);
        if (found == FFonts.end() || !found->second.NameOpen)
            return;
        TFontEntry& font = found->second;
        const std::size_t end = std::min(Text.find(u';'), Text.size());
        font.Name.append(Text.substr(0, std::min(end, kMaxFontName - std::min(kMaxFontName, font.Name.size()))));
        if (end < Text.size())
            font.NameOpen = false;
    }

    void AddColor()
    {
        if (FColors.size() < kMaxColors)
            FColors.push_back(FColorSet ? FColorRed | (FColorGreen << 8) | (FColorBlue << 16) : -1);
        FColorRed = FColorGreen = FColorBlue = 0;
        FColorSet = false;
    }

    TRichCharFormat CharFormat() const
    {
        const TGroupState& group = FGroups.back();
        TRichCharFormat format;
        if (const auto font = FFonts.find(group.Font); group.Font >= 0 && font != FFonts.end())
            format.FontName = WideString(Trimmed(font->second.Name));
        format.SizeHalfPoints = group.SizeHalfPoints;
        format.Bold = group.Bold;
        format.Italic = group.Italic;
        format.Underline = group.Underline;
        format.StrikeOut = group.StrikeOut;
        if (group.Color > 0 && static_cast<std::size_t>(group.Color) < FColors.size())
            format.Color = FColors[static_cast<std::size_t>(group.Color)];
        if (group.Link >= 0)
            format.Link = FLinks[static_cast<std::size_t>(group.Link)];
        return format;
    }

    void Break(bool Paragraph)
    {
        if (Group().Destination != TDestination::Text)
            return;
        if (!Paragraph) {
            Emit(kLineBreak);
            return;
        }
        Flush();
        FParagraph.Format = FParaFormat;
        FDocument.Paragraphs.push_back(std::move(FParagraph));
        FParagraph = TRichParagraph();
        FEndsWithParagraph = true;
    }

    TRichDocument Finish()
    {
        Flush();
        if (!FEndsWithParagraph || FDocument.Paragraphs.empty()) {
            FParagraph.Format = FParaFormat;
            FDocument.Paragraphs.push_back(std::move(FParagraph));
        }
        return std::move(FDocument);
    }

    WideStringView FRtf;
    std::size_t FPos = 0;
    std::vector<TGroupState> FGroups;
    std::size_t FExcessDepth = 0; // groups opened beyond the deepest kept
    int FSkipCount = 0;           // replacement characters of \uN still to skip
    Cardinal FCodePage = kDefaultDocumentCodePage;
    int FDefaultFont = 0;
    int FDefiningFont = -1; // the font the font table describes at the moment
    std::map<int, TFontEntry> FFonts;
    std::vector<std::int32_t> FColors;
    int FColorRed = 0;
    int FColorGreen = 0;
    int FColorBlue = 0;
    bool FColorSet = false;
    WideString FInstruction;
    std::vector<WideString> FLinks;
    std::string FBytes; // \'hh bytes not yet decoded, all in FBytesCodePage
    Cardinal FBytesCodePage = kDefaultDocumentCodePage;
    WideString FPending; // characters read in the current state, not yet placed
    TRichParaFormat FParaFormat;
    TRichParagraph FParagraph;
    TRichDocument FDocument;
    bool FEndsWithParagraph = false;
};

// The character set that names a code page in a font table (0: the
// document's own).
int CodePageCharset(Cardinal CodePage)
{
    for (int charset : {77, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238})
        if (CharsetCodePage(charset) == CodePage)
            return charset;
    return 0;
}

class TRichTextWriter {
public:
    TRichTextWriter(const TRichDocument& Document, Cardinal CodePage)
        : FDocument(Document), FCodePage(IsCodePageSupported(CodePage) ? CodePage : kDefaultDocumentCodePage)
    {
    }

    WideString Write()
    {
        CollectTables();
        FOut += u"{\\rtf1\\ansi\\ansicpg" + Number(FCodePage) + u"\\uc1";
        WriteFontTable();
        WriteColorTable();
        FOut += u"\r\n";
        for (const TRichParagraph& paragraph : FDocument.Paragraphs)
            WriteParagraph(paragraph);
        FOut += u"}\r\n";
        return std::move(FOut);
    }

private:
    static WideString Number(std::int64_t Value)
    {
        const std::string digits = std::to_string(Value);
        return WideString(digits.begin(), digits.end());
    }

    void CollectTables()
    {
        for (const TRichParagraph& paragraph : FDocument.Paragraphs) {
            FNeedsSymbolFont = FNeedsSymbolFont || paragraph.Format.Bullet;
            for (const TRichRun& run : paragraph.Runs) {
                const TRichCharFormat& format = run.Format;
                if (!format.FontName.empty() && FFonts.emplace(format.FontName, FFonts.size()).second)
                    FFontOrder.push_back(&format.FontName);
                if (format.Color >= 0 && FColors.emplace(format.Color, FColors.size() + 1).second)
                    FColorOrder.push_back(format.Color);
            }
        }
        FSymbolFont = static_cast<int>(FFonts.size());
    }

    void WriteFontTable()
    {
        if (FFontOrder.empty() && !FNeedsSymbolFont)
            return;
        FOut += u"{\\fonttbl";
        const WideString charset = Number(CodePageCharset(FCodePage));
        for (std::size_t i = 0; i < FFontOrder.size(); ++i) {
            FOut += u"{\\f" + Number(static_cast<std::int64_t>(i)) + u"\\fnil\\fcharset" + charset + u" ";
            WriteText(*FFontOrder[i], false);
            FOut += u";}";
        }
        if (FNeedsSymbolFont)
            FOut += u"{\\f" + Number(FSymbolFont) + u"\\fnil\\fcharset2 Symbol;}";
        FOut += u"}";
    }

    void WriteColorTable()
    {
        if (FColorOrder.empty())
            return;
        FOut += u"{\\colortbl ;";
        for (std::int32_t color : FColorOrder)
            FOut += u"\\red" + Number(color & 0xFF) + u"\\green" + Number((color >> 8) & 0xFF) + u"\\blue" +
                    Number((color >> 16) & 0xFF) + u";";
        FOut += u"}";
    }

    void WriteParagraph(const TRichParagraph& Paragraph)
    {
        const TRichParaFormat& format = Paragraph.Format;
        FOut += u"\\pard";
        switch (format.Alignment) {
        case TRichAlignment::Left: break;
        case TRichAlignment::Center: FOut += u"\\qc"; break;
        case TRichAlignment::Right: FOut += u"\\qr"; break;
        case TRichAlignment::Justify: FOut += u"\\qj"; break;
        }
        if (format.LeftIndent != 0)
            FOut += u"\\li" + Number(format.LeftIndent);
        if (format.RightIndent != 0)
            FOut += u"\\ri" + Number(format.RightIndent);
        if (format.FirstIndent != 0)
            FOut += u"\\fi" + Number(format.FirstIndent);
        if (format.Bullet) {
            // The bullet as word processors and rich edits write it: the
            // text they show, then the numbering that makes it a bullet.
            const WideString symbol = u"\\f" + Number(FSymbolFont);
            FOut += u"{\\pntext" + symbol + u"\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + Number(FSymbolFont) +
                    u"\\pnindent0{\\pntxtb\\'B7}}";
        }
        // Every run begins with a brace: no delimiter is needed.
        for (const TRichRun& run : Paragraph.Runs)
            WriteRun(run);
        FOut += u"\\par\r\n";
    }

    void WriteRun(const TRichRun& Run)
    {
        const TRichCharFormat& format = Run.Format;
        if (!format.Link.empty()) {
            FOut += u"{\\field{\\*\\fldinst{HYPERLINK \"";
            WriteText(format.Link, false);
            FOut += u"\"}}{\\fldrslt";
        }
        FOut += u"{";
        const std::size_t start = FOut.size();
        if (!format.FontName.empty())
            FOut += u"\\f" + Number(static_cast<std::int64_t>(FFonts.at(format.FontName)));
        if (format.SizeHalfPoints > 0)
            FOut += u"\\fs" + Number(format.SizeHalfPoints);
        if (format.Bold)
            FOut += u"\\b";
        if (format.Italic)
            FOut += u"\\i";
        if (format.Underline)
            FOut += u"\\ul";
        if (format.StrikeOut)
            FOut += u"\\strike";
        if (format.Color >= 0)
            FOut += u"\\cf" + Number(static_cast<std::int64_t>(FColors.at(format.Color)));
        if (FOut.size() > start)
            FOut += u" "; // ends the last control word
        WriteText(Run.Text, true);
        FOut += u"}";
        if (!format.Link.empty())
            FOut += u"}}";
    }

    // Text escaped for RTF. Outside the body (font names, addresses) a tab
    // and a line break are written as the characters they are.
    void WriteText(WideStringView Text, bool InBody)
    {
        for (const WideChar c : Text) {
            if (InBody && c == u'\t') {
                FOut += u"\\tab ";
            } else if (InBody && c == kLineBreak) {
                FOut += u"\\line ";
            } else if (c == u'\\' || c == u'{' || c == u'}') {
                FOut.push_back(u'\\');
                FOut.push_back(c);
            } else if (c >= 0x20 && c < 0x7F) {
                FOut.push_back(c);
            } else if (const std::optional<AnsiString> bytes = CodePageBytes(c)) {
                for (const char byte : *bytes) {
                    static constexpr char16_t hex[] = u"0123456789abcdef";
                    const auto value = static_cast<unsigned char>(byte);
                    FOut += u"\\'";
                    FOut.push_back(hex[value >> 4]);
                    FOut.push_back(hex[value & 0xF]);
                }
            } else {
                FOut += u"\\u" + Number(static_cast<std::int16_t>(c)) + u"?";
            }
        }
    }

    // The bytes of C in the document's code page, when they read back as C.
    std::optional<AnsiString> CodePageBytes(WideChar C) const
    {
        if (C < 0x80 || (C >= 0xD800 && C <= 0xDFFF))
            return std::nullopt;
        const WideString one(1, C);
        const std::optional<TEncodedText> encoded = EncodeCodePage(FCodePage, one);
        if (!encoded || encoded->UsedDefaultChar || encoded->Bytes.empty())
            return std::nullopt;
        if (DecodeCodePage(FCodePage, encoded->Bytes) != one)
            return std::nullopt;
        return encoded->Bytes;
    }

    const TRichDocument& FDocument;
    Cardinal FCodePage;
    std::map<WideString, std::size_t> FFonts; // name to number
    std::vector<const WideString*> FFontOrder;
    std::map<std::int32_t, std::size_t> FColors; // colour to index
    std::vector<std::int32_t> FColorOrder;
    bool FNeedsSymbolFont = false;
    int FSymbolFont = 0;
    WideString FOut;
};

} // namespace

void TRichParagraph::Append(WideStringView Text, const TRichCharFormat& Format)
{
    if (Text.empty())
        return;
    if (!Runs.empty() && Runs.back().Format == Format)
        Runs.back().Text.append(Text);
    else
        Runs.push_back({WideString(Text), Format});
}

WideString TRichDocument::PlainText() const
{
    WideString text;
    for (std::size_t i = 0; i < Paragraphs.size(); ++i) {
        if (i > 0)
            text += u"\r\n";
        for (const TRichRun& run : Paragraphs[i].Runs)
            for (const WideChar c : run.Text)
                if (c == kLineBreak)
                    text += u"\r\n";
                else
                    text.push_back(c);
    }
    return text;
}

TRichDocument ReadRichDocument(WideStringView Rtf)
{
    return TRichTextReader(Rtf).Read();
}

WideString ReadRichText(WideStringView Rtf)
{
    return ReadRichDocument(Rtf).PlainText();
}

WideString WriteRichDocument(const TRichDocument& Document, Cardinal CodePage)
{
    return TRichTextWriter(Document, CodePage).Write();
}
