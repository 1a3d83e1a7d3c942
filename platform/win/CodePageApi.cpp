/*
 * Converts text between a code page and UTF-16 under the system API's calling rules. Both
 * directions take the same path: the source becomes a view, the code page number is resolved,
 * flags are checked, the whole text is converted in memory, and Deliver reports its size or copies
 * it. The caller's buffer is touched only in that last step, so a failed call leaves it as it was.
 */
#include "CodePageApi.h"

#include "Locales.h"

#include <cstring>
#include <optional>

namespace {

// Replaces the two symbolic numbers with real ones. Other numbers pass unchecked; an unknown one
// fails later, in the conversion itself.
Cardinal ResolveCodePage(Cardinal codePage)
{
    if (codePage == CP_ACP)
        return GetACP();
    if (codePage == CP_THREAD_ACP) {
        // A locale written in Unicode only has no ANSI code page of its own.
        const TLocaleData* locale = FindLocale(GetThreadLocale());
        return locale && locale->AnsiCodePage > 0 ? static_cast<Cardinal>(locale->AnsiCodePage) : GetACP();
    }
    return codePage;
}

bool IsUtfCodePage(Cardinal codePage)
{
    return codePage == CP_UTF7 || codePage == CP_UTF8;
}

int ConvertedNothing(DWORD errorCode)
{
    SetLastError(errorCode);
    return 0;
}

// Copies a converted text into the caller's buffer, or gives its size when
// the caller asks for it.
template <typename Char, typename Text>
int Deliver(const Text& converted, Char* buffer, int bufferSize)
{
    // Sizes count units of Char, not bytes: three wide characters give 3 here, while the copy
    // below moves 6 bytes.
    const auto size = static_cast<int>(converted.size());
    if (bufferSize == 0)
        return size;
    // Nothing is copied in part; the text fits whole or the call fails.
    if (size > bufferSize)
        return ConvertedNothing(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, converted.data(), converted.size() * sizeof(Char));
    return size;
}

// A source of Count units, or up to and including its terminator when Count is -1.
template <typename Char>
std::optional<std::basic_string_view<Char>> SourceOf(const Char* text, int count)
{
    // A count of 0 is an error, not an empty text. An empty string can still be converted with -1,
    // which yields its terminator alone.
    if (!text || count == 0 || count < -1)
        return std::nullopt;
    if (count == -1)
        return std::basic_string_view<Char>(text, std::char_traits<Char>::length(text) + 1);
    return std::basic_string_view<Char>(text, static_cast<size_t>(count));
}

} // namespace

int MultiByteToWideChar(Cardinal CodePage, DWORD Flags, const char* MultiByteStr, int MultiByteCount, WideChar* WideCharStr,
                        int WideCharCount)
{
    const auto source = SourceOf(MultiByteStr, MultiByteCount);
    if (!source || WideCharCount < 0 || (WideCharCount > 0 && !WideCharStr))
        return ConvertedNothing(ERROR_INVALID_PARAMETER);
    const Cardinal codePage = ResolveCodePage(CodePage);
    // Tested on the resolved number, so CP_ACP refuses the glyph flag too when it stands for a UTF
    // page.
    const DWORD allowedFlags = IsUtfCodePage(codePage) ? 0 : MB_USEGLYPHCHARS;
    if ((Flags & ~allowedFlags) != 0)
        return ConvertedNothing(ERROR_INVALID_FLAGS);
    const auto text = DecodeCodePage(codePage, *source);
    if (!text)
        return ConvertedNothing(ERROR_INVALID_PARAMETER);
    return Deliver(*text, WideCharStr, WideCharCount);
}

int WideCharToMultiByte(Cardinal CodePage, DWORD Flags, const WideChar* WideCharStr, int WideCharCount, char* MultiByteStr,
                        int MultiByteCount, const char* DefaultChar, bool* UsedDefaultChar)
{
    const auto source = SourceOf(WideCharStr, WideCharCount);
    if (!source || MultiByteCount < 0 || (MultiByteCount > 0 && !MultiByteStr))
        return ConvertedNothing(ERROR_INVALID_PARAMETER);
    const Cardinal codePage = ResolveCodePage(CodePage);
    if (Flags != 0)
        return ConvertedNothing(ERROR_INVALID_FLAGS);
    if (IsUtfCodePage(codePage) && (DefaultChar || UsedDefaultChar))
        return ConvertedNothing(ERROR_INVALID_PARAMETER);
    const auto bytes = EncodeCodePage(codePage, *source, DefaultChar ? DefaultChar[0] : '?');
    if (!bytes)
        return ConvertedNothing(ERROR_INVALID_PARAMETER);
    const int result = Deliver(bytes->Bytes, MultiByteStr, MultiByteCount);
    // Written after a successful copy or a size query. When the buffer is too small, result is 0
    // with a nonzero size, and the caller's variable keeps its value.
    if (UsedDefaultChar && (result > 0 || MultiByteCount == 0))
        *UsedDefaultChar = bytes->UsedDefaultChar;
    return result;
}

Cardinal GetACP()
{
    return SystemCodePage();
}
