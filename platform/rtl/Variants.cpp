/*
 * Implements a value that carries its type at run time and is converted, compared and indexed by
 * it. FType tells which member of FData is live: Int for whole numbers, Booleans and scaled
 * currency, Double for floats and dates, Text for a shared, counted text, Array for an array with
 * one owner. The As methods switch on FType and raise an error where the type has no such
 * conversion; VarAsType and the comparisons build on them. Code that changes FType must leave
 * FData matching it, because Release frees according to the type.
 */
#include "Variants.h"

#include "CodePages.h"
#include "DateTimeText.h"
#include "FloatFormat.h"
#include "Format.h"
#include "IntegerText.h"
#include "Locales.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

// Texts are shared between copies and never changed after creation; the
// characters (UTF-16 units for OleStr, bytes for String) follow the header in
// the same allocation.
struct Variant::TText {
    // Starts at 1 for the Variant that makes the text; CopyFrom adds one for a copy and Release
    // takes one away.
    std::atomic<int> Refs{1};
    std::size_t Length = 0;

    template <class C>
    static TText* Make(const C* Chars, std::size_t Length)
    {
        // One block holds the header and the characters, with no terminator, so readers must go by
        // Length. The header is constructed in raw memory, which is why Free runs the destructor
        // by hand and then calls the plain operator delete.
        void* memory = ::operator new(sizeof(TText) + Length * sizeof(C));
        TText* text = new (memory) TText;
        text->Length = Length;
        if (Length)
            std::memcpy(static_cast<void*>(text + 1), Chars, Length * sizeof(C));
        return text;
    }
    static void Free(TText* Text)
    {
        Text->~TText();
        ::operator delete(Text);
    }
    WideStringView Wide() const { return {reinterpret_cast<const WideChar*>(this + 1), Length}; }
    std::string_view Bytes() const { return {reinterpret_cast<const char*>(this + 1), Length}; }
};

// Belongs to a single Variant and is copied with it, unlike a text. Items[0] is the element at
// index LowBound.
struct Variant::TArray {
    int LowBound = 0;
    std::vector<Variant> Items;
};

namespace {

bool IsText(Word type)
{
    return type == varOleStr || type == varString;
}

[[noreturn]] void CastError(Word from, Word to)
{
    throw EVariantTypeCastError(
        Format(u"Could not convert variant of type (%s) into type (%s)", {VarTypeAsText(from), VarTypeAsText(to)}));
}

[[noreturn]] void OverflowError(Word from, Word to)
{
    throw EVariantOverflowError(
        Format(u"Overflow while converting variant of type (%s) into type (%s)", {VarTypeAsText(from), VarTypeAsText(to)}));
}

[[noreturn]] void InvalidOp()
{
    throw EVariantInvalidOpError(u"Invalid variant operation");
}

// A double rounded to the nearest whole number, halves to even, checked
// against the range of the target type.
Int64 RoundChecked(double value, Int64 low, Int64 high, Word from, Word to)
{
    // NaN has to be caught here: it would pass both range comparisons below, and casting it to an
    // integer has no defined result.
    if (!std::isfinite(value))
        OverflowError(from, to);
    // So 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    if (rounded < static_cast<double>(low) || rounded > static_cast<double>(high))
        OverflowError(from, to);
    return static_cast<Int64>(rounded);
}

// The user's locale collation with case and accents significant.
int LocaleCompare(WideStringView a, WideStringView b)
{
    // One collator for each locale used, kept per thread so that no lock is needed. If creation
    // fails the slot stays null: this comparison falls back to the plain one below, and the next
    // one tries again.
    thread_local std::map<LCID, std::unique_ptr<icu::Collator>> collators;
    const TLocaleData* data = FindLocale(GetThreadLocale());
    const LCID id = data ? data->Id : 0;
    auto& slot = collators[id];
    if (!slot && data) {
        std::string name;
        // Turns the table's "de-DE" into "de_DE", the form of ICU's locale names.
        for (const char16_t* p = data->Name; *p; ++p)
            name.push_back(*p == u'-' ? '_' : static_cast<char>(*p));
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(icu::Collator::createInstance(icu::Locale(name.c_str()), status));
        if (U_FAILURE(status))
            slot.reset();
        else
            slot->setStrength(icu::Collator::TERTIARY);
    }
    // Without a collator the order is that of the UTF-16 code units, where "B" (0x42) comes before
    // "a" (0x61).
    if (!slot)
        return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = slot->compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                  static_cast<int32_t>(b.size()), status);
    return result == UCOL_LESS ? -1 : result == UCOL_EQUAL ? 0 : 1;
}

