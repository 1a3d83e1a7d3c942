/*
 * Decides whether a sender's certificate may be used, asking the user where needed.
 * ShowSignerWarning first calls VerifySendersCert, which stays silent for a sound certificate and
 * otherwise shows the certificate warning; only then does it ask whether to accept the signer. A
 * refusal in either window ends in Abort, so a normal return means the caller may go on. The
 * certificate stores are the memory between calls: they hold whom the user trusts or distrusts,
 * and accepted answers are written back to them.
 */
#include "OrvCryptWarnings.h"

#include "CertStores.h"
#include "ClassRegistry.h"
#include "DateTimeText.h"
#include "Messages.h"
#include "OrvCryptDigitalID.h"
#include "OrvMsgDialogs.h"
#include "OrvQVUtils.h"

// ---- the band and the error icon ------------------------------------------------------

// The black band at the left of the warnings, with a padlock on it.
class TOrvCryptBand : public TGraphicControl {
public:
    explicit TOrvCryptBand(TComponent* AOwner) : TGraphicControl(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info =
            TClassInfoBuilder<TOrvCryptBand>(u"TOrvCryptBand", &TGraphicControl::StaticClassInfo()).Build();
        return Info;
    }

protected:
    void Paint() override
    {
        TCanvas* C = Canvas();
        C->Brush()->SetColor(clBlack);
        C->FillRect(Rect(0, 0, Width(), Height()));
        // Centres the 28 pixel wide padlock: a band 60 wide gives Left 16, with 16 pixels on
        // either side.
        const int Left = (Width() - 28) / 2;
        // The shackle: three strokes above the body.
        C->Pen()->SetColor(TColor(0xC0C0C0));
        C->Pen()->SetWidth(4);
        // The legs stand at 6 and 22, each 8 from the middle at 14. They run down to 38, past the
        // body's top at 36, so the body must be painted after them to cover the ends and leave no
        // gap.
        C->MoveTo(Left + 6, 38);
        C->LineTo(Left + 6, 24);
        C->LineTo(Left + 22, 24);
        C->LineTo(Left + 22, 38);
        // The body with its keyhole.
        C->Brush()->SetColor(TColor(0x3CB4E6));
        C->FillRect(Rect(Left, 36, Left + 28, 60));
        C->Brush()->SetColor(clBlack);
        C->FillRect(Rect(Left + 12, 42, Left + 16, 54));
    }
};

// The panel on which the error icon shows, at (10, 11).
class TOrvCryptErrorIconPanel : public TGraphicControl {
public:
    explicit TOrvCryptErrorIconPanel(TComponent* AOwner) : TGraphicControl(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo Info =
            TClassInfoBuilder<TOrvCryptErrorIconPanel>(u"TOrvCryptErrorIconPanel", &TGraphicControl::StaticClassInfo())
                .Build();
        return Info;
    }

protected:
    void Paint() override
    {
        TCanvas* C = Canvas();
        C->Brush()->SetColor(TColor(0x1C1CD0));
        // Three overlapping rectangles make a 32 by 32 square with stepped corners: one inset by 4
        // at the sides, one by 4 at top and bottom, and one by 2 all round.
        C->FillRect(Rect(10 + 4, 11, 10 + 28, 11 + 32));
        C->FillRect(Rect(10, 11 + 4, 10 + 32, 11 + 28));
        C->FillRect(Rect(10 + 2, 11 + 2, 10 + 30, 11 + 30));
        C->Pen()->SetColor(clWhite);
        C->Pen()->SetWidth(4);
        // The two strokes of the cross run from 9 to 23 in both directions, centred on the icon's
        // middle at 16.
        C->MoveTo(10 + 9, 11 + 9);
        C->LineTo(10 + 23, 11 + 23);
        C->MoveTo(10 + 23, 11 + 9);
        C->LineTo(10 + 9, 11 + 23);
    }
};

namespace {

// Both warning forms call this before they are constructed, since their controls are created by
// class. The static makes the registration happen once, whichever form comes first.
void RegisterWarningClasses()
{
    static const bool Registered = [] {
        RegisterOrvStdControlClasses();
        RegisterClasses({&TOrvCryptBand::StaticClassInfo(), &TOrvCryptErrorIconPanel::StaticClassInfo()});
        return true;
    }();
    (void)Registered;
}

// The name shown for a certificate: its e-mail address, or the simple name when it carries none.
WideString EmailOrSimpleName(const TCertificate& Certificate)
{
    return Certificate.SubjectEmail().empty() ? Certificate.SubjectSimpleName() : Certificate.SubjectEmail();
}

// Looks up by thumbprint, so it finds this very certificate and not another one of the same
// person.
bool InStore(WideStringView StoreName, const TCertificate& Certificate)
{
    return FindCertificate(WideString(StoreName), Certificate.Thumbprint()).has_value();
}

} // namespace

// ---- the certificate warning ---------------------------------------------------------------

TOrvCryptCertWarningForm::TOrvCryptCertWarningForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    RegisterWarningClasses();
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
    // With key preview the form sees keys before the focused control does; KeyDown relies on it to
    // catch Escape.
    SetKeyPreview(true);
}

const TClassInfo& TOrvCryptCertWarningForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCryptCertWarningForm>(u"TOrvCryptCertWarningForm", &TOrvFormQV::StaticClassInfo())
            .Field(u"Band", &TOrvCryptCertWarningForm::Band)
            .Field(u"ErrIconPanel", &TOrvCryptCertWarningForm::ErrIconPanel)
            .Field(u"IntroLbl", &TOrvCryptCertWarningForm::IntroLbl)
            .Field(u"IssuedToLbl", &TOrvCryptCertWarningForm::IssuedToLbl)
            .Field(u"IssuedToEdit", &TOrvCryptCertWarningForm::IssuedToEdit)
            .Field(u"IssuesLbl", &TOrvCryptCertWarningForm::IssuesLbl)
            .Field(u"IssuesBox", &TOrvCryptCertWarningForm::IssuesBox)
            .Field(u"IgnoreIssueBox", &TOrvCryptCertWarningForm::IgnoreIssueBox)
            .Field(u"OKBtn", &TOrvCryptCertWarningForm::OKBtn)
            .Field(u"ViewCertBtn", &TOrvCryptCertWarningForm::ViewCertBtn)
            .Method(u"ViewCertBtnClick", &TOrvCryptCertWarningForm::ViewCertBtnClick)
            .Build();
    return Info;
}

void TOrvCryptCertWarningForm::ViewCertBtnClick(TObject*)
{
    // Certificate is optional: a form whose caller has not set it ignores the button.
    if (Certificate)
        DisplayCertificate(*Certificate);
}

void TOrvCryptCertWarningForm::KeyDown(Word& Key, TShiftState Shift)
{
    // Escape counts as a refusal, which VerifySendersCert turns into Abort. Key is zeroed so that
    // nothing else acts on it.
    if (Key == VK_ESCAPE) {
        Key = 0;
        SetModalResult(mrCancel);
        return;
    }
    TOrvFormQV::KeyDown(Key, Shift);
}

// ---- the signer question -------------------------------------------------------------------

TOrvCryptSignerWarningForm::TOrvCryptSignerWarningForm(TComponent* AOwner) : TOrvFormQV(AOwner)
{
    RegisterWarningClasses();
    ConstructBaseClassForm(this, TOrvFormQV::StaticClassInfo());
}

const TClassInfo& TOrvCryptSignerWarningForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCryptSignerWarningForm>(u"TOrvCryptSignerWarningForm", &TOrvFormQV::StaticClassInfo())
            .Field(u"Band", &TOrvCryptSignerWarningForm::Band)
            .Field(u"PromptLbl", &TOrvCryptSignerWarningForm::PromptLbl)
            .Field(u"SignedByLbl", &TOrvCryptSignerWarningForm::SignedByLbl)
            .Field(u"CertDescLbl", &TOrvCryptSignerWarningForm::CertDescLbl)
            .Field(u"VerifiedByLbl", &TOrvCryptSignerWarningForm::VerifiedByLbl)
            .Field(u"IssuerDescLbl", &TOrvCryptSignerWarningForm::IssuerDescLbl)
            .Field(u"NoteLbl", &TOrvCryptSignerWarningForm::NoteLbl)
            .Field(u"AlwaysTrustBox", &TOrvCryptSignerWarningForm::AlwaysTrustBox)
            .Field(u"YesBtn", &TOrvCryptSignerWarningForm::YesBtn)
            .Field(u"NoBtn", &TOrvCryptSignerWarningForm::NoBtn)
            .Field(u"ViewCertBtn", &TOrvCryptSignerWarningForm::ViewCertBtn)
            .Method(u"CertDescLblClick", &TOrvCryptSignerWarningForm::CertDescLblClick)
            .Method(u"ViewCertBtnClick", &TOrvCryptSignerWarningForm::ViewCertBtnClick)
            .Build();
    return Info;
}

void TOrvCryptSignerWarningForm::CertDescLblClick(TObject*)
{
    // Goes through the button, so the label and the button share one handler.
    ViewCertBtn->Click();
}

void TOrvCryptSignerWarningForm::ViewCertBtnClick(TObject*)
{
    if (Certificate)
        DisplayCertificate(*Certificate);
}

// ---- the routines ------------------------------------------------------------------------

namespace {
// Without a main window (a container opened from the file manager) the
// question is the program's only window: it needs a task-bar button of its
// own for the user to find it.
void GiveTaskBarButtonWhenAlone(TOrvFormQV& Form)
{
    if (Application()->MainForm() == nullptr)
        Form.SetTaskBarButton(true);
}
} // namespace

