// Published properties and methods: what form streams, the text-form tools and
// data-aware controls reach by name at run time.
//
// Every persistent class describes itself once in a TClassInfo: its name, its
// parent's description, its published properties (name, type, getter, setter,
// default, stored flag) and its published methods (the handlers that form
// streams bind to events by name). The description is built on first use by
// the class's static StaticClassInfo() and returned by the virtual ClassInfo(),
// so an object is always described by its most derived described class.
//
// Invariants:
//  - A class's property list holds its ancestors' properties first, in the
//    order they were declared; a property redeclared by a descendant (to change
//    its default, say) takes the ancestor's place.
//  - Property, method and enumeration names compare without regard to case.
//  - An event holds its handler as a std::function. A handler bound by name
//    (from a form stream or BindMethod) remembers that name and the object it
//    belongs to, so it can be written back; a handler set in code has no name.
#pragma once

#include "SysUtils.h"

#include <any>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

class TObject;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TClassInfo;

// Raised for a property or method that does not exist or cannot take a value.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
};

enum TTypeKind {
    tkInteger,
    tkChar,        // a byte character
    tkEnumeration, // Boolean is one, with the names False and True
    tkFloat,
    tkString,      // AnsiString
    tkSet,         // a bit mask: bit n holds the element of ordinal value n
    tkClass,
    tkMethod,      // an event
    tkWChar,
    tkWString,
    tkInt64,
};

enum TFloatType { ftSingle, ftDouble, ftExtended };

// A named value of an integer type (colours and cursors have them).
struct TIntegerIdent {
    WideString Name;
    Int64 Value;
};

struct TTypeInfo {
    TTypeKind Kind = tkInteger;
    WideString Name = {};
    std::vector<WideString> EnumNames = {};        // enumerations: names by ordinal from 0
    std::vector<TIntegerIdent> IntegerIdents = {}; // integers: values written by name
    const TTypeInfo* CompType = nullptr;      // sets: the element enumeration
    TFloatType FloatType = ftExtended;        // floats; TDateTime is a double named "TDateTime"
    const TClassInfo& (*ClassType)() = nullptr; // classes: the class's StaticClassInfo
    const std::type_info* Signature = nullptr;  // events: the handler's function type
};

const TTypeInfo& TypeInfoInteger();
const TTypeInfo& TypeInfoBoolean();
const TTypeInfo& TypeInfoChar();
const TTypeInfo& TypeInfoWideChar();
const TTypeInfo& TypeInfoInt64();
const TTypeInfo& TypeInfoSingle();
const TTypeInfo& TypeInfoDouble();
const TTypeInfo& TypeInfoDateTime();
const TTypeInfo& TypeInfoAnsiString();
const TTypeInfo& TypeInfoWideString();

TTypeInfo EnumTypeInfo(WideString Name, std::vector<WideString> Names);
TTypeInfo SetTypeInfo(WideString Name, const TTypeInfo& Element);
TTypeInfo IntegerTypeInfo(WideString Name, std::vector<TIntegerIdent> Idents);

template <class C>
const TTypeInfo& ClassTypeInfo()
{
    static const TTypeInfo Info{.Kind = tkClass, .Name = C::StaticClassInfo().Name(), .ClassType = &C::StaticClassInfo};
    return Info;
}

template <class Sig>
const TTypeInfo& MethodTypeInfo()
{
    static const TTypeInfo Info{.Kind = tkMethod, .Signature = &typeid(Sig)};
    return Info;
}

// The name of an enumeration's value, empty when out of range.
WideString GetEnumName(const TTypeInfo& Type, Int64 Value);
// The value of an enumeration's name, -1 when it has none.
int GetEnumValue(const TTypeInfo& Type, WideStringView Name);

// An event's handler as form streams see it: the object it belongs to and the
// name of its published method. An empty name means no streamable handler.
struct TMethod {
    TObject* Data = nullptr;
    WideString Name;
};

// The callable stored in an event when a handler is bound by name.
template <class Sig>
struct TBoundMethod;

