// The field classes of each field type, and the field buffers' conversion to
// and from variants.
#include "DBFields.h"

#include "CodePages.h"
#include "DBDataSet.h"
#include "DateTimeText.h"
#include "DateUtils.h"
#include "FloatFormat.h"
#include "FormatSettings.h"
#include "IntegerText.h"
#include "OleAuto.h"
#include "Streams.h"
#include "WinNls.h"

#include <algorithm>
#include <cmath>

namespace {

// The picture of a number's text: the edit text falls back on the display picture.
const WideString& NumberPicture(const WideString& DisplayFormat, const WideString& EditFormat, bool DisplayText)
{
    // The condition groups as (DisplayText or no edit picture). The fallback goes one way: a
    // display text with an empty DisplayFormat stays without a picture even if EditFormat is set.
    // The result refers to one of the arguments and is valid only as long as that argument is.
    return DisplayText || EditFormat.empty() ? DisplayFormat : EditFormat;
}

} // namespace

// ---- byte and wide text --------------------------------------------------------------

TStringField::TStringField(TComponent* AOwner) : TField(AOwner)
{
    SetDataType(ftString);
    // This starting size and the Default(20) declared in StaticClassInfo have to be changed
    // together.
    SetSize(20);
}

const TClassInfo& TStringField::StaticClassInfo()
{
    // Built on the first call and kept for the life of the program. Asking the parent for its
    // class info here makes sure that the parent is built first, whatever class is used first.
    // Default applies to the property declared just before it.
    static const TClassInfo Info = TClassInfoBuilder<TStringField>(u"TStringField", &TField::StaticClassInfo())
                                       .Property(u"Size", TypeInfoInteger(), &TField::Size, &TField::SetSize)
                                       .Default(20)
                                       .Build();
    return Info;
}

void TStringField::CheckTypeSize(int Value) const
{
    // Zero is accepted; only negative sizes are refused.
    if (Value < 0)
        DatabaseError(u"Invalid field size", DataSet());
}

AnsiString TStringField::GetAsAnsiString() const
{
    // Returned as the named value, which is moved out (a conditional would copy it).
    AnsiString value;
    // GetData returns false for a null value. Null and empty text therefore look the same here,
    // and a caller that must tell them apart uses GetAsVariant.
    if (!GetData(&value))
        value.clear();
    return value;
}

void TStringField::SetAsAnsiString(const AnsiString& Value)
{
    // The pointer must lead to the type that FieldBufferToVariant reads for this field's data
    // type, here an AnsiString for ftString. A field class that changes its data type has to
    // replace this method as well.
    SetData(&Value);
}

Variant TStringField::GetAsVariant() const
{
    AnsiString value;
    // Keeps null apart from empty text, which GetAsAnsiString does not.
    return GetData(&value) ? Variant(value) : Null();
}

WideString TStringField::GetAsString() const
{
    return SystemBytesToWide(GetAsAnsiString());
}

void TStringField::SetAsString(const WideString& Value)
{
    SetAsAnsiString(WideToSystemBytes(Value));
}

Integer TStringField::GetAsInteger() const
{
    // A null value arrives as empty text and goes through StrToInt like any other text. There is
    // no fallback to zero here, unlike TIntegerField::GetAsInteger.
    return StrToInt(GetAsString());
}

void TStringField::SetAsInteger(Integer Value)
{
    SetAsString(IntToStr(Value));
}

double TStringField::GetAsFloat() const
{
    return StrToFloat(GetAsString());
}

void TStringField::SetAsFloat(double Value)
{
    SetAsString(FloatToStr(Value));
}

bool TStringField::GetAsBoolean() const
{
    const WideString text = GetAsString();
    // Only the first character counts: "Yes" and "true" are true, while "1", a leading space,
    // empty text and null are false.
    return !text.empty() && (text[0] == u'T' || text[0] == u't' || text[0] == u'Y' || text[0] == u'y');
}

void TStringField::SetAsBoolean(bool Value)
{
    // GetAsBoolean reads these words back by their first letter, so a replacement for "True" must
    // still begin with T or Y.
    SetAsString(Value ? u"True" : u"False");
}

void TStringField::SetVarValue(const Variant& Value)
{
    // A variant of bytes is stored as it is, without a round trip through wide text. Other values
    // are first turned into text, so the number 12 is stored as "12".
    if (Value.VType() == varString)
        SetAsAnsiString(Value.AsAnsiString());
    else
        SetAsString(Value.AsWideString());
}

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner)
{
    // TStringField's constructor has already run, so the size of 20 stays and only the data type
    // is replaced. From here on the buffer is a WideString, which is why the accessors below
    // replace the inherited ones.
    SetDataType(ftWideString);
}

const TClassInfo& TWideStringField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TWideStringField>(u"TWideStringField", &TStringField::StaticClassInfo()).Build();
    return Info;
}

WideString TWideStringField::GetAsWideString() const
{
    // Returned as the named value, which is moved out (a conditional would copy it).
    WideString value;
    if (!GetData(&value))
        value.clear();
    return value;
}

