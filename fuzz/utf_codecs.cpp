// Feeds outside bytes to the suite's UTF-7 and UTF-8 readers, and the same
// bytes taken as UTF-16 to the writers.
//
// Holds for every input: reading never fails other than with "Invalid UTF7";
// what was read writes and reads back unchanged; every UTF-16 text written
// reads back unchanged.
#include "OrvSysUtils.h"
#include "OrvSystem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const WideString fromUtf8 = UTF8ToWideString(bytes);
    Check(UTF8ToWideString(WideStringToUTF8(fromUtf8)) == fromUtf8);

    try {
        const WideString fromUtf7 = UTF7ToWideString(bytes);
        Check(UTF7ToWideString(WideStringToUTF7(fromUtf7)) == fromUtf7);
    } catch (const EOrvGeneralError&) {
        // Not UTF-7: refused, which is the expected outcome.
    }

    WideString units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * sizeof(WideChar));
    Check(UTF8ToWideString(WideStringToUTF8(units)) == units);
    Check(UTF7ToWideString(WideStringToUTF7(units)) == units);
    return 0;
}
