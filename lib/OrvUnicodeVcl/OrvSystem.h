// The bottom of the Unicode layer: conversions between UTF-16 and byte text
// (UTF-8, UTF-7 and the Windows code pages), the code page of a locale and of
// the keyboard, resource strings and the command line as UTF-16.
//
// The conversion code page is the one code page of every implicit conversion
// between byte strings and UTF-16 in the suite. It starts as CP_THREAD_ACP
// (the code page of the thread's locale); InstallOrvSystemUpdates with flag 2
// makes it CP_ACP and UninstallSystemOverrides puts the start value back.
//
// UTF-8 here is written per character: a surrogate pair becomes one four-byte
// sequence, a lone surrogate its own three-byte sequence, so that every UTF-16
// text comes back unchanged. Reading also accepts surrogates written as two
// three-byte sequences (older texts hold them), and every byte that does not
// belong to a well-formed sequence reads as U+FFFD.
#pragma once

#include "CodePages.h"
#include "Resources.h"
#include "SysTypes.h"

#include <cstdint>

UTF8String WideStringToUTF8(WideStringView S);
WideString UTF8ToWideString(std::string_view S);

// UTF-7 of RFC 2152, the optional direct characters written directly.
// UTF7ToWideString raises EOrvGeneralError "Invalid UTF7" for a text that is
// not UTF-7.
AnsiString WideStringToUTF7(WideStringView S);
WideString UTF7ToWideString(std::string_view S);

// CP_UTF7 and CP_UTF8 use the routines above, any other code page the
// system's conversion (CP_ACP and CP_THREAD_ACP included).
WideString StringToWideStringEx(std::string_view S, Cardinal CodePage);
AnsiString WideStringToStringEx(WideStringView S, Cardinal CodePage);

// The ANSI code page of a locale; the system code page when the locale has none readable.
Cardinal LCIDToCodePage(LCID Locale);
// The code page of the active keyboard layout, which here is the user's locale.
Cardinal KeyboardCodePage();
// A typed character: codes from 256 on are UTF-16 already; lower codes are a
// byte of the keyboard code page.
WideChar KeyUnicode(Word CharCode);

// Swaps the bytes of every unit of a zero-terminated UTF-16 buffer, in place.
void StrSwapByteOrder(WideChar* P);

// A resource string: the address of its module's instance variable and an
// identifier, either a string-table identifier (0xFFFF or below) or the
// address of a zero-terminated byte text; a declared resource string also
// carries its name, by which its string-table identifier is found.
struct TResStringRec {
    const HINSTANCE* Module;
    std::uintptr_t Identifier;
    const WideChar* Name = nullptr;
};

// Declares the translatable resource string Ident with its text in the
// program's own language (UTF-8 string literals):
//
//     ORV_RESOURCESTRING(About, SVersionLbl, "Version %s");
//
// The build collects every such declaration (orv_resource_strings in
// cmake/OrvResources.cmake) into the program's string tables and names it
// "About_SVersionLbl" in the resource-string name table, which is what makes
// it translatable; WideLoadResString then reads it from the resource source,
// so a translation module's text replaces it. Every text a user sees that is
// not part of a form is declared this way.
#define ORV_RESOURCESTRING(Module, Ident, Text) \
    inline const TResStringRec Ident { &HInstance, reinterpret_cast<std::uintptr_t>("\xEF\xBB\xBF" Text), u"" #Module "_" #Ident }
using PResStringRec = const TResStringRec*;

// The byte text form is UTF-8 after the bytes EF BB BF, else in the
// conversion code page; string-table strings come from the module's resource
// source (FindResourceHInstance). A declared resource string is read from the
// string tables of the resource source by the identifier its name was
// registered with, and from its own text when the tables lack it.
WideString WideLoadResString(PResStringRec ResStringRec);

// The parameters of the program's command line, each as the program was
// given it (empty ones too); parameter 0 is the program's file name. A
// parameter holds at most 4096 characters.
Integer WideParamCount();
WideString WideParamStr(Integer Index);

Cardinal ConversionCodePage();
void InstallOrvSystemUpdates(Cardinal Flags);
void UninstallSystemOverrides();
