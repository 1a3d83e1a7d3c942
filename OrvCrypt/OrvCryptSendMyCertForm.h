// Sending the user's own digital ID to someone: by e-mail at once, as a file
// to attach by hand, or as Base64 text to paste into a mail.
#pragma once

#include "OrvCommonControls.h"
#include "OrvDialogs.h"
#include "OrvQVForms.h"
#include "OrvStdCtrls.h"

class TOrvCryptSendMyCertForm : public TOrvFormQV {
public:
    explicit TOrvCryptSendMyCertForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvPageControl* PageControl1 = nullptr;
    TOrvTabSheet* ChoicesTab = nullptr;
    TOrvLabel* SendEmailLbl = nullptr;
    TOrvRadioButton* AutoSendEmailBtn = nullptr;
    TOrvRadioButton* SaveAsFileBtn = nullptr;
    TOrvRadioButton* ViewAsBase64TextBtn = nullptr;
    TOrvTabSheet* Base64Tab = nullptr;
    TOrvLabel* CopyPasteLbl = nullptr;
    TOrvMemo* Base64Memo = nullptr;
    TOrvButton* CopyBtn = nullptr;
    TOrvButton* PrevBtn = nullptr;
    TOrvButton* NextBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvSaveDialog* SaveDialog = nullptr;

    WideString Email;
    WideString InvitedEmail;

    void NextBtnClick(TObject*);
    void PrevBtnClick(TObject*);
    void CopyBtnClick(TObject*);
};

// The wizard for sending the own digital ID to Email (not empty).
void PromptToSendMyCertificate(const WideString& Email, const WideString& InvitedEmail);
