/*
 * Drives the dialog by calling its button handlers directly, while a prompt handler answers in
 * place of the file dialogs. It records each request and returns the chosen name, so a test can
 * check both what was asked and what came of it.
 */
#include "OrvSetAccessDBForm.h"

#include "FormTestSupport.h"
#include "OrvADOConnection.h"
#include "OrvAccessLink.h"
#include "OrvSqlQueryMDBUtils.h"
#include "TempFolder.h"
#include "WinUser.h"

#include <gtest/gtest.h>

namespace {

class SetAccessDatabase : public testing::Test {
protected:
    SetAccessDatabase()
    {
        // The handler reads Chosen through the captured this at the time of a prompt, so it must
        // be taken out again before the fixture is gone.
        Previous = SetPromptHandler([this](const TPromptRequest& Request) -> TPromptAnswer {
            Asked.push_back(Request);
            return Request.Kind == TPromptKind::MessageBox ? TPromptAnswer(IDOK) : TPromptAnswer(IDOK, {Chosen});
        });
    }
    ~SetAccessDatabase() override { SetPromptHandler(std::move(Previous)); }

    // Chosen is built from Folder, so Folder is declared first. Being destroyed in reverse order,
    // Link also goes before the folder that holds its database.
    TTempFolder Folder;
    TOrvAccessLink Link{nullptr};
    WideString Chosen = Folder.WideFile("mine.mdb");
    std::vector<TPromptRequest> Asked;
    TPromptHandler Previous;
};

TEST_F(SetAccessDatabase, NewMakesTheFileAndOkLinksIt)
{
    TOrvSetAccessDBForm Dialog(nullptr, &Link);
    Dialog.NewButtonClick(nullptr);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Kind, TPromptKind::SaveFile);
    EXPECT_EQ(Asked[0].Filter, u"Access Database (*.mdb)|*.mdb");
    EXPECT_EQ(Asked[0].DefaultExt, u"mdb");
    EXPECT_TRUE(WideFileExists(Chosen));
    EXPECT_EQ(Dialog.FileNameEdit->Text(), Chosen);
    ShowAndSaveTestArtifact(Dialog, "SetAccessDatabase");

    // The first click made the file, so the same answer now names an existing one.
    try {
        Dialog.NewButtonClick(nullptr);
        FAIL() << "an existing file was taken as new";
    } catch (const EOrvUserError& E) {
        EXPECT_EQ(E.Message(), u"You selected a file that already exists (" + Chosen + u")");
    }
    Dialog.OKButtonClick(nullptr);
    EXPECT_EQ(Dialog.ModalResult(), mrOk);
    EXPECT_EQ(Link.QueryMDB(), Chosen);
    EXPECT_TRUE(Link.QueryConnection()->Connected());
}

TEST_F(SetAccessDatabase, NoneUnlinksAndBrowseTakesTheChosenName)
{
    CreateMDB(Chosen);
    Link.SetQueryMDB(Chosen);
    TOrvSetAccessDBForm Dialog(nullptr, &Link);
    EXPECT_EQ(Dialog.FileNameEdit->Text(), Chosen);
    Dialog.NoneButtonClick(nullptr);
    Dialog.OKButtonClick(nullptr);
    EXPECT_EQ(Link.QueryMDB(), u"");
    EXPECT_FALSE(Link.QueryConnection()->Connected());

    // None has cleared the edit, so the name can only come from this prompt. The single entry in
    // Asked also shows that None and OK ask nothing.
    Dialog.BrowseButtonClick(nullptr);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Kind, TPromptKind::OpenFile);
    EXPECT_EQ(Dialog.FileNameEdit->Text(), Chosen);
}

} // namespace
