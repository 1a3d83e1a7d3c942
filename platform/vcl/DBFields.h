// Field definitions and fields of the data-set framework.
//
// A field definition (TFieldDef) describes a column of a data set's records:
// name, type, size, required. A field (TField and its descendants) is the
// component through which code and controls read and write one column of the
// current record; a data set creates default fields from its definitions when
// it has no persistent ones, and fields of kind calculated or lookup hold
// values computed for each record.
//
// Values cross between a field and its data set through a field buffer whose
// C++ type depends only on the field type:
//   ftString, ftFixedChar                   AnsiString (bytes in the system code page)
//   ftWideString                            WideString
//   ftSmallint                              std::int16_t
//   ftWord                                  Word
//   ftInteger, ftAutoInc                    Integer
//   ftLargeint                              Int64
//   ftBoolean                               bool
//   ftFloat, ftCurrency                     double
//   ftBCD                                   Currency
//   ftDate, ftTime, ftDateTime              TDateTime (a date keeps only its day,
//                                           a time only its time of day)
//   ftBlob, ftMemo, ftGraphic               AnsiString (the bytes of the value)
// GetData(nullptr) asks only whether the field has a value; SetData(nullptr)
// makes it Null.
//
// Invariants: a field is in its data set's Fields exactly while DataSet()
// names that data set, and Index() is then its position there (-1 while it
// has no data set); fields change data set or kind only while the data set is
// closed.
#pragma once

#include "Collections.h"
#include "DBCommon.h"
#include "NotifyEvent.h"

#include <vector>

class TStream;
class TFieldDefs;

class TFieldDef : public TCollectionItem {
public:
    explicit TFieldDef(TCollection* Collection);

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    const WideString& Name() const { return FName; }
    void SetName(const WideString& Value) { FName = Value; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType Value) { FDataType = Value; }
    int Size() const { return FSize; }
    void SetSize(int Value) { FSize = Value; }
    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    // The definition's position from 1 unless set otherwise.
    int FieldNo() const { return FFieldNo > 0 ? FFieldNo : Index() + 1; }
    void SetFieldNo(int Value) { FFieldNo = Value; }
    WideString DisplayName() const { return FName; }

    TFieldDefs* FieldDefs() const;
    // A field of the class the data set gives for this type, owned by Owner
    // and placed in the data set.
    TField* CreateField(TComponent* Owner);

private:
    WideString FName;
    TFieldType FDataType = ftUnknown;
    int FSize = 0;
    bool FRequired = false;
    int FFieldNo = 0;
};

class TFieldDefs : public TCollection {
public:
    explicit TFieldDefs(TDataSet* DataSet);

    TDataSet* DataSet() const { return FDataSet; }
    TFieldDef* Items(int Index) const { return static_cast<TFieldDef*>(TCollection::Items(Index)); }
    TFieldDef* AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }
    TFieldDef* Add(const WideString& Name, TFieldType DataType, int Size = 0, bool Required = false);
    // Without regard to case; -1 when absent.
    int IndexOf(WideStringView Name) const;
    // Raises EDatabaseError "Field '%s' not found" when absent.
    TFieldDef* Find(WideStringView Name) const;

    // Whether the definitions reflect the data set; Update asks the data set
    // for them when they do not.
    bool Updated() const { return FUpdated; }
    void SetUpdated(bool Value) { FUpdated = Value; }
    void Update();

protected:
    using TCollection::Update;

private:
    TDataSet* FDataSet;
    bool FUpdated = false;
};

// The fields of one data set in their order. The list owns nothing: a field
// belongs to its owner component and leaves the list when it is freed. Each
// field in the list knows its position, so that a data set reading a record
// finds a field's slot without searching.
class TFields : public TObject {
public:
    explicit TFields(TDataSet* DataSet) : FDataSet(DataSet) {}

