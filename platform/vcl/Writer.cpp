/*
 * Stores a component tree as a tagged binary stream: a signature, then for a component an optional
 * prefix, its class name and name, a property list and a child list, both closed by vaNull.
 * WriteDescendent sets the roots and starts; WriteComponent calls the component's WriteState and
 * afterwards relies on what WriteData recorded, while WriteData comes back to WriteComponent
 * through WriteChildren. Given an ancestor, values equal to the ancestor's are left out. The
 * current ancestor, property path, roots and target stream are shared members, swapped for a
 * nested object and put back after it.
 */
#include "Writer.h"

#include "CodePages.h"
#include "Collections.h"
#include "Identifiers.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {
// Builds the 80-bit extended form: eight mantissa bytes, lowest first, then two bytes of sign and
// exponent. The leading 1 is stored explicitly and the exponent is biased by 16383. For 1.0, frexp
// gives 0.5 and exponent 1, so the mantissa is 0x8000000000000000 and the exponent 0x3FFF.
void DoubleToExtended(double Value, Byte* Bytes)
{
    std::uint64_t Mantissa = 0;
    int Exponent = 0;
    // signbit rather than Value < 0, so that -0.0 keeps its sign.
    const bool Negative = std::signbit(Value);
    if (std::isnan(Value)) {
        Mantissa = 0xC000000000000000ULL;
        Exponent = 0x7FFF;
    } else if (std::isinf(Value)) {
        Mantissa = 0x8000000000000000ULL;
        Exponent = 0x7FFF;
    } else if (Value != 0) {
        int BinaryExponent;
        const double Fraction = std::frexp(std::fabs(Value), &BinaryExponent); // in [0.5, 1)
        // The fraction is below 1, so the product stays below 2^64 and fits; a double's 53
        // significant bits come through without rounding.
        Mantissa = static_cast<std::uint64_t>(std::ldexp(Fraction, 64));
        Exponent = BinaryExponent - 1 + 16383;
    }
    for (int I = 0; I < 8; ++I)
        Bytes[I] = static_cast<Byte>(Mantissa >> (8 * I));
    const int SignExponent = Exponent | (Negative ? 0x8000 : 0);
    Bytes[8] = static_cast<Byte>(SignExponent);
    Bytes[9] = static_cast<Byte>(SignExponent >> 8);
}

// Shifting makes the byte order independent of the host: 0x1234 with Size 2 gives 34 12. Size may
// be 8 at most.
void PutLittleEndian(Byte* Bytes, std::uint64_t Value, int Size)
{
    for (int I = 0; I < Size; ++I)
        Bytes[I] = static_cast<Byte>(Value >> (8 * I));
}
} // namespace

bool AncestorHasProp(TPersistent* Ancestor, const TPropInfo& Prop)
{
    // Compares the descriptor itself, not just the name, so a property that the ancestor's class
    // declares anew does not count. Callers use the property's getter on the ancestor only after
    // this test.
    return Ancestor != nullptr && Ancestor->ClassInfo().FindProperty(Prop.Name) == &Prop;
}

bool IsDefaultOrdProp(TPersistent* Instance, const TPropInfo& Prop, TPersistent* Ancestor)
{
    if (!Prop.GetOrd || !Prop.SetOrd)
        return true;
    const Int64 Value = Prop.GetOrd(Instance);
    // The ancestor's value outranks the declared default: with default 0, an ancestor at 5 and an
    // instance at 0, the 0 has to be stored.
    if (AncestorHasProp(Ancestor, Prop))
        return Value == Prop.GetOrd(Ancestor);
    return Prop.Default != NoDefault && Value == Prop.Default;
}

TWriter::TWriter(TStream* Stream) : TFiler(Stream)
{
}

TWriter::~TWriter() = default;

void TWriter::DefineProperty(const WideString& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData)
{
    if (HasData && WriteData) {
        WritePropName(Name);
        WriteData(this);
    }
}