template <class T>
TVariantRelationship Relate(T a, T b)
{
    return a == b ? vrEqual : a < b ? vrLessThan : vrGreaterThan;
}

bool IsIntegral(Word type)
{
    return type == varSmallint || type == varInteger || type == varWord || type == varInt64 || type == varBoolean;
}

} // namespace

// ---- life cycle ----------------------------------------------------------------------

Variant::Variant(const Variant& Other) : FType(varEmpty)
{
    FData.Int = 0;
    CopyFrom(Other);
}

// Takes over the text or array pointer without touching the count. Other must become Empty, or
// both destructors would release the same data.
Variant::Variant(Variant&& Other) noexcept : FType(Other.FType), FData(Other.FData)
{
    Other.FType = varEmpty;
    Other.FData.Int = 0;
}

Variant& Variant::operator=(const Variant& Other)
{
    if (this != &Other) {
        // The copy is made before the old value is released. If copying throws, the target is
        // unchanged, and in v = v[0] the element is copied before the array that holds it goes.
        Variant copy(Other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& Other) noexcept
{
    if (this != &Other) {
        Release();
        FType = Other.FType;
        FData = Other.FData;
        Other.FType = varEmpty;
        Other.FData.Int = 0;
    }
    return *this;
}

Variant::~Variant()
{
    Release();
}

Variant::Variant(WideStringView Value) : FType(varOleStr)
{
    FData.Text = TText::Make(Value.data(), Value.size());
}

Variant::Variant(std::string_view Value) : FType(varString)
{
    FData.Text = TText::Make(Value.data(), Value.size());
}

// A date is stored as a double just as varDouble is, so the type has to be set separately; it is
// what makes AsWideString write a date and not a number.
Variant Variant::FromDateTime(TDateTime Value)
{
    Variant v;
    v.FType = varDate;
    v.FData.Double = Value;
    return v;
}

Variant Variant::MakeNull()
{
    Variant v;
    v.FType = varNull;
    return v;
}

void Variant::CopyFrom(const Variant& Other)
{
    FType = Other.FType;
    if (IsText(FType)) {
        FData.Text = Other.FData.Text;
        // Relaxed order is enough for adding a reference: Other already holds one, so the text
        // cannot be freed meanwhile.
        FData.Text->Refs.fetch_add(1, std::memory_order_relaxed);
    } else if (IsArray()) {
        // Copies the items with Variant's copy constructor, so nested arrays are copied as well
        // and a change to an element does not show in the other array.
        FData.Array = new TArray(*Other.FData.Array);
    } else {
        FData = Other.FData;
    }
}

void Variant::Release() noexcept
{
    if (IsText(FType)) {
        // fetch_sub gives the count before the subtraction, so 1 means that this was the last
        // holder. The acquire-release order makes the other threads' use of the text complete
        // before it is freed.
        if (FData.Text->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            TText::Free(FData.Text);
    } else if (IsArray()) {
        delete FData.Array;
    }
    // Leaves the value Empty, so that a later Release, as from the destructor, finds nothing to
    // free.
    FType = varEmpty;
    FData.Int = 0;
}

void Variant::Clear()
{
    Release();
}

Variant Null()
{
    return Variant::MakeNull();
}

Variant Unassigned()
{
    return Variant();
}

Variant VarFromDateTime(TDateTime Value)
{
    return Variant::FromDateTime(Value);
}

// ---- arrays ------------------------------------------------------------------------------

Variant VarArrayCreate(int LowBound, int HighBound)
{
    // A HighBound one below LowBound is allowed and gives an array without elements. VarArrayOf
    // relies on it for an empty list, where the bounds are 0 and -1.
    if (HighBound < LowBound - 1)
        throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
    Variant v;
    v.FType = varArray | varVariant;
    v.FData.Array = new Variant::TArray;
    v.FData.Array->LowBound = LowBound;
    v.FData.Array->Items.resize(static_cast<std::size_t>(HighBound - LowBound + 1));
    return v;
}

Variant VarArrayOf(std::initializer_list<Variant> Values)
{
    Variant v = VarArrayCreate(0, static_cast<int>(Values.size()) - 1);
    int i = 0;
    for (const Variant& item : Values)
        v[i++] = item;
    return v;
}

Variant VarArrayOf(const std::vector<Variant>& Values)
{
    Variant v = VarArrayCreate(0, static_cast<int>(Values.size()) - 1);
    for (std::size_t i = 0; i < Values.size(); ++i)
        v[static_cast<int>(i)] = Values[i];
    return v;
}

const Variant::TArray& Variant::ArrayData() const
{
    // The guard for indexing and bounds: FData.Array may be read only when the type says it is
    // live.
    if (!IsArray())
        InvalidOp();
    return *FData.Array;
}

const Variant& Variant::operator[](int Index) const
{
    const TArray& data = ArrayData();
    // Computed in 64 bits, so that extreme indexes cannot overflow the subtraction. With bounds 1
    // to 3, index 3 has offset 2, while index 4 has offset 3, which equals the size and is
    // refused.
    const Int64 offset = static_cast<Int64>(Index) - data.LowBound;
    if (offset < 0 || offset >= static_cast<Int64>(data.Items.size()))
        throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
    return data.Items[static_cast<std::size_t>(offset)];
}

Variant& Variant::operator[](int Index)
{
    // Uses the checks of the const version; casting const away is allowed because this object is
    // not const. The reference points into the array and must not be kept beyond its release.
    return const_cast<Variant&>(static_cast<const Variant&>(*this)[Index]);
}

int Variant::LowBound() const
{
    return ArrayData().LowBound;
}

int Variant::HighBound() const
{
    const TArray& data = ArrayData();
    return data.LowBound + static_cast<int>(data.Items.size()) - 1;
}

int VarArrayDimCount(const Variant& V)
{
    return V.IsArray() ? 1 : 0;
}

int VarArrayLowBound(const Variant& V, int Dim)
{
    // Dimensions count from 1, and an array here has just one. A value that is no array raises the
    // index error, not the invalid operation that LowBound would raise.
    if (Dim != 1 || !V.IsArray())
        throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
    return V.LowBound();
}

int VarArrayHighBound(const Variant& V, int Dim)
{
    if (Dim != 1 || !V.IsArray())
        throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
    return V.HighBound();
}

// ---- conversions -----------------------------------------------------------------------

bool VarIsStr(const Variant& V)
{
    return IsText(V.VType());
}

// Names the element type first and then puts the array flag in front, so varArray | varVariant
// gives "Array Variant". A type without a name is shown as "$" and its number in hexadecimal.
WideString VarTypeAsText(Word VarType)
{
    WideString name;
    switch (VarType & varTypeMask) {
    case varEmpty: name = u"Empty"; break;
    case varNull: name = u"Null"; break;
    case varSmallint: name = u"Smallint"; break;
    case varInteger: name = u"Integer"; break;
    case varDouble: name = u"Double"; break;
    case varCurrency: name = u"Currency"; break;
    case varDate: name = u"Date"; break;
    case varOleStr: name = u"OleStr"; break;
    case varBoolean: name = u"Boolean"; break;
    case varVariant: name = u"Variant"; break;
    case varWord: name = u"Word"; break;
    case varInt64: name = u"Int64"; break;
    case varString: name = u"String"; break;
    default: name = u"$" + IntToHex(VarType & varTypeMask, 4); break;
    }
    if (VarType & varArray)
        name = u"Array " + name;
    return name;
}

// Empty counts as 0, while Null and arrays reach the default branch and raise a cast error.
double Variant::AsDouble() const
{
    switch (FType) {
    case varEmpty: return 0;
    case varSmallint:
    case varInteger:
    case varWord:
    case varInt64:
    case varBoolean: return static_cast<double>(FData.Int);
    case varDouble:
    case varDate: return FData.Double;
    case varCurrency: return Currency::FromRaw(FData.Int).ToDouble();
    case varOleStr:
    case varString:
        try {
            // A text that is no number raises EConvertError, which is replaced by the cast error
            // so that the message names the two variant types.
            return StrToFloat(AsWideString());
        } catch (const EConvertError&) {
            CastError(FType, varDouble);
        }
    default: CastError(FType, varDouble);
    }
}

// Whole numbers are returned directly, because a double cannot hold each integer beyond 2^53.
// Doubles, dates and texts are rounded and range-checked by RoundChecked, currency by its own
// Round.
Int64 Variant::AsInt64() const
{
    switch (FType) {
    case varEmpty: return 0;
    case varSmallint:
    case varInteger:
    case varWord:
    case varInt64:
    case varBoolean: return FData.Int;
    case varCurrency: return Round(Currency::FromRaw(FData.Int));
    case varDouble:
    case varDate:
    case varOleStr:
    case varString: return RoundChecked(AsDouble(), INT64_MIN, INT64_MAX, FType, varInt64);
    default: CastError(FType, varInt64);
    }
}

Integer Variant::AsInteger() const
{
    // Checked against the 32-bit range directly, so that a double of 1e20 is reported as an
    // overflow into Integer; by way of AsInt64 the error would name Int64.
    if (FType == varDouble || FType == varDate || IsText(FType))
        return static_cast<Integer>(RoundChecked(AsDouble(), INT32_MIN, INT32_MAX, FType, varInteger));
    const Int64 value = AsInt64();
    if (value < INT32_MIN || value > INT32_MAX)
        OverflowError(FType, varInteger);
    return static_cast<Integer>(value);
}

Currency Variant::AsCurrency() const
{
    switch (FType) {
    case varCurrency: return Currency::FromRaw(FData.Int);
    case varEmpty: return Currency();
    case varSmallint:
    case varInteger:
    case varWord:
    case varBoolean: return Currency(FData.Int);
    case varInt64:
        // Tested before the conversion, because currency is kept as a 64-bit number multiplied by
        // Scale, and a larger whole number would not fit once scaled.
        if (FData.Int > INT64_MAX / Currency::Scale || FData.Int < INT64_MIN / Currency::Scale)
            OverflowError(FType, varCurrency);
        return Currency(FData.Int);
    case varDouble:
    case varDate:
    case varOleStr:
    case varString: {
        const double value = AsDouble();
        // NaN compares false with the limit, so isfinite has to refuse it.
        if (!std::isfinite(value) || std::fabs(value) >= 922337203685477.0)
            OverflowError(FType, varCurrency);
        return Currency::FromDouble(value);
    }
    default: CastError(FType, varCurrency);
    }
}

TDateTime Variant::AsDateTime() const
{
    // Texts would need the locale's date reading, which lives above this
    // layer; they are refused here like any other text that is not a date.
    if (IsText(FType) || FType == varNull || IsArray())
        CastError(FType, varDate);
    return AsDouble();
}

// Numbers are true when they are not 0; the scaled currency amount can be tested as it stands,
// since scaling keeps zero at zero. A text is first matched with "true" and "false", folding ASCII
// letters, and then read as a number: "TRUE" gives true, "0" gives false, and "yes" raises a cast
// error.
bool Variant::AsBoolean() const
{
    switch (FType) {
    case varEmpty: return false;
    case varSmallint:
    case varInteger:
    case varWord:
    case varInt64:
    case varBoolean:
    case varCurrency: return FData.Int != 0;
    case varDouble:
    case varDate: return FData.Double != 0;
    case varOleStr:
    case varString: {
        const WideString text = AsWideString();
        WideString lower;
        for (WideChar c : text)
            lower.push_back(c >= u'A' && c <= u'Z' ? static_cast<WideChar>(c + 32) : c);
        if (lower == u"true")
            return true;
        if (lower == u"false")
            return false;
        try {
            return StrToFloat(text) != 0;
        } catch (const EConvertError&) {
            CastError(FType, varBoolean);
        }
    }
    default: CastError(FType, varBoolean);
    }
}

// Empty gives an empty text, but Null and arrays raise a cast error; VarToWideStr is the way to
// have Null read as empty.
WideString Variant::AsWideString() const
{
    switch (FType) {
    case varEmpty: return WideString();
    case varSmallint:
    case varInteger:
    case varWord:
    case varInt64: return IntToStr(FData.Int);
    case varBoolean: return FData.Int ? u"True" : u"False";
    case varDouble: return FloatToStr(FData.Double);
    case varDate: return DateTimeToStr(FData.Double);
    case varCurrency: return CurrToStr(Currency::FromRaw(FData.Int));
    case varOleStr: return WideString(FData.Text->Wide());
    case varString: return SystemBytesToWide(FData.Text->Bytes());
    default: CastError(FType, varOleStr);
    }
}

AnsiString Variant::AsAnsiString() const
{
    // The stored bytes are returned unchanged, without a trip through UTF-16 that might alter
    // bytes the code page cannot map.
    if (FType == varString)
        return AnsiString(FData.Text->Bytes());
    // Refused here so that the error names String as the target; AsWideString would name OleStr.
    if (FType == varNull || IsArray())
        CastError(FType, varString);
    return WideToSystemBytes(AsWideString());
}

WideString VarToWideStr(const Variant& V)
{
    return V.IsNull() ? WideString() : V.AsWideString();
}

WideString VarToStr(const Variant& V)
{
    return VarToWideStr(V);
}

// Converts by calling the As method that belongs to the target type. Null turns into nothing but
// Null or Empty, whereas Empty passes on to the switch and gives 0, False or an empty text.
Variant VarAsType(const Variant& V, Word VarType)
{
    if (VarType == V.VType() || VarType == varVariant)
        return V;
    if (V.IsArray())
        CastError(V.VType(), VarType);
    if (V.IsNull() || V.IsEmpty()) {
        if (VarType == varNull || VarType == varEmpty)
            return VarType == varNull ? Null() : Variant();
        if (V.IsNull())
            CastError(V.VType(), VarType);
    }
    switch (VarType) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varSmallint: {
        // AsInteger rounds and checks the 32-bit range, then the narrower range is checked here,
        // so 40000 overflows varSmallint but fits varWord.
        const Integer value = V.AsInteger();
        if (value < INT16_MIN || value > INT16_MAX)
            OverflowError(V.VType(), VarType);
        return Variant(static_cast<std::int16_t>(value));
    }
    case varWord: {
        const Integer value = V.AsInteger();
        if (value < 0 || value > 0xFFFF)
            OverflowError(V.VType(), VarType);
        return Variant(static_cast<Word>(value));
    }
    case varInteger: return Variant(V.AsInteger());
    case varInt64: return Variant(V.AsInt64());
    case varDouble: return Variant(V.AsDouble());
    case varCurrency: return Variant(V.AsCurrency());
    case varDate: return VarFromDateTime(V.AsDateTime());
    case varBoolean: return Variant(V.AsBoolean());
    case varOleStr: return Variant(V.AsWideString());
    case varString: return Variant(V.AsAnsiString());
    default: CastError(V.VType(), VarType);
    }
}

// ---- comparison ------------------------------------------------------------------------

namespace {

// Takes neither Empty, Null nor arrays; VarCompareValue deals with those first. A text against a
// number is converted and compared again: "10" against 9 becomes 10 and is greater, though as a
// text it would sort before "9". The converted value has the other's type, so one further call is
// enough.
TVariantRelationship CompareValues(const Variant& a, const Variant& b)
{
    const Word ta = a.VType();
    const Word tb = b.VType();
    if (IsText(ta) && IsText(tb)) {
        const int c = LocaleCompare(a.AsWideString(), b.AsWideString());
        return c == 0 ? vrEqual : c < 0 ? vrLessThan : vrGreaterThan;
    }
    // A text takes the type of the value it is compared with.
    if (IsText(ta))
        return CompareValues(VarAsType(a, tb), b);
    if (IsText(tb))
        return CompareValues(a, VarAsType(b, ta));
    // Compared as 64-bit integers, which keeps 9007199254740993 apart from 9007199254740992; as
    // doubles the two would be equal.
    if (IsIntegral(ta) && IsIntegral(tb))
        return Relate(a.AsInt64(), b.AsInt64());
    // Currency against currency or a whole number is compared as scaled integers, so no fraction
    // is disturbed by rounding to double.
    const bool exact = (ta == varCurrency || IsIntegral(ta)) && (tb == varCurrency || IsIntegral(tb));
    if (exact) {
        // Integers too large for currency cannot equal any amount; compare them as doubles.
        try {
            return Relate(a.AsCurrency(), b.AsCurrency());
        } catch (const EVariantOverflowError&) {
        }
    }
    return Relate(a.AsDouble(), b.AsDouble());
}

} // namespace

TVariantRelationship VarCompareValue(const Variant& A, const Variant& B)
{
    // Arrays are refused before the other tests, so comparing one with Empty also raises an error.
    // After that, Empty equals Empty and Null equals Null, while either of them against something
    // else gives vrNotEqual and no order.
    if (A.IsArray() || B.IsArray())
        InvalidOp();
    if (A.IsEmpty())
        return B.IsEmpty() ? vrEqual : vrNotEqual;
    if (A.IsNull())
        return B.IsNull() ? vrEqual : vrNotEqual;
    if (B.IsEmpty() || B.IsNull())
        return vrNotEqual;
    return CompareValues(A, B);
}

bool VarSameValue(const Variant& A, const Variant& B)
{
    // Values that cannot be brought to one type, such as "abc" and 1, raise an error in the
    // comparison; here that means they are not the same.
    try {
        return VarCompareValue(A, B) == vrEqual;
    } catch (const EVariantError&) {
        return false;
    }
}