void TWideStringField::SetAsWideString(const WideString& Value)
{
    // ftWideString buffers hold a WideString, so the wide value is passed on without conversion.
    SetData(&Value);
}

AnsiString TWideStringField::GetAsAnsiString() const
{
    // The value is held wide, and bytes are made only at the moment they are asked for.
    return WideToSystemBytes(GetAsWideString());
}

void TWideStringField::SetAsAnsiString(const AnsiString& Value)
{
    SetAsWideString(SystemBytesToWide(Value));
}

Variant TWideStringField::GetAsVariant() const
{
    // The inherited version would hand an AnsiString to a buffer that holds a WideString, so this
    // one reads with the matching type.
    WideString value;
    return GetData(&value) ? Variant(value) : Null();
}

// ---- numbers ----------------------------------------------------------------------------

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner)
{
    // The right alignment is also the declared default below; Alignment is declared again in this
    // class to carry that default.
    SetAlignment(taRightJustify);
}

const TClassInfo& TNumericField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TNumericField>(u"TNumericField", &TField::StaticClassInfo())
            .Property(u"Alignment", TypeInfoAlignment(), &TField::Alignment, &TField::SetAlignment)
            .Default(taRightJustify)
            .Property(u"DisplayFormat", TypeInfoWideString(), &TNumericField::DisplayFormat,
                      &TNumericField::SetDisplayFormat)
            .Property(u"EditFormat", TypeInfoWideString(), &TNumericField::EditFormat, &TNumericField::SetEditFormat)
            .Build();
    return Info;
}

bool TNumericField::IsValidChar(WideChar Character) const
{
    // Judges a single character without its position. Text such as "1-2" passes here character by
    // character and is refused only when SetAsString converts it.
    return (Character >= u'0' && Character <= u'9') || Character == u'+' || Character == u'-';
}

void TNumericField::SetDisplayFormat(const WideString& Value)
{
    FDisplayFormat = Value;
    PropertyChanged(false);
}

void TNumericField::SetEditFormat(const WideString& Value)
{
    FEditFormat = Value;
    PropertyChanged(false);
}

TIntegerField::TIntegerField(TComponent* AOwner) : TIntegerField(AOwner, ftInteger, INT32_MIN, INT32_MAX)
{
}

// Derived classes pass their data type and range together. The range has to fit the stored type,
// because SetAsInteger narrows the value after checking nothing but this range.
TIntegerField::TIntegerField(TComponent* AOwner, TFieldType Type, Integer MinRange, Integer MaxRange)
    : TNumericField(AOwner), FMinRange(MinRange), FMaxRange(MaxRange)
{
    SetDataType(Type);
}

const TClassInfo& TIntegerField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TIntegerField>(u"TIntegerField", &TNumericField::StaticClassInfo()).Build();
    return Info;
}

bool TIntegerField::GetValue(Integer& Value) const
{
    // The local variable has the width of the stored value, since a two-byte value read straight
    // into an Integer would not fill it. False means null. ftInteger and ftAutoInc share the
    // default case.
    switch (DataType()) {
    case ftSmallint: {
        std::int16_t small = 0;
        if (!GetData(&small))
            return false;
        Value = small;
        return true;
    }
    // Word is unsigned, so a stored 65535 widens to 65535 and not to -1.
    case ftWord: {
        Word word = 0;
        if (!GetData(&word))
            return false;
        Value = word;
        return true;
    }
    default: return GetData(&Value);
    }
}

Variant TIntegerField::GetAsVariant() const
{
    Integer value = 0;
    if (!GetValue(value))
        return Null();
    // The cast picks the variant's type, so a small field gives a small variant. No digits are
    // lost, because GetValue widened the number from that same type.
    switch (DataType()) {
    case ftSmallint: return Variant(static_cast<std::int16_t>(value));
    case ftWord: return Variant(static_cast<Word>(value));
    default: return Variant(value);
    }
}

Integer TIntegerField::GetAsInteger() const
{
    Integer value = 0;
    return GetValue(value) ? value : 0;
}

void TIntegerField::SetAsInteger(Integer Value)
{
    // The check has to come before the casts below: 40000 in a small field would otherwise wrap to
    // -25536.
    if (Value < FMinRange || Value > FMaxRange)
        RangeError(IntToStr(Value), IntToStr(FMinRange), IntToStr(FMaxRange));
    switch (DataType()) {
    case ftSmallint: {
        const auto small = static_cast<std::int16_t>(Value);
        SetData(&small);
        break;
    }
    case ftWord: {
        const auto word = static_cast<Word>(Value);
        SetData(&word);
        break;
    }
    default: SetData(&Value);
    }
}

void TIntegerField::SetAsLargeInt(Int64 Value)
{
    // Compared in 64 bits before narrowing, since 4294967297 cut down to 32 bits would be 1 and
    // pass the check in SetAsInteger.
    if (Value < FMinRange || Value > FMaxRange)
        RangeError(IntToStr(Value), IntToStr(FMinRange), IntToStr(FMaxRange));
    SetAsInteger(static_cast<Integer>(Value));
}

