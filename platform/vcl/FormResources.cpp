/*
 * Climbs from the instance's class to the root ancestor and loads the resources on the way back
 * down, so an ancestor's components exist before a descendant's resource changes them. The bytes
 * of a resource are copied into a memory stream, rewound and read as one root component.
 */
#include "FormResources.h"

#include "Reader.h"
#include "Resources.h"

#include <vector>

namespace {
// Reads the resource into Instance; false when the module has no such resource.
bool ReadResource(WideStringView ResName, TComponent*& Instance)
{
    const HINSTANCE Module = FindResourceHInstance(HInstance);
    const HRSRC Info = FindResourceW(Module, TResourceId(ResName), TResourceId(RT_RCDATA));
    if (Info == nullptr)
        return false;
    const auto* Data = static_cast<const Byte*>(LockResource(LoadResource(Module, Info)));
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, static_cast<int>(SizeofResource(Module, Info)));
    Stream.SetPosition(0);
    TReader Reader(&Stream);
    Instance = Reader.ReadRootComponent(Instance);
    return true;
}

bool InitComponent(TComponent* Instance, const TClassInfo* Class, const TClassInfo& RootAncestor)
{
    // Classes are compared by descriptor address. A RootAncestor outside the chain is never met,
    // and the climb then ends at TComponent.
    if (Class == nullptr || Class == &RootAncestor || Class == &TComponent::StaticClassInfo())
        return false;
    bool Found = InitComponent(Instance, Class->Parent(), RootAncestor);
    TComponent* Target = Instance;
    // ReadResource must stand first: with Found in front, a loaded ancestor would skip this
    // class's own resource.
    return ReadResource(Class->Name(), Target) || Found;
}
} // namespace

bool InitInheritedComponent(TComponent* Instance, const TClassInfo& RootAncestor)
{
    // A class that does not override ClassInfo answers with its parent's, and its own resource
    // would be left out silently.
    if (Instance->ClassInfo().Name() != Instance->ClassName())
        throw EComponentError(u"Class " + Instance->ClassName() + u" does not describe itself");
    return InitComponent(Instance, &Instance->ClassInfo(), RootAncestor);
}

TComponent* ReadComponentRes(WideStringView ResName, TComponent* Instance)
{
    if (!ReadResource(ResName, Instance))
        throw EResNotFound(u"Resource " + WideString(ResName) + u" not found");
    return Instance;
}
