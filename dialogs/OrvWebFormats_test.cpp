/*
 * Checks the building blocks of a download against a fixture site that answers over the loopback
 * network: the organisation list, settings and redirects, error answers, credentials, the balance
 * and the saved file. Settings and Fetch go through the real fetch code, so a test can judge what
 * the site received as well as what came back. Each test gets its own home folder and registry,
 * and scripted prompts stand in for the user.
 */
#include "OrvWebFormats.h"

#include "DateUtils.h"
#include "Forms.h"
#include "OrgWebSite.h"
#include "OrvQVDBUtils.h"
#include "OrvQVInet.h"
#include "OrvSysUtils.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const WideString KeyPath = u"Software\\Orv\\OrvZel";
const char SiteLogin[] = "jdoe";
// A password that would split a form body if it went in unencoded.
const char SitePassword[] = "p&ss=word";

// The fixture site with internet use on; failures the requestor reports are
// answered by the scripted prompts.
class OrgWebFormatsTest : public ::testing::Test {
protected:
    OrgWebFormatsTest() : FHome("HOME", FFolder.Path()), FConfig("XDG_CONFIG_HOME", FFolder.File(".config"))
    {
        SetRegUseInternet(HKEY_CURRENT_USER, KeyPath, u"AllowInternet", true);
        UseWinInet(HKEY_CURRENT_USER, KeyPath, u"AllowInternet");
        Application()->SetTitle(u"OrvZel");
    }
    // The prompt hook is not part of the fixture, and a test's lambda may refer to its locals; it
    // is cleared before the next test can call it.
    ~OrgWebFormatsTest() override { SetCredentialsPrompt(nullptr); }

    std::unique_ptr<TOrvQuerySettings> Settings(const std::string& Path)
    {
        return DownloadQuerySettings(Site.WideUrl(Path), nullptr);
    }
    // The answer of a plain GET, trimmed as a download is.
    void Fetch(const std::string& Path, TOrvStringList& Lines)
    {
        FetchWebAnswer({Site.WideUrl(Path), u"", u"", u""}, &Lines, u"Downloading", nullptr);
    }
    // The error of an answer that is a web page: the page is kept as the
    // problem page in the documents folder.
    bool IsProblemPageError(const WideString& Message) const
    {
        // rfind from position 0 is a starts-with test. The page lands in the temporary folder
        // because HOME points there.
        return Message.rfind(u"Unable to download information from server. You may try again later.", 0) == 0 &&
               Message.find(u"For details see this file: ") != WideString::npos &&
               WideFileExists(FFolder.WideFile("Documents/OrvZel_problem.htm"));
    }
    WideString ErrorOf(const std::string& Path)
    {
        TOrvStringList lines;
        // Outside the try, so a fetch that aborts ends the test instead of passing for an error
        // answer.
        Fetch(Path, lines);
        try {
            CheckCSVDownloadForError(&lines);
        } catch (const EOrvGeneralError& E) {
            return E.Message();
        }
        return u"(no error)";
    }

    TTempRegistry FRegistry;
    TTempFolder FFolder;
    TScopedEnv FHome;
    TScopedEnv FConfig;
    TScriptedPrompts Prompts;
    TOrgWebSite Site{"../testdata/orgsite", SiteLogin, SitePassword};
};

TEST_F(OrgWebFormatsTest, OrganisationListGivesNamesAndSettingsAddresses)
{
    // The address ends in a slash here, which the download must drop before it adds the file name.
    const auto entries = DownloadOrganizationList(Site.WideUrl("/"), nullptr);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Name, u"Acme Mission");
    EXPECT_EQ(entries[0].QueryIni, Site.WideUrl("/acme.ini"));
    EXPECT_EQ(entries[1].Name, u"Beacon, Inc.");
}

TEST_F(OrgWebFormatsTest, SettingsFollowTheirRedirectsWithinBounds)
{
    const auto acme = Settings("/acme.ini");
    EXPECT_EQ(acme->Url, Site.WideUrl("/acme-current.ini"));
    // Sections and keys compare without regard to case.
    EXPECT_EQ(acme->Value(u"ORGANIZATION", u"name"), u"Acme Mission International");
    EXPECT_TRUE(acme->QueryAuthentication());
    EXPECT_EQ(acme->MinPidLength(), 8);
    EXPECT_NO_THROW(CheckQuerySettings(*acme, DonationsAction));
    EXPECT_NO_THROW(CheckQuerySettings(*acme, AddressesAction));

    // A file naming itself is used as it is; five hops are followed.
    EXPECT_EQ(Settings("/self.ini")->Value(u"ORGANIZATION", u"Name"), u"Self");
    // Six files joined by five redirects, just within MaxQueryIniRedirects; "/chain/0-6.ini" below
    // needs one more.
    EXPECT_EQ(Settings("/chain/0-5.ini")->Value(u"ORGANIZATION", u"Name"), u"Chain 5");
    for (const char* tooLong : {"/loop-a.ini", "/chain/0-6.ini"}) {
        try {
            Settings(tooLong);
            ADD_FAILURE() << tooLong << " was followed";
        } catch (const EOrvGeneralError& E) {
            EXPECT_EQ(E.Message().substr(0, 21), u"Too many redirections") << tooLong;
        }
    }
    // The chain stops before it fetches a file a second time.
    EXPECT_EQ(Site.RequestsTo("/loop-").size(), 2u);
}

