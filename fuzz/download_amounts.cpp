// Feeds arbitrary bytes, read as a downloaded answer, line by line to the
// reader of the organisation's amounts. A line either fails with the
// conversion error or gives an amount that, written back with "." and four
// decimals, reads back the same.
#include "OrvWebGiftMatch.h"

#include "FuzzInput.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryStream Stream;
    LoadFuzzInput(Stream, Data, Size);
    TOrvStringList Lines;
    Lines.LoadFromStream(&Stream);
    for (int I = 0; I < Lines.Count(); ++I) {
        Currency Amount;
        try {
            Amount = US_StrToCurr(Lines.Strings(I));
        } catch (const EConvertError&) {
            continue;
        }
        const Int64 Raw = Amount.Raw();
        const std::uint64_t Magnitude = Raw < 0 ? 0 - static_cast<std::uint64_t>(Raw) : static_cast<std::uint64_t>(Raw);
        const std::string Fraction = std::to_string(10000 + Magnitude % 10000).substr(1);
        const std::string Text = (Raw < 0 ? "-" : "") + std::to_string(Magnitude / 10000) + "." + Fraction;
        if (US_StrToCurr(Utf8ToUtf16(Text)).Raw() != Raw)
            std::abort();
    }
    return 0;
}
