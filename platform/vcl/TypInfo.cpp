/*
 * Describes property types and finds a class's published members by name at run time. The
 * parameterless TypeInfo functions each return one static description built on first use, while
 * the builders taking a name return a new one by value. Properties are added to a class first and
 * then merged with the parent's by Complete, so FindProperty searches one flat list. Methods and
 * fields are not merged; their lookups climb the parent chain on each call.
 */
#include "TypInfo.h"

#include "Identifiers.h"
#include "Persistent.h"

namespace {
TTypeInfo FloatType(const char16_t* Name, TFloatType Type)
{
    return TTypeInfo{.Kind = tkFloat, .Name = Name, .FloatType = Type};
}
} // namespace

const TTypeInfo& TypeInfoInteger()
{
    static const TTypeInfo Info{.Kind = tkInteger, .Name = u"Integer"};
    return Info;
}

const TTypeInfo& TypeInfoBoolean()
{
    static const TTypeInfo Info = EnumTypeInfo(u"Boolean", {u"False", u"True"});
    return Info;
}

const TTypeInfo& TypeInfoChar()
{
    static const TTypeInfo Info{.Kind = tkChar, .Name = u"Char"};
    return Info;
}

const TTypeInfo& TypeInfoWideChar()
{
    static const TTypeInfo Info{.Kind = tkWChar, .Name = u"WideChar"};
    return Info;
}

const TTypeInfo& TypeInfoInt64()
{
    static const TTypeInfo Info{.Kind = tkInt64, .Name = u"Int64"};
    return Info;
}

const TTypeInfo& TypeInfoSingle()
{
    static const TTypeInfo Info = FloatType(u"Single", ftSingle);
    return Info;
}

const TTypeInfo& TypeInfoDouble()
{
    static const TTypeInfo Info = FloatType(u"Double", ftDouble);
    return Info;
}

const TTypeInfo& TypeInfoDateTime()
{
    // Shares ftDouble with Double, so only the name tells the two apart.
    static const TTypeInfo Info = FloatType(u"TDateTime", ftDouble);
    return Info;
}

const TTypeInfo& TypeInfoAnsiString()
{
    static const TTypeInfo Info{.Kind = tkString, .Name = u"AnsiString"};
    return Info;
}

const TTypeInfo& TypeInfoWideString()
{
    static const TTypeInfo Info{.Kind = tkWString, .Name = u"WideString"};
    return Info;
}

// A name's position is its ordinal value: in Boolean, False is 0 and True is 1.
TTypeInfo EnumTypeInfo(WideString Name, std::vector<WideString> Names)
{
    return TTypeInfo{.Kind = tkEnumeration, .Name = std::move(Name), .EnumNames = std::move(Names)};
}

TTypeInfo SetTypeInfo(WideString Name, const TTypeInfo& Element)
{
    // Keeps only the address of Element, which must outlive the result; a temporary would leave it
    // dangling.
    return TTypeInfo{.Kind = tkSet, .Name = std::move(Name), .CompType = &Element};
}

TTypeInfo IntegerTypeInfo(WideString Name, std::vector<TIntegerIdent> Idents)
{
    return TTypeInfo{.Kind = tkInteger, .Name = std::move(Name), .IntegerIdents = std::move(Idents)};
}

WideString GetEnumName(const TTypeInfo& Type, Int64 Value)
{
    // For Boolean, 1 gives "True" while 2 and -1 give an empty string. A type without names gives
    // an empty string for every value.
    if (Value < 0 || Value >= static_cast<Int64>(Type.EnumNames.size()))
        return {};
    return Type.EnumNames[static_cast<std::size_t>(Value)];
}

int GetEnumValue(const TTypeInfo& Type, WideStringView Name)
{
    for (std::size_t I = 0; I < Type.EnumNames.size(); ++I)
        if (SameName(Type.EnumNames[I], Name))
            return static_cast<int>(I);
    return -1;
}

std::any FindPublishedMethod(const TMethod& Method, const std::type_info& Sig)
{
    // The cast yields null for null Data and for an object that is not a TPersistent; both end in
    // the same "not found" error as an unknown name.
    const auto* Owner = dynamic_cast<const TPersistent*>(Method.Data);
    const TMethodInfo* Info = Owner != nullptr ? Owner->ClassInfo().FindMethod(Method.Name) : nullptr;
    if (Info == nullptr)
        throw EPropertyError(u"Method " + Method.Name + u" not found");
    // The types must match exactly. Checking before Bind reports a mismatch with the method's name
    // and not later, when the std::any is unpacked.
    if (*Info->Signature != Sig)
        throw EPropertyError(u"Method " + Method.Name + u" does not take the event's parameters");
    return Info->Bind(Method.Data);
}

bool TPropInfo::HasGetter() const
{
    return GetOrd || GetFloat || GetStr || GetWideStr || GetObject || GetMethod;
}

bool TPropInfo::HasSetter() const
{
    return SetOrd || SetFloat || SetStr || SetWideStr || SetObject || SetMethod;
}

void TClassInfo::AddProperty(TPropInfo Prop)
{
    FOwnProperties.push_back(std::move(Prop));
}

// Requires the parent to be completed already, since its list is copied as it stands. A parent
// list of A, B with own properties B, C gives A, own B, C: a redeclared property keeps its
// inherited place. The list points into FOwnProperties, so those entries must not move afterwards,
// and a property added later is not in it.
void TClassInfo::Complete()
{
    if (FParent != nullptr)
        FProperties = FParent->FProperties;
    for (const TPropInfo& Prop : FOwnProperties) {
        bool Redeclared = false;
        // The reference to the pointer lets the assignment replace the entry in this class's list;
        // the parent's own list is untouched.
        for (const TPropInfo*& Inherited : FProperties)
            if (SameName(Inherited->Name, Prop.Name)) {
                Inherited = &Prop;
                Redeclared = true;
            }
        if (!Redeclared)
            FProperties.push_back(&Prop);
    }
}

const TPropInfo* TClassInfo::FindProperty(WideStringView Name) const
{
    for (const TPropInfo* Prop : FProperties)
        if (SameName(Prop->Name, Name))
            return Prop;
    return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(WideStringView Name) const
{
    // Starts at the class itself, so a redeclared method hides the ancestor's.
    for (const TClassInfo* Class = this; Class != nullptr; Class = Class->FParent)
        for (const TMethodInfo& Method : Class->FMethods)
            if (SameName(Method.Name, Name))
                return &Method;
    return nullptr;
}

const TFieldInfo* TClassInfo::FindField(WideStringView Name) const
{
    for (const TClassInfo* Class = this; Class != nullptr; Class = Class->FParent)
        for (const TFieldInfo& Field : Class->FFields)
            if (SameName(Field.Name, Name))
                return &Field;
    return nullptr;
}

// A class counts as inheriting from itself. Descriptions are compared by address, so a copy of one
// would not match.
bool TClassInfo::InheritsFrom(const TClassInfo& Ancestor) const
{
    for (const TClassInfo* Class = this; Class != nullptr; Class = Class->FParent)
        if (Class == &Ancestor)
            return true;
    return false;
}

// Uses the instance's run-time class, so properties added by a descendant are found too. Instance
// must not be null; an unknown name gives nullptr.
const TPropInfo* GetPropInfo(TPersistent* Instance, WideStringView Name)
{
    return Instance->ClassInfo().FindProperty(Name);
}

bool IsStoredProp(TPersistent* Instance, const TPropInfo& Prop)
{
    // A property without an IsStored function counts as stored; the test also keeps an empty one
    // from being called.
    return !Prop.IsStored || Prop.IsStored(Instance);
}
