// TReader: reads a binary form stream into a component tree.
//
// Reading a root creates its child components through the class registry (or
// finds them by name when the stream says they come from the ancestor), sets
// published properties through the property registry, hands every other
// property to the object's DefineProperties, binds event handlers to the
// root's published methods by name, resolves references to components once
// everything is read and then calls Loaded on every component read, in order.
//
// Every failure raises EReadError; one that concerns a component or property
// names the root, the component and the property or class:
// "Error reading ContactsForm.OKBtn.OnClick: Method OKBtnClik not found".
// Malformed input (bad lengths, too deep nesting, truncation) fails the same
// way and never reads past the stream.
#pragma once

#include "Filer.h"

#include <vector>

class TCollection;

class TReader : public TFiler {
public:
    explicit TReader(TStream* Stream);
    ~TReader() override;

    void DefineProperty(const WideString& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const WideString& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

    // Values. A value of another type than asked for raises EReadError
    // "Invalid property value".
    TValueType NextValue();
    TValueType ReadValue();
    void CheckValue(TValueType Value);
    bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();
    void ReadSignature();
    void ReadPrefix(Byte& Flags, Integer& ChildPos);
    // A short string (class, component and property names), one character per byte.
    WideString ReadName();
    void Read(void* Buffer, int Count);
    Integer ReadInteger();
    Int64 ReadInt64();
    // Any number: extended, double, single, date, currency or integer.
    double ReadFloat();
    float ReadSingle();
    // The stored ten-thousandths.
    Int64 ReadCurrency();
    double ReadDate();
    // Byte strings as they are; wide strings through the system code page.
    AnsiString ReadString();
    // Wide strings as they are; byte strings through the system code page.
    WideString ReadWideString();
    // An identifier; False, True and nil stand for themselves.
    WideString ReadIdent();
    std::vector<WideString> ReadSet();
    std::vector<Byte> ReadBinary();
    void SkipValue();

    // Reads the stream's component into Root (nullptr: creates the root
    // through the class registry, without owner) and returns the root.
    TComponent* ReadRootComponent(TComponent* Root);
    // The properties and children of Instance; called by TComponent::ReadState.
    void ReadData(TComponent* Instance);
    void ReadCollection(TCollection* Collection, const WideString& PropPath);

    // The owner and parent that the components being read get.
    TComponent* Owner() const { return FOwner; }
    TComponent* Parent() const { return FParent; }

private:
    struct TFixup {
        TPersistent* Instance;
        const TPropInfo* Prop;
        WideString Name;
        TComponent* LookupRoot;
        WideString Path;
    };

    void ReadComponent();
    void ReadProperty(TPersistent* Instance);
    void ReadPropValue(TPersistent* Instance, const TPropInfo& Prop, const WideString& PropPath);
    Int64 ReadOrdValue(const TPropInfo& Prop);
    void ResolveFixups();
    TComponent* FindReference(TComponent* LookupRoot, WideStringView Name) const;
    WideString FindUniqueName(TComponent* Root, const WideString& Name) const;
    WideString ComponentPath(WideStringView ComponentName) const;
    Int64 ReadLittleEndian(int Size);
    void CheckAvailable(Int64 Count);

    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    TComponent* FComponent = nullptr;
    WideString FPropName;
    WideString FPathPrefix;
    int FNesting = 0;
    std::vector<TComponent*> FLoaded;
    std::vector<TFixup> FFixups;
};
