/*
 * Defines the extra stream properties that carry wide texts, lists and characters, for reading and
 * writing alike. OrvPersistent_AfterInherited_DefineProperties walks an instance's published
 * properties and hands the wide ones to a filer, while string lists define their own set. A
 * property defined with a nullptr writer and false is read only; otherwise the last argument
 * decides whether it is written. The filers are locals that the handlers point to, so a handler
 * must run before DefineProperty returns, not later.
 */
#include "OrvFormStreaming.h"

#include "OrvClasses.h"
#include "OrvSystem.h"
#include "Reader.h"
#include "Writer.h"

#include <vector>

namespace {
// A text that UTF-8 would store byte for byte as its own characters: nothing
// above U+007F.
bool IsPlain(WideStringView S)
{
    return IsPlainAscii(S);
}

bool IsByteString(TValueType Value)
{
    return Value == vaString || Value == vaLString;
}

// Byte strings carry no encoding of their own and go through the conversion code page; other kinds
// are left to ReadWideString.
WideString ReadAnyString(TReader* Reader)
{
    if (IsByteString(Reader->NextValue()))
        return StringToWideStringEx(Reader->ReadString(), ConversionCodePage());
    return Reader->ReadWideString();
}

// The value of the ancestor's property of the same name, when it has one.
const TPropInfo* AncestorProp(TFiler* Filer, const TPropInfo& Prop)
{
    // The lookup is by name because the ancestor's class need not be the instance's; nullptr means
    // there is nothing to compare with.
    TPersistent* Ancestor = Filer->Ancestor();
    return Ancestor != nullptr ? Ancestor->ClassInfo().FindProperty(Prop.Name) : nullptr;
}
} // namespace

void TOrvStrings::DefineProperties(TFiler* Filer)
{
    bool HasData;
    // With an ancestor the difference counts, not the content: a list emptied against a filled
    // ancestor is still written, as an empty list, or reading would keep the inherited lines.
    if (Filer->Ancestor() != nullptr) {
        auto* Ancestor = dynamic_cast<TOrvStrings*>(Filer->Ancestor());
        HasData = Ancestor == nullptr || !Equals(Ancestor);
    } else {
        HasData = Count() > 0;
    }
    bool AllPlain = true;
    for (int I = 0; I < Count() && AllPlain; ++I)
        AllPlain = IsPlain(Strings(I));

    // "Strings" and "WideStrings": one text, or a list of texts of either kind.
    const TReaderProc ReadStrings = [this](TReader* Reader) {
        // The next value's type is only peeked at, so the branch taken still reads the whole
        // value. A single text such as a, CR LF, b goes through SetTextStr and becomes two lines.
        const TValueType Next = Reader->NextValue();
        if (IsByteString(Next)) {
            SetTextStr(StringToWideStringEx(Reader->ReadString(), ConversionCodePage()));
        } else if (Next == vaWString || Next == vaUTF8String) {
            SetTextStr(Reader->ReadWideString());
        } else {
            Reader->ReadListBegin();
            TUpdateGuard<TOrvStrings> Update(this);
            Clear();
            while (!Reader->EndOfList())
                Add(ReadAnyString(Reader));
            Reader->ReadListEnd();
        }
    };
    Filer->DefineProperty(u"Strings", ReadStrings, nullptr, false);
    Filer->DefineProperty(
        u"WideStrings", ReadStrings,
        [this](TWriter* Writer) {
            Writer->WriteListBegin();
            for (int I = 0; I < Count(); ++I)
                Writer->WriteWideString(Strings(I));
            Writer->WriteListEnd();
        },
        HasData);
    Filer->DefineProperty(
        u"WideStringsW",
        [this](TReader* Reader) {
            // The list is read to its end before the count is looked at: returning earlier would
            // leave the reader in the middle of the value. If this form comes first in the stream,
            // a later WideStrings replaces it, since that handler clears the list.
            std::vector<WideString> Lines;
            Reader->ReadListBegin();
            while (!Reader->EndOfList())
                Lines.push_back(UTF8ToWideString(Reader->ReadString()));
            Reader->ReadListEnd();
            // The older form of the same list: only when nothing newer filled it.
            if (Count() != 0)
                return;
            TUpdateGuard<TOrvStrings> Update(this);
            Clear();
            for (const WideString& Line : Lines)
                Add(Line);
        },
        nullptr, false);
    Filer->DefineProperty(
        u"WideStrings_UTF7", [](TReader* Reader) { Reader->SkipValue(); },
        [this](TWriter* Writer) {
            // Plain lines are written too, so the companion is a full copy of the list: x and
            // U+00FC give 'x' and '+APw'.
            Writer->WriteListBegin();
            for (int I = 0; I < Count(); ++I)
                Writer->WriteString(WideStringToUTF7(Strings(I)));
            Writer->WriteListEnd();
        },
        HasData && !AllPlain);
}

