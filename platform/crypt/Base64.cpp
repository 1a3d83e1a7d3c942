/*
 * Converts bytes to Base64 text in lines of 64 characters, and back. Both directions pass through
 * a 24-bit group: three bytes on one side, four 6-bit values on the other. Decoding skips white
 * space, so other line lengths are accepted too, but it throws ECryptError for a character outside
 * the alphabet, for wrong padding and for data after padding.
 */
#include "Base64.h"

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(WideChar C)
{
    if (C >= u'A' && C <= u'Z')
        return C - u'A';
    if (C >= u'a' && C <= u'z')
        return C - u'a' + 26;
    if (C >= u'0' && C <= u'9')
        return C - u'0' + 52;
    if (C == u'+')
        return 62;
    if (C == u'/')
        return 63;
    return -1;
}

bool IsBlank(WideChar C)
{
    return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n';
}

[[noreturn]] void Refuse()
{
    throw ECryptError(u"The Base64 text is not valid.");
}

} // namespace

WideString Base64EncodeBytes(const TCryptBytes& Bytes)
{
    WideString Text;
    // Four characters for three bytes, and two for the line end after each 48 bytes, hence the
    // division by 24; the 8 covers rounding. 100 bytes reserve 132 + 4 + 8 = 144 and need 142.
    Text.reserve(Bytes.size() / 3 * 4 + Bytes.size() / 24 + 8);
    int LineLength = 0;
    auto Put = [&](char C) {
        Text.push_back(static_cast<WideChar>(C));
        if (++LineLength == 64) {
            Text += u"\r\n";
            LineLength = 0;
        }
    };
    std::size_t Index = 0;
    for (; Index + 3 <= Bytes.size(); Index += 3) {
        const unsigned Group = unsigned(Bytes[Index]) << 16 | unsigned(Bytes[Index + 1]) << 8 | Bytes[Index + 2];
        Put(Alphabet[Group >> 18 & 63]);
        Put(Alphabet[Group >> 12 & 63]);
        Put(Alphabet[Group >> 6 & 63]);
        Put(Alphabet[Group & 63]);
    }
    if (const std::size_t Rest = Bytes.size() - Index; Rest > 0) {
        // Missing bytes count as zero: the single byte 0x41 gives 0x410000, written as "QQ==".
        const unsigned Group = unsigned(Bytes[Index]) << 16 | (Rest == 2 ? unsigned(Bytes[Index + 1]) << 8 : 0u);
        Put(Alphabet[Group >> 18 & 63]);
        Put(Alphabet[Group >> 12 & 63]);
        Put(Rest == 2 ? Alphabet[Group >> 6 & 63] : '=');
        Put('=');
    }
    if (LineLength > 0)
        Text += u"\r\n";
    return Text;
}

TCryptBytes Base64DecodeText(WideStringView Text)
{
    TCryptBytes Bytes;
    Bytes.reserve(Text.size() / 4 * 3);
    unsigned Group = 0;
    int Count = 0;   // sextets in the current group
    int Padding = 0; // "=" seen; only white space may follow the group they end
    for (WideChar C : Text) {
        if (IsBlank(C))
            continue;
        if (C == u'=') {
            // Padding needs two or three sextets before it and may only fill the group to four, so
            // "Q=" and "QQ===" are refused.
            if (Count < 2 || Count + Padding >= 4)
                Refuse();
            ++Padding;
            continue;
        }
        const int Sextet = SextetOf(C);
        if (Sextet < 0 || Padding > 0)
            Refuse();
        Group = Group << 6 | unsigned(Sextet);
        if (++Count == 4) {
            Bytes.push_back(Byte(Group >> 16));
            Bytes.push_back(Byte(Group >> 8));
            Bytes.push_back(Byte(Group));
            Group = 0;
            Count = 0;
        }
    }
    if (Padding > 0) {
        if (Count + Padding != 4)
            Refuse();
        // Moves the sextets to where a full group would have them: "QUI=" holds 0x10508, shifted
        // by 6 to 0x414200, which gives the bytes 0x41 and 0x42.
        Group <<= 6 * Padding;
        Bytes.push_back(Byte(Group >> 16));
        if (Count == 3)
            Bytes.push_back(Byte(Group >> 8));
    } else if (Count != 0) {
        Refuse();
    }
    return Bytes;
}
