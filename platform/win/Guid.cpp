/*
 * Builds the braced text by appending each field as zero-padded hexadecimal of a fixed width,
 * highest digit first.
 */
#include "Guid.h"

namespace {

void AppendHex(WideString& Text, std::uint32_t Value, int Digits)
{
    static constexpr WideChar HexDigits[] = u"0123456789ABCDEF";
    for (int shift = (Digits - 1) * 4; shift >= 0; shift -= 4)
        Text += HexDigits[(Value >> shift) & 0xF];
}

} // namespace

WideString GUIDToString(const TGUID& Guid)
{
    WideString text;
    // 32 digits, four dashes and two braces make 38 units.
    text.reserve(38);
    text += u'{';
    AppendHex(text, Guid.D1, 8);
    text += u'-';
    AppendHex(text, Guid.D2, 4);
    text += u'-';
    AppendHex(text, Guid.D3, 4);
    text += u'-';
    // The first two bytes of D4 form the fourth group, so a dash goes in before index 2.
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            text += u'-';
        AppendHex(text, Guid.D4[i], 2);
    }
    text += u'}';
    return text;
}
