// Call stacks with source file and line, and the list of loaded modules, read
// from the program's own debug information through elfutils' libdw.
//
// Capturing a stack only records return addresses, which is cheap enough for
// the moment an error is raised; turning them into names, files and lines is
// done later, when a report is written. A program built without debug
// information still gets module names and addresses.
#pragma once

#include "SysTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct TStackFrame {
    std::uintptr_t Address = 0;
    UTF8String Module;   // the file of the module that holds the address
    UTF8String Function; // demangled; empty when unknown
    UTF8String File;     // the source file; empty when unknown
    int Line = 0;
};

struct TLoadedModule {
    UTF8String FileName;
    std::uintptr_t Base = 0;
    UTF8String Version; // a shared library's full version ("4.8.0"); empty when its file names none
};

// The return addresses of the calling thread, innermost first, without the
// Skip innermost frames (this function itself is never included).
std::vector<std::uintptr_t> CaptureStackAddresses(int Skip = 0);
// Names, files and lines of the addresses of this process.
std::vector<TStackFrame> SymbolizeStack(const std::vector<std::uintptr_t>& Addresses);
// "(address) module: function (file:line)" per frame, one line each, with
// the names of the module and the source file without their folders.
std::vector<UTF8String> FormatStack(const std::vector<TStackFrame>& Frames);
// A symbol or type name as written in the source; Name itself when it is
// not a mangled one.
UTF8String DemangleSymbol(const char* Name);
// The program and every shared library loaded into this process.
std::vector<TLoadedModule> LoadedModules();
