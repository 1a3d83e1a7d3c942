/*
 * Drives the translator window over a copy of the running test program, with real translation
 * modules made for it in a temporary folder. A test that needs a module first creates it and
 * writes the program and languages to a temporary registry, then makes the window, because the
 * window reads those settings while it is built. After that the test calls the window's methods or
 * sends key and mouse events, and checks the outcome in the table, the controls, the recorded
 * prompts or a module opened again separately.
 */
#include "TranslatorMainForm.h"

#include "FontDialogs.h"
#include "FormTestSupport.h"
#include "OrvTranslatorLangs.h"
#include "OrvVynResourceUtils.h"
#include "OrvVynTestSupport.h"
#include "OrvVynUtils.h"
#include "OrvWindows.h"
#include "ScriptedPrompts.h"
#include "TempRegistry.h"

#include <QKeySequence>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

namespace {

// The copied program holds this form, so its modules have this caption as a row the tests can look
// up and change.
const WideString kCaptionID = u"SelectLangForm.Caption";

// Presses Key on Widget with the text the X server gives it: a control
// character for Ctrl and a letter (the test library would give the letter).
void PressAsX11Does(QWidget* Widget, QKeyCombination Key)
{
    // The text stays empty for keys outside A to Z, such as End. For S it is "s" (u'a' + 18), and
    // with Ctrl the character 19 (18 + 1). Shift is not looked at, so a letter comes out in lower
    // case.
    QString Text;
    if (Key.key() >= Qt::Key_A && Key.key() <= Qt::Key_Z)
        Text = (Key.keyboardModifiers() & Qt::ControlModifier) != 0
                   ? QString(QChar(Key.key() - Qt::Key_A + 1))
                   : QString(QChar(Key.key() - Qt::Key_A + u'a'));
    QTest::sendKeyEvent(QTest::Click, Widget, Key.key(), Text, Key.keyboardModifiers());
}

class TranslatorWindow : public ::testing::Test {
protected:
    // Makes the test program itself the resource module again, so that a choice left by one test
    // does not reach the next.
    void TearDown() override { SetResourceModule(HInstance); }