    TDataSet* DataSet() const { return FDataSet; }
    int Count() const { return static_cast<int>(FList.size()); }
    TField* Fields(int Index) const;
    TField* operator[](int Index) const { return Fields(Index); }
    int IndexOf(const TField* Field) const;
    // Without regard to case; nullptr when absent.
    TField* FindField(WideStringView FieldName) const;
    // Raises EDatabaseError "Field '%s' not found" (with the data set's name).
    TField* FieldByName(WideStringView FieldName) const;
    TField* FieldByNumber(int FieldNo) const;
    // Frees every field in the list.
    void Clear();

private:
    friend class TField;
    friend class TDataSet;
    void Add(TField* Field);
    void Remove(TField* Field);
    void Move(TField* Field, int NewIndex);
    // Gives the fields from First to Last their positions again.
    void Renumber(int First, int Last);

    TDataSet* FDataSet;
    std::vector<TField*> FList;
};

class TField : public TComponent {
public:
    explicit TField(TComponent* AOwner);
    ~TField() override;

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TDataSet* DataSet() const { return FDataSet; }
    // Refused while either data set is open.
    void SetDataSet(TDataSet* Value);
    const WideString& FieldName() const { return FFieldName; }
    void SetFieldName(const WideString& Value);
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value);
    bool Calculated() const { return FFieldKind == fkCalculated; }
    bool Lookup() const { return FFieldKind == fkLookup; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    void SetSize(int Value);
    // The number of the field's definition, 0 for calculated and lookup fields.
    int FieldNo() const { return FFieldNo; }
    // The position in the data set's Fields, -1 without data set.
    int Index() const { return FIndex; }
    void SetIndex(int Value);
    virtual bool IsBlob() const { return false; }
    // Whether a character typed into a control bound to the field can be
    // part of its text; every character for text fields.
    virtual bool IsValidChar(WideChar Character) const;

    WideString DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const WideString& Value);
    WideString DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : DefaultWidth(); }
    void SetDisplayWidth(int Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool Required() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }

    // Lookup fields: the value of LookupResultField of the record of
    // LookupDataSet whose LookupKeyFields equal this data set's KeyFields.
    TDataSet* LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value);
    const WideString& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const WideString& Value) { CheckInactive(); FKeyFields = Value; }
    const WideString& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const WideString& Value) { CheckInactive(); FLookupKeyFields = Value; }
    const WideString& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const WideString& Value) { CheckInactive(); FLookupResultField = Value; }

    // Not read-only, the data set can be modified, and the field is a data
    // field or a lookup field whose key fields can be modified.
    bool CanModify() const;

    // ---- the value of the current record ----
    bool IsNull() const { return !GetData(nullptr); }
    void Clear() { SetData(nullptr); }
    // Null when the field has no value.
    virtual Variant GetAsVariant() const;
    // Null and Empty clear the field.
    void SetAsVariant(const Variant& Value);
    Variant Value() const { return GetAsVariant(); }
    void SetValue(const Variant& Value) { SetAsVariant(Value); }
    // The value as it was before the record was edited.
    Variant OldValue() const;

    // Typed access; a field that cannot give or take the type raises
    // EDatabaseError "Cannot access field '%s' as type %s".
    virtual WideString GetAsString() const;
    virtual void SetAsString(const WideString& Value);
    virtual Integer GetAsInteger() const;
    virtual void SetAsInteger(Integer Value);
    virtual Int64 GetAsLargeInt() const;
    virtual void SetAsLargeInt(Int64 Value);
    virtual double GetAsFloat() const;
    virtual void SetAsFloat(double Value);
    virtual Currency GetAsCurrency() const;
    virtual void SetAsCurrency(Currency Value);
    virtual TDateTime GetAsDateTime() const;
    virtual void SetAsDateTime(TDateTime Value);
    virtual bool GetAsBoolean() const;
    virtual void SetAsBoolean(bool Value);
    WideString AsString() const { return GetAsString(); }
    Integer AsInteger() const { return GetAsInteger(); }
    double AsFloat() const { return GetAsFloat(); }
    Currency AsCurrency() const { return GetAsCurrency(); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    bool AsBoolean() const { return GetAsBoolean(); }
    Variant AsVariant() const { return GetAsVariant(); }

    // The edit text and the display text, through OnGetText when assigned.
    WideString Text() const;
    WideString DisplayText() const;
    // Through OnSetText when assigned, else SetFieldText.
    void SetText(const WideString& Value);

    // Asks the controls bound to the field to take the focus.
    void FocusControl();
    // Called by the data set after the value changed.
    virtual void Change();

    // The data set's field buffer exchange (buffer types at the top).
    bool GetData(void* Buffer) const;
    // Refused unless the data set is in a write mode (edit, insert, set key,
    // or computing calculated fields for calculated and lookup fields) and,
    // outside those computations, unless the field may be modified.
    void SetData(const void* Buffer);

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

    TFieldNotifyEvent OnChange;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

protected:
    void SetDataType(TFieldType Value) { FDataType = Value; }
    // The text of the value: the display text or the edit text.
    virtual void GetFieldText(WideString& Text, bool DisplayText) const;
    virtual void SetFieldText(const WideString& Value);
    // Sets a value that is neither Null nor Empty.
    virtual void SetVarValue(const Variant& Value);
    virtual int DefaultWidth() const { return 10; }
    // Refuses a size the field type cannot have.
    virtual void CheckTypeSize(int Value) const;
    [[noreturn]] void AccessError(const WideString& TypeName) const;
    [[noreturn]] void RangeError(const WideString& Value, const WideString& Min, const WideString& Max) const;
    void CheckInactive() const;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The layout of the data set's fields changed (label, width, visibility).
    void PropertyChanged(bool LayoutAffected);

private:
    friend class TDataSet;
    friend class TFields;

    TDataSet* FDataSet = nullptr;
    WideString FFieldName;
    TFieldKind FFieldKind = fkData;
    TFieldType FDataType = ftUnknown;
    int FSize = 0;
    int FFieldNo = 0;
    // Kept by TFields: the position in the list, -1 while in none.
    int FIndex = -1;
    WideString FDisplayLabel;
    int FDisplayWidth = 0;
    TAlignment FAlignment = taLeftJustify;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    TDataSet* FLookupDataSet = nullptr;
    WideString FKeyFields;
    WideString FLookupKeyFields;
    WideString FLookupResultField;
};

