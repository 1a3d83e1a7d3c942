/*
 * Runs the certificate stores against real files and certificates made for the purpose: reading
 * certificate facts, order and file modes, importing PKCS #12 files, validity and chains, and
 * changes made behind the module's back. People supplies one test CA and three identities issued
 * by it, shared by the tests. Tests that write to a store declare a TTestUserData first and then
 * count on finding the stores empty, so the expected file numbers start at 00000001.
 */
#include "CertStores.h"

#include "Clock.h"
#include "TestCertificates.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The numbers after the key size are the start and end of validity in days from now. Ca must stay
// the first member: members are initialised in order, and the others take its address as their
// issuer.
struct TPeople {
    TTestIdentity Ca = MakeTestIdentity({"Test CA", "", 2048, -10, 3650, true});
    TTestIdentity Ann = MakeTestIdentity({"Ann Example", "ann@example.org", 2048, -1, 365}, &Ca);
    TTestIdentity Expired = MakeTestIdentity({"Old Example", "old@example.org", 2048, -30, -1}, &Ca);
    TTestIdentity Locked = MakeTestIdentity({"Bob Locked", "bob@example.org", 2048, -1, 365, false, "s3cret"}, &Ca);
};

const TPeople& People()
{
    static const TPeople people;
    return people;
}

// Answers -1 for a file that does not exist, so the same helper also proves that a file is gone.
// The mask removes the file type bits.
int ModeOf(const WideString& Path)
{
    struct stat Info {};
    return ::stat(Utf16ToUtf8(Path).c_str(), &Info) == 0 ? int(Info.st_mode & 0777) : -1;
}

TEST(CertStoresTest, CertificateFactsAreRead)
{
    const TCertificate& Ann = People().Ann.Certificate;
    EXPECT_EQ(Ann.Thumbprint().size(), 40u);
    EXPECT_EQ(Ann.SubjectEmail(), u"ann@example.org");
    EXPECT_EQ(Ann.SubjectSimpleName(), u"Ann Example");
    EXPECT_EQ(Ann.IssuerSimpleName(), u"Test CA");
    EXPECT_EQ(Ann.PublicKeyBits(), 2048);
    // From day -1 to day 365 is 366 days.
    EXPECT_NEAR(Ann.ValidTo() - Ann.ValidFrom(), 366.0, 0.01);
    EXPECT_NEAR(Ann.ValidFrom(), Now() - 1, 0.01);
    EXPECT_FALSE(Ann.SelfIssued());
    EXPECT_TRUE(People().Ca.Certificate.SelfIssued());
    EXPECT_EQ(TCertificate::FromFileBytes(TCryptBytes(People().Ann.CertificatePem.begin(), People().Ann.CertificatePem.end()))
                  .Thumbprint(),
              Ann.Thumbprint());
    // With the last byte gone, the outer DER length announces more data than there is.
    TCryptBytes Damaged = Ann.Der();
    Damaged.pop_back();
    EXPECT_THROW(TCertificate::FromDer(Damaged), ECryptError);
    // The name is refused before any path is built, so this needs no test data folder.
    EXPECT_THROW(CertStoreList(u"../MY"), ECryptError);
}

TEST(CertStoresTest, StoresKeepOrderOnceEachAndPrivateModes)
{
    TTestUserData UserData;
    EXPECT_TRUE(CertStoreList(u"AddressBook").empty());
    CertStoreAdd(u"AddressBook", People().Expired.Certificate);
    CertStoreAdd(u"AddressBook", People().Ann.Certificate);
    // A repeated addition: it must neither add a second file nor move the certificate behind
    // Ann's.
    CertStoreAdd(u"AddressBook", People().Expired.Certificate);
    std::vector<TCertificate> List = CertStoreList(u"AddressBook");
    ASSERT_EQ(List.size(), 2u);
    EXPECT_EQ(List[0].Thumbprint(), People().Expired.Certificate.Thumbprint());
    EXPECT_EQ(List[1].Thumbprint(), People().Ann.Certificate.Thumbprint());
    // 41 characters that end in the right thumbprint: only the whole thumbprint may match.
    EXPECT_EQ(CertStoreFind(u"AddressBook", Utf8ToUtf16("x") + People().Ann.Certificate.Thumbprint()).size(), 0u);
    WideString Lower = People().Ann.Certificate.Thumbprint();
    for (WideChar& C : Lower)
        C = WideChar(std::tolower(C));
    EXPECT_EQ(CertStoreFind(u"AddressBook", Lower).size(), 1u);
    EXPECT_EQ(ModeOf(CertStoreFolder(u"AddressBook")), 0700);
    // Ann was the second addition, so her file has number 2.
    EXPECT_EQ(ModeOf(CertStoreFolder(u"AddressBook") + u"00000002-" + People().Ann.Certificate.Thumbprint() + u".cer"), 0600);

    CertStoreRemove(u"AddressBook", People().Expired.Certificate.Thumbprint());
    // Removing a certificate that is no longer there must pass without an error.
    CertStoreRemove(u"AddressBook", People().Expired.Certificate.Thumbprint());
    // Only 00000002 is left, so the certificate comes back as 00000003 and is now listed after
    // Ann's.
    CertStoreAdd(u"AddressBook", People().Expired.Certificate);
    List = CertStoreList(u"AddressBook");
    ASSERT_EQ(List.size(), 2u);
    EXPECT_EQ(List[1].Thumbprint(), People().Expired.Certificate.Thumbprint());
}

