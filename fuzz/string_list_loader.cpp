// Loads arbitrary bytes as a wide list's text file, the way files from disk
// are read, and checks that what was read survives saving and loading again,
// and writing and reading the list's comma text.
#include "FuzzInput.h"
#include "OrvClasses.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryStream input;
    LoadFuzzInput(input, Data, Size);
    TOrvStringList list;
    list.LoadFromStream(&input, true);

    TMemoryStream saved;
    list.SaveToStream(&saved, true);
    saved.SetPosition(0);
    TOrvStringList reloaded;
    reloaded.LoadFromStream(&saved, true);
    if (!reloaded.Equals(&list))
        std::abort();

    TOrvStringList fromCommaText;
    fromCommaText.SetCommaText(list.CommaText());
    if (!fromCommaText.Equals(&list))
        std::abort();
    return 0;
}
