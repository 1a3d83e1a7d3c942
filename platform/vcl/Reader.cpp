/*
 * Rebuilds a tree of components from a binary form stream. ReadRootComponent checks the signature,
 * makes or fills the root and hands it to its ReadState; ReadData then takes an instance's
 * properties and its children, going back through ReadProperty and ReadComponent for nested ones.
 * Values start with a type byte, which NextValue peeks at and the typed readers consume. Fields
 * such as FOwner, FParent, FLookupRoot and FPathPrefix describe the current place and are saved
 * and restored around nested reads. References to components wait in FFixups until the whole tree
 * exists, and only then does Loaded run.
 */
#include "Reader.h"

#include "ClassRegistry.h"
#include "CodePages.h"
#include "Collections.h"
#include "Identifiers.h"
#include "UnicodeText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {
// A read error that already names where it happened; passed on unchanged.
class EPlacedReadError : public EReadError {
public:
    using EReadError::EReadError;
};

[[noreturn]] void InvalidPropertyValue()
{
    throw EReadError(u"Invalid property value");
}

// Must be called from inside a catch block, since the bare throw rethrows the current exception to
// sort it by type. The innermost caller adds its path; outer callers see an EPlacedReadError and
// pass it on, so a message carries one path, the most exact. An exception not derived from
// Exception passes through unchanged.
[[noreturn]] void Place(const WideString& Path)
{
    try {
        throw;
    } catch (const EPlacedReadError&) {
        throw;
    } catch (const Exception& E) {
        throw EPlacedReadError(u"Error reading " + Path + u": " + E.Message());
    }
}

// Converts the 80-bit x87 format: bytes 0 to 7 are a mantissa with an explicit top bit, bytes 8
// and 9 the sign and a 15-bit exponent biased by 16383. For 1.0 the mantissa is 2^63 and the
// exponent 16383, giving 2^63 * 2^(16383 - 16383 - 63) = 1. Digits beyond a double's precision are
// rounded away.
double ExtendedToDouble(const Byte* Bytes)
{
    std::uint64_t Mantissa = 0;
    for (int I = 7; I >= 0; --I)
        Mantissa = (Mantissa << 8) | Bytes[I];
    const int SignExponent = Bytes[8] | (Bytes[9] << 8);
    const bool Negative = (SignExponent & 0x8000) != 0;
    const int Exponent = SignExponent & 0x7FFF;
    double Value;
    // An exponent of all ones means infinity or not-a-number; the shift drops the explicit top bit
    // so that only the fraction decides. Otherwise exponent 0 marks a denormal, which is scaled as
    // if the exponent were 1.
    if (Exponent == 0x7FFF)
        Value = (Mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    else
        Value = std::ldexp(static_cast<double>(Mantissa), (Exponent == 0 ? 1 : Exponent) - 16383 - 63);
    return Negative ? -Value : Value;
}

// Holds one level of nesting for as long as it lives, so that a damaged stream ends in a read
// error and not in an exhausted call stack.
class TNestingGuard {
public:
    TNestingGuard(int& Nesting) : FNesting(Nesting)
    {
        if (++FNesting > MaxFilerNesting) {
            // The destructor does not run for an object whose constructor throws, so the level is
            // given back here.
            --FNesting;
            throw EReadError(u"Form stream nested too deeply");
        }
    }
    ~TNestingGuard() { --FNesting; }
    TNestingGuard(const TNestingGuard&) = delete;
    TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
    int& FNesting;
};

// Answers at least one part, so callers may use the first and last without a test: "Font.Name"
// gives two parts, and an empty path gives one empty part.
std::vector<WideString> SplitDotted(WideStringView Path)
{
    std::vector<WideString> Parts;
    std::size_t Start = 0;
    for (;;) {
        const std::size_t Dot = Path.find(u'.', Start);
        Parts.emplace_back(Path.substr(Start, Dot == WideStringView::npos ? WideStringView::npos : Dot - Start));
        if (Dot == WideStringView::npos)
            return Parts;
        Start = Dot + 1;
    }
}
} // namespace

