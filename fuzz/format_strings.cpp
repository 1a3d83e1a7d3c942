// Feeds arbitrary UTF-16 text as format strings (translated messages are
// outside input): the canonical form, the comparison of two formats, and the
// wide formatter with a fixed set of arguments. Only the formatter's and the
// parser's own exceptions may come out.

#include "OrvFormatStrUtils.h"
#include "OrvSysUtils.h"
#include "OrvWideFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    WideString text(Size / 2, u'\0');
    std::memcpy(text.data(), Data, text.size() * sizeof(WideChar));
    const std::size_t half = text.size() / 2;
    const WideString first = text.substr(0, half);
    const WideString second = text.substr(half);

    try {
        GetCanonicalFormatStr(text);
    } catch (const Exception&) {
    }
    try {
        CompareFormatStrings(first, second);
    } catch (const Exception&) {
    }
    const TVarRec args[] = {3, WideString(u"x"), 2.5, Currency::FromRaw(-12345), Int64(-7), 'c', 1, 1e300};
    try {
        WideFormat(text, args);
    } catch (const Exception&) {
    }
    return 0;
}
