#include "OrvSystem.h"

#include "CodePageApi.h"
#include "CommandLine.h"
#include "Locales.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"
#include "WinNls.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>

namespace {

// ---- UTF-8 -----------------------------------------------------------------

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The sequence starting at Text[Start]: its character and its length, or a
// length of 0 when the lead byte does not begin a well-formed sequence.
struct TUtf8Sequence {
    char32_t Char = 0;
    size_t Length = 0;
};

TUtf8Sequence ReadUtf8Sequence(std::string_view text, size_t start)
{
    const auto lead = static_cast<unsigned char>(text[start]);
    size_t length;
    char32_t c;
    char32_t minimum;
    if (lead < 0x80)
        return {lead, 1};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2; c = lead & 0x1F; minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3; c = lead & 0x0F; minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4; c = lead & 0x07; minimum = 0x10000;
    } else {
        return {};
    }
    if (start + length > text.size())
        return {};
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[start + i]);
        if ((next & 0xC0) != 0x80)
            return {};
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and values beyond U+10FFFF are not UTF-8. Surrogates in
    // three-byte form are accepted: that is how surrogates were written before.
    if (c < minimum || c > 0x10FFFF)
        return {};
    return {c, length};
}

// ---- UTF-7 -----------------------------------------------------------------

constexpr char kBase64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// RFC 2152: Set D, Set O, and the white space written directly.
constexpr char kDirectChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'(),-./:?";
constexpr char kOptionalDirectChars[] = "!\"#$%&*;<=>@[]^_`{|}";
constexpr char kWhiteSpaceChars[] = " \t\r\n";

struct TUtf7Tables {
    std::array<bool, 128> MustShift{}; // with Set O written directly
    std::array<int, 128> Base64Value{};
};

constexpr TUtf7Tables MakeUtf7Tables()
{
    TUtf7Tables tables;
    tables.MustShift.fill(true);
    for (const char* set : {kDirectChars, kOptionalDirectChars, kWhiteSpaceChars}) {
        for (const char* p = set; *p; ++p)
            tables.MustShift[static_cast<unsigned char>(*p)] = false;
    }
    tables.Base64Value.fill(-1);
    for (int i = 0; kBase64Chars[i]; ++i)
        tables.Base64Value[static_cast<unsigned char>(kBase64Chars[i])] = i;
    return tables;
}

constexpr TUtf7Tables kUtf7 = MakeUtf7Tables();

bool IsBase64Char(char32_t c)
{
    return c < 128 && kUtf7.Base64Value[c] >= 0;
}

// An output of fixed capacity, sized by a bound the codec can never pass;
// passing it means the bound is wrong.
template <typename Text>
class TBoundedOutput {
public:
    explicit TBoundedOutput(size_t capacity) : FCapacity(capacity) { FText.reserve(capacity); }

    void Add(typename Text::value_type c)
    {
        if (FText.size() == FCapacity)
            throw EOrvInternalError(u"Buffer overflow");
        FText += c;
    }
    Text Take() { return std::move(FText); }

private:
    size_t FCapacity;
    Text FText;
};

[[noreturn]] void RaiseInvalidUtf7()
{
    throw EOrvGeneralError(u"Invalid UTF7");
}

// ---- conversion code page and command line ----------------------------------

const Cardinal startConversionCodePage = CP_THREAD_ACP;
std::atomic<Cardinal> conversionCodePage{startConversionCodePage};

constexpr size_t kMaxParamLength = 4096;

// One parameter of a command line, read as the line is written from the
// program's arguments: white space separates parameters, a double quote opens
// or closes a quoted part (white space included) and is dropped, backslashes
// in front of a double quote are escapes (2n give n and the quote does its
// work, 2n + 1 give n and a literal quote), other backslashes stand for
// themselves, and "" is an empty parameter. Returns where the next one starts,
// or nullptr when the line holds no further parameter.
const WideChar* GetParamStr(const WideChar* P, WideString& Param)
{
    while (*P >= 1 && *P <= 32)
        ++P;
    Param.clear();
    if (!*P)
        return nullptr;
    // Characters beyond the limit are passed over, so the next parameter still starts right.
    auto add = [&Param](WideChar c, size_t count = 1) {
        for (; count > 0 && Param.size() < kMaxParamLength; --count)
            Param += c;
    };
    bool quoted = false;
    while (*P && (quoted || *P > 32)) {
        if (*P == u'\\') {
            size_t backslashes = 0;
            for (; *P == u'\\'; ++P)
                ++backslashes;
            if (*P != u'"') {
                add(u'\\', backslashes);
                continue;
            }
            add(u'\\', backslashes / 2);
            if (backslashes % 2 == 1) {
                add(*P++);
                continue;
            }
        }
        if (*P == u'"') {
            quoted = !quoted;
            ++P;
        } else {
            add(*P++);
        }
    }
    return P;
}

} // namespace

