// The formatter: "%" [index ":"] ["-"] [width] ["." precision] type.
//
// Types: d (decimal), u (unsigned), x (hexadecimal, upper case) take an
// Integer or Int64; e, f, g, n, m take a floating-point value or a Currency
// (unless a precision is given: f and n two decimals, m the currency
// decimals, e and g 15 significant digits); p takes a pointer; s takes a string
// or a character. Index, width and precision are decimal numbers or "*",
// which takes the next argument (an integer). An index moves the argument
// pointer for every later specifier. "%%" writes "%"; a "%" followed by a
// space, or at the very end, is written as it stands.
//
// A specifier whose argument has another type, or an unknown type letter,
// raises EConvertError "Format '%s' invalid or incompatible with argument";
// a missing argument raises EConvertError "No argument for format '%s'"
// (both with the whole format).
#pragma once

#include "Currency.h"
#include "FormatSettings.h"

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <type_traits>

enum TVarType {
    vtInteger,
    vtBoolean,
    vtChar,
    vtExtended,
    vtPointer,
    vtWideChar,
    vtAnsiString,
    vtCurrency,
    vtWideString,
    vtInt64,
};

// One argument of the formatter, typed as the caller wrote it. Integers that
// fit an Integer are vtInteger, wider ones (and 32-bit unsigned ones) vtInt64.
class TVarRec {
public:
    TVarRec(bool value) : FType(vtBoolean), FInteger(value) {}
    TVarRec(char value) : FType(vtChar), FInteger(static_cast<unsigned char>(value)) {}
    TVarRec(char16_t value) : FType(vtWideChar), FInteger(value) {}
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t>)
    TVarRec(T value)
        : FType((std::is_signed_v<T> && sizeof(T) <= 4) || sizeof(T) < 4 ? vtInteger : vtInt64),
          FInteger(static_cast<Int64>(value))
    {
    }
    TVarRec(double value) : FType(vtExtended), FDouble(value) {}
    TVarRec(Currency value) : FType(vtCurrency), FCurrency(value) {}
    TVarRec(WideString value) : FType(vtWideString), FWide(std::move(value)) {}
    TVarRec(const char16_t* value) : FType(vtWideString), FWide(value ? value : u"") {}
    TVarRec(AnsiString value) : FType(vtAnsiString), FAnsi(std::move(value)) {}
    TVarRec(const char* value) : FType(vtAnsiString), FAnsi(value ? value : "") {}
    TVarRec(const void* value) : FType(vtPointer), FPointer(value) {}
    TVarRec(std::nullptr_t) : FType(vtPointer) {}

    TVarType VType() const { return FType; }
    // vtInteger, vtInt64, vtBoolean, vtChar and vtWideChar.
    Int64 AsInteger() const { return FInteger; }
    double AsExtended() const { return FDouble; }
    Currency AsCurrency() const { return FCurrency; }
    const WideString& AsWideString() const { return FWide; }
    const AnsiString& AsAnsiString() const { return FAnsi; }
    const void* AsPointer() const { return FPointer; }

private:
    TVarType FType;
    Int64 FInteger = 0;
    double FDouble = 0;
    Currency FCurrency;
    WideString FWide;
    AnsiString FAnsi;
    const void* FPointer = nullptr;
};

using TVarRecs = std::span<const TVarRec>;

WideString Format(const WideString& format, std::initializer_list<TVarRec> args);
WideString Format(const WideString& format, std::initializer_list<TVarRec> args, const TFormatSettings& settings);
WideString Format(const WideString& format, TVarRecs args, const TFormatSettings& settings);

// The byte-string formatter: the format and the result are bytes in the
// system code page, into which wide arguments and the settings' texts are
// converted.
AnsiString Format(const AnsiString& format, TVarRecs args, const TFormatSettings& settings);