    // Stores what the window reads in its constructor, so call this before making the window; a
    // window that is already open does not notice it.
    void RememberProgram(Word CurrentLang, Word RefLang)
    {
        TOrvRegistry Settings;
        Settings.SetRootKey(HKEY_CURRENT_USER);
        // A failed ASSERT leaves just this helper, not the test that called it, which then goes on
        // with incomplete settings.
        ASSERT_TRUE(Settings.OpenKey(WideString(TranslatorRegistryKey), true));
        Settings.WriteString(u"CoreAppName", Exe);
        Settings.WriteInteger(u"CurrentLang", CurrentLang);
        Settings.WriteInteger(u"RefLang", RefLang);
    }
    // The window over a new German module of the program.
    void OpenGermanModule()
    {
        WideString German;
        CreateResourceDll(Exe, 0x0407, German);
        // German is both the current and the reference language here, so each row starts with a
        // translation equal to its reference text.
        RememberProgram(0x0407, 0x0407);
        Window = std::make_unique<TTranslatorMainForm>(nullptr);
    }
    // Relies on the status text beginning with the row count: stoi stops at the first character
    // after the digits and throws when there are none.
    int ShownRows() { return std::stoi(Utf16ToUtf8(Window->StatusBar1->SimpleText())); }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // window, which writes its settings as it goes, still finds the registry and the folder; Exe
    // needs Folder to exist before it.
    TTempRegistry Registry;
    TTempFolder Folder;
    WideString Exe = CopyOfProgram(Folder, RunningProgramFileName(), "Translated");
    std::unique_ptr<TTranslatorMainForm> Window;
};

TEST_F(TranslatorWindow, StartingWithoutSettingsShowsNoProgramAndWritesTheSettingsAtTheEnd)
{
    Window = std::make_unique<TTranslatorMainForm>(nullptr);
    EXPECT_TRUE(Window->CoreAppName().empty());
    EXPECT_EQ(Window->Langs->Items()->Count(), 0);
    EXPECT_FALSE(Window->TranGrid->Visible());
    EXPECT_FALSE(Window->ToolPanel->Visible());
    EXPECT_FALSE(Window->GridFilterBox->Enabled());
    EXPECT_FALSE(Window->SaveNeeded());
    Window->SetCoreAppName(Folder.WideFile("missing"));
    EXPECT_TRUE(Window->CoreAppName().empty()) << "only an existing program is taken";
    Window->SetCoreAppName(Exe);
    // The settings are written by the destructor, so the window must be gone before the registry
    // is read below.
    Window.reset();

    TOrvRegistry Settings;
    Settings.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(Settings.OpenKeyReadOnly(WideString(TranslatorRegistryKey)));
    EXPECT_EQ(Settings.ReadString(u"CoreAppName"), Exe);
}

TEST_F(TranslatorWindow, AModuleIsOpenedFilteredEditedAndSavedAndALanguageWithoutModuleFallsBack)
{
    WideString Module;
    CreateResourceDll(Exe, 0x0407, Module);
    RememberProgram(0x0407, 0x0407);
    Window = std::make_unique<TTranslatorMainForm>(nullptr);
    ASSERT_EQ(Window->CoreAppName(), Exe);
    EXPECT_EQ(Window->CurrentLang(), 0x0407);
    EXPECT_TRUE(Window->TranGrid->Visible());
    EXPECT_TRUE(Window->ToolPanel->Visible());
    EXPECT_EQ(Window->TranValueLbl->Caption(), Window->TranGrid->Columns()->Items(2)->Title()->Caption());
    EXPECT_EQ(Window->RefLngLbl->Caption(), Window->TranGrid->Columns()->Items(1)->Title()->Caption());
    // The caption shows the module's file name: the program's name "Translated" with the extension
    // for German.
    EXPECT_NE(Window->Caption().find(u"[ Translated.DEU ]"), WideString::npos) << Utf16ToUtf8(Window->Caption());
    ShowAndSaveTestArtifact(*Window, "translator_main_window");
    TOrvTransTable* Table = Window->TransTable();
    const int AllRows = ShownRows();
    ASSERT_GT(AllRows, 3);

    ASSERT_TRUE(Table->FindTranID(kCaptionID));
    EXPECT_EQ(Window->TranIDEdit->Text(), kCaptionID) << "the edits show the current row";
    // The row is deliberately left in edit mode without a Post, to show that SaveNeeded counts the
    // pending edit and that the save action takes it along.
    Table->Edit();
    Table->SetQTranValue(u"Sprache wählen");
    EXPECT_TRUE(Window->SaveNeeded()) << "a row being edited needs a save";
    Window->FileSaveActionExecute(nullptr);
    EXPECT_FALSE(Window->SaveNeeded());

    // Each filter shows exactly the rows it names, and the status bar counts them.
    const auto Shows = [&](TGridFilter Filter) {
        // The walk meets just the rows the active filter lets through and leaves the table at its
        // end. It proves that no wrong row is shown; that none is left out follows from the sums
        // compared after the loop.
        int Rows = 0;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            ++Rows;
            const bool Translated = Table->GetQTranslated();
            const bool Caption = WideSameText(Table->GetQTranType(), u"Caption");
            EXPECT_TRUE(Filter == gfAll || (Filter == gfTranslated && Translated) ||
                        (Filter == gfUntranslated && !Translated) ||
                        (Filter == gfUntranslatedCaptions && !Translated && Caption))
                << Filter << " " << Utf16ToUtf8(Table->GetQTranID());
        }
        EXPECT_EQ(Rows, ShownRows());
        return Rows;
    };
    // Indexed by TGridFilter, whose values run from 0 to 3.
    int Rows[4] = {};
    for (TGridFilter Filter : {gfAll, gfTranslated, gfUntranslated, gfUntranslatedCaptions}) {
        // The filter value serves as the item index, so the box must list its entries in the order
        // of TGridFilter.
        Window->GridFilterBox->SetItemIndex(Filter);
        Window->RefreshFilter();
        Rows[Filter] = Shows(Filter);
    }
    EXPECT_EQ(Rows[gfAll], AllRows);
    EXPECT_EQ(Rows[gfTranslated], 1) << "the saved change was marked translated";
    // The two filters split the rows without overlap or gap: with 1 translated row, the
    // untranslated ones must number AllRows - 1.
    EXPECT_EQ(Rows[gfTranslated] + Rows[gfUntranslated], AllRows);
    EXPECT_GT(Rows[gfUntranslatedCaptions], 0);
    EXPECT_LT(Rows[gfUntranslatedCaptions], Rows[gfUntranslated]);
    Window.reset();