TReader::TReader(TStream* Stream) : TFiler(Stream)
{
}

TReader::~TReader() = default;

// An object offers its custom properties here one after another while ReadProperty holds the
// wanted name in FPropName; offers under another name are passed over.
void TReader::DefineProperty(const WideString& Name, const TReaderProc& ReadData, const TWriterProc&, bool)
{
    if (!FPropName.empty() && ReadData && SameName(Name, FPropName)) {
        // The empty name tells ReadProperty that the property was taken. It is cleared before
        // ReadData because the callback may read properties itself and so use FPropName again.
        FPropName.clear();
        ReadData(this);
    }
}

void TReader::DefineBinaryProperty(const WideString& Name, const TStreamProc& ReadData, const TStreamProc&, bool)
{
    if (!FPropName.empty() && ReadData && SameName(Name, FPropName)) {
        FPropName.clear();
        // The block is taken out of the form stream whole, so the form stream stands after the
        // value however much of the copy the callback reads.
        const std::vector<Byte> Data = ReadBinary();
        TMemoryStream Stream;
        Stream.WriteBuffer(Data.data(), static_cast<int>(Data.size()));
        Stream.SetPosition(0);
        ReadData(&Stream);
    }
}

void TReader::Read(void* Buffer, int Count)
{
    FStream->ReadBuffer(Buffer, Count);
}

// Called before a buffer of Count bytes is made, so a length from a damaged stream raises instead
// of claiming memory. A four-byte length with its top bit set arrives negative and fails as well.
void TReader::CheckAvailable(Int64 Count)
{
    if (Count < 0 || Count > FStream->Size() - FStream->Position())
        throw EReadError(u"Stream read error");
}

// Size must be from 1 to 8; at 0 the shift below would be the full 64 bits, which C++ leaves
// undefined.
Int64 TReader::ReadLittleEndian(int Size)
{
    Byte Bytes[8];
    Read(Bytes, Size);
    std::uint64_t Value = 0;
    for (int I = Size - 1; I >= 0; --I)
        Value = (Value << 8) | Bytes[I];
    // Sign-extend from Size bytes.
    const int Shift = 64 - 8 * Size;
    // Moves the value's sign bit to bit 63 and shifts back arithmetically: the single byte 0xFE is
    // shifted by 56 each way and becomes -2.
    return static_cast<Int64>(Value << Shift) >> Shift;
}

// Peeks by reading one byte and stepping back, so the stream must be able to seek.
TValueType TReader::NextValue()
{
    const TValueType Value = ReadValue();
    FStream->Seek(-1, soFromCurrent);
    return Value;
}

TValueType TReader::ReadValue()
{
    Byte Value;
    Read(&Value, 1);
    return static_cast<TValueType>(Value);
}

void TReader::CheckValue(TValueType Value)
{
    if (ReadValue() != Value)
        InvalidPropertyValue();
}

// Only peeks: the closing vaNull stays in the stream and must be consumed with ReadListEnd.
bool TReader::EndOfList()
{
    return NextValue() == vaNull;
}

void TReader::ReadListBegin()
{
    CheckValue(vaList);
}

void TReader::ReadListEnd()
{
    CheckValue(vaNull);
}

void TReader::ReadSignature()
{
    char Signature[4];
    Read(Signature, 4);
    if (std::memcmp(Signature, FilerSignature, 4) != 0)
        throw EReadError(u"Invalid stream format");
}

// The prefix is optional. A byte with its upper four bits set is a prefix with the flags in the
// lower four, so 0xF1 carries flags 1; a byte such as 0x07 is already the length of the class name
// and is left for ReadName. A class name must therefore be shorter than 240 bytes.
void TReader::ReadPrefix(Byte& Flags, Integer& ChildPos)
{
    Flags = 0;
    ChildPos = 0;
    Byte Prefix = static_cast<Byte>(NextValue());
    if ((Prefix & 0xF0) == 0xF0) {
        ReadValue();
        Flags = Prefix & 0x0F;
        if ((Flags & ffChildPos) != 0)
            ChildPos = ReadInteger();
    }
}

