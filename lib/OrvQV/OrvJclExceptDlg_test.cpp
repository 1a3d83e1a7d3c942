/*
 * Drives the application's exception dialog end to end: a click handler on a form raises, and the
 * tests check what the dialog, the clipboard, the mail hand-off, the log and the prompts receive.
 * SetUp swaps the log, mail and prompt hooks for recorders, and TearDown puts the earlier ones
 * back. A test first gives WhileOpen a step, then calls ClickRaisingButton. The step runs from the
 * idle handler inside the dialog's modal loop and has to close the dialog, or the click would not
 * return. What the checks need is copied out by the step, because the dialog is gone by then.
 */
#include "OrvJclExceptDlg.h"

#include "FormTestSupport.h"
#include "Forms.h"
#include "OrvClasses.h"
#include "OrvClipboard.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "StandInOpener.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// The line numbers below are checked against the report: keep them where they are.
[[gnu::noinline]] void RaiseFromNamedFunction()
{
    throw EOrvInternalError(u"Internal Error: the index of contacts is broken."); // line 23
}
// The first test looks for the file name followed by this number in the report, so it has to
// change whenever the throw above moves.
constexpr int ThrowLine = 23;

// Binary mode leaves CR LF pairs as they are, so the result can be compared byte for byte with a
// report. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const WideString& Name)
{
    std::ifstream File(Utf16ToUtf8(Name), std::ios::binary);
    std::stringstream Text;
    Text << File.rdbuf();
    return Text.str();
}

class ExceptionDialog : public testing::Test {
protected:
    void SetUp() override
    {
        InstallExceptionDialog();
        SupportEmailAddress = u"support@orv.example";
        Application()->SetTitle(u"OrvZel");
        // Kept before the recorders below take their place, for TearDown to restore.
        SavedLog = ExceptionErrorLog;
        SavedMail = ExceptionMailHandOff;
        ExceptionErrorLog = [this](const WideString& Text) { Logged.push_back(Text); };
        ExceptionMailHandOff = [this](const TMailHandOff& Mail) {
            Mails.push_back(Mail);
            // Read while the hand-off is still running, so the tests do not depend on the file
            // staying on disk afterwards.
            if (!Mail.Attachments.empty())
                AttachmentText = ReadFile(Mail.Attachments.front());
            return TMailHandOffResult::HandedOver;
        };
        // Answers each prompt with OK at once, so a plain message box cannot block a test; the
        // text is kept for the checks.
        SavedPrompt = SetPromptHandler([this](const TPromptRequest& Request) {
            Prompts.push_back(Request.Text);
            return TPromptAnswer(IDOK);
        });
    }
    void TearDown() override
    {
        // The idle handler captures this fixture, so it must be gone before the fixture is
        // destroyed.
        Application()->OnIdle = nullptr;
        UninstallExceptionDialog();
        ExceptionErrorLog = SavedLog;
        ExceptionMailHandOff = SavedMail;
        SetPromptHandler(SavedPrompt);
    }

    // Runs Step in the open dialog's modal loop until it answers true.
    void WhileOpen(std::function<bool(TOrvJclExceptionDialog* Dialog)> Step)
    {
        Application()->OnIdle = [this, Step](TObject*, bool& Done) {
            // Leaving Done false keeps the idle calls coming, so the step is tried again until the
            // dialog shows and the step answers true.
            Done = false;
            if (ExceptionDialogInstance != nullptr && ExceptionDialogInstance->Showing() && !Finished)
                Finished = Step(ExceptionDialogInstance);
        };
    }

    // A form whose button's click handler raises through Raise.
    void ClickRaisingButton(std::function<void()> Raise)
    {
        TOrvForm Form(nullptr);
        // The names end up in the report's list of active controls, where the first test looks for
        // them.
        Form.SetName(u"ContactsForm");
        TOrvButton Button(&Form);
        Button.SetName(u"SaveBtn");
        Button.SetParent(&Form);
        Button.OnClick = [Raise](TObject*) { Raise(); };
        Form.Show();
        // Without the focus the button would not be the active control that the report names.
        Button.SetFocus();
        // Runs OnClick within this call. When the exception opens the dialog, the call returns
        // only after the dialog has closed, so the form and button on this stack frame outlive it.
        SendMessageW(Button.Handle(), CN_COMMAND, MakeLong(0, BN_CLICKED), 0);
    }

