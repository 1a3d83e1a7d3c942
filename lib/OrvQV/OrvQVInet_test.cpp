/*
 * Exercises the internet switch, the request chain and the fetch functions built on them, mostly
 * against an HTTP server on the loopback address. The InetRequests fixture turns internet use on
 * in a temporary registry and records each prompt; its Fetch helper runs one request and pumps
 * messages until the end is reported, since handlers run on the test's own thread. Slow answers,
 * sent in small delayed pieces, keep a request running long enough to be refused, stopped or timed
 * out. The remaining tests need no server: they cover refusals, clicked addresses, address
 * splitting, the time-out rule, the progress window and file addresses.
 */
#include "OrvQVFetchUrl.h"
#include "OrvQVInet.h"

#include "FormTestSupport.h"
#include "Forms.h"
#include "OrvComCtrls.h"
#include "OrvStdCtrls.h"
#include "Clock.h"
#include "Inet.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"
#include "LoopbackHttpServer.h"
#include "PumpMessages.h"
#include "StandInOpener.h"
#include "TempRegistry.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

const WideString KeyPath = u"Software\\Orv\\OrvZel";

// FRegistry is a member, so it is in place before SetUp writes the switch. Tests that need
// internet use on belong in this fixture; plain TESTs set the switch themselves.
class InetRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegUseInternet(HKEY_CURRENT_USER, KeyPath, u"AllowInternet", true);
        ASSERT_TRUE(UseWinInet(HKEY_CURRENT_USER, KeyPath, u"AllowInternet"));
        Application()->SetTitle(u"OrvZel");
        // Records the text of each prompt, so a test can tell whether the user was shown anything.
        // The handler refers to this fixture, so TearDown has to put the old one back.
        FOldPrompt = SetPromptHandler([this](const TPromptRequest& Request) {
            Shown.push_back(Request.Text);
            return TPromptAnswer{};
        });
    }
    void TearDown() override
    {
        SetPromptHandler(FOldPrompt);
        // Null brings back the built-in prompt, so a test's own lambda and the locals it refers to
        // are not called later.
        SetCredentialsPrompt(nullptr);
    }

    // One fetch through the component; answers what OnRequestDone saw.
    struct TDone {
        bool Called = false;
        bool Errors = false;
        bool HadStream = false;
        std::string Body;
        std::vector<WideString> Messages;
        std::vector<WideString> Exceptions;
        // Starts at -1 to tell "no progress reported" from a reported total of 0.
        Int64 LastTotal = -1;
    };
    // Runs one request to its end and returns by value, so the results outlive the component. The
    // handlers fill Done while PumpMessagesUntil runs, which is why nothing may leave this method
    // before that call.
    TDone Fetch(const std::string& Url, const WideString& Body = u"", bool Quiet = false)
    {
        TDone Done;
        TOrvFetchUrl Fetch(nullptr);
        Fetch.Quiet = Quiet;
        Fetch.OnMessage = [&](TObject*, const WideString& Text) { Done.Messages.push_back(Text); };
        Fetch.OnProgress = [&](TObject*, Int64, Int64 Total) { Done.LastTotal = Total; };
        Fetch.OnException = [&](TObject*, const Exception& E) { Done.Exceptions.push_back(E.Message()); };
        Fetch.OnRequestDone = [&](TObject*, TStream* Stream, bool Errors) {
            Done.Called = true;
            Done.Errors = Errors;
            Done.HadStream = Stream != nullptr;
            if (Stream != nullptr) {
                // The stream is handed over with its position behind the last byte written, so the
                // position is the length. It must be read before the rewind, or the body would
                // seem empty.
                const Int64 Size = Stream->Position();
                Done.Body.resize(static_cast<std::size_t>(Size));
                Stream->SetPosition(0);
                if (Size > 0)
                    Stream->ReadBuffer(Done.Body.data(), static_cast<int>(Size));
            }
        };
        Fetch.FetchHttpUrl(Utf8ToUtf16(Url), u"", u"", Body);
        EXPECT_TRUE(PumpMessagesUntil([&] { return Done.Called; }));
        return Done;
    }

    TTempRegistry FRegistry;
    TPromptHandler FOldPrompt;
    std::vector<WideString> Shown;
};

