// The "Check for upgrade" dialog: fetches the product's update file, says
// whether a newer version is on offer and, when one is, offers the
// automatic upgrade and the manual download of the setup program.
//
// Both are offered only for a setup program the automatic upgrade accepts:
// one fetched over https, whose server is checked, since the program it
// starts runs with the user's rights.
#pragma once

#include "OrvVynForms.h"

#include <cstdint>

class TOrvButton;
class TOrvFetchUrl;
class TOrvHotLabel;
class TOrvLabel;
class TStream;

class TUpgradeCheckerForm : public TOrvVynForm {
public:
    explicit TUpgradeCheckerForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Fetches the update file at UpdateUrl and compares it with Release
    // (the running program's version, build part 0); SetupUrl is the setup
    // program the dialog offers.
    void StartCheck(const WideString& UpdateUrl, const WideString& SetupUrl, std::uint64_t Release);

    TOrvLabel* Label1 = nullptr;
    TOrvLabel* Label2 = nullptr;
    TOrvHotLabel* DownloadLabel = nullptr;
    TOrvButton* UpgradeButton = nullptr;
    TOrvButton* CancelButton = nullptr;
    TOrvFetchUrl* FetchUrl = nullptr;

private:
    void FetchDone(TStream* Stream, bool ErrorsOccurred);

    WideString FSetupUrl;
    std::uint64_t FRelease = 0;
};

// The modal check of the update file at UpdateUrl against the running
// program; "Upgrade Now!" starts the automatic upgrade from SetupUrl into
// SetupFileName under the install folder named by RegistryKey.
void CheckForUpgrade(const WideString& UpdateUrl, const WideString& SetupUrl, const WideString& SetupFileName,
                     const WideString& RegistryKey);
