/*
 * Converts between the UTF-16 text that callers see and what a field stores. TOrvStringField
 * decodes its bytes on each read and encodes on each write, by its EncodingMode; its string and
 * variant accessors run through the same pair unless raw access is on. The date and time fields
 * only replace how text is parsed. The free routines let a caller handle any field alike: they ask
 * for IWideStringFieldAccess and otherwise use the field's ordinary text methods. GetOrvFieldClass
 * maps a stock field class to its counterpart here.
 */
#include "OrvDB.h"

#include "OrvDateCurrency.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"

namespace {

struct TCodePageName {
    TOrvStringFieldCodePageEnum Name;
    Word CodePage;
};

// Searched both ways, by code page and by name. The reading direction stops at the first match, so
// if a code page is entered twice the earlier name is the one reported.
constexpr TCodePageName CodePageNames[] = {
    {fcpOther, 0},
    {fcpThai, 874},
    {fcpJapanese, 932},
    {fcpSimplifiedChinese, 936},
    {fcpTraditionalChinese, 950},
    {fcpKorean, 949},
    {fcpCentralEuropean, 1250},
    {fcpCyrillic, 1251},
    {fcpLatinWestern, 1252},
    {fcpGreek, 1253},
    {fcpTurkish, 1254},
    {fcpHebrew, 1255},
    {fcpArabic, 1256},
    {fcpBaltic, 1257},
    {fcpVietnamese, 1258},
};

const TTypeInfo& TypeInfoEncodingMode()
{
    // The names carry no numbers of their own; they stand in the order of the enum's values, and a
    // new mode needs its name at the same position.
    static const TTypeInfo Info = EnumTypeInfo(
        u"TOrvStringFieldEncodingMode", {u"emNone", u"emUTF8", u"emUTF7", u"emFixedCodePage", u"emFixedCodePage_Safe"});
    return Info;
}

const TTypeInfo& TypeInfoCodePageEnum()
{
    static const TTypeInfo Info = EnumTypeInfo(
        u"TOrvStringFieldCodePageEnum",
        {u"fcpOther", u"fcpThai", u"fcpJapanese", u"fcpSimplifiedChinese", u"fcpTraditionalChinese", u"fcpKorean",
         u"fcpCentralEuropean", u"fcpCyrillic", u"fcpLatinWestern", u"fcpGreek", u"fcpTurkish", u"fcpHebrew",
         u"fcpArabic", u"fcpBaltic", u"fcpVietnamese"});
    return Info;
}

// Being noreturn, it lets the conversion methods end without a return value. They reach it only
// when the mode holds a number outside the enum, because each named mode returns from its switch.
[[noreturn]] void UnexpectedEncodingMode()
{
    throw EOrvInternalError(u"Internal Error: Unexpected EncodingMode");
}

} // namespace

// ---- wide-string field ------------------------------------------------------------------

const TClassInfo& TOrvWideStringField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvWideStringField>(u"TOrvWideStringField", &TWideStringField::StaticClassInfo()).Build();
    return Info;
}

// ---- byte-string field ------------------------------------------------------------------

const TClassInfo& TOrvStringField::StaticClassInfo()
{
    // The defaults repeat the initial values of the members, since a property left out of a stream
    // keeps what the constructor gave it; change both together. FixedCodePageEnum is not stored
    // because it is only another view of FixedCodePage.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvStringField>(u"TOrvStringField", &TStringField::StaticClassInfo())
            .Property(u"EncodingMode", TypeInfoEncodingMode(), &TOrvStringField::EncodingMode,
                      &TOrvStringField::SetEncodingMode)
            .Default(emUTF8)
            .Property(u"FixedCodePage", TypeInfoInteger(), &TOrvStringField::FixedCodePage,
                      &TOrvStringField::SetFixedCodePage)
            .Stored(&TOrvStringField::IsFixedCodePageStored)
            .Property(u"FixedCodePageEnum", TypeInfoCodePageEnum(), &TOrvStringField::FixedCodePageEnum,
                      &TOrvStringField::SetFixedCodePageEnum)
            .Stored(false)
            .Property(u"RawVariantAccess", TypeInfoBoolean(), &TOrvStringField::RawVariantAccess,
                      &TOrvStringField::SetRawVariantAccess)
            .Default(0)
            .Build();
    return Info;
}

