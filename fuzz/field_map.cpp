// Feeds arbitrary bytes as the field-map file of a text import: the lines are
// read as the wide text-file format, and the columns (fixed ones plus every
// name the file mentions) are mapped. No target may serve two columns, and
// every target is either mapped or still offered.
#include "FuzzInput.h"
#include "OrvTextImport.h"

#include <cstdint>
#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    TMemoryStream Stream;
    LoadFuzzInput(Stream, Data, Size);
    TOrvStringList Map;
    Map.LoadFromStream(&Stream);
    std::vector<WideString> Columns = {u"Given Name", u"FamilyName", u"Age", u"Notes", u""};
    for (int I = 0; I < Map.Count() && I < 64; ++I)
        Columns.push_back(Map.Names(I));
    TOrvStringList Targets;
    Targets.SetSorted(true);
    for (const char16_t* Target : {u"Given Name", u"Family Name", u"Age", u"City"})
        Targets.Add(Target);
    const int Offered = Targets.Count();
    const std::vector<WideString> Mapping = MapSourceColumns(Columns, Map, Targets, [](const WideString& Name) {
        return Name == u"FamilyName" ? WideString(u"Family Name") : Name == u"GivenName" ? WideString(u"Given Name") : WideString();
    });
    std::set<WideString> Used;
    for (const WideString& Target : Mapping)
        if (!Target.empty() && (!Used.insert(Target).second || Targets.IndexOf(Target) >= 0))
            std::abort();
    if (static_cast<int>(Used.size()) + Targets.Count() != Offered)
        std::abort();
    return 0;
}
