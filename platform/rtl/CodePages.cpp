/*
 * Converts between UTF-16 and code page bytes by one of three routes, tried in the same order in
 * both directions: the UTF-8 codec, a single-byte table, then ICU. The pseudo code pages for
 * "system" and "thread" are refused before any route is tried, so callers have to resolve them
 * first. The system helpers at the end do this by asking for the code page taken from the
 * environment, which is settled on first use and then shared by the whole process.
 */
#include "CodePages.h"

#include "CodePageTables.h"
#include "UnicodeText.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr Cardinal kDefaultSystemCodePage = 1252;
constexpr WideChar kReplacementChar = 0xFFFD;

// ---- single-byte code pages -------------------------------------------------

WideString DecodeSingleByte(const TSingleByteCodePage& table, std::string_view bytes)
{
    WideString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // char may be signed, so the byte is made unsigned before it serves as an index: 0x80
        // reads Upper[0] and 0xFF reads Upper[127].
        const auto byte = static_cast<unsigned char>(c);
        text += byte < 0x80 ? static_cast<WideChar>(byte) : table.Upper[byte - 0x80];
    }
    return text;
}

// The upper half of a table, sorted by character, for encoding.
using TReverseTable = std::array<std::pair<WideChar, unsigned char>, 128>;

TReverseTable MakeReverseTable(const TSingleByteCodePage& table)
{
    TReverseTable reverse;
    for (int i = 0; i < 128; ++i)
        reverse[i] = {table.Upper[i], static_cast<unsigned char>(0x80 + i)};
    // Pairs sort by character first, which is what the binary search in EncodeSingleByte needs.
    std::sort(reverse.begin(), reverse.end());
    return reverse;
}

const TReverseTable& ReverseTableOf(const TSingleByteCodePage& table)
{
    // Built on first use, one per table, in the order of SingleByteCodePages().
    static const auto reverseTables = [] {
        std::vector<TReverseTable> all;
        for (const auto& each : SingleByteCodePages())
            all.push_back(MakeReverseTable(each));
        return all;
    }();
    // The index is the table's position in the span, so the argument must be an element of
    // SingleByteCodePages() itself; a copy would give a meaningless offset.
    return reverseTables[&table - SingleByteCodePages().data()];
}

bool IsHighSurrogate(WideChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WideChar c) { return c >= 0xDC00 && c <= 0xDFFF; }

TEncodedText EncodeSingleByte(const TSingleByteCodePage& table, WideStringView text, char defaultChar)
{
    const auto& reverse = ReverseTableOf(table);
    TEncodedText result;
    result.Bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const WideChar c = text[i];
        if (c < 0x80) {
            result.Bytes += static_cast<char>(c);
            continue;
        }
        // Byte 0 sorts before every real entry, since those start at 0x80, so the search lands on
        // the entry for c if there is one.
        const auto found = std::lower_bound(reverse.begin(), reverse.end(), std::make_pair(c, static_cast<unsigned char>(0)));
        if (found != reverse.end() && found->first == c) {
            result.Bytes += static_cast<char>(found->second);
            continue;
        }
        // A surrogate pair is one character: one default character for both units.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            ++i;
        // U+1F600 arrives as D83D DE00 and gives one default character, because the step above
        // skipped its second unit. A lone surrogate also gives one.
        result.Bytes += defaultChar;
        result.UsedDefaultChar = true;
    }
    return result;
}

// ---- code pages through ICU -------------------------------------------------

struct TConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using TConverter = std::unique_ptr<UConverter, TConverterCloser>;

// ICU knows the Windows code pages as "windows-<n>" or "cp<n>", other IBM
// numbers as "ibm-<n>"; the first name ICU can open wins.
TConverter OpenConverter(Cardinal codePage)
{
    // For 932 the names tried are "windows-932", "cp932" and "ibm-932". Each call opens a fresh
    // converter, so no shift state carries over from one conversion to the next.
    std::vector<std::string> names;
    if (codePage == CP_UTF7) {
        names = {"UTF-7"};
    } else {
        const std::string number = std::to_string(codePage);
        names = {"windows-" + number, "cp" + number, "ibm-" + number};
    }
    for (const auto& name : names) {
        UErrorCode error = U_ZERO_ERROR;
        TConverter converter(ucnv_open(name.c_str(), &error));
        if (U_SUCCESS(error) && converter)
            return converter;
    }
    return nullptr;
}

