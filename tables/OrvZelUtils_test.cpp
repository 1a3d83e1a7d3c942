/*
 * Checks the helpers of OrvZelUtils.h: the web posts and the answers to them, version prompts,
 * money, percentage and week rules, and the hand-off of a file between running programs. Temporary
 * folders, registry, environment variables and a loopback server stand in for the user's own, so
 * expected values can be spelled out exactly. Work that finishes later is awaited by pumping
 * messages until a condition holds, since the callbacks arrive that way. The hand-off tests start
 * this same program again with a filter and an extra environment variable; the two
 * OrvZelHandOffChild tests are the bodies of those processes and skip themselves in an ordinary
 * run.
 */
#include "OrvZelUtils.h"

#include "Clock.h"
#include "DateUtils.h"
#include "Forms.h"
#include "IntegerText.h"
#include "Locales.h"
#include "LoopbackHttpServer.h"
#include "PumpMessages.h"
#include "OrvQVFetchUrl.h"
#include "OrvQVInet.h"
#include "OrvQVRegistry.h"
#include "OrvSysUtils.h"
#include "ScopedEnv.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "UnicodeText.h"
#include "WinUser.h"
#include "ZelTestConnection.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

std::unique_ptr<TOrvStringList> LinesOf(std::initializer_list<const char16_t*> Texts)
{
    auto Lines = std::make_unique<TOrvStringList>();
    for (const char16_t* Text : Texts)
        Lines->Add(Text);
    return Lines;
}

TEST(OrvZelWebPosts, TemplateValuesAreEncodedAndMissingDatesEmpty)
{
    // The accented letter must come out as the single byte %E9, not as its two UTF-8 bytes. A date
    // of 0 leaves its field empty, while 38426 becomes 3/15/2005 with the slashes encoded as %2F.
    // $ACCOUNT$ stands in the template twice to show that a repeated placeholder is filled in both
    // places.
    const WideString Body = MakeWebPostStr(u"acct=$ACCOUNT$&pw=$PASSWORD$&from=$DATEFROM$&to=$DATETO$&again=$ACCOUNT$",
                                           u"A&B", u"p=1 \u00e9", 0, 38426);
    EXPECT_EQ(u"acct=A%26B&pw=p%3D1%20%E9&from=&to=3%2F15%2F2005&again=A%26B", Body);
}

TEST(OrvZelWebPosts, ServerErrorAnswersAreJudged)
{
    // The error codes must match as whole words in capitals, but the "ERROR: " prefix is accepted
    // in lower case too.
    for (const char16_t* Error : {u"ACCOUNT_MISCONFIGURED", u"DATABASE_DOWN", u"BAD_PASSWORD", u"ERROR",
                                  u"error: no such account"})
        EXPECT_TRUE(IsOrvErrorString(Error)) << Utf16ToUtf8(Error);
    // Near misses count as data: a longer word, a code in lower case, a CSV heading, and "ERROR:"
    // without the space after it.
    for (const char16_t* Data : {u"ERRORS", u"bad_password", u"\"Name\",\"Gift\"", u"ERROR:x"})
        EXPECT_FALSE(IsOrvErrorString(Data)) << Utf16ToUtf8(Data);

    // Message is the exact text the user should see. With "ERROR" alone on the first line the
    // message comes from the lines after it; with "ERROR: text" the prefix is cut off and the
    // remaining lines are joined by line breaks, keeping the space after "down". When nothing
    // useful follows, the text falls back to "Server returned error: ".
    struct TCase {
        std::initializer_list<const char16_t*> Lines;
        WideString Message;
    } Cases[] = {
        {{u"BAD_PASSWORD"}, u"BAD_PASSWORD"},
        {{u"ERROR", u"The account is locked."}, u"The account is locked."},
        {{u"ERROR: Database is down ", u"second"}, u"Database is down \r\nsecond"},
        {{u"DATABASE_DOWN", u""}, u"Server returned error: "},
        // An empty "ERROR: " answer, as sent and as trimmed on arrival.
        {{u"ERROR: "}, u"Server returned error: ERROR:"},
        {{u"error:"}, u"Server returned error: error:"},
    };
    for (const TCase& Case : Cases) {
        auto Lines = LinesOf(Case.Lines);
        try {
            CheckCSVDownloadForError(Lines.get());
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted " << Utf16ToUtf8(Case.Message);
        } catch (const EOrvGeneralError& E) {
            EXPECT_EQ(Case.Message, E.Message());
        }
    }
    // A list without lines is an error of its own, told apart from an error answer by its message.
    TOrvStringList Empty;
    try {
        CheckCSVDownloadForError(&Empty);
        ADD_FAILURE();
    } catch (const EOrvGeneralError& E) {
        EXPECT_EQ(u"Download error: nothing returned.", E.Message());
    }
    // Good data may be followed by an HTML trailer. The check removes it from the caller's list:
    // three lines go in and the heading and one row remain.
    auto Data = LinesOf({u"\"Name\",\"Amount\"", u"\"Jo\",5", u"<html><head>trailer"});
    CheckCSVDownloadForError(Data.get());
    EXPECT_EQ(2, Data->Count());
}

