/*
 * Lets users get, choose and share a digital ID of their own. ShowChooseMyCertificateDialog builds
 * the form, enters the invitation-response mode when an invited address is given, and calls
 * Prepare, which either shows the list of IDs or opens the web page and polls until an ID turns
 * up. A nonzero FBlinkTimer is itself the mark of the invitation-response mode, so the timer and
 * the mode start and stop together. The chosen ID is handed on as a thumbprint in the options.
 */
#include "OrvCryptChooseMyCertForm.h"

#include "Forms.h"
#include "OrvCertPropertiesForm.h"
#include "OrvComboBoxQV.h"
#include "OrvCryptDigitalID.h"
#include "OrvCryptIDBoxes.h"
#include "OrvCryptOptions.h"
#include "OrvCryptSelectRecipientForm.h"
#include "OrvCryptSendMyCertForm.h"
#include "OrvCryptWarnings.h"
#include "OrvMsgDialogs.h"
#include "OrvQVInet.h"
#include "OrvQVUtils.h"
#include "OrvQVWebSite.h"
#include "WidgetSet.h"

WideString HowToGetDigitalIDPage()
{
    // Trailing slashes are cut first, so the joined address has one slash at the seam whether or
    // not the site's address ends in one.
    WideString Site = OrvWebServerUrl();
    while (!Site.empty() && Site.back() == u'/')
        Site.pop_back();
    return Site + u"/orvcrypt/how_to_get_digital_id.htm";
}

TOrvCryptChooseMyCertForm::TOrvCryptChooseMyCertForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(),
                                    RegisterOrvCommonControlClasses(), RegisterOrvComboBoxQVClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
    // Has to follow ConstructBaseClassForm: it uses SendCertBtn and the outline panel, whose
    // members start as null pointers.
    LeaveInvitationResponseMode();
}

TOrvCryptChooseMyCertForm::~TOrvCryptChooseMyCertForm()
{
    // Both timer callbacks hold this form's address, so a tick after destruction would reach a
    // dead object.
    StopTimer(FBlinkTimer);
    StopTimer(FCheckForMyCertExistenceTimer);
}