// Byte text in the system code page; its size is the number of bytes it is
// meant for (the framework stores longer texts whole). Numbers and Booleans
// are read from its text and written as text; the wide-string field below
// shares these conversions.
class TStringField : public TField {
public:
    explicit TStringField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The stored bytes themselves.
    virtual AnsiString GetAsAnsiString() const;
    virtual void SetAsAnsiString(const AnsiString& Value);

    Variant GetAsVariant() const override;
    WideString GetAsString() const override;
    void SetAsString(const WideString& Value) override;
    // StrToInt and StrToFloat of the text; the numbers' own texts when written.
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override;
    double GetAsFloat() const override;
    void SetAsFloat(double Value) override;
    // True when the text starts with T or Y in either case; writes "True" or "False".
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool Value) override;

protected:
    // A byte-string variant keeps its bytes; any other is taken as text.
    void SetVarValue(const Variant& Value) override;
    int DefaultWidth() const override { return Size(); }
    void CheckTypeSize(int Value) const override;
};

// UTF-16 text. It is a string field, as the class library has it, so code
// that asks for a text field finds both; only the storage differs, and its
// bytes are its text in the system code page.
class TWideStringField : public TStringField {
public:
    explicit TWideStringField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Empty when Null.
    virtual WideString GetAsWideString() const;
    virtual void SetAsWideString(const WideString& Value);

    AnsiString GetAsAnsiString() const override;
    void SetAsAnsiString(const AnsiString& Value) override;
    Variant GetAsVariant() const override;
    WideString GetAsString() const override { return GetAsWideString(); }
    void SetAsString(const WideString& Value) override { SetAsWideString(Value); }
};

