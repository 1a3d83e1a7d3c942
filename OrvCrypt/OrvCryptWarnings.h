// The two questions the signing tool asks about the person behind a signed
// container (the signature itself has been checked already): a warning when
// the sender's digital ID is invalid or explicitly distrusted, and whether to
// accept the signer's content, with the choice to always trust the signer
// (kept in the "TrustedPeople" store).
//
// The intermediate certificates that a signer's message brings help to judge
// the signer; they enter the "CA" store only when the user accepts the
// signer by answering Yes.
#pragma once

#include "OrvQVForms.h"
#include "OrvStdCtrls.h"

#include "Certificates.h"

#include <optional>

// A signer of a container: its certificate and every certificate the
// message carried.
struct TOrvCryptSigner {
    TCertificate Certificate;
    std::vector<TCertificate> Carried;
};

class TOrvCryptBand;
class TOrvCryptErrorIconPanel;

class TOrvCryptCertWarningForm : public TOrvFormQV {
public:
    explicit TOrvCryptCertWarningForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvCryptBand* Band = nullptr;
    TOrvCryptErrorIconPanel* ErrIconPanel = nullptr;
    TOrvLabel* IntroLbl = nullptr;
    TOrvLabel* IssuedToLbl = nullptr;
    TOrvEdit* IssuedToEdit = nullptr;
    TOrvLabel* IssuesLbl = nullptr;
    TOrvMemo* IssuesBox = nullptr;
    TOrvCheckBox* IgnoreIssueBox = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* ViewCertBtn = nullptr;

    std::optional<TCertificate> Certificate;

    void ViewCertBtnClick(TObject* Sender);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
};

class TOrvCryptSignerWarningForm : public TOrvFormQV {
public:
    explicit TOrvCryptSignerWarningForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvCryptBand* Band = nullptr;
    TOrvLabel* PromptLbl = nullptr;
    TOrvLabel* SignedByLbl = nullptr;
    TOrvLabel* CertDescLbl = nullptr;
    TOrvLabel* VerifiedByLbl = nullptr;
    TOrvLabel* IssuerDescLbl = nullptr;
    TOrvLabel* NoteLbl = nullptr;
    TOrvCheckBox* AlwaysTrustBox = nullptr;
    TOrvButton* YesBtn = nullptr;
    TOrvButton* NoBtn = nullptr;
    TOrvButton* ViewCertBtn = nullptr;

    std::optional<TCertificate> Certificate;

    void CertDescLblClick(TObject* Sender);
    void ViewCertBtnClick(TObject* Sender);
};

// Returns when the certificate is acceptable or the user chose to ignore its
// issue; aborts silently otherwise. Carried: certificates that may complete
// its chain.
void VerifySendersCert(const TCertificate* Certificate, const std::vector<TCertificate>& Carried = {});
// Returns when the user accepts the signer; aborts silently otherwise.
void ShowSignerWarning(const WideString& Prompt, const TOrvCryptSigner* Signer, const WideString& Note, bool AlwaysAsk);

// Shows a certificate's details (the platform has no certificate window of
// its own).
void DisplayCertificate(const TCertificate& Certificate);