void TIntegerField::SetAsFloat(double Value)
{
    // Rounds to the nearest whole number, with ties going to the even one in the default rounding
    // mode: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(Value);
    // Written as a negation so that NaN, for which both comparisons are false, ends in the error
    // too. The rounded value is tested, so a small field takes 32767.4 but refuses 32767.5, which
    // rounds to 32768.
    if (!(rounded >= FMinRange && rounded <= FMaxRange))
        RangeError(FloatToStr(Value), IntToStr(FMinRange), IntToStr(FMaxRange));
    SetAsInteger(static_cast<Integer>(rounded));
}

WideString TIntegerField::GetAsString() const
{
    Integer value = 0;
    return GetValue(value) ? IntToStr(value) : WideString();
}

void TIntegerField::SetAsString(const WideString& Value)
{
    // Empty text means no value, so the field becomes null and not 0.
    if (Value.empty()) {
        Clear();
        return;
    }
    Int64 number = 0;
    // Parsing in 64 bits separates the two errors: "3000000000" is a valid number and fails later
    // as out of range, while "abc" fails here.
    if (!TryStrToInt64(Value, number))
        DatabaseErrorFmt(u"'%s' is not a valid integer value for field '%s'", {Value, DisplayName()});
    SetAsLargeInt(number);
}

void TIntegerField::GetFieldText(WideString& Text, bool DisplayText) const
{
    Integer value = 0;
    if (!GetValue(value)) {
        Text.clear();
        return;
    }
    const WideString& picture = NumberPicture(DisplayFormat(), EditFormat(), DisplayText);
    // Without a picture the plain digits are shown. Every 32-bit integer fits a double exactly, so
    // FormatFloat gets the true value.
    Text = picture.empty() ? IntToStr(value) : FormatFloat(picture, value);
}

void TIntegerField::SetVarValue(const Variant& Value)
{
    // Read as 64 bits so that the range check sees the whole number before anything is cut off.
    SetAsLargeInt(Value.AsInt64());
}

// The limits are those of a signed 16-bit value, which lets SetAsInteger cast to it without loss.
TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner, ftSmallint, -32768, 32767)
{
}

const TClassInfo& TSmallintField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TSmallintField>(u"TSmallintField", &TIntegerField::StaticClassInfo()).Build();
    return Info;
}

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner, ftWord, 0, 65535)
{
}

const TClassInfo& TWordField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TWordField>(u"TWordField", &TIntegerField::StaticClassInfo()).Build();
    return Info;
}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner, ftAutoInc, INT32_MIN, INT32_MAX)
{
}

const TClassInfo& TAutoIncField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TAutoIncField>(u"TAutoIncField", &TIntegerField::StaticClassInfo()).Build();
    return Info;
}

TLargeintField::TLargeintField(TComponent* AOwner) : TNumericField(AOwner)
{
    SetDataType(ftLargeint);
}

const TClassInfo& TLargeintField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TLargeintField>(u"TLargeintField", &TNumericField::StaticClassInfo()).Build();
    return Info;
}

Variant TLargeintField::GetAsVariant() const
{
    Int64 value = 0;
    return GetData(&value) ? Variant(value) : Null();
}

Int64 TLargeintField::GetAsLargeInt() const
{
    Int64 value = 0;
    return GetData(&value) ? value : 0;
}

void TLargeintField::SetAsLargeInt(Int64 Value)
{
    SetData(&Value);
}

Integer TLargeintField::GetAsInteger() const
{
    // Null reads as 0 and passes. A value beyond 32 bits raises a range error and is not cut down.
    const Int64 value = GetAsLargeInt();
    if (value < INT32_MIN || value > INT32_MAX)
        RangeError(IntToStr(value), IntToStr(INT32_MIN), IntToStr(INT32_MAX));
    return static_cast<Integer>(value);
}

void TLargeintField::SetAsFloat(double Value)
{
    const double rounded = std::nearbyint(Value);
    // The bounds are -2^63 and 2^63. The lower one is itself a valid Int64, but the upper one is
    // one too large, and the largest Int64 has no exact double, so that side must stay strict. NaN
    // fails both comparisons and is refused.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        RangeError(FloatToStr(Value), IntToStr(INT64_MIN), IntToStr(INT64_MAX));
    SetAsLargeInt(static_cast<Int64>(rounded));
}

WideString TLargeintField::GetAsString() const
{
    Int64 value = 0;
    return GetData(&value) ? IntToStr(value) : WideString();
}

void TLargeintField::SetAsString(const WideString& Value)
{
    // As in TIntegerField, empty text clears the field to null.
    if (Value.empty()) {
        Clear();
        return;
    }
    Int64 number = 0;
    if (!TryStrToInt64(Value, number))
        DatabaseErrorFmt(u"'%s' is not a valid integer value for field '%s'", {Value, DisplayName()});
    SetAsLargeInt(number);
}

