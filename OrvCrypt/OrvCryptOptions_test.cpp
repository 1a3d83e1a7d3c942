/*
 * Checks the folder names made from addresses, the choice of the own ID and the passphrase
 * question. The options object and the installed dialog last for the whole process while each test
 * has its own user, so a test creates its user before touching the options and puts back the
 * dialog or idle handler it replaced. Questions are answered by counting functions or from the
 * idle event.
 */
#include "OrvCryptOptions.h"

#include "OrvCryptContainer.h"
#include "OrvCryptPassphraseForm.h"

#include "OrvCryptTestFixture.h"
#include "OrvQVUtils.h"

namespace {

TEST(OrvCryptOptionsTest, CacheFolderNamesStayInsideTheCache)
{
    // In "../../etc" just the first dot and the slashes are escaped; the other dots can stay,
    // since no slash is left to make them a path.
    const struct {
        const char16_t* Email;
        const char16_t* Folder;
    } Cases[] = {
        {u"Ann.Smith+tag@Example.org", u"ann.smith+tag@example.org"},
        {u"../../etc", u"%2E.%2F..%2Fetc"},
        {u"..", u"%2E."},
        {u"a/b\\c", u"a%2Fb%5Cc"},
        {u"100%@x", u"100%25@x"},
        {u"jos\u00E9@ex.org", u"jos%C3%A9@ex.org"},
        {u"a\r\nb", u"a%0D%0Ab"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(CacheFolderNameOfEmail(Case.Email), Case.Folder);

    TCryptUser User(nullptr);
    const WideString Root = Options()->CachedPath(u"");
    EXPECT_EQ(Root, User.Data().WidePath() + u"/Orv/OrvCrypt/Cached/");
    EXPECT_TRUE(WideDirectoryExists(Options()->CachedPath(u"../../x")));
    EXPECT_EQ(Options()->CachedPath(u"../../x"), Root + u"%2E.%2F..%2Fx/");
    EXPECT_EQ(Options()->CachedPath(u"Bob@Example.org"), Options()->CachedPath(u"bob@example.org"));
}

TEST(OrvCryptOptionsTest, TheOwnIdIsChosenOnceAndAskedForWhenItNoLongerHolds)
{
    TCryptUser User(&People().Ann);
    int Asked = 0;
    const TChooseMyCertificateDialog Previous =
        SetChooseMyCertificateDialog([&](const WideString&, const WideString&) { ++Asked; });
    Options()->ValidateMyCertificateThumbprint();
    EXPECT_EQ(Options()->GetMyCertificateThumbprint(), People().Ann.Certificate.Thumbprint());
    EXPECT_EQ(Asked, 0);

    // The chosen ID no longer trusted: the user is asked, and declining aborts.
    CertStoreImportPfx(u"MY", People().Eve.Pfx, u"");
    CertStoreAdd(u"Disallowed", People().Ann.Certificate);
    // Eve's ID is trusted, so the check for having none passes, but the stored thumbprint is still
    // Ann's. One question is asked, the choice does not change, and the call aborts.
    EXPECT_THROW(Options()->ValidateMyCertificateThumbprint(), EAbort);
    EXPECT_EQ(Asked, 1);
    SetChooseMyCertificateDialog([&](const WideString&, const WideString&) {
        ++Asked;
        Options()->SetMyCertificateThumbprint(People().Eve.Certificate.Thumbprint());
    });
    Options()->ValidateMyCertificateThumbprint();
    EXPECT_EQ(Asked, 2);

    // No trusted own ID at all: asked once, then a silent abort.
    CertStoreRemove(u"MY", People().Eve.Certificate.Thumbprint());
    SetChooseMyCertificateDialog([&](const WideString&, const WideString&) { ++Asked; });
    // With no trusted ID left, the first check asks and then aborts, so the count rises by one,
    // not two.
    EXPECT_THROW(Options()->ValidateMyCertificateThumbprint(), EAbort);
    EXPECT_EQ(Asked, 3);
    SetChooseMyCertificateDialog(Previous);
}

TEST(OrvCryptOptionsTest, APassphraseIsAskedForMaskedOnceARun)
{
    TCryptUser User(nullptr);
    Options();
    const TTestIdentity Locked =
        MakeTestIdentity({"Lou Locked", "lou@example.org", 1024, -1, 365, false, "s3cret"}, &People().Ca);
    const TCertificate Lou = CertStoreImportPfx(u"MY", Locked.Pfx, u"s3cret");
    std::vector<WideString> Prompts;
    std::vector<WideChar> Masks;
    const TIdleEvent Previous = Application()->OnIdle;
    Application()->OnIdle = [&](TObject*, bool& Done) {
        Done = false;
        // A form already answered may still be open at the next idle call; its nonzero ModalResult
        // keeps it from being answered and recorded twice.
        if (auto* Form = FindOpenForm<TOrvCryptPassphraseForm>(); Form && Form->ModalResult() == 0) {
            Prompts.push_back(Form->PromptLbl->Caption());
            Masks.push_back(Form->PassphraseEdit->PasswordChar());
            // The prompt was recorded just above, so a size of 1 means the first question, which
            // gets the wrong passphrase.
            Form->PassphraseEdit->SetText(Prompts.size() == 1 ? u"wrong" : u"s3cret");
            Form->OKBtn->Click();
        }
    };
    TTempFolder Work;
    WriteTestFile(Work.File("a.txt"), std::string("a"));
    SignAndEncryptFile(Work.WideFile("a.txt"), Work.WideFile("a.txt.orvcrypt"),
                       BuildManifestBinaryString(u"File", u"a.txt", u""), &Lou, nullptr);
    SignAndEncryptFile(Work.WideFile("a.txt"), Work.WideFile("b.txt.orvcrypt"),
                       BuildManifestBinaryString(u"File", u"a.txt", u""), &Lou, nullptr);
    // Put back before the assertion below, which leaves the function at once if it fails.
    Application()->OnIdle = Previous;
    ASSERT_EQ(Prompts.size(), 2u) << "a wrong passphrase is asked again, a right one is kept for the run";
    EXPECT_EQ(Prompts[0], u"Enter the passphrase of your Digital ID for:\r\n  Lou Locked <lou@example.org>");
    EXPECT_EQ(Masks, (std::vector<WideChar>{u'*', u'*'}));
}

} // namespace
