/*
 * Checks what the file dialogs ask for and what they do with the answer, without showing one. A
 * handler installed with SetPromptHandler records the request and returns a scripted answer.
 * SetPromptHandler hands back the handler it replaces, and every script puts that one back when
 * done, so no test answers for another.
 */
#include "OrvDialogs.h"

#include "WinUser.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
// Answers the file dialogs with Answer for the test's lifetime and keeps the
// request each one made.
struct ScriptedFileDialog {
    explicit ScriptedFileDialog(TPromptAnswer Answer)
    {
        // The handler captures this, so the object must stay where it is while installed. It gives
        // the same answer at every showing and Request keeps the latest one only; a test whose
        // OnCanClose refuses a choice needs a list of answers instead.
        Previous = SetPromptHandler([this, Answer](const TPromptRequest& R) {
            Request = R;
            return Answer;
        });
    }
    ~ScriptedFileDialog() { SetPromptHandler(std::move(Previous)); }
    TPromptRequest Request;
    TPromptHandler Previous;
};
TEST(OrvDialogsTest, PromptForFileNameAsksOnceWithTheGivenSettings)
{
    std::vector<TPromptRequest> Asked;
    TPromptHandler Previous = SetPromptHandler([&](const TPromptRequest& Request) -> TPromptAnswer {
        Asked.push_back(Request);
        // The request is already in the list, so size 1 means the first call: that one is
        // confirmed and later ones are cancelled.
        return Asked.size() == 1 ? TPromptAnswer(IDOK, {u"/tmp/chosen.orvcrypt"}) : TPromptAnswer(IDCANCEL);
    });
    WideString Name = u"start.orvcrypt";
    EXPECT_TRUE(WidePromptForFileName(Name, u"", u"orvcrypt", u"Save as", u"/tmp", true));
    EXPECT_EQ(Name, u"/tmp/chosen.orvcrypt");
    // A fatal check, since Asked[0] is read next.
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Kind, TPromptKind::SaveFile);
    EXPECT_TRUE(Asked[0].OverwritePrompt);
    EXPECT_EQ(Asked[0].Filter, u"All files (*.*)|*.*");
    EXPECT_EQ(Asked[0].Caption, u"Save as");
    EXPECT_EQ(Asked[0].FileName, u"start.orvcrypt");
    EXPECT_FALSE(WidePromptForFileName(Name, u"Text|*.txt", u"", u"Open", u"", false));
    // The second call was cancelled, so Name keeps the result of the first.
    EXPECT_EQ(Name, u"/tmp/chosen.orvcrypt");
    EXPECT_EQ(Asked.at(1).Kind, TPromptKind::OpenFile);
    EXPECT_EQ(Asked.at(1).Filter, u"Text|*.txt");
    // The handler refers to Asked, a local, so it must be replaced before the test returns.
    SetPromptHandler(std::move(Previous));
}

} // namespace

TEST(OrvDialogs, AnOpenDialogAsksWithItsWideTextsAndTakesTheChosenFile)
{
    // The last argument is the filter the user ended on, 2, and comes back as FilterIndex.
    ScriptedFileDialog Dialog(TPromptAnswer(IDOK, {u"/home/\u0410\u043D\u044F/Partners.mdb"}, 2));
    TOrvOpenDialog Open(nullptr);
    Open.SetTitle(u"\u00D6ffnen");
    Open.SetFilter(u"Partner databases|*.zel|Old databases|*.mdb;*.MDB");
    Open.SetInitialDir(u"/home/\u0410\u043D\u044F/");
    Open.SetDefaultExt(u"zel");
    Open.SetFileName(u"Partners");
    // The overwrite option is set as well to see that an open dialog leaves it out of its request.
    Open.SetOptions(Open.Options() | OpenOption(ofFileMustExist) | OpenOption(ofOverwritePrompt));

    ASSERT_TRUE(Open.Execute());
    EXPECT_EQ(Dialog.Request.Kind, TPromptKind::OpenFile);
    EXPECT_EQ(Dialog.Request.Caption, u"\u00D6ffnen");
    EXPECT_EQ(Dialog.Request.Filter, u"Partner databases|*.zel|Old databases|*.mdb;*.MDB");
    // The trailing slash given to SetInitialDir is gone.
    EXPECT_EQ(Dialog.Request.InitialDir, u"/home/\u0410\u043D\u044F");
    EXPECT_EQ(Dialog.Request.DefaultExt, u"zel");
    EXPECT_EQ(Dialog.Request.FileName, u"Partners");
    EXPECT_TRUE(Dialog.Request.FileMustExist);
    EXPECT_FALSE(Dialog.Request.OverwritePrompt);
    EXPECT_FALSE(Dialog.Request.MultiSelect);

    EXPECT_EQ(Open.FileName(), u"/home/\u0410\u043D\u044F/Partners.mdb");
    ASSERT_EQ(Open.Files()->GetCount(), 1);
    EXPECT_EQ(Open.Files()->Get(0), Open.FileName());
    EXPECT_EQ(Open.FilterIndex(), 2);
    // The chosen file ends in ".mdb" while the default extension is "zel".
    EXPECT_NE(Open.Options() & OpenOption(ofExtensionDifferent), 0u);
}

