// The container against an independent CMS implementation: the openssl
// command-line tool checks what we write, and writes what we read.
#include "OrvCryptContainer.h"

#include "OrvCryptTestFixture.h"

#include <filesystem>

namespace {

// The signed content of a file: the manifest, then the file's bytes.
TByteArray ContentLayout(const std::string& Name, const std::string& Bytes)
{
    // The layout is built with the program's own helpers, so a change to the manifest format
    // changes both sides of a comparison; what openssl checks independently is the CMS message
    // around it.
    TByteArray Content = BinaryStringToByteArray(BuildManifestBinaryString(u"File", Utf8ToUtf16(Name), u""));
    AppendLengthPrefixedBytes(Content, reinterpret_cast<const Byte*>(Bytes.data()), Bytes.size(), true);
    return Content;
}

// Each test starts as Ann, with certificates and keys as PEM files in one folder and its working
// files in another. Members are destroyed in reverse order: the scripts first, then the user, then
// the folders.
class OrvCryptInteropTest : public testing::Test {
protected:
    OrvCryptInteropTest()
    {
        WriteTestFile(Pem.File("ca.pem"), People().Ca.CertificatePem);
        WriteTestFile(Pem.File("ann.pem"), People().Ann.CertificatePem);
        WriteTestFile(Pem.File("annkey.pem"), People().Ann.KeyPem);
        WriteTestFile(Pem.File("bob.pem"), People().Bob.CertificatePem);
        WriteTestFile(Pem.File("bobkey.pem"), People().Bob.KeyPem);
    }
    // openssl cms -verify against the test CA; the content it vouches for.
    std::optional<TByteArray> VerifiedByOpenSsl(const std::string& SignedDer)
    {
        const std::string Out = Work.File("verified.bin");
        // An earlier call may have left its output here; removing it keeps old content from being
        // taken for the result of this run.
        std::remove(Out.c_str());
        // "-binary" stops openssl from translating line ends, which would spoil a byte comparison,
        // and "-purpose any" lifts its demand for a certificate meant for S/MIME signing.
        if (OpenSsl({"cms", "-verify", "-inform", "DER", "-in", SignedDer, "-CAfile", Pem.File("ca.pem"), "-binary",
                     "-purpose", "any", "-out", Out}) != 0)
            return std::nullopt;
        return ReadTestFile(Out);
    }
    TTempFolder Pem;
    TTempFolder Work;
    std::unique_ptr<TCryptUser> User = std::make_unique<TCryptUser>(&People().Ann);
    TWarningScript Warnings;
    TPromptScript Answers; // Yes to every message box no test scripts itself
};

TEST_F(OrvCryptInteropTest, OurSignedAndEnvelopedContainersOpenWithOpenSsl)
{
    const std::string Bytes = "interop\x00\xFF odd";
    WriteTestFile(Work.File("data.bin"), Bytes);
    PromptTo_Create_SignedFile(Work.WideFile("data.bin"));
    std::optional<TByteArray> Content = VerifiedByOpenSsl(Work.File("data.bin.orvcrypt"));
    ASSERT_TRUE(Content) << "openssl refused our signature";
    EXPECT_EQ(*Content, ContentLayout("data.bin", Bytes));

    // A signed message holds its content in the clear, so the file's bytes can be found in it.
    // Flipping 0x20 turns the "i" into "I": no length changes, so the message still parses and
    // only the signature check can fail.
    TByteArray Tampered = ReadTestFile(Work.File("data.bin.orvcrypt"));
    const auto At = std::search(Tampered.begin(), Tampered.end(), Bytes.begin(), Bytes.begin() + 7);
    ASSERT_NE(At, Tampered.end());
    *At ^= 0x20;
    WriteTestFile(Work.File("tampered.orvcrypt"), Tampered);
    EXPECT_FALSE(VerifiedByOpenSsl(Work.File("tampered.orvcrypt")));

    CertStoreAdd(u"AddressBook", People().Bob.Certificate);
    // The encrypted container gets the same name as the signed one, so the checks of the signed
    // file have to be finished by now.
    Create_EncryptedFileForRecipient(Work.WideFile("data.bin"), u"bob@example.org");
    const TByteArray Enveloped = ReadTestFile(Work.File("data.bin.orvcrypt"));
    const Byte Aes256Cbc[] = {0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x2A};
    // The cipher is looked for in the raw bytes because the decryption below takes whatever
    // algorithm the message names and would not notice another one.
    EXPECT_NE(std::search(Enveloped.begin(), Enveloped.end(), std::begin(Aes256Cbc), std::end(Aes256Cbc)),
              Enveloped.end());
    // Bob's key removes the outer layer only; what comes out is again a signed message, verified
    // like the first one.
    ASSERT_EQ(OpenSsl({"cms", "-decrypt", "-inform", "DER", "-in", Work.File("data.bin.orvcrypt"), "-recip",
                       Pem.File("bob.pem"), "-inkey", Pem.File("bobkey.pem"), "-binary", "-out", Work.File("s.der")}),
              0);
    Content = VerifiedByOpenSsl(Work.File("s.der"));
    ASSERT_TRUE(Content);
    EXPECT_EQ(*Content, ContentLayout("data.bin", Bytes));
}

TEST_F(OrvCryptInteropTest, ContainersMadeByOpenSslOpenWithUs)
{
    const std::string Bytes(100001, 'z');
    WriteTestFile(Work.File("content.bin"), ContentLayout("big.txt", Bytes));
    // "-nodetach" keeps the content inside the message; by default openssl would sign it detached
    // and leave nothing to extract.
    ASSERT_EQ(OpenSsl({"cms", "-sign", "-in", Work.File("content.bin"), "-signer", Pem.File("ann.pem"), "-inkey",
                       Pem.File("annkey.pem"), "-binary", "-nodetach", "-md", "sha256", "-outform", "DER", "-out",
                       Work.File("signed.der")}),
              0);
    ASSERT_EQ(OpenSsl({"cms", "-encrypt", "-in", Work.File("signed.der"), "-binary", "-aes256", "-outform", "DER",
                       "-out", Work.File("big.txt.orvcrypt"), Pem.File("bob.pem")}),
              0);

    User.reset(); // its settings go before the next user's come
    // The assignment alone would construct Bob's user while Ann's still existed, hence the
    // separate reset above.
    User = std::make_unique<TCryptUser>(&People().Bob);
    TTempFolder Out;
    Warnings.Answer({true, false});
    const WideString Extracted = ExtractFileFromOrvCryptFile(Work.WideFile("big.txt.orvcrypt"), u"", true, Out.WidePath());
    EXPECT_EQ(FileText(Extracted), Bytes);
    // The warning is about the signer, Ann, although it was Bob's key that opened the envelope.
    EXPECT_EQ(Warnings.Seen.at(0).CertDesc, u"ann@example.org");

    // The signed message alone opens as a signed file; changed, it is refused.
    TByteArray Signed = ReadTestFile(Work.File("signed.der"));
    WriteTestFile(Work.File("plain big.txt.orvcrypt"), Signed);
    Warnings.Answer({true, false});
    EXPECT_EQ(FileText(ExtractFileFromOrvCryptFile(Work.WideFile("plain big.txt.orvcrypt"), u"", false, Out.WidePath())),
              Bytes);
    // The run of 100001 "z" far outweighs the certificate and signature around it, so the middle
    // byte lies in the content: "z" (0x7A) becomes "{" (0x7B), and the signature no longer fits.
    Signed[Signed.size() / 2] ^= 1;
    WriteTestFile(Work.File("changed big.txt.orvcrypt"), Signed);
    EXPECT_THROW(ExtractFileFromOrvCryptFile(Work.WideFile("changed big.txt.orvcrypt"), u"", false, Out.WidePath()),
                 ECryptError);
    // One warning came from the envelope and one from the plain signed file. The changed file
    // added none, so it is refused before the user is asked.
    EXPECT_EQ(Warnings.Seen.size(), 2u);
}

TEST_F(OrvCryptInteropTest, RefusedContainersNameTheirCauseAndWriteNothing)
{
    const TTestIdentity Weak = MakeTestIdentity({"Weak Signer", "weak@example.org", 512, -1, 365}, &People().Ca);
    WriteTestFile(Pem.File("weak.pem"), Weak.CertificatePem);
    WriteTestFile(Pem.File("weakkey.pem"), Weak.KeyPem);
    WriteTestFile(Work.File("content.bin"), ContentLayout("n.txt", "note"));
    WriteTestFile(Work.File("junk.bin"), std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F not a manifest"));
    // Runs openssl with the signer options added at the end and returns its exit code. Each
    // "-inkey" belongs to the "-signer" before it, so the two have to stay in pairs.
    const auto Sign = [&](const std::string& Content, const std::string& Out, std::vector<std::string> Signers) {
        std::vector<std::string> Arguments = {"cms", "-sign", "-in", Work.File(Content), "-binary", "-nodetach",
                                              "-outform", "DER", "-out", Work.File(Out)};
        Arguments.insert(Arguments.end(), Signers.begin(), Signers.end());
        return OpenSsl(Arguments);
    };
    const std::vector<std::string> Ann = {"-signer", Pem.File("ann.pem"), "-inkey", Pem.File("annkey.pem")};
    const std::vector<std::string> Bob = {"-signer", Pem.File("bob.pem"), "-inkey", Pem.File("bobkey.pem")};
    // Two signer and key pairs make one message with two signatures over the same content.
    std::vector<std::string> Both = Ann;
    Both.insert(Both.end(), Bob.begin(), Bob.end());
    std::vector<std::string> NoCertificate = Ann;
    // openssl normally puts the signer's certificate into the message; without it a reader has a
    // signature but nothing to check it with.
    NoCertificate.push_back("-nocerts");
    ASSERT_EQ(Sign("content.bin", "nocert n.txt.orvcrypt", NoCertificate), 0);
    ASSERT_EQ(Sign("content.bin", "two n.txt.orvcrypt", Both), 0);
    ASSERT_EQ(Sign("content.bin", "weak n.txt.orvcrypt", {"-signer", Pem.File("weak.pem"), "-inkey",
                                                          Pem.File("weakkey.pem")}),
              0);
    // This signature is sound, so the refusal has to come from reading the content.
    ASSERT_EQ(Sign("junk.bin", "junk n.txt.orvcrypt", Ann), 0);
    ASSERT_EQ(Sign("content.bin", "good.der", Ann), 0);
    // Encrypted to Ann, the current user, so that a missing private key cannot be the cause of the
    // refusal; the same holds for the message that is cut below.
    ASSERT_EQ(OpenSsl({"cms", "-encrypt", "-in", Work.File("good.der"), "-binary", "-aes-256-gcm", "-outform", "DER",
                       "-out", Work.File("gcm n.txt.orvcrypt"), Pem.File("ann.pem")}),
              0);
    ASSERT_EQ(OpenSsl({"cms", "-encrypt", "-in", Work.File("good.der"), "-binary", "-aes256", "-outform", "DER",
                       "-out", Work.File("cbc.der"), Pem.File("ann.pem")}),
              0);
    TByteArray Cut = ReadTestFile(Work.File("cbc.der"));
    // Half of the bytes leave a message that begins properly and ends before its structure does.
    Cut.resize(Cut.size() / 2);
    WriteTestFile(Work.File("cut n.txt.orvcrypt"), Cut);

    // Cause is a part of the expected message, looked up with find, so the wording around it may
    // change freely.
    const struct {
        const char* Container;
        const char16_t* Cause;
    } Cases[] = {
        {"nocert n.txt.orvcrypt", u"does not carry the signer's Digital ID"},
        {"two n.txt.orvcrypt", u"This file carries 2 signatures"},
        {"weak n.txt.orvcrypt", u"has a key of only 512 bits"},
        {"junk n.txt.orvcrypt", u"is not an OrvCrypt manifest"},
        {"gcm n.txt.orvcrypt", u"authenticated encryption"},
        {"cut n.txt.orvcrypt", u"not a whole message"},
    };
    TTempFolder Out;
    for (const auto& Case : Cases) {
        try {
            ExtractFileFromOrvCryptFile(Work.WideFile(Case.Container), u"", false, Out.WidePath());
            // ADD_FAILURE records the failure without leaving the loop, so the remaining
            // containers are still tried.
            ADD_FAILURE() << Case.Container << " was opened";
        } catch (const Exception& E) {
            EXPECT_NE(E.Message().find(Case.Cause), WideString::npos) << Case.Container << ": " << E.what();
        }
    }
    // Checked once after the loop: a file left by any of the cases would show here.
    EXPECT_TRUE(std::filesystem::is_empty(Out.Path()));
    EXPECT_TRUE(Warnings.Seen.empty()) << "nobody is asked about a container that is refused";
}

} // namespace