// Numbers: right-aligned, with an optional picture for display and edit
// (FormatFloat's pictures).
class TNumericField : public TField {
public:
    explicit TNumericField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    const WideString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const WideString& Value);
    const WideString& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const WideString& Value);

    // Digits and signs.
    bool IsValidChar(WideChar Character) const override;

protected:
    // The picture for this kind of text, empty when there is none.
    const WideString& PictureFor(bool DisplayText) const { return DisplayText ? FDisplayFormat : FEditFormat; }

private:
    WideString FDisplayFormat;
    WideString FEditFormat;
};

// Whole numbers of 32 bits; the small integer and word fields narrow the range.
class TIntegerField : public TNumericField {
public:
    explicit TIntegerField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    Variant GetAsVariant() const override;
    Integer GetAsInteger() const override;
    // Outside the type's range raises EDatabaseError "%d is not a valid value
    // for field '%s'. The allowed range is %d to %d".
    void SetAsInteger(Integer Value) override;
    Int64 GetAsLargeInt() const override { return GetAsInteger(); }
    void SetAsLargeInt(Int64 Value) override;
    double GetAsFloat() const override { return GetAsInteger(); }
    void SetAsFloat(double Value) override;
    WideString GetAsString() const override;
    // "'%s' is not a valid integer value for field '%s'" for other text.
    void SetAsString(const WideString& Value) override;

protected:
    TIntegerField(TComponent* AOwner, TFieldType Type, Integer MinRange, Integer MaxRange);
    void GetFieldText(WideString& Text, bool DisplayText) const override;
    void SetVarValue(const Variant& Value) override;
    int DefaultWidth() const override { return 11; }

private:
    bool GetValue(Integer& Value) const;

    Integer FMinRange;
    Integer FMaxRange;
};

class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    int DefaultWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
public:
    explicit TWordField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    int DefaultWidth() const override { return 6; }
};

class TAutoIncField : public TIntegerField {
public:
    explicit TAutoIncField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TLargeintField : public TNumericField {
public:
    explicit TLargeintField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    Variant GetAsVariant() const override;
    Int64 GetAsLargeInt() const override;
    void SetAsLargeInt(Int64 Value) override;
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override { SetAsLargeInt(Value); }
    double GetAsFloat() const override { return static_cast<double>(GetAsLargeInt()); }
    void SetAsFloat(double Value) override;
    WideString GetAsString() const override;
    void SetAsString(const WideString& Value) override;

protected:
    void GetFieldText(WideString& Text, bool DisplayText) const override;
    void SetVarValue(const Variant& Value) override;
    int DefaultWidth() const override { return 15; }
};

// Doubles; with Currency set the texts are money in the locale's layout.
class TFloatField : public TNumericField {
public:
    explicit TFloatField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Value);
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);

    Variant GetAsVariant() const override;
    double GetAsFloat() const override;
    void SetAsFloat(double Value) override;
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override { SetAsFloat(Value); }
    Currency GetAsCurrency() const override { return Currency::FromDouble(GetAsFloat()); }
    void SetAsCurrency(Currency Value) override { SetAsFloat(Value.ToDouble()); }
    WideString GetAsString() const override;
    // "'%s' is not a valid floating point value for field '%s'" for other text.
    void SetAsString(const WideString& Value) override;

    // Also the decimal separator and an exponent's "E".
    bool IsValidChar(WideChar Character) const override;

protected:
    TFloatField(TComponent* AOwner, TFieldType Type, bool IsCurrency);
    void GetFieldText(WideString& Text, bool DisplayText) const override;
    void SetVarValue(const Variant& Value) override;
    int DefaultWidth() const override { return FPrecision + 1; }

private:
    bool FCurrency;
    int FPrecision = 15;
};

class TCurrencyField : public TFloatField {
public:
    explicit TCurrencyField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// Exact amounts in ten-thousandths.
class TBCDField : public TNumericField {
public:
    explicit TBCDField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool IsCurrency() const { return FCurrency; }
    void SetCurrency(bool Value);