    // A separate table reads the module from disk, so the values checked here cannot come from the
    // closed window's memory.
    TOrvTransTable Saved(nullptr);
    Saved.Init(Exe, Module);
    ASSERT_TRUE(Saved.FindTranID(kCaptionID));
    EXPECT_EQ(Saved.GetQTranValue(), u"Sprache wählen");
    EXPECT_TRUE(Saved.GetQTranslated());

    // French has no module: the program's own language is shown instead.
    RememberProgram(0x040C, 0x0407);
    Window = std::make_unique<TTranslatorMainForm>(nullptr);
    // The expected language is asked from the program file itself, so the test holds whatever
    // language the test program was built in.
    EXPECT_EQ(Window->CurrentLang(), GetLangIDForModuleFileName(Exe, Exe));
    EXPECT_TRUE(Window->TransTable()->IsExe());
    ASSERT_TRUE(Window->TransTable()->FindTranID(kCaptionID));
    EXPECT_EQ(Window->TransTable()->GetQRefValue(), u"Sprache wählen") << "German is the reference";
    EXPECT_FALSE(Window->SaveNeeded()) << "reference texts never need a save";
}

TEST_F(TranslatorWindow, AnotherModulesTranslationsComeInUnmarkedAndAFormatMismatchStopsTheCheckOnItsRow)
{
    WideString German, French;
    CreateResourceDll(Exe, 0x0407, German);
    CreateResourceDll(Exe, 0x040C, French);
    {
        // The French module is prepared in a scope of its own, so this table is gone before the
        // window opens and imports the file.
        TOrvTransTable Table(nullptr);
        Table.Init(Exe, French);
        ASSERT_TRUE(Table.FindTranID(kCaptionID));
        Table.Edit();
        Table.SetQTranValue(u"Choisir %s");
        Table.SetQComment(u"from French");
        // Marked on purpose: the import below has to drop this mark while it keeps the text and
        // the comment.
        Table.SetQTranslated(true);
        Table.Post();
        Table.Save(false);
    }
    RememberProgram(0x0407, 0x0407);
    Window = std::make_unique<TTranslatorMainForm>(nullptr);
    TOrvTransTable* Table = Window->TransTable();
    // Reference and translation come from the same German module until the import, so there is
    // nothing to mismatch yet.
    EXPECT_NO_THROW(Window->CheckResourceStrings());

    Window->ImportTranslation(French);
    ASSERT_TRUE(Table->FindTranID(kCaptionID));
    EXPECT_EQ(Table->GetQTranValue(), u"Choisir %s");
    EXPECT_EQ(Table->GetQComment(), u"from French");
    EXPECT_FALSE(Table->GetQTranslated());
    EXPECT_TRUE(Window->SaveNeeded());

    try {
        Window->CheckResourceStrings();
        ADD_FAILURE() << "the caption has a specifier its reference lacks";
    } catch (const Exception& E) {
        // "Choisir %s" has one specifier and the German reference none, so the counts 1 and 0
        // differ.
        EXPECT_EQ(E.Message(), u"Number of format specifiers do not match.");
    }
    // The check leaves the table on the offending row, which lets the user correct it at once.
    EXPECT_EQ(Table->GetQTranID(), kCaptionID);
}