// The code page is worth storing only in the two modes that convert with it; the others ignore it.
bool TOrvStringField::IsFixedCodePageStored() const
{
    return FEncodingMode == emFixedCodePage || FEncodingMode == emFixedCodePage_Safe;
}

TOrvStringFieldCodePageEnum TOrvStringField::FixedCodePageEnum() const
{
    for (const TCodePageName& entry : CodePageNames)
        if (entry.CodePage == FFixedCodePage)
            return entry.Name;
    return fcpOther;
}

void TOrvStringField::SetFixedCodePageEnum(TOrvStringFieldCodePageEnum Value)
{
    // The table pairs fcpOther with 0, so without this return the loop would overwrite a code page
    // that has no name with 0.
    if (Value == fcpOther)
        return;
    for (const TCodePageName& entry : CodePageNames)
        if (entry.Name == Value)
            FFixedCodePage = entry.CodePage;
}

WideString TOrvStringField::GetAsWideString() const
{
    const AnsiString bytes = GetAsAnsiString();
    switch (FEncodingMode) {
    case emNone: return StringToWideStringEx(bytes, ConversionCodePage());
    case emUTF8: return UTF8ToWideString(bytes);
    case emUTF7:
        // Malformed UTF-7 raises an exception in the decoder. Reading must still give a text, so
        // the same bytes are then taken as text in the conversion code page.
        try {
            return UTF7ToWideString(bytes);
        } catch (const Exception&) {
            return StringToWideStringEx(bytes, ConversionCodePage());
        }
    case emFixedCodePage: return StringToWideStringEx(bytes, FFixedCodePage);
    // Raises ERangeError when the stored bytes end in a lone 0x80, unlike the UTF-7 case, which
    // falls back.
    case emFixedCodePage_Safe: return SafeStringToWideStringEx(bytes, FFixedCodePage);
    }
    UnexpectedEncodingMode();
}

void TOrvStringField::SetAsWideString(const WideString& Value)
{
    // Writing what the field already shows must not rewrite bytes that read
    // back only approximately (malformed UTF-8, for one).
    if (!IsNull() && GetAsWideString() == Value)
        return;
    switch (FEncodingMode) {
    case emNone: SetAsAnsiString(WideStringToStringEx(Value, ConversionCodePage())); return;
    case emUTF8: SetAsAnsiString(WideStringToUTF8(Value)); return;
    case emUTF7: SetAsAnsiString(WideStringToUTF7(Value)); return;
    case emFixedCodePage: SetAsAnsiString(WideStringToStringEx(Value, FFixedCodePage)); return;
    case emFixedCodePage_Safe: SetAsAnsiString(SafeWideStringToStringEx(Value, FFixedCodePage)); return;
    }
    UnexpectedEncodingMode();
}

Variant TOrvStringField::GetAsVariant() const
{
    if (FRawVariantAccess)
        return TStringField::GetAsVariant();
    // Without this test a caller could not tell a Null field from one that holds an empty text.
    if (IsNull())
        return Null();
    return Variant(GetAsWideString());
}

void TOrvStringField::SetVarValue(const Variant& Value)
{
    // The decoded path goes through SetAsWideString and so keeps its rule that an unchanged text
    // rewrites nothing; the raw path does not.
    if (FRawVariantAccess)
        TStringField::SetVarValue(Value);
    else
        SetAsWideString(Value.AsWideString());
}

// ---- date and time fields -------------------------------------------------------------

const TClassInfo& TOrvDateTimeField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDateTimeField>(u"TOrvDateTimeField", &TDateTimeField::StaticClassInfo()).Build();
    return Info;
}

void TOrvDateTimeField::SetAsString(const WideString& Value)
{
    // Empty text makes the field Null rather than being parsed. Other text is parsed before the
    // field is touched, so a text the parser rejects with an exception leaves the old value in
    // place.
    if (Value.empty())
        Clear();
    else
        SetAsDateTime(OrvStrToDateTime(Value));
}

const TClassInfo& TOrvDateField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDateField>(u"TOrvDateField", &TDateField::StaticClassInfo()).Build();
    return Info;
}

void TOrvDateField::SetAsString(const WideString& Value)
{
    // Same order as in TOrvDateTimeField, but the text is read as a date alone.
    if (Value.empty())
        Clear();
    else
        SetAsDateTime(OrvStrToDate(Value));
}

const TClassInfo& TOrvTimeField::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvTimeField>(u"TOrvTimeField", &TTimeField::StaticClassInfo()).Build();
    return Info;
}

