/*
 * Keeps one process-wide list of class descriptions, searched by name under a mutex. Only pointers
 * are stored, so a registered TClassInfo must outlive its use here.
 */
#include "ClassRegistry.h"

#include "Identifiers.h"

#include <mutex>
#include <vector>

namespace {
struct TRegistry {
    std::mutex Lock;
    std::vector<const TClassInfo*> Classes;
};

TRegistry& Registry()
{
    // Built on first call, so registering from another file's static initialiser works too.
    static TRegistry Instance;
    return Instance;
}

// The caller must hold the registry's lock while this walks the list.
const TClassInfo* Lookup(const std::vector<const TClassInfo*>& Classes, WideStringView ClassName)
{
    for (const TClassInfo* Class : Classes)
        if (SameName(Class->Name(), ClassName))
            return Class;
    return nullptr;
}
} // namespace

void RegisterClass(const TClassInfo& Class)
{
    TRegistry& R = Registry();
    // Search and insertion share one lock, so two threads cannot both add the same name.
    std::lock_guard Guard(R.Lock);
    const TClassInfo* Known = Lookup(R.Classes, Class.Name());
    if (Known == &Class)
        return;
    if (Known != nullptr)
        throw EFilerError(u"A class named " + Class.Name() + u" already exists");
    R.Classes.push_back(&Class);
}

void RegisterClasses(std::initializer_list<const TClassInfo*> Classes)
{
    // When one class is refused, those before it stay registered.
    for (const TClassInfo* Class : Classes)
        RegisterClass(*Class);
}

const TClassInfo* GetClass(WideStringView ClassName)
{
    TRegistry& R = Registry();
    std::lock_guard Guard(R.Lock);
    return Lookup(R.Classes, ClassName);
}

const TClassInfo& FindClass(WideStringView ClassName)
{
    const TClassInfo* Class = GetClass(ClassName);
    if (Class == nullptr)
        throw EClassNotFound(u"Class " + WideString(ClassName) + u" not found");
    return *Class;
}
