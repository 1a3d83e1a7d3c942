// Named sections of a program file, read without running the program: where
// a program keeps what other programs read from it (its resource-string name
// table ORV.DRC, its build identifier ORV_VYN_GUID).
#pragma once

#include "Streams.h"
#include "SysTypes.h"

#include <memory>

// True when the file is a program image with a section of that name; any
// error (no file, not a program image) gives false.
bool PE_SectionExists(const WideString& FileName, const WideString& SectionName);
// Null when the section does not exist; else a new stream at position 0
// holding the section's bytes.
std::unique_ptr<TMemoryStream> PE_CreateStreamFromSection(const WideString& FileName, const WideString& SectionName);
// The section's bytes as UTF-16LE text (byte count / 2 characters, no
// byte-order mark); empty when the section does not exist.
WideString PE_GetSectionText(const WideString& FileName, const WideString& SectionName);
