// Byte-string lists from outside read through a code page (text files of the
// older program versions, lists handed over by other programs): every code
// page the suite names must read any bytes or refuse them cleanly, and a list
// read that way must be written and read back unchanged where the code page
// can hold its text.
#include "FuzzInput.h"
#include "OrvClasses.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// The system code pages of the suite's locales, the multi-byte ones, UTF-7,
// UTF-8 and the system code page (0).
constexpr Cardinal kCodePages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258,
                                   932, 936,  949,  950,  65000, 65001, 0};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size == 0)
        return 0;
    const Cardinal CodePage = kCodePages[Data[0] % std::size(kCodePages)];
    TMemoryStream Input;
    LoadFuzzInput(Input, Data + 1, Size - 1);
    TOrvStringList Wide;
    TAnsiStringsForWideStringsAdapter Adapter(&Wide, CodePage);
    try {
        Adapter.LoadFromStreamEx(&Input, CodePage);
    } catch (const Exception&) {
        return 0; // bytes the code page cannot hold, refused with a clear error
    }

    // Text that came from bytes goes back to bytes and reads the same, unless
    // the bytes were not readable in that code page (U+FFFD took their place).
    TMemoryStream Saved;
    Adapter.SaveToStreamEx(&Saved, CodePage);
    Saved.SetPosition(0);
    TOrvStringList Again;
    TAnsiStringsForWideStringsAdapter AgainAdapter(&Again, CodePage);
    AgainAdapter.LoadFromStreamEx(&Saved, CodePage);
    if (Wide.Text().find(u'\uFFFD') == WideString::npos && !Again.Equals(&Wide))
        std::abort();
    for (int I = 0; I < Adapter.Count(); ++I)
        Adapter.Get(I);
    return 0;
}
