/*
 * Drives the real upgrade dialog against HTTP servers on the loopback interface, covering a newer
 * release, the current one, an error page, a failed fetch and the hand-over to the automatic
 * upgrade. CheckForUpgrade blocks in its modal loop, so each test queues a call beforehand that
 * finds the open dialog, pumps messages until the answer has taken effect and then acts on the
 * form. Prompts are scripted, and their recorded texts show what the user would have been told.
 */
#include "UpgradeCheckerForm.h"

#include "FormTestSupport.h"
#include "Inet.h"
#include "LoopbackHttpServer.h"
#include "OpenForms.h"
#include "OrvHotLabel.h"
#include "OrvQVInet.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "PumpMessages.h"
#include "QueuedCalls.h"
#include "ScopedEnv.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "UpgradeHelperMainForm.h"
#include "ZelTestConnection.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace {

const WideString ProgramKey = u"Software\\Orv\\OrvZel";

// The running program is release 1.6.2; the server answers every request
// for the update file with the text set last.
class UpgradeCheckerTest : public ::testing::Test {
protected:
    // The home and documents folders point into the temporary folder, so the problem file that an
    // error page leaves behind lands there and can be looked for.
    UpgradeCheckerTest()
        : FHome("HOME", FFolder.Path()), FDocuments("XDG_DOCUMENTS_DIR", FFolder.File("Documents")),
          FServer([this](const TLoopbackRequest&) {
              // The handler shares FUpdateFile with Serve, so both hold the lock while they touch
              // it.
              std::lock_guard<std::mutex> Lock(FLock);
              TLoopbackResponse Response;
              Response.Body = FUpdateFile;
              return Response;
          })
    {
        GiveProgramVersion16();
        SetRegUseInternet(HKEY_CURRENT_USER, ProgramKey, u"AllowInternet", true);
        UseWinInet(HKEY_CURRENT_USER, ProgramKey, u"AllowInternet");
        Application()->SetTitle(u"OrvZel");
    }

    void Serve(const std::string& UpdateFile)
    {
        std::lock_guard<std::mutex> Lock(FLock);
        FUpdateFile = UpdateFile;
    }

    WideString UpdateUrl() const { return Utf8ToUtf16(FServer.Url("/OrvZelUpdate.ini")); }

    // Checks with SetupUrl; Look sees the dialog once the answer is in (or
    // a prompt was shown) and closes it unless it closed itself.
    void Check(const WideString& SetupUrl, std::function<void(TUpgradeCheckerForm*)> Look)
    {
        // Queued before CheckForUpgrade is called, because that call returns only when the dialog
        // has closed; the queued work runs inside its modal loop.
        QueueCall([this, Look] {
            auto* Form = FindOpenForm<TUpgradeCheckerForm>();
            ASSERT_NE(Form, nullptr);
            // The wait ends in one of three ways: the first label changed, a prompt was shown, or
            // the dialog closed itself. An error page leaves the label alone, so without the
            // prompt condition that case would run into the timeout.
            EXPECT_TRUE(PumpMessagesUntil([&] {
                return Form->Label1->Caption() != u"Please wait..." || !Prompts.Asked.empty() ||
                       Form->ModalResult() != mrNone;
            }));
            Look(Form);
            // Without a modal result the dialog would stay open and CheckForUpgrade would not
            // return.
            if (Form->ModalResult() == mrNone)
                Form->SetModalResult(mrCancel);
        });
        CheckForUpgrade(UpdateUrl(), SetupUrl, u"SetupOrvZel.exe", ProgramKey);
    }

    // Members are built in this order: the folder comes before the environment settings that take
    // paths from it.
    TTempFolder FFolder;
    TScopedEnv FHome;
    TScopedEnv FDocuments;
    TTempRegistry FRegistry;
    TScriptedPrompts Prompts;
    std::mutex FLock;
    std::string FUpdateFile;
    // Declared after the lock and the text its handler uses, so both exist before the first
    // request and outlive the server.
    TLoopbackHttpServer FServer;
};

TEST_F(UpgradeCheckerTest, ANewerVersionIsOfferedOnlyWithASetupProgramTheUpgradeAccepts)
{
    // One update file and setup address, with the labels, visibility and button caption they must
    // lead to; an empty Screenshot saves no image.
    struct TCase {
        std::string File;
        WideString SetupUrl;
        WideString Label1;
        WideString Label2;
        bool Offered;
        WideString CancelCaption;
        std::string Screenshot;
    };
    const TCase Cases[] = {
        {"[APPLICATION]\r\nRecommendedVersion=1.6.0\r\nLatestVersion=1.7.2\r\n",
         u"https://www.orvzel.org/download/SetupOrvZel.exe", u"A newer version is available.", u"1.7.2", true,
         u"Cancel", "UpgradeCheckerNewer"},
        // The program's own build part counts as 0.
        {"[Application]\nLatestVersion=1.6.2.1\n", u"https://www.orvzel.org/download/SetupOrvZel.exe",
         u"A newer version is available.", u"1.6.2.1", true, u"Cancel", ""},
        {"[APPLICATION]\r\nLatestVersion=1.6.2\r\n", u"https://www.orvzel.org/download/SetupOrvZel.exe",
         u"You are running the latest version.", u"", false, u"Close", "UpgradeCheckerLatest"},
        // A setup program fetched without a checked server is not offered.
        {"[APPLICATION]\r\nLatestVersion=1.7.2\r\n", u"http://www.orvzel.org/download/SetupOrvZel.exe",
         u"A newer version is available.", u"1.7.2", false, u"Close", ""},
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.File + " " + Utf16ToUtf8(c.SetupUrl));
        Serve(c.File);
        Check(c.SetupUrl, [&](TUpgradeCheckerForm* Form) {
            EXPECT_EQ(Form->Caption(), u"Check for upgrade");
            EXPECT_EQ(Form->Label1->Caption(), c.Label1);
            EXPECT_EQ(Form->Label2->Caption(), c.Label2);
            EXPECT_EQ(Form->UpgradeButton->Visible(), c.Offered);
            EXPECT_EQ(Form->DownloadLabel->Visible(), c.Offered);
            // The link and hint carry the setup address even where the label is hidden, because
            // StartCheck sets them before the answer is known.
            EXPECT_EQ(Form->DownloadLabel->WebLink(), c.SetupUrl);
            EXPECT_EQ(Form->DownloadLabel->Hint(), c.SetupUrl);
            EXPECT_EQ(Form->CancelButton->Caption(), c.CancelCaption);
            if (!c.Screenshot.empty()) {
                TBitmap Image;
                Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
                SaveTestArtifact(Image, c.Screenshot);
            }
        });
        EXPECT_TRUE(Prompts.Asked.empty());
    }
}

