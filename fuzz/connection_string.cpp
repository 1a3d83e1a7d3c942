// Connection strings from outside (a data file's link, the registry): parsing
// never fails, every value read back after quoting is the value itself, and a
// quoted value never adds a setting of its own.
#include "AdoConnectionString.h"
#include "AdoErrors.h"
#include "UnicodeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const WideString Text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(Data), Size));
    const std::vector<TConnectionStringItem> Items = ParseConnectionString(Text);
    for (const TConnectionStringItem& Item : Items) {
        const WideString Value = ConnectionStringValue(Text, Item.Name);
        (void)Value;
        // Any value survives quoting, beside another setting.
        const WideString Quoted = u"Data Source=" + QuoteConnectionStringValue(Item.Value) + u";Password=x";
        const std::vector<TConnectionStringItem> Again = ParseConnectionString(Quoted);
        if (Again.size() != 2 || Again[0].Value != Item.Value || Again[1].Value != u"x")
            std::abort();
    }
    try {
        ParseJetConnectionString(Text);
    } catch (const EOleException&) {
    }
    return 0;
}