void TLargeintField::GetFieldText(WideString& Text, bool DisplayText) const
{
    Int64 value = 0;
    if (!GetData(&value)) {
        Text.clear();
        return;
    }
    const WideString& picture = NumberPicture(DisplayFormat(), EditFormat(), DisplayText);
    // The path without a picture keeps all digits. With a picture the value passes through a
    // double, which is exact up to 2^53, or 9007199254740992.
    Text = picture.empty() ? IntToStr(value) : FormatFloat(picture, static_cast<double>(value));
}

void TLargeintField::SetVarValue(const Variant& Value)
{
    SetAsLargeInt(Value.AsInt64());
}

bool TFloatField::IsValidChar(WideChar Character) const
{
    // The decimal separator is read on each call, so a change in FormatSettings takes effect at
    // once. E and e allow exponents such as 1E5.
    return TNumericField::IsValidChar(Character) || Character == FormatSettings.DecimalSeparator || Character == u'E' ||
           Character == u'e';
}

TFloatField::TFloatField(TComponent* AOwner) : TFloatField(AOwner, ftFloat, false)
{
}

// FCurrency changes only how the number is shown by GetFieldText; the stored value is a double
// either way.
TFloatField::TFloatField(TComponent* AOwner, TFieldType Type, bool IsCurrency)
    : TNumericField(AOwner), FCurrency(IsCurrency)
{
    SetDataType(Type);
}

const TClassInfo& TFloatField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TFloatField>(u"TFloatField", &TNumericField::StaticClassInfo())
            .Property(u"Currency", TypeInfoBoolean(), &TFloatField::IsCurrency, &TFloatField::SetCurrency)
            .Default(0)
            .Property(u"Precision", TypeInfoInteger(), &TFloatField::Precision, &TFloatField::SetPrecision)
            .Default(15)
            .Build();
    return Info;
}

void TFloatField::SetCurrency(bool Value)
{
    FCurrency = Value;
    PropertyChanged(false);
}

void TFloatField::SetPrecision(int Value)
{
    // Keeps the precision within 2 to 15 digits, so 0 becomes 2 and 20 becomes 15. Fifteen decimal
    // digits are what a double holds reliably.
    FPrecision = Value < 2 ? 2 : Value > 15 ? 15 : Value;
    PropertyChanged(false);
}

Variant TFloatField::GetAsVariant() const
{
    double value = 0;
    return GetData(&value) ? Variant(value) : Null();
}

double TFloatField::GetAsFloat() const
{
    double value = 0;
    return GetData(&value) ? value : 0;
}

void TFloatField::SetAsFloat(double Value)
{
    SetData(&Value);
}

Integer TFloatField::GetAsInteger() const
{
    // Rounding comes before the range check, so 2147483647.4 is accepted as 2147483647. The
    // negated test below also catches NaN, and the error shows the value before rounding.
    const double value = std::nearbyint(GetAsFloat());
    if (!(value >= INT32_MIN && value <= INT32_MAX))
        RangeError(FloatToStr(GetAsFloat()), IntToStr(INT32_MIN), IntToStr(INT32_MAX));
    return static_cast<Integer>(value);
}

WideString TFloatField::GetAsString() const
{
    double value = 0;
    // Ignores pictures, currency style and Precision, which apply only in GetFieldText.
    return GetData(&value) ? FloatToStr(value) : WideString();
}

void TFloatField::SetAsString(const WideString& Value)
{
    if (Value.empty()) {
        Clear();
        return;
    }
    double number = 0;
    // Turns the general conversion error into a database error that names the field. Other
    // exceptions pass through unchanged.
    try {
        number = StrToFloat(Value);
    } catch (const EConvertError&) {
        DatabaseErrorFmt(u"'%s' is not a valid floating point value for field '%s'", {Value, DisplayName()});
    }
    SetAsFloat(number);
}

void TFloatField::GetFieldText(WideString& Text, bool DisplayText) const
{
    double value = 0;
    if (!GetData(&value)) {
        Text.clear();
        return;
    }
    const WideString& picture = NumberPicture(DisplayFormat(), EditFormat(), DisplayText);
    // A picture wins over the currency style, and the general format comes last. In currency style
    // the display text carries the currency symbol, while the edit text is a plain fixed number:
    // 1234.5 with two decimals is edited as 1234.50.
    if (!picture.empty())
        Text = FormatFloat(picture, value);
    else if (FCurrency)
        Text = FloatToStrF(value, DisplayText ? ffCurrency : ffFixed, FPrecision, FormatSettings.CurrencyDecimals);
    else
        Text = FloatToStrF(value, ffGeneral, FPrecision, 0);
}

void TFloatField::SetVarValue(const Variant& Value)
{
    SetAsFloat(Value.AsDouble());
}

// Differs from TFloatField only in data type and in starting with the currency style on. The
// buffer is still a double, not a Currency.
TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner, ftCurrency, true)
{
}

const TClassInfo& TCurrencyField::StaticClassInfo()
{
    // Currency is declared again because this class starts with it on, so its default is 1 where
    // TFloatField has 0.
    static const TClassInfo Info =
        TClassInfoBuilder<TCurrencyField>(u"TCurrencyField", &TFloatField::StaticClassInfo())
            .Property(u"Currency", TypeInfoBoolean(), &TFloatField::IsCurrency, &TFloatField::SetCurrency)
            .Default(1)
            .Build();
    return Info;
}

