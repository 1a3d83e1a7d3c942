// Version information of files and the suite's 64-bit versions.
//
// A full version packs four 16-bit parts, from the most significant down:
// major, minor, release, build; its high 32 bits are the fixed file
// information's file version MS (major << 16 | minor), its low 32 bits the
// file version LS (release << 16 | build). An application version is the
// 32-bit major << 16 | minor.
#pragma once

#include "VersionInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

using TFullVersion = std::uint64_t;
using TAppVersion = Cardinal;

// The file's whole version block; null when it has none. A missing file
// raises "Internal Error: File does not exist: " and the name.
std::unique_ptr<std::vector<Byte>> GetVerBlock(const WideString& FileName);

// The first "\VarFileInfo\Translation" entry: language in the low word, code
// page in the high word; 0 when missing or shorter than 4 bytes.
Cardinal GetFirstVersionLangCodePage(const WideString& FileName);
Cardinal GetVersionLanguageID(const WideString& FileName);
// The string Name of the table "\StringFileInfo\LLLLCCCC\"; when LangID or
// CodePage is 0 the first translation entry gives both. Empty when anything
// is missing; the text ends at its first U+0000.
WideString GetVersionStringInfo(const WideString& Name, const WideString& FileName, Word LangID = 0,
                                Word CodePage = 0);
// All zero when the file has none.
VS_FIXEDFILEINFO GetVersionFixedFileInfo(const WideString& FileName);

TFullVersion GetFullVer(const WideString& FileName);
// The full version with build 0.
TFullVersion GetReleaseVer(const WideString& FileName);
TAppVersion GetAppVer(const WideString& FileName);
Word GetMajorVersion(TFullVersion FullVer);

// A part above 65535 does not fit and raises ERangeError.
TFullVersion EncodeFullVer(Cardinal Major, Cardinal Minor, Cardinal Release, Cardinal Build);
void DecodeFullVer(TFullVersion FullVer, Word& Major, Word& Minor, Word& Release, Word& Build);

// Style 0 "1.6.77.12", 1 "1.6.77", 2 "1.6 r77", 3 "1.6"; any other style is 0.
WideString FullVerToStr(TFullVersion FullVer, int Style);
WideString AppVerToStr(TAppVersion AppVer);

// Parses "a", "a.b", "a.b.c", "a.b rC" and "a.b.c.d" (blanks around the text
// and around the "r" allowed). A part that is not a number counts 0; missing
// parts are 0.
TFullVersion StrToFullVer(const WideString& Text);