// The library starts once per process, and allowing internet use starts it, so the last check
// holds only if this test runs before those that switch internet use on.
TEST(InetSwitch, OffRefusesEveryRequestAndNeverStartsTheLibrary)
{
    TTempRegistry Registry;
    // The temporary registry holds no value yet, and a missing value counts as allowed, as does an
    // empty key path.
    EXPECT_TRUE(GetRegUseInternet(HKEY_CURRENT_USER, KeyPath, u"AllowInternet"));
    EXPECT_TRUE(GetRegUseInternet(HKEY_CURRENT_USER, u"", u"AllowInternet"));
    SetRegUseInternet(HKEY_CURRENT_USER, KeyPath, u"AllowInternet", false);
    EXPECT_FALSE(UseWinInet(HKEY_CURRENT_USER, KeyPath, u"AllowInternet"));
    EXPECT_FALSE(InternetIsConnected());

    TOrvFetchUrl Fetch(nullptr);
    try {
        Fetch.FetchHttpUrl(u"http://127.0.0.1:1/x", u"", u"", u"");
        FAIL() << "a request went out with internet use off";
    } catch (const EOrvGeneralError& E) {
        EXPECT_EQ(u"Connection to Internet is currently disabled.", E.Message());
    }
    // The refusal comes before the chain is marked as connected, so the component stays free for
    // another try.
    EXPECT_FALSE(Fetch.Busy());
    EXPECT_THROW(OpenURL(u"https://example.org/"), EOrvGeneralError);
    // A quiet fetch without a connection is a failure, not an empty success.
    TMemoryStream Answer;
    // Starts as true, so that the false expected below has to come from the call itself.
    bool Result = true;
    std::thread([&] { Result = FetchUrlIntoStrings_Quiet(&Answer, u"http://127.0.0.1:1/x", u"", u"", u""); }).join();
    EXPECT_FALSE(Result);
    EXPECT_FALSE(InternetLibraryStarted());
}

TEST(InetSwitch, AClickedAddressAsksFirstWhileInternetUseIsOff)
{
    TTempRegistry Registry;
    TStandInOpener Opener;
    struct TCase {
        bool Allowed;
        WideString Url;
        int Answer;
        bool Asked, Opened;
    };
    // Each row gives the switch, the address, the user's answer and what should follow. The
    // upper-case row shows that the scheme's case does not matter. The last two rows answer No but
    // expect the address to open, which proves that no question was asked.
    for (const TCase& C : {TCase{false, u"http://www.orvzel.org/help", IDYES, true, true},
                           TCase{false, u"HTTPS://www.orvzel.org/help", IDNO, true, false},
                           TCase{false, u"https://www.orvzel.org/help", IDCANCEL, true, false},
                           // Only the browser reaches the internet by itself.
                           TCase{false, u"mailto:help@orvzel.org", IDNO, false, true},
                           TCase{true, u"http://www.orvzel.org/help", IDNO, false, true}}) {
        SetRegUseInternet(HKEY_CURRENT_USER, KeyPath, u"AllowInternet", C.Allowed);
        UseWinInet(HKEY_CURRENT_USER, KeyPath, u"AllowInternet");
        std::vector<WideString> Asked;
        const TPromptHandler Old = SetPromptHandler([&](const TPromptRequest& Request) {
            Asked.push_back(Request.Text);
            return TPromptAnswer(C.Answer);
        });
        bool Aborted = false;
        try {
            OpenUserURL(C.Url);
        } catch (const EAbort&) {
            Aborted = true;
        }
        // Put back before the checks, because the handler refers to the Asked list of this round
        // of the loop.
        SetPromptHandler(Old);
        const std::string Url = Utf16ToUtf8(C.Url);
        EXPECT_EQ(Asked, C.Asked ? std::vector<WideString>{u"This action will cause your Web browser to connect to the "
                                                           u"Internet.\r\nDo you want to proceed?"}
                                 : std::vector<WideString>{})
            << Url;
        EXPECT_EQ(Aborted, !C.Opened) << Url;
        // An expected opening gets up to 5 seconds to arrive; where none is expected, 100
        // milliseconds without one are enough.
        EXPECT_EQ(Opener.Next(std::chrono::milliseconds(C.Opened ? 5000 : 100)), C.Opened ? Url : "") << Url;
    }
}