void TOrvTimeField::SetAsString(const WideString& Value)
{
    // As above, with the text read as a time alone.
    if (Value.empty())
        Clear();
    else
        SetAsDateTime(OrvStrToTime(Value));
}

// ---- routines for any field -----------------------------------------------------------

const TClassInfo* GetOrvFieldClass(const TClassInfo* FieldClass)
{
    // Classes are compared by the address of their class info, so only the exact stock class is
    // replaced; a class derived from one of these comes back as it was given.
    if (FieldClass == &TDateTimeField::StaticClassInfo())
        return &TOrvDateTimeField::StaticClassInfo();
    if (FieldClass == &TDateField::StaticClassInfo())
        return &TOrvDateField::StaticClassInfo();
    if (FieldClass == &TTimeField::StaticClassInfo())
        return &TOrvTimeField::StaticClassInfo();
    if (FieldClass == &TWideStringField::StaticClassInfo())
        return &TOrvWideStringField::StaticClassInfo();
    if (FieldClass == &TStringField::StaticClassInfo())
        return &TOrvStringField::StaticClassInfo();
    return FieldClass;
}

WideString GetAsWideString(const TField* Field)
{
    // IWideStringFieldAccess is not a base of TField, so this is a cross-cast that depends on the
    // field's actual type. Field must not be null, since the fallback dereferences it.
    if (const auto* access = dynamic_cast<const IWideStringFieldAccess*>(Field))
        return access->GetAsWideString();
    return Field->GetAsString();
}

void SetAsWideString(TField* Field, const WideString& Value)
{
    if (auto* access = dynamic_cast<IWideStringFieldAccess*>(Field))
        access->SetAsWideString(Value);
    else
        Field->SetAsString(Value);
}

WideString GetWideDisplayText(const TField* Field)
{
    // The date and time fields of this layer do not implement the interface, so they take the
    // second path, like any stock field.
    if (const auto* access = dynamic_cast<const IWideStringFieldAccess*>(Field))
        return access->GetWideDisplayText();
    return Field->DisplayText();
}

WideString GetWideText(const TField* Field)
{
    if (const auto* access = dynamic_cast<const IWideStringFieldAccess*>(Field))
        return access->GetWideEditText();
    return Field->Text();
}

void SetWideText(TField* Field, const WideString& Value)
{
    // The edit text goes through SetText, and so through the field's own text events, whereas
    // SetAsWideString sets the value directly.
    if (auto* access = dynamic_cast<IWideStringFieldAccess*>(Field))
        access->SetWideEditText(Value);
    else
        Field->SetText(Value);
}

// ---- the safe form of a fixed code page ----------------------------------------------

AnsiString SafeWideStringToStringEx(const WideString& S, Cardinal CodePage)
{
    const AnsiString bytes = WideStringToStringEx(S, CodePage);
    AnsiString safe;
    // Only a lower bound: each byte from 0x80 up takes two, so the result can be twice as long.
    safe.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            safe.push_back(c);
        } else {
            safe.push_back('\x80');
            // Byte 0xE1 becomes 0x80 0x61. For 0x81 to 0xFF the second byte lies in 0x01 to 0x7F,
            // so 0x80 is free to stand for 0x80 itself and the pair stays unambiguous.
            safe.push_back(static_cast<char>(b == 0x80 ? 0x80 : b - 0x80));
        }
    }
    return safe;
}

WideString SafeStringToWideStringEx(const AnsiString& S, Cardinal CodePage)
{
    AnsiString bytes;
    bytes.reserve(S.size());
    for (std::size_t i = 0; i < S.size(); ++i) {
        const auto b = static_cast<unsigned char>(S[i]);
        // Only 0x80 introduces a pair. Any other byte is kept, even one above 0x80, so bytes
        // written in the plain form of the code page still read.
        if (b != 0x80) {
            bytes.push_back(S[i]);
            continue;
        }
        // Steps onto the second byte of the pair; the loop's own increment then moves past it.
        if (++i == S.size())
            throw ERangeError();
        const auto next = static_cast<unsigned char>(S[i]);
        // Undoes the shift: 0x80 0x61 gives 0x61 + 0x80 = 0xE1, and 0x80 0x80 gives 0x80.
        bytes.push_back(static_cast<char>(next == 0x80 ? 0x80 : next + 0x80));
    }
    return StringToWideStringEx(bytes, CodePage);
}
