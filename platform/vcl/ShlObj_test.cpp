/*
 * Runs the folder dialog against a scripted prompt answer and checks the list, display name and
 * path buffer that come back. Each ScriptedFolderPrompt replaces the prompt handler while it is in
 * scope and keeps the last request, so a test can look at what the dialog asked for.
 */
#include "ShlObj.h"

#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace {

// Installs a scripted answer for the test's lifetime and records the request.
class ScriptedFolderPrompt {
public:
    explicit ScriptedFolderPrompt(std::optional<WideString> Answer)
    {
        // The handler captures this, so the object must stay in place until its destructor puts
        // the previous handler back.
        FPrevious = SetPromptHandler([this, Answer](const TPromptRequest& R) {
            Request = R;
            return Answer ? TPromptAnswer(IDOK, {*Answer}) : TPromptAnswer(IDCANCEL);
        });
    }
    ~ScriptedFolderPrompt() { SetPromptHandler(std::move(FPrevious)); }

    TPromptRequest Request;

private:
    TPromptHandler FPrevious;
};

} // namespace

TEST(ShlObjTest, TheChosenFolderComesBackAsAListWithItsPathAndDisplayName)
{
    ScriptedFolderPrompt Prompt(WideString(u"/home/ann/Gifts \u65E5/"));
    // Starts non-empty, so that a buffer left untouched would fail the check.
    WideChar DisplayName[MAX_PATH] = {u'x'};
    BROWSEINFOW Info;
    Info.pszDisplayName = DisplayName;
    Info.lpszTitle = u"Choose the backup folder";
    Info.iImage = 7;

    std::unique_ptr<ITEMIDLIST, void (*)(PIDLIST_ABSOLUTE)> List(SHBrowseForFolderW(&Info), ILFree);
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(Prompt.Request.Caption, u"Choose the backup folder");
    EXPECT_EQ(Prompt.Request.Kind, TPromptKind::Folder);
    EXPECT_EQ(WideString(DisplayName), u"Gifts \u65E5");
    EXPECT_EQ(Info.iImage, 0);
    WideChar Path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(List.get(), Path));
    EXPECT_EQ(WideString(Path), u"/home/ann/Gifts \u65E5/");
}

TEST(ShlObjTest, CancellingGivesNoListAndAPathThatDoesNotFitIsRefused)
{
    {
        ScriptedFolderPrompt Prompt(std::nullopt);
        BROWSEINFOW Info;
        EXPECT_EQ(SHBrowseForFolderW(&Info), nullptr);
        EXPECT_EQ(Prompt.Request.Caption, u"");
    }
    WideChar Path[MAX_PATH] = {u'x'};
    EXPECT_FALSE(SHGetPathFromIDListW(nullptr, Path));
    EXPECT_EQ(Path[0], 0);

    // The slash and MAX_PATH letters make MAX_PATH + 1 characters: the dialog still returns a
    // list, and only copying the path out fails.
    ScriptedFolderPrompt Prompt(u"/" + WideString(MAX_PATH, u'a'));
    BROWSEINFOW Info;
    std::unique_ptr<ITEMIDLIST, void (*)(PIDLIST_ABSOLUTE)> List(SHBrowseForFolderW(&Info), ILFree);
    ASSERT_NE(List, nullptr);
    Path[0] = u'x';
    EXPECT_FALSE(SHGetPathFromIDListW(List.get(), Path));
    EXPECT_EQ(Path[0], 0);
}
