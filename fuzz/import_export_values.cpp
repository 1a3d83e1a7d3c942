// The amount, date and number readers that imports and exports put outside
// text through: a date, time or amount typed into an imported column, the
// US dates of the downloads, and the export's test whether a cell is a
// number. Each reads the text or refuses it with the conversion error; a
// date has no time of day; a cell the export takes as a number gets a number.
#include "OrvDateCurrency.h"
#include "OrvExcelExport.h"
#include "OrvQVDBUtils.h"
#include "Spreadsheet.h"
#include "UnicodeText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>

namespace {

// Runs Read; a refusal must be the library's own exception.
void Refusable(const std::function<void()>& Read)
{
    try {
        Read();
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const WideString Text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));

    Refusable([&] {
        const TDateTime Day = OrvStrToDate(Text);
        if (std::isfinite(Day) && Day != std::trunc(Day))
            std::abort();
    });
    Refusable([&] { OrvStrToDateTime(Text); });
    Refusable([&] { OrvStrToTime(Text); });
    Refusable([&] { OrvStrToCurr(Text); });
    OrvStrToCurrDef(Text, Currency());
    ValidCurrencyStr(Text);

    Refusable([&] {
        const TDateTime Day = USDateStrToDate(Text);
        DateToUSDateStr(Day);
    });
    Refusable([&] { USTimeStrToTime(Text); });
    Refusable([&] { USDateTimeStrToDateTime(Text); });

    const bool Numeric = ConsiderAsNumeric(Text);
    ConsiderAsInteger(Text);
    const TSheetCell Cell = GetNumericValue(Text);
    if (Numeric && !Text.empty() && Cell.Kind != TSheetCell::ckNumber)
        std::abort();
    return 0;
}