void TWriter::DefineBinaryProperty(const WideString& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData)
{
    if (HasData && WriteData) {
        WritePropName(Name);
        // The data is collected in memory first because WriteBinary puts the length ahead of the
        // bytes.
        TMemoryStream Data;
        WriteData(&Data);
        WriteBinary(Data.Memory(), static_cast<int>(Data.Size()));
    }
}

void TWriter::Write(const void* Buffer, int Count)
{
    FStream->WriteBuffer(Buffer, Count);
}

void TWriter::WriteValue(TValueType Value)
{
    const Byte Tag = Value;
    Write(&Tag, 1);
}

void TWriter::WriteSignature()
{
    Write(FilerSignature, 4);
}

void TWriter::WritePrefix(Byte Flags, Integer ChildPos)
{
    if (Flags == 0)
        return;
    // The flags share the byte with the 0xF0 mark, so they must fit its low four bits. With no
    // flags nothing is written, and the class name's length byte comes first instead.
    const Byte Prefix = 0xF0 | Flags;
    Write(&Prefix, 1);
    if ((Flags & ffChildPos) != 0)
        WriteInteger(ChildPos);
}

void TWriter::WriteName(WideStringView Name)
{
    // A name is one length byte and one byte per character, hence at most 255 characters, none
    // above 0xFF. Both checks throw before a byte is written. For a property the limit applies to
    // the whole dotted path.
    if (Name.size() > 255)
        throw EWriteError(u"Cannot write the name " + WideString(Name));
    Byte Bytes[256];
    Bytes[0] = static_cast<Byte>(Name.size());
    for (std::size_t I = 0; I < Name.size(); ++I) {
        if (Name[I] > 0xFF)
            throw EWriteError(u"Cannot write the name " + WideString(Name));
        Bytes[I + 1] = static_cast<Byte>(Name[I]);
    }
    Write(Bytes, static_cast<int>(Name.size()) + 1);
}

void TWriter::WriteListBegin()
{
    WriteValue(vaList);
}

void TWriter::WriteListEnd()
{
    WriteValue(vaNull);
}

void TWriter::WriteInteger(Int64 Value)
{
    Byte Bytes[8];
    int Size;
    // The smallest type that holds the value is chosen: 127 takes one byte after its tag, 128
    // becomes vaInt16 with bytes 80 00.
    if (Value >= -128 && Value <= 127) {
        WriteValue(vaInt8);
        Size = 1;
    } else if (Value >= -32768 && Value <= 32767) {
        WriteValue(vaInt16);
        Size = 2;
    } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
        WriteValue(vaInt32);
        Size = 4;
    } else {
        WriteValue(vaInt64);
        Size = 8;
    }
    // The conversion to unsigned keeps the two's complement bits, so the low Size bytes are right
    // for negative values too: -2 as vaInt8 is FE.
    PutLittleEndian(Bytes, static_cast<std::uint64_t>(Value), Size);
    Write(Bytes, Size);
}

void TWriter::WriteFloat(double Value)
{
    WriteValue(vaExtended);
    Byte Bytes[10];
    DoubleToExtended(Value, Bytes);
    Write(Bytes, 10);
}

void TWriter::WriteSingle(float Value)
{
    WriteValue(vaSingle);
    std::uint32_t Bits;
    std::memcpy(&Bits, &Value, 4);
    Byte Bytes[4];
    PutLittleEndian(Bytes, Bits, 4);
    Write(Bytes, 4);
}

// Takes the amount already scaled to an integer: 1.25 is passed as 12500.
void TWriter::WriteCurrency(Int64 TenThousandths)
{
    WriteValue(vaCurrency);
    Byte Bytes[8];
    PutLittleEndian(Bytes, static_cast<std::uint64_t>(TenThousandths), 8);
    Write(Bytes, 8);
}