TEST_F(TranslatorWindow, ReplacingCountsItsReplacementsAndFindingStaysPutWhenNothingMatches)
{
    OpenGermanModule();
    TOrvTransTable* Table = Window->TransTable();
    TScriptedPrompts Prompts;
    // The test program's forms hold "Cancel" more than once.
    int Cancels = 0;
    WideString LastCancel;
    // Counts whole, case-sensitive matches, the same ones FindReplace is to change, and remembers
    // the last because the cursor should end there.
    for (Table->First(); !Table->Eof(); Table->Next())
        if (Table->GetQTranValue() == u"Cancel") {
            ++Cancels;
            LastCancel = Table->GetQTranID();
        }
    ASSERT_GE(Cancels, 2);

    // The refusal comes before any change and without a prompt: the next call still replaces all
    // Cancels rows, and its message is the first one recorded.
    EXPECT_THROW(Window->FindReplace(u"Cancel", u"", true), EOrvUserError);
    Table->First();
    Window->FindReplace(u"Cancel", u"Abbrechen", true);
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_NE(Prompts.Asked[0].find(WideFormat(u"Replaced %d occurrences.", {Cancels})), WideString::npos);
    EXPECT_EQ(Table->GetQTranID(), LastCancel) << "the cursor stays on the last replaced row";
    EXPECT_EQ(Table->GetQTranValue(), u"Abbrechen");

    Table->First();
    const WideString Start = Table->GetQTranID();
    EXPECT_FALSE(Window->Find({u"no such text", false, false, true}, {u"TranValue"}));
    // A failed search puts the cursor back where it began, here on the first row.
    EXPECT_EQ(Table->GetQTranID(), Start);
    ASSERT_EQ(Prompts.Asked.size(), 2u);
    EXPECT_NE(Prompts.Asked[1].find(u"Couln't find: no such text"), WideString::npos);
    // Case and whole values as the request says.
    EXPECT_TRUE(Window->Find({u"abbrech", false, false, true}, {u"TranValue"}));
    EXPECT_EQ(Table->GetQTranValue(), u"Abbrechen");
    // The first flag makes case count, so "abbrech" no longer fits "Abbrechen". In the next call
    // the case is right, but the second flag asks for the whole value and "Abbrech" is just its
    // start.
    EXPECT_FALSE(Window->Find({u"abbrech", true, false, true}, {u"TranValue"}));
    EXPECT_FALSE(Window->Find({u"Abbrech", true, true, true}, {u"TranValue"}));
}

TEST_F(TranslatorWindow, TheRowCommandsMoveThroughTheTableAndSetFontTakesTheChosenFont)
{
    OpenGermanModule();
    TOrvTransTable* Table = Window->TransTable();
    Table->First();
    const WideString First = Table->GetQTranID();
    // Either answer will do here: the action may decline the update or take it and disable itself.
    EXPECT_FALSE(Window->DataSetPriorAction->Update() && Window->DataSetPriorAction->Enabled()) << "nothing before the first row";
    // Update works out whether the action is enabled for the current row, so it has to come before
    // Execute.
    ASSERT_TRUE(Window->DataSetNextAction->Update());
    ASSERT_TRUE(Window->DataSetNextAction->Enabled());
    Window->DataSetNextAction->Execute();
    EXPECT_NE(Table->GetQTranID(), First);
    // As the idle update does before a click.
    ASSERT_TRUE(Window->DataSetPriorAction->Update());
    Window->DataSetPriorAction->Execute();
    EXPECT_EQ(Table->GetQTranID(), First);

    const WideString Before = Window->Font()->Name();
    // The handler replaces the real dialog; returning false stands for Cancel. The earlier handler
    // is kept and put back below.
    TFontDialogHandler Previous = SetFontDialogHandler([](TFont&) { return false; });
    Window->OptionsSetFontExecute(nullptr);
    EXPECT_EQ(Window->Font()->Name(), Before) << "a cancelled dialog changes nothing";
    WideString Offered;
    // This handler holds a reference to Offered, so it must be replaced again before that variable
    // goes out of scope.
    SetFontDialogHandler([&Offered](TFont& Font) {
        Offered = Font.Name();
        Font.SetName(u"DejaVu Serif");
        Font.SetSize(14);
        return true;
    });
    Window->OptionsSetFontExecute(nullptr);
    SetFontDialogHandler(Previous);
    EXPECT_EQ(Offered, Before) << "the dialog starts with the window's font";
    EXPECT_EQ(Window->Font()->Name(), u"DejaVu Serif");
    EXPECT_EQ(Window->Font()->Size(), 14);
    EXPECT_EQ(Window->TranGrid->Font()->Size(), 14) << "the window's controls take its font";
}

