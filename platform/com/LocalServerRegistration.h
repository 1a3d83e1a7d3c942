// The registration of a local automation server in the registry store
// (HKEY_CLASSES_ROOT), as the platform's local servers register:
//   CLSID\{class}             default: the class's description
//     LocalServer32           default: the program file (quoted)
//     ProgID                  default: the programmatic identifier
//     TypeLib                 default: {type library}
//   <ProgID>                  default: the description; CLSID: {class}
//   TypeLib\{library}\<version>  default: the library's help string
//     0\linux                 default: the program file (the library is embedded in it)
#pragma once

#include "Guid.h"

struct TLocalServerRegistration {
    CLSID ClassID{};
    WideString ProgID;
    WideString Description;
    TGUID TypeLibID{};
    WideString TypeLibVersion;
    WideString TypeLibHelp;
    WideString Program;
};

// Both raise EOSError naming the key that could not be written or removed.
void RegisterLocalServer(const TLocalServerRegistration& Registration);
// Removes what RegisterLocalServer wrote; what is missing already is fine.
void UnregisterLocalServer(const TLocalServerRegistration& Registration);

// The program file registered as the class's local server, without quotes and
// switches; empty when there is none.
WideString LocalServerProgram(const CLSID& ClassID);
