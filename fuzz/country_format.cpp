// Feeds arbitrary UTF-16 text to the country format language as a format, both
// through the evaluator and through the test report, with the name and the
// address test fields. Only the language's own exceptions may come out.

#include "OrvKivFormatLang.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size < 1)
        return 0;
    bool isAddress = Data[0] & 1;
    WideString format((Size - 1) / 2, u'\0');
    std::memcpy(format.data(), Data + 1, format.size() * sizeof(WideChar));

    TOrvStringList fields;
    if (isAddress)
        GetTestAddressFields(fields);
    else
        GetTestNameFields(fields);
    try {
        CalculateValue(fields, format, u"and");
    } catch (const Exception&) {
    }
    try {
        TestFormatDef(fields, format, u"y");
    } catch (const Exception&) {
    }
    return 0;
}
