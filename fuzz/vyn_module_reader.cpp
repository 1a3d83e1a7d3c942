// Translation module files and other programs' resource sections from
// outside: the readers refuse a truncated or forged file without reading past
// its end (the sanitizers watch that), and what the module reader accepts is
// written back to the very same bytes.
#include "ResourceFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    // A copy of exactly Size bytes, so a read past the end is caught.
    std::vector<Byte> image(Data, Data + Size);
    if (const auto records = ParseProgramResourceSection(image)) {
        std::vector<Byte> rebuilt;
        for (const TResourceEntry& entry : *records) {
            const auto record = BuildProgramResourceRecord(entry);
            rebuilt.insert(rebuilt.end(), record.begin(), record.end());
        }
        // Only the padding between records may be left out.
        std::erase(image, Byte(0));
        std::erase(rebuilt, Byte(0));
        if (rebuilt != image)
            std::abort();
        image.assign(Data, Data + Size);
    }
    const auto entries = ParseResourceModuleImage(image);
    if (!entries)
        return 0;
    if (BuildResourceModuleImage(*entries) != image)
        std::abort();
    return 0;
}
