// Feeds arbitrary bytes to the .docx reader and, when they read as a
// package, sets its custom property and merges two records into it in three
// layouts; the same bytes also go to the merge data-file reader. Errors must
// come as Exception, never as a crash or a hang.
#include "WordMerge.h"

#include "SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    (void)ParseMergeData(Bytes);
    TDocxPackage Package;
    try {
        Package = TDocxPackage::LoadFromBytes(Bytes);
        (void)Package.CustomBoolProperty(u"OrvZel.LocalizedFieldNames");
        Package.SetCustomBoolProperty(u"OrvZel.LocalizedFieldNames", true);
    } catch (const Exception&) {
        return 0;
    }
    const TMergeData Two{{u"Name", u"Address"}, {{u"A & <b>", u"1\r\n2"}, {u"Zoë", u""}}};
    for (TMergeDocumentType Type : {wdFormLetters, wdMailingLabels, wdCatalog}) {
        try {
            const TDocxPackage Merged = MergeDocument(Package, Type, Two, 1);
            if (!Merged.Part(Merged.MainPartName()))
                std::abort();
        } catch (const Exception&) {
        }
    }
    return 0;
}