TEST(OrvZelWebPosts, AnHtmlPageIsSavedForTheUser)
{
    // Both environment variables point into the temporary folder, so the page saved by the check
    // does not land in the real home folder.
    TTempRegistry Registry;
    TTempFolder Home;
    TScopedEnv HomeEnv("HOME", Home.Path());
    TScopedEnv Documents("XDG_DOCUMENTS_DIR", Home.Path());
    // The expected file name further down, OrvZel_problem.htm, begins with this title.
    Application()->SetTitle(u"OrvZel");
    auto Page = LinesOf({u"<HTML><HEAD><TITLE>Not found</TITLE></HEAD></HTML>"});
    try {
        CheckCSVDownloadForError(Page.get());
        FAIL();
    } catch (const EOrvGeneralError& E) {
        const WideString Text = E.Message();
        EXPECT_EQ(0u, Text.find(u"Unable to download information from server. You may try again later.\r\n\r\n"
                                u"For details see this file: "));
        // The first ": " in the message is the one before the file name, so adding 2 to its
        // position leaves just the path.
        const WideString Saved = Text.substr(Text.find(u": ") + 2);
        EXPECT_EQ(Saved, Home.WideFile("Documents/OrvZel_problem.htm"));
        EXPECT_TRUE(WideFileExists(Saved));
    }
}

TEST(OrvZelWebPosts, SettingsTextIsReadBySectionAndKey)
{
    // The lines mix well-formed settings with awkward ones: spaces around a key and its value, a
    // key given twice in different case, a line without "=", and a section heading that lacks its
    // closing bracket.
    auto Lines = LinesOf({u"; organisation settings", u"[Organization]", u" WebLogo-JPEG-476x100 = logo.jpg ",
                                    u"[APPLICATION]", u"MinimumVersion=1.6.0", u"minimumversion=9.9", u"broken line",
                                    u"[unclosed", u"Key=in unclosed"});
    const TOrvIniText Ini(Lines.get());
    // Section and key are found regardless of case, and the first of two equal keys wins: 1.6.0,
    // not 9.9.
    EXPECT_EQ(u"1.6.0", Ini.ReadString(u"application", u"MINIMUMVERSION", u"0.0.0"));
    // A key that is not there yields the default passed in.
    EXPECT_EQ(u"0.0.0", Ini.ReadString(u"APPLICATION", u"RecommendedVersion", u"0.0.0"));
    EXPECT_EQ(u"logo.jpg", ReadOrgWebLogoJPEG(Ini));
    // "[unclosed" still opens a section, so the key below it belongs there and not to APPLICATION.
    EXPECT_EQ(u"in unclosed", Ini.ReadString(u"UNCLOSED", u"key", u""));
    // There is nothing to compare here: the call passes by not throwing, because the section and
    // key it asks for are present.
    CheckIniDownloadForError(Lines.get(), u"APPLICATION", u"MinimumVersion");
}

