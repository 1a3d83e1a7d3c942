/*
 * Drives the main window, the synchronizer list with its view, and the settings dialog of a file
 * synchronizer, and checks what they do in memory, on screen and in the registry. Tests that load
 * a list from the registry register the file synchronizer class first, since a load skips entries
 * whose class is not known. Where saving matters, the result is read into a second list, so the
 * check rests on what was stored and not on the live objects. Mouse and drag handlers are called
 * directly with points taken from the rows.
 */
#include "MainSyncForm.h"

#include "FileSynchronizer.h"
#include "OrvQVRegistry.h"
#include "FormTestSupport.h"
#include "Forms.h"
#include "OpenForms.h"
#include "QueuedCalls.h"
#include "SynchronizerListView.h"
#include "TempFolder.h"
#include "TempRegistry.h"
#include "WidgetSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The result has no owner component; the tests hand it to a list's Add and do not delete it. Paths
// are given without a trailing slash but read back with one: "/a" becomes "/a/".
TFileSynchronizer* Pair(const WideString& Local, const WideString& Remote)
{
    auto* Sync = new TFileSynchronizer(nullptr);
    Sync->SetLocalPath(Local);
    Sync->SetRemotePath(Remote);
    return Sync;
}

TEST(MainSyncForm, ListsTheSavedSynchronizersAndSavesTheirNewOrder)
{
    TTempRegistry Registry;
    RegisterFileSynchronizer();
    {
        // This list ends with its scope, before the form is made, so the rows the form shows can
        // have come only through the registry.
        TSynchronizerList List;
        List.Add(Pair(u"/home/ann/Documents", u"/media/backup/Documents"));
        List.Add(Pair(u"/home/ann/Pictures", u"/media/backup/Pictures"));
        List.SaveSyncroListToRegistry(HKEY_CURRENT_USER, WideString(SyncroListKey));
    }
    auto* Form = new TMainSyncForm(nullptr);
    TSynchronizerListView* View = Form->SyncroListView();
    // An assertion that stops the test, because the lines below reach for rows 0 and 1.
    ASSERT_EQ(View->Items()->Count(), 2);
    EXPECT_EQ(View->Items()->Item(0)->SubItems()->Strings(0), u"/home/ann/Documents/");
    ASSERT_EQ(Form->AddMenu()->Count(), 1);
    EXPECT_EQ(Form->AddMenu()->Items(0)->Caption(), u"Files and Folders");

    Form->Show();
    // Pending messages are handled before the grab so that the picture holds the painted window.
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(Image, "MainSyncForm");
    // The limit tells a drawn window from a blank one; it says nothing about the layout.
    EXPECT_GT(CountNonBackgroundPixels(Image), 500);

    // The last of two rows can go up but not down. MoveSelUp then swaps it with row 0.
    View->Items()->Item(1)->SetSelected(true);
    EXPECT_TRUE(View->MoveSelUpValid());
    EXPECT_FALSE(View->MoveSelDownValid());
    View->MoveSelUp();

    // Kept at once: a program killed now loses nothing.
    TSynchronizerList Saved;
    // The form is still alive here, so the new order must have been saved by the move itself and
    // not by closing the window.
    Saved.LoadSyncroListFromRegistry(HKEY_CURRENT_USER, WideString(SyncroListKey));
    ASSERT_EQ(Saved.Count(), 2);
    EXPECT_EQ(Saved.GetSynchronizer(0)->GetDisplayText(1), u"/home/ann/Pictures/");
    delete Form;
}

