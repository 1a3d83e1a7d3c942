// The signing tool's options: the user's choice of own digital ID in the
// registry (current user, "Software\Orv\OrvCrypt"), window placements, and
// the per-recipient cache folders under the user's data folder.
//
// A cache folder's name is the recipient's e-mail address made safe as one
// folder name: ASCII letters become lower case (addresses are compared
// without regard to case, so one address always finds one folder); letters,
// digits and "@", "_", "+", "-" stay; a "." stays unless it is the first
// character; every other character (the "/" and "\" of a path, "%", controls,
// non-ASCII letters) is written as "%" and the two hexadecimal digits of each
// of its UTF-8 bytes. So the name is never empty, ".", ".." or a path, and
// the folder is always a direct child of the cache root.
//
// The options hold no values of their own: every read goes to the registry.
#pragma once

#include "Components.h"

#include <functional>

class TCustomForm;
class TOrvRegistryQV;

class TOrvCryptOptions : public TComponent {
public:
    // Also makes the program ask the user for the passphrases of private keys.
    explicit TOrvCryptOptions(TComponent* AOwner);
    ~TOrvCryptOptions() override;

    // The folder of Email's cached files with a trailing "/", created (with
    // its parents, private to the user) when missing; an empty Email gives
    // the root of all cache folders.
    WideString CachedPath(const WideString& Email);
    WideString GetMyCertificateThumbprint();
    void SetMyCertificateThumbprint(const WideString& Thumbprint);
    void LoadForm(const WideString& SubkeyName, TCustomForm* Form);
    void SaveForm(const WideString& SubkeyName, TCustomForm* Form);
    // Returns only when the stored thumbprint names a trusted own digital ID;
    // otherwise lets the user obtain or choose one, and aborts silently when
    // there is still none.
    void ValidateMyCertificateThumbprint();

private:
    void GotoOrvCryptKey(const WideString& SubkeyName = {});
    TOrvRegistryQV* FRegistry;
};

// The process's options, made on first use.
TOrvCryptOptions* Options();

// The folder name of an address (see above), and the address (in lower case)
// of a folder name.
WideString CacheFolderNameOfEmail(const WideString& Email);
WideString EmailOfCacheFolderName(const WideString& FolderName);

// The own-digital-ID dialog (obtain or choose an own ID; with an invited
// address, in invitation-response mode), installed by the dialog's module.
// While none is installed, asking for it changes nothing.
using TChooseMyCertificateDialog = std::function<void(const WideString& InvitedEmail, const WideString& SignerEmail)>;
TChooseMyCertificateDialog SetChooseMyCertificateDialog(TChooseMyCertificateDialog Dialog);
void PromptToChooseMyCertificate(const WideString& InvitedEmail, const WideString& SignerEmail);
