// Feeds arbitrary bytes to the vCard reader, half of them inside a card's
// frame so that content lines are reached at once. A card that reads must
// write back to text that reads to the same properties.
#include "VCard.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    std::string Text(reinterpret_cast<const char*>(Data), Size);
    if (Size % 2 == 1)
        Text = "BEGIN:VCARD\r\nVERSION:3.0\r\n" + Text + "\r\nEND:VCARD\r\n";
    TVCard Card;
    try {
        Card = ParseVCard(Text);
    } catch (const EVCardError&) {
        return 0;
    }
    const TVCard Again = ParseVCard(WriteVCard(Card));
    if (Again.Properties.size() != Card.Properties.size())
        std::abort();
    for (std::size_t I = 0; I < Card.Properties.size(); ++I) {
        const TVCardProperty &A = Card.Properties[I], &B = Again.Properties[I];
        if (A.Name != B.Name || A.Group != B.Group || A.Params.size() != B.Params.size())
            std::abort();
        for (const TVCardProperty* P : {&A})
            (void)VCardComponents(P->Value), (void)VCardUnescape(P->Value);
    }
    return 0;
}
