// The system's package manager, through which the setup checks and installs
// the components the suite needs: the packages come with the
// distribution's own signatures, which the package manager checks, so the
// setup never runs a downloaded installer itself.
//
// The setting "PackageManager" (under the product's settings key) may name a
// program that stands in for the package manager; it is run as
//   "<program>" query <package>      prints the installed version, exit 0
//                                    (any other exit: not installed)
//   "<program>" download <package>   fetches the package, exit 0 on success
//   "<program>" install <package>    installs it; its exit code is judged
//   "<program>" servers              prints the servers it fetches from, one
//                                    address per line
// Without the setting the system's own tools do the work: dpkg-query, and
// apt-get with the administrator's rights asked through pkexec.
#pragma once

#include "SysTypes.h"

#include <vector>

class TOrvRegistryQV;

// The package of a component row of NeededComps(); empty for none.
WideString PackageForComponent(int Row);

class TSetupPackageManager {
public:
    explicit TSetupPackageManager(const WideString& Program) : FProgram(Program) {}

    // Major * 65536 + minor of the installed package; 0 when not installed.
    Cardinal InstalledVersion(const WideString& Package) const;
    // The same for each package, the questions asked side by side.
    std::vector<Cardinal> InstalledVersions(const std::vector<WideString>& Packages) const;
    // The command lines the setup starts.
    WideString DownloadCommand(const WideString& Package) const;
    WideString InstallCommand(const WideString& Package) const;
    // The addresses of the servers the packages come from.
    std::vector<WideString> ServerAddresses() const;

private:
    WideString FProgram;
};

// "major.minor" of a package version such as "1:7.88.1-10+deb12u5"; 0 for none.
Cardinal PackageVersionNumber(const std::string& Version);
