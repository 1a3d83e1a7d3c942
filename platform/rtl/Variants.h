// Variant: one value of any of the platform's simple types, Empty or Null, or
// a one-dimensional array of such values.
//
// Types: Empty (nothing assigned), Null (no value), Smallint, Integer, Word,
// Int64, Double, Currency, Date (a TDateTime), Boolean, OleStr (UTF-16 text),
// String (byte text in the system code page) and arrays of variants with
// their own lower bound.
//
// Invariants: a Variant has value semantics; a copy never shares anything
// that can change (texts are shared but immutable, arrays are copied).
// Conversions between byte text and UTF-16 use the system code page.
//
// Comparison (VarCompareValue) follows the platform's rules: Empty equals only
// Empty and Null only Null, and neither is ordered against a value (the
// answer is "not equal"); two texts compare by the user's locale, case
// mattering; a text against a number or date is converted to the other's type
// first; numbers compare exactly as integers, as currency or as doubles, in
// the widest type of the two; a Boolean counts as -1 (True) or 0.
#pragma once

#include "Currency.h"
#include "SysUtils.h"

#include <initializer_list>
#include <vector>

inline constexpr Word varEmpty = 0x0000;
inline constexpr Word varNull = 0x0001;
inline constexpr Word varSmallint = 0x0002;
inline constexpr Word varInteger = 0x0003;
inline constexpr Word varDouble = 0x0005;
inline constexpr Word varCurrency = 0x0006;
inline constexpr Word varDate = 0x0007;
inline constexpr Word varOleStr = 0x0008;
inline constexpr Word varBoolean = 0x000B;
inline constexpr Word varVariant = 0x000C;
inline constexpr Word varWord = 0x0012;
inline constexpr Word varInt64 = 0x0014;
inline constexpr Word varString = 0x0100;
inline constexpr Word varTypeMask = 0x0FFF;
inline constexpr Word varArray = 0x2000;

class EVariantError : public Exception {
public:
    using Exception::Exception;
};

// "Could not convert variant of type (%s) into type (%s)".
class EVariantTypeCastError : public EVariantError {
public:
    using EVariantError::EVariantError;
};

// "Overflow while converting variant of type (%s) into type (%s)".
class EVariantOverflowError : public EVariantError {
public:
    using EVariantError::EVariantError;
};

// "Variant or safe array index out of bounds".
class EVariantBadIndexError : public EVariantError {
public:
    using EVariantError::EVariantError;
};

// "Invalid variant operation": comparing or converting an array as a value.
class EVariantInvalidOpError : public EVariantError {
public:
    using EVariantError::EVariantError;
};

class Variant {
public:
    Variant() noexcept : FType(varEmpty) { FData.Int = 0; }
    Variant(const Variant& Other);
    Variant(Variant&& Other) noexcept;
    Variant& operator=(const Variant& Other);
    Variant& operator=(Variant&& Other) noexcept;
    ~Variant();

    Variant(bool Value) : FType(varBoolean) { FData.Int = Value ? -1 : 0; }
    Variant(std::int16_t Value) : FType(varSmallint) { FData.Int = Value; }
    Variant(Word Value) : FType(varWord) { FData.Int = Value; }
    Variant(Integer Value) : FType(varInteger) { FData.Int = Value; }
    Variant(Int64 Value) : FType(varInt64) { FData.Int = Value; }
    Variant(double Value) : FType(varDouble) { FData.Double = Value; }
    Variant(Currency Value) : FType(varCurrency) { FData.Int = Value.Raw(); }
    Variant(WideStringView Value);
    Variant(const WideString& Value) : Variant(WideStringView(Value)) {}
    Variant(const char16_t* Value) : Variant(WideStringView(Value ? Value : u"")) {}
    Variant(std::string_view Value);
    Variant(const AnsiString& Value) : Variant(std::string_view(Value)) {}
    Variant(const char* Value) : Variant(std::string_view(Value ? Value : "")) {}

    static Variant FromDateTime(TDateTime Value);
    static Variant MakeNull();

    Word VType() const { return FType; }
    bool IsEmpty() const { return FType == varEmpty; }
    bool IsNull() const { return FType == varNull; }
    bool IsArray() const { return (FType & varArray) != 0; }
    void Clear();

    // Conversions; Empty gives 0, False or the empty text, Null raises
    // EVariantTypeCastError, as does a text that is not a number. Integers
    // taken from doubles are rounded, halves to even.
    Integer AsInteger() const;
    Int64 AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    WideString AsWideString() const;
    AnsiString AsAnsiString() const;

    // Array elements by index within the bounds; EVariantBadIndexError outside
    // them, EVariantInvalidOpError on a value that is not an array.
    const Variant& operator[](int Index) const;
    Variant& operator[](int Index);
    int LowBound() const;
    int HighBound() const;

private:
    struct TText;
    struct TArray;
    friend Variant VarArrayCreate(int LowBound, int HighBound);

    void CopyFrom(const Variant& Other);
    void Release() noexcept;
    const TArray& ArrayData() const;

    Word FType;
    union {
        Int64 Int; // Smallint, Integer, Word, Int64, Boolean, Currency (raw)
        double Double; // Double, Date
        TText* Text;   // OleStr, String
        TArray* Array;
    } FData;
};

Variant Null();
Variant Unassigned();
Variant VarFromDateTime(TDateTime Value);

// A one-dimensional array of Empty variants from LowBound to HighBound.
Variant VarArrayCreate(int LowBound, int HighBound);
// The values as an array with lower bound 0.
Variant VarArrayOf(std::initializer_list<Variant> Values);
Variant VarArrayOf(const std::vector<Variant>& Values);
// 1 for an array, 0 for any other value.
int VarArrayDimCount(const Variant& V);
int VarArrayLowBound(const Variant& V, int Dim = 1);
int VarArrayHighBound(const Variant& V, int Dim = 1);

inline Word VarType(const Variant& V) { return V.VType(); }
inline bool VarIsNull(const Variant& V) { return V.IsNull(); }
inline bool VarIsEmpty(const Variant& V) { return V.IsEmpty(); }
inline bool VarIsArray(const Variant& V) { return V.IsArray(); }
// OleStr or String.
bool VarIsStr(const Variant& V);
// The platform's name of a type code: "Empty", "Integer", "OleStr", ...
WideString VarTypeAsText(Word VarType);

// The text of a value; Null gives the empty text.
WideString VarToWideStr(const Variant& V);
WideString VarToStr(const Variant& V);

// The value converted to another simple type (EVariantTypeCastError when it
// cannot be); Empty and Null convert only to themselves and to varVariant.
Variant VarAsType(const Variant& V, Word VarType);

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
// See the rules at the top. Raises EVariantInvalidOpError for arrays and the
// cast errors of a text that cannot be read as the other value's type.
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);
// VarCompareValue gives vrEqual; a comparison that raises counts as different.
bool VarSameValue(const Variant& A, const Variant& B);