TEST(MainSyncForm, APairAddedIsKeptWhenTheProgramEndsThroughItsWindow)
{
    // The child process writes the list and this process reads it, so both must see the same
    // registry. In the threadsafe style the child starts the test afresh, which means these first
    // lines run in it too.
    TDeathTestRegistry Registry;
    RegisterFileSynchronizer();
    // The program's end cannot be undone in this process: it runs in a child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The close message is posted, so it waits in the queue until Run handles it. Should Run
    // return, _Exit ends the child with code 0 without running destructors that might save the
    // list later than the program's own end would.
    EXPECT_EXIT(
        {
            TMainSyncForm* Form = nullptr;
            Application()->CreateForm(Form);
            Form->SyncroListView()->Synchronizers().Add(Pair(u"/home/ann/Music", u"/media/backup/Music"));
            Form->SyncroListView()->UpdateView();
            PostMessageW(Form->Handle(), WM_CLOSE, 0, 0);
            Application()->Run();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Reached by the parent alone, as the child ends inside the statement above.
    TSynchronizerList Saved;
    Saved.LoadSyncroListFromRegistry(HKEY_CURRENT_USER, WideString(SyncroListKey));
    ASSERT_EQ(Saved.Count(), 1);
    EXPECT_EQ(Saved.GetSynchronizer(0)->GetDisplayText(1), u"/home/ann/Music/");
}

TEST(SynchronizerList, UnknownClassesAndMissingKeysAreSkipped)
{
    TTempRegistry Registry;
    RegisterFileSynchronizer();
    TSynchronizerList List;
    // A key that does not exist gives an empty list and no exception.
    List.LoadSyncroListFromRegistry(HKEY_CURRENT_USER, u"Software\\Orv\\OrvSync\\Nothing");
    EXPECT_EQ(List.Count(), 0);
    List.Add(Pair(u"/a", u"/b"));
    List.Add(Pair(u"/c", u"/d"));
    List.SaveSyncroListToRegistry(HKEY_CURRENT_USER, u"Software\\Orv\\OrvSync\\SyncroList");
    TOrvRegistryQV Writer;
    // Turns the first saved entry, /a with /b, into one of an unknown class; the second, /c with
    // /d, stays loadable.
    Writer.GotoKey(u"Software\\Orv\\OrvSync\\SyncroList\\Syncro_0", false);
    Writer.WriteString(u"ClassName", u"TOrvZelSync");
    TSynchronizerList Loaded;
    Loaded.LoadSyncroListFromRegistry(HKEY_CURRENT_USER, u"Software\\Orv\\OrvSync\\SyncroList");
    // The unknown entry takes up no index, and the one after it is still loaded.
    ASSERT_EQ(Loaded.Count(), 1);
    EXPECT_EQ(Loaded.GetSynchronizer(0)->GetDisplayText(1), u"/c/");
    EXPECT_EQ(Loaded.GetSynchronizer(0)->GetDisplayText(0), u"Files");
    Loaded.AddSynchronizerByNameIndex(5); // no such type: nothing happens
    EXPECT_EQ(Loaded.Count(), 1);

    // A count beyond the entries present: the entries end at the first missing one.
    Writer.GotoKey(u"Software\\Orv\\OrvSync\\SyncroList", false);
    // The largest 32-bit int. The load must stop by itself, and it replaces the list's content:
    // the count stays 1 instead of growing to 2.
    Writer.WriteInteger(u"Count", 2147483647);
    Loaded.LoadSyncroListFromRegistry(HKEY_CURRENT_USER, u"Software\\Orv\\OrvSync\\SyncroList");
    EXPECT_EQ(Loaded.Count(), 1);

    // Saving keeps the entry of the type this build does not know, in its place.
    Loaded.Add(Pair(u"/e", u"/f"));
    // The list holds /c, /e and becomes /e, /c. The unknown entry is not among these indexes.
    Loaded.Exchange(0, 1);
    Loaded.SaveSyncroListToRegistry(HKEY_CURRENT_USER, u"Software\\Orv\\OrvSync\\SyncroList");
    TOrvRegistryQV Reader;
    Reader.GotoKey(u"Software\\Orv\\OrvSync\\SyncroList\\Syncro_0", false);
    EXPECT_EQ(Reader.ReadString(u"ClassName"), u"TOrvZelSync");
    EXPECT_EQ(Reader.ReadString(u"LocalPath"), u"/a/");
    TSynchronizerList Again;
    // The known entries follow the unknown one in their exchanged order.
    Again.LoadSyncroListFromRegistry(HKEY_CURRENT_USER, u"Software\\Orv\\OrvSync\\SyncroList");
    ASSERT_EQ(Again.Count(), 2);
    EXPECT_EQ(Again.GetSynchronizer(0)->GetDisplayText(1), u"/e/");
    EXPECT_EQ(Again.GetSynchronizer(1)->GetDisplayText(1), u"/c/");
}

TEST(SynchronizerListView, NothingChangesTheListWhileARunReviewsIt)
{
    TTempRegistry Registry;
    TTempFolder Temp;
    // The one file on the local side gives the run something to review.
    std::filesystem::create_directories(Temp.File("l"));
    std::filesystem::create_directories(Temp.File("r"));
    std::ofstream(Temp.File("l/a.txt")) << "a";
    TSynchronizerListView View(nullptr);
    TFileSynchronizer* Sync = Pair(Temp.WideFile("l"), Temp.WideFile("r"));
    // Both the synchronizer and its directory synchronizer name a state file; these names put them
    // in the temporary folder.
    Sync->SyncItemListFileName = Temp.WideFile("state.snc");
    Sync->DirSynchronizer()->SyncItemListFileName = Temp.WideFile("dirs.snc");
    View.Synchronizers().Add(Sync);
    View.UpdateView();
    View.Items()->Item(0)->SetSelected(true);
    bool Reviewed = false;
    // The expectations in this callback count only if it is called, which Reviewed proves after
    // the run.
    Sync->OnYieldToUser = [&](ISynchronizer*, bool) {
        // What Del, Alt+Enter and Ctrl+Up/Down reach during the review.
        Reviewed = true;
        EXPECT_FALSE(View.DeleteSelectedValid());
        EXPECT_FALSE(View.ShowPropertiesSelectedValid());
        EXPECT_FALSE(View.SyncSelectedValid());
        // Called although the check above says no: the action has to refuse by itself, since
        // deleting the row would destroy the synchronizer in the middle of its own run.
        View.DeleteSelectedItems();
        return true;
    };
    View.SyncSelected();
    EXPECT_TRUE(Reviewed);
    EXPECT_EQ(View.Synchronizers().Count(), 1);
    // The refusal ends with the run.
    EXPECT_TRUE(View.DeleteSelectedValid());
}

} // namespace

namespace {

// The settings dialog without its modal loop.
class TDialogUnderTest : public TFileSynchronizer {
public:
    using TFileSynchronizer::TFileSynchronizer;
    using TFileSynchronizer::ApplyValues;
    using TFileSynchronizer::ReadValues;
};

TEST(FileSynchronizerDialog, EditsThePairAndRefusesFoldersThatDoNotExistOrLieInsideTheOther)
{
    TTempFolder Temp;
    // Backup lies inside the local folder, for the nested case below.
    std::filesystem::create_directories(Temp.File("local/Backup"));
    std::filesystem::create_directories(Temp.File("remote"));
    TDialogUnderTest Sync(nullptr);
    Sync.SetLocalPath(Temp.WideFile("local"));
    Sync.SetRemotePath(Temp.WideFile("remote"));
    Sync.SingleFileName = u"notes.txt";
    // ReadValues fills the controls from the settings and ApplyValues takes them back, so the name
    // must be set before this call.
    Sync.ReadValues();
    EXPECT_EQ(Sync.Caption(), u"Files and Folders");
    auto* SingleFileEdit = dynamic_cast<TOrvEdit*>(Sync.FindComponent(u"SingleFileEdit"));
    ASSERT_NE(SingleFileEdit, nullptr);
    EXPECT_TRUE(SingleFileEdit->Visible());
    EXPECT_EQ(SingleFileEdit->Text(), u"notes.txt");

    Sync.Show();
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Sync.Handle()));
    SaveTestArtifact(Image, "FileSynchronizerDialog");
    Sync.Hide();

    auto* RemoteEdit = dynamic_cast<TOrvEdit*>(Sync.FindComponent(u"RemotePathEdit"));
    RemoteEdit->SetText(Temp.WideFile("missing"));
    try {
        Sync.ApplyValues();
        ADD_FAILURE();
    } catch (const EOrvGeneralError& E) {
        EXPECT_EQ(E.Message(), Temp.WideFile("missing") + u" doesn't exist.");
    }
    // A folder inside the local one, the local folder with a trailing slash, and a path that leads
    // back to it through "..": comparing the texts as typed would miss the last.
    for (const char* Inner : {"local/Backup", "local/", "local/Backup/.."}) {
        RemoteEdit->SetText(Temp.WideFile(Inner));
        EXPECT_THROW(Sync.ApplyValues(), EOrvGeneralError) << Inner;
    }
    // The edit still holds a refused path, so a valid one must go in before the values can be
    // applied.
    RemoteEdit->SetText(Temp.WideFile("remote"));
    dynamic_cast<TOrvCheckBox*>(Sync.FindComponent(u"SingleFileCheck"))->SetChecked(false);
    Sync.ApplyValues();
    EXPECT_EQ(Sync.SingleFileName, u"");
}

} // namespace

