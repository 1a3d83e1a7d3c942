#include "DebugInfo.h"

#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>

#include <cxxabi.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

UTF8String DemangleSymbol(const char* Name)
{
    if (Name == nullptr)
        return {};
    int Status = 0;
    std::unique_ptr<char, decltype(&std::free)> Plain(abi::__cxa_demangle(Name, nullptr, nullptr, &Status), &std::free);
    return Status == 0 && Plain ? std::string(Plain.get()) : std::string(Name);
}

namespace {

// The compilation unit that holds Address (of the module's own addresses).
// libdw finds it through the address index that gcc writes; clang writes
// none unless asked, and then the units themselves are searched.
Dwarf_Die* UnitAt(Dwfl_Module* Module, Dwarf_Addr Address, Dwarf_Addr& Bias)
{
    if (Dwarf_Die* Unit = dwfl_module_addrdie(Module, Address, &Bias))
        return Unit;
    for (Dwarf_Die* Unit = dwfl_module_nextcu(Module, nullptr, &Bias); Unit != nullptr;
         Unit = dwfl_module_nextcu(Module, Unit, &Bias))
        if (dwarf_haspc(Unit, Address - Bias) > 0)
            return Unit;
    return nullptr;
}

// The symbol of an address names the function the code was compiled into,
// while its line may lie in a function inlined there. The call of the
// outermost inlined function is the line of the named function, so that
// line is the one reported; false when the address is not inlined code.
bool OutermostInlineCall(Dwarf_Die* Unit, Dwarf_Addr UnitAddress, std::string& File, int& Line)
{
    Dwarf_Die* Scopes = nullptr;
    const int Count = dwarf_getscopes(Unit, UnitAddress, &Scopes);
    Dwarf_Die* Outermost = nullptr;
    for (int I = 0; I < Count; ++I)
        if (dwarf_tag(&Scopes[I]) == DW_TAG_inlined_subroutine)
            Outermost = &Scopes[I];
    bool Found = false;
    Dwarf_Attribute Attribute;
    Dwarf_Word FileIndex = 0, LineNumber = 0;
    Dwarf_Files* Files = nullptr;
    std::size_t FileCount = 0;
    if (Outermost != nullptr && dwarf_formudata(dwarf_attr(Outermost, DW_AT_call_file, &Attribute), &FileIndex) == 0 &&
        dwarf_formudata(dwarf_attr(Outermost, DW_AT_call_line, &Attribute), &LineNumber) == 0 &&
        dwarf_getsrcfiles(Unit, &Files, &FileCount) == 0 && FileIndex < FileCount) {
        if (const char* Name = dwarf_filesrc(Files, FileIndex, nullptr, nullptr)) {
            File = Name;
            Line = static_cast<int>(LineNumber);
            Found = true;
        }
    }
    std::free(Scopes);
    return Found;
}

// A shared library is installed under its full version ("libcurl.so.4.8.0",
// "libdw-0.188.so") and loaded through a link named after its interface
// ("libcurl.so.4", "libdw.so.1").
UTF8String LibraryVersion(const UTF8String& FileName)
{
    std::error_code Error;
    const UTF8String Real = std::filesystem::canonical(FileName, Error).filename().string();
    if (Error)
        return {};
    if (const auto Suffix = Real.find(".so."); Suffix != UTF8String::npos)
        return Real.substr(Suffix + 4);
    const auto Dash = Real.rfind('-');
    if (Real.ends_with(".so") && Dash != UTF8String::npos && Dash + 4 < Real.size() &&
        std::isdigit(static_cast<unsigned char>(Real[Dash + 1])))
        return Real.substr(Dash + 1, Real.size() - 3 - Dash - 1);
    return {};
}

int AddModule(dl_phdr_info* Info, std::size_t, void* Data)
{
    auto& Modules = *static_cast<std::vector<TLoadedModule>*>(Data);
    std::string Name = Info->dlpi_name != nullptr ? Info->dlpi_name : "";
    if (Name.empty() && Modules.empty()) {
        // The program itself carries no name in the loader's list.
        char Exe[4096];
        const ssize_t Length = readlink("/proc/self/exe", Exe, sizeof Exe - 1);
        if (Length > 0)
            Name.assign(Exe, static_cast<std::size_t>(Length));
    }
    if (!Name.empty())
        Modules.push_back({Name, static_cast<std::uintptr_t>(Info->dlpi_addr), LibraryVersion(Name)});
    return 0;
}

// A file name without its folder.
UTF8String BaseName(const UTF8String& Path)
{
    const auto Slash = Path.rfind('/');
    return Slash == UTF8String::npos ? Path : Path.substr(Slash + 1);
}

} // namespace

