/*
 * Runs the upgrade window against HTTPS servers on the loopback address and checks what the user
 * would see and what is left on disk. The fixture sends prompts to a list and catches the quit
 * message, so a test starts the upgrade, pumps messages until a condition holds, then inspects the
 * prompts, the install folder and the marker file. The last two tests build the form directly and
 * need no server. Cleanup deletes leftover windows before the hooks that the fixture owns are
 * taken away.
 */
#include "UpgradeHelperMainForm.h"

#include "FormTestSupport.h"
#include "Forms.h"
#include "Inet.h"
#include "LoopbackHttpServer.h"
#include "OrvComCtrls.h"
#include "OrvQVFetchUrl.h"
#include "OrvQVInet.h"
#include "OrvQVRegistry.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "PumpMessages.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Finds the window by its type among the open forms and returns null when there is none, so tests
// also use it to see that the window has been freed.
TUpgradeHelperMainForm* OpenUpgradeForm()
{
    for (int I = 0; I < Screen()->FormCount(); ++I)
        if (auto* Upgrade = dynamic_cast<TUpgradeHelperMainForm*>(Screen()->Forms(I)))
            return Upgrade;
    return nullptr;
}

// The window's frame as it asks the window system for it.
struct TUpgradeFormProbe : TUpgradeHelperMainForm {
    static DWORD Style(TUpgradeHelperMainForm* Form)
    {
        // CreateParams is protected. Naming it through the derived probe satisfies the access
        // rule, while the member pointer still belongs to the base class and so works on a form
        // that is not a probe.
        TCreateParams Params;
        (Form->*&TUpgradeFormProbe::CreateParams)(Params);
        return Params.Style;
    }
};

class AutoUpgrade : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegUseInternet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet", true);
        UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
        MakeTestCertificates(FCerts.Path());
        SetInternetCAFile(FCerts.File("ca.pem"));
        Application()->SetTitle(u"OrvZel");
        // Messages are recorded and answered at once with a default answer, so no test waits for a
        // user.
        FOld = SetPromptHandler([this](const TPromptRequest& Request) {
            Shown.push_back(Request.Text);
            return TPromptAnswer{};
        });
        Application()->AddGetMessageHook(&FCatchQuit);
    }
    void TearDown() override
    {
        // A finished upgrade leaves its window to the program's end, which
        // frees it with the application.
        while (TUpgradeHelperMainForm* Form = OpenUpgradeForm())
            delete Form;
        // The hook was registered by address and is a member of the fixture, so it must be
        // unregistered before the fixture is destroyed.
        Application()->RemoveGetMessageHook(&FCatchQuit);
        SetPromptHandler(FOld);
        SetInternetCAFile("");
    }
    void SetInstallPath(const std::string& Folder)
    {
        TOrvRegistryQV Registry;
        Registry.SetRootKey(HKEY_CURRENT_USER);
        Registry.GotoKey(u"\\Software\\Orv\\OrvZel", true);
        Registry.WriteString(u"InstallPath", Utf8ToUtf16(Folder));
    }
    // Starts the upgrade into the private install folder, downloading the
    // setup program from Server.
    void StartUpgradeFrom(const TLoopbackHttpServer& Server)
    {
        // DoAutoUpgrade takes the folder from the registry, so both the mode and InstallPath have
        // to be in place before the call.
        chmod(FInstall.Path().c_str(), 0700);
        SetInstallPath(FInstall.Path());
        DoAutoUpgrade(Utf8ToUtf16(Server.Url("/SetupOrvZel.exe")), u"SetupOrvZel.exe", u"Software\\Orv\\OrvZel");
    }

    TTempRegistry FRegistry;
    TTempFolder FCerts;
    TTempFolder FInstall;
    std::vector<WideString> Shown;
    TPromptHandler FOld;
    // The upgrade ends the program; the quit is seen here and kept from the
    // application, which would stay terminated for the tests after this one.
    bool QuitPosted = false;
    const TGetMessageHook FCatchQuit = [this](TMsg& Msg) {
        if (Msg.Message == WM_QUIT) {
            QuitPosted = true;
            Msg.Message = WM_NULL;
        }
    };
};

