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

enum class TDestination {
    Text,      // the body: characters show
    FontTable, // read for the fonts' code pages, nothing shows
    Skipped    // read only for its braces
};

struct TGroupState {
    TDestination Destination = TDestination::Text;
    int UnicodeSkip = 1; // \ucN: replacement characters after each \uN
    int Font = -1;       // \fN; -1 is the default font (\deffN)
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
        };
        // Destinations whose content a rich edit does not show.
        for (std::string_view skipped : {"author", "bkmkend", "bkmkstart", "buptim", "colortbl", "comment",
                 "company", "creatim", "datastore", "doccomm", "falt", "filetbl", "fldinst", "footer", "footerf",
                 "footerl", "footerr", "footnote", "generator", "header", "headerf", "headerl", "headerr", "info",
                 "keywords", "latentstyles", "listoverridetable", "listtable", "listtext", "nonshppict",
                 "objclass", "objdata", "operator", "panose", "pict", "pn", "pntext", "pntxta", "pntxtb",
                 "printim", "private", "revtbl", "revtim", "rsidtbl", "stylesheet", "subject", "tc", "template",
                 "themedata", "colorschememapping", "title", "txe", "userprops", "xe", "xmlnstbl"})
            map.emplace(skipped, TWordAction{TWordKind::Skip});
        return map;
    }();
    return words;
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

class TRichTextReader {
public:
    explicit TRichTextReader(WideStringView Rtf) : FRtf(Rtf) {}

    WideString Read()
    {
        FGroups.push_back(TGroupState()); // the state outside every group
        while (FPos < FRtf.size()) {
            const WideChar c = FRtf[FPos++];
            switch (c) {
            case u'{':
                FSkipCount = 0;
                FGroups.push_back(FGroups.back());
                break;
            case u'}':
                FSkipCount = 0;
                if (FGroups.size() <= 2) // the document's own group closes
                    return Finish();
                FGroups.pop_back();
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

    void ReadControl()
    {
        if (FPos >= FRtf.size())
            return;
        const WideChar c = FRtf[FPos];
        if (IsAsciiLetter(c)) {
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
        if (found == ControlWords().end() || Group().Destination == TDestination::Skipped)
            return;
        const TWordAction action = found->second;
        const bool inFontTable = Group().Destination == TDestination::FontTable;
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
        case TWordKind::UnicodeSkip:
            Group().UnicodeSkip = static_cast<int>(std::clamp<std::int64_t>(Parameter, 0, 0xFFFF));
            break;
        case TWordKind::DocumentCodePage: FCodePage = action.Value; break;
        case TWordKind::DocumentCodePageParameter:
            if (HasParameter && Parameter > 0)
                FCodePage = static_cast<Cardinal>(Parameter);
            break;
        case TWordKind::DefaultFont: FDefaultFont = static_cast<int>(Parameter); break;
        case TWordKind::Font:
            if (inFontTable)
                FDefiningFont = static_cast<int>(Parameter);
            else
                Group().Font = static_cast<int>(Parameter);
            break;
        case TWordKind::FontCharset:
            if (inFontTable)
                FFontCodePages[FDefiningFont] = CharsetCodePage(Parameter);
            break;
        case TWordKind::FontCodePage:
            if (inFontTable && Parameter > 0)
                FFontCodePages[FDefiningFont] = static_cast<Cardinal>(Parameter);
            break;
        case TWordKind::PlainFont: Group().Font = -1; break;
        case TWordKind::Binary: break;
        case TWordKind::FontTable: Group().Destination = TDestination::FontTable; break;
        case TWordKind::Skip: Group().Destination = TDestination::Skipped; break;
        }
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
                Group().Destination = TDestination::Skipped;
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
        if (Group().Destination != TDestination::Text)
            return;
        const Cardinal codePage = CurrentCodePage();
        if (!FBytes.empty() && codePage != FBytesCodePage)
            FlushBytes();
        FBytesCodePage = codePage;
        FBytes.push_back(Byte);
        FEndsWithParagraph = false;
    }

    Cardinal CurrentCodePage() const
    {
        const int font = FGroups.back().Font >= 0 ? FGroups.back().Font : FDefaultFont;
        const auto found = FFontCodePages.find(font);
        if (found != FFontCodePages.end() && found->second != 0 && IsCodePageSupported(found->second))
            return found->second;
        return IsCodePageSupported(FCodePage) ? FCodePage : kDefaultDocumentCodePage;
    }

    void FlushBytes()
    {
        if (FBytes.empty())
            return;
        FText += DecodeCodePage(FBytesCodePage, FBytes).value_or(WideString());
        FBytes.clear();
    }

    void Emit(WideChar C)
    {
        if (Group().Destination != TDestination::Text)
            return;
        FlushBytes();
        FText.push_back(C);
        FEndsWithParagraph = false;
    }

    void Break(bool Paragraph)
    {
        if (Group().Destination != TDestination::Text)
            return;
        FlushBytes();
        FText += u"\r\n";
        FEndsWithParagraph = Paragraph;
    }

    WideString Finish()
    {
        FlushBytes();
        if (FEndsWithParagraph)
            FText.resize(FText.size() - 2);
        return std::move(FText);
    }

    WideStringView FRtf;
    std::size_t FPos = 0;
    std::vector<TGroupState> FGroups;
    int FSkipCount = 0; // replacement characters of \uN still to skip
    Cardinal FCodePage = kDefaultDocumentCodePage;
    int FDefaultFont = 0;
    int FDefiningFont = -1; // the font the font table describes at the moment
    std::map<int, Cardinal> FFontCodePages;
    std::string FBytes; // \'hh bytes not yet decoded, all in FBytesCodePage
    Cardinal FBytesCodePage = kDefaultDocumentCodePage;
    WideString FText;
    bool FEndsWithParagraph = false;
};

} // namespace

WideString ReadRichText(WideStringView Rtf)
{
    return TRichTextReader(Rtf).Read();
}