// The length is a single byte, so it fits the 255-byte buffer. Each byte becomes the character
// with the same code, with no code page involved, and length 0 gives an empty name.
WideString TReader::ReadName()
{
    Byte Length;
    Read(&Length, 1);
    char Bytes[255];
    Read(Bytes, Length);
    WideString Name;
    for (int I = 0; I < Length; ++I)
        Name += static_cast<WideChar>(static_cast<Byte>(Bytes[I]));
    return Name;
}

// The width used in the stream does not matter, only whether the value fits 32 bits.
Integer TReader::ReadInteger()
{
    const Int64 Value = ReadInt64();
    if (Value < INT32_MIN || Value > INT32_MAX)
        InvalidPropertyValue();
    return static_cast<Integer>(Value);
}

Int64 TReader::ReadInt64()
{
    switch (ReadValue()) {
    case vaInt8:
        return ReadLittleEndian(1);
    case vaInt16:
        return ReadLittleEndian(2);
    case vaInt32:
        return ReadLittleEndian(4);
    case vaInt64:
        return ReadLittleEndian(8);
    default:
        InvalidPropertyValue();
    }
}

// The type is peeked at because the readers called here check and consume that byte themselves;
// only the extended case takes it directly. Integers are accepted too and become whole numbers.
double TReader::ReadFloat()
{
    switch (NextValue()) {
    case vaExtended: {
        ReadValue();
        Byte Bytes[10];
        Read(Bytes, 10);
        return ExtendedToDouble(Bytes);
    }
    case vaDouble:
    case vaDate:
        return ReadDate();
    case vaSingle:
        return ReadSingle();
    case vaCurrency:
        // Currency is stored in ten-thousandths, so 125000 stands for 12.5.
        return static_cast<double>(ReadCurrency()) / 10000.0;
    default:
        return static_cast<double>(ReadInt64());
    }
}

float TReader::ReadSingle()
{
    CheckValue(vaSingle);
    // The cast cuts off the sign extension that ReadLittleEndian adds, leaving the 32 bits of the
    // float to be copied.
    const auto Bits = static_cast<std::uint32_t>(ReadLittleEndian(4));
    float Value;
    std::memcpy(&Value, &Bits, 4);
    return Value;
}

Int64 TReader::ReadCurrency()
{
    CheckValue(vaCurrency);
    return ReadLittleEndian(8);
}

double TReader::ReadDate()
{
    const TValueType Type = ReadValue();
    if (Type != vaDate && Type != vaDouble)
        InvalidPropertyValue();
    const auto Bits = static_cast<std::uint64_t>(ReadLittleEndian(8));
    double Value;
    std::memcpy(&Value, &Bits, 8);
    return Value;
}

// ReadString and ReadWideString fall back on each other, but each passes on only kinds the other
// handles or rejects itself, so the calls do not go round in circles.
AnsiString TReader::ReadString()
{
    switch (NextValue()) {
    case vaString:
    case vaLString: {
        // The one-byte length is unsigned while ReadLittleEndian extends the sign: 200 arrives as
        // -56, and the mask makes it 200 again.
        const Int64 Length = ReadValue() == vaString ? ReadLittleEndian(1) & 0xFF : ReadLittleEndian(4);
        CheckAvailable(Length);
        AnsiString Bytes(static_cast<std::size_t>(Length), '\0');
        Read(Bytes.data(), static_cast<int>(Length));
        return Bytes;
    }
    default:
        return WideToSystemBytes(ReadWideString());
    }
}

