// The system components the programs need, with the versions found on this
// computer, the check that tells the user which one is missing, and the
// system-information report that goes with error reports.
//
// The rows are this platform's counterparts of the components the suite was
// written against: the internet library, the desktop's mail hand-off, the
// certificate library and the database engine. A row's index is its bit in a
// selection mask.
#pragma once

#include "OrvClasses.h"
#include "SysTypes.h"

#include <vector>

struct TNeededComp {
    WideString DisplayName;
    WideString Code;
    Cardinal CurrentVersion = 0; // major in the high 16 bits, minor in the low 16
    Cardinal Unused = 0;
    Int64 FullVersion = 0;       // major, minor, release, build in 16 bits each
    Cardinal MinVersion = 0;
    Cardinal MaxVersion = 2147483647; // 2147483647: no maximum
    WideString DownloadBase;
    WideString InstallerFile;    // empty: the suite cannot install it
    WideString InstallerParams;
    bool Reboot = false;
    Cardinal AcceptedExitCode = 0;
    Cardinal Reserved = 0;
};

enum TNeededCompRow { ncInternet = 0, ncMail = 1, ncCertificates = 2, ncDatabase = 3 };

// The table, its versions read at the first use.
std::vector<TNeededComp>& NeededComps();
// Sets the download base of every row that names an installer.
void UpdateDownloadPath(const WideString& Url);
// Checks the rows of Mask in row order; the first below its minimum is told
// to the user ("This program requires %s.\r\nYou can download it from %s")
// and the answer is false. The maximum is not checked here.
bool NeededComponentsExist(Word Mask);

void SetSysInfoDBInfo(const WideString& FileName, bool ShowNone);
void AddSysInfoApplication(const WideString& FileName);
// Clears Lines and writes the report.
void GetSysInfo(TOrvStrings* Lines);