TEST_F(InetRequests, GetCarriesTheHeadersAndDeliversTheAnswerWithProgress)
{
    TLoopbackHttpServer Server([](const TLoopbackRequest&) {
        TLoopbackResponse R;
        // 5000 bytes make the last message "Received 4 KB", because 5000 / 1024 is cut to 4.
        R.Body = std::string(5000, 'a');
        return R;
    });
    const TDone Done = Fetch(Server.Url("/OrvQuery.ini"));
    EXPECT_FALSE(Done.Errors);
    EXPECT_EQ(std::string(5000, 'a'), Done.Body);
    EXPECT_EQ(5000, Done.LastTotal);
    ASSERT_FALSE(Done.Messages.empty());
    EXPECT_EQ(u"Please wait...", Done.Messages.front());
    EXPECT_EQ(u"Received 4 KB", Done.Messages.back());
    const auto Seen = Server.Requests();
    ASSERT_EQ(1u, Seen.size());
    EXPECT_EQ("GET", Seen[0].Method);
    EXPECT_EQ("/OrvQuery.ini", Seen[0].Target);
    EXPECT_EQ("*/*", Seen[0].Header("Accept"));
    EXPECT_EQ("application/x-www-form-urlencoded", Seen[0].Header("Content-Type"));
    EXPECT_EQ("OrvZel", Seen[0].Header("User-Agent"));
}

TEST_F(InetRequests, PostBodyKeepsEncodedValuesWhole)
{
    TLoopbackHttpServer Server(AnswerAlways({}));
    const WideString Body = u"Account=" + UrlEncodeFormValue(u"Jos\u00e9 & Co") + u"&Password=" +
                            UrlEncodeFormValue(u"a&b=c+d");
    // The "&" between the fields stays bare while the one inside a value becomes %26, so the
    // server can still split the fields. The %E9 shows a code page with one byte for the accented
    // letter; UTF-8 would give %C3%A9.
    EXPECT_EQ(u"Account=Jos%E9%20%26%20Co&Password=a%26b%3Dc%2Bd", Body);
    EXPECT_FALSE(Fetch(Server.Url("/post"), Body).Errors);
    ASSERT_EQ(1u, Server.Requests().size());
    EXPECT_EQ("POST", Server.Requests()[0].Method);
    EXPECT_EQ("Account=Jos%E9%20%26%20Co&Password=a%26b%3Dc%2Bd", Server.Requests()[0].Body);
}

// Run looks at the status only for a 401, so an error page arrives as an ordinary answer and
// judging its text is left to the caller.
TEST_F(InetRequests, ServerErrorPagesAreDeliveredNotJudged)
{
    TLoopbackHttpServer Server(AnswerAlways(ServerErrorPage("ERROR: Database down")));
    const TDone Done = Fetch(Server.Url("/x"));
    EXPECT_FALSE(Done.Errors);
    EXPECT_EQ("ERROR: Database down", Done.Body);
    EXPECT_EQ(0, Done.LastTotal);
}

