// Form texts as the translation framework parses them: a text either is
// refused with an exception, or parses into a tree whose rendering parses
// again into the same tree (same rendering, same property paths).
#include "OrvVynDfmUtils.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::vector<WideString> Paths(const std::vector<TDfmProperty*>& Properties)
{
    std::vector<WideString> paths;
    for (const TDfmProperty* property : Properties)
        paths.push_back(property->FullName() + u"=" + property->Value());
    return paths;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const WideString text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
    TDfmForm first;
    std::vector<TDfmProperty*> firstProperties;
    try {
        first.Parse(text, &firstProperties);
    } catch (const Exception&) {
        return 0;
    }
    const WideString rendered = first.Text();
    TDfmForm second;
    std::vector<TDfmProperty*> secondProperties;
    second.Parse(rendered, &secondProperties); // what was rendered must parse
    if (second.Text() != rendered || Paths(secondProperties) != Paths(firstProperties))
        std::abort();
    return 0;
}