TEST(OrvZelWebPosts, UsageLogIsPostedToTheConfiguredServer)
{
    TTempRegistry Registry;
    // The switch is written to the registry before UseWinInet is called with the same key; the
    // second half of the test repeats both calls in this order after turning the switch off.
    SetRegUseInternet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet", true);
    UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
    TLoopbackHttpServer Server([](const TLoopbackRequest&) {
        TLoopbackResponse R;
        R.Body = "thanks";
        return R;
    });
    {
        // The block ends the life of the registry object, so the server address is written and the
        // key released before the post begins.
        TOrvRegistryQV Settings;
        Settings.SetRootKey(HKEY_CURRENT_USER);
        Settings.GotoKey(u"\\Software\\Orv\\OrvZel\\Web", true);
        Settings.WriteString(u"WebServer", Utf8ToUtf16(Server.Url("/")));
    }
    TOrvFetchUrl Fetch(nullptr);
    // The post completes later through OnRequestDone, so the test pumps messages until this flag
    // is set instead of looking at the server at once.
    bool Done = false;
    Fetch.OnRequestDone = [&](TObject*, TStream*, bool) { Done = true; };
    LogOrvWebAction(&Fetch, u"ORG 1", u"joe&co", u"Download");
    ASSERT_TRUE(PumpMessagesUntil([&] { return Done; }));
    // This has to stop the test on failure, because the next line takes the first request without
    // checking that there is one.
    ASSERT_EQ(1u, Server.Requests().size());
    const TLoopbackRequest Seen = Server.Requests()[0];
    EXPECT_EQ("POST", Seen.Method);
    EXPECT_EQ("/_vti_bin/shtml.dll/OrvWebLog.htm", Seen.Target);
    // Only the start and the end of the body are compared, as the version between them depends on
    // the program. The values are encoded: "joe&co" becomes joe%26co and "ORG 1" becomes ORG%201.
    EXPECT_EQ(0u, Seen.Body.find("VTI-GROUP=0&UserAccount=joe%26co&ActionType=Download&OrgCode=ORG%201&OrvVersion="));
    EXPECT_TRUE(Seen.Body.ends_with("&Button=Submit"));

    // Internet use off: nothing is posted and nothing is reported.
    SetRegUseInternet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet", false);
    UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
    LogOrvWebAction(&Fetch, u"ORG 1", u"joe", u"Download");
    EXPECT_EQ(1u, Server.Requests().size());
}

