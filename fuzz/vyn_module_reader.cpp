// Translation module files from outside: the reader refuses a truncated or
// forged file without reading past its end (the sanitizers watch that), and
// what it accepts is written back to the very same bytes.
#include "ResourceFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    // A copy of exactly Size bytes, so a read past the end is caught.
    std::vector<Byte> image(Data, Data + Size);
    const auto entries = ParseResourceModuleImage(image);
    if (!entries)
        return 0;
    if (BuildResourceModuleImage(*entries) != image)
        std::abort();
    return 0;
}