// What the user does in the translation edit above the grid: typing, and the
// edit's own commands (its undo and redo keys), each followed by a click on
// another row of the grid. The click keeps what the edit shows, and no error
// is shown.
TEST_F(TranslatorWindow, WhatIsTypedOrUndoneInTheTranslationEditIsKeptWhenAnotherRowIsClicked)
{
    using TStep = std::variant<QString, QKeyCombination>;
    OpenGermanModule(); // the toolkit knows its keys once a window is made
    // The standard keys depend on the platform, so they are asked from the toolkit; the first
    // combination of each is used.
    const QKeyCombination Undo = QKeySequence(QKeySequence::Undo)[0];
    const QKeyCombination Redo = QKeySequence(QKeySequence::Redo)[0];
    const QKeyCombination Save(Qt::ControlModifier, Qt::Key_S);
    const QKeyCombination End(Qt::Key_End);
    const struct {
        const char* Name;
        std::vector<TStep> Steps;
        const char16_t* Added; // what the row's translation gains
    } Cases[] = {
        {"typed", {End, QStringLiteral(" neu")}, u" neu"},
        {"typed and undone", {End, QStringLiteral(" neu"), Undo}, u""},
        // The save leaves the row; the redo changes the text while it is left.
        {"redone after a save", {End, QStringLiteral(" neu"), Undo, Save, Redo}, u" neu"},
    };
    TOrvTransTable* Table = Window->TransTable();
    TScriptedPrompts Prompts;
    // The window must really be shown and its messages handled before its edits can take the focus
    // and clicks can reach the grid.
    Window->Show();
    Application()->ProcessMessages();
    auto* Edit = reinterpret_cast<QWidget*>(Window->TranValueEdit->Handle());
    auto* Grid = reinterpret_cast<QWidget*>(Window->TranGrid->Handle());
    Table->First();
    for (const auto& Case : Cases) {
        // A case starts on the row the previous click reached, so the cases work on different rows
        // and do not see each other's text.
        const WideString Row = Table->GetQTranID();
        const WideString Before = Table->GetQTranValue();
        Window->TranValueEdit->SetFocus();
        Application()->ProcessMessages();
        for (const TStep& Step : Case.Steps) {
            if (const auto* Text = std::get_if<QString>(&Step))
                QTest::keyClicks(Edit, *Text);
            else
                PressAsX11Does(Edit, std::get<QKeyCombination>(Step));
            // Pending messages are handled after each step, so that its effects are in place
            // before the next key arrives.
            Application()->ProcessMessages();
        }
        // The cell just below the current row, measured after the steps; there must be a further
        // row in view for the click to land on.
        const TRect Next = Window->TranGrid->CellRect(1, Window->TranGrid->Row() + 1);
        QTest::mouseClick(Grid, Qt::LeftButton, {}, QPoint((Next.Left + Next.Right) / 2, (Next.Top + Next.Bottom) / 2));
        Application()->ProcessMessages();
        // The message is built just when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(Prompts.Asked.empty()) << Case.Name << ": " << Utf16ToUtf8(Prompts.Asked.front());
        Prompts.Asked.clear();
        EXPECT_NE(Table->GetQTranID(), Row) << Case.Name << ": the click moves to the row";
        const WideString Reached = Table->GetQTranID();
        // Goes back to the edited row to read what was kept, then returns to the clicked one,
        // where the next case begins.
        ASSERT_TRUE(Table->FindTranID(Row));
        EXPECT_EQ(Table->GetQTranValue(), Before + Case.Added) << Case.Name;
        ASSERT_TRUE(Table->FindTranID(Reached));
    }
}

} // namespace