TEST(OrvZelVersions, AnOlderProgramIsOfferedTheUpgrade)
{
    // The running program is 1.6.2 whichever test ran before.
    GiveProgramVersion16();
    // The handler takes the place of the message box: it records the question and returns whatever
    // Answer holds at that moment, so the test changes the user's reply by assigning Answer
    // between calls.
    std::vector<WideString> Asked;
    int Answer = IDNO;
    const TPromptHandler Old = SetPromptHandler([&](const TPromptRequest& Request) {
        Asked.push_back(Request.Text);
        return TPromptAnswer(Answer);
    });
    auto Lines = LinesOf({u"[APPLICATION]", u"RecommendedVersion=1.7.0"});
    TOrvIniText Recommended(Lines.get());
    // 1.7.0 is newer than 1.6.2 but only recommended, so answering No lets the program go on.
    CheckVersionsFromOrvQueryIni(&Recommended);
    ASSERT_EQ(1u, Asked.size());
    EXPECT_EQ(u"It is recommened that you upgrade to version 1.7.0.\r\n\r\nWould you like to upgrade now?",
              Asked[0]);
    // Cancel differs from No: it aborts even when the upgrade is only recommended.
    Answer = IDCANCEL;
    EXPECT_THROW(CheckVersionsFromOrvQueryIni(&Recommended), EAbort);

    Answer = IDNO;
    // Assigning Lines frees the list that Recommended was built from, so Recommended must not be
    // used from here on. The same holds for Required at the next assignment.
    Lines = LinesOf({u"[APPLICATION]", u"MinimumVersion=1.6.3"});
    TOrvIniText Required(Lines.get());
    // For a required version No is not enough to continue: 1.6.2 is below 1.6.3, so the call
    // aborts.
    EXPECT_THROW(CheckVersionsFromOrvQueryIni(&Required), EAbort);
    EXPECT_EQ(u"To continue it is required that you upgrade to version 1.6.3.\r\n\r\nWould you like to upgrade now?",
              Asked.back());
    // Neither version is newer than 1.6.2: 1.6 is older and 1.6.2 is equal. No question may be
    // asked, so the count of recorded prompts stays as it was.
    Lines = LinesOf({u"[APPLICATION]", u"MinimumVersion=1.6", u"RecommendedVersion=1.6.2"});
    TOrvIniText Nothing(Lines.get());
    const std::size_t Before = Asked.size();
    CheckVersionsFromOrvQueryIni(&Nothing);
    EXPECT_EQ(Before, Asked.size());
    EXPECT_THROW(CheckVersionsFromOrvQueryIni(nullptr), EOrvInternalError);
    // The handler refers to local variables of this test, so it has to be taken out before they go
    // out of scope.
    SetPromptHandler(Old);

    InitOrvZelUtils();
    EXPECT_EQ(u"OrvZel's connection to Internet is currently disabled.\r\nYou may change this under Tools | Options...",
              InternetDisabledMessage());
}

TEST(OrvZelNumbers, MoneyPercentagesAndDigitsFollowTheRules)
{
    // Raw amounts carry four decimal places: 12345000 is 1234.50. Without cents this half rounds
    // away from zero, giving $1,235 and, for the negative amount, ($1,235).
    struct TMoneyCase {
        LCID Locale;
        Currency Amount;
        WideString Whole, WithoutSymbol;
    };
    // The locale belongs to the thread and would carry over into later tests, so it is put back
    // after the loop.
    const LCID Saved = GetThreadLocale();
    for (const TMoneyCase& C : {TMoneyCase{0x0409, Currency::FromRaw(12345000), u"$1,235", u"1,234.50"},
                                TMoneyCase{0x0409, Currency::FromRaw(-12345000), u"($1,235)", u"(1,234.50)"},
                                TMoneyCase{0x0409, Currency(0), u"$0", u"0.00"},
                                // The symbol stands after the amount: no space is left behind.
                                TMoneyCase{0x0407, Currency::FromRaw(12345000), u"1.235 \u20AC", u"1.234,50"}}) {
        SetThreadLocale(C.Locale);
        EXPECT_EQ(Utf16ToUtf8(ZelCurrToStr(C.Amount)), Utf16ToUtf8(C.Whole));
        EXPECT_EQ(Utf16ToUtf8(OrvZelCurrToStr(C.Amount)), Utf16ToUtf8(C.WithoutSymbol));
    }
    SetThreadLocale(Saved);

    // Exact halves go to the even neighbour, unlike the money above: 1/8 is 12.5 and gives 12%,
    // 3/8 is 37.5 and gives 38%. A whole of 0 gives the fixed text 0/0% instead of a division, and
    // results above 100 or below 0 are not clipped.
    struct TPercentCase {
        double Part, Whole;
        WideString Text;
    };
    for (const TPercentCase& C : {TPercentCase{1, 3, u"33%"}, TPercentCase{2, 3, u"67%"}, TPercentCase{5, 0, u"0/0%"},
                                  TPercentCase{0, 0, u"0/0%"}, TPercentCase{1, 8, u"12%"}, TPercentCase{3, 8, u"38%"},
                                  TPercentCase{450, 300, u"150%"}, TPercentCase{-1, 4, u"-25%"}})
        EXPECT_EQ(Utf16ToUtf8(MakePercentStr(C.Part, C.Whole)), Utf16ToUtf8(C.Text)) << C.Part << "/" << C.Whole;

    // Only the digits 0 to 9 count. The Arabic-Indic digit U+0663 is a non-digit here, as are a
    // space and a minus sign; an empty text has none.
    for (const auto& [Text, NonDigits] : std::initializer_list<std::pair<WideString, bool>>{
             {u"", false}, {u"0071", false}, {u"12a", true}, {u" 12", true}, {u"-5", true}, {u"\u0663", true}})
        EXPECT_EQ(HasNonDigits(Text), NonDigits) << Utf16ToUtf8(Text);
}