void VerifySendersCert(const TCertificate* Certificate, const std::vector<TCertificate>& Carried)
{
    ForceAssigned(Certificate, u"Certificate");
    // "Always trust" spares the question, not the check: an invalid Digital
    // ID always warns, and "never trust" wins over "always trust".
    WideString Issues;
    // Issues gathers the findings and doubles as the verdict: empty means no warning. A
    // certificate that is both invalid and distrusted shows both sentences with a blank line
    // between them.
    if (!IsCertificateValid(*Certificate, Carried))
        ListAddItem(Issues, u"The sender's Digital ID is not valid.", u"\r\n\r\n");
    const bool Distrusted = InStore(StoreDisallowed, *Certificate);
    if (Distrusted)
        ListAddItem(Issues, u"The sender's Digital ID is explicitly not trusted.", u"\r\n\r\n");
    if (Issues.empty())
        return;
    TOrvCryptCertWarningForm Form(nullptr);
    // The form gets its own copy, which the view button shows.
    Form.Certificate = *Certificate;
    Form.IssuedToEdit->SetText(EmailOrSimpleName(*Certificate));
    Form.IssuesBox->SetText(Issues);
    // The user's own "never trust" is not an issue to ignore for now.
    Form.IgnoreIssueBox->SetVisible(!Distrusted);
    GiveTaskBarButtonWhenAlone(Form);
    // Going on takes both OK and a ticked box; OK alone still aborts. A distrusted certificate
    // aborts whatever the answer, so for it the window only informs.
    if (Form.ShowModal() != mrOk || Distrusted || !Form.IgnoreIssueBox->Checked())
        Abort();
}

// Returns when the signer is accepted and leaves by Abort otherwise. AlwaysAsk puts the question
// even for a signer already trusted.
void ShowSignerWarning(const WideString& Prompt, const TOrvCryptSigner* Signer, const WideString& Note, bool AlwaysAsk)
{
    ForceAssigned(Signer, u"Signer");
    const TCertificate& Certificate = Signer->Certificate;
    // Intermediate certificates of an invalid signer's chain that would help
    // to validate it next time; kept only when the user accepts the signer.
    // (Judged as the stores alone judge it: the chain the message carries is
    // what may be missing from them.)
    std::vector<TCertificate> Intermediates;
    if (!IsCertificateValid(Certificate)) {
        const std::vector<TCertificate> Chain = CertificateChain(Certificate, Signer->Carried);
        // Walks from the chain's far end down to index 1, leaving out index 0: a chain of 3 visits
        // 2, then 1, and a chain of 1 or none visits nothing. Testing before the decrement keeps
        // the unsigned index from being used after it wraps. Certificates already in the root
        // store need no second copy.
        for (std::size_t Index = Chain.size(); Index-- > 1;)
            if (IsCertificateValid(Chain[Index], Signer->Carried) && !InStore(StoreRoot, Chain[Index]))
                Intermediates.push_back(Chain[Index]);
    }
    // Must come before the early return below, or a trusted signer whose certificate has become
    // invalid would pass without a warning.
    VerifySendersCert(&Certificate, Signer->Carried);
    const bool Trusted = InStore(StoreTrustedPeople, Certificate) && !InStore(StoreDisallowed, Certificate);
    if (!AlwaysAsk && Trusted)
        return;

    TOrvCryptSignerWarningForm Form(nullptr);
    Form.Certificate = Certificate;
    Form.PromptLbl->SetCaption(Prompt);
    Form.CertDescLbl->SetCaption(EmailOrSimpleName(Certificate));
    Form.IssuerDescLbl->SetCaption(Certificate.IssuerSimpleName());
    Form.NoteLbl->SetCaption(Note);
    Form.AlwaysTrustBox->SetCaption(u"&Always trust content from " + Form.CertDescLbl->Caption());
    // Shows the present state, so a trusted signer asked about again through AlwaysAsk keeps the
    // trust unless the user clears the box.
    Form.AlwaysTrustBox->SetChecked(Trusted);
    GiveTaskBarButtonWhenAlone(Form);
    const bool Accepted = Form.ShowModal() == mrOk;
    const bool AlwaysTrust = Form.AlwaysTrustBox->Checked();
    // Done before the answer is looked at: clearing the box withdraws earlier trust even when the
    // user then says no. Granting trust, in contrast, waits until the signer is accepted.
    if (!AlwaysTrust)
        RemoveCertificateFromStore(WideString(StoreTrustedPeople), Certificate.Thumbprint());
    if (!Accepted)
        Abort();
    if (AlwaysTrust)
        AddCertificateToStore(WideString(StoreTrustedPeople), &Certificate);
    // Kept whether or not the box is ticked, as accepting the signer is enough. With them in the
    // store, a later check by the stores alone can find these links of the chain.
    for (const TCertificate& Intermediate : Intermediates)
        AddCertificateToStore(WideString(StoreCA), &Intermediate);
}

// Shows the certificate's main data in a message box; both warning forms use it for their view
// button.
void DisplayCertificate(const TCertificate& Certificate)
{
    WideMessageDlg(Format(u"Issued to: %s\r\nE-mail: %s\r\nIssued by: %s\r\nValid from: %s\r\nValid to: %s\r\n"
                          u"Key length: %d bits\r\nThumbprint: %s",
                          {Certificate.SubjectSimpleName(), Certificate.SubjectEmail(),
                           Certificate.IssuerSimpleName(), DateTimeToStr(Certificate.ValidFrom()),
                           DateTimeToStr(Certificate.ValidTo()), Certificate.PublicKeyBits(),
                           Certificate.Thumbprint()}),
                   mtInformation, MsgDlgButton(mbOK), 0);
}
