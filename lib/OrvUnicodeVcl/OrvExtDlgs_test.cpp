/*
 * Checks the picture dialog's preview and the folder browser without a user: a scripted prompt
 * handler hands back a fixed answer and keeps the request that the dialog built. The tests then
 * read that request, and call its preview callback themselves. The files they need live in a
 * temporary folder.
 */
#include "OrvExtDlgs.h"

#include "FormTestSupport.h"
#include "OrvExtCtrls.h"
#include "OrvFileCtrl.h"
#include "TempFolder.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
// Answers every prompt with Answer for the test's lifetime, keeping the request.
struct ScriptedPrompt {
    // The handler holds this object's address, so the object must stay where it was built until
    // the destructor has put the former handler back.
    explicit ScriptedPrompt(TPromptAnswer Answer)
    {
        Previous = SetPromptHandler([this, Answer](const TPromptRequest& R) {
            Request = R;
            return Answer;
        });
    }
    ~ScriptedPrompt() { SetPromptHandler(std::move(Previous)); }
    // Holds the last request only: a second prompt overwrites it.
    TPromptRequest Request;
    TPromptHandler Previous;
};
} // namespace

TEST(OrvExtDlgs, ThePreviewShowsThePictureWithItsSizeAndNothingForOtherFiles)
{
    TTempFolder Folder;
    TBitmap Made(40, 30);
    Made.Canvas()->Brush()->SetColor(clRed);
    Made.Canvas()->FillRect(Rect(0, 0, 40, 30));
    const WideString Png = Folder.WideFile("bild \u00FC.png");
    Made.SaveToFile(Png);
    const WideString Broken = Folder.WideFile("broken.jpg");
    // Plain text under a picture's extension: the file exists but cannot be decoded.
    std::ofstream(Utf16ToUtf8(Broken)) << "no picture";

    TOrvOpenPictureDialog Dialog(nullptr);
    EXPECT_FALSE(Dialog.IsFilterStored());
    ScriptedPrompt Prompt(TPromptAnswer(IDOK, {Png}));
    ASSERT_TRUE(Dialog.Execute());
    ASSERT_TRUE(Prompt.Request.Preview);
    // The preview button shows the class library's glyph.
    ASSERT_NE(Prompt.Request.PreviewGlyph, nullptr);
    EXPECT_EQ(Dialog.PreviewGlyph()->Width(), 16);

    // Execute has already returned here; the callback still works on Dialog, whose state the next
    // lines read.
    TPromptPreview Shown = Prompt.Request.Preview(Png);
    EXPECT_EQ(Shown.Label, u" (40x30)");
    EXPECT_TRUE(Dialog.PreviewEnabled());
    EXPECT_EQ(Shown.Note, u"");
    ASSERT_NE(Shown.Image, nullptr);
    EXPECT_EQ(WidgetSet().GetPixel(Shown.Image, 20, 15), clRed);

    // The good picture was shown just before, so these cases also prove that an old picture and
    // its size are dropped.
    for (const WideString& Other : {Broken, Folder.WideFile("missing.png"), WideString()}) {
        Shown = Prompt.Request.Preview(Other);
        EXPECT_EQ(Shown.Label, u"Picture:");
        EXPECT_EQ(Shown.Note, u"(None)");
        EXPECT_EQ(Shown.Image, nullptr);
        EXPECT_FALSE(Dialog.PreviewEnabled());
        EXPECT_EQ(Dialog.PaintBox()->Picture()->Graphic(), nullptr);
    }
}

TEST(OrvFileCtrl, SelectDirectoryOpensOnAnExistingFolderOnly)
{
    TTempFolder Folder;
    WideString Directory = Folder.WidePath();
    {
        ScriptedPrompt Prompt(TPromptAnswer(IDOK, {u"/srv/\u0434\u0430\u043D\u043D\u044B\u0435"}));
        ASSERT_TRUE(WideSelectDirectory(u"Where to?", u"", Directory));
        EXPECT_EQ(Prompt.Request.Kind, TPromptKind::Folder);
        EXPECT_EQ(Prompt.Request.Caption, u"Where to?");
        // Root is empty in this call, so the preselection can only have come from Directory.
        EXPECT_EQ(Prompt.Request.InitialDir, Folder.WidePath());
        EXPECT_EQ(Directory, u"/srv/\u0434\u0430\u043D\u043D\u044B\u0435");
    }
    // A folder that no longer exists gives no preselection and is cleared.
    Directory = u"/no/such/folder";
    ScriptedPrompt Prompt{TPromptAnswer(IDCANCEL)};
    EXPECT_FALSE(WideSelectDirectory(u"Where to?", u"/srv", Directory));
    EXPECT_EQ(Prompt.Request.InitialDir, u"/srv");
    EXPECT_EQ(Directory, u"");
}