// Stores the double's own eight bytes, where WriteFloat would convert them to the ten-byte form.
void TWriter::WriteDate(double Value)
{
    WriteValue(vaDate);
    std::uint64_t Bits;
    std::memcpy(&Bits, &Value, 8);
    Byte Bytes[8];
    PutLittleEndian(Bytes, Bits, 8);
    Write(Bytes, 8);
}

void TWriter::WriteString(const AnsiString& Value)
{
    // One byte of 0x80 or more sends the whole string to the wide form, so vaString and vaLString
    // hold ASCII only.
    for (char C : Value)
        if (static_cast<Byte>(C) >= 0x80) {
            WriteWideString(SystemBytesToWide(Value));
            return;
        }
    Byte Length[4];
    // 255 characters still fit the one-byte length; 256 needs vaLString, with the length bytes 00
    // 01 00 00.
    if (Value.size() <= 255) {
        WriteValue(vaString);
        Length[0] = static_cast<Byte>(Value.size());
        Write(Length, 1);
    } else {
        WriteValue(vaLString);
        PutLittleEndian(Length, Value.size(), 4);
        Write(Length, 4);
    }
    Write(Value.data(), static_cast<int>(Value.size()));
}

void TWriter::WriteWideString(WideStringView Value)
{
    // Plain ASCII goes to the narrow form, which takes one byte a character instead of two.
    if (IsPlainAscii(Value)) {
        WriteString(AnsiString(Value.begin(), Value.end()));
        return;
    }
    WriteValue(vaWString);
    Byte Length[4];
    // The length counts 16-bit units, not bytes: a length of 2 is followed by four bytes.
    PutLittleEndian(Length, Value.size(), 4);
    Write(Length, 4);
    std::string Bytes(Value.size() * 2, '\0');
    for (std::size_t I = 0; I < Value.size(); ++I) {
        Bytes[2 * I] = static_cast<char>(Value[I] & 0xFF);
        Bytes[2 * I + 1] = static_cast<char>(Value[I] >> 8);
    }
    Write(Bytes.data(), static_cast<int>(Bytes.size()));
}

void TWriter::WriteIdent(WideStringView Ident)
{
    // These three words have tags of their own, with no text after them.
    if (SameName(Ident, u"False"))
        WriteValue(vaFalse);
    else if (SameName(Ident, u"True"))
        WriteValue(vaTrue);
    else if (SameName(Ident, u"nil"))
        WriteValue(vaNil);
    else {
        WriteValue(vaIdent);
        WriteName(Ident);
    }
}

void TWriter::WriteSet(const std::vector<WideString>& Names)
{
    WriteValue(vaSet);
    for (const WideString& Name : Names)
        WriteName(Name);
    // An empty name, a single zero byte, ends the set. An element with an empty name would
    // therefore end it early; WriteOrdValue throws before passing one on.
    WriteName(u"");
}

void TWriter::WriteBinary(const void* Data, int Size)
{
    WriteValue(vaBinary);
    Byte Length[4];
    PutLittleEndian(Length, static_cast<std::uint32_t>(Size), 4);
    Write(Length, 4);
    Write(Data, Size);
}

void TWriter::WriteRootComponent(TComponent* Root)
{
    WriteDescendent(Root, nullptr);
}

void TWriter::WriteDescendent(TComponent* Root, TComponent* AAncestor)
{
    // The roots must be set before WriteComponent runs, because children, event handlers and
    // component references are resolved against them.
    FRoot = Root;
    FLookupRoot = Root;
    FRootAncestor = AAncestor;
    WriteSignature();
    WriteComponent(Root, AAncestor, AAncestor != nullptr ? ffInherited : 0, 0, false);
}

