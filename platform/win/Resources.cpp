/*
 * Keeps, for each module handle, a map from type and name to bytes, and answers lookups from it.
 * The functions that register, list or find take the registry's lock first and then reach a module
 * through ContentsOf, which relies on that lock. FindResourceW returns a pointer to the stored
 * entry, and LoadResource and SizeofResource read it later without the lock, so the entry must not
 * be replaced or its module freed in between. Strings travel the same way: sixteen are packed into
 * one block, stored as an ordinary resource, and unpacked again for each load or change.
 */
#include "Resources.h"

#include "ModuleNames.h"
#include "UnicodeText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

// A module handle is the address of one of these; what the module holds lives
// in the registry below, so the program's own handle needs no construction.
struct HINSTANCE__ {
    int Unused;
};

// Readers go through Data alone, which views either the registrant's bytes or this entry's own
// Owned. Entries are therefore moved as pointers, never copied once Owned is filled: a copy's Data
// would still view the first entry's bytes.
struct HRSRC__ {
    std::span<const Byte> Data;
    std::vector<Byte> Owned; // the bytes of a string-table block
};

namespace {

HINSTANCE__ programModule;

struct TModuleContents {
    WideString FileName;
    HINSTANCE ResInstance = nullptr;
    // Identifiers compare by number first and named ones carry number 0, so within a type names
    // come before the integers from 1 up. Assigning to a key destroys the old entry, which is what
    // ends an HRSRC's life.
    std::map<std::pair<TResourceId, TResourceId>, std::unique_ptr<HRSRC__>> Resources; // by type, then name
};

// Registration runs from static initialisers of other files, so the registry
// is built on first use.
struct TRegistry {
    std::mutex Lock;
    std::map<HINSTANCE, TModuleContents> Modules;
    // One table for the program, not one per module. Unlike resource names, these keys keep their
    // case, and std::less<> lets a view be looked up without building a string.
    std::map<WideString, Word, std::less<>> StringNames;
};

TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

HINSTANCE OrProgram(HINSTANCE module)
{
    return module ? module : HInstance;
}

// The contents of a module, created for the program's own; nullptr for an unknown handle.
TModuleContents* ContentsOf(TRegistry& registry, HINSTANCE module)
{
    // Pointers returned from here are good only while the lock is held, since another thread could
    // free the module afterwards.
    module = OrProgram(module);
    if (module == HInstance)
        return &registry.Modules[module];
    const auto found = registry.Modules.find(module);
    return found == registry.Modules.end() ? nullptr : &found->second;
}

WideChar AsciiUpper(WideChar c)
{
    return c >= u'a' && c <= u'z' ? static_cast<WideChar>(c - u'a' + u'A') : c;
}

constexpr int kStringsPerBlock = 16;

using TStringBlock = std::array<WideString, kStringsPerBlock>;

// The strings of a block; a block cut short leaves the remaining strings empty.
TStringBlock ParseStringBlock(std::span<const Byte> data)
{
    TStringBlock block;
    size_t offset = 0;
    for (auto& text : block) {
        Word length = 0;
        // The offset never passes the end of the data, so the subtraction below cannot wrap. The
        // lengths are read with memcpy because registered bytes need not be aligned for a Word.
        if (offset + sizeof length > data.size())
            break;
        std::memcpy(&length, data.data() + offset, sizeof length);
        offset += sizeof length;
        // The length counts units, the data bytes. If a length of 5 asks for 10 bytes and 7 are
        // left, the text gets 3 whole units and the offset moves to the end, which stops the loop
        // at the next string.
        const size_t bytes = std::min<size_t>(length * sizeof(WideChar), data.size() - offset);
        text.resize(bytes / sizeof(WideChar));
        std::memcpy(text.data(), data.data() + offset, text.size() * sizeof(WideChar));
        offset += bytes;
    }
    return block;
}

std::vector<Byte> BuildStringBlock(const TStringBlock& block)
{
    std::vector<Byte> data;
    // Empty strings are written too, as a bare zero length, because a string's identifier follows
    // from its position in the block.
    for (const auto& text : block) {
        const auto length = static_cast<Word>(text.size());
        const auto* lengthBytes = reinterpret_cast<const Byte*>(&length);
        data.insert(data.end(), lengthBytes, lengthBytes + sizeof length);
        const auto* textBytes = reinterpret_cast<const Byte*>(text.data());
        data.insert(data.end(), textBytes, textBytes + length * sizeof(WideChar));
    }
    return data;
}

WideString ExecutablePath()
{
    std::vector<char> buffer(256);
    for (;;) {
        // readlink adds no terminator and cuts a long path without reporting it. A result that
        // fills the buffer may therefore be cut, and is read again with twice the room: 256, then
        // 512, and so on.
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<size_t>(length) < buffer.size())
            return Utf8ToUtf16(std::string_view(buffer.data(), static_cast<size_t>(length)));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

// The address of a static object is a constant, so this is set before any static initialiser runs
// and registrations made there can already use it.
HINSTANCE const HInstance = &programModule;

TResourceId::TResourceId(WideStringView name)
{
    // A lone "#" and a mixture such as "#12a" stay names.
    if (name.size() > 1 && name[0] == u'#' &&
        std::all_of(name.begin() + 1, name.end(), [](WideChar c) { return c >= u'0' && c <= u'9'; })) {
        Cardinal id = 0;
        // The value sticks at 0x10000, so a long row of digits cannot wrap round to a small
        // number. "#65535" becomes the integer 65535 and "#007" the integer 7, while "#65536"
        // reaches the cap and is kept as a name.
        for (const WideChar c : name.substr(1))
            id = std::min<Cardinal>(id * 10 + (c - u'0'), 0x10000);
        if (id < 0x10000) {
            FId = static_cast<Word>(id);
            return;
        }
    }
    FName.resize(name.size());
    // Folding once here, for registration and lookup alike, lets the defaulted comparison ignore
    // ASCII case.
    std::transform(name.begin(), name.end(), FName.begin(), AsciiUpper);
}

namespace {

// The resource, or nullptr with the last error set. The caller holds the registry's lock.
HRSRC FindLocked(TRegistry& registry, HMODULE module, const TResourceId& name, const TResourceId& type)
{
    const TModuleContents* contents = ContentsOf(registry, module);
    if (!contents) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The key is type first, the reverse of the parameter order.
    const auto found = contents->Resources.find({type, name});
    if (found != contents->Resources.end())
        return found->second.get();
    // Runs only after a miss, to tell a type without any entry from a missing name within a known
    // type.
    const bool typeKnown = std::any_of(contents->Resources.begin(), contents->Resources.end(),
                                       [&](const auto& entry) { return entry.first.first == type; });
    SetLastError(typeKnown ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

} // namespace

HRSRC FindResourceW(HMODULE Module, TResourceId Name, TResourceId Type)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    return FindLocked(registry, Module, Name, Type);
}

HGLOBAL LoadResource(HMODULE, HRSRC ResInfo)
{
    if (!ResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The cast only fits the HGLOBAL type; the bytes may be compiled-in constants, so nothing may
    // write through the result.
    return const_cast<Byte*>(ResInfo->Data.data());
}

DWORD SizeofResource(HMODULE, HRSRC ResInfo)
{
    if (!ResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(ResInfo->Data.size());
}

const void* LockResource(HGLOBAL ResData)
{
    // LoadResource already returned the address of the bytes, so a null handle simply comes back
    // as null.
    return ResData;
}

bool FreeResource(HGLOBAL)
{
    return false;
}

int LoadStringW(HINSTANCE Instance, Cardinal ID, WideChar* Buffer, int BufferMax)
{
    const Word id = static_cast<Word>(ID);
    WideString text;
    {
        auto& registry = Registry();
        std::lock_guard lock(registry.Lock);
        // String 17 is in block (17 >> 4) + 1 = 2 at index 17 & 15 = 1; string 65535 is in block
        // 4096 at index 15.
        const HRSRC block = FindLocked(registry, Instance, static_cast<Word>((id >> 4) + 1), RT_STRING);
        if (!block)
            return 0;
        // The text is copied out under the lock, so replacing the block afterwards cannot affect
        // the copy into Buffer. An empty string in an existing block gives 0 without setting the
        // last error, whereas a missing block sets it.
        text = ParseStringBlock(block->Data)[id & 15];
    }
    const auto length = static_cast<int>(text.size());
    if (!Buffer || BufferMax <= 0)
        return length;
    // For a 9-unit string and BufferMax 4, 3 units are copied and the terminator goes to index 3.
    // With BufferMax 1 only the terminator is written and the result is 0.
    const int copied = std::min(BufferMax - 1, length);
    std::copy_n(text.data(), copied, Buffer);
    Buffer[copied] = 0;
    return copied;
}

DWORD GetModuleFileNameW(HMODULE Module, WideChar* FileName, DWORD Size)
{
    WideString name;
    if (OrProgram(Module) == HInstance) {
        name = ExecutablePath();
    } else {
        auto& registry = Registry();
        std::lock_guard lock(registry.Lock);
        if (const TModuleContents* contents = ContentsOf(registry, Module))
            name = contents->FileName;
    }
    // An unknown module, a module created without a name and a failed readlink all arrive here
    // with an empty name.
    if (name.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return CopyModuleNameToBuffer(name, FileName, Size);
}

void RegisterResource(HINSTANCE Module, TResourceId Type, TResourceId Name, std::span<const Byte> Data)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    // For an unknown module the call does nothing and sets no error.
    if (TModuleContents* contents = ContentsOf(registry, Module))
        contents->Resources[{std::move(Type), std::move(Name)}] = std::make_unique<HRSRC__>(HRSRC__{Data, {}});
}

void RegisterResourceCopy(HINSTANCE Module, TResourceId Type, TResourceId Name, std::span<const Byte> Data)
{
    auto entry = std::make_unique<HRSRC__>();
    entry->Owned.assign(Data.begin(), Data.end());
    // Must follow the assign, which allocates the bytes. Moving the unique_ptr into the map later
    // leaves them where they are, so the view holds.
    entry->Data = entry->Owned;
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    if (TModuleContents* contents = ContentsOf(registry, Module))
        contents->Resources[{std::move(Type), std::move(Name)}] = std::move(entry);
}

std::vector<std::pair<TResourceId, TResourceId>> ListResources(HMODULE Module)
{
    // The keys are copied out, so the caller can register or free resources while walking the
    // list.
    std::vector<std::pair<TResourceId, TResourceId>> result;
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    if (const TModuleContents* contents = ContentsOf(registry, Module))
        for (const auto& entry : contents->Resources)
            result.push_back(entry.first);
    return result;
}

bool IsResourceModule(HMODULE Module)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    // True for the program even before anything is registered, because ContentsOf creates its
    // entry on demand.
    return ContentsOf(registry, Module) != nullptr;
}

void RegisterResourceStringName(Word ID, WideStringView Name)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    registry.StringNames[WideString(Name)] = ID;
}

Word FindResourceStringID(WideStringView Name)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    const auto found = registry.StringNames.find(Name);
    return found == registry.StringNames.end() ? 0 : found->second;
}

void SetStringTableEntry(HINSTANCE Module, Word ID, WideStringView Text)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    TModuleContents* contents = ContentsOf(registry, Module);
    if (!contents)
        return;
    // For a block not stored yet this inserts a null entry, which the end of the function fills.
    auto& slot = contents->Resources[{TResourceId(RT_STRING), TResourceId(static_cast<Word>((ID >> 4) + 1))}];
    TStringBlock block = slot ? ParseStringBlock(slot->Data) : TStringBlock{};
    block[ID & 15] = WideString(Text);
    auto entry = std::make_unique<HRSRC__>();
    entry->Owned = BuildStringBlock(block);
    entry->Data = entry->Owned;
    // Frees the old block, so handles and pointers to it end here even if the caller was using
    // another of its sixteen strings.
    slot = std::move(entry);
}

HINSTANCE CreateResourceModule(WideStringView FileName)
{
    auto module = new HINSTANCE__{};
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    registry.Modules[module].FileName = WideString(FileName);
    return module;
}

void FreeResourceModule(HINSTANCE Module)
{
    if (!Module || Module == HInstance)
        return;
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    // Only a handle found in the registry gets as far as the delete.
    if (registry.Modules.erase(Module) == 0)
        return;
    // Without this, FindResourceHInstance would go on handing out the freed handle; cleared
    // modules fall back to their own resources.
    for (auto& [instance, contents] : registry.Modules) {
        if (contents.ResInstance == Module)
            contents.ResInstance = nullptr;
    }
    delete Module;
}

HINSTANCE FindResourceHInstance(HINSTANCE Instance)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    const TModuleContents* contents = ContentsOf(registry, Instance);
    // Follows one step only: if A points to B and B to C, the answer for A is B. An unknown handle
    // comes back unchanged.
    return contents && contents->ResInstance ? contents->ResInstance : OrProgram(Instance);
}

void SetResourceHInstance(HINSTANCE Instance, HINSTANCE ResInstance)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.Lock);
    // Pointing a module at itself is stored as null, so null is the single form of "uses its own
    // resources".
    if (TModuleContents* contents = ContentsOf(registry, Instance))
        contents->ResInstance = ResInstance == OrProgram(Instance) ? nullptr : ResInstance;
}
