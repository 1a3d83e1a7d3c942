// Feeds arbitrary text to the rich-text reader, each byte one character, so
// that braces, control words, escaped bytes of any code page, \uN with its
// replacements and \bin data appear in every arrangement. Half the inputs
// are put inside a document's group so that the body is reached at once.
// The reader must always answer; the sanitizers watch how it gets there.
#include "RichText.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    WideString rtf(Data, Data + Size);
    if (Size % 2 == 1)
        rtf = u"{\\rtf1\\ansi " + rtf;
    ReadRichText(rtf);
    return 0;
}
