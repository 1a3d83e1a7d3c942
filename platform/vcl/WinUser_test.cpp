/*
 * Checks the limits of GetAsyncKeyState and how ShowPrompt tidies a handler's answer, without
 * opening a dialog. The prompt tests install a ScriptedPrompt, make the call, then compare the
 * answer and sometimes the recorded request; its destructor puts the former handler back.
 */
#include "WinUser.h"

#include <gtest/gtest.h>

TEST(WinUserTest, AsyncKeyStateIsZeroForKeysNotHeldAndForValuesNoKeyHas)
{
    // Nothing is pressed on the offscreen display the tests run on.
    for (int key : {int(VK_SHIFT), int(VK_CONTROL), int(VK_MENU), int(VK_LBUTTON), int(VK_RBUTTON), int('A'), 0, 0x100, -1})
        EXPECT_EQ(GetAsyncKeyState(key), 0) << key;
}

namespace {
// Answers every prompt with Answer for the test's lifetime and keeps the request.
struct ScriptedPrompt {
    // The installed handler captures this, so the object must stay where it is until its
    // destructor runs.
    explicit ScriptedPrompt(TPromptAnswer Answer)
    {
        Previous = SetPromptHandler([this, Answer](const TPromptRequest& R) {
            Request = R;
            return Answer;
        });
    }
    ~ScriptedPrompt() { SetPromptHandler(std::move(Previous)); }
    TPromptRequest Request;
    TPromptHandler Previous;
};
} // namespace

TEST(WinUserTest, AFileNameWithoutExtensionGetsTheDefaultOne)
{
    // Covers a plain name, a name whose only dot is in a folder, and one that has its extension
    // already.
    ScriptedPrompt Prompt(TPromptAnswer(IDOK, {u"/home/ann/Partners", u"/home/ann/v1.2/Notes", u"/home/ann/List.csv"}));
    TPromptRequest Request;
    Request.Kind = TPromptKind::SaveFile;
    Request.DefaultExt = u"zel";
    const TPromptAnswer Answer = ShowPrompt(Request);
    EXPECT_EQ(Answer.Button, IDOK);
    EXPECT_EQ(Answer.Files, (std::vector<WideString>{u"/home/ann/Partners.zel", u"/home/ann/v1.2/Notes.zel",
                                                     u"/home/ann/List.csv"}));
    EXPECT_EQ(Prompt.Request.Kind, TPromptKind::SaveFile);
}

TEST(WinUserTest, AFileOrFolderPromptWithoutAChoiceIsACancel)
{
    for (TPromptKind Kind : {TPromptKind::OpenFile, TPromptKind::SaveFile, TPromptKind::Folder}) {
        TPromptRequest Request;
        Request.Kind = Kind;
        {
            // A handler written for message boxes only.
            ScriptedPrompt Prompt(IDOK);
            EXPECT_EQ(ShowPrompt(Request).Button, IDCANCEL);
        }
        // IDOK with one empty name: ShowPrompt drops the name and is left with no file.
        ScriptedPrompt Prompt(TPromptAnswer(IDOK, {WideString()}));
        EXPECT_EQ(ShowPrompt(Request).Button, IDCANCEL);
    }
    // A message box answer passes unchanged, so IDNO does not turn into IDCANCEL.
    ScriptedPrompt Prompt(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Save?", u"Orv", MB_YESNO), IDNO);
    EXPECT_EQ(Prompt.Request.Flags, MB_YESNO);
}