TEST(OrvZelNumbers, TheWeekStartsOnTheLatestFirstDayNotAfterToday)
{
    // 13 December 2026 is a Sunday.
    const TDateTime Sunday = EncodeDate(2026, 12, 13);
    // FirstDay runs from 1 for Sunday to 7 for Saturday. For Thursday, Sunday + 4, with weeks
    // starting on Friday (6), the latest Friday lies six days back, at Sunday - 2. Previous moves
    // the range back by another seven days.
    struct TWeekCase {
        TDateTime Today;
        bool Previous;
        int FirstDay;
        TDateTime Start;
    };
    for (const TWeekCase& C : {TWeekCase{Sunday + 0.75, false, 1, Sunday}, // on the first day itself: today
                               TWeekCase{Sunday, false, 2, Sunday - 6},     // Monday weeks: the Monday before
                               TWeekCase{Sunday + 4, false, 2, Sunday + 1}, // a Thursday
                               TWeekCase{Sunday + 4, false, 5, Sunday + 4},
                               TWeekCase{Sunday + 4, false, 6, Sunday - 2},
                               TWeekCase{Sunday + 6, false, 7, Sunday + 6},
                               TWeekCase{Sunday + 4, true, 1, Sunday - 7}}) {
        // Fixes what the code takes for today, so the result does not depend on the day the test
        // runs.
        TFixedClock Clock(C.Today);
        // No case expects -1, so a result that GetWeekRange failed to set would show up.
        TDateTime Start = -1, Stop = -1;
        GetWeekRange(Start, Stop, C.Previous, C.FirstDay);
        EXPECT_EQ(Start, C.Start) << C.Today - Sunday << " " << C.FirstDay;
        // Stop is the first day after the week, not its last day.
        EXPECT_EQ(Stop, C.Start + 7);
    }
    // The values just outside 1 to 7 and a negative one must be refused with the offending number
    // in the message.
    for (int Bad : {0, 8, -1}) {
        TDateTime Start = 0, Stop = 0;
        try {
            GetWeekRange(Start, Stop, false, Bad);
            ADD_FAILURE() << Bad;
        } catch (const EOrvInternalError& E) {
            EXPECT_EQ(E.Message(), u"FirstDayOfWeek out of bounds: " + IntToStr(Bad));
        }
    }
}

// Starts this test program again, running only the tests of Filter, with
// Variable added to the environment.
pid_t SpawnThisTestProgram(const std::string& Filter, std::string Variable)
{
    // posix_spawn takes pointers to writable characters, so FilterArg, Variable and Exe have to
    // stay alive until the call returns. Variable is passed by value for that reason: its own
    // buffer goes into the list.
    std::string FilterArg = "--gtest_filter=" + Filter;
    std::vector<char*> Env;
    for (char** E = environ; *E != nullptr; ++E)
        Env.push_back(*E);
    // The new variable follows the copied pointers, and the list must end with a null pointer.
    Env.push_back(Variable.data());
    Env.push_back(nullptr);
    // This link leads to the program now running, so the child is the same binary wherever it was
    // built.
    char Exe[] = "/proc/self/exe";
    char* Argv[] = {Exe, FilterArg.data(), nullptr};
    pid_t Child = 0;
    // posix_spawn returns 0 on success; -1 tells the callers, which require a number above 0, that
    // there is no child.
    return posix_spawn(&Child, "/proc/self/exe", nullptr, nullptr, Argv, Env.data()) == 0 ? Child : -1;
}