// Writes one component with its own ancestor, flags and empty property path, then restores the
// caller's state, also when WriteState throws. With OmitWhenUnchanged the output goes to a local
// buffer first, since the names come before it is known whether anything differs. FStream must
// point back at the target before that buffer is destroyed.
void TWriter::WriteComponent(TComponent* Component, TPersistent* AAncestor, Byte Flags, Integer ChildPos,
                             bool OmitWhenUnchanged)
{
    TPersistent* const SaveAncestor = FAncestor;
    const WideString SavePropPath = FPropPath;
    TStream* const Target = FStream;
    TMemoryStream Buffer;
    FAncestor = AAncestor;
    // These two are not restored afterwards: WriteData has to use them before WriteChildren starts
    // a nested component that overwrites them.
    FFlags = Flags;
    FChildPos = ChildPos;
    FPropPath.clear();
    if (OmitWhenUnchanged)
        FStream = &Buffer;
    Component->FComponentState |= csWriting;
    try {
        Component->WriteState(this);
    } catch (...) {
        Component->FComponentState &= ~csWriting;
        FStream = Target;
        FAncestor = SaveAncestor;
        FPropPath = SavePropPath;
        throw;
    }
    Component->FComponentState &= ~csWriting;
    FStream = Target;
    FAncestor = SaveAncestor;
    FPropPath = SavePropPath;
    // The flag is the one this component's own WriteData set; it runs to its end after the
    // children's, so theirs are already overwritten.
    if (OmitWhenUnchanged && !FLastComponentEmpty)
        Write(Buffer.Memory(), static_cast<int>(Buffer.Size()));
}

void TWriter::WriteData(TComponent* Instance)
{
    WritePrefix(FFlags, FChildPos);
    // The length byte of the class name stands where a prefix byte could stand, so it has a limit
    // of its own besides the 255 of WriteName.
    if (Instance->ClassName().size() > MaxClassNameLength)
        throw EWriteError(u"Cannot write the name " + Instance->ClassName());
    WriteName(Instance->ClassName());
    WriteName(Instance->Name());
    // The mark is taken after the names and again after the first list end, so only real property
    // and child data counts against Empty.
    Int64 Mark = FStream->Position();
    WriteProperties(Instance);
    bool Empty = FStream->Position() == Mark;
    WriteListEnd();
    Mark = FStream->Position();
    WriteChildren(Instance);
    Empty = Empty && FStream->Position() == Mark;
    WriteListEnd();
    // Set last, because writing the children has changed it in the meantime.
    FLastComponentEmpty = Empty;
}

// Pairs the children with the ancestor's by name. A matched child is written as inherited, against
// its counterpart; an unmatched one is new here. An inline component becomes the lookup root while
// its children are written, so references among them are plain names.
void TWriter::WriteChildren(TComponent* Instance)
{
    TComponent* const SaveLookupRoot = FLookupRoot;
    TComponent* const SaveRootAncestor = FRootAncestor;
    const bool Inline = (Instance->FComponentState & csInline) != 0;
    auto* AncestorComponent = dynamic_cast<TComponent*>(FAncestor);
    if (Inline) {
        FLookupRoot = Instance;
        FRootAncestor = AncestorComponent;
    }
    std::vector<TComponent*> AncestorChildren;
    if (AncestorComponent != nullptr)
        AncestorComponent->GetChildren([&](TComponent* Child) { AncestorChildren.push_back(Child); }, FRootAncestor);

    Integer ChildPos = 0;
    std::size_t AncestorPos = 0;
    Instance->GetChildren(
        [&](TComponent* Child) {
            TComponent* Inherited = nullptr;
            std::size_t InheritedIndex = 0;
            // A child without a name is never matched, so it counts as new even if the ancestor
            // has unnamed children.
            for (std::size_t I = 0; I < AncestorChildren.size() && !Child->Name().empty(); ++I)
                if (SameName(AncestorChildren[I]->Name(), Child->Name())) {
                    Inherited = AncestorChildren[I];
                    InheritedIndex = I;
                    break;
                }
            Byte Flags = 0;
            TPersistent* ChildAncestor = Inherited;
            std::unique_ptr<TComponent> Fresh;
            if (Inherited != nullptr) {
                Flags = ffInherited;
            } else if ((Child->FComponentState & csInline) != 0) {
                // A frame placed here: what differs from the frame as its own
                // resource makes it is what this form stores.
                Flags = ffInline;
                // Fresh owns the comparison instance until this lambda returns, which is after
                // WriteComponent has used it. If the class cannot be created this way,
                // ChildAncestor stays null and values are compared with their defaults.
                if (Child->ClassInfo().IsComponentClass()) {
                    Fresh.reset(Child->ClassInfo().CreateComponent(nullptr));
                    ChildAncestor = Fresh.get();
                }
            }
            // AncestorPos is the ancestor's child expected next. With ancestor children A, B, C
            // and children A, X, B, C here, X arrives while B is expected and gets position 1; B
            // and C then match again and need none. A new child after C needs none either, as the
            // ancestor's list is used up.
            if (AncestorPos < AncestorChildren.size() && AncestorChildren[AncestorPos] != Inherited)
                Flags |= ffChildPos;
            if (Inherited != nullptr)
                AncestorPos = InheritedIndex + 1;
            // Only a child that is inherited and in its expected place may be omitted; a moved one
            // is written even if nothing else differs, since its position is the change. ChildPos
            // counts omitted children too.
            WriteComponent(Child, ChildAncestor, Flags, ChildPos, Flags == ffInherited);
            ++ChildPos;
        },
        Inline ? Instance : FRoot);

    FLookupRoot = SaveLookupRoot;
    FRootAncestor = SaveRootAncestor;
}

