/*
 * Exercises THttpTransfer over real sockets against small servers on the loopback interface. Most
 * tests start a server with a handler that builds its answers, run a request through Fetch, and
 * compare what the callbacks collected with the result and with the requests the server recorded.
 * The fixture starts the library before each test. The CA file and the environment are shared by
 * the whole process, so tests that change them have to put them back.
 */
#include "Inet.h"

#include "LoopbackHttpServer.h"
#include "ScopedEnv.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The -1 values mark a callback that never ran, as distinct from a reported 0.
struct TFetched {
    THttpResult Result;
    int Status = -1;
    Int64 Announced = -1;
    std::string Body;
    Int64 LastReceived = 0;
    Int64 LastTotal = -1;
};

// Takes the transfer from the caller so that a test can abort it from another thread. The
// callbacks refer to the local Out, so once this returns, Transfer may be performed again only
// with new callbacks, as another Fetch sets them.
TFetched Fetch(THttpTransfer& Transfer, const THttpRequest& Request)
{
    TFetched Out;
    Transfer.OnResponse = [&](int Status, Int64 Length) {
        Out.Status = Status;
        Out.Announced = Length;
    };
    Transfer.OnData = [&](const char* Data, std::size_t Size) {
        Out.Body.append(Data, Size);
        return true;
    };
    Transfer.OnProgress = [&](Int64 Received, Int64 Total) {
        Out.LastReceived = Received;
        Out.LastTotal = Total;
    };
    Out.Result = Transfer.Perform(Request);
    return Out;
}

TFetched Fetch(const THttpRequest& Request)
{
    THttpTransfer Transfer;
    return Fetch(Transfer, Request);
}

class InetTest : public ::testing::Test {
protected:
    // Perform refuses to run before this call; the repeats for later tests do nothing.
    void SetUp() override { InternetStartLibrary(); }
};

TEST_F(InetTest, GetSendsTheHeadersAndDeliversBodyWithProgress)
{
    TLoopbackHttpServer Server([](const TLoopbackRequest&) {
        TLoopbackResponse R;
        R.Body = std::string(5000, 'x');
        return R;
    });
    THttpRequest Request;
    Request.Url = Server.Url("/list.csv?a=1");
    Request.Headers = {"Accept: */*", "Content-Type: application/x-www-form-urlencoded"};
    Request.Agent = "OrvZel";
    const TFetched Got = Fetch(Request);
    EXPECT_EQ(0u, Got.Result.Error);
    EXPECT_EQ(200, Got.Status);
    EXPECT_EQ(5000, Got.Announced);
    EXPECT_EQ(std::string(5000, 'x'), Got.Body);
    // Progress is cumulative, so the last report must equal the whole body however it was split
    // into pieces.
    EXPECT_EQ(5000, Got.LastReceived);
    EXPECT_EQ(5000, Got.LastTotal);
    const auto Seen = Server.Requests();
    ASSERT_EQ(1u, Seen.size());
    EXPECT_EQ("GET", Seen[0].Method);
    EXPECT_EQ("/list.csv?a=1", Seen[0].Target);
    EXPECT_EQ("*/*", Seen[0].Header("Accept"));
    EXPECT_EQ("application/x-www-form-urlencoded", Seen[0].Header("Content-Type"));
    EXPECT_EQ("OrvZel", Seen[0].Header("User-Agent"));
}

TEST_F(InetTest, PostSendsTheBodyAsGiven)
{
    TLoopbackHttpServer Server(AnswerAlways({}));
    THttpRequest Request;
    Request.Url = Server.Url("/post");
    Request.Verb = "POST";
    Request.Body = "A=1&B=%C3%A9%26";
    EXPECT_EQ(0u, Fetch(Request).Result.Error);
    ASSERT_EQ(1u, Server.Requests().size());
    EXPECT_EQ("POST", Server.Requests()[0].Method);
    EXPECT_EQ("A=1&B=%C3%A9%26", Server.Requests()[0].Body);
}

