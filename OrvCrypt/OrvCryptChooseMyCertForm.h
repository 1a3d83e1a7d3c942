// The user's own digital ID: obtaining one (a page in the browser tells how;
// an ID installed meanwhile shows up within a second), choosing one, and
// answering an invitation or sharing the ID with someone.
#pragma once

#include "OrvCommonControls.h"
#include "OrvExtCtrls.h"
#include "OrvQVForms.h"
#include "OrvStdCtrls.h"

class TOrvComboBoxQV;

class TOrvCryptChooseMyCertForm : public TOrvFormQV {
public:
    explicit TOrvCryptChooseMyCertForm(TComponent* AOwner);
    ~TOrvCryptChooseMyCertForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvPageControl* PageControl1 = nullptr;
    TOrvTabSheet* GetCertTab = nullptr;
    TOrvLabel* GetCertLbl = nullptr;
    TOrvButton* OpenPageBtn = nullptr;
    TOrvTabSheet* SpecifyCertTab = nullptr;
    TOrvComboBoxQV* CertBox = nullptr;
    TOrvButton* ViewCertBtn = nullptr;
    TOrvEdit* EmailAddressText = nullptr;
    TOrvEdit* IssuerText = nullptr;
    TOrvEdit* ValidFromText = nullptr;
    TOrvEdit* ValidToText = nullptr;
    TOrvEdit* ThumbprintText = nullptr;
    TOrvPanel* InvitationResponseBtnFlashOutline = nullptr;
    TOrvButton* SendCertBtn = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

    // Invitation-response mode: the address the invitation went to and its sender.
    void EnterInvitationResponseMode(const WideString& InvitedEmail, const WideString& InviterEmail);
    void LeaveInvitationResponseMode();
    bool InInvitationResponseMode() const { return FBlinkTimer != 0; }
    // Shows the own IDs, or the page to obtain one and a watch for it.
    void Prepare();
    // One look for a newly installed own ID (the watch's tick).
    void CheckForMyCertExistence();

    void CertBoxChange(TObject*);
    void ViewCertBtnClick(TObject*);
    void SendCertBtnClick(TObject*);
    void OpenPageBtnClick(TObject*);

private:
    void ShowSpecifyCertTab();
    void StopTimer(Cardinal& Timer);

    WideString FInvitedEmail;
    WideString FInviterEmail;
    Cardinal FBlinkTimer = 0;
    Cardinal FCheckForMyCertExistenceTimer = 0;
};

// The own-ID dialog; both addresses empty outside invitation-response mode.
void ShowChooseMyCertificateDialog(const WideString& InvitedEmail, const WideString& InviterEmail);
// The product site's page that tells how to get a digital ID.
WideString HowToGetDigitalIDPage();