void TWriter::WriteProperties(TPersistent* Instance)
{
    // A class property without a setter still qualifies, because the contents of its object can be
    // stored without replacing the object.
    for (const TPropInfo* Prop : Instance->ClassInfo().Properties())
        if (Prop->HasGetter() && (Prop->HasSetter() || Prop->Kind() == tkClass) && IsStoredProp(Instance, *Prop))
            WriteProperty(Instance, *Prop);
    // Properties the object defines itself follow in the same list and use the same path prefix.
    DefinePropertiesOf(Instance, this);
}

void TWriter::WritePropName(WideStringView Name)
{
    // Within a sub-object the path is prepended: "Font." and "Size" give "Font.Size".
    WriteName(FPropPath + WideString(Name));
}

void TWriter::WriteOrdValue(const TTypeInfo& Type, Int64 Value)
{
    switch (Type.Kind) {
    case tkInteger:
        // If two identifiers share a value, the first in the list is written; a value without one
        // is stored as a number.
        for (const TIntegerIdent& Known : Type.IntegerIdents)
            if (Known.Value == Value) {
                WriteIdent(Known.Name);
                return;
            }
        WriteInteger(Value);
        break;
    case tkChar:
        WriteString(AnsiString(1, static_cast<char>(Value)));
        break;
    case tkWChar:
        WriteWideString(WideString(1, static_cast<WideChar>(Value)));
        break;
    case tkEnumeration: {
        const WideString Name = GetEnumName(Type, Value);
        if (Name.empty())
            throw EWriteError(u"Invalid property value");
        WriteIdent(Name);
        break;
    }
    case tkSet: {
        std::vector<WideString> Names;
        // Bit n stands for element n, so 5 yields the names of elements 0 and 2. A set bit without
        // a name throws rather than being dropped.
        for (int Element = 0; Element < 64; ++Element)
            if ((Value & (Int64(1) << Element)) != 0) {
                const WideString Name = Type.CompType != nullptr ? GetEnumName(*Type.CompType, Element) : WideString();
                if (Name.empty())
                    throw EWriteError(u"Invalid property value");
                Names.push_back(Name);
            }
        WriteSet(Names);
        break;
    }
    default:
        WriteInteger(Value);
    }
}