// Every unreadable byte sequence becomes U+FFFD.
void ReplaceUnreadable(const void*, UConverterToUnicodeArgs* args, const char*, int32_t, UConverterCallbackReason reason,
    UErrorCode* error)
{
    // Reasons beyond this one are reset, close and clone notices, which come with no text to
    // replace.
    if (reason > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    // The error is cleared before this call because ICU functions do nothing when handed a
    // failure, and the conversion would stop at the bad bytes.
    ucnv_cbToUWriteUChars(args, &kReplacementChar, 1, 0, error);
}

struct TDefaultCharContext {
    char DefaultChar;
    bool Used = false;
};

// Every character the code page cannot hold becomes the default character.
void WriteDefaultChar(const void* context, UConverterFromUnicodeArgs* args, const UChar*, int32_t, UChar32,
    UConverterCallbackReason reason, UErrorCode* error)
{
    // This return also matters for lifetime: ucnv_close calls back once more, and in EncodeWithIcu
    // the context is destroyed before the converter. Nothing may touch the context ahead of this
    // check.
    if (reason > UCNV_IRREGULAR)
        return;
    // ICU passes the context as const, but the object behind it is the caller's own non-const
    // variable, so writing to it is allowed.
    auto* state = static_cast<TDefaultCharContext*>(const_cast<void*>(context));
    state->Used = true;
    *error = U_ZERO_ERROR;
    ucnv_cbFromUWriteBytes(args, &state->DefaultChar, 1, 0, error);
}

std::optional<WideString> DecodeWithIcu(Cardinal codePage, std::string_view bytes)
{
    TConverter converter = OpenConverter(codePage);
    if (!converter)
        return std::nullopt;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), ReplaceUnreadable, nullptr, nullptr, nullptr, &error);
    // No code page gives more than two UTF-16 units per byte; grow anyway if one does.
    WideString text(bytes.size() * 2 + 2, u'\0');
    const char* source = bytes.data();
    const char* sourceEnd = bytes.data() + bytes.size();
    size_t written = 0;
    for (;;) {
        // An overflow from the previous round must be cleared, or ICU would return at once without
        // converting.
        error = U_ZERO_ERROR;
        // The target is worked out again each round because growing the string can move its
        // buffer. ICU advances source itself, so the next round goes on where the last one
        // stopped.
        auto* target = reinterpret_cast<UChar*>(text.data()) + written;
        auto* const targetStart = target;
        // The flush argument is true because all the input is here: a sequence cut off at the end
        // is then treated as unreadable, not held back for more bytes.
        ucnv_toUnicode(converter.get(), &target, reinterpret_cast<UChar*>(text.data()) + text.size(), &source, sourceEnd,
            nullptr, true, &error);
        written += target - targetStart;
        if (error != U_BUFFER_OVERFLOW_ERROR)
            break;
        text.resize(text.size() * 2);
    }
    if (U_FAILURE(error))
        return std::nullopt;
    text.resize(written);
    return text;
}

std::optional<TEncodedText> EncodeWithIcu(Cardinal codePage, WideStringView text, char defaultChar)
{
    TConverter converter = OpenConverter(codePage);
    if (!converter)
        return std::nullopt;
    // Shared with the callback by address, so it must stay alive until the loop below is done;
    // Used tells afterwards whether anything was replaced.
    TDefaultCharContext context{defaultChar};
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), WriteDefaultChar, &context, nullptr, nullptr, &error);
    // Three UTF-16 units get 14 bytes. Encodings that add shift or escape sequences can need more,
    // which the doubling below provides.
    AnsiString bytes(text.size() * 2 + 8, '\0');
    const auto* source = reinterpret_cast<const UChar*>(text.data());
    const auto* sourceEnd = source + text.size();
    size_t written = 0;
    for (;;) {
        error = U_ZERO_ERROR;
        char* target = bytes.data() + written;
        char* const targetStart = target;
        ucnv_fromUnicode(converter.get(), &target, bytes.data() + bytes.size(), &source, sourceEnd, nullptr, true, &error);
        written += target - targetStart;
        if (error != U_BUFFER_OVERFLOW_ERROR)
            break;
        bytes.resize(bytes.size() * 2);
    }
    if (U_FAILURE(error))
        return std::nullopt;
    bytes.resize(written);
    return TEncodedText{std::move(bytes), context.Used};
}

} // namespace

Cardinal SystemCodePageFrom(const char* environmentValue)
{
    if (!environmentValue || !*environmentValue)
        return kDefaultSystemCodePage;
    const char* end = environmentValue + std::strlen(environmentValue);
    Cardinal codePage = 0;
    // The whole value must be a number in range: "1251" is taken, while "1251x" stops before the
    // end and falls back to 1252. So does "0", because IsCodePageSupported refuses CP_ACP.
    const auto [stop, error] = std::from_chars(environmentValue, end, codePage);
    // UTF-7 cannot carry the system's byte strings.
    if (error != std::errc() || stop != end || codePage == CP_UTF7 || !IsCodePageSupported(codePage))
        return kDefaultSystemCodePage;
    return codePage;
}

Cardinal SystemCodePage()
{
    static const Cardinal codePage = SystemCodePageFrom(std::getenv("ORV_ACP"));
    return codePage;
}

bool IsCodePageSupported(Cardinal codePage)
{
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP)
        return false;
    // The ICU test comes last because it opens a converter, and closes it again, just to learn
    // whether one exists.
    return codePage == CP_UTF8 || FindSingleByteCodePage(codePage) || OpenConverter(codePage);
}

std::optional<WideString> DecodeCodePage(Cardinal codePage, std::string_view bytes)
{
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP)
        return std::nullopt;
    if (codePage == CP_UTF8)
        return Utf8ToUtf16(bytes);
    if (const auto* table = FindSingleByteCodePage(codePage))
        return DecodeSingleByte(*table, bytes);
    return DecodeWithIcu(codePage, bytes);
}

std::optional<TEncodedText> EncodeCodePage(Cardinal codePage, WideStringView text, char defaultChar)
{
    if (codePage == CP_ACP || codePage == CP_THREAD_ACP)
        return std::nullopt;
    if (codePage == CP_UTF8)
        return TEncodedText{Utf16ToUtf8(text), false};
    if (const auto* table = FindSingleByteCodePage(codePage))
        return EncodeSingleByte(*table, text, defaultChar);
    return EncodeWithIcu(codePage, text, defaultChar);
}

WideString SystemBytesToWide(std::string_view bytes)
{
    // A failed conversion and empty input both give an empty string, so a caller cannot tell them
    // apart.
    return DecodeCodePage(SystemCodePage(), bytes).value_or(WideString());
}

AnsiString WideToSystemBytes(WideStringView text)
{
    auto encoded = EncodeCodePage(SystemCodePage(), text);
    // UsedDefaultChar is dropped here; code that must know about lost characters has to call
    // EncodeCodePage itself.
    return encoded ? encoded->Bytes : AnsiString();
}