TEST(OrvDialogs, CancellingKeepsTheFileNameAndLeavesNoFiles)
{
    TOrvOpenDialog Open(nullptr);
    Open.SetOptions(OpenOption(ofAllowMultiSelect));
    {
        // This script lives in its own block, so its handler is taken out before the cancelling
        // one goes in.
        ScriptedFileDialog Dialog(TPromptAnswer(IDOK, {u"/srv/a.zel", u"/srv/b.ZEL"}));
        Open.SetDefaultExt(u"zel");
        ASSERT_TRUE(Open.Execute());
        EXPECT_TRUE(Dialog.Request.MultiSelect);
        EXPECT_EQ(Open.Files()->GetCount(), 2);
        EXPECT_EQ(Open.FileName(), u"/srv/a.zel");
        // Only the first file is compared with the default extension, and "a.zel" matches it.
        EXPECT_EQ(Open.Options() & OpenOption(ofExtensionDifferent), 0u);
    }
    ScriptedFileDialog Dialog(IDCANCEL);
    EXPECT_FALSE(Open.Execute());
    EXPECT_EQ(Open.FileName(), u"/srv/a.zel");
    EXPECT_EQ(Open.Files()->GetCount(), 0);
}

TEST(OrvDialogs, ASaveDialogAsksToSaveWithItsOverwritePromptAndGetsTheDefaultExtension)
{
    // The answer has no extension, yet FileName ends in ".csv" below. DoExecute copies the name as
    // it comes, so the extension is added by ShowPrompt on the way back.
    ScriptedFileDialog Dialog(TPromptAnswer(IDOK, {u"/tmp/Gifts 2024"}));
    TOrvSaveDialog Save(nullptr);
    Save.SetDefaultExt(u"csv");
    Save.SetInitialDir(u"/");
    // Multiple selection is set too, and a save dialog must ignore it.
    Save.SetOptions(OpenOption(ofOverwritePrompt) | OpenOption(ofAllowMultiSelect));
    ASSERT_TRUE(Save.Execute());
    EXPECT_EQ(Dialog.Request.Kind, TPromptKind::SaveFile);
    EXPECT_EQ(Dialog.Request.InitialDir, u"/");
    EXPECT_TRUE(Dialog.Request.OverwritePrompt);
    EXPECT_FALSE(Dialog.Request.MultiSelect);
    EXPECT_EQ(Save.FileName(), u"/tmp/Gifts 2024.csv");
}

TEST(OrvDialogs, ADialogThatConfirmsWithoutAFileChoseNothing)
{
    TOrvOpenDialog Open(nullptr);
    Open.SetFileName(u"/srv/kept.zel");
    ScriptedFileDialog Dialog(TPromptAnswer(IDOK, {}));
    EXPECT_FALSE(Open.Execute());
    EXPECT_EQ(Open.FileName(), u"/srv/kept.zel");
    EXPECT_EQ(Open.Files()->GetCount(), 0);
}

TEST(OrvDialogs, TheCloseQueryKeepsTheDialogOpenAndIncludeItemFiltersTheList)
{
    // The first choice is refused; the dialog opens again on it, and the
    // second is taken.
    std::vector<TPromptRequest> Requests;
    // One answer for each showing, picked by the number of requests so far less one. The list
    // holds two, so the second must be accepted.
    std::vector<TPromptAnswer> Answers{TPromptAnswer(IDOK, {u"/srv/a.txt"}), TPromptAnswer(IDOK, {u"/srv/b.zel"})};
    TPromptHandler Previous = SetPromptHandler([&](const TPromptRequest& R) {
        Requests.push_back(R);
        return Answers[Requests.size() - 1];
    });
    TOrvOpenDialog Open(nullptr);
    Open.SetOptions(Open.Options() | OpenOption(ofEnableIncludeNotify));
    // Works because the dialog stores the choice in FileName before it asks.
    Open.OnCanClose = [&](TObject*, bool& CanClose) { CanClose = Open.FileName().ends_with(u".zel"); };
    Open.OnIncludeItem = [](TObject*, const WideString& Path, bool& Include) { Include = !Path.ends_with(u".tmp"); };
    // Kept in a variable so that the old handler is back before a failed ASSERT can leave the
    // test.
    const bool Chosen = Open.Execute();
    SetPromptHandler(std::move(Previous));
    ASSERT_TRUE(Chosen);
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_EQ(Requests[1].FileName, u"/srv/a.txt");
    EXPECT_EQ(Open.FileName(), u"/srv/b.zel");
    ASSERT_TRUE(Requests[0].IncludeItem);
    // The recorded copy of the callback still calls Open's handler, so Open has to be alive here.
    EXPECT_TRUE(Requests[0].IncludeItem(u"/srv/a.zel"));
    EXPECT_FALSE(Requests[0].IncludeItem(u"/srv/a.tmp"));
}
