/*
 * Drives the main window through its actions, menus, caption, status bar and registry entries,
 * with a database file of its own behind it. The fixture builds the global ZelData and then the
 * form, and each test chooses whether the database opens before or after ShowAndActivate; the two
 * orders take different paths, since a connect before the first activation leaves the
 * open-database steps to that activation. Command states are read after UpdateActions has run, as
 * an idle moment would do. RestartProgram swaps the form for a new one while registry and ZelData
 * stay, which is how the tests see what one run leaves for the next. The derived fixture adds the
 * contact editor as first-contact hook, so that a start without a database can create one.
 */
#include "OrvZelMainForm.h"

#include "FormTestSupport.h"
#include "GiftTestDatabase.h"
#include "ImgList.h"
#include "LoopbackHttpServer.h"
#include "PumpMessages.h"
#include "OrvActnList.h"
#include "OrvSysUtils.h"
#include "OrvAccessLink.h"
#include "OrvSqlQueryMDBUtils.h"
#include "OrvButtons.h"
#include "OrvContactsForm.h"
#include "OrvDataChangeNotifier.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvKivEditNameAddressFrm.h"
#include "OrvKivMultiAddressFram.h"
#include "OrvKivSingleAddressFram.h"
#include "OrvComboBoxQV.h"
#include "OrvDB.h"
#include "OpenForms.h"
#include "QueuedCalls.h"
#include "ScriptedPrompts.h"
#include "OrvContactTable.h"
#include "OrvQVInet.h"
#include "OrvQVRegistry.h"
#include "OrvQVVerUtils.h"
#include "TempRegistry.h"
#include "WidgetSet.h"
#include "WinUser.h"
#include "ZelChannels.h"
#include "ZelData.h"
#include "ZelNewDatabase.h"
#include "MapiStore.h"
#include "OrvZelWelcomeForm.h"
#include "OrvMenus.h"
#include "QtPopupGrab.h"
#include "TempFolder.h"

#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace {

class OrvZelMainFormTest : public GiftDatabaseTest {
protected:
    // The order counts: the file is filled and closed before the program's own connection can open
    // it, the internet switch is off before any form could start a version check, and ZelData
    // exists before the form that works with it.
    OrvZelMainFormTest()
    {
        // Formats the contact rules can evaluate when a contact is saved.
        ExecuteRaw(u"UPDATE Country SET GreetingFormat = '[Default] GivenName;', "
                   u"FullNameFormat = '[Default] GivenName + '' '' + FamilyName;', "
                   u"AddressFormat = '[Default] FullName + CR + StreetAddress;' WHERE CountryID = 840");
        // The two strings extend the insert's column list and value list, hence their leading
        // commas; contact 2 gets the FileAs value 'Contact 2'.
        for (Integer id = 1; id <= 3; ++id)
            AddContact(id, u", FileAs", u", 'Contact " + IntToStr(id) + u"'");
        // The version check must not leave the machine.
        TOrvRegistryQV registry;
        registry.GotoKey(u"\\Software\\Orv\\OrvZel", true);
        registry.WriteBool(u"AllowInternet", false);
        // Called after the value is written; the status bar test likewise repeats the call after
        // each change of AllowInternet.
        UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
        SetStoredVersion();
        ZelData = new TZelData(nullptr);
        // The form looks up the address-book store while it is constructed, so anything that
        // lookup depends on must be set before this line, or the form must be built again.
        FForm = new TOrvZelMainForm(nullptr);
        Application()->SetMainForm(FForm);
    }

    // Takes things down in the reverse order of their making: the contacts window before the main
    // form, and the form before ZelData. Deleting ContactsForm is harmless when no contacts window
    // is open, since the pointer is null then.
    ~OrvZelMainFormTest() override
    {
        // The idle handler of CloseWelcomeScreenWhenShown captures this fixture, so it has to go
        // before the fixture does.
        Application()->OnIdle = nullptr;
        delete ContactsForm;
        // The application must not keep a pointer to the form that the next line frees.
        Application()->SetMainForm(nullptr);
        delete FForm;
        delete ZelData;
        // The global outlives the fixture; null keeps later code from following a pointer to a
        // freed object.
        ZelData = nullptr;
    }