    Variant GetAsVariant() const override;
    Currency GetAsCurrency() const override;
    void SetAsCurrency(Currency Value) override;
    double GetAsFloat() const override { return GetAsCurrency().ToDouble(); }
    void SetAsFloat(double Value) override;
    Integer GetAsInteger() const override;
    void SetAsInteger(Integer Value) override { SetAsCurrency(Currency(Value)); }
    WideString GetAsString() const override;
    void SetAsString(const WideString& Value) override;

    // Also the decimal separator.
    bool IsValidChar(WideChar Character) const override;

protected:
    void GetFieldText(WideString& Text, bool DisplayText) const override;
    void SetVarValue(const Variant& Value) override;
    int DefaultWidth() const override { return 20; }

private:
    bool FCurrency = false;
};

class TBooleanField : public TField {
public:
    explicit TBooleanField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // "True;False": the texts of the two values.
    WideString DisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const WideString& Value);

    Variant GetAsVariant() const override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool Value) override;
    Integer GetAsInteger() const override { return GetAsBoolean() ? -1 : 0; }
    void SetAsInteger(Integer Value) override { SetAsBoolean(Value != 0); }
    WideString GetAsString() const override;
    // Any beginning of either text, in any case; empty clears; anything else
    // raises "'%s' is not a valid boolean value for field '%s'".
    void SetAsString(const WideString& Value) override;

protected:
    void SetVarValue(const Variant& Value) override;
    int DefaultWidth() const override;

private:
    WideString FDisplayValues = u"True;False";
    WideString FTrueText = u"True";
    WideString FFalseText = u"False";
};

// Date-times; a date field keeps only the day and a time field only the time.
class TDateTimeField : public TField {
public:
    explicit TDateTimeField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    const WideString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const WideString& Value);

    Variant GetAsVariant() const override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTime(TDateTime Value) override;
    double GetAsFloat() const override { return GetAsDateTime(); }
    void SetAsFloat(double Value) override { SetAsDateTime(Value); }
    WideString GetAsString() const override;
    // Empty clears; other text is read in the user's locale and raises
    // EConvertError "'%s' is not a valid date and time" (date, time).
    void SetAsString(const WideString& Value) override;

protected:
    TDateTimeField(TComponent* AOwner, TFieldType Type);
    void GetFieldText(WideString& Text, bool DisplayText) const override;
    void SetVarValue(const Variant& Value) override;
    int DefaultWidth() const override { return 18; }

private:
    WideString FDisplayFormat;
};

class TDateField : public TDateTimeField {
public:
    explicit TDateField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    int DefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
public:
    explicit TTimeField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    int DefaultWidth() const override { return 10; }
};

// Binary and long values held whole; texts show "(MEMO)" ("(Memo)" when
// empty) and the like.
class TBlobField : public TField {
public:
    explicit TBlobField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool IsBlob() const override { return true; }
    // The stored bytes themselves.
    AnsiString GetAsAnsiString() const;
    void SetAsAnsiString(const AnsiString& Value);
    // The whole value from the stream's position to its end; into the stream.
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream) const;

    Variant GetAsVariant() const override;
    // Bytes in the system code page.
    WideString GetAsString() const override;
    void SetAsString(const WideString& Value) override;

protected:
    TBlobField(TComponent* AOwner, TFieldType Type);
    void GetFieldText(WideString& Text, bool DisplayText) const override;
    void SetVarValue(const Variant& Value) override;
    void CheckTypeSize(int Value) const override;
};

class TMemoField : public TBlobField {
public:
    explicit TMemoField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TGraphicField : public TBlobField {
public:
    explicit TGraphicField(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// The field classes the framework makes for each type (nullptr for ftUnknown).
const TClassInfo* DefaultFieldClass(TFieldType Type);

// A field buffer of the given type (see the top) to a variant and back. False
// for a type without a buffer (ftUnknown).
bool FieldBufferToVariant(TFieldType Type, const void* Buffer, Variant& Value);
bool VariantToFieldBuffer(TFieldType Type, const Variant& Value, void* Buffer);