bool ExitedWell(pid_t Child)
{
    // Waits without blocking, because this process may have to answer the child's hand-off while
    // the child is still running. The successful waitpid also reaps the child, so this can be
    // asked once per child. A crash or a failed expectation in the child gives false.
    int Status = 0;
    return PumpMessagesUntil([&] { return waitpid(Child, &Status, WNOHANG) == Child; }) && WIFEXITED(Status) &&
           WEXITSTATUS(Status) == 0;
}

std::string ReadWholeFile(const std::string& Name)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream In(Name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// The second program of the hand-off: run by the tests below in a process of its own.
TEST(OrvZelHandOffChild, HandsItsFileToTheRunningProgram)
{
    // The variable is set only by SpawnThisTestProgram; without it there is no partner process and
    // the test skips itself.
    const char* File = std::getenv("ORV_HANDOFF_FILE");
    if (File == nullptr)
        GTEST_SKIP() << "runs only as the second process of the hand-off test";
    // A failure here makes this process exit with a nonzero status, which is how the parent learns
    // of it through ExitedWell.
    EXPECT_TRUE(TellOtherOrvZelAppToSyncFile(Utf8ToUtf16(File)));
}

// A running OrvZel: writes what it was handed to the named file once it got
// a name or once a file of that name with ".stop" appears.
TEST(OrvZelHandOffChild, RunsUntilHandedAFileOrStopped)
{
    const char* Out = std::getenv("ORV_HANDOFF_RECEIVED");
    if (Out == nullptr)
        GTEST_SKIP() << "runs only as a running program of the hand-off test";
    std::string Received;
    // The line break after a name lets the parent see from the file exactly how many names
    // arrived.
    TOrvZelSyncFileReceiver Receiver([&](const WideString& Name) { Received += Utf16ToUtf8(Name) + "\n"; });
    ASSERT_TRUE(Receiver.Listening());
    const std::string Stop = std::string(Out) + ".stop";
    PumpMessagesUntil([&] { return !Received.empty() || std::filesystem::exists(Stop); });
    // The parent waits for the file to appear and then reads it, so it is written under another
    // name and renamed once complete. The unnamed stream closes at the end of this statement,
    // before the rename.
    std::ofstream(std::string(Out) + ".tmp") << Received;
    std::filesystem::rename(std::string(Out) + ".tmp", Out);
}

TEST(OrvZelHandOff, ASecondProgramsFileReachesTheRunningOne)
{
    TTempFolder Runtime;
    // Keeps the hand-off away from any OrvZel the user has running. The children see the same
    // folder, since they are started with a copy of this environment.
    TScopedEnv RuntimeEnv("XDG_RUNTIME_DIR", Runtime.Path());
    // No receiver exists yet, so there is nobody to take the file.
    EXPECT_FALSE(TellOtherOrvZelAppToSyncFile(u"/data/none.zel"));

    std::vector<WideString> Received;
    TOrvZelSyncFileReceiver Receiver([&](const WideString& Name) { Received.push_back(Name); });
    ASSERT_TRUE(Receiver.Listening());

    // The umlaut, as two UTF-8 bytes, and the space show that the name survives the environment
    // variable and the transfer unchanged.
    const std::string Name = "/home/j\xC3\xB6rg/Sync data.zel";
    const pid_t Child = SpawnThisTestProgram("OrvZelHandOffChild.HandsItsFileToTheRunningProgram", "ORV_HANDOFF_FILE=" + Name);
    ASSERT_GT(Child, 0);
    EXPECT_TRUE(ExitedWell(Child));
    // The child may exit before its message has been handled here, so the arrival is awaited
    // separately.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !Received.empty(); }));
    EXPECT_EQ(std::vector<WideString>{Utf8ToUtf16(Name)}, Received);

    // A name as typed, relative to the second program's folder, arrives whole.
    Received.clear();
    const pid_t Relative = SpawnThisTestProgram("OrvZelHandOffChild.HandsItsFileToTheRunningProgram",
                                                "ORV_HANDOFF_FILE=Gifts.orvzel");
    ASSERT_GT(Relative, 0);
    EXPECT_TRUE(ExitedWell(Relative));
    ASSERT_TRUE(PumpMessagesUntil([&] { return !Received.empty(); }));
    // The child inherits this process's current folder, so the short name must arrive as that
    // folder followed by Gifts.orvzel.
    EXPECT_EQ(std::vector<WideString>{Utf8ToUtf16((std::filesystem::current_path() / "Gifts.orvzel").string())},
              Received);
}

TEST(OrvZelHandOff, OfTwoRunningProgramsOnlyTheFirstToAnswerTakesTheFile)
{
    TTempFolder Runtime;
    TScopedEnv RuntimeEnv("XDG_RUNTIME_DIR", Runtime.Path());
    TTempFolder Out;
    // One started program: the file it writes its result to, its process number, and the name of
    // the socket it listens on.
    struct TRunning {
        std::string Out;
        pid_t Pid = -1;
        std::string Socket;
    } Running[2] = {{Out.File("first"), -1, ""}, {Out.File("second"), -1, ""}};
    for (TRunning& R : Running) {
        R.Pid = SpawnThisTestProgram("OrvZelHandOffChild.RunsUntilHandedAFileOrStopped", "ORV_HANDOFF_RECEIVED=" + R.Out);
        ASSERT_GT(R.Pid, 0);
        // The socket name contains the process number, so it can only be put together after the
        // start.
        R.Socket = "OrvZel.FindSyncDataHandlerWnd-" + std::to_string(R.Pid) + ".sock";
    }
    // Both sockets must exist before the file is offered; otherwise just one program might be
    // asked and the test would prove nothing about the choice between two.
    ASSERT_TRUE(PumpMessagesUntil([&] {
        return std::filesystem::exists(Runtime.File("orv/" + Running[0].Socket)) &&
               std::filesystem::exists(Runtime.File("orv/" + Running[1].Socket));
    }));

    EXPECT_TRUE(TellOtherOrvZelAppToSyncFile(u"/data/Sync data.zel"));
    // Both are asked; whichever answers first takes the file (on a loaded
    // machine that need not be the one asked first), and the other does not.
    ASSERT_TRUE(PumpMessagesUntil([&] {
        return std::filesystem::exists(Running[0].Out) || std::filesystem::exists(Running[1].Out);
    }));
    const std::size_t Taker = std::filesystem::exists(Running[0].Out) ? 0 : 1;
    // The other program received nothing and would go on waiting, so its stop file tells it to
    // finish. With Taker 0 that is Running[1].
    std::ofstream(Running[1 - Taker].Out + ".stop") << "";
    for (const TRunning& R : Running)
        EXPECT_TRUE(ExitedWell(R.Pid));
    // Both programs have exited by now, so both result files are final: one name in the taker's,
    // nothing in the other's.
    EXPECT_EQ(ReadWholeFile(Running[Taker].Out), "/data/Sync data.zel\n");
    EXPECT_EQ(ReadWholeFile(Running[1 - Taker].Out), "");
    // Nobody runs any more.
    EXPECT_FALSE(TellOtherOrvZelAppToSyncFile(u"/data/Sync data.zel"));
}

} // namespace
