/*
 * Converts whole numbers to text and back, working on an unsigned 64-bit magnitude with the sign
 * held apart, so that the lowest negative values need no special case. The writers put digits in
 * front of the text, lowest first. The two Try readers do all the parsing and report failure by
 * their result; the other readers wrap them and either raise the convert error or give a default.
 */
#include "IntegerText.h"

#include "SysUtils.h"

#include <cstdint>

WideString IntToStr(Int64 value)
{
    // Negating after the cast is well defined for the lowest Int64 too, whose magnitude
    // 9223372036854775808 has no signed form.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    WideString text;
    // The body runs before the test, so zero still gives the digit "0".
    do {
        text.insert(text.begin(), static_cast<WideChar>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        text.insert(text.begin(), u'-');
    return text;
}

WideString IntToHex(Int64 value, int digits)
{
    static const char16_t Hex[] = u"0123456789ABCDEF";
    // The shift below must be unsigned: it brings in zero bits, so a negative value ends after 16
    // digits.
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    WideString text;
    do {
        text.insert(text.begin(), Hex[bits & 15]);
        bits >>= 4;
    } while (bits != 0);
    // The size is cast to int so that a zero or negative digits asks for no padding; 255 with 4
    // digits gets two zeros.
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, digits - text.size(), u'0');
    return text;
}

// Writes value only on success. Leading spaces are skipped, but a trailing one is refused like any
// other stray character.
bool TryStrToInt(const WideString& text, Integer& value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int base = 10;
    // The sign comes before the prefix, so "-$10" is read as -16.
    if (i < text.size() && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a prefix without digits is refused here.
    if (i == text.size())
        return false;
    // Hexadecimal text may spell any 32-bit pattern ("$FFFFFFFF" is -1).
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const WideChar c = text[i];
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        magnitude = magnitude * base + digit;
        // Testing after every digit keeps the magnitude within 32 bits, so the next multiplication
        // by at most 16 cannot overflow 64 bits.
        if (magnitude > limit)
            return false;
    }
    const auto pattern = static_cast<std::uint32_t>(magnitude);
    // For "-2147483648" the pattern is 0x80000000, and its unsigned negation is the same pattern,
    // which is the lowest Integer.
    value = static_cast<Integer>(negative ? 0u - pattern : pattern);
    return true;
}

Integer StrToInt(const WideString& text)
{
    Integer value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(u"'" + text + u"' is not a valid integer value");
    return value;
}

Integer StrToIntDef(const WideString& text, Integer defaultValue)
{
    Integer value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

bool TryStrToInt64(const WideString& text, Int64& value)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    if (i == text.size())
        return false;
    std::uint64_t magnitude = 0;
    const std::uint64_t limit = negative ? 9223372036854775808ull : 9223372036854775807ull;
    for (; i < text.size(); ++i) {
        const WideChar c = text[i];
        if (c < u'0' || c > u'9')
            return false;
        const unsigned digit = static_cast<unsigned>(c - u'0');
        // Tested before multiplying, as the product could wrap. With the positive limit and
        // 922337203685477580 read so far, a digit 7 gives the bound 922337203685477580 and passes;
        // an 8 gives 922337203685477579 and is refused.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    value = negative ? static_cast<Int64>(0 - magnitude) : static_cast<Int64>(magnitude);
    return true;
}

Int64 StrToInt64(const WideString& text)
{
    Int64 value = 0;
    if (!TryStrToInt64(text, value))
        throw EConvertError(u"'" + text + u"' is not a valid integer value");
    return value;
}
