// The run-time's basic types, as the suite's code names them.
//
// Invariants: WideString holds UTF-16 code units; AnsiString holds bytes in a
// code page named by whoever holds it; UTF8String holds UTF-8 bytes. TDateTime
// counts days since 30 December 1899 with the time of day as the fraction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using WideChar = char16_t;
using WideString = std::u16string;
using WideStringView = std::u16string_view;
using AnsiChar = char;
using AnsiString = std::string;
using UTF8String = std::string;
using TDateTime = double;

using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using Int64 = std::int64_t;
using Word = std::uint16_t;
using Byte = std::uint8_t;
using LCID = std::uint32_t;
