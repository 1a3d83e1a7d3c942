// Reads arbitrary text as RTF, writes the document it gave and reads that
// again: the second reading must give the same paragraphs, runs and
// formats, and writing it again the same RTF. Inputs are put inside a
// document's group, and every third is written in a code page whose bytes
// the writer uses for most letters, so that both the \'hh and the \uN forms
// are exercised.
#include "RichText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    WideString input(Data, Data + Size);
    if (Size % 2 == 1)
        input = u"{\\rtf1\\ansi " + input;
    const Cardinal codePage = Size % 3 == 0 ? 1251 : (Size % 3 == 1 ? 1252 : 932);
    const TRichDocument document = ReadRichDocument(input);
    const WideString rtf = WriteRichDocument(document, codePage);
    const TRichDocument again = ReadRichDocument(rtf);
    if (!(again == document))
        std::abort();
    if (WriteRichDocument(again, codePage) != rtf)
        std::abort();
    return 0;
}
