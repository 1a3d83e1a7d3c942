// Command lines from outside (the desktop's launcher, another program handing
// over a file): splitting one into parameters never fails, every parameter
// before the count's end is there and none after it.
#include "CommandLine.h"
#include "OrvSystem.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    SetProgramCommandLine(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size)));
    const Integer Count = WideParamCount();
    for (Integer I = 1; I <= Count; ++I)
        if (WideParamStr(I).empty())
            std::abort();
    if (!WideParamStr(Count + 1).empty())
        std::abort();
    return 0;
}
