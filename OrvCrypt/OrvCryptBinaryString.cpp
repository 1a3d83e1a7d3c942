/*
 * Packs bytes into UTF-16 strings, and reads and writes the length-prefixed blocks that containers
 * consist of. AppendCount produces the prefix for both the string and the raw form, and
 * ReadLengthPrefixedBytes holds the checks that the string reader reuses. The functions share no
 * state; a caller goes through several blocks by handing the same Offset on.
 */
#include "OrvCryptBinaryString.h"

#include "OrvSysUtils.h"

#include <climits>

namespace {

void AppendCount(TByteArray& Target, Int64 Count)
{
    // Unsigned shifts keep negative counts well defined: -1 becomes eight bytes 0xFF, and 94
    // becomes 0x5E and seven zeros.
    const std::uint64_t Value = static_cast<std::uint64_t>(Count);
    for (int Shift = 0; Shift < 64; Shift += 8)
        Target.push_back(Byte(Value >> Shift));
}

[[noreturn]] void Malformed()
{
    throw EOrvInternalError(u"Internal Error: Malformed binary string.");
}

} // namespace

WideString ByteArrayToBinaryString(const TByteArray& Bytes)
{
    WideString Text((Bytes.size() + 1) / 2, u'\0');
    // Even indexes fill the low half of a unit and odd ones the high half: 0x61, 0x62, 0x63 give
    // 0x6261 and 0x0063.
    for (std::size_t Index = 0; Index < Bytes.size(); ++Index)
        Text[Index / 2] = WideChar(Text[Index / 2] | (Bytes[Index] << (Index % 2 * 8)));
    return Text;
}

TByteArray BinaryStringToByteArray(const WideString& Text)
{
    TByteArray Bytes;
    Bytes.reserve(Text.size() * 2);
    for (WideChar Unit : Text) {
        Bytes.push_back(Byte(Unit));
        Bytes.push_back(Byte(Unit >> 8));
    }
    return Bytes;
}

WideString LengthTo_Orv_BinaryString(Int64 Count)
{
    TByteArray Prefix;
    AppendCount(Prefix, Count);
    return ByteArrayToBinaryString(Prefix);
}

WideString ByteArrayTo_Orv_BinaryString(const TByteArray& Bytes)
{
    return LengthTo_Orv_BinaryString(Int64(Bytes.size())) + ByteArrayToBinaryString(Bytes);
}

Int64 Orv_BinaryString_Length(const WideString& Text)
{
    if (Text.size() < 4)
        Malformed();
    std::uint64_t Value = 0;
    for (int Unit = 3; Unit >= 0; --Unit)
        Value = Value << 16 | Text[std::size_t(Unit)];
    return static_cast<Int64>(Value);
}

TByteArray Orv_BinaryString_ToByteArray(const WideString& Text)
{
    const TByteArray Bytes = BinaryStringToByteArray(Text);
    std::size_t Offset = 0;
    const Integer Count = ReadLengthPrefixedBytes(Bytes.data(), Bytes.size(), Offset);
    return TByteArray(Bytes.begin() + 8, Bytes.begin() + 8 + Count);
}

Integer ReadLengthPrefixedBytes(const Byte* Data, std::size_t Size, std::size_t& Offset)
{
    // Written as a subtraction so that no sum can overflow; it also keeps Size - Offset - 8 below
    // from wrapping round.
    if (Offset > Size || Size - Offset < 8)
        Malformed();
    std::uint64_t Value = 0;
    for (int Index = 7; Index >= 0; --Index)
        Value = Value << 8 | Data[Offset + std::size_t(Index)];
    const Int64 Count = static_cast<Int64>(Value);
    // The range test comes before the sign test: -1 is malformed, while 0x80000000 raises
    // ERangeError even with no bytes behind it.
    if (Count > INT_MAX || Count < INT_MIN)
        throw ERangeError();
    if (Count < 0 || std::uint64_t(Count) > Size - Offset - 8)
        Malformed();
    Offset += 8 + std::size_t(Count);
    // The pad byte is skipped only if it is there: 3 bytes read at offset 0 move Offset to 11, or
    // to 12 when another byte follows.
    if (Count % 2 == 1 && Offset < Size)
        ++Offset;
    return Integer(Count);
}

void AppendLengthPrefixedBytes(TByteArray& Target, const Byte* Data, std::size_t Count, bool Pad)
{
    AppendCount(Target, Int64(Count));
    Target.insert(Target.end(), Data, Data + Count);
    if (Pad && Count % 2 == 1)
        Target.push_back(0);
}