TEST_F(UpgradeCheckerTest, AnErrorPageIsKeptForTheUserAndTheDialogWaitsToBeCancelled)
{
    Serve("<html><body>Service unavailable</body></html>");
    Check(u"https://www.orvzel.org/download/SetupOrvZel.exe", [&](TUpgradeCheckerForm* Form) {
        // FetchDone returns early for version 0.0.0, before it touches the labels, the buttons or
        // the modal result.
        EXPECT_EQ(Form->ModalResult(), mrNone);
        EXPECT_EQ(Form->Label1->Caption(), u"Please wait...");
        EXPECT_FALSE(Form->UpgradeButton->Visible());
    });
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_NE(Prompts.Asked[0].find(u"Unable to download information from server. You may try again later.\r\n\r\n"
                                    u"For details see this file: "),
              WideString::npos);
    EXPECT_TRUE(WideFileExists(Utf8ToUtf16(FFolder.File("Documents/OrvZel_problem.htm"))));
}

TEST_F(UpgradeCheckerTest, AFailedFetchClosesTheDialogOnceTheFetchReportedIt)
{
    // Tells a dialog that closed by itself from one this test had to close; the forced cancel
    // below merely lets the test end.
    bool Closed = false;
    QueueCall([&] {
        auto* Form = FindOpenForm<TUpgradeCheckerForm>();
        ASSERT_NE(Form, nullptr);
        Closed = PumpMessagesUntil([&] { return Form->ModalResult() == mrCancel; });
        if (!Closed)
            Form->SetModalResult(mrCancel);
    });
    // Nothing listens on port 1.
    CheckForUpgrade(u"http://127.0.0.1:1/OrvZelUpdate.ini", u"https://www.orvzel.org/download/SetupOrvZel.exe",
                    u"SetupOrvZel.exe", ProgramKey);
    EXPECT_TRUE(Closed);
    EXPECT_FALSE(Prompts.Asked.empty());
}

TEST_F(UpgradeCheckerTest, UpgradeNowHandsTheSetupProgramToTheAutomaticUpgrade)
{
    TTempFolder Certificates;
    MakeTestCertificates(Certificates.Path());
    // The test authority is made known to the client, so that it accepts the certificate of the
    // local https server.
    SetInternetCAFile(Certificates.File("ca.pem"));
    TLoopbackHttpServer Secure(
        [](const TLoopbackRequest& Request) {
            TLoopbackResponse Response;
            // One server plays both parts: the update file announces 1.7.2, and any other target
            // gets a page that cannot pass for a setup program. The upgrade therefore starts but
            // fails at the download, and nothing is run.
            Response.Body = Request.Target == "/OrvZelUpdate.ini" ? "[APPLICATION]\r\nLatestVersion=1.7.2\r\n"
                                                                   : "<html>too short for a program</html>";
            return Response;
        },
        Certificates.File("server.pem"), Certificates.File("server.key"));
    bool QuitPosted = false;
    // Notes the quit message and turns it into an empty one, so that message loops in the test
    // process carry on.
    const TGetMessageHook CatchQuit = [&](TMsg& Msg) {
        if (Msg.Message == WM_QUIT) {
            QuitPosted = true;
            Msg.Message = WM_NULL;
        }
    };
    Application()->AddGetMessageHook(&CatchQuit);
    QueueCall([] {
        auto* Form = FindOpenForm<TUpgradeCheckerForm>();
        ASSERT_NE(Form, nullptr);
        // The button becomes visible only after the update file has been read and found newer, so
        // the click has to wait for that.
        ASSERT_TRUE(PumpMessagesUntil([&] { return Form->UpgradeButton->Visible(); }));
        Form->UpgradeButton->Click();
    });
    CheckForUpgrade(Utf8ToUtf16(Secure.Url("/OrvZelUpdate.ini")), Utf8ToUtf16(Secure.Url("/SetupOrvZel.exe")),
                    u"SetupOrvZel.exe", ProgramKey);
    // The upgrade form is still open after CheckForUpgrade returns; its download goes on while the
    // messages are pumped below, and the test deletes it at the end.
    auto* Upgrade = FindOpenForm<TUpgradeHelperMainForm>();
    ASSERT_NE(Upgrade, nullptr);
    EXPECT_EQ(Upgrade->Caption(), u"OrvZel - Auto Upgrade");
    EXPECT_TRUE(PumpMessagesUntil([&] { return QuitPosted; }));
    EXPECT_EQ(Prompts.Asked.back(), u"OrvZel: Internal Error: Problem downloading upgrade file.");
    delete FindOpenForm<TUpgradeHelperMainForm>();
    Application()->RemoveGetMessageHook(&CatchQuit);
    SetInternetCAFile("");
}

} // namespace
