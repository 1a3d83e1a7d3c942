#include "OrvCryptOptions.h"

#include "OrvCryptTestFixture.h"
#include "OrvQVUtils.h"

namespace {

TEST(OrvCryptOptionsTest, CacheFolderNamesStayInsideTheCache)
{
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
    EXPECT_THROW(Options()->ValidateMyCertificateThumbprint(), EAbort);
    EXPECT_EQ(Asked, 3);
    SetChooseMyCertificateDialog(Previous);
}

} // namespace