void OrvPersistent_AfterInherited_DefineProperties(TFiler* Filer, TPersistent* Instance)
{
    TOrvWideStringPropertyFiler WideStringFiler;
    TOrvWideCharPropertyFiler WideCharFiler;
    for (const TPropInfo* Prop : Instance->ClassInfo().Properties()) {
        if (Prop->Kind() == tkWString)
            WideStringFiler.DefineProperties(Filer, Instance, *Prop);
        else if (Prop->Kind() == tkWChar)
            WideCharFiler.DefineProperties(Filer, Instance, *Prop);
    }
}

void TOrvWideStringPropertyFiler::DefineProperties(TFiler* Filer, TPersistent* Instance, const TPropInfo& Prop)
{
    // Both fields must be set before HasData is evaluated below, and the writing handler reads
    // them too.
    FInstance = Instance;
    FPropInfo = &Prop;
    const TReaderProc Drop = [](TReader* Reader) { Reader->SkipValue(); };
    Filer->DefineProperty(Prop.Name + u"W", Drop, nullptr, false);
    Filer->DefineProperty(
        Prop.Name + u"_UTF7", Drop,
        [this](TWriter* Writer) { Writer->WriteString(WideStringToUTF7(FPropInfo->GetWideStr(FInstance))); },
        HasData(Filer));
}

bool TOrvWideStringPropertyFiler::HasData(TFiler* Filer) const
{
    if (dynamic_cast<TWriter*>(Filer) == nullptr || !FPropInfo->GetWideStr || !IsStoredProp(FInstance, *FPropInfo))
        return false;
    const WideString Value = FPropInfo->GetWideStr(FInstance);
    if (const TPropInfo* Inherited = AncestorProp(Filer, *FPropInfo);
        Inherited != nullptr && Inherited->GetWideStr && Inherited->GetWideStr(Filer->Ancestor()) == Value)
        return false;
    // U+00FC gets a companion; x or an empty text does not, even where the ancestor's text
    // differs.
    return !Value.empty() && !IsPlain(Value);
}

void TOrvWideCharPropertyFiler::DefineProperties(TFiler* Filer, TPersistent* Instance, const TPropInfo& Prop)
{
    FInstance = Instance;
    FPropInfo = &Prop;
    Filer->DefineProperty(
        Prop.Name + u"W", [this](TReader* Reader) { ReadData(Reader); },
        [this](TWriter* Writer) {
            Writer->WriteWideString(WideString(1, static_cast<WideChar>(FPropInfo->GetOrd(FInstance))));
        },
        HasData(Filer));
    Filer->DefineProperty(Prop.Name + u"_UTF7", [](TReader* Reader) { Reader->SkipValue(); }, nullptr, false);
}

bool TOrvWideCharPropertyFiler::HasData(TFiler* Filer) const
{
    auto* Writer = dynamic_cast<TWriter*>(Filer);
    if (Writer == nullptr || !FPropInfo->GetOrd || !IsStoredProp(FInstance, *FPropInfo))
        return false;
    const Int64 Value = FPropInfo->GetOrd(FInstance);
    if (const TPropInfo* Inherited = AncestorProp(Filer, *FPropInfo);
        Inherited != nullptr && Inherited->GetOrd && Inherited->GetOrd(Filer->Ancestor()) == Value)
        return false;
    // There is no test for plain ASCII here: a stored x that differs from its default gets its
    // companion as well.
    return !IsDefaultOrdProp(FInstance, *FPropInfo, Filer->Ancestor());
}

void TOrvWideCharPropertyFiler::ReadData(TReader* Reader)
{
    const TValueType Next = Reader->NextValue();
    if (!IsByteString(Next) && Next != vaWString && Next != vaUTF8String)
        throw EReadError(u"Invalid property value");
    const WideString Text = ReadAnyString(Reader);
    // Counted in UTF-16 units, so a character beyond U+FFFF, being a surrogate pair, is refused as
    // well.
    if (Text.size() > 1)
        throw EReadError(u"Invalid property value");
    if (!FPropInfo->SetOrd)
        throw EReadError(u"Invalid property value");
    // An empty text sets the character to 0.
    FPropInfo->SetOrd(FInstance, Text.empty() ? 0 : Text[0]);
}
