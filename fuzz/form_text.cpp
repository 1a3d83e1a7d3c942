// Form texts from outside (the .form files, the translation framework's
// rendered texts): converting one must fail cleanly or give a stream that
// converts back to text and then to the very same stream.
#include "FuzzInput.h"
#include "FormText.h"
#include "Reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void Convert(const std::uint8_t* Data, std::size_t Size, void (*Converter)(TStream*, TStream*), TMemoryStream& Output)
{
    TMemoryStream Input;
    LoadFuzzInput(Input, Data, Size);
    Converter(&Input, &Output);
}

bool SameBytes(TMemoryStream& A, TMemoryStream& B)
{
    return A.Size() == B.Size() && std::memcmp(A.Memory(), B.Memory(), static_cast<std::size_t>(A.Size())) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryStream Binary;
    try {
        Convert(Data, Size, ObjectTextToBinary, Binary);
    } catch (const EParserError&) {
        return 0;
    } catch (const EFilerError&) {
        return 0; // a name the binary form cannot hold
    }
    TMemoryStream Text;
    Convert(Binary.Memory(), static_cast<std::size_t>(Binary.Size()), ObjectBinaryToText, Text);
    TMemoryStream Again;
    Convert(Text.Memory(), static_cast<std::size_t>(Text.Size()), ObjectTextToBinary, Again);
    if (!SameBytes(Binary, Again))
        std::abort();
    return 0;
}