bool TBCDField::IsValidChar(WideChar Character) const
{
    // Unlike in TFloatField, the letter E is not accepted, so exponents cannot be typed.
    return TNumericField::IsValidChar(Character) || Character == FormatSettings.DecimalSeparator;
}

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner)
{
    SetDataType(ftBCD);
}

const TClassInfo& TBCDField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TBCDField>(u"TBCDField", &TNumericField::StaticClassInfo())
            .Property(u"Currency", TypeInfoBoolean(), &TBCDField::IsCurrency, &TBCDField::SetCurrency)
            .Default(0)
            .Build();
    return Info;
}

void TBCDField::SetCurrency(bool Value)
{
    FCurrency = Value;
    PropertyChanged(false);
}

Variant TBCDField::GetAsVariant() const
{
    // The value stays a Currency, a whole number of ten-thousandths, so four decimals are kept
    // exactly.
    Currency value;
    return GetData(&value) ? Variant(value) : Null();
}

Currency TBCDField::GetAsCurrency() const
{
    Currency value;
    return GetData(&value) ? value : Currency();
}

void TBCDField::SetAsCurrency(Currency Value)
{
    SetData(&Value);
}

void TBCDField::SetAsFloat(double Value)
{
    // A Currency is an Int64 counted in ten-thousandths. The limit lies just inside its range, so
    // scaling by 10000 cannot overflow. NaN needs the isfinite test, as it would pass the
    // comparison.
    if (!std::isfinite(Value) || std::fabs(Value) >= 922337203685477.0)
        RangeError(FloatToStr(Value), u"-922337203685477.5808", u"922337203685477.5807");
    SetAsCurrency(Currency::FromDouble(Value));
}

Integer TBCDField::GetAsInteger() const
{
    // Any rounded Currency fits an Int64, so the range can be checked before narrowing to 32 bits.
    const Int64 value = Round(GetAsCurrency());
    if (value < INT32_MIN || value > INT32_MAX)
        RangeError(IntToStr(value), IntToStr(INT32_MIN), IntToStr(INT32_MAX));
    return static_cast<Integer>(value);
}

WideString TBCDField::GetAsString() const
{
    Currency value;
    return GetData(&value) ? CurrToStr(value) : WideString();
}

void TBCDField::SetAsString(const WideString& Value)
{
    if (Value.empty()) {
        Clear();
        return;
    }
    Currency amount;
    // Converts straight from text to Currency by the user's locale, without a double in between,
    // so the decimals stay exact. Every result other than S_OK, overflow included, is reported as
    // an invalid value.
    if (VarCyFromStr(Value.c_str(), LOCALE_USER_DEFAULT, 0, &amount) != S_OK)
        DatabaseErrorFmt(u"'%s' is not a valid BCD value for field '%s'", {Value, DisplayName()});
    SetAsCurrency(amount);
}

void TBCDField::GetFieldText(WideString& Text, bool DisplayText) const
{
    Currency value;
    if (!GetData(&value)) {
        Text.clear();
        return;
    }
    const WideString& picture = NumberPicture(DisplayFormat(), EditFormat(), DisplayText);
    // Only the picture path goes through a double. The other two format the Currency itself, and
    // 19 digits cover its largest value, 922337203685477.5807, which has 15 before the point and 4
    // after it.
    if (!picture.empty())
        Text = FormatFloat(picture, value.ToDouble());
    else if (FCurrency)
        Text = FloatToStrF(value, DisplayText ? ffCurrency : ffFixed, 19, FormatSettings.CurrencyDecimals,
                           FormatSettings);
    else
        Text = CurrToStr(value);
}

void TBCDField::SetVarValue(const Variant& Value)
{
    SetAsCurrency(Value.AsCurrency());
}

// ---- Boolean ------------------------------------------------------------------------------

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner)
{
    SetDataType(ftBoolean);
}

const TClassInfo& TBooleanField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TBooleanField>(u"TBooleanField", &TField::StaticClassInfo())
            .Property(u"DisplayValues", TypeInfoWideString(), &TBooleanField::DisplayValues,
                      &TBooleanField::SetDisplayValues)
            .Stored(false)
            .Build();
    return Info;
}

void TBooleanField::SetDisplayValues(const WideString& Value)
{
    // Splits at the first semicolon: "Yes;No" gives "Yes" and "No", and "a;b;c" gives "a" and
    // "b;c". Without a semicolon the whole text stands for true and the text for false is empty.
    const auto separator = Value.find(u';');
    FDisplayValues = Value;
    FTrueText = Value.substr(0, separator);
    FFalseText = separator == WideString::npos ? WideString() : Value.substr(separator + 1);
    // The longer text decides DefaultWidth, so this change can alter a layout; the format setters
    // pass false.
    PropertyChanged(true);
}

