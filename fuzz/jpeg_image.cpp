// JPEG files from outside (contact photos, organisation logos): decoding must
// give a whole image or raise EInvalidGraphic, and a header that announces a
// huge image is refused before memory is taken for it (the fuzzer's malloc
// limit reports any allocation past it).
#include "FuzzInput.h"
#include "ClassesErrors.h"
#include "Pictures.h"
#include "Streams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryStream Stream;
    LoadFuzzInput(Stream, Data, Size);
    TJPEGImage Image;
    try {
        Image.LoadFromStream(Stream);
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (Image.Width() <= 0 || Image.Height() <= 0)
        std::abort();
    Image.Pixel(Image.Width() - 1, Image.Height() - 1);
    return 0;
}