namespace {

TEST(SynchronizerListView, ARowDraggedOntoAnotherTakesItsPlaceAndADoubleClickOpensItsSettings)
{
    TTempRegistry Registry;
    RegisterFileSynchronizer();
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 500, 300);
    auto* View = new TSynchronizerListView(&Form);
    View->SetParent(&Form);
    // The view fills the form, and the form is shown and painted before any row is asked for its
    // rectangle.
    View->SetAlign(alClient);
    for (const char16_t* Name : {u"/a", u"/b", u"/c", u"/d"})
        View->Synchronizers().Add(Pair(Name, u"/remote"));
    View->UpdateView();
    Form.Show();
    Application()->ProcessMessages();
    // Takes the second character of each local path, so "/a/" gives "a" and the four rows read
    // "abcd".
    const auto Order = [&] {
        WideString Text;
        for (int I = 0; I < View->Synchronizers().Count(); ++I)
            Text += View->Synchronizers().GetSynchronizer(I)->GetDisplayText(1).substr(1, 1);
        return Text;
    };
    const auto SelectOnly = [&](int Row) {
        for (int I = 0; I < View->Items()->Count(); ++I)
            View->Items()->Item(I)->SetSelected(I == Row);
    };
    const auto InRow = [&](int Row) {
        const TRect Bounds = View->Items()->Item(Row)->DisplayRect();
        return TPoint{Bounds.Left + 4, Bounds.Top + 2};
    };
    // The view is its own drag source. A failed assertion leaves this lambda alone: the drop is
    // skipped and the test goes on.
    const auto DragOnto = [&](int From, int To) {
        SelectOnly(From);
        const TPoint Over = InRow(To);
        bool Accept = false;
        View->DragOver(View, Over.X, Over.Y, dsDragMove, Accept);
        ASSERT_TRUE(Accept);
        View->DragDrop(View, Over.X, Over.Y);
    };
    // The dragged row gets the index of its target in both directions: row 3 onto 0 turns abcd
    // into dabc, and row 1 onto 2 turns that into dbac.
    DragOnto(3, 0);
    EXPECT_EQ(Order(), u"dabc");
    EXPECT_EQ(View->Selected()->Index(), 0);
    DragOnto(1, 2);
    EXPECT_EQ(Order(), u"dbac");

    // Two rows selected: no drag is taken.
    View->Items()->Item(3)->SetSelected(true);
    // Starts as true, so the refusal has to be written by DragOver.
    bool Accept = true;
    View->DragOver(View, 4, 4, dsDragMove, Accept);
    EXPECT_FALSE(Accept);

    SelectOnly(1);
    TCustomForm* Opened = nullptr;
    TSynchronizer* Chosen = View->Synchronizers().GetSynchronizer(1);
    // The double click opens a modal dialog, and MouseDown does not return before it closes. The
    // queued call runs inside that modal loop, notes the dialog and closes it; if it is not
    // visible, Opened stays nullptr and the test fails.
    QueueCall([&] {
        if (Chosen->Visible()) {
            Opened = Chosen;
            Chosen->SetModalResult(mrCancel);
        }
    });
    const TPoint Point = InRow(1);
    View->MouseDown(mbLeft, ssDouble, Point.X, Point.Y);
    EXPECT_EQ(Opened, View->Synchronizers().GetSynchronizer(1));
}

} // namespace