template <class R, class... A>
struct TBoundMethod<R(A...)> {
    TObject* Data;
    WideString Name;
    std::function<R(A...)> Call;
    R operator()(A... Args) const { return Call(std::forward<A>(Args)...); }
};

// The published method Method.Name of Method.Data as a std::function of type
// Sig inside a std::any; raises EPropertyError when there is no such method or
// it takes other parameters.
std::any FindPublishedMethod(const TMethod& Method, const std::type_info& Sig);

// Binds an event to the published method Method.Name of Method.Data.
template <class Sig>
std::function<Sig> BindMethod(const TMethod& Method)
{
    auto Call = std::any_cast<std::function<Sig>>(FindPublishedMethod(Method, typeid(Sig)));
    return TBoundMethod<Sig>{Method.Data, Method.Name, std::move(Call)};
}

// No declared default: an ordinal property is then always written.
inline constexpr Int64 NoDefault = INT64_MIN;

struct TPropInfo {
    WideString Name;
    const TTypeInfo* PropType = nullptr;
    Int64 Default = NoDefault;
    // Empty: always stored.
    std::function<bool(TPersistent*)> IsStored;

    // Accessors of the property's kind; a missing setter means read-only.
    std::function<Int64(TPersistent*)> GetOrd; // integer, char, enumeration, set, wide char, Int64
    std::function<void(TPersistent*, Int64)> SetOrd;
    std::function<double(TPersistent*)> GetFloat;
    std::function<void(TPersistent*, double)> SetFloat;
    std::function<AnsiString(TPersistent*)> GetStr;
    std::function<void(TPersistent*, const AnsiString&)> SetStr;
    std::function<WideString(TPersistent*)> GetWideStr;
    std::function<void(TPersistent*, const WideString&)> SetWideStr;
    std::function<TObject*(TPersistent*)> GetObject;
    // Raises EPropertyError for an object of the wrong class.
    std::function<void(TPersistent*, TObject*)> SetObject;
    std::function<TMethod(TPersistent*)> GetMethod;
    // Raises EPropertyError for a method that does not exist or does not fit.
    std::function<void(TPersistent*, const TMethod&)> SetMethod;

    TTypeKind Kind() const { return PropType->Kind; }
    bool HasGetter() const;
    bool HasSetter() const;
};

// A published method: its name, its function type and how to bind it to an
// instance (giving a std::function of that type inside a std::any).
struct TMethodInfo {
    WideString Name;
    const std::type_info* Signature;
    std::function<std::any(TObject* Instance)> Bind;
};

// A published field: a member of a form (or any owner) that holds the owned
// component of the same name, set when that component gets the name and
// cleared when it loses it.
struct TFieldInfo {
    WideString Name;
    // Raises EPropertyError when Value is not of the field's class.
    std::function<void(TObject* Instance, TComponent* Value)> Set;
};

class TClassInfo {
public:
    TClassInfo(TClassInfo&&) = default;
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const WideString& Name() const { return FName; }
    const TClassInfo* Parent() const { return FParent; }
    // Ancestors' properties first; see the invariants above.
    const std::vector<const TPropInfo*>& Properties() const { return FProperties; }
    const TPropInfo* FindProperty(WideStringView Name) const;
    // The class's own published methods, then its ancestors'.
    const TMethodInfo* FindMethod(WideStringView Name) const;
    // The class's own published fields, then its ancestors'.
    const TFieldInfo* FindField(WideStringView Name) const;
    bool InheritsFrom(const TClassInfo& Ancestor) const;

    // Whether the class can be made from its name (it is a component class
    // with a constructor taking the owner) and making it.
    bool IsComponentClass() const { return static_cast<bool>(FCreateComponent); }
    TComponent* CreateComponent(TComponent* Owner) const { return FCreateComponent(Owner); }
    // The same for collection items, made inside their collection.
    bool IsItemClass() const { return static_cast<bool>(FCreateItem); }
    TCollectionItem* CreateItem(TCollection* Collection) const { return FCreateItem(Collection); }

private:
    TClassInfo(WideString Name, const TClassInfo* Parent) : FName(std::move(Name)), FParent(Parent) {}
    void AddProperty(TPropInfo Prop);
    void Complete();

