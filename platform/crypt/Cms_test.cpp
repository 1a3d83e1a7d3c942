/*
 * Exercises signing, enveloping and the choice of a default signer against real stores in a
 * temporary folder. One CA and two people are generated once and shared by the tests, while the
 * stores are filled afresh for each test. Ann's key is in "MY" from the start. Bob's is imported
 * only where a test needs a second or passphrase-protected identity.
 */
#include "Cms.h"

#include "CertStores.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

namespace {

// Members are initialised in the order declared, so Ca must stay first: Ann and Bob are signed
// with its key.
struct TCmsPeople {
    TTestIdentity Ca = MakeTestIdentity({"Test CA", "", 2048, -10, 3650, true});
    TTestIdentity Ann = MakeTestIdentity({"Ann Example", "ann@example.org", 2048, -1, 365}, &Ca);
    TTestIdentity Bob = MakeTestIdentity({"Bob Locked", "bob@example.org", 2048, -1, 700, false, "s3cret"}, &Ca);
};

const TCmsPeople& CmsPeople()
{
    // Built on first use and then kept, so the RSA keys are generated only once per run.
    static const TCmsPeople people;
    return people;
}

TCryptBytes Content()
{
    TCryptBytes Bytes;
    // The byte cast wraps, so index 37 gives 259 - 256 = 3. As 7 is odd, each run of 256 covers
    // all byte values, including zero and line ends that a text conversion would damage.
    for (int Index = 0; Index < 5000; ++Index)
        Bytes.push_back(Byte(Index * 7));
    return Bytes;
}

class CmsTest : public testing::Test {
protected:
    void SetUp() override
    {
        CertStoreAdd(u"Root", CmsPeople().Ca.Certificate);
        CertStoreImportPfx(u"MY", CmsPeople().Ann.Pfx, u"");
    }
    // Constructed before SetUp runs, so the stores filled there already lie in the temporary
    // folder.
    TTestUserData UserData;
};

TEST_F(CmsTest, SignedContentVerifiesWithItsOneSigner)
{
    const TCryptBytes Signed = CmsSign(Content(), CmsPeople().Ann.Certificate);
    const TSignedMessage Message = CmsVerifySignatures(Signed);
    EXPECT_EQ(Message.Content, Content());
    EXPECT_EQ(Message.SignerCount, 1);
    ASSERT_EQ(Message.Signers.size(), 1u);
    EXPECT_EQ(Message.Signers[0].Thumbprint(), CmsPeople().Ann.Certificate.Thumbprint());

    TCryptBytes Tampered = Signed;
    const TCryptBytes Original = Content();
    // The content is embedded as it stands, so a 20-byte run of it can be found in the message.
    // Flipping one bit there keeps the DER structure intact, and the failure comes from the
    // signature check.
    const auto At = std::search(Tampered.begin(), Tampered.end(), Original.begin() + 100, Original.begin() + 120);
    ASSERT_NE(At, Tampered.end());
    *At ^= 1;
    EXPECT_THROW(CmsVerifySignatures(Tampered), ECryptError);
    EXPECT_THROW(CmsVerifySignatures(Content()), ECryptError);
    // A single trailing byte makes the input more than one message, which the parser refuses.
    TCryptBytes Longer = Signed;
    Longer.push_back(0);
    EXPECT_THROW(CmsVerifySignatures(Longer), ECryptError);
    TCryptBytes Ignored;
    EXPECT_EQ(CmsDecrypt(Signed, Ignored), TDecryptOutcome::NotEnveloped);
    EXPECT_EQ(CmsDecrypt(Content(), Ignored), TDecryptOutcome::NotEnveloped);
}

TEST_F(CmsTest, EnvelopedContentOpensOnlyWithTheRecipientsKey)
{
    int Asked = 0;
    WideString AskedFor;
    // The provider holds references to Asked and AskedFor, so it must be replaced before they go
    // out of scope. It answers wrongly once to show that the passphrase is asked for again.
    TPassphraseProvider Previous = SetPassphraseProvider([&](const WideString& Subject, WideString& Passphrase) {
        AskedFor = Subject;
        Passphrase = ++Asked == 1 ? u"wrong" : u"s3cret";
        return true;
    });
    const TCryptBytes ForBob = CmsEnvelope(Content(), CmsPeople().Bob.Certificate);
    TCryptBytes Opened;
    // Ann has a key in the store but is not a recipient, so no key is loaded and Asked stays 0.
    EXPECT_EQ(CmsDecrypt(ForBob, Opened), TDecryptOutcome::NoRecipientKey);
    CertStoreImportPfx(u"MY", CmsPeople().Bob.Pfx, u"s3cret");
    EXPECT_EQ(CmsDecrypt(ForBob, Opened), TDecryptOutcome::Decrypted);
    EXPECT_EQ(Opened, Content());
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(AskedFor, u"Bob Locked <bob@example.org>");
    EXPECT_EQ(CmsDecrypt(ForBob, Opened), TDecryptOutcome::Decrypted);
    EXPECT_EQ(Asked, 2) << "the unlocked key is kept for the run";

    ForgetUnlockedKeys();
    SetPassphraseProvider([](const WideString&, WideString&) { return false; });
    EXPECT_THROW(CmsDecrypt(ForBob, Opened), EAbort);
    SetPassphraseProvider(std::move(Previous));
}

TEST_F(CmsTest, TheDefaultSignerIsTheValidOwnIdThatExpiresLast)
{
    EXPECT_EQ(DefaultSigningCertificate().Thumbprint(), CmsPeople().Ann.Certificate.Thumbprint());
    // Bob's certificate runs 700 days against Ann's 365, so importing it changes the choice.
    CertStoreImportPfx(u"MY", CmsPeople().Bob.Pfx, u"s3cret");
    EXPECT_EQ(DefaultSigningCertificate().Thumbprint(), CmsPeople().Bob.Certificate.Thumbprint());
    // Without the CA in "Root" neither certificate counts as valid, although both keys are still
    // there.
    CertStoreRemove(u"Root", CmsPeople().Ca.Certificate.Thumbprint());
    EXPECT_THROW(DefaultSigningCertificate(), ECryptError);
}

} // namespace
