/*
 * Formats in two passes: floating-point specifiers are replaced by their text, then the general
 * formatter handles the rest with the same arguments. The buffer function cuts the result to the
 * room given, and the string functions call it again with more room until nothing can have been
 * cut.
 */
#include "OrvWideFormat.h"

#include "OrvFormatStrUtils.h"

#include <algorithm>

namespace {

constexpr Cardinal SmallFormatLimit = 3072;
constexpr Cardinal FirstBufferSize = 4096;

} // namespace

Cardinal Orv_WideFormatBuf(WideChar* Buffer, Cardinal BufLen, const WideChar* Format, Cardinal FormatLen, TVarRecs Args,
                           const TFormatSettings* Settings)
{
    const WideString format = ReplaceFloatingArgumentsInFormatString(WideString(Format, FormatLen), Args, Settings);
    const WideString text = ::Format(format, Args, Settings ? *Settings : FormatSettings);
    // A longer text is cut without notice; the caller sees only a count equal to BufLen.
    const Cardinal count = std::min<Cardinal>(BufLen, static_cast<Cardinal>(text.size()));
    std::copy_n(text.begin(), count, Buffer);
    return count;
}

void Orv_WideFmtStr(WideString& Result, const WideString& Format, TVarRecs Args, const TFormatSettings* Settings)
{
    const auto formatLength = static_cast<Cardinal>(Format.size());
    Cardinal size = formatLength < SmallFormatLimit ? FirstBufferSize : formatLength;
    // Result is overwritten before Format is read, so the two must not be the same string.
    Result.assign(size - 1, u'\0');
    Cardinal count = Orv_WideFormatBuf(Result.data(), size - 1, Format.data(), formatLength, Args, Settings);
    // A full buffer may mean a cut text, so even an exact fit is formatted again. A result of 5000
    // units fills the first 4095 and then fits into 8191.
    while (count >= size - 1) {
        size *= 2;
        Result.assign(size - 1, u'\0');
        count = Orv_WideFormatBuf(Result.data(), size - 1, Format.data(), formatLength, Args, Settings);
    }
    Result.resize(count);
}

WideString WideFormat(const WideString& Format, std::initializer_list<TVarRec> Args)
{
    return WideFormat(Format, TVarRecs(Args.begin(), Args.size()));
}

WideString WideFormat(const WideString& Format, TVarRecs Args)
{
    WideString result;
    Orv_WideFmtStr(result, Format, Args, nullptr);
    return result;
}