TEST_F(AutoUpgrade, AShortAnswerIsRefusedAndNothingIsStarted)
{
    TLoopbackHttpServer Server([](const TLoopbackRequest&) {
        TLoopbackResponse R;
        // This body has 35 bytes, far below the 50,000 that a setup program must reach.
        R.Body = "<html><body>Not found</body></html>";
        return R;
    }, FCerts.File("server.pem"), FCerts.File("server.key"));
    StartUpgradeFrom(Server);
    // The quit arrives after a failed download too: the program ends whether or not the upgrade
    // worked.
    ASSERT_TRUE(PumpMessagesUntil([this] { return QuitPosted; }));
    ASSERT_EQ(1u, Shown.size());
    EXPECT_EQ(u"Internal Error: Problem downloading upgrade file.", Shown[0]);
    EXPECT_FALSE(WideFileExists(Utf8ToUtf16(FInstall.File("SetupOrvZel.exe"))));
}

TEST_F(AutoUpgrade, TheSetupProgramIsSavedPrivatelyAndStartedWithoutAShell)
{
    const std::string Marker = FInstall.File("started");
    std::string Script = "#!/bin/sh\ntouch '" + Marker + "'\n";
    // The padding is one shell comment, so it lifts the script above the size limit without
    // changing what it does.
    Script += "#" + std::string(60000, 'x') + "\n";
    TLoopbackHttpServer Server([&](const TLoopbackRequest&) {
        TLoopbackResponse R;
        R.Body = Script;
        return R;
    }, FCerts.File("server.pem"), FCerts.File("server.key"));
    StartUpgradeFrom(Server);
    TUpgradeHelperMainForm* Form = OpenUpgradeForm();
    ASSERT_NE(nullptr, Form);
    EXPECT_EQ(u"OrvZel - Auto Upgrade", Form->Caption());
    ASSERT_TRUE(PumpMessagesUntil([this] { return QuitPosted; }));
    EXPECT_TRUE(Shown.empty());
    struct stat Info{};
    ASSERT_EQ(0, stat(FInstall.File("SetupOrvZel.exe").c_str(), &Info));
    EXPECT_EQ(0700u, Info.st_mode & 0777);
    // The started script is a process of its own and may create the marker some time after the
    // quit was seen, hence the wait.
    EXPECT_TRUE(PumpMessagesUntil([&] { return access(Marker.c_str(), F_OK) == 0; }));
}

TEST_F(AutoUpgrade, ARedirectToAnOpenServerIsRefusedAndNothingIsWrittenOrStarted)
{
    const std::string Marker = FInstall.File("started");
    // Created without certificates, this server speaks plain http. Its body would pass the size
    // check and leave a marker if run, so only the refused redirect can keep the test passing. It
    // is declared first because Server's handler uses its address.
    TLoopbackHttpServer Plain([&](const TLoopbackRequest&) {
        TLoopbackResponse R;
        R.Body = "#!/bin/sh\ntouch '" + Marker + "'\n#" + std::string(60000, 'x') + "\n";
        return R;
    });
    TLoopbackHttpServer Server([&](const TLoopbackRequest&) {
        TLoopbackResponse R;
        R.Status = 302;
        R.Reason = "Found";
        R.Headers = {{"Location", Plain.Url("/SetupOrvZel.exe")}};
        return R;
    }, FCerts.File("server.pem"), FCerts.File("server.key"));
    StartUpgradeFrom(Server);
    ASSERT_TRUE(PumpMessagesUntil([this] { return QuitPosted; }));
    ASSERT_EQ(1u, Shown.size());
    EXPECT_NE(WideString::npos, Shown[0].find(u"The server redirected a secure request to an address that is not secure."))
        << Utf16ToUtf8(Shown[0]);
    // No request at all reached the open server: the redirect was refused before a connection was
    // used.
    EXPECT_TRUE(Plain.Requests().empty());
    EXPECT_FALSE(WideFileExists(Utf8ToUtf16(FInstall.File("SetupOrvZel.exe"))));
    EXPECT_NE(0, access(Marker.c_str(), F_OK));
}