WideString TReader::ReadWideString()
{
    switch (NextValue()) {
    case vaWString: {
        ReadValue();
        const Int64 Length = ReadLittleEndian(4);
        // The length counts 16-bit units, so twice as many bytes must be there.
        CheckAvailable(Length * 2);
        std::string Bytes(static_cast<std::size_t>(Length) * 2, '\0');
        Read(Bytes.data(), static_cast<int>(Bytes.size()));
        WideString Text(static_cast<std::size_t>(Length), u'\0');
        // Units are put together low byte first, whatever the machine's own byte order: 0x42 0x04
        // becomes 0x0442.
        for (std::size_t I = 0; I < Text.size(); ++I)
            Text[I] = static_cast<WideChar>(static_cast<Byte>(Bytes[2 * I]) | (static_cast<Byte>(Bytes[2 * I + 1]) << 8));
        return Text;
    }
    case vaUTF8String: {
        ReadValue();
        // Here the length counts bytes of UTF-8, not characters.
        const Int64 Length = ReadLittleEndian(4);
        CheckAvailable(Length);
        std::string Bytes(static_cast<std::size_t>(Length), '\0');
        Read(Bytes.data(), static_cast<int>(Length));
        return Utf8ToUtf16(Bytes);
    }
    case vaString:
    case vaLString:
        return SystemBytesToWide(ReadString());
    default:
        InvalidPropertyValue();
    }
}

WideString TReader::ReadIdent()
{
    switch (ReadValue()) {
    case vaIdent: {
        // An identifier spelled like one of the three values means that value.
        WideString Ident = ReadName();
        for (const char16_t* Known : {u"False", u"True", u"nil"})
            if (SameName(Ident, Known))
                return Known;
        return Ident;
    }
    // The one-byte forms are answered as names, so a caller gets the same text whether the stream
    // spelled the value out or not.
    case vaFalse:
        return u"False";
    case vaTrue:
        return u"True";
    case vaNil:
        return u"nil";
    default:
        InvalidPropertyValue();
    }
}

// The element names follow one another without a count; an empty name ends the set.
std::vector<WideString> TReader::ReadSet()
{
    CheckValue(vaSet);
    std::vector<WideString> Names;
    for (;;) {
        WideString Name = ReadName();
        if (Name.empty())
            return Names;
        Names.push_back(std::move(Name));
    }
}

std::vector<Byte> TReader::ReadBinary()
{
    CheckValue(vaBinary);
    const Int64 Size = ReadLittleEndian(4);
    CheckAvailable(Size);
    std::vector<Byte> Data(static_cast<std::size_t>(Size));
    Read(Data.data(), static_cast<int>(Size));
    return Data;
}