    static void Click(TOrvButton* Button) { SendMessageW(Button->Handle(), CN_COMMAND, MakeLong(0, BN_CLICKED), 0); }

    std::function<void(const WideString&)> SavedLog;
    std::function<TMailHandOffResult(const TMailHandOff&)> SavedMail;
    TPromptHandler SavedPrompt;
    std::vector<WideString> Logged;
    std::vector<TMailHandOff> Mails;
    std::vector<WideString> Prompts;
    // Content of the first attachment of the latest mail that had one.
    std::string AttachmentText;
    // Set once the step answers true and not reset, so a second WhileOpen in the same test would
    // never run its step.
    bool Finished = false;
};

// The picture is kept for people to look at; no check depends on it.
void Screenshot(TOrvJclExceptionDialog* Dialog, const std::string& Name)
{
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Dialog->Handle()));
    SaveTestArtifact(Image, Name);
}

} // namespace

TEST_F(ExceptionDialog, AnExceptionEscapingAHandlerShowsTheDialogWithItsMessageAndTheReportOnRequest)
{
    WideString Shown, Caption, Report, Clipboard;
    // Both start as the opposite of what is expected, so the checks fail if the step never runs.
    bool ButtonsBeforeDetails = true, ButtonsAfterDetails = false;
    int CollapsedHeight = 0, ExpandedHeight = 0;
    WhileOpen([&](TOrvJclExceptionDialog* Dialog) {
        Shown = Dialog->TextLabel()->Caption();
        Caption = Dialog->Caption();
        CollapsedHeight = Dialog->Height();
        // One button showing too early is enough to fail here, while after the click both have to
        // show.
        ButtonsBeforeDetails = Dialog->ClipboardBtn()->Visible() || Dialog->EmailBtn()->Visible();
        Screenshot(Dialog, "ExceptionDialog");
        Click(Dialog->DetailsBtn());
        ButtonsAfterDetails = Dialog->ClipboardBtn()->Visible() && Dialog->EmailBtn()->Visible();
        ExpandedHeight = Dialog->Height();
        Report = Dialog->DetailsMemo()->Lines()->GetTextStr();
        // Lets the expanded dialog paint itself before it is grabbed.
        Application()->ProcessMessages();
        Screenshot(Dialog, "ExceptionDialogDetails");
        Click(Dialog->ClipboardBtn());
        Clipboard = OrvClipboard()->GetAsWideText();
        Click(Dialog->EmailBtn());
        // OK comes last, since everything above reads or clicks the live dialog.
        Click(Dialog->OkBtn());
        return true;
    });
    ClickRaisingButton([] { RaiseFromNamedFunction(); });

    EXPECT_TRUE(Finished);
    EXPECT_EQ(ExceptionDialogInstance, nullptr);
    EXPECT_EQ(Shown, u"Internal Error: the index of contacts is broken.");
    EXPECT_EQ(Caption, u"OrvZel  (Application Error)");
    EXPECT_FALSE(ButtonsBeforeDetails);
    EXPECT_TRUE(ButtonsAfterDetails);
    EXPECT_GT(ExpandedHeight, CollapsedHeight + 200);

    const std::string Text = Utf16ToUtf8(Report);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the text begins with this.
    EXPECT_EQ(Text.rfind("Exception class: EOrvInternalError\r\nException address: ", 0), 0u) << Text;
    EXPECT_NE(Text.find("Exception message: Internal Error: the index of contacts is broken.\r\n"), std::string::npos);
    // The function is marked noinline so that it keeps a stack frame of its own, and with it a
    // name the report can show.
    EXPECT_NE(Text.find("RaiseFromNamedFunction"), std::string::npos) << Text;
    EXPECT_NE(Text.find("OrvJclExceptDlg_test.cpp:" + std::to_string(ThrowLine)), std::string::npos) << Text;
    EXPECT_NE(Text.find("List of loaded modules:"), std::string::npos);
    EXPECT_NE(Text.find("libc.so.6 (Version 6)\r\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find(" logical processors\r\n"), std::string::npos);
    // The list runs from the focused control outwards to its form.
    EXPECT_NE(Text.find("\r\nActive Controls:\r\nTOrvButton: SaveBtn\r\nTOrvForm: ContactsForm\r\n"),
              std::string::npos);
    EXPECT_NE(Text.find("\r\nKernel = "), std::string::npos) << "the system information";

    EXPECT_EQ(Clipboard, Report);

    ASSERT_EQ(Mails.size(), 1u);
    EXPECT_EQ(Mails[0].Subject, u"OrvZel Issue");
    EXPECT_EQ(Mails[0].RecipientAddress, u"support@orv.example");
    // Only the start is compared, because the stack entries that follow depend on the build.
    EXPECT_EQ(Mails[0].Body.rfind(u"Error message:\r\n  Internal Error: the index of contacts is broken.\r\n\r\n>> 1. ", 0),
              0u);
    ASSERT_EQ(Mails[0].Attachments.size(), 1u);
    EXPECT_TRUE(Mails[0].Attachments[0].ends_with(u"/Error Details.txt"));
    // Equality also rules out a byte order mark or changed line ends in the attached file.
    EXPECT_EQ(AttachmentText, Text);
    // A single exception that is shown in the dialog is neither logged nor prompted.
    EXPECT_TRUE(Logged.empty());
    EXPECT_TRUE(Prompts.empty());
}

TEST_F(ExceptionDialog, AShiftDoubleClickOnTheReportOpensItAsAFile)
{
    TStandInOpener Opener;
    WideString Report;
    std::vector<std::string> Opened;
    WhileOpen([&](TOrvJclExceptionDialog* Dialog) {
        Click(Dialog->DetailsBtn());
        Report = Dialog->DetailsMemo()->Lines()->GetTextStr();
        struct TMouse {
            Cardinal Msg;
            WPARAM Keys;
        };
        // Only the third event is both a double click and made with Shift: the first lacks Shift,
        // the second is a single press.
        for (const TMouse& Mouse : {TMouse{WM_LBUTTONDBLCLK, MK_LBUTTON}, TMouse{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT},
                                    TMouse{WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT}}) {
            SendMessageW(Dialog->DetailsMemo()->Handle(), Mouse.Msg, Mouse.Keys, 0);
            SendMessageW(Dialog->DetailsMemo()->Handle(), WM_LBUTTONUP, 0, 0);
            const bool Opens = (Mouse.Keys & MK_SHIFT) != 0 && Mouse.Msg == WM_LBUTTONDBLCLK;
            // The opening case may take up to 5000 ms. The other two expect nothing, so they get
            // 100 ms each and should yield an empty string.
            Opened.push_back(Opener.Next(std::chrono::milliseconds(Opens ? 5000 : 100)));
        }
        Click(Dialog->OkBtn());
        return true;
    });
    ClickRaisingButton([] { RaiseFromNamedFunction(); });

    // Stops here if the step did not run to its end, as the indexing below would read past the
    // vector.
    ASSERT_EQ(Opened.size(), 3u);
    EXPECT_EQ(Opened[0], "");
    EXPECT_EQ(Opened[1], "");
    EXPECT_TRUE(Opened[2].ends_with(".txt")) << Opened[2];
    EXPECT_EQ(ReadFile(Utf8ToUtf16(Opened[2])), Utf16ToUtf8(Report));
    EXPECT_TRUE(Prompts.empty());
}

TEST_F(ExceptionDialog, ExceptionsWhileTheDialogIsOpenLogTheReportOnceAndTheirOwnStacks)
{
    WideString FirstReport;
    WhileOpen([&](TOrvJclExceptionDialog* Dialog) {
        FirstReport = Dialog->Report();
        ClickRaisingButton([] { throw EOrvGeneralError(u"The second failure."); });
        ClickRaisingButton([] { RaiseFromNamedFunction(); });
        // The user error brings a prompt but no log entry. So the three failures here leave three
        // entries: the first report, then the stacks of the general and the internal error.
        ClickRaisingButton([] { throw EOrvUserError(u"Please enter a name."); });
        Click(Dialog->OkBtn());
        return true;
    });
    ClickRaisingButton([] { throw EOrvGeneralError(u"The first failure."); });

    ASSERT_EQ(Logged.size(), 3u);
    // The open dialog's own report is logged first, and only because further exceptions arrived;
    // the first test shows that a lone one logs nothing.
    EXPECT_EQ(Logged[0], FirstReport);
    EXPECT_EQ(Logged[1].rfind(u"<----Secondary Exception Stack Trace---->\r\nEOrvGeneralError\r\nThe second failure.\r\n\r\n", 0),
              0u);
    EXPECT_EQ(Logged[2].rfind(u"<----Secondary Exception Stack Trace---->\r\nEOrvInternalError\r\n", 0), 0u);
    EXPECT_NE(Utf16ToUtf8(Logged[2]).find("RaiseFromNamedFunction"), std::string::npos);
    // Further exceptions show as the plain box, the user error among them.
    EXPECT_EQ(Prompts, (std::vector<WideString>{u"The second failure.",
                                                u"Internal Error: the index of contacts is broken.",
                                                u"Please enter a name."}));
}

TEST_F(ExceptionDialog, AUserErrorShowsAsThePlainBoxAndAGeneralErrorCarriesTheTitleAlone)
{
    // No step is set yet, so if this opened the dialog, nothing would close it.
    ClickRaisingButton([] { throw EOrvUserError(u"Please enter a name."); });
    EXPECT_EQ(Prompts, std::vector<WideString>{u"Please enter a name."});
    EXPECT_FALSE(Finished);

    WideString Caption;
    int LabelHeight = 0, OkTop = 0;
    WhileOpen([&](TOrvJclExceptionDialog* Dialog) {
        Caption = Dialog->Caption();
        LabelHeight = Dialog->TextLabel()->Height();
        OkTop = Dialog->OkBtn()->Top();
        Click(Dialog->OkBtn());
        return true;
    });
    // 40 times 58 characters makes 2320, far more than a label 48 high can hold, so the label has
    // to grow.
    WideString Long;
    for (int I = 0; I < 40; ++I)
        Long += u"The synchronisation could not reach the partner database. ";
    ClickRaisingButton([&] { throw EOrvGeneralError(Long); });
    // An internal error adds "(Application Error)" to the title; a general error does not.
    EXPECT_EQ(Caption, u"OrvZel");
    EXPECT_GT(LabelHeight, 48);
    // OK moves down by exactly what the label gained: at height 48 its top is 70, at 148 it would
    // be 170.
    EXPECT_EQ(OkTop, 70 + LabelHeight - 48);
}

TEST_F(ExceptionDialog, TheReportIsReadyOnceTheDialogShowsCtrlCCopiesItAndEscapeCloses)
{
    // A known text shows whether the plain C below left the clipboard alone.
    OrvClipboard()->SetAsWideText(u"before");
    WideString MemoOnShow, Clipboard, PlainC;
    WhileOpen([&](TOrvJclExceptionDialog* Dialog) {
        // Handles the build request the dialog posted itself on show.
        Application()->ProcessMessages();
        MemoOnShow = Dialog->DetailsMemo()->Lines()->GetTextStr();
        Word Key = 'C';
        Dialog->FormKeyDown(Dialog, Key, 0);
        PlainC = OrvClipboard()->GetAsWideText();
        // The handler takes Key by reference and may clear it, so it is set afresh.
        Key = 'C';
        Dialog->FormKeyDown(Dialog, Key, ssCtrl);
        // Zero marks the key as used up, which keeps other controls from acting on it.
        EXPECT_EQ(Key, 0);
        Clipboard = OrvClipboard()->GetAsWideText();
        // Escape reaches the dialog through the focused report too.
        Click(Dialog->DetailsBtn());
        Dialog->DetailsMemo()->SetFocus();
        // No OK click follows: Escape alone has to end the modal loop.
        SendMessageW(Dialog->DetailsMemo()->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        return true;
    });
    ClickRaisingButton([] { RaiseFromNamedFunction(); });

    EXPECT_TRUE(Finished);
    EXPECT_EQ(ExceptionDialogInstance, nullptr) << "Escape closed the dialog";
    EXPECT_EQ(Utf16ToUtf8(MemoOnShow).rfind("Exception class: EOrvInternalError\r\n", 0), 0u);
    EXPECT_EQ(PlainC, u"before");
    EXPECT_EQ(Clipboard, MemoOnShow);
    EXPECT_TRUE(Prompts.empty());
}