// Writes one property, or nothing if it equals the ancestor's value or, without a comparable
// ancestor, the default for its kind. The name must come after that test, because a name without a
// value would break the list.
void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo& Prop)
{
    TPersistent* const Ancestor = AncestorHasProp(FAncestor, Prop) ? FAncestor : nullptr;
    switch (Prop.Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
        if (IsDefaultOrdProp(Instance, Prop, FAncestor))
            return;
        WritePropName(Prop.Name);
        WriteOrdValue(*Prop.PropType, Prop.GetOrd(Instance));
        break;
    case tkInt64: {
        const Int64 Value = Prop.GetOrd(Instance);
        // Without an ancestor, NoDefault counts as 0 here, so a 0 is left out; IsDefaultOrdProp
        // would have it stored.
        if (Ancestor != nullptr ? Value == Prop.GetOrd(Ancestor) : Value == (Prop.Default == NoDefault ? 0 : Prop.Default))
            return;
        WritePropName(Prop.Name);
        WriteInteger(Value);
        break;
    }
    case tkFloat: {
        const double Value = Prop.GetFloat(Instance);
        if (Ancestor != nullptr ? Value == Prop.GetFloat(Ancestor) : Value == 0)
            return;
        WritePropName(Prop.Name);
        // The getter returns a double whatever the type; the declared type decides the stored
        // form, and a date is recognised by its type name.
        if (Prop.PropType->FloatType == ftSingle)
            WriteSingle(static_cast<float>(Value));
        else if (Prop.PropType->Name == u"TDateTime")
            WriteDate(Value);
        else
            WriteFloat(Value);
        break;
    }
    case tkString: {
        const AnsiString Value = Prop.GetStr(Instance);
        // If the ancestor holds "abc" and this string was cleared, the empty string is written, as
        // the clearing is a difference.
        if (Ancestor != nullptr ? Value == Prop.GetStr(Ancestor) : Value.empty())
            return;
        WritePropName(Prop.Name);
        WriteString(Value);
        break;
    }
    case tkWString: {
        const WideString Value = Prop.GetWideStr(Instance);
        if (Ancestor != nullptr ? Value == Prop.GetWideStr(Ancestor) : Value.empty())
            return;
        WritePropName(Prop.Name);
        WriteWideString(Value);
        break;
    }
    case tkMethod: {
        const TMethod Method = Prop.GetMethod(Instance);
        const TMethod Inherited = Ancestor != nullptr ? Prop.GetMethod(Ancestor) : TMethod();
        // Only a handler of the form being written can be bound again by name.
        const bool Own = !Method.Name.empty() && (Method.Data == FRoot || Method.Data == FLookupRoot);
        // A handler that belongs to another object counts as none. If the ancestor has one, the
        // property is then written as nil, otherwise it is left out.
        const WideString Name = Own ? Method.Name : WideString();
        if (SameName(Name, Inherited.Name))
            return;
        WritePropName(Prop.Name);
        if (Name.empty())
            WriteValue(vaNil);
        else
            WriteIdent(Name);
        break;
    }
    case tkClass: {
        TObject* const Value = Prop.GetObject(Instance);
        TObject* const InheritedValue = Ancestor != nullptr ? Prop.GetObject(Ancestor) : nullptr;
        if (Value == nullptr) {
            // Null is stored only where the ancestor refers to a component, to record that the
            // reference was cleared.
            if (dynamic_cast<TComponent*>(InheritedValue) != nullptr && Prop.SetObject) {
                WritePropName(Prop.Name);
                WriteValue(vaNil);
            }
        } else if (auto* Component = dynamic_cast<TComponent*>(Value)) {
            const WideString Reference = ComponentReference(Component);
            const auto* InheritedComponent = dynamic_cast<TComponent*>(InheritedValue);
            // Compared by name, not by pointer, as the ancestor refers to a component of its own
            // that corresponds to this one.
            if (Reference.empty() || !Prop.SetObject ||
                (InheritedComponent != nullptr && SameName(InheritedComponent->Name(), Component->Name())))
                return;
            WritePropName(Prop.Name);
            WriteIdent(Reference);
        } else if (auto* Collection = dynamic_cast<TCollection*>(Value)) {
            // Empty is a collection's default; against an ancestor, equal is.
            if (Ancestor != nullptr ? CollectionsEqual(Collection, dynamic_cast<TCollection*>(InheritedValue))
                                    : Collection->Count() == 0)
                return;
            WritePropName(Prop.Name);
            WriteCollection(Collection);
        } else if (auto* Sub = dynamic_cast<TPersistent*>(Value)) {
            const WideString SavePropPath = FPropPath;
            TPersistent* const SaveAncestor = FAncestor;
            // A sub-object gets no list of its own: its properties join the owner's list under a
            // longer path. They are compared with the ancestor's matching sub-object, or with
            // their defaults if there is none.
            FPropPath += Prop.Name + u".";
            FAncestor = dynamic_cast<TPersistent*>(InheritedValue);
            try {
                WriteProperties(Sub);
            } catch (...) {
                FPropPath = SavePropPath;
                FAncestor = SaveAncestor;
                throw;
            }
            FPropPath = SavePropPath;
            FAncestor = SaveAncestor;
        }
        break;
    }
    }
}