int TBooleanField::DefaultWidth() const
{
    // Wide enough for the longer text: "Yes;No" gives 3. The 5 serves when both texts are empty.
    const int width = static_cast<int>(std::max(FTrueText.size(), FFalseText.size()));
    return width > 0 ? width : 5;
}

Variant TBooleanField::GetAsVariant() const
{
    bool value = false;
    return GetData(&value) ? Variant(value) : Null();
}

bool TBooleanField::GetAsBoolean() const
{
    bool value = false;
    // Null reads as false. The order matters, as value means something only if GetData succeeded.
    return GetData(&value) && value;
}

void TBooleanField::SetAsBoolean(bool Value)
{
    SetData(&Value);
}

WideString TBooleanField::GetAsString() const
{
    bool value = false;
    // Null gives empty text, and so does a value whose own text is empty; SetAsString settles that
    // case when it reads the text back.
    if (!GetData(&value))
        return WideString();
    return value ? FTrueText : FFalseText;
}

void TBooleanField::SetAsString(const WideString& Value)
{
    // Empty text stands for whichever value has an empty text, with false tried first. With "Yes;"
    // it stores false, with ";No" it stores true, and with "Yes;No" it clears the field to null.
    if (Value.empty()) {
        if (FFalseText.empty())
            SetAsBoolean(false);
        else if (FTrueText.empty())
            SetAsBoolean(true);
        else
            Clear();
        return;
    }
    // The typed text may be any beginning of either text, in any case.
    const auto begins = [&Value](const WideString& Text) {
        // The length is checked first, because the comparison reads as many characters from Text
        // as Value has.
        return Value.size() <= Text.size() &&
               CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, Value.c_str(), static_cast<int>(Value.size()),
                              Text.c_str(), static_cast<int>(Value.size())) == CSTR_EQUAL;
    };
    // False is tried first, which decides beginnings that fit both texts: with "On;Off", typing
    // "o" stores false and "on" stores true.
    if (begins(FFalseText))
        SetAsBoolean(false);
    else if (begins(FTrueText))
        SetAsBoolean(true);
    else
        DatabaseErrorFmt(u"'%s' is not a valid boolean value for field '%s'", {Value, DisplayName()});
}

void TBooleanField::SetVarValue(const Variant& Value)
{
    // Text is matched against the display texts, so "No" works where it is one of them. Other
    // variants use the variant's own Boolean conversion.
    if (VarIsStr(Value))
        SetAsString(Value.AsWideString());
    else
        SetAsBoolean(Value.AsBoolean());
}

// ---- dates and times ------------------------------------------------------------------------

TDateTimeField::TDateTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftDateTime)
{
}

TDateTimeField::TDateTimeField(TComponent* AOwner, TFieldType Type) : TField(AOwner)
{
    SetDataType(Type);
}

const TClassInfo& TDateTimeField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDateTimeField>(u"TDateTimeField", &TField::StaticClassInfo())
            .Property(u"DisplayFormat", TypeInfoWideString(), &TDateTimeField::DisplayFormat,
                      &TDateTimeField::SetDisplayFormat)
            .Build();
    return Info;
}

void TDateTimeField::SetDisplayFormat(const WideString& Value)
{
    FDisplayFormat = Value;
    PropertyChanged(false);
}

Variant TDateTimeField::GetAsVariant() const
{
    TDateTime value = 0;
    // VarFromDateTime marks the variant as a date, so it can be told from an ordinary number.
    return GetData(&value) ? VarFromDateTime(value) : Null();
}

TDateTime TDateTimeField::GetAsDateTime() const
{
    TDateTime value = 0;
    // Null reads as 0, which as a date is midnight on 30 December 1899; GetAsVariant keeps the two
    // apart.
    return GetData(&value) ? value : 0;
}

void TDateTimeField::SetAsDateTime(TDateTime Value)
{
    // The whole part of the value is the day and the fraction is the time. For 45000.75 a date
    // field stores 45000 and a time field 0.75.
    if (DataType() == ftDate)
        Value = DateOf(Value);
    else if (DataType() == ftTime)
        Value = TimeOf(Value);
    SetData(&Value);
}

WideString TDateTimeField::GetAsString() const
{
    WideString text;
    // Asks for the edit text, so DisplayFormat has no influence here.
    GetFieldText(text, false);
    return text;
}

void TDateTimeField::SetAsString(const WideString& Value)
{
    if (Value.empty()) {
        Clear();
        return;
    }
    DWORD flags = 0;
    const char16_t* what = u"date and time";
    // The flags limit the parser to the part this field stores, and the same test picks the word
    // used in the error.
    if (DataType() == ftDate) {
        flags = VAR_DATEVALUEONLY;
        what = u"date";
    } else if (DataType() == ftTime) {
        flags = VAR_TIMEVALUEONLY;
        what = u"time";
    }
    TDateTime value = 0;
    // This error is an EConvertError and does not name the field, unlike the database errors of
    // the number fields, so a handler has to expect both kinds.
    if (VarDateFromStr(Value.c_str(), LOCALE_USER_DEFAULT, flags, &value) != S_OK)
        throw EConvertError(u"'" + Value + u"' is not a valid " + what);
    SetAsDateTime(value);
}