TEST_F(InetRequests, ARefusedPasswordAsksTheUserAndCancelEndsTheRequest)
{
    // The first round carries no credentials and gets the 401; the prompt's answer goes into the
    // second round of the same request.
    TLoopbackHttpServer Server([](const TLoopbackRequest& Request) {
        TLoopbackResponse R;
        if (Request.Header("Authorization") != "Basic am9lOnMzY3JldA==") { // joe:s3cret
            R.Status = 401;
            R.Reason = "Unauthorized";
            R.Headers = {{"WWW-Authenticate", "Basic realm=\"orv\""}};
            R.Body = "denied";
        } else {
            R.Body = "welcome";
        }
        return R;
    });
    int Asked = 0;
    SetCredentialsPrompt([&](const WideString& Server, WideString& User, WideString& Password) {
        ++Asked;
        EXPECT_EQ(u"127.0.0.1", Server);
        User = u"joe";
        Password = u"s3cret";
        return true;
    });
    TDone Done = Fetch(Server.Url("/balance"));
    EXPECT_EQ(1, Asked);
    EXPECT_FALSE(Done.Errors);
    // The exact match also proves that the page of the 401, "denied", was kept out of the stream.
    EXPECT_EQ("welcome", Done.Body);

    SetCredentialsPrompt([](const WideString&, WideString&, WideString&) { return false; });
    // A new component starts without credentials, so the server refuses again and the user is
    // asked again, this time cancelling.
    Done = Fetch(Server.Url("/balance"));
    EXPECT_TRUE(Done.Errors);
    EXPECT_FALSE(Done.HadStream);
    ASSERT_EQ(1u, Done.Exceptions.size());
    EXPECT_EQ(u"Request cancelled.", Done.Exceptions[0]);
    // Not quiet: the requestor showed it too.
    ASSERT_EQ(1u, Shown.size());
    EXPECT_EQ(u"Request cancelled.", Shown[0]);
}

TEST_F(InetRequests, QuietFailureReportsWithoutShowing)
{
    int Port;
    {
        // The server lives just long enough to give a port number; once the block ends nothing
        // listens there and the connection fails.
        TLoopbackHttpServer Gone([](const TLoopbackRequest&) { return TLoopbackResponse{}; });
        Port = Gone.Port();
    }
    const TDone Done = Fetch("http://127.0.0.1:" + std::to_string(Port) + "/", u"", true);
    EXPECT_TRUE(Done.Errors);
    EXPECT_FALSE(Done.HadStream);
    ASSERT_EQ(1u, Done.Exceptions.size());
    EXPECT_EQ(u"The attempt to connect to the server failed.", Done.Exceptions[0]);
    EXPECT_TRUE(Shown.empty());
}

TEST_F(InetRequests, ABusyRequestorRefusesAndAStoppedOneReportsNothing)
{
    TLoopbackHttpServer Server([](const TLoopbackRequest&) {
        TLoopbackResponse R;
        // 200 pieces of one byte at 20 milliseconds each take about 4 seconds, so the request is
        // still running when the component is deleted.
        R.Body = std::string(200, 's');
        R.PieceSize = 1;
        R.PieceDelayMs = 20;
        return R;
    });
    auto* Fetch = new TOrvFetchUrl(nullptr);
    bool Done = false;
    Int64 Received = 0;
    Fetch->OnRequestDone = [&](TObject*, TStream*, bool) { Done = true; };
    Fetch->OnProgress = [&](TObject*, Int64 Bytes, Int64) { Received = Bytes; };
    Fetch->FetchHttpUrl(Utf8ToUtf16(Server.Url("/slow")), u"", u"", u"");
    try {
        Fetch->FetchHttpUrl(Utf8ToUtf16(Server.Url("/again")), u"", u"", u"");
        FAIL() << "a second chain started";
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(u"Internal Error: Previous request is already in progress.", E.Message());
    }
    // Waits for real data, as the report at the response carries 0 bytes. The deletion below then
    // falls in the middle of the download.
    ASSERT_TRUE(PumpMessagesUntil([&] { return Received > 0; }));
    delete Fetch; // stops the request under the running thread
    // Leaves time for about 15 more pieces, so a late report from the stopped thread would be
    // noticed.
    PumpMessagesFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(Done);
    // Only "/slow" reached the server; the refused second call sent nothing.
    EXPECT_EQ(1u, Server.Requests().size());
}