UTF8String WideStringToUTF8(WideStringView S)
{
    UTF8String result;
    result.reserve(S.size() * 3);
    for (size_t i = 0; i < S.size(); ++i) {
        char32_t c = S[i];
        if (IsHighSurrogate(c) && i + 1 < S.size() && IsLowSurrogate(S[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (S[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(result, c);
    }
    return result;
}

WideString UTF8ToWideString(std::string_view S)
{
    WideString result;
    result.reserve(S.size());
    size_t i = 0;
    while (i < S.size()) {
        const TUtf8Sequence sequence = ReadUtf8Sequence(S, i);
        if (sequence.Length == 0) {
            result += u'\uFFFD';
            ++i;
        } else if (sequence.Char >= 0x10000) {
            const char32_t offset = sequence.Char - 0x10000;
            result += static_cast<WideChar>(0xD800 + (offset >> 10));
            result += static_cast<WideChar>(0xDC00 + (offset & 0x3FF));
            i += sequence.Length;
        } else {
            result += static_cast<WideChar>(sequence.Char);
            i += sequence.Length;
        }
    }
    return result;
}

AnsiString WideStringToUTF7(WideStringView S)
{
    TBoundedOutput<AnsiString> out(S.size() * 7);
    bool shifted = false;
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (const WideChar c : S) {
        const bool direct = c < 128 && (c == u'+' || !kUtf7.MustShift[c]);
        if (!direct) {
            if (!shifted) {
                out.Add('+');
                shifted = true;
            }
            bits = (bits << 16) | c;
            bitCount += 16;
            while (bitCount >= 6) {
                bitCount -= 6;
                out.Add(kBase64Chars[(bits >> bitCount) & 0x3F]);
            }
            bits &= (1u << bitCount) - 1;
            continue;
        }
        if (shifted) {
            if (bitCount > 0)
                out.Add(kBase64Chars[(bits << (6 - bitCount)) & 0x3F]);
            // Without the minus the next character would read as part of the shift.
            if (IsBase64Char(c) || c == u'-')
                out.Add('-');
            shifted = false;
            bits = 0;
            bitCount = 0;
        }
        out.Add(static_cast<char>(c));
        if (c == u'+')
            out.Add('-');
    }
    if (shifted && bitCount > 0)
        out.Add(kBase64Chars[(bits << (6 - bitCount)) & 0x3F]);
    return out.Take();
}

WideString UTF7ToWideString(std::string_view S)
{
    TBoundedOutput<WideString> out(S.size());
    size_t i = 0;
    while (i < S.size()) {
        const auto c = static_cast<unsigned char>(S[i]);
        if (c > 0x7F)
            RaiseInvalidUtf7();
        ++i;
        if (c != '+') {
            out.Add(c);
            continue;
        }
        const size_t shiftStart = i;
        std::uint32_t bits = 0;
        int bitCount = 0;
        bool gaveChar = false;
        while (i < S.size() && IsBase64Char(static_cast<unsigned char>(S[i]))) {
            bits = (bits << 6) | kUtf7.Base64Value[static_cast<unsigned char>(S[i])];
            bitCount += 6;
            if (bitCount >= 16) {
                bitCount -= 16;
                out.Add(static_cast<WideChar>(bits >> bitCount));
                gaveChar = true;
            }
            bits &= (1u << bitCount) - 1;
            ++i;
        }
        const bool closedByMinus = i < S.size() && S[i] == '-';
        if (i == shiftStart && closedByMinus) {
            out.Add(u'+');
        } else if (!gaveChar || bits != 0) {
            RaiseInvalidUtf7();
        }
        if (closedByMinus)
            ++i;
    }
    return out.Take();
}

WideString StringToWideStringEx(std::string_view S, Cardinal CodePage)
{
    if (CodePage == CP_UTF7)
        return UTF7ToWideString(S);
    if (CodePage == CP_UTF8)
        return UTF8ToWideString(S);
    if (S.empty())
        return {};
    const auto byteCount = static_cast<int>(S.size());
    const int length = MultiByteToWideChar(CodePage, 0, S.data(), byteCount, nullptr, 0);
    if (length <= 0)
        return {};
    WideString result(static_cast<size_t>(length), u'\0');
    result.resize(static_cast<size_t>(std::max(0, MultiByteToWideChar(CodePage, 0, S.data(), byteCount, result.data(), length))));
    return result;
}

AnsiString WideStringToStringEx(WideStringView S, Cardinal CodePage)
{
    if (CodePage == CP_UTF7)
        return WideStringToUTF7(S);
    if (CodePage == CP_UTF8)
        return WideStringToUTF8(S);
    if (S.empty())
        return {};
    const auto unitCount = static_cast<int>(S.size());
    const int length = WideCharToMultiByte(CodePage, 0, S.data(), unitCount, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    AnsiString result(static_cast<size_t>(length), '\0');
    result.resize(static_cast<size_t>(
        std::max(0, WideCharToMultiByte(CodePage, 0, S.data(), unitCount, result.data(), length, nullptr, nullptr))));
    return result;
}

Cardinal LCIDToCodePage(LCID Locale)
{
    char buffer[6] = {};
    const Cardinal fallback = GetACP();
    if (GetLocaleInfoA(Locale, LOCALE_IDEFAULTANSICODEPAGE, buffer, sizeof buffer) <= 0)
        return fallback;
    const char* end = buffer + std::strlen(buffer);
    Cardinal codePage = 0;
    const auto [stop, error] = std::from_chars(buffer, end, codePage);
    return error == std::errc() && stop == end ? codePage : fallback;
}

Cardinal KeyboardCodePage()
{
    return LCIDToCodePage(GetUserDefaultLCID() & 0xFFFF);
}

WideChar KeyUnicode(Word CharCode)
{
    if (CharCode >= 256)
        return CharCode;
    const char byte = static_cast<char>(CharCode);
    WideChar result = 0;
    if (MultiByteToWideChar(KeyboardCodePage(), MB_USEGLYPHCHARS, &byte, 1, &result, 1) == 1)
        return result;
    return CharCode;
}

void StrSwapByteOrder(WideChar* P)
{
    if (!P)
        return;
    for (; *P; ++P)
        *P = static_cast<WideChar>((*P << 8) | (*P >> 8));
}

WideString WideLoadResString(PResStringRec ResStringRec)
{
    if (!ResStringRec)
        return {};
    if (ResStringRec->Name) {
        if (const Word id = FindResourceStringID(ResStringRec->Name)) {
            const TResStringRec byId{ResStringRec->Module, id};
            if (WideString text = WideLoadResString(&byId); !text.empty())
                return text;
        }
    }
    if (ResStringRec->Identifier > 0xFFFF) {
        const std::string_view text(reinterpret_cast<const char*>(ResStringRec->Identifier));
        if (text.size() > 3 && text.starts_with("\xEF\xBB\xBF"))
            return UTF8ToWideString(text.substr(3));
        return StringToWideStringEx(text, ConversionCodePage());
    }
    const HINSTANCE instance = FindResourceHInstance(*ResStringRec->Module);
    const auto id = static_cast<Cardinal>(ResStringRec->Identifier);
    WideString result(static_cast<size_t>(LoadStringW(instance, id, nullptr, 0)), u'\0');
    if (!result.empty())
        result.resize(static_cast<size_t>(LoadStringW(instance, id, result.data(), static_cast<int>(result.size()) + 1)));
    return result;
}

Integer WideParamCount()
{
    WideString param;
    const WideChar* P = GetParamStr(GetCommandLineW(), param);
    Integer count = 0;
    while (P && (P = GetParamStr(P, param)))
        ++count;
    return count;
}

WideString WideParamStr(Integer Index)
{
    if (Index == 0)
        return WideGetModuleFileName(HInstance);
    WideString param;
    if (Index < 0)
        return param;
    const WideChar* P = GetParamStr(GetCommandLineW(), param);
    for (Integer i = 0; P && i < Index; ++i)
        P = GetParamStr(P, param);
    return param;
}

Cardinal ConversionCodePage()
{
    return conversionCodePage.load(std::memory_order_relaxed);
}

void InstallOrvSystemUpdates(Cardinal Flags)
{
    // Byte strings and UTF-16 meet only in the explicit conversions of this
    // layer, and resource strings load as UTF-16, so of the runtime overrides
    // only the choice of the conversion code page is left to make.
    if (Flags & 2)
        conversionCodePage.store(CP_ACP, std::memory_order_relaxed);
}

void UninstallSystemOverrides()
{
    conversionCodePage.store(startConversionCodePage, std::memory_order_relaxed);
}