TEST_F(OrgWebFormatsTest, SettingsTextHonoursItsMarkElseTheCodePage)
{
    // Some of these Polish letters are missing from the Western single-byte code pages, so the
    // name arrives intact only if the byte-order mark is honoured.
    EXPECT_EQ(Settings("/utf16.ini")->Value(u"ORGANIZATION", u"Name"), u"Misi\u00f3n \u0141\u00f3d\u017a");
    EXPECT_EQ(Settings("/ansi.ini")->Value(u"ORGANIZATION", u"Name"), u"Misi\u00f3n Caf\u00e9");
}

TEST_F(OrgWebFormatsTest, IncompleteSettingsAreRefused)
{
    // The two gaps end differently: without Url the text is taken for an error answer, while a
    // missing Abbreviation is an internal error. ADD_FAILURE covers the case that nothing is
    // thrown.
    try {
        CheckQuerySettings(*Settings("/no-url.ini"), DonationsAction);
        ADD_FAILURE() << "settings without Url accepted";
    } catch (const EOrvGeneralError& E) {
        EXPECT_TRUE(IsProblemPageError(E.Message())) << Utf16ToUtf8(E.Message());
    }
    try {
        CheckQuerySettings(*Settings("/no-abbreviation.ini"), DonationsAction);
        ADD_FAILURE() << "settings without Abbreviation accepted";
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(E.Message(), u"Internal Error: Not enough information returned in query ini.");
    }
}

TEST_F(OrgWebFormatsTest, ErrorAnswersRaiseTheServersTextAsItStands)
{
    // Shows which part of an answer becomes the message. When no text follows the error mark, the
    // mark itself is quoted behind "Server returned error:". Blank and empty answers give the same
    // message, because trimming makes both an empty list.
    const struct {
        const char* Path;
        const char16_t* Message;
    } cases[] = {
        {"/bad-password.txt", u"The user name or password is not correct."},
        {"/misconfigured.txt", u"Your account is not set up for downloads."},
        {"/database-down.txt", u"The donor database is down for maintenance."},
        {"/error-colon.txt", u"The report could not be built."},
        {"/error-word.txt", u"ERROR"},
        {"/error-empty.txt", u"Server returned error: ERROR:"},
        {"/blank.txt", u"Download error: nothing returned."},
        {"/empty", u"Download error: nothing returned."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.Path), c.Message) << c.Path;
    // An HTML page instead of data, also one that comes with an error status.
    for (const char* page : {"/html-answer.txt", "/status/404", "/status/500"})
        EXPECT_TRUE(IsProblemPageError(ErrorOf(page))) << page;
}

TEST_F(OrgWebFormatsTest, RedirectLoopEndsSilentlyAfterTheRequestorSaidWhy)
{
    TOrvStringList lines;
    // EAbort is the silent exception, so the user must have been told before it; the single entry
    // in Asked is that message.
    EXPECT_THROW(Fetch("/loop", lines), EAbort);
    EXPECT_EQ(Prompts.Asked.size(), 1u);
}

TEST_F(OrgWebFormatsTest, SlowAnswerAndHtmlTailArriveAsData)
{
    for (const char* path : {"/slow/gifts.csv", "/gifts-html-tail.csv"}) {
        TOrvStringList lines;
        Fetch(path, lines);
        CheckCSVDownloadForError(&lines);
        // The header and four rows. Were the HTML tail still there, the count and the last line,
        // which must begin with 3003, would both differ.
        EXPECT_EQ(lines.Count(), 5) << path;
        EXPECT_EQ(lines.Strings(4).substr(0, 4), u"3003") << path;
    }
}