TEST_F(InetTest, ErrorStatusBodiesAreDeliveredAndUnknownSizeIsZero)
{
    TLoopbackHttpServer Server(AnswerAlways(ServerErrorPage("ERROR: database down")));
    THttpRequest Request;
    Request.Url = Server.Url("/x");
    const TFetched Got = Fetch(Request);
    EXPECT_EQ(0u, Got.Result.Error);
    EXPECT_EQ(500, Got.Status);
    // The answer announces no length, so libcurl's -1 must arrive as 0 in both callbacks.
    EXPECT_EQ(0, Got.Announced);
    EXPECT_EQ(0, Got.LastTotal);
    EXPECT_EQ("ERROR: database down", Got.Body);
}

TEST_F(InetTest, CredentialsGoWithTheFirstRequest)
{
    TLoopbackHttpServer Server([](const TLoopbackRequest& Request) {
        TLoopbackResponse R;
        // "user:p&ss" in Base64.
        if (Request.Header("Authorization") != "Basic dXNlcjpwJnNz") {
            R.Status = 401;
            R.Reason = "Unauthorized";
            R.Headers = {{"WWW-Authenticate", "Basic realm=\"orv\""}};
        }
        return R;
    });
    THttpRequest Request;
    Request.Url = Server.Url("/secret");
    EXPECT_EQ(401, Fetch(Request).Status);
    Request.UserName = "user";
    Request.Password = "p&ss";
    EXPECT_EQ(200, Fetch(Request).Status);
    // One request per Fetch: had the credentials waited for a challenge, the second Fetch would
    // have added two and made three.
    EXPECT_EQ(2u, Server.Requests().size());
}

TEST_F(InetTest, AbortFromAnotherThreadStopsASlowBody)
{
    TLoopbackHttpServer Server([](const TLoopbackRequest&) {
        TLoopbackResponse R;
        R.Body = std::string(100, 'y');
        R.PieceSize = 1;
        // A hundred pieces of one byte, 100 ms apart, take about ten seconds, so finishing within
        // five shows that the abort at 300 ms cut the body short.
        R.PieceDelayMs = 100;
        return R;
    });
    THttpRequest Request;
    Request.Url = Server.Url("/slow");
    THttpTransfer Transfer;
    std::thread Stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Transfer.Abort();
    });
    const auto Start = std::chrono::steady_clock::now();
    const TFetched Got = Fetch(Transfer, Request);
    // Joined before the checks, because the thread refers to Transfer and a std::thread destroyed
    // while joinable ends the program.
    Stopper.join();
    EXPECT_EQ(ERROR_INTERNET_OPERATION_CANCELLED, Got.Result.Error);
    EXPECT_LT(Got.Body.size(), 100u);
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
}

TEST_F(InetTest, RefusedConnectionHasItsNumberAndText)
{
    int Port;
    {
        // The server is destroyed at the end of this block, which leaves a port number that was
        // just in use but has no listener.
        TLoopbackHttpServer Gone([](const TLoopbackRequest&) { return TLoopbackResponse{}; });
        Port = Gone.Port();
    }
    THttpRequest Request;
    Request.Url = "http://127.0.0.1:" + std::to_string(Port) + "/";
    const TFetched Got = Fetch(Request);
    EXPECT_EQ(ERROR_INTERNET_CANNOT_CONNECT, Got.Result.Error);
    EXPECT_EQ(u"The attempt to connect to the server failed.", InternetErrorText(Got.Result.Error));
    // A number outside the library's range has no text.
    EXPECT_EQ(u"", InternetErrorText(2));
}

TEST_F(InetTest, OtherSchemesAreRefused)
{
    TTempFolder Folder;
    THttpRequest Request;
    Request.Url = "file://" + Folder.Path();
    // The scheme is refused before libcurl looks at the path.
    EXPECT_EQ(ERROR_INTERNET_UNRECOGNIZED_SCHEME, Fetch(Request).Result.Error);
}