    // A database made by this test program's version is opened as it is.
    void SetStoredVersion()
    {
        Open().SetInt64Prop(skCountryUpdateVersion, static_cast<Int64>(GetFullVer(GetExeFileName())));
        // Releases the file, which the tests open next through ZelData's connection.
        FConnection->Close();
    }

    // Opens the fixture's file through the program's own connection, so the form hears of it
    // through its connection notifier just as it would for a user's command.
    void OpenDatabase()
    {
        ZelData->ZelConnection->SetMdbFileName(FFileName);
        ZelData->ZelConnection->Open();
    }

    // Calls FormActivate directly, so the first-activation work does not depend on the window
    // system reporting an activation. The message pump afterwards lets work run that the
    // activation has queued.
    void ShowAndActivate()
    {
        FForm->Show();
        FForm->FormActivate(FForm);
        Application()->ProcessMessages();
    }

    // Closes the window as the program's end does and opens it as the next
    // run does. Closing the main form posts the quit; it is taken back, or the
    // application would stay terminated for the tests after this one.
    void RestartProgram()
    {
        // Close comes before delete so that the closing work runs, which the placement test relies
        // on. Only the form is replaced: ZelData, the registry and WelcomesShown carry over to the
        // next run.
        FForm->Close();
        TMsg Quit;
        // The filter from WM_QUIT to WM_QUIT takes out nothing but the quit, and the check also
        // proves that closing the main form did post it.
        EXPECT_TRUE(PeekMessageW(Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        Application()->SetMainForm(nullptr);
        delete FForm;
        FForm = new TOrvZelMainForm(nullptr);
        Application()->SetMainForm(FForm);
    }

    // Whether each named action is enabled after an idle update.
    std::map<std::string, bool> Availability(std::initializer_list<const char16_t*> Names)
    {
        // Enabled states are brought up to date here, so callers may change the database or the
        // hook and ask straight away. The result is a map, so a whole set of commands can be
        // compared with == at once.
        FForm->UpdateActions();
        std::map<std::string, bool> result;
        for (const char16_t* name : Names)
            result[Utf16ToUtf8(name)] = Action(name)->Enabled();
        return result;
    }

    // Finds an action by its component name, as the form description gives it. The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    TOrvAction* Action(const WideString& Name)
    {
        auto* action = dynamic_cast<TOrvAction*>(FForm->FindComponent(Name));
        EXPECT_NE(action, nullptr) << Utf16ToUtf8(Name);
        return action;
    }

    bool RegistryFirstOpenDatabase()
    {
        TOrvRegistryQV registry;
        registry.GotoKey(u"\\Software\\Orv\\OrvZel", true);
        // The default makes a value that was never written read as false, which is what the tests
        // expect before any database has been opened.
        return registry.ReadBoolDef(u"FirstOpenDatabase", false);
    }

    // The database the next start opens; empty when it opens none.
    WideString RememberedDatabase()
    {
        TOrvRegistryQV registry;
        // A missing key and a Connected value of false both count as no database; the file name is
        // not looked at then, so a name left over from an earlier database cannot be mistaken for
        // a remembered one.
        if (!registry.OpenKeyReadOnly(u"\\Software\\Orv\\OrvZel\\OrvZelDB") || !registry.ReadBoolDef(u"Connected", false))
            return WideString();
        return registry.ReadStringDef(u"MdbFileName", u"");
    }

    // From now on the welcome screen is closed whenever it shows, counted in
    // WelcomesShown: it cannot block a test even when it comes unexpected.
    void CloseWelcomeScreenWhenShown()
    {
        Application()->OnIdle = [this](TObject*, bool&) {
            auto* welcome = FindOpenForm<TOrvZelWelcomeForm>();
            // Idle can come several times before the modal loop ends. Once the result is mrOk this
            // condition fails, so each showing is counted once.
            if (welcome != nullptr && welcome->ModalResult() == mrNone) {
                ++WelcomesShown;
                welcome->SetModalResult(mrOk);
            }
        };
    }

    // As a member it is constructed before the fixture's constructor body and destroyed after the
    // destructor body, so it is in place for every registry access made there.
    TTempRegistry FRegistry;
    TOrvZelMainForm* FForm = nullptr;
    int WelcomesShown = 0;
};

// The window is activated without a database first and the database opened afterwards, so this
// covers the path where the connect itself runs the open-database steps.
TEST_F(OrvZelMainFormTest, CommandsFollowTheDatabaseAndTheCaptionNamesIt)
{
    ShowAndActivate();
    EXPECT_EQ(FForm->Caption(), u"OrvZel");
    EXPECT_FALSE(RegistryFirstOpenDatabase());
    const auto Names = {u"FileOpenAction",    u"FileCompactDBAction", u"FileExitAction",     u"FileCloseAction",
                        u"ViewRefreshAction", u"ViewContactsAction",  u"ToolsOptionsAction", u"FileNewAction",
                        u"FileSaveAction",    u"ToolsOrvSyncAction",  u"ToolsAddressGiftInputFromFile",
                        u"ToolsGiftInputFromWebAction", u"ToolsAddressInputFromWebAction"};
    const std::map<std::string, bool> Closed = {
        {"FileOpenAction", true},     {"FileCompactDBAction", true}, {"FileExitAction", true},
        {"FileCloseAction", false},   {"ViewRefreshAction", false},  {"ViewContactsAction", false},
        {"ToolsOptionsAction", false}, {"FileNewAction", false},      {"FileSaveAction", false},
        // No OrvSync lies beside the test program.
        {"ToolsOrvSyncAction", false}, {"ToolsAddressGiftInputFromFile", false},
        {"ToolsGiftInputFromWebAction", false}, {"ToolsAddressInputFromWebAction", false}};
    // Map equality checks all thirteen commands together: one that is wrongly on fails the test
    // just like one that is wrongly off.
    EXPECT_EQ(Availability(Names), Closed);
    {
        // A new database begins with the user's own contact: it needs the contact editor.
        const auto Previous = SetAddFirstContactForm([](IContactTable*, Integer, const WideString&, bool) {});
        // The hook is never called here; having one installed is enough to enable the command,
        // even with no database open.
        EXPECT_TRUE(Availability({u"FileNewAction"})["FileNewAction"]);
        // The hook is global. It must be back before the next comparison, which expects
        // FileNewAction to be off still.
        SetAddFirstContactForm(Previous);
    }

    OpenDatabase();
    EXPECT_EQ(FForm->Caption(), u"OrvZel - Partners");
    EXPECT_TRUE(RegistryFirstOpenDatabase()) << "a database opened after the first activation counts";
    EXPECT_EQ(RememberedDatabase(), FFileName) << "before the program ends";
    // Starts from the closed state and switches on seven commands, so the remaining six are also
    // checked to be unchanged: open, compact and exit stay on, while new, save and OrvSync stay
    // off.
    std::map<std::string, bool> Opened = Closed;
    Opened["FileCloseAction"] = Opened["ViewRefreshAction"] = Opened["ViewContactsAction"] = true;
    Opened["ToolsAddressGiftInputFromFile"] = Opened["ToolsGiftInputFromWebAction"] = true;
    Opened["ToolsAddressInputFromWebAction"] = true;
    Opened["ToolsOptionsAction"] = true;
    EXPECT_EQ(Availability(Names), Opened);
    // An open database is not enough for saving: the command turns on once the displayed contact
    // is being edited, and running it must bring the record back to browsing.
    ZelData->DisplayContact->Edit();
    EXPECT_TRUE(Availability({u"FileSaveAction"})["FileSaveAction"]);
    Action(u"FileSaveAction")->Execute();
    EXPECT_EQ(ZelData->DisplayContact->State(), dsBrowse);

    TBitmap image;
    image.SetHandle(WidgetSet().GrabWindow(FForm->Handle()));
    SaveTestArtifact(image, "OrvZelMainForm");

    // Closing the database closes every child window: the contacts window
    // opened with the database, and any other.
    EXPECT_NE(ContactsForm, nullptr);
    // Owned by the application and not by the main form, so it disappears only if closing the
    // database frees it.
    auto* child = new TOrvMdiChildForm(Application());
    child->Show();
    // One is the contacts window, the other the child just made. Without this check the count of 0
    // further down could hold for windows that were never there.
    ASSERT_EQ(FForm->MDIChildCount(), 2);
    Action(u"FileCloseAction")->Execute();
    EXPECT_FALSE(ZelData->ZelConnection->Connected());
    EXPECT_EQ(RememberedDatabase(), u"");
    EXPECT_EQ(FForm->Caption(), u"OrvZel");
    EXPECT_EQ(FForm->MDIChildCount(), 0);
    // The global must be null again, because the fixture's destructor deletes whatever it points
    // to.
    EXPECT_EQ(ContactsForm, nullptr);
}

TEST_F(OrvZelMainFormTest, RefreshTellsEveryViewOfContactsTasksHistoryGiftsAndPicturesInThatOrder)
{
    OpenDatabase();
    ShowAndActivate();
    TOrvDataChangeNotifier listener(nullptr);
    std::vector<int> heard;
    listener.OnCustomDataChange = [&](TObject*, TChannelRange Channel) { heard.push_back(Channel); };
    // Connected only after the database is open and the window activated, so the list holds the
    // channels of the refresh alone and its order can be compared exactly.
    listener.SetOrvConnection(ZelData->ZelConnection);
    Action(u"ViewRefreshAction")->Execute();
    EXPECT_EQ(heard, (std::vector<int>{scContact, scTask, scHistory, scGift, scPicture}));
}

TEST_F(OrvZelMainFormTest, TheAccessMenusListTheSavedQueriesOfTheLinkedQueryDatabase)
{
    OpenDatabase();
    ShowAndActivate();
    // Setting the query database needs none to be linked yet, while editing queries does; the
    // second command turns on below as soon as SetQueryMDB names a file.
    EXPECT_FALSE(Availability({u"ToolsAccessEditQueriesAction"})["ToolsAccessEditQueriesAction"]);
    EXPECT_TRUE(Availability({u"ToolsAccessSetAccessDBAction"})["ToolsAccessSetAccessDBAction"]);

    const WideString Query = WideExtractFilePath(FFileName) + u"Queries.mdb";
    CreateMDB(Query);
    CreateDAOQueryDef(Query, u"", u"Names", u"SELECT 1 AS One");
    ZelData->SqlExporter->SetQueryMDB(Query);
    EXPECT_TRUE(Availability({u"ToolsAccessEditQueriesAction"})["ToolsAccessEditQueriesAction"]);

    auto* Menu = dynamic_cast<TPopupMenu*>(FForm->FindComponent(u"AccessDropDownMenu"));
    ASSERT_NE(Menu, nullptr);
    for (int Round = 0; Round < 2; ++Round) { // filled again, not added to, at each pop-up
        // Calls the handler directly, as opening the menu would. Three fixed items and one saved
        // query make 4, with the query at index 3; if the second round added instead of refilling,
        // the count would be 5.
        Menu->OnPopup(Menu);
        ASSERT_EQ(Menu->Items()->Count(), 4);
        EXPECT_EQ(Menu->Items()->Items(3)->Hint(), u"Names");
    }
}

TEST_F(OrvZelMainFormTest, TheToolBarShowsTheViewButtonsExactlyWhileTheShortcutBarIsHidden)
{
    ShowAndActivate();
    auto viewButtonsShown = [&] {
        return FForm->ViewSep1->Visible() && FForm->ContactsButton->Visible() && FForm->TasksButton->Visible() &&
               FForm->ScheduleButton->Visible() && FForm->AnalysisButton->Visible();
    };
    EXPECT_TRUE(FForm->ShortCutBar->Visible());
    EXPECT_FALSE(viewButtonsShown());
    // The action switches the bar's visibility at once, but its Checked state is brought up to
    // date by UpdateActions, so that call is needed before Checked is read.
    FForm->ViewShortcutBarAction->Execute();
    FForm->UpdateActions();
    EXPECT_FALSE(FForm->ShortCutBar->Visible());
    EXPECT_FALSE(FForm->ViewShortcutBarAction->Checked());
    EXPECT_TRUE(viewButtonsShown());
    FForm->ViewShortcutBarAction->Execute();
    // Read without another UpdateActions: the view buttons must follow the shortcut bar as part of
    // the command itself.
    EXPECT_FALSE(viewButtonsShown());
}

TEST_F(OrvZelMainFormTest, ThePlacementIsKeptAcrossRuns)
{
    ShowAndActivate();
    FForm->SetBounds(40, 50, 700, 500);
    // The new form is a separate object, so the 700 by 500 found after the restart can only come
    // from what the first one stored.
    RestartProgram();
    ShowAndActivate();
    EXPECT_EQ(FForm->Width(), 700);
    EXPECT_EQ(FForm->Height(), 500);
}

TEST_F(OrvZelMainFormTest, EveryButtonOfTheToolBarAndTheShortcutBarShowsAPicture)
{
    ShowAndActivate();
    OpenDatabase();
    int buttons = 0;
    for (int i = 0; i < FForm->ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TSpeedButton*>(FForm->Components(i))) {
            ++buttons;
            // An ASSERT, since the next line dereferences the image list. The line after it checks
            // that the button's image name exists in that list, where a negative index means it
            // does not.
            ASSERT_NE(button->Images(), nullptr) << Utf16ToUtf8(button->Name());
            EXPECT_GE(button->Images()->IndexOfName(button->ImageName()), 0) << Utf16ToUtf8(button->Name());
        }
    // The total of 14 over both bars also guards the loop, which would pass without checking
    // anything if it found no buttons. A button added to either bar has to be counted here.
    EXPECT_EQ(buttons, 9 + 5);
    FForm->UpdateActions();
    Application()->ProcessMessages();
    TBitmap image;
    image.SetHandle(WidgetSet().GrabWindow(FForm->Handle()));
    SaveTestArtifact(image, "OrvZelMainFormShortcutBar");
    FForm->ViewShortcutBarAction->Execute();
    FForm->UpdateActions();
    Application()->ProcessMessages();
    image.SetHandle(WidgetSet().GrabWindow(FForm->Handle()));
    SaveTestArtifact(image, "OrvZelMainFormToolBar");
}

TEST_F(OrvZelMainFormTest, TheReportsAndTheManualGiftEntryNeedTheDatabase)
{
    ShowAndActivate();
    const auto Names = {u"ToolsLateDonorReportAction", u"ToolsContributionReportAction", u"ToolsAppealTrackAction",
                        u"ToolsBirthdayReportAction", u"ToolsManualGiftInputAction"};
    for (const auto& [name, enabled] : Availability(Names))
        EXPECT_FALSE(enabled) << name;
    // Without a database the group export is hidden, not merely disabled, so it is checked through
    // Visible and kept out of the list above.
    EXPECT_FALSE(Action(u"FileExportCurrentGroupAction")->Visible());
    OpenDatabase();
    for (const auto& [name, enabled] : Availability(Names))
        EXPECT_TRUE(enabled) << name;
    // The group export shows while the contacts window is the active child.
    ASSERT_TRUE(ContactsFormIsActive());
    FForm->UpdateActions();
    EXPECT_TRUE(Action(u"FileExportCurrentGroupAction")->Visible());
    EXPECT_TRUE(Action(u"FileExportCurrentGroupAction")->Enabled());
}

TEST_F(OrvZelMainFormTest, TheStatusBarAnnouncesWhatTheUpdateFileOnTheDownloadSiteOffers)
{
    // Guards updateFile, which the server's handler reads while the test replaces it between
    // cases.
    std::mutex lock;
    std::string updateFile;
    TLoopbackHttpServer site([&](const TLoopbackRequest& Request) {
        std::lock_guard<std::mutex> guard(lock);
        TLoopbackResponse response;
        // Any other path is answered with 404, so a check that asks for the wrong file cannot pass
        // as a success.
        if (Request.Target != "/download/OrvZelUpdate.ini")
            response.Status = 404;
        response.Body = updateFile;
        return response;
    });
    {
        TOrvRegistryQV registry;
        registry.GotoKey(u"\\Software\\Orv\\OrvZel\\Web", true);
        registry.WriteString(u"DownloadFolder", Utf8ToUtf16(site.Url("/download/")));
        registry.GotoKey(u"\\Software\\Orv\\OrvZel", true);
        registry.WriteBool(u"AllowInternet", true);
        UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
    }
    const auto statusText = [this] {
        return FForm->StatusBar->Panels()->Items(FForm->StatusBar->Panels()->Count() - 1)->Text();
    };
    // The running program is release 1.6.2.
    const std::pair<std::string, WideString> Cases[] = {
        {"[APPLICATION]\r\nRecommendedVersion=1.6.0\r\nLatestVersion=1.7.2\r\n", u"New version available: 1.7.2"},
        {"[APPLICATION]\r\nRecommendedVersion=1.7.0\r\nLatestVersion=1.7.2\r\n", u"Upgrade to 1.7.2 recommended."},
    };
    OpenDatabase();
    // Against the running 1.6.2, a recommended 1.6.0 is already met, so 1.7.2 is merely announced;
    // a recommended 1.7.0 is not met, so the upgrade is advised. The advice names the latest
    // version, 1.7.2, and not the recommended one.
    for (const auto& [file, text] : Cases) {
        SCOPED_TRACE(file);
        {
            std::lock_guard<std::mutex> guard(lock);
            updateFile = file;
        }
        ShowAndActivate();
        // The answer arrives from the background, so messages are pumped until the last panel has
        // text. This needs a panel that starts empty, which the new form of each case provides.
        EXPECT_TRUE(PumpMessagesUntil([&] { return !statusText().empty(); }));
        EXPECT_EQ(statusText(), text);
        // The check belongs to the first activation, so the next case needs a new run to get its
        // own answer.
        RestartProgram();
    }
    // Later tests must not leave the machine.
    TOrvRegistryQV registry;
    registry.GotoKey(u"\\Software\\Orv\\OrvZel", true);
    registry.WriteBool(u"AllowInternet", false);
    UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
}

// The program installs the contact editor as the first-contact hook; so do
// these tests.
class FirstStartTest : public OrvZelMainFormTest {
protected:
    // Base classes are constructed first, so the form already exists when the hook goes in. That
    // is early enough, because the hook matters from the first activation on, and no test
    // activates the window before its body runs.
    FirstStartTest() : FPreviousEditor(SetAddFirstContactForm(AddFirstContactForm)) {}
    ~FirstStartTest() override { SetAddFirstContactForm(FPreviousEditor); }

    static inline const WideString Question =
        u"To get started you need to create a database.\r\n\r\nWould you like to create a new database now?";

    int Questions(const TScriptedPrompts& Prompts)
    {
        int count = 0;
        for (const WideString& asked : Prompts.Asked)
            count += asked.find(Question) != WideString::npos;
        return count;
    }

    TAddFirstContactForm FPreviousEditor;
};

TEST_F(FirstStartTest, YesCreatesTheDatabaseWhoseFirstContactIsWhatTheOwnerTyped)
{
    const WideString fileName = FFolder.WideFile("Mine.zel");
    TScriptedPrompts prompts;
    // Two answers are scripted in the order they are needed: yes to the question, then the file
    // name for the new database.
    prompts.Press(IDYES);
    prompts.Answers.emplace_back(IDOK, std::vector<WideString>{fileName});
    // Queued before the activation, because ShowAndActivate does not return until the contact
    // editor is closed. The call runs inside the editor's own message loop, fills it in and
    // presses OK.
    QueueCall([] {
        TOrvEditContactForm* form = FindOpenForm<TOrvEditContactForm>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Caption(), u"Please enter your name.");
        form->FirstNameEdit->SetText(u"Grete");
        form->LastNameEdit->SetText(u"Müller");
        TCoreAddressFrame* home = form->ContactAddressFrame->HomeFrame;
        home->CityEdit->SetText(u"Köln");
        home->CountryEdit->SetText(u"Germany");
        form->OKBtn->Click();
    });
    CloseWelcomeScreenWhenShown();
    ShowAndActivate();
    EXPECT_EQ(Questions(prompts), 1);
    EXPECT_EQ(WelcomesShown, 1) << "a new database is welcomed";
    ASSERT_TRUE(ZelData->ZelConnection->Connected());
    EXPECT_EQ(ZelData->ZelConnection->MdbFileName(), fileName);
    // The caption shows the file name without folder and extension: Mine.zel becomes Mine.
    EXPECT_EQ(FForm->Caption(), u"OrvZel - Mine");
    EXPECT_TRUE(RegistryFirstOpenDatabase());
    // The owner is the first contact of the new database and so has ID 1.
    ZelData->Contact->ForceID(1);
    EXPECT_EQ(GetAsWideString(ZelData->Contact->FieldByName(u"FirstName")), u"Grete");
    EXPECT_EQ(GetAsWideString(ZelData->Contact->FieldByName(u"LastName")), u"Müller");
    EXPECT_EQ(GetAsWideString(ZelData->Contact->FieldByName(u"HomeCity")), u"Köln");
    // 276 is the country number of Germany, typed above as the owner's home country; it becomes
    // both the default country and the country mail is sent from.
    EXPECT_EQ(ZelData->ZelConnection->GetDefaultCountryID(), 276);
    EXPECT_EQ(ZelData->ZelConnection->GetMailingFromCountryID(), 276);
}

TEST_F(FirstStartTest, NoLeavesTheWindowWithoutADatabaseAndTheQuestionComesAgainAtTheNextStart)
{
    TScriptedPrompts prompts;
    prompts.Press(IDNO);
    ShowAndActivate();
    EXPECT_EQ(Questions(prompts), 1);
    EXPECT_FALSE(ZelData->ZelConnection->Connected());
    EXPECT_EQ(FForm->Caption(), u"OrvZel");
    EXPECT_FALSE(RegistryFirstOpenDatabase());
    // On although no database is open, because this fixture installs the first-contact hook; in
    // the base fixture the same state leaves it off.
    EXPECT_TRUE(Availability({u"FileNewAction"})["FileNewAction"]);

    RestartProgram();
    prompts.Press(IDNO);
    ShowAndActivate();
    // The prompts object lives through both runs, so 2 means one question per start.
    EXPECT_EQ(Questions(prompts), 2);
}

// Opens Menu at the main window's corner as its bar drops it and saves its
// picture as Name.
void SaveOpenedMenu(TOrvZelMainForm* Form, HMENU Menu, const std::string& Name)
{
    const TPoint Corner = Form->ClientToScreen(TPoint{0, 0});
    WidgetSet().PopupMenu(Menu, Corner.X, Corner.Y);
    // The menu may not be open yet when PopupMenu returns, so messages are pumped for at most 50
    // rounds; a menu that never opens then fails the check instead of hanging the test.
    for (int I = 0; I < 50 && !WidgetSet().IsPopupOpen(); ++I)
        Application()->ProcessMessages();
    // Leaves only this helper, so the caller goes on to the remaining menus.
    ASSERT_TRUE(WidgetSet().IsPopupOpen()) << Name;
    TBitmap Image;
    Image.SetHandle(GrabOpenPopup());
    SaveTestArtifact(Image, Name);
    // The popup has to be gone before the next one, or IsPopupOpen would answer for the old menu.
    CloseOpenPopup();
    Application()->ProcessMessages();
}

TEST_F(OrvZelMainFormTest, EveryMenuOpensWithADatabaseAndTheGroupCommandsHideBesideAnotherWindow)
{
    OpenDatabase();
    ShowAndActivate();
    ASSERT_TRUE(ContactsFormIsActive());
    FForm->UpdateActions();
    const auto GroupCommands = {u"FileExportCurrentGroupAction", u"ViewContactListAction",
                                u"ToolsSendContactToOutlookAction", u"ToolsSendGroupToOutlookAction"};
    for (const char16_t* Name : GroupCommands)
        EXPECT_TRUE(Action(Name)->Visible()) << Utf16ToUtf8(Name);
    EXPECT_TRUE(Action(u"FileMaintenanceAction")->Enabled());
    EXPECT_TRUE(Action(u"HelpAboutAction")->Enabled());

    for (TMenuItem* Top : FForm->MainMenu->TopItems()) {
        // An item without a handle has no submenu to drop down.
        if (Top->Handle() == nullptr)
            continue;
        WideString Caption = Top->Caption();
        // Drops the mark of the shortcut letter, so a caption like &File gives the picture name
        // MainMenu-File.
        std::erase(Caption, u'&');
        SaveOpenedMenu(FForm, Top->Handle(), "MainMenu-" + Utf16ToUtf8(Caption));
    }
    for (const auto& [Menu, Name] : {std::pair{FForm->WordDropDownMenu, "Word"},
                                     std::pair{FForm->AccessDropDownMenu, "Access"},
                                     std::pair{FForm->OutlookDropDownMenu, "Outlook"}})
        SaveOpenedMenu(FForm, Menu->Handle(), std::string("DropDownMenu-") + Name);

    // A plain child window takes the activation from the contacts window, which stays open; the
    // commands must hide because of the active window, not because the contacts window has gone.
    auto* Other = new TOrvMdiChildForm(Application());
    Other->Show();
    Application()->ProcessMessages();
    ASSERT_FALSE(ContactsFormIsActive());
    FForm->UpdateActions();
    for (const char16_t* Name : GroupCommands)
        EXPECT_FALSE(Action(Name)->Visible()) << Utf16ToUtf8(Name);
    delete Other;
}

TEST_F(OrvZelMainFormTest, WithoutAnAddressBookStoreTheSyncCommandsStayOff)
{
    const auto Sync = {u"FileImportOutlookAction", u"ToolsOutlookDropDownMenuAction",
                       u"ToolsSyncWithOutlookContactsAction", u"ToolsSyncWithOutlookSettingsAction"};
    TTempFolder Folder;
    // Under a file no folder can be made.
    const WideString NotAFolder = Folder.WideFile("store");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // store's path is laid beneath it.
    std::ofstream(Folder.File("store")) << "not a folder";
    for (const bool Reachable : {false, true}) {
        // The reachable path does not exist yet either, but it lies directly in a real folder and
        // can be made; the other one would need a folder inside the file store.
        SetProfileRoots(DefaultMapiProfile,
                        Reachable ? std::vector<TMapiRoot>{{u"Personal Folders", Utf8ToUtf16(Folder.File("new"))}}
                                  : std::vector<TMapiRoot>{{u"Personal Folders", NotAFolder + u"/Contacts"}});
        Application()->SetMainForm(nullptr);
        // The store is looked up once, when the window is made, so the changed profile takes
        // effect only in a newly built form.
        delete FForm;
        FForm = new TOrvZelMainForm(nullptr);
        Application()->SetMainForm(FForm);
        // ZelData outlives the form, so the database opened in the first round is still open in
        // the second.
        if (!ZelData->ZelConnection->Connected())
            OpenDatabase();
        ShowAndActivate();
        for (const auto& [Name, Enabled] : Availability(Sync))
            EXPECT_EQ(Enabled, Reachable) << Name;
        EXPECT_EQ(FForm->ToolsOutlookMenu->Enabled(), Reachable);
    }
}

TEST_F(OrvZelMainFormTest, TheWelcomeScreenComesOncePerDatabase)
{
    // Marks the database as not yet welcomed. The connection is closed again so that the program
    // opens the file itself and reads this value.
    Open().SetBoolProp(skWelcomeScreen, false);
    FConnection->Close();
    CloseWelcomeScreenWhenShown();
    OpenDatabase();
    ShowAndActivate();
    EXPECT_EQ(WelcomesShown, 1);
    EXPECT_TRUE(ZelData->ZelConnection->GetBoolProp(skWelcomeScreen));

    // Closes and reopens the same file within one run. The property set by the first showing must
    // hold the screen back, so the count stays at 1.
    ZelData->ZelConnection->Close();
    OpenDatabase();
    Application()->ProcessMessages();
    EXPECT_EQ(WelcomesShown, 1);
}

} // namespace
