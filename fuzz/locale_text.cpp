// Feeds arbitrary UTF-16 text to the readers of dates, times, amounts and
// numbers (imports and typed fields are outside input) in a locale chosen by
// the first byte, and uses the same text as number and date pictures.

#include "DateTimeText.h"
#include "FloatFormat.h"
#include "IntegerText.h"
#include "Locales.h"
#include "OleAuto.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1)
        return 0;
    const auto locales = LocaleTable();
    const TLocaleData& locale = locales[Data[0] % locales.size()];
    WideString text((Size - 1) / 2, u'\0');
    std::memcpy(text.data(), Data + 1, text.size() * sizeof(WideChar));

    TDateTime date = 0;
    VarDateFromStr(text.c_str(), locale.Id, 0, &date);
    Currency amount;
    VarCyFromStr(text.c_str(), locale.Id, 0, &amount);
    TFormatSettings settings;
    GetLocaleFormatSettings(locale.Id, settings);
    Integer number = 0;
    TryStrToInt(text, number);
    try {
        StrToFloat(text, settings);
    } catch (const Exception&) {
    }
    FormatFloat(text, -1234.5678, settings);
    FormatDateTime(text, 45000.75, settings);
    return 0;
}
