// Feeds arbitrary UTF-16 text to the phone number parser and checks that the
// canonical form it leads to is stable: parsing the canonical text and
// building it again gives the same text, with and without the country code.

#include "OrvKivPhoneNumber.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

WideString Canonical(const WideString& Text, bool WithCountryCode)
{
    Integer code = 0;
    WideString number;
    WideString area;
    ParsePhone(Text, 1, code, number, area);
    return BuildCanonicalPhone(code, area, number, WithCountryCode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1)
        return 0;
    const bool withCountryCode = Data[0] & 1;
    WideString text((Size - 1) / 2, u'\0');
    std::memcpy(text.data(), Data + 1, text.size() * sizeof(WideChar));

    const WideString once = Canonical(text, withCountryCode);
    if (Canonical(once, withCountryCode) != once)
        std::abort();
    return 0;
}
