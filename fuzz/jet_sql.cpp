// Jet SQL from outside (saved queries in a file, the user's query editor,
// filter texts): the translator, the ADO criteria reader and the LIKE matcher
// must refuse cleanly or succeed, and a translation must be deterministic.
#include "AdoCriteria.h"
#include "AdoErrors.h"
#include "JetSql.h"
#include "JetText.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const WideString text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
    try {
        const std::string first = TranslateJetSql(text);
        if (TranslateJetSql(text) != first)
            std::abort();
    } catch (const EJetSyntaxError&) {
    }
    try {
        const TAdoCriteria criteria(
            text, [](WideStringView name) { return name.size() % 3 == 0 ? -1 : static_cast<int>(name.size() % 3) - 1; },
            [](int index) { return index == 0 ? TJetType::Text : TJetType::DateTime; });
        criteria.Matches({Variant(u"O'Brien"), Variant::FromDateTime(38418.5)});
    } catch (const EOleException&) {
    }
    const std::size_t half = text.size() / 2;
    JetLikeMatch(WideStringView(text).substr(0, half), WideStringView(text).substr(half));
    return 0;
}