    template <class T>
    friend class TClassInfoBuilder;

    WideString FName;
    const TClassInfo* FParent;
    std::vector<TPropInfo> FOwnProperties;
    std::vector<const TPropInfo*> FProperties;
    std::vector<TMethodInfo> FMethods;
    std::vector<TFieldInfo> FFields;
    std::function<TComponent*(TComponent*)> FCreateComponent;
    std::function<TCollectionItem*(TCollection*)> FCreateItem;
};

const TPropInfo* GetPropInfo(TPersistent* Instance, WideStringView Name);
// The property's stored flag for this instance.
bool IsStoredProp(TPersistent* Instance, const TPropInfo& Prop);

// Describes the class T, derived from the class that Parent describes:
//
//   const TClassInfo& TMyButton::StaticClassInfo()
//   {
//       static const TClassInfo Info = TClassInfoBuilder<TMyButton>(u"TMyButton", &TComponent::StaticClassInfo())
//           .Property(u"Caption", TypeInfoWideString(), &TMyButton::Caption, &TMyButton::SetCaption)
//           .Property(u"Left", TypeInfoInteger(), &TMyButton::FLeft, &TMyButton::FLeft).Default(0)
//           .Event(u"OnClick", &TMyButton::OnClick)
//           .Build();
//       return Info;
//   }
//
// A getter is a const member function or a data member; a setter a member
// function, a data member or nullptr (read-only: sub-objects such as a font).
template <class T>
class TClassInfoBuilder {
public:
    TClassInfoBuilder(WideString Name, const TClassInfo* Parent) : FInfo(std::move(Name), Parent) {}

