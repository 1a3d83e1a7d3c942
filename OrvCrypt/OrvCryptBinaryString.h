// Bytes carried inside UTF-16 strings, two bytes per code unit in memory
// order (little-endian), and the length-prefixed form the signing tool's
// containers are made of: the byte count as a signed 64-bit little-endian
// value in the first four units, the bytes, and one pad byte (0) when the
// count is odd. Readers ignore the pad byte.
#pragma once

#include "SysTypes.h"

#include <vector>

using TByteArray = std::vector<Byte>;

// Without prefix; an odd count gets a pad byte 0.
WideString ByteArrayToBinaryString(const TByteArray& Bytes);
// Every byte of every unit.
TByteArray BinaryStringToByteArray(const WideString& Text);

WideString LengthTo_Orv_BinaryString(Int64 Count);
WideString ByteArrayTo_Orv_BinaryString(const TByteArray& Bytes);
// The count of the first four units; fewer units are an internal assertion.
Int64 Orv_BinaryString_Length(const WideString& Text);
// The bytes after the prefix. A count that does not fit a signed 32-bit
// value raises ERangeError; a negative count or one larger than the bytes
// present is an internal assertion.
TByteArray Orv_BinaryString_ToByteArray(const WideString& Text);

// The same checks on raw bytes: the count at Offset (8 bytes) and the start
// of the bytes it announces, which lie within Size; Offset moves past them
// (and past the pad byte). Shared by the readers of containers.
Integer ReadLengthPrefixedBytes(const Byte* Data, std::size_t Size, std::size_t& Offset);
// Appends the count and the bytes (and the pad byte) to Target.
void AppendLengthPrefixedBytes(TByteArray& Target, const Byte* Data, std::size_t Count, bool Pad);
