// The "Auto Upgrade" window: downloads the suite's setup program with a
// progress bar and an estimate of the time left, starts it and ends the
// program, so the setup program can replace the running files. It has its
// own task-bar button, and every other window with one is closed when it
// opens, so nothing else of the program works on while the files change.
//
// The setup program is fetched only over https, written with mode 0700 into
// a folder only the user can write, and started directly, never through a
// shell. An answer below 50,000 bytes is an error page, not the program.
#pragma once

#include "OrvQVForms.h"

class TOrvLabel;
class TOrvProgressBar;
class TOrvButton;
class TOrvFetchUrl;
class TStream;

class TUpgradeHelperMainForm : public TOrvFormQV {
public:
    explicit TUpgradeHelperMainForm(TComponent* AOwner);
    ~TUpgradeHelperMainForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvLabel* Label1() const { return FLabel1; }
    TOrvProgressBar* ProgressBar1() const { return FProgressBar1; }
    TOrvLabel* EstTimeLbl() const { return FEstTimeLbl; }
    TOrvFetchUrl* FetchUrl1() const { return FFetchUrl1; }
    const WideString& TargetFile() const { return FTargetFile; }

    // Downloads Url into TargetFile; an address that is not https is refused.
    void StartDownload(const WideString& Url, const WideString& TargetFile);
    // One tick of the estimate (every 5 seconds while downloading), at Now
    // (seconds of any steady clock).
    void UpdateEstimate(double Now);

    void CancelBtnClick(TObject* Sender);

protected:
    // A window of fixed layout: it can be minimised and closed, not maximised.
    void CreateParams(TCreateParams& Params) override;
    // Closing frees the window, and with it the download.
    void DoClose(TCloseAction& Action) override;

private:
    void Done(TStream* Stream, bool ErrorsOccurred);
    void ScheduleTick();

    TOrvLabel* FLabel1 = nullptr;
    TOrvProgressBar* FProgressBar1 = nullptr;
    TOrvLabel* FEstTimeLbl = nullptr;
    TOrvButton* FCancelBtn = nullptr;
    TOrvFetchUrl* FFetchUrl1 = nullptr;
    WideString FTargetFile;
    bool FHasTotal = false;
    double FLastTickTime = -1;
    int FLastTickPosition = 0;
    bool FEstimateShown = false;
    Cardinal FTimer = 0;
};

// Opens the window, downloads Url as SetupFileName into the suite's install
// folder (InstallPath under RegistryKey) or a fresh private folder, starts it
// and terminates the application.
void DoAutoUpgrade(const WideString& Url, const WideString& SetupFileName, const WideString& RegistryKey);