const TClassInfo& TOrvCryptChooseMyCertForm::StaticClassInfo()
{
    using F = TOrvCryptChooseMyCertForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvCryptChooseMyCertForm", &TOrvFormQV::StaticClassInfo())
                                       .Field(u"PageControl1", &F::PageControl1)
                                       .Field(u"GetCertTab", &F::GetCertTab)
                                       .Field(u"GetCertLbl", &F::GetCertLbl)
                                       .Field(u"OpenPageBtn", &F::OpenPageBtn)
                                       .Field(u"SpecifyCertTab", &F::SpecifyCertTab)
                                       .Field(u"CertBox", &F::CertBox)
                                       .Field(u"ViewCertBtn", &F::ViewCertBtn)
                                       .Field(u"EmailAddressText", &F::EmailAddressText)
                                       .Field(u"IssuerText", &F::IssuerText)
                                       .Field(u"ValidFromText", &F::ValidFromText)
                                       .Field(u"ValidToText", &F::ValidToText)
                                       .Field(u"ThumbprintText", &F::ThumbprintText)
                                       .Field(u"InvitationResponseBtnFlashOutline",
                                              &F::InvitationResponseBtnFlashOutline)
                                       .Field(u"SendCertBtn", &F::SendCertBtn)
                                       .Field(u"OKBtn", &F::OKBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Method(u"CertBoxChange", &F::CertBoxChange)
                                       .Method(u"ViewCertBtnClick", &F::ViewCertBtnClick)
                                       .Method(u"SendCertBtnClick", &F::SendCertBtnClick)
                                       .Method(u"OpenPageBtnClick", &F::OpenPageBtnClick)
                                       .Build();
    return Info;
}

// Takes the timer by reference and sets it to 0, which the rest of the form reads as not running;
// a second call then does nothing.
void TOrvCryptChooseMyCertForm::StopTimer(Cardinal& Timer)
{
    if (Timer != 0)
        WidgetSet().KillTimer(Timer);
    Timer = 0;
}

void TOrvCryptChooseMyCertForm::EnterInvitationResponseMode(const WideString& InvitedEmail,
                                                           const WideString& InviterEmail)
{
    FInvitedEmail = InvitedEmail;
    FInviterEmail = InviterEmail;
    SendCertBtn->SetCaption(u"Respond to Invitation...");
    InvitationResponseBtnFlashOutline->SetVisible(true);
    // A second call only updates the addresses and the caption, since a new timer would overwrite
    // the handle of the running one, which could then no longer be stopped.
    if (FBlinkTimer == 0)
        FBlinkTimer = WidgetSet().SetTimer(333, [this] {
            InvitationResponseBtnFlashOutline->SetVisible(!InvitationResponseBtnFlashOutline->Visible());
        });
}

void TOrvCryptChooseMyCertForm::LeaveInvitationResponseMode()
{
    StopTimer(FBlinkTimer);
    InvitationResponseBtnFlashOutline->SetVisible(false);
    SendCertBtn->SetCaption(u"Share Digital ID with someone...");
    FInvitedEmail.clear();
    FInviterEmail.clear();
}

void TOrvCryptChooseMyCertForm::ShowSpecifyCertTab()
{
    SpecifyCertTab->SetTabVisible(true);
    PageControl1->SetActivePage(SpecifyCertTab);
    // Called directly to bring the detail texts in line with the current selection; the handler
    // ignores its sender, so null will do.
    CertBoxChange(nullptr);
}

void TOrvCryptChooseMyCertForm::Prepare()
{
    InitMyCertList(CertBox);
    if (CertBox->Items()->Count() > 0) {
        ShowSpecifyCertTab();
        return;
    }
    PageControl1->SetActivePage(GetCertTab);
    SpecifyCertTab->SetTabVisible(false);
    // The page is the browser's: this window watches for the ID it brings.
    OpenUserURL(HowToGetDigitalIDPage());
    // The test keeps a repeated Prepare from starting a second watch whose handle would replace
    // the first.
    if (FCheckForMyCertExistenceTimer == 0)
        FCheckForMyCertExistenceTimer = WidgetSet().SetTimer(1000, [this] { CheckForMyCertExistence(); });
}

void TOrvCryptChooseMyCertForm::CheckForMyCertExistence()
{
    InitMyCertList(CertBox);
    if (CertBox->Items()->Count() == 0)
        return;
    // Stopped before the tab is shown, because each tick rebuilds the list and would disturb the
    // choice the user is making.
    StopTimer(FCheckForMyCertExistenceTimer);
    ShowSpecifyCertTab();
    WidgetSet().Beep();
}

void TOrvCryptChooseMyCertForm::CertBoxChange(TObject*)
{
    const TIDDetailTexts Texts{EmailAddressText, IssuerText, ValidFromText, ValidToText, ThumbprintText};
    if (CertBox->ItemIndex() < 0) {
        ShowIDDetails(Texts, nullptr);
        return;
    }
    // The text of the box serves as the lookup key, so it has to be a thumbprint. The ID object
    // lives only for this call; the form keeps just the texts.
    std::unique_ptr<TDigitalID> ID = GetDigitalIDByThumbprint(CertBox->Text(), WideString(StoreMy), true);
    if (!ID)
        throw EOrvInternalError(u"Internal Error: The chosen Digital ID is not among your trusted Digital IDs.");
    ShowIDDetails(Texts, ID.get());
}

void TOrvCryptChooseMyCertForm::ViewCertBtnClick(TObject*)
{
    std::unique_ptr<TDigitalID> ID =
        CertBox->ItemIndex() < 0 ? nullptr : GetDigitalIDByThumbprint(CertBox->Text(), WideString(StoreMy), true);
    if (std::optional<TCertificate> Certificate = ID ? ID->FindCertificate() : std::nullopt)
        DisplayCertificate(*Certificate);
    else
        WideShowMessage(u"There is no certificate to display.");
}

void TOrvCryptChooseMyCertForm::SendCertBtnClick(TObject*)
{
    Options()->SetMyCertificateThumbprint(CertBox->Text());
    const bool Responding = InInvitationResponseMode();
    // When responding, the inviter is the recipient and no question is asked. Otherwise
    // FInviterEmail is empty and the user names someone, or the click ends in Abort with the
    // thumbprint already saved.
    WideString Recipient = FInviterEmail;
    if (!Responding && !PromptForRecipient(Recipient, false))
        Abort();
    PromptToSendMyCertificate(Recipient, FInvitedEmail);
    if (Responding)
        SetModalResult(mrOk);
    // Comes last because it clears the two addresses used above. If sending raises, the mode stays
    // on and the button can be used again.
    LeaveInvitationResponseMode();
}

void TOrvCryptChooseMyCertForm::OpenPageBtnClick(TObject*)
{
    OpenUserURL(HowToGetDigitalIDPage());
}

void ShowChooseMyCertificateDialog(const WideString& InvitedEmail, const WideString& InviterEmail)
{
    TOrvCryptChooseMyCertForm Form(nullptr);
    if (Application()->MainForm() == nullptr)
        Form.SetTaskBarButton(true);
    if (!InvitedEmail.empty())
        Form.EnterInvitationResponseMode(InvitedEmail, InviterEmail);
    Form.Prepare();
    // Prepare hides the tab while there is no ID of the user's own, so OK on the first page leaves
    // the stored thumbprint as it was.
    if (Form.ShowModal() == mrOk && Form.SpecifyCertTab->TabVisible() && !Form.CertBox->Text().empty())
        Options()->SetMyCertificateThumbprint(Form.CertBox->Text());
}
