/*
 * Runs a modal check for a newer release: the update file is fetched while the dialog is open, and
 * the answer arrives in a callback that rewrites the labels and buttons. StartCheck stores the
 * setup address and the running release first, because the callback compares against them. The
 * dialog's modal result then decides whether the caller goes on to the automatic upgrade.
 */
#include "UpgradeCheckerForm.h"

#include "ClassRegistry.h"
#include "OrvClasses.h"
#include "OrvHotLabel.h"
#include "OrvQVFetchUrl.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvZelUpgradeCheck.h"
#include "UpgradeHelperMainForm.h"

namespace {

ORV_RESOURCESTRING(UpgradeCheckerForm, SPleaseWait, "Please wait...");
ORV_RESOURCESTRING(UpgradeCheckerForm, SNewerVersion, "A newer version is available.");
ORV_RESOURCESTRING(UpgradeCheckerForm, SLatestVersion, "You are running the latest version.");
ORV_RESOURCESTRING(UpgradeCheckerForm, SClose, "Close");

// The automatic upgrade fetches only over https (see UpgradeHelperMainForm).
bool SecureUrl(const WideString& Url)
{
    WideString Scheme, Host, ObjectName;
    int Port = 0;
    try {
        // An address that cannot be split into its parts raises an internal error, which here
        // simply means that no upgrade is offered.
        GetHttpUrlParts(Url, Scheme, Host, Port, ObjectName);
    } catch (const EOrvInternalError&) {
        return false;
    }
    return Orv_WideLowerCase(Scheme) == u"https://";
}

} // namespace

TUpgradeCheckerForm::TUpgradeCheckerForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterClasses({&TOrvHotLabel::StaticClassInfo()}), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    Label1->SetCaption(WideLoadResString(&SPleaseWait));
    Label2->SetCaption(u"");
    FetchUrl = new TOrvFetchUrl(this);
    // The handler captures this form, which also owns the fetcher.
    FetchUrl->OnRequestDone = [this](TObject*, TStream* Stream, bool Errors) { FetchDone(Stream, Errors); };
}

const TClassInfo& TUpgradeCheckerForm::StaticClassInfo()
{
    using F = TUpgradeCheckerForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TUpgradeCheckerForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"Label1", &F::Label1)
                                       .Field(u"Label2", &F::Label2)
                                       .Field(u"DownloadLabel", &F::DownloadLabel)
                                       .Field(u"UpgradeButton", &F::UpgradeButton)
                                       .Field(u"CancelButton", &F::CancelButton)
                                       .Build();
    return Info;
}

void TUpgradeCheckerForm::StartCheck(const WideString& UpdateUrl, const WideString& SetupUrl, std::uint64_t Release)
{
    // Both are stored before the fetch starts, since FetchDone reads them once the answer is in.
    FSetupUrl = SetupUrl;
    FRelease = Release;
    DownloadLabel->SetHint(SetupUrl);
    DownloadLabel->SetWebLink(SetupUrl);
    FetchUrl->FetchHttpUrl(UpdateUrl, u"", u"", u"");
}

void TUpgradeCheckerForm::FetchDone(TStream* Stream, bool ErrorsOccurred)
{
    // The fetch has shown its error already.
    if (ErrorsOccurred || Stream == nullptr) {
        SetModalResult(mrCancel);
        return;
    }
    TOrvStringList Lines;
    const WideString Latest = ReadUpdateFile(Stream, Lines).Latest;
    if (Latest == u"0.0.0") {
        // No update file (an error page, say): the answer is kept for the
        // user, and the dialog waits to be cancelled.
        try {
            // An exception raised here is shown and goes no further, so the modal result stays
            // unset and the dialog remains open.
            ShowErrorForDownload(&Lines);
        } catch (const Exception& E) {
            Application()->ShowException(E);
        }
        return;
    }
    if (IsVersionNewer(Latest, FRelease)) {
        Label1->SetCaption(WideLoadResString(&SNewerVersion));
        Label2->SetCaption(Latest);
        const bool Offered = SecureUrl(FSetupUrl);
        UpgradeButton->SetVisible(Offered);
        DownloadLabel->SetVisible(Offered);
        // Cancel stands alone in the middle unless the upgrade is offered.
        if (Offered)
            CancelButton->SetLeft(UpgradeButton->Left() + UpgradeButton->Width() + 8);
        else
            CancelButton->SetCaption(WideLoadResString(&SClose));
    } else {
        Label1->SetCaption(WideLoadResString(&SLatestVersion));
        CancelButton->SetCaption(WideLoadResString(&SClose));
    }
}

void CheckForUpgrade(const WideString& UpdateUrl, const WideString& SetupUrl, const WideString& SetupFileName,
                     const WideString& RegistryKey)
{
    TUpgradeCheckerForm Form(nullptr);
    Form.StartCheck(UpdateUrl, SetupUrl, GetReleaseVer(GetExeFileName()));
    // Any result but mrYes ends the check without an upgrade, including the mrCancel that
    // FetchDone sets after a failed fetch.
    if (Form.ShowModal() != mrYes)
        return;
    // The form is a local that lives until this function returns, so it is hidden before the
    // upgrade begins.
    Form.Hide();
    DoAutoUpgrade(SetupUrl, SetupFileName, RegistryKey);
}