void TDateTimeField::GetFieldText(WideString& Text, bool DisplayText) const
{
    TDateTime value = 0;
    if (!GetData(&value)) {
        Text.clear();
        return;
    }
    // The picture stays empty for a date and time field without a display format, and
    // FormatDateTime then uses its general form, the short date followed by the time.
    WideString picture;
    if (DisplayText && !FDisplayFormat.empty())
        picture = FDisplayFormat;
    else if (DataType() == ftDate)
        picture = FormatSettings.ShortDateFormat;
    else if (DataType() == ftTime)
        picture = FormatSettings.LongTimeFormat;
    Text = FormatDateTime(picture, value);
}

void TDateTimeField::SetVarValue(const Variant& Value)
{
    // Text has to be parsed with this field's own flags; other variants already convert to a date
    // value.
    if (VarIsStr(Value))
        SetAsString(Value.AsWideString());
    else
        SetAsDateTime(Value.AsDateTime());
}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner, ftDate)
{
}

const TClassInfo& TDateField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TDateField>(u"TDateField", &TDateTimeField::StaticClassInfo()).Build();
    return Info;
}

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime)
{
}

const TClassInfo& TTimeField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TTimeField>(u"TTimeField", &TDateTimeField::StaticClassInfo()).Build();
    return Info;
}

// ---- binary and long values -------------------------------------------------------------------

TBlobField::TBlobField(TComponent* AOwner) : TBlobField(AOwner, ftBlob)
{
}

// Derived classes change only the data type. It selects the GetMemoText path in GetAsString and
// the word shown by GetFieldText.
TBlobField::TBlobField(TComponent* AOwner, TFieldType Type) : TField(AOwner)
{
    SetDataType(Type);
}

const TClassInfo& TBlobField::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TBlobField>(u"TBlobField", &TField::StaticClassInfo()).Build();
    return Info;
}

void TBlobField::CheckTypeSize(int Value) const
{
    if (Value < 0)
        DatabaseError(u"Invalid field size", DataSet());
}

AnsiString TBlobField::GetAsAnsiString() const
{
    // Returned as the named value, which is moved out (a conditional would copy it).
    AnsiString value;
    if (!GetData(&value))
        value.clear();
    return value;
}

void TBlobField::SetAsAnsiString(const AnsiString& Value)
{
    SetData(&Value);
}

void TBlobField::LoadFromStream(TStream* Stream)
{
    // Loads from the stream's current position to its end, so a caller who wants everything has to
    // rewind first. At or past the end the size becomes 0, and an empty value is stored, not a
    // null.
    const Int64 size = Stream->Size() - Stream->Position();
    AnsiString bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (!bytes.empty())
        Stream->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    SetAsAnsiString(bytes);
}

void TBlobField::SaveToStream(TStream* Stream) const
{
    // Writes at the stream's current position. Null and empty values both write nothing, so the
    // stream cannot tell them apart.
    const AnsiString bytes = GetAsAnsiString();
    if (!bytes.empty())
        Stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

Variant TBlobField::GetAsVariant() const
{
    AnsiString value;
    return GetData(&value) ? Variant(value) : Null();
}

WideString TBlobField::GetAsString() const
{
    WideString text;
    // For a memo the data set may supply the text itself. If it returns false, or the field has no
    // data set, the bytes are converted instead.
    if (DataType() == ftMemo && DataSet() && DataSet()->GetMemoText(this, text))
        return text;
    return SystemBytesToWide(GetAsAnsiString());
}

void TBlobField::SetAsString(const WideString& Value)
{
    SetAsAnsiString(WideToSystemBytes(Value));
}

void TBlobField::GetFieldText(WideString& Text, bool DisplayText) const
{
    // The edit text is the real content; only the display text is replaced by a short marker.
    if (!DisplayText) {
        Text = GetAsString();
        return;
    }
    WideString name = DataType() == ftMemo ? u"Memo" : DataType() == ftGraphic ? u"Graphic" : u"Blob";
    // Capitals show that there is data: a memo reads "(MEMO)" with content and "(Memo)" when empty
    // or null. In ASCII a small letter lies 32 above its capital.
    if (!GetAsAnsiString().empty())
        for (WideChar& c : name)
            if (c >= u'a' && c <= u'z')
                c = static_cast<WideChar>(c - 32);
    Text = u"(" + name + u")";
}

void TBlobField::SetVarValue(const Variant& Value)
{
    // Bytes are stored unchanged, which binary data needs; a trip through text could alter them.
    if (Value.VType() == varString)
        SetAsAnsiString(Value.AsAnsiString());
    else
        SetAsString(Value.AsWideString());
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner, ftMemo)
{
}

const TClassInfo& TMemoField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TMemoField>(u"TMemoField", &TBlobField::StaticClassInfo()).Build();
    return Info;
}

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner, ftGraphic)
{
}

const TClassInfo& TGraphicField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TGraphicField>(u"TGraphicField", &TBlobField::StaticClassInfo()).Build();
    return Info;
}

