// TWriter: writes a component tree as a binary form stream.
//
// A component's published properties are written when they are stored and
// differ from their default, or, when the writer has an ancestor (writing an
// inherited form against the form it inherits from), from the ancestor's
// value; then its DefineProperties adds the rest. Children that exist in the
// ancestor are written as inherited, and only when something of theirs
// differs; an inline frame is written against a fresh instance of its class.
//
// Every value is written in the shortest form that reads back the same:
// integers in the fewest bytes, texts of plain ASCII as byte strings and any
// other text as a wide string. This is also exactly what the text-form
// converter produces, so binary -> text -> binary gives the same bytes.
#pragma once

#include "Filer.h"

class TCollection;

class TWriter : public TFiler {
public:
    explicit TWriter(TStream* Stream);
    ~TWriter() override;

    void DefineProperty(const WideString& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const WideString& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

    // Values.
    void Write(const void* Buffer, int Count);
    void WriteValue(TValueType Value);
    void WriteSignature();
    void WritePrefix(Byte Flags, Integer ChildPos);
    // A short string (class, component and property names); each character
    // must be below U+0100 and the name at most 255 long.
    void WriteName(WideStringView Name);
    void WriteListBegin();
    void WriteListEnd();
    void WriteInteger(Int64 Value);
    // As a 10-byte extended value.
    void WriteFloat(double Value);
    void WriteSingle(float Value);
    void WriteCurrency(Int64 TenThousandths);
    void WriteDate(double Value);
    // Byte text: plain ASCII as it is, any other through the system code page
    // as a wide string.
    void WriteString(const AnsiString& Value);
    void WriteWideString(WideStringView Value);
    // False, True and nil are written as their own value types.
    void WriteIdent(WideStringView Ident);
    void WriteSet(const std::vector<WideString>& Names);
    void WriteBinary(const void* Data, int Size);

    void WriteRootComponent(TComponent* Root);
    // Writes Root as a descendant of Ancestor (nullptr: of nothing).
    void WriteDescendent(TComponent* Root, TComponent* AAncestor);
    // The header, properties and children of Instance; called by
    // TComponent::WriteState.
    void WriteData(TComponent* Instance);
    void WriteProperties(TPersistent* Instance);
    void WriteCollection(TCollection* Value);

private:
    void WriteComponent(TComponent* Component, TPersistent* AAncestor, Byte Flags, Integer ChildPos,
                        bool OmitWhenUnchanged);
    void WriteChildren(TComponent* Instance);
    void WriteProperty(TPersistent* Instance, const TPropInfo& Prop);
    void WritePropName(WideStringView Name);
    void WriteOrdValue(const TTypeInfo& Type, Int64 Value);
    WideString ComponentReference(TComponent* Component) const;
    bool CollectionsEqual(TCollection* A, TCollection* B);

    WideString FPropPath;
    TComponent* FRootAncestor = nullptr;
    Byte FFlags = 0;
    Integer FChildPos = 0;
    bool FLastComponentEmpty = false;
};

// The ordinal rule of default values: a property without both a getter and a
// setter counts as default; with an ancestor that has the property, default
// means equal to the ancestor's value; otherwise equal to the declared
// default, and a property without a declared default is never default.
bool IsDefaultOrdProp(TPersistent* Instance, const TPropInfo& Prop, TPersistent* Ancestor);
// Whether Ancestor has the same property as Instance (so values compare).
bool AncestorHasProp(TPersistent* Ancestor, const TPropInfo& Prop);