TEST_F(InetTest, ProxyComesFromTheEnvironment)
{
    TLoopbackHttpServer Proxy([](const TLoopbackRequest&) {
        TLoopbackResponse R;
        R.Body = "via proxy";
        return R;
    });
    TScopedEnv UseProxy("http_proxy", "http://127.0.0.1:" + std::to_string(Proxy.Port()));
    // Clears exceptions inherited from the environment, which could otherwise send the request
    // past the proxy.
    TScopedEnv NoExceptions("no_proxy", "");
    THttpRequest Request;
    // Names under .invalid never resolve, so an answer can only have come through the proxy.
    Request.Url = "http://orv.invalid/page";
    const TFetched Got = Fetch(Request);
    EXPECT_EQ("via proxy", Got.Body);
    ASSERT_EQ(1u, Proxy.Requests().size());
    // A proxy is sent the full address in the request line, not just the path.
    EXPECT_EQ("http://orv.invalid/page", Proxy.Requests()[0].Target);
}

TEST_F(InetTest, HttpsIsVerifiedAgainstTheTrustedAuthorities)
{
    TTempFolder Folder;
    MakeTestCertificates(Folder.Path());
    TLoopbackHttpServer Server([](const TLoopbackRequest&) {
        TLoopbackResponse R;
        R.Body = "secure";
        return R;
    }, Folder.File("server.pem"), Folder.File("server.key"));
    THttpRequest Request;
    Request.Url = Server.Url("/");

    SetInternetCAFile(Folder.File("ca.pem"));
    EXPECT_EQ("secure", Fetch(Request).Body);

    // The server stays the same and only the trusted authority changes, so the refusal comes from
    // the chain.
    SetInternetCAFile(Folder.File("other-ca.pem"));
    const TFetched Refused = Fetch(Request);
    EXPECT_EQ(ERROR_INTERNET_INVALID_CA, Refused.Result.Error);
    EXPECT_EQ("", Refused.Body);

    SetInternetCAFile(Folder.File("ca.pem"));
    // With the right authority trusted again the chain verifies, and what fails is the name
    // localhost, which the certificate does not cover.
    Request.Url = "https://localhost:" + std::to_string(Server.Port()) + "/";
    const TFetched Mismatch = Fetch(Request);
    EXPECT_EQ(ERROR_INTERNET_SEC_CERT_CN_INVALID, Mismatch.Result.Error) << Mismatch.Result.Detail;
    // The setting is global and would otherwise carry over into later tests.
    SetInternetCAFile("");
}

TEST_F(InetTest, ASecureRequestFollowsRedirectsOnlyToSecureAddresses)
{
    TTempFolder Folder;
    MakeTestCertificates(Folder.Path());
    TLoopbackHttpServer Plain([](const TLoopbackRequest&) {
        TLoopbackResponse R;
        R.Body = "open";
        return R;
    });
    TLoopbackHttpServer Secure([&](const TLoopbackRequest& Request) {
        TLoopbackResponse R;
        if (Request.Target == "/final") {
            R.Body = "secure";
            return R;
        }
        R.Status = 302;
        R.Reason = "Found";
        // The relative target stays on the secure server, while /down leads to the open one.
        R.Headers = {{"Location", Request.Target == "/down" ? Plain.Url("/setup") : "/final"}};
        return R;
    }, Folder.File("server.pem"), Folder.File("server.key"));
    SetInternetCAFile(Folder.File("ca.pem"));
    THttpRequest Request;
    Request.Url = Secure.Url("/up");
    EXPECT_EQ("secure", Fetch(Request).Body);

    Request.Url = Secure.Url("/down");
    const TFetched Refused = Fetch(Request);
    SetInternetCAFile("");
    EXPECT_EQ(ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR, Refused.Result.Error) << Refused.Result.Detail;
    EXPECT_EQ("", Refused.Body);
    // No request arrived at the open server, so the redirect was refused before anything was sent
    // to it.
    EXPECT_TRUE(Plain.Requests().empty());

    // One that starts open follows redirects to open addresses as before.
    TLoopbackHttpServer Forward([&](const TLoopbackRequest&) {
        TLoopbackResponse R;
        R.Status = 302;
        R.Headers = {{"Location", Plain.Url("/page")}};
        return R;
    });
    // An http address leaves both schemes allowed for redirects, so this one reaches the open
    // server.
    Request.Url = Forward.Url("/");
    EXPECT_EQ("open", Fetch(Request).Body);
}

} // namespace