// ---- the classes and buffers of each type ----------------------------------------------------

const TClassInfo* DefaultFieldClass(TFieldType Type)
{
    // There is no default case, so a compiler can warn when a new field type is left out. The
    // result is null for ftUnknown and for values outside the enumeration, and callers have to
    // check for it.
    switch (Type) {
    case ftString:
    case ftFixedChar: return &TStringField::StaticClassInfo();
    case ftWideString: return &TWideStringField::StaticClassInfo();
    case ftSmallint: return &TSmallintField::StaticClassInfo();
    case ftWord: return &TWordField::StaticClassInfo();
    case ftInteger: return &TIntegerField::StaticClassInfo();
    case ftAutoInc: return &TAutoIncField::StaticClassInfo();
    case ftLargeint: return &TLargeintField::StaticClassInfo();
    case ftBoolean: return &TBooleanField::StaticClassInfo();
    case ftFloat: return &TFloatField::StaticClassInfo();
    case ftCurrency: return &TCurrencyField::StaticClassInfo();
    case ftBCD: return &TBCDField::StaticClassInfo();
    case ftDate: return &TDateField::StaticClassInfo();
    case ftTime: return &TTimeField::StaticClassInfo();
    case ftDateTime: return &TDateTimeField::StaticClassInfo();
    case ftBlob: return &TBlobField::StaticClassInfo();
    case ftMemo: return &TMemoField::StaticClassInfo();
    case ftGraphic: return &TGraphicField::StaticClassInfo();
    case ftUnknown: return nullptr;
    }
    return nullptr;
}

bool FieldBufferToVariant(TFieldType Type, const void* Buffer, Variant& Value)
{
    // Buffer is untyped, so Type alone decides how it is read, and it must point to a live object
    // of exactly that type. For ftUnknown the function returns false and leaves Value as it was.
    switch (Type) {
    case ftString:
    case ftFixedChar:
    case ftBlob:
    case ftMemo:
    case ftGraphic: Value = Variant(*static_cast<const AnsiString*>(Buffer)); return true;
    case ftWideString: Value = Variant(*static_cast<const WideString*>(Buffer)); return true;
    case ftSmallint: Value = Variant(*static_cast<const std::int16_t*>(Buffer)); return true;
    case ftWord: Value = Variant(*static_cast<const Word*>(Buffer)); return true;
    case ftInteger:
    case ftAutoInc: Value = Variant(*static_cast<const Integer*>(Buffer)); return true;
    case ftLargeint: Value = Variant(*static_cast<const Int64*>(Buffer)); return true;
    case ftBoolean: Value = Variant(*static_cast<const bool*>(Buffer)); return true;
    // ftCurrency is stored as a double; only ftBCD uses the Currency type.
    case ftFloat:
    case ftCurrency: Value = Variant(*static_cast<const double*>(Buffer)); return true;
    case ftBCD: Value = Variant(*static_cast<const Currency*>(Buffer)); return true;
    case ftDate:
    case ftTime:
    case ftDateTime: Value = VarFromDateTime(*static_cast<const TDateTime*>(Buffer)); return true;
    case ftUnknown: return false;
    }
    return false;
}

bool VariantToFieldBuffer(TFieldType Type, const Variant& Value, void* Buffer)
{
    // The reverse of FieldBufferToVariant, with the same type for each case; a new field type has
    // to be added to both. The values are assigned, so Buffer must already hold a constructed
    // object, which matters above all for the strings.
    switch (Type) {
    case ftString:
    case ftFixedChar:
    case ftBlob:
    case ftMemo:
    case ftGraphic: *static_cast<AnsiString*>(Buffer) = Value.AsAnsiString(); return true;
    case ftWideString: *static_cast<WideString*>(Buffer) = Value.AsWideString(); return true;
    // VarAsType converts to the small type first, so 40000 is refused there and not wrapped by the
    // cast. ftWord does the same for its range.
    case ftSmallint:
        *static_cast<std::int16_t*>(Buffer) = static_cast<std::int16_t>(VarAsType(Value, varSmallint).AsInteger());
        return true;
    case ftWord: *static_cast<Word*>(Buffer) = static_cast<Word>(VarAsType(Value, varWord).AsInteger()); return true;
    case ftInteger:
    case ftAutoInc: *static_cast<Integer*>(Buffer) = Value.AsInteger(); return true;
    case ftLargeint: *static_cast<Int64*>(Buffer) = Value.AsInt64(); return true;
    case ftBoolean: *static_cast<bool*>(Buffer) = Value.AsBoolean(); return true;
    case ftFloat:
    case ftCurrency: *static_cast<double*>(Buffer) = Value.AsDouble(); return true;
    case ftBCD: *static_cast<Currency*>(Buffer) = Value.AsCurrency(); return true;
    case ftDate:
    case ftTime:
    case ftDateTime: *static_cast<TDateTime*>(Buffer) = Value.AsDateTime(); return true;
    case ftUnknown: return false;
    }
    return false;
}