TEST(CertStoresTest, ImportedIdsKeepTheirFileAndAskForThePassphraseOnce)
{
    TTestUserData UserData;
    // Neither refused import may write anything, which is why Bob's file below still gets number
    // 00000001. The second one passes a plain certificate where a PKCS #12 file is expected.
    EXPECT_THROW(CertStoreImportPfx(u"MY", People().Locked.Pfx, u"wrong"), ECryptError);
    EXPECT_THROW(CertStoreImportPfx(u"MY", People().Ann.Certificate.Der(), u""), ECryptError);
    const TCertificate Bob = CertStoreImportPfx(u"MY", People().Locked.Pfx, u"s3cret");
    EXPECT_EQ(Bob.Thumbprint(), People().Locked.Certificate.Thumbprint());
    EXPECT_TRUE(CertStoreHasPrivateKey(u"MY", Bob.Thumbprint()));
    EXPECT_FALSE(CertStoreHasPrivateKey(u"AddressBook", Bob.Thumbprint()));
    const WideString KeyFile = CertStoreFolder(u"MY") + u"00000001-" + Bob.Thumbprint() + u".p12";
    EXPECT_EQ(ReadTestFile(Utf16ToUtf8(KeyFile)), People().Locked.Pfx);
    EXPECT_EQ(ModeOf(KeyFile), 0600);
    CertStoreRemove(u"MY", Bob.Thumbprint());
    EXPECT_EQ(ModeOf(KeyFile), -1);
}

TEST(CertStoresTest, ValidityNeedsATrustedRootAndTheValidityPeriod)
{
    TTestUserData UserData;
    const TTestIdentity Intermediate = MakeTestIdentity({"Test Intermediate", "", 2048, -5, 1000, true}, &People().Ca);
    const TTestIdentity Carl = MakeTestIdentity({"Carl", "carl@example.org", 2048, -1, 30}, &Intermediate);
    EXPECT_FALSE(IsCertificateValid(People().Ann.Certificate));
    CertStoreAdd(u"Root", People().Ca.Certificate);
    EXPECT_TRUE(IsCertificateValid(People().Ann.Certificate));
    EXPECT_FALSE(IsCertificateValid(People().Expired.Certificate));
    // The test CA is trusted by now, but nothing links Carl to it until the intermediate
    // certificate is supplied, first through Extra and later through the "CA" store.
    EXPECT_FALSE(IsCertificateValid(Carl.Certificate));
    EXPECT_TRUE(IsCertificateValid(Carl.Certificate, {Intermediate.Certificate}));
    const std::vector<TCertificate> Chain = CertificateChain(Carl.Certificate, {Intermediate.Certificate});
    ASSERT_EQ(Chain.size(), 3u);
    EXPECT_EQ(Chain[1].Thumbprint(), Intermediate.Certificate.Thumbprint());
    EXPECT_EQ(Chain[2].Thumbprint(), People().Ca.Certificate.Thumbprint());
    CertStoreAdd(u"CA", Intermediate.Certificate);
    EXPECT_TRUE(IsCertificateValid(Carl.Certificate));
    {
        // Carl's period ends on day 30, while the intermediate and the CA run on to days 1000 and
        // 3650, so only his own certificate has expired.
        TFixedClock Later(Now() + 31);
        EXPECT_FALSE(IsCertificateValid(Carl.Certificate));
    }
}

// Stores and the system's roots are read once per process; what another
// program changes is seen at the next look.
TEST(CertStoresTest, ChangesMadeByOtherProgramsAreSeen)
{
    TTestUserData UserData;
    CertStoreAdd(u"AddressBook", People().Ann.Certificate);
    ASSERT_EQ(CertStoreList(u"AddressBook").size(), 1u);
    const std::string Folder = Utf16ToUtf8(CertStoreFolder(u"AddressBook"));
    // Written straight into the folder, so ForgetSnapshot is not called and only the folder's
    // changed stamp can reveal the new file.
    WriteTestFile(Folder + "00000007-" + Utf16ToUtf8(People().Expired.Certificate.Thumbprint()) + ".cer",
                  People().Expired.Certificate.Der());
    EXPECT_EQ(CertStoreList(u"AddressBook").size(), 2u);
    ::unlink((Folder + "00000001-" + Utf16ToUtf8(People().Ann.Certificate.Thumbprint()) + ".cer").c_str());
    const std::vector<TCertificate> Left = CertStoreList(u"AddressBook");
    ASSERT_EQ(Left.size(), 1u);
    EXPECT_EQ(Left[0].Thumbprint(), People().Expired.Certificate.Thumbprint());

    // Also makes the process build its set of trusted roots once, so the checks that follow show
    // that it is built again.
    EXPECT_FALSE(IsCertificateValid(People().Ann.Certificate));
    TTempFolder System;
    TScopedEnv Bundle("SSL_CERT_FILE", System.File("roots.pem"));
    WriteTestFile(System.File("roots.pem"), People().Ca.CertificatePem);
    EXPECT_TRUE(IsCertificateValid(People().Ann.Certificate)) << "a root the system trusts";
    // The path stays the same and only the content goes, so the stamp of the bundle has to show
    // the change.
    WriteTestFile(System.File("roots.pem"), std::string());
    EXPECT_FALSE(IsCertificateValid(People().Ann.Certificate)) << "the system no longer trusts it";
    const std::string Roots = Utf16ToUtf8(CertStoreFolder(u"Root"));
    // CertStoreFolder only names the folder. The bundle is still empty here, so the trust can come
    // from this store alone.
    std::filesystem::create_directories(Roots);
    WriteTestFile(Roots + "00000001-" + Utf16ToUtf8(People().Ca.Certificate.Thumbprint()) + ".cer",
                  People().Ca.Certificate.Der());
    EXPECT_TRUE(IsCertificateValid(People().Ann.Certificate)) << "a root the user's store trusts";
}

} // namespace