TEST_F(OrgWebFormatsTest, CredentialsGoUpFrontOnlyWhenAskedAndOnlyToTheChosenHost)
{
    const auto settings = Settings("/acme-current.ini");
    const WideString login = Utf8ToUtf16(SiteLogin);
    const WideString password = Utf8ToUtf16(SitePassword);
    const TOrvWebRequest gifts = MakeWebRequest(*settings, DonationsAction, login, password, EncodeDate(2024, 1, 15),
                                                 EncodeDate(2024, 2, 29));
    EXPECT_EQ(gifts.UserName, login);
    TOrvStringList lines;
    FetchWebAnswer(gifts, &lines, u"Downloading", nullptr);
    CheckCSVDownloadForError(&lines);
    EXPECT_EQ(lines.Strings(0).substr(0, 9), u"PEOPLE_ID");
    const auto sent = Site.RequestsTo("/auth/post/gifts.csv");
    // A single request means that the credentials went with the first attempt, without waiting for
    // a challenge.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].Header("Authorization").empty());
    const auto fields = TOrgWebSite::FormFields(sent[0].Body);
    // The decoded field equals the raw password, so its "&" and "=" were encoded on the way.
    EXPECT_EQ(fields.at("Password"), SitePassword);
    EXPECT_EQ(fields.at("From"), "1/15/2024");
    EXPECT_EQ(fields.at("To"), "2/29/2024");

    // Without QueryAuthentication no credentials go, though the body holds
    // the password.
    auto open = Settings("/acme-current.ini");
    open->Lines->SetText(WideStringReplace(open->Lines->Text(), u"QueryAuthentication=1", u"QueryAuthentication=0",
                                           rfReplaceAll));
    // Built again from the edited text, so that the changed setting is what QueryAuthentication
    // reads.
    open->Ini = std::make_unique<TOrvIniText>(open->Lines.get());
    const TOrvWebRequest unauthenticated = MakeWebRequest(*open, DonationsAction, login, password, 0, 0);
    EXPECT_TRUE(unauthenticated.UserName.empty() && unauthenticated.Password.empty());

    // A challenge asks the user; what the user gives is sent.
    int asked = 0;
    // Captures locals by reference, so it must not be called after this test; it is replaced
    // below, and the destructor clears the hook.
    SetCredentialsPrompt([&](const WideString&, WideString& UserName, WideString& Pass) {
        ++asked;
        UserName = login;
        Pass = password;
        return true;
    });
    lines.Clear();
    Fetch("/auth/gifts.csv", lines);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lines.Count(), 5);

    // Redirected to another host, the credentials stay behind.
    SetCredentialsPrompt([](const WideString&, WideString&, WideString&) { return false; });
    lines.Clear();
    // Either outcome of the fetch will do, as only the requests that the site received are judged.
    try {
        FetchWebAnswer({Site.WideUrl("/elsewhere/auth/gifts.csv"), u"", login, password}, &lines, u"", nullptr);
    } catch (const EAbort&) {
    }
    // Without this flag the loop would also pass if the redirect was never followed. The other
    // host is known by a Host header that begins with localhost; a port may follow.
    bool reachedOtherHost = false;
    for (const TLoopbackRequest& request : Site.Requests())
        if (request.Header("Host").rfind("localhost", 0) == 0) {
            reachedOtherHost = true;
            EXPECT_TRUE(request.Header("Authorization").empty()) << request.Target;
        }
    EXPECT_TRUE(reachedOtherHost);
}

TEST_F(OrgWebFormatsTest, RequestValuesMustFitTheRequestsCharacterSet)
{
    // One byte per character: the accented e goes as %E9, not as the two bytes of UTF-8. The "&"
    // and "=" of the password become %26 and %3D and so cannot part the fields.
    EXPECT_EQ(MakeWebPostStr(u"a=$ACCOUNT$&p=$PASSWORD$", u"Jos\u00e9", u"a&b=c", 0, 0), u"a=Jos%E9&p=a%26b%3Dc");
    // Characters that the set lacks stop the request, as a substitute would silently send another
    // password.
    EXPECT_THROW(MakeWebPostStr(u"p=$PASSWORD$", u"jdoe", u"\u5bc6\u7801", 0, 0), EOrvGeneralError);
}

TEST_F(OrgWebFormatsTest, BalanceAnswerGivesTheFirstRow)
{
    TOrvStringList lines;
    Fetch("/balance.csv", lines);
    const TOrvBalanceAnswer balance = ReadBalanceAnswer(&lines);
    EXPECT_EQ(balance.Balance, u"$1,234.56");
    // The numbers stay text, so the leading zeros of 0042 survive.
    EXPECT_EQ(balance.DesignationIDs->CommaText(), u"0042,43");
    ASSERT_EQ(balance.DesignationNames->Count(), 2);
    EXPECT_EQ(balance.DesignationNames->Strings(1), u"Travel Account");
}

TEST_F(OrgWebFormatsTest, SavedDownloadKeepsDatesAndIsPrivate)
{
    const WideString file = LastDownloadFile(FFolder.WideFile("Partners.zel"), -7, GiftDownloadFileName);
    EXPECT_EQ(file, FFolder.WideFile("7-OrvZel_Gifts_Download.txt"));
    TOrvStringList lines;
    lines.SetText(u"PEOPLE_ID,AMOUNT\r\n1001,50");
    // Day numbers of 15 January and 29 February 2024; they go into the file as month/day/year and
    // must come back as the same numbers.
    SaveGiftDownloadFile(file, 45306, 45351, &lines);
    struct stat info {};
    ASSERT_EQ(::stat(Utf16ToUtf8(file).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    TOrvStringList loaded;
    TDateTime from = 0, to = 0;
    LoadGiftDownloadFile(file, from, to, &loaded);
    EXPECT_EQ(from, 45306);
    EXPECT_EQ(to, 45351);
    // Equal text shows that the two date lines were taken off again.
    EXPECT_EQ(loaded.Text(), lines.Text());
}

} // namespace