TEST_F(AutoUpgrade, ItStandsAloneOnTheTaskBarAndCancelFreesItWithItsDownload)
{
    TOrvFormQV Other(nullptr);
    Other.SetTaskBarButton(true);
    Other.Show();
    TLoopbackHttpServer Server([](const TLoopbackRequest&) {
        TLoopbackResponse R;
        R.Body = std::string(100000, 'x');
        // 100,000 bytes in pieces of 2,000 make 50 pieces, at 40 ms each about two seconds, which
        // leaves time to cancel halfway.
        R.PieceSize = 2000;
        R.PieceDelayMs = 40;
        return R;
    }, FCerts.File("server.pem"), FCerts.File("server.key"));
    StartUpgradeFrom(Server);
    EXPECT_FALSE(Other.Visible());
    TUpgradeHelperMainForm* Form = OpenUpgradeForm();
    ASSERT_NE(nullptr, Form);
    EXPECT_TRUE(Form->TaskBarButton());
    EXPECT_EQ(WS_MINIMIZEBOX | WS_SYSMENU, TUpgradeFormProbe::Style(Form) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU));
    ASSERT_TRUE(PumpMessagesUntil([&] { return Form->ProgressBar1()->Visible(); }));
    Form->CancelBtnClick(nullptr);
    // The window is freed while messages are pumped, so Form must not be used from here on.
    EXPECT_TRUE(PumpMessagesUntil([&] { return OpenUpgradeForm() == nullptr; }));
    // The extra pumping gives a late callback of the cancelled download the chance to show a
    // message or write the file.
    PumpMessagesFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(Shown.empty());
    EXPECT_FALSE(WideFileExists(Utf8ToUtf16(FInstall.File("SetupOrvZel.exe"))));
}

TEST_F(AutoUpgrade, PlainHttpIsRefused)
{
    TUpgradeHelperMainForm Form(nullptr);
    try {
        Form.StartDownload(u"http://www.orvzel.org/download/SetupOrvZel.exe", FInstall.WideFile("Setup"));
        FAIL() << "an unprotected download started";
    } catch (const EOrvGeneralError& E) {
        EXPECT_EQ(u"The upgrade can only be downloaded over a secure connection (https): "
                  u"http://www.orvzel.org/download/SetupOrvZel.exe",
                  E.Message());
    }
    // The address was refused before the fetch began.
    EXPECT_FALSE(Form.FetchUrl1()->Busy());
}

TEST_F(AutoUpgrade, TheEstimateAppearsOnceItReachesFiveSeconds)
{
    TUpgradeHelperMainForm Form(nullptr);
    // Progress is reported by hand as position and total, and the clock is passed in, so the
    // result does not depend on real time. The first tick has nothing to compare with and shows no
    // estimate.
    Form.FetchUrl1()->OnProgress(Form.FetchUrl1(), 100, 1000);
    Form.UpdateEstimate(0);
    EXPECT_EQ(u"", Form.EstTimeLbl()->Caption());
    Form.FetchUrl1()->OnProgress(Form.FetchUrl1(), 300, 1000);
    Form.UpdateEstimate(5); // 200 bytes in 5 s, 700 left: 17.5 s
    EXPECT_EQ(u"Estimated time remaining: 0:18", Form.EstTimeLbl()->Caption());
    Form.FetchUrl1()->OnProgress(Form.FetchUrl1(), 990, 1000);
    Form.UpdateEstimate(10);
    // 690 bytes in 5 s leave 10 bytes, about 0.07 s. The text still changes to 0:00, because the
    // five-second threshold counts only until the estimate has first appeared.
    EXPECT_EQ(u"Estimated time remaining: 0:00", Form.EstTimeLbl()->Caption());
    EXPECT_EQ(u"Please wait...", Form.Label1()->Caption());
    Form.Show();
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form.Handle()));
    SaveTestArtifact(Image, "AutoUpgradeWindow");
    EXPECT_EQ(360, Image.Width());
}

} // namespace
