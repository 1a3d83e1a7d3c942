/*
 * Runs ShowSignerWarning with scripted answers in place of a user, then checks which windows came
 * up and what stayed in the certificate stores. Answers are queued in Warnings before a call, and
 * the windows leave their records in Warnings.Seen, whose indexes run on through a whole test and
 * so depend on the order of the calls. A refusal shows as EAbort, an acceptance as a plain return.
 * The last test fills three forms by hand and saves their pictures.
 */
#include "OrvCryptWarnings.h"

#include "OrvCryptPassphraseForm.h"

#include "FormTestSupport.h"
#include "OrvCryptTestFixture.h"
#include "WidgetSet.h"

namespace {

class OrvCryptWarningsTest : public testing::Test {
protected:
    TCryptUser User{nullptr};
    TWarningScript Warnings;
    // Looks up by thumbprint, so only this very certificate counts, not another one for the same
    // person.
    bool InStore(const char16_t* Store, const TTestIdentity& Who)
    {
        return FindCertificate(Store, Who.Certificate.Thumbprint()).has_value();
    }
};

TEST_F(OrvCryptWarningsTest, TheSignerQuestionKeepsTheAlwaysTrustChoice)
{
    const TOrvCryptSigner Ann{People().Ann.Certificate, {}};
    // The first value is the button (true for Yes or OK), the second the state in which the check
    // box is left: here Yes with "always trust" ticked.
    Warnings.Answer({true, true});
    ShowSignerWarning(u"Do you want to open or save the file:\r\n  a.txt", &Ann, u"A note", false);
    EXPECT_TRUE(InStore(u"TrustedPeople", People().Ann));
    ASSERT_EQ(Warnings.Seen.size(), 1u);
    EXPECT_EQ(Warnings.Seen[0].Note, u"A note");

    EXPECT_TRUE(Warnings.Seen[0].OwnTaskBarButton) << "the program has no main window";

    // No answer is queued for this call: the entry in TrustedPeople has to settle it without a
    // window.
    ShowSignerWarning(u"again", &Ann, u"", false);
    EXPECT_EQ(Warnings.Seen.size(), 1u) << "a trusted signer is not asked";

    // Always asked when told to; unchecking and declining drops the trust.
    Warnings.Answer({false, false});
    EXPECT_THROW(ShowSignerWarning(u"test", &Ann, u"", true), EAbort);
    // The box comes up ticked because Ann is still in TrustedPeople from the first call.
    EXPECT_TRUE(Warnings.Seen.at(1).CheckedAsShown);
    EXPECT_FALSE(InStore(u"TrustedPeople", People().Ann));
}

TEST_F(OrvCryptWarningsTest, InvalidOrDistrustedSendersAreWarnedAbout)
{
    const TTestIdentity Expired = MakeTestIdentity({"Old Sender", "old@example.org", 1024, -60, -1}, &People().Ca);
    const TOrvCryptSigner Old{Expired.Certificate, {}};
    Warnings.Answer({true, false}); // OK without "Ignore the issue"
    EXPECT_THROW(ShowSignerWarning(u"p", &Old, u"", false), EAbort);
    // One window only: the refusal at the certificate warning ends the call before the signer
    // question.
    ASSERT_EQ(Warnings.Seen.size(), 1u);
    EXPECT_FALSE(Warnings.Seen[0].SignerQuestion);
    EXPECT_EQ(Warnings.Seen[0].IssuedTo, u"old@example.org");
    EXPECT_EQ(Warnings.Seen[0].Issues, u"The sender's Digital ID is not valid.");
    EXPECT_TRUE(Warnings.Seen[0].OwnTaskBarButton);

    // Ignoring the issue lets an invalid ID through to the question...
    Warnings.Answer({true, true});
    // Two answers for one call: the first goes to the certificate warning (Seen[1]), the second to
    // the signer question (Seen[2]).
    Warnings.Answer({true, false});
    ShowSignerWarning(u"p", &Old, u"", false);
    EXPECT_TRUE(Warnings.Seen.at(2).SignerQuestion);

    // ...but never one the user distrusts, even when it is also "always trusted".
    CertStoreAdd(u"Disallowed", Expired.Certificate);
    CertStoreAdd(u"TrustedPeople", Expired.Certificate);
    Warnings.Answer({true, true});
    // Ticking the ignore box does not help here: the call aborts at the warning (Seen[3]), so no
    // signer question follows and the total stays at four.
    EXPECT_THROW(ShowSignerWarning(u"p", &Old, u"", false), EAbort);
    ASSERT_EQ(Warnings.Seen.size(), 4u);
    EXPECT_EQ(Warnings.Seen.at(3).Issues,
              u"The sender's Digital ID is not valid.\r\n\r\nThe sender's Digital ID is explicitly not trusted.");
    CertStoreRemove(u"Disallowed", Expired.Certificate.Thumbprint());

    // Always trusted but invalid: the warning still comes; the question does not.
    Warnings.Answer({true, true});
    ShowSignerWarning(u"p", &Old, u"", false);
    ASSERT_EQ(Warnings.Seen.size(), 5u);
    EXPECT_FALSE(Warnings.Seen.at(4).SignerQuestion);
    // Taken out again so that the next part gets both windows; a trusted signer would skip the
    // question and leave Seen[6] missing.
    CertStoreRemove(u"TrustedPeople", Expired.Certificate.Thumbprint());

    // Under the program's main window the questions go without a button of their own.
    TOrvFormQV Main(nullptr);
    TCustomForm* Previous = Application()->MainForm();
    Application()->SetMainForm(&Main);
    Warnings.Answer({true, true});
    Warnings.Answer({true, false});
    ShowSignerWarning(u"p", &Old, u"", false);
    // Main is a local object, so the earlier main form goes back before Main is destroyed at the
    // end of the test.
    Application()->SetMainForm(Previous);
    EXPECT_FALSE(Warnings.Seen.at(5).OwnTaskBarButton);
    EXPECT_FALSE(Warnings.Seen.at(6).OwnTaskBarButton);
}

TEST_F(OrvCryptWarningsTest, IntermediatesEnterTheCAStoreOnlyWhenTheUserSaysYes)
{
    const TTestIdentity Intermediate = MakeTestIdentity({"Orv Sub CA", "", 1024, -5, 900, true}, &People().Ca);
    const TTestIdentity Signer = MakeTestIdentity({"Dan", "dan@example.org", 1024, -1, 100}, &Intermediate);
    // The message carries Dan's own certificate and the intermediate, but not the CA above it,
    // which therefore must not turn up in the "CA" store at the end.
    const TOrvCryptSigner Dan{Signer.Certificate, {Signer.Certificate, Intermediate.Certificate}};
    Warnings.Answer({false, false});
    EXPECT_THROW(ShowSignerWarning(u"p", &Dan, u"", false), EAbort);
    EXPECT_EQ(Warnings.Seen.size(), 1u) << "the chain it brings makes the ID valid: no certificate warning";
    EXPECT_FALSE(InStore(u"CA", Intermediate));
    Warnings.Answer({true, false});
    ShowSignerWarning(u"p", &Dan, u"", false);
    EXPECT_TRUE(InStore(u"CA", Intermediate));
    EXPECT_FALSE(InStore(u"CA", People().Ca));
}

TEST_F(OrvCryptWarningsTest, TheWarningsLookRight)
{
    TOrvCryptSignerWarningForm Signer(nullptr);
    Signer.PromptLbl->SetCaption(u"Do you want to open or save the file:\r\n  quarterly report.pdf");
    Signer.CertDescLbl->SetCaption(u"ann@example.org");
    Signer.IssuerDescLbl->SetCaption(u"Orv Test CA");
    Signer.NoteLbl->SetCaption(u"NOTE:  This is in response to an invitation.");
    Signer.AlwaysTrustBox->SetCaption(u"&Always trust content from ann@example.org");
    TOrvCryptCertWarningForm Cert(nullptr);
    Cert.IssuedToEdit->SetText(u"old@example.org");
    Cert.IssuesBox->SetText(u"The sender's Digital ID is not valid.\r\n\r\nThe sender's Digital ID is explicitly not trusted.");
    TOrvCryptPassphraseForm Passphrase(nullptr);
    Passphrase.PromptLbl->SetCaption(u"Enter the passphrase of your Digital ID for:\r\n  Ann Sender <ann@example.org>");
    Passphrase.PassphraseEdit->SetText(u"secret");
    for (TCustomForm* Form : {static_cast<TCustomForm*>(&Signer), static_cast<TCustomForm*>(&Cert),
                              static_cast<TCustomForm*>(&Passphrase)}) {
        Form->Show();
        Application()->ProcessMessages();
        TBitmap Image;
        Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
        SaveTestArtifact(Image, Utf16ToUtf8(Form->ClassInfo().Name()));
        // The black strip near the left edge is expected on the two warnings; the passphrase form
        // is only saved as a picture.
        if (Form != &Passphrase) {
            EXPECT_EQ(Image.Pixel(5, Image.Height() / 2), clBlack) << "the band";
            EXPECT_GT(CountNonBackgroundPixels(Image), 5000);
        }
        Form->Hide();
    }
}

} // namespace
