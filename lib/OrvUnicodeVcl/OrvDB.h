// The Unicode layer's data fields: text fields that carry UTF-16, date fields
// that read text in the thread locale, and the routines through which every
// control, grid and table reads and writes the text of any field.
//
// The class library's field texts are UTF-16 already, so a wide field's
// OnGetText and OnSetText are the class library's own events and decide its
// DisplayText and Text directly. What the layer adds is the byte-string field
// TOrvStringField, which keeps UTF-16 text in bytes of an encoding chosen per
// field (UTF-8 by default), so that a data set that stores bytes loses no
// character.
//
// Invariants of TOrvStringField:
//  - Reading never changes the stored bytes: bytes that are not valid in the
//    field's encoding read with U+FFFD in their place (UTF-8) or through the
//    conversion code page (UTF-7), and they stay as they are until a
//    different text is written. Writing the text the field already shows
//    leaves the stored bytes alone.
//  - In emFixedCodePage_Safe the stored bytes are all 0x00-0x80.
#pragma once

#include "DBFields.h"

// What the layer's text fields answer, whatever their storage.
class IWideStringFieldAccess {
public:
    virtual ~IWideStringFieldAccess() = default;
    virtual WideString GetAsWideString() const = 0;
    virtual void SetAsWideString(const WideString& Value) = 0;
    virtual WideString GetWideDisplayText() const = 0;
    virtual WideString GetWideEditText() const = 0;
    virtual void SetWideEditText(const WideString& Value) = 0;
};

using TFieldGetWideTextEvent = TFieldGetTextEvent;
using TFieldSetWideTextEvent = TFieldSetTextEvent;

class TOrvWideStringField : public TWideStringField, public IWideStringFieldAccess {
public:
    explicit TOrvWideStringField(TComponent* AOwner) : TWideStringField(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Empty when the field is Null.
    WideString GetAsWideString() const override { return TWideStringField::GetAsWideString(); }
    void SetAsWideString(const WideString& Value) override { TWideStringField::SetAsWideString(Value); }
    WideString GetWideDisplayText() const override { return DisplayText(); }
    WideString GetWideEditText() const override { return Text(); }
    void SetWideEditText(const WideString& Value) override { SetText(Value); }
};

enum TOrvStringFieldEncodingMode : int { emNone, emUTF8, emUTF7, emFixedCodePage, emFixedCodePage_Safe };

enum TOrvStringFieldCodePageEnum {
    fcpOther,
    fcpThai,
    fcpJapanese,
    fcpSimplifiedChinese,
    fcpTraditionalChinese,
    fcpKorean,
    fcpCentralEuropean,
    fcpCyrillic,
    fcpLatinWestern,
    fcpGreek,
    fcpTurkish,
    fcpHebrew,
    fcpArabic,
    fcpBaltic,
    fcpVietnamese,
};

// The code page a new TOrvStringField starts with.
inline constexpr Word DefaultFixedCodePage = 1252;

class TOrvStringField : public TStringField, public IWideStringFieldAccess {
public:
    explicit TOrvStringField(TComponent* AOwner) : TStringField(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvStringFieldEncodingMode EncodingMode() const { return FEncodingMode; }
    void SetEncodingMode(TOrvStringFieldEncodingMode Value) { FEncodingMode = Value; }
    Word FixedCodePage() const { return FFixedCodePage; }
    void SetFixedCodePage(Word Value) { FFixedCodePage = Value; }
    // The first name of FixedCodePage in the table, fcpOther when it has none;
    // setting fcpOther changes nothing.
    TOrvStringFieldCodePageEnum FixedCodePageEnum() const;
    void SetFixedCodePageEnum(TOrvStringFieldCodePageEnum Value);
    // With it AsVariant gives and takes the stored bytes themselves.
    bool RawVariantAccess() const { return FRawVariantAccess; }
    void SetRawVariantAccess(bool Value) { FRawVariantAccess = Value; }

    // The stored bytes decoded by EncodingMode, and the reverse.
    WideString GetAsWideString() const override;
    void SetAsWideString(const WideString& Value) override;
    WideString GetWideDisplayText() const override { return DisplayText(); }
    WideString GetWideEditText() const override { return Text(); }
    void SetWideEditText(const WideString& Value) override { SetText(Value); }

    WideString GetAsString() const override { return GetAsWideString(); }
    void SetAsString(const WideString& Value) override { SetAsWideString(Value); }
    Variant GetAsVariant() const override;

protected:
    void SetVarValue(const Variant& Value) override;

private:
    bool IsFixedCodePageStored() const;

    TOrvStringFieldEncodingMode FEncodingMode = emUTF8;
    Word FFixedCodePage = DefaultFixedCodePage;
    bool FRawVariantAccess = false;
};

// Date and time fields whose text is read in the thread locale.
class TOrvDateTimeField : public TDateTimeField {
public:
    explicit TOrvDateTimeField(TComponent* AOwner) : TDateTimeField(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    // Empty clears; other text is read with OrvStrToDateTime.
    void SetAsString(const WideString& Value) override;
};

class TOrvDateField : public TDateField {
public:
    explicit TOrvDateField(TComponent* AOwner) : TDateField(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void SetAsString(const WideString& Value) override;
};

class TOrvTimeField : public TTimeField {
public:
    explicit TOrvTimeField(TComponent* AOwner) : TTimeField(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void SetAsString(const WideString& Value) override;
};

// The layer's class for the class library's date-time, date, time,
// wide-string and string field classes; any other class unchanged.
const TClassInfo* GetOrvFieldClass(const TClassInfo* FieldClass);

// The text of any field: a layer field answers itself, any other field
// through the class library's texts.
WideString GetAsWideString(const TField* Field);
void SetAsWideString(TField* Field, const WideString& Value);
WideString GetWideDisplayText(const TField* Field);
// The edit text.
WideString GetWideText(const TField* Field);
void SetWideText(TField* Field, const WideString& Value);

// The safe form of a fixed code page: the text in CodePage, with every byte
// 0x81-0xFF written as 0x80 and (byte - 0x80) and 0x80 as 0x80 0x80. Reading
// a lone 0x80 at the end raises ERangeError.
AnsiString SafeWideStringToStringEx(const WideString& S, Cardinal CodePage);
WideString SafeStringToWideStringEx(const AnsiString& S, Cardinal CodePage);
