// Reads arbitrary bytes as a tree view's "Utf8Data" node stream, the way form
// resources and translation modules are read, and checks that the nodes read
// are written and read back to the very same stream.
#include "FuzzInput.h"
#include "ClassesErrors.h"
#include "OrvTreeViews.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void Write(TOrvTreeView& View, TMemoryStream& Stream)
{
    View.Items()->WriteData(&Stream);
    Stream.SetPosition(0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryStream Input;
    LoadFuzzInput(Input, Data, Size);
    TOrvTreeView View(nullptr);
    try {
        View.Items()->ReadData(&Input);
    } catch (const EReadError&) {
        return 0;
    }

    TMemoryStream First;
    Write(View, First);
    TOrvTreeView Again(nullptr);
    Again.Items()->ReadData(&First);
    TMemoryStream Second;
    Write(Again, Second);
    if (First.Size() != Second.Size() ||
        std::memcmp(First.Memory(), Second.Memory(), static_cast<std::size_t>(First.Size())) != 0)
        std::abort();
    return 0;
}