// Two items give vaCollection, then twice vaList, properties and vaNull, then a closing vaNull.
// Path and ancestor are cleared, so item properties have bare names and are compared with defaults
// only; a collection that differs is stored whole.
void TWriter::WriteCollection(TCollection* Value)
{
    const WideString SavePropPath = FPropPath;
    TPersistent* const SaveAncestor = FAncestor;
    FPropPath.clear();
    FAncestor = nullptr;
    WriteValue(vaCollection);
    try {
        for (int I = 0; I < Value->Count(); ++I) {
            WriteListBegin();
            WriteProperties(Value->Items(I));
            WriteListEnd();
        }
    } catch (...) {
        FPropPath = SavePropPath;
        FAncestor = SaveAncestor;
        throw;
    }
    WriteListEnd();
    FPropPath = SavePropPath;
    FAncestor = SaveAncestor;
}

// Gives the name by which a reference is stored: plain for a component of the lookup root, "Owner"
// for the lookup root itself, otherwise "Module1.Query1" from the owner's name and its own. An
// empty result means it cannot be named, and WriteProperty leaves the property out.
WideString TWriter::ComponentReference(TComponent* Component) const
{
    if (Component->Owner() == FLookupRoot)
        return Component->Name();
    if (Component == FLookupRoot)
        return u"Owner";
    TComponent* const Owner = Component->Owner();
    if (Owner != nullptr && !Owner->Name().empty() && !Component->Name().empty())
        return Owner->Name() + u"." + Component->Name();
    return {};
}

// Compares two collections by writing both to memory and comparing the bytes, so properties left
// at their defaults play no part. Class and count are checked first to spare that work when they
// differ.
bool TWriter::CollectionsEqual(TCollection* A, TCollection* B)
{
    if (A == nullptr || B == nullptr)
        return A == B;
    if (A->ClassName() != B->ClassName() || A->Count() != B->Count())
        return false;
    TMemoryStream StreamA;
    TMemoryStream StreamB;
    TWriter WriterA(&StreamA);
    TWriter WriterB(&StreamB);
    for (TWriter* W : {&WriterA, &WriterB}) {
        // Both writers need this writer's roots, since handlers and component references are
        // written relative to them.
        W->FRoot = FRoot;
        W->FLookupRoot = FLookupRoot;
    }
    WriterA.WriteCollection(A);
    WriterB.WriteCollection(B);
    // The sizes are compared first so that memcmp stays within both buffers. Neither is empty, as
    // the collection's tag and end mark are always written.
    return StreamA.Size() == StreamB.Size() &&
           std::memcmp(StreamA.Memory(), StreamB.Memory(), static_cast<std::size_t>(StreamA.Size())) == 0;
}