TEST_F(InetRequests, FetchUrlFillsTheListAndTimesOut)
{
    TLoopbackHttpServer Server([](const TLoopbackRequest& Request) {
        TLoopbackResponse R;
        R.Body = "line one\r\nline two\r\n";
        if (Request.Target == "/slow") {
            R.PieceSize = 1;
            R.PieceDelayMs = 200;
        }
        return R;
    });
    TOrvStringList Lines;
    TMemoryStream Copy;
    FetchUrl(&Lines, Utf8ToUtf16(Server.Url("/list")), u"", u"", u"", u"Downloading", nullptr, &Copy, 0);
    ASSERT_EQ(2, Lines.Count());
    EXPECT_EQ(u"line two", Lines.Strings(1));
    // Two lines of 8 characters, each with a 2-byte line break, make 20 bytes. The copy keeps the
    // raw answer, while the list drops the breaks and adds no third line for the last one.
    EXPECT_EQ(20, Copy.Size());

    try {
        // The 20 bytes come one at a time every 200 milliseconds, about 4 seconds in all, well
        // beyond the limit of 1 second.
        FetchUrl(&Lines, Utf8ToUtf16(Server.Url("/slow")), u"", u"", u"", u"", nullptr, nullptr, 1);
        FAIL() << "no time-out";
    } catch (const EOrvGeneralError& E) {
        EXPECT_EQ(u"Request timed out.", E.Message());
    }
    // No window may stay on screen, neither after the finished fetch nor after the one that timed
    // out.
    for (int I = 0; I < Screen()->FormCount(); ++I)
        EXPECT_FALSE(Screen()->Forms(I)->Visible());
}

TEST_F(InetRequests, BackgroundFetchCallsBackOrNotAtAllWhenItsOwnerIsGone)
{
    TLoopbackHttpServer Server([](const TLoopbackRequest& Request) {
        TLoopbackResponse R;
        R.Body = "balance=12";
        if (Request.Target == "/slow") {
            R.PieceSize = 2;
            R.PieceDelayMs = 100;
        }
        return R;
    });
    TComponent Owner(nullptr);
    std::string Got;
    bool Called = false;
    FetchUrlInBackground(Utf8ToUtf16(Server.Url("/balance")), u"", u"", u"", &Owner, [&](TStream* Stream) {
        Called = true;
        ASSERT_NE(nullptr, Stream);
        Got.resize(static_cast<std::size_t>(Stream->Size()));
        Stream->SetPosition(0);
        Stream->ReadBuffer(Got.data(), static_cast<int>(Got.size()));
    });
    ASSERT_TRUE(PumpMessagesUntil([&] { return Called; }));
    EXPECT_EQ("balance=12", Got);
    // Nothing of the fetch may stay behind in the owner once the callback has run.
    EXPECT_TRUE(PumpMessagesUntil([&] { return Owner.ComponentCount() == 0; }));

    // Declared outside the block, because the callback refers to it and must find it valid even if
    // it came after Window is gone.
    bool LateCall = false;
    {
        TComponent Window(nullptr);
        FetchUrlInBackground(Utf8ToUtf16(Server.Url("/slow")), u"", u"", u"", &Window,
                             [&](TStream*) { LateCall = true; });
        // The second request must have reached the server before Window is destroyed, or the test
        // would not cover a fetch under way.
        PumpMessagesUntil([&] { return Server.Requests().size() == 2; });
    }
    // The 10 bytes come in 5 pieces of 2, about half a second in all, so 2 seconds would bring out
    // a callback that was still to come.
    PumpMessagesFor(std::chrono::seconds(2));
    EXPECT_FALSE(LateCall);
}

TEST(FetchUrlProgress, TheWindowShowsItsBarOnlyOnceATotalIsKnown)
{
    TOrvWebDownloadProgressForm Form(nullptr);
    EXPECT_EQ(u"Downloading file from Web...", Form.Caption());
    EXPECT_EQ(290, Form.ClientWidth());
    EXPECT_EQ(86, Form.ClientHeight());
    EXPECT_FALSE(Form.ProgressBar1()->Visible());
    // A total of 0 means the size is unknown, so there is nothing to measure the 10 bytes against
    // and the bar stays hidden.
    Form.ShowProgress(10, 0);
    EXPECT_FALSE(Form.ProgressBar1()->Visible());
    Form.Label1()->SetCaption(u"Received 120 KB");
    Form.ShowProgress(250, 1000);
    EXPECT_TRUE(Form.ProgressBar1()->Visible());
    EXPECT_EQ(250, Form.ProgressBar1()->Position());
    Form.Show();
    // Lets the window paint before its picture is taken; the pixel count below would otherwise
    // find little or nothing.
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form.Handle()));
    SaveTestArtifact(Image, "WebDownloadProgress");
    EXPECT_GT(CountNonBackgroundPixels(Image), 100);
}