// Moves past one value by reading it with the normal readers and dropping the result, so a damaged
// value raises here as well. Lists and collections recurse, which is why the nesting is counted.
void TReader::SkipValue()
{
    TNestingGuard Guard(FNesting);
    switch (NextValue()) {
    case vaList:
        ReadValue();
        while (!EndOfList())
            SkipValue();
        ReadListEnd();
        break;
    // A collection holds items, each a list of name and value pairs closed by its own vaNull; one
    // more vaNull closes the collection.
    case vaCollection:
        ReadValue();
        while (!EndOfList()) {
            ReadListBegin();
            while (!EndOfList()) {
                ReadName();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        break;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        ReadInt64();
        break;
    case vaExtended:
    case vaSingle:
    case vaCurrency:
    case vaDate:
    case vaDouble:
        ReadFloat();
        break;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
        ReadWideString();
        break;
    case vaIdent:
    case vaFalse:
    case vaTrue:
    case vaNil:
        ReadIdent();
        break;
    case vaBinary:
        ReadBinary();
        break;
    case vaSet:
        ReadSet();
        break;
    // The length of an unknown kind cannot be told, so there is no way to step over it.
    default:
        InvalidPropertyValue();
    }
}

// Builds the place named in error messages. With root Form1, inline frame Frame1 and component
// Edit1 it gives "Form1.Frame1.Edit1"; asked for Frame1 while that is the lookup root, it gives
// "Form1.Frame1" without repeating the name.
WideString TReader::ComponentPath(WideStringView ComponentName) const
{
    WideString Path = FRoot != nullptr ? FRoot->Name() : WideString();
    if (FLookupRoot != nullptr && FLookupRoot != FRoot)
        Path += u"." + FLookupRoot->Name();
    if (!ComponentName.empty() && (FLookupRoot == nullptr || !SameName(ComponentName, FLookupRoot->Name())))
        Path += u"." + WideString(ComponentName);
    return Path;
}

// Tries the name itself, then adds _1, _2 and so on until no other global component has it:
// MainForm becomes MainForm_1 when taken. Root holding the name already is no clash, and an empty
// name stays empty.
WideString TReader::FindUniqueName(TComponent* Root, const WideString& Name) const
{
    WideString Candidate = Name;
    for (int I = 1; !Candidate.empty(); ++I) {
        const TComponent* Existing = FindGlobalComponent(Candidate);
        if (Existing == nullptr || Existing == Root)
            break;
        Candidate = Name + u"_" + AsciiToWide(std::to_string(I));
    }
    return Candidate;
}

TComponent* TReader::ReadRootComponent(TComponent* Root)
{
    ReadSignature();
    Byte Flags;
    Integer ChildPos;
    ReadPrefix(Flags, ChildPos);
    const WideString ClassName = ReadName();
    const WideString Name = ReadName();
    bool Created = false;
    try {
        try {
            // Without a Root the class name in the stream decides what is created; with one, that
            // name is read but not compared.
            if (Root == nullptr) {
                const TClassInfo* Class = GetClass(ClassName);
                if (Class == nullptr || !Class->IsComponentClass())
                    throw EClassNotFound(u"Class " + ClassName + u" not found");
                Root = Class->CreateComponent(nullptr);
                Created = true;
            }
            // The loading flags go on before the name is set, so setters can already tell that the
            // component is being read.
            Root->FComponentState |= csLoading | csReading;
            Root->SetName(FindUniqueName(Root, Name));
        } catch (...) {
            // ComponentPath starts from FRoot, which is not set until the next step, so the name
            // from the stream serves as the path.
            Place(Name);
        }
        FRoot = Root;
        FLookupRoot = Root;
        // The root goes in first, so its Loaded runs before those of the components read after it.
        FLoaded.push_back(Root);
        Root->ReadState(this);
        Root->FComponentState &= ~csReading;
        // References wait until now because a property may name a component that comes later in
        // the stream. The components read below the root keep csReading until their references are
        // set.
        ResolveFixups();
        for (TComponent* Component : FLoaded)
            Component->FComponentState &= ~csReading;
        // The list is moved out before the calls, so the reader's own list is already empty while
        // the Loaded methods run.
        const std::vector<TComponent*> Loaded = std::move(FLoaded);
        FLoaded.clear();
        for (TComponent* Component : Loaded)
            Component->Loaded();
    } catch (...) {
        // What was read is abandoned: its references are never set and no
        // Loaded runs.
        FLoaded.clear();
        FFixups.clear();
        // A root made here has no other holder yet and is freed; one passed in belongs to the
        // caller and only loses its loading flags.
        if (Created)
            delete Root;
        else if (Root != nullptr)
            Root->FComponentState &= ~(csLoading | csReading);
        throw;
    }
    return Root;
}

// Reads two lists in a fixed order, properties and then child components, each closed by a vaNull.
// The three saved fields matter because children come back through here and set them for
// themselves.
void TReader::ReadData(TComponent* Instance)
{
    TComponent* const SaveComponent = FComponent;
    TComponent* const SaveOwner = FOwner;
    TComponent* const SaveParent = FParent;
    FComponent = Instance;
    while (!EndOfList())
        ReadProperty(Instance);
    ReadListEnd();
    // Asked only after the properties are read. An instance that names no owner for its children
    // leaves them to the lookup root, where FindComponent can later find them by name.
    FParent = Instance->GetChildParent();
    FOwner = Instance->GetChildOwner();
    if (FOwner == nullptr)
        FOwner = FLookupRoot;
    while (!EndOfList())
        ReadComponent();
    ReadListEnd();
    FComponent = SaveComponent;
    FOwner = SaveOwner;
    FParent = SaveParent;
}

void TReader::ReadComponent()
{
    TNestingGuard Guard(FNesting);
    Byte Flags;
    Integer ChildPos;
    ReadPrefix(Flags, ChildPos);
    const WideString ClassName = ReadName();
    const WideString Name = ReadName();
    TComponent* Result = nullptr;
    bool Created = false;
    TComponent* const SaveLookupRoot = FLookupRoot;
    try {
        // An inherited component exists already, so the stream only changes it: it is looked up by
        // name in the lookup root, and its absence is an error.
        if ((Flags & ffInherited) != 0) {
            Result = FLookupRoot->FindComponent(Name);
            if (Result == nullptr)
                throw EReadError(u"Ancestor for '" + Name + u"' not found");
        } else {
            const TClassInfo* Class = GetClass(ClassName);
            if (Class == nullptr || !Class->IsComponentClass())
                throw EClassNotFound(u"Class " + ClassName + u" not found");
            Result = Class->CreateComponent(FOwner);
            Created = true;
            // Marked before ReadState, because the test for csInline below makes this component
            // the lookup root for its own contents.
            if ((Flags & ffInline) != 0)
                Result->FComponentState |= csInline;
            Result->SetName(Name);
        }
        Result->FComponentState |= csLoading | csReading;
        // A component already listed is not added again, so its Loaded runs once.
        if (std::find(FLoaded.begin(), FLoaded.end(), Result) == FLoaded.end())
            FLoaded.push_back(Result);
        // Names inside an inline component are looked up in that component first, which lets two
        // frames hold parts of the same name. The outer lookup root is put back after ReadState
        // and on failure.
        if ((Result->FComponentState & csInline) != 0)
            FLookupRoot = Result;
        Result->ReadState(this);
        FLookupRoot = SaveLookupRoot;
        // The position is applied once the component has been read, when it can already be among
        // FParent's children.
        if ((Flags & ffChildPos) != 0 && FParent != nullptr)
            FParent->SetChildOrder(Result, ChildPos);
    } catch (...) {
        // Restored before Place, since ComponentPath builds its text from FLookupRoot.
        FLookupRoot = SaveLookupRoot;
        if (Created) {
            // Taken off the list before it is deleted, so no dangling pointer stays in FLoaded. An
            // inherited component was not made here and is kept.
            std::erase(FLoaded, Result);
            delete Result;
        }
        Place(ComponentPath(Name));
    }
}

void TReader::ReadProperty(TPersistent* AInstance)
{
    const WideString PropPath = ReadName();
    try {
        const std::vector<WideString> Parts = SplitDotted(PropPath);
        TPersistent* Instance = AInstance;
        // Walks all parts but the last down through object properties: for "Font.Size" it fetches
        // the Font object, and Size is then set on that. A part that is no class property, or
        // whose object is null, counts as missing.
        for (std::size_t I = 0; I + 1 < Parts.size(); ++I) {
            const TPropInfo* Prop = GetPropInfo(Instance, Parts[I]);
            TPersistent* Sub = nullptr;
            if (Prop != nullptr && Prop->Kind() == tkClass && Prop->GetObject)
                Sub = dynamic_cast<TPersistent*>(Prop->GetObject(Instance));
            if (Sub == nullptr)
                throw EReadError(u"Property " + Parts[I] + u" does not exist");
            Instance = Sub;
        }
        const WideString& Last = Parts.back();
        if (const TPropInfo* Prop = GetPropInfo(Instance, Last)) {
            ReadPropValue(Instance, *Prop, PropPath);
        } else {
            // A name that is not published may still be a custom property. It is put in FPropName
            // and the instance is asked to define its properties; the matching DefineProperty call
            // reads the value and clears the name.
            FPropName = Last;
            DefinePropertiesOf(Instance, this);
            // Still set means that no definition took the name, so its value is unread and the
            // stream cannot be followed further.
            if (!FPropName.empty()) {
                FPropName.clear();
                throw EReadError(u"Property " + Last + u" does not exist");
            }
        }
    } catch (...) {
        // A leftover name would let a later DefineProperty call read a value that is not its own.
        FPropName.clear();
        // FPathPrefix is empty outside collections; inside one it names the item, as in
        // "Form1.Grid1.Columns[2].Width".
        Place(ComponentPath(FComponent != nullptr ? FComponent->Name() : WideString()) + u"." + FPathPrefix + PropPath);
    }
}

Int64 TReader::ReadOrdValue(const TPropInfo& Prop)
{
    const TTypeInfo& Type = *Prop.PropType;
    switch (Type.Kind) {
    case tkInteger:
        // An integer may be stored as one of the named constants of its type; a name the type does
        // not list is an error.
        if (NextValue() == vaIdent) {
            const WideString Ident = ReadIdent();
            for (const TIntegerIdent& Known : Type.IntegerIdents)
                if (SameName(Known.Name, Ident))
                    return Known.Value;
            InvalidPropertyValue();
        }
        return ReadInteger();
    case tkChar: {
        const AnsiString Text = ReadString();
        // A character is stored as a string and must be exactly one byte long; neither empty nor
        // longer text is accepted.
        if (Text.size() != 1)
            InvalidPropertyValue();
        return static_cast<Byte>(Text[0]);
    }
    case tkWChar: {
        const WideString Text = ReadWideString();
        if (Text.size() != 1)
            InvalidPropertyValue();
        return Text[0];
    }
    case tkEnumeration: {
        const int Value = GetEnumValue(Type, ReadIdent());
        if (Value < 0)
            InvalidPropertyValue();
        return Value;
    }
    case tkSet: {
        // Each element sets the bit of its ordinal, so elements 0 and 3 give 1 + 8 = 9. The mask
        // has 64 bits, hence the limit on Element, and a name unknown to the element type arrives
        // as -1.
        Int64 Mask = 0;
        for (const WideString& Name : ReadSet()) {
            const int Element = Type.CompType != nullptr ? GetEnumValue(*Type.CompType, Name) : -1;
            if (Element < 0 || Element >= 64)
                InvalidPropertyValue();
            Mask |= Int64(1) << Element;
        }
        return Mask;
    }
    default:
        return ReadInt64();
    }
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo& Prop, const WideString& PropPath)
{
    const auto ReadOnly = [&Prop]() { throw EReadError(u"Property " + Prop.Name + u" is read-only"); };
    switch (Prop.Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkInt64: {
        // The value is read before the setter is looked at, so a value of the wrong kind is
        // reported as such even on a read-only property.
        const Int64 Value = ReadOrdValue(Prop);
        if (!Prop.SetOrd)
            ReadOnly();
        Prop.SetOrd(Instance, Value);
        break;
    }
    case tkFloat: {
        const double Value = ReadFloat();
        if (!Prop.SetFloat)
            ReadOnly();
        Prop.SetFloat(Instance, Value);
        break;
    }
    case tkString: {
        const AnsiString Value = ReadString();
        if (!Prop.SetStr)
            ReadOnly();
        Prop.SetStr(Instance, Value);
        break;
    }
    case tkWString: {
        const WideString Value = ReadWideString();
        if (!Prop.SetWideStr)
            ReadOnly();
        Prop.SetWideStr(Instance, Value);
        break;
    }
    case tkClass:
        switch (NextValue()) {
        case vaNil:
            ReadValue();
            if (!Prop.SetObject)
                ReadOnly();
            Prop.SetObject(Instance, nullptr);
            break;
        case vaCollection: {
            ReadValue();
            // The items go into the collection the instance already has, so this needs a getter
            // and no setter.
            auto* Collection = Prop.GetObject ? dynamic_cast<TCollection*>(Prop.GetObject(Instance)) : nullptr;
            if (Collection == nullptr)
                InvalidPropertyValue();
            ReadCollection(Collection, PropPath);
            break;
        }
        case vaIdent: {
            // Checked now because ResolveFixups calls SetObject without a test.
            if (!Prop.SetObject)
                ReadOnly();
            // The lookup root and the path are recorded here, as both will have moved on when the
            // reference is resolved. The fixup keeps pointers to the instance and the property
            // description, so both must last until then.
            FFixups.push_back({Instance, &Prop, ReadIdent(), FLookupRoot,
                               ComponentPath(FComponent != nullptr ? FComponent->Name() : WideString()) + u"." +
                                   FPathPrefix + PropPath});
            break;
        }
        default:
            InvalidPropertyValue();
        }
        break;
    case tkMethod: {
        // A handler is kept as the root object and a method name; a nil value leaves Method empty,
        // which is passed to the setter too.
        TMethod Method;
        if (NextValue() == vaNil)
            ReadValue();
        else
            Method = {FRoot, ReadIdent()};
        if (!Prop.SetMethod)
            ReadOnly();
        Prop.SetMethod(Instance, Method);
        break;
    }
    }
}

void TReader::ReadCollection(TCollection* Collection, const WideString& PropPath)
{
    TNestingGuard Guard(FNesting);
    const WideString SavePrefix = FPathPrefix;
    // Paired with an EndUpdate on both the normal and the failing way out, so the collection is
    // not left in its updating state.
    Collection->BeginUpdate();
    try {
        // The stream holds the whole collection; "<>" empties one that the
        // ancestor filled.
        Collection->Clear();
        for (int Index = 0; !EndOfList(); ++Index) {
            TCollectionItem* Item = Collection->Add();
            ReadListBegin();
            // Added to the outer prefix, so a collection within an item reads
            // "Columns[0].Items[2]." in messages. It is put back after each item and on failure.
            FPathPrefix = SavePrefix + PropPath + u"[" + AsciiToWide(std::to_string(Index)) + u"].";
            while (!EndOfList())
                ReadProperty(Item);
            ReadListEnd();
            FPathPrefix = SavePrefix;
        }
        ReadListEnd();
    } catch (...) {
        FPathPrefix = SavePrefix;
        Collection->EndUpdate();
        throw;
    }
    Collection->EndUpdate();
}

// The nearest match wins: parts of the lookup root, parts of the root, the names of those two
// themselves, then global components. A frame's own Edit1 is thus preferred to the form's Edit1.
TComponent* TReader::FindReference(TComponent* LookupRoot, WideStringView Name) const
{
    // "Owner" is a fixed word for the lookup root and is tested first, so a component of that name
    // cannot be reached this way.
    if (SameName(Name, u"Owner"))
        return LookupRoot;
    const std::vector<WideString> Parts = SplitDotted(Name);
    TComponent* Found = LookupRoot->FindComponent(Parts[0]);
    if (Found == nullptr && FRoot != LookupRoot)
        Found = FRoot->FindComponent(Parts[0]);
    if (Found == nullptr && SameName(Parts[0], LookupRoot->Name()))
        Found = LookupRoot;
    if (Found == nullptr && SameName(Parts[0], FRoot->Name()))
        Found = FRoot;
    if (Found == nullptr)
        Found = FindGlobalComponent(Parts[0]);
    // Further parts are looked up inside the component found so far, so "Data1.Query1" finds Data1
    // and then its Query1. A missing part ends the walk with nullptr.
    for (std::size_t I = 1; Found != nullptr && I < Parts.size(); ++I)
        Found = Found->FindComponent(Parts[I]);
    return Found;
}

void TReader::ResolveFixups()
{
    // Moved out first, so the reader holds no pending references while setters run or when one of
    // them throws.
    const std::vector<TFixup> Fixups = std::move(FFixups);
    FFixups.clear();
    for (const TFixup& Fixup : Fixups) {
        try {
            TComponent* Target = FindReference(Fixup.LookupRoot, Fixup.Name);
            if (Target == nullptr)
                throw EReadError(u"Component " + Fixup.Name + u" not found");
            Fixup.Prop->SetObject(Fixup.Instance, Target);
        } catch (...) {
            // The path recorded with the reference is used because FComponent no longer points at
            // the component that held the property.
            Place(Fixup.Path);
        }
    }
}