// Not inlined: the return address below must be the one into our caller.
[[gnu::noinline]] std::vector<std::uintptr_t> CaptureStackAddresses(int Skip)
{
    void* Buffer[128];
    const int Count = backtrace(Buffer, 128);
    // The caller's frame is found by the address this call returns to, not by
    // its position: a wrapper of backtrace (AddressSanitizer's) puts frames of
    // its own in front of this function's.
    const auto ReturnAddress = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    int First = 0;
    while (First < Count && reinterpret_cast<std::uintptr_t>(Buffer[First]) != ReturnAddress)
        ++First;
    if (First == Count) // an unwinder that reports addresses differently: backtrace's own first entry is ours
        First = 1;
    std::vector<std::uintptr_t> Addresses;
    for (int I = First + Skip; I < Count; ++I)
        Addresses.push_back(reinterpret_cast<std::uintptr_t>(Buffer[I]));
    return Addresses;
}

std::vector<TStackFrame> SymbolizeStack(const std::vector<std::uintptr_t>& Addresses)
{
    std::vector<TStackFrame> Frames;
    char* DebugPath = nullptr;
    const Dwfl_Callbacks Callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, &DebugPath};
    Dwfl* Session = dwfl_begin(&Callbacks);
    const bool Ready = Session != nullptr && dwfl_linux_proc_report(Session, getpid()) == 0 &&
                       dwfl_report_end(Session, nullptr, nullptr) == 0;
    for (const std::uintptr_t Address : Addresses) {
        TStackFrame Frame;
        Frame.Address = Address;
        // A return address points behind its call; the call's own line is one byte earlier.
        const Dwarf_Addr Lookup = Address > 0 ? Address - 1 : Address;
        if (Ready) {
            if (Dwfl_Module* Module = dwfl_addrmodule(Session, Lookup)) {
                const char* ModuleName = dwfl_module_info(Module, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                          nullptr, nullptr);
                Frame.Module = ModuleName != nullptr ? ModuleName : "";
                Frame.Function = DemangleSymbol(dwfl_module_addrname(Module, Lookup));
                Dwarf_Addr Bias = 0;
                Dwarf_Die* Unit = UnitAt(Module, Lookup, Bias);
                Dwarf_Line* Line = nullptr;
                if (Unit != nullptr && !OutermostInlineCall(Unit, Lookup - Bias, Frame.File, Frame.Line) &&
                    (Line = dwarf_getsrc_die(Unit, Lookup - Bias)) != nullptr) {
                    int LineNumber = 0;
                    const char* File = dwarf_linesrc(Line, nullptr, nullptr);
                    dwarf_lineno(Line, &LineNumber);
                    Frame.File = File != nullptr ? File : "";
                    Frame.Line = LineNumber;
                }
            }
        }
        Frames.push_back(Frame);
    }
    if (Session != nullptr)
        dwfl_end(Session);
    return Frames;
}

std::vector<UTF8String> FormatStack(const std::vector<TStackFrame>& Frames)
{
    std::vector<UTF8String> Lines;
    for (const TStackFrame& Frame : Frames) {
        char Address[32];
        std::snprintf(Address, sizeof Address, "(%016llx)", static_cast<unsigned long long>(Frame.Address));
        // The folders are in the module list; the names alone keep each line readable.
        UTF8String Line = std::string(Address) + " " + BaseName(Frame.Module);
        if (!Frame.Function.empty())
            Line += ": " + Frame.Function;
        if (!Frame.File.empty())
            Line += " (" + BaseName(Frame.File) + ":" + std::to_string(Frame.Line) + ")";
        Lines.push_back(Line);
    }
    return Lines;
}

std::vector<TLoadedModule> LoadedModules()
{
    std::vector<TLoadedModule> Modules;
    dl_iterate_phdr(&AddModule, &Modules);
    return Modules;
}