TEST(FetchUrlParts, SplitsSchemeHostPortAndObject)
{
    struct TCase {
        WideString Url, Scheme, Host;
        int Port;
        WideString Object;
    } Cases[] = {
        {u"www.orv.org/a/b.htm", u"http://", u"www.orv.org", 80, u"a/b.htm"},
        {u"HTTPS://secure.orv.org:8443/q?x=1", u"HTTPS://", u"secure.orv.org", 8443, u"q?x=1"},
        {u"http://host", u"http://", u"host", 80, u""},
        {u"file:///tmp/x.csv", u"file://", u"", 0, u"/tmp/x.csv"},
    };
    for (const TCase& Case : Cases) {
        WideString Scheme, Host, Object;
        // -1 is no result of any row, so a port that was left unset would be noticed.
        int Port = -1;
        GetHttpUrlParts(Case.Url, Scheme, Host, Port, Object);
        EXPECT_EQ(Case.Scheme, Scheme);
        EXPECT_EQ(Case.Host, Host);
        EXPECT_EQ(Case.Port, Port);
        EXPECT_EQ(Case.Object, Object);
    }
    WideString Scheme, Host, Object;
    int Port = 0;
    try {
        GetHttpUrlParts(u"ftp://x/y", Scheme, Host, Port, Object);
        FAIL();
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(u"Internal Error: Port [ftp://] not supported.", E.Message());
    }
    EXPECT_EQ(u"/tmp/x.csv", FileUrl(u"FILE:///tmp/x.csv"));
    EXPECT_EQ(u"", FileUrl(u"http://x/"));
}

TEST(FetchUrlTimeOut, ExpiresOnlyOnceTheWholeTimeHasPassedAndNeverWithoutOne)
{
    // The clock stands still unless moved, so the limit can be tested to the millisecond: 2
    // seconds are not over at 2000 ticks but are at 2001. A limit of 0 does not expire, however
    // far the clock moves.
    TFixedClock Clock(45000, 1000000);
    const std::uint64_t Start = GetTickCount64();
    Clock.AdvanceTicks(2000);
    EXPECT_FALSE(TimeOutExpired(Start, 2));
    EXPECT_FALSE(TimeOutExpired(Start, 0));
    Clock.AdvanceTicks(1);
    EXPECT_TRUE(TimeOutExpired(Start, 2));
    Clock.AdvanceTicks(1000000);
    EXPECT_FALSE(TimeOutExpired(Start, 0));
}

// File addresses do not depend on the switch, neither for the fetch with a window nor for the
// quiet one, which runs on a thread of its own here.
TEST(FetchUrlFiles, FileAddressesAreReadWithInternetOff)
{
    TTempRegistry Registry;
    SetRegUseInternet(HKEY_CURRENT_USER, KeyPath, u"AllowInternet", false);
    UseWinInet(HKEY_CURRENT_USER, KeyPath, u"AllowInternet");
    TTempFolder Folder;
    TOrvStringList Saved;
    Saved.Add(u"[APPLICATION]");
    Saved.Add(u"MinimumVersion=1.6.0");
    Saved.SaveToFile(Folder.WideFile("OrvQuery.ini"));
    TOrvStringList Lines;
    FetchUrl(&Lines, u"file://" + Folder.WideFile("OrvQuery.ini"), u"", u"", u"", u"", nullptr, nullptr, 0);
    ASSERT_EQ(2, Lines.Count());
    EXPECT_EQ(u"MinimumVersion=1.6.0", Lines.Strings(1));
    TMemoryStream Stream;
    bool Fetched = false;
    std::thread([&] {
        Fetched = FetchUrlIntoStrings_Quiet(&Stream, u"file://" + Folder.WideFile("OrvQuery.ini"), u"", u"", u"");
    }).join();
    EXPECT_TRUE(Fetched);
    EXPECT_GT(Stream.Size(), 0);
}

} // namespace
