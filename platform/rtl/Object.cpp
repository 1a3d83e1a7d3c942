/*
 * Carries out the deletion order of the root class and derives an object's class name from its
 * run-time type.
 */
#include "Object.h"

#include "UnicodeText.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

TObject::~TObject() = default;

void TObject::operator delete(TObject* Instance, std::destroying_delete_t)
{
    // The whole object's address: with several bases, TObject need not start it.
    void* Whole = dynamic_cast<void*>(Instance);
    Instance->BeforeDestruction();
    // A destroying delete gets the object still alive, so it must run the destructor itself before
    // it frees the memory.
    Instance->~TObject();
    ::operator delete(Whole);
}

void* TObject::operator new(std::size_t Size)
{
    return ::operator new(Size);
}

void TObject::operator delete(void* Memory) noexcept
{
    ::operator delete(Memory);
}

void TObject::BeforeDestruction()
{
}

WideString TObject::ClassName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free; if it fails, the mangled
    // name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const auto scope = name.rfind("::");
    if (scope != std::string::npos)
        name.erase(0, scope + 2);
    return AsciiToWide(name);
}