    template <class Getter, class Setter>
    TClassInfoBuilder& Property(WideString Name, const TTypeInfo& Type, Getter Get, Setter Set)
    {
        using V = std::remove_cvref_t<std::invoke_result_t<Getter, T&>>;
        TPropInfo Prop;
        Prop.Name = std::move(Name);
        Prop.PropType = &Type;
        const auto Self = [](TPersistent* Instance) -> T& { return static_cast<T&>(*Instance); };
        if constexpr (std::is_floating_point_v<V>) {
            Prop.GetFloat = [Get, Self](TPersistent* I) { return static_cast<double>(std::invoke(Get, Self(I))); };
            if constexpr (!std::is_null_pointer_v<Setter>)
                Prop.SetFloat = [Set, Self](TPersistent* I, double Value) { Assign(Set, Self(I), static_cast<V>(Value)); };
        } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
            Prop.GetOrd = [Get, Self](TPersistent* I) { return static_cast<Int64>(std::invoke(Get, Self(I))); };
            if constexpr (!std::is_null_pointer_v<Setter>)
                Prop.SetOrd = [Set, Self](TPersistent* I, Int64 Value) { Assign(Set, Self(I), static_cast<V>(Value)); };
        } else if constexpr (std::is_same_v<V, AnsiString>) {
            Prop.GetStr = [Get, Self](TPersistent* I) { return AnsiString(std::invoke(Get, Self(I))); };
            if constexpr (!std::is_null_pointer_v<Setter>)
                Prop.SetStr = [Set, Self](TPersistent* I, const AnsiString& Value) { Assign(Set, Self(I), Value); };
        } else if constexpr (std::is_same_v<V, WideString>) {
            Prop.GetWideStr = [Get, Self](TPersistent* I) { return WideString(std::invoke(Get, Self(I))); };
            if constexpr (!std::is_null_pointer_v<Setter>)
                Prop.SetWideStr = [Set, Self](TPersistent* I, const WideString& Value) { Assign(Set, Self(I), Value); };
        } else {
            static_assert(std::is_pointer_v<V>, "a published property holds a number, a text or an object");
            using Target = std::remove_pointer_t<V>;
            Prop.GetObject = [Get, Self](TPersistent* I) -> TObject* { return std::invoke(Get, Self(I)); };
            if constexpr (!std::is_null_pointer_v<Setter>)
                Prop.SetObject = [Set, Self](TPersistent* I, TObject* Value) {
                    auto* Typed = dynamic_cast<Target*>(Value);
                    if (Value != nullptr && Typed == nullptr)
                        throw EPropertyError(u"Invalid property value");
                    Assign(Set, Self(I), Typed);
                };
        }
        FInfo.AddProperty(std::move(Prop));
        return *this;
    }

    // The declared default of the last ordinal property added.
    TClassInfoBuilder& Default(Int64 Value)
    {
        FInfo.FOwnProperties.back().Default = Value;
        return *this;
    }

    TClassInfoBuilder& Stored(bool Value)
    {
        FInfo.FOwnProperties.back().IsStored = [Value](TPersistent*) { return Value; };
        return *this;
    }

    TClassInfoBuilder& Stored(bool (T::*IsStored)() const)
    {
        FInfo.FOwnProperties.back().IsStored = [IsStored](TPersistent* I) { return (static_cast<T&>(*I).*IsStored)(); };
        return *this;
    }

    template <class Sig>
    TClassInfoBuilder& Event(WideString Name, std::function<Sig> T::*Field)
    {
        TPropInfo Prop;
        Prop.Name = std::move(Name);
        Prop.PropType = &MethodTypeInfo<Sig>();
        Prop.GetMethod = [Field](TPersistent* I) -> TMethod {
            const auto& Handler = static_cast<T&>(*I).*Field;
            if (const auto* Bound = Handler.template target<TBoundMethod<Sig>>())
                return {Bound->Data, Bound->Name};
            return {};
        };
        Prop.SetMethod = [Field](TPersistent* I, const TMethod& Method) {
            auto& Handler = static_cast<T&>(*I).*Field;
            if (Method.Name.empty())
                Handler = nullptr;
            else
                Handler = BindMethod<Sig>(Method);
        };
        FInfo.AddProperty(std::move(Prop));
        return *this;
    }

    template <class R, class... A>
    TClassInfoBuilder& Method(WideString Name, R (T::*Function)(A...))
    {
        FInfo.FMethods.push_back({std::move(Name), &typeid(R(A...)), [Function](TObject* Instance) -> std::any {
                                      T* Self = static_cast<T*>(Instance);
                                      return std::function<R(A...)>(
                                          [Self, Function](A... Args) { return (Self->*Function)(std::forward<A>(Args)...); });
                                  }});
        return *this;
    }

    template <class C>
    TClassInfoBuilder& Field(WideString Name, C* T::*Member)
    {
        FInfo.FFields.push_back({Name, [Member, Name](TObject* Instance, TComponent* Value) {
                                     C* Typed = dynamic_cast<C*>(Value);
                                     if (Value != nullptr && Typed == nullptr)
                                         throw EPropertyError(u"Field " + Name + u" cannot hold that component's class");
                                     static_cast<T*>(Instance)->*Member = Typed;
                                 }});
        return *this;
    }

    TClassInfo Build()
    {
        if constexpr (std::is_constructible_v<T, TComponent*> && !std::is_abstract_v<T>)
            FInfo.FCreateComponent = [](TComponent* Owner) -> TComponent* { return new T(Owner); };
        if constexpr (std::is_constructible_v<T, TCollection*> && !std::is_abstract_v<T>)
            FInfo.FCreateItem = [](TCollection* Collection) -> TCollectionItem* { return new T(Collection); };
        FInfo.Complete();
        return std::move(FInfo);
    }

private:
    template <class Setter, class V>
    static void Assign(Setter Set, T& Instance, V&& Value)
    {
        if constexpr (std::is_member_object_pointer_v<Setter>)
            Instance.*Set = std::forward<V>(Value);
        else
            std::invoke(Set, Instance, std::forward<V>(Value));
    }

    TClassInfo FInfo;
};
