/*
 * Runs a two-page wizard that hands out the user's own digital ID. PromptToSendMyCertificate sets
 * the addresses and texts, then shows the form; from there the button handlers do the work. The
 * Next button either finishes at once (mail or file) or turns to the Base64 page, where the same
 * button serves as OK.
 */
#include "OrvCryptSendMyCertForm.h"

#include "Base64.h"
#include "OrvClipboard.h"
#include "OrvCryptContainer.h"
#include "OrvCryptDigitalID.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"

TOrvCryptSendMyCertForm::TOrvCryptSendMyCertForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvCommonControlClasses(), RegisterOrvDialogClasses(), true);
    (void)Registered;
    // The controls are created here, after their classes are registered; until then the published
    // fields are null.
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
}

const TClassInfo& TOrvCryptSendMyCertForm::StaticClassInfo()
{
    using F = TOrvCryptSendMyCertForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvCryptSendMyCertForm", &TOrvFormQV::StaticClassInfo())
                                       .Field(u"PageControl1", &F::PageControl1)
                                       .Field(u"ChoicesTab", &F::ChoicesTab)
                                       .Field(u"SendEmailLbl", &F::SendEmailLbl)
                                       .Field(u"AutoSendEmailBtn", &F::AutoSendEmailBtn)
                                       .Field(u"SaveAsFileBtn", &F::SaveAsFileBtn)
                                       .Field(u"ViewAsBase64TextBtn", &F::ViewAsBase64TextBtn)
                                       .Field(u"Base64Tab", &F::Base64Tab)
                                       .Field(u"CopyPasteLbl", &F::CopyPasteLbl)
                                       .Field(u"Base64Memo", &F::Base64Memo)
                                       .Field(u"CopyBtn", &F::CopyBtn)
                                       .Field(u"PrevBtn", &F::PrevBtn)
                                       .Field(u"NextBtn", &F::NextBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Field(u"SaveDialog", &F::SaveDialog)
                                       .Method(u"NextBtnClick", &F::NextBtnClick)
                                       .Method(u"PrevBtnClick", &F::PrevBtnClick)
                                       .Method(u"CopyBtnClick", &F::CopyBtnClick)
                                       .Build();
    return Info;
}

void TOrvCryptSendMyCertForm::NextBtnClick(TObject*)
{
    // The active page, not the button's caption, tells whether this click means OK. The text is
    // already on show there, so nothing is left to do but close.
    if (PageControl1->ActivePage() == Base64Tab) {
        SetModalResult(mrOk);
        return;
    }
    // The subject depends on InvitedEmail: when it is empty the mail announces an updated ID,
    // otherwise it answers an invitation.
    if (AutoSendEmailBtn->Checked()) {
        EncryptFileAndSendToEmailRecipient(u"", Email, true, false, InvitedEmail,
                                           InvitedEmail.empty() ? u"My updated Digital ID"
                                                                : u"Response to OrvCrypt Invitation",
                                           u"");
        SetModalResult(mrOk);
    } else if (SaveAsFileBtn->Checked()) {
        // A cancelled save dialog leaves before the modal result is set, so the wizard stays open
        // for another choice.
        if (!SaveDialog->Execute())
            Abort();
        // The file gets the decoded bytes, without the begin and end lines that the text page
        // adds.
        ByteArrayToFile(Base64DecodeText(MakeCertUpdate_Base64String(Email, InvitedEmail)), SaveDialog->FileName());
        SetModalResult(mrOk);
    } else if (ViewAsBase64TextBtn->Checked()) {
        // The text is made on the first visit only. Going back and forth shows it again, which
        // holds because neither address changes while the wizard is open.
        if (Base64Memo->Text().empty())
            Base64Memo->SetText(WideString(OrvCryptBase64Begin) + u"\r\n" +
                                MakeCertUpdate_Base64String(Email, InvitedEmail) + WideString(OrvCryptBase64End) +
                                u"\r\n");
        PageControl1->SetActivePage(Base64Tab);
        NextBtn->SetCaption(u"OK");
        PrevBtn->SetEnabled(true);
    } else {
        throw EOrvInternalError(u"Internal Error: No button is checked.");
    }
}

// Undoes the page turn of NextBtnClick: page, Prev button and caption must change together. The
// memo keeps its text.
void TOrvCryptSendMyCertForm::PrevBtnClick(TObject*)
{
    PageControl1->SetActivePage(ChoicesTab);
    PrevBtn->SetEnabled(false);
    NextBtn->SetCaption(u"Next >>");
}

void TOrvCryptSendMyCertForm::CopyBtnClick(TObject*)
{
    // Takes the whole memo, whatever part of it is selected.
    OrvClipboard()->SetAsWideText(Base64Memo->Text());
}

void PromptToSendMyCertificate(const WideString& Email, const WideString& InvitedEmail)
{
    if (Email.empty())
        throw EOrvInternalError(u"Internal Error: Email not assigned.");
    TOrvCryptSendMyCertForm Form(nullptr);
    Form.Email = Email;
    Form.InvitedEmail = InvitedEmail;
    // An empty memo is the sign for NextBtnClick that the text has yet to be made.
    Form.Base64Memo->SetText(u"");
    Form.PageControl1->SetActivePage(Form.ChoicesTab);
    Form.SendEmailLbl->SetCaption(Format(u"Send my Digital ID to: %s", {Email}));
    // The button's name is read from the button itself, so the hint and the caption cannot drift
    // apart.
    Form.CopyPasteLbl->SetCaption(
        Format(u"Click on \"%s\" and paste into an email to: %s", {Form.CopyBtn->Caption(), Email}));
    Form.ShowModal();
}
