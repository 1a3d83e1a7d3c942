/*
 * Checks the dialogs without showing a window. A ScriptedPrompt takes the place of the prompt
 * handler, gives a fixed answer and records each request, so a test can compare what the dialog
 * asked with what the caller got back. It has to exist before the call under test, and its
 * destructor puts the earlier handler back. The tests cover the request built for each message
 * type, the form itself, rejected arguments, placement, and the input query.
 */
#include "OrvMsgDialogs.h"

#include "OrvSysUtils.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {
// Answers every prompt with Answer for the test's lifetime and keeps the
// requests made.
struct ScriptedPrompt {
    // The handler copies Answer but keeps a pointer to this object, which must therefore stay in
    // place until its destructor runs. SetPromptHandler returns the handler it replaced.
    explicit ScriptedPrompt(TPromptAnswer Answer)
    {
        Previous = SetPromptHandler([this, Answer](const TPromptRequest& R) {
            Requests.push_back(R);
            return Answer;
        });
    }
    // Scripts nest: each one restores what it found, so they must end in the reverse order of
    // their creation, as scoped locals do.
    ~ScriptedPrompt() { SetPromptHandler(std::move(Previous)); }
    // The latest request; at least one prompt must have been made before this is called.
    const TPromptRequest& Request() const { return Requests.back(); }
    std::vector<TPromptRequest> Requests;
    TPromptHandler Previous;
};

using TButtonList = std::vector<std::pair<WideString, int>>;

// Reduces the buttons to pairs of caption and result that can be written as a literal list in the
// expectations.
TButtonList ButtonsOf(const TPromptRequest& R)
{
    TButtonList Buttons;
    for (const TPromptButton& B : R.Buttons)
        Buttons.emplace_back(B.Caption, B.Result);
    return Buttons;
}
} // namespace

TEST(OrvMsgDialogs, AMessageDialogAsksWithItsTypesCaptionIconAndButtons)
{
    // A custom message is captioned with the application's title, so the mtCustom case needs a
    // known one. It is emptied again at the end because the application object is shared between
    // tests.
    Application()->SetTitle(u"OrvZel \u2013 Test");
    struct TCase {
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        WideString Caption;
        Cardinal Icon;
        TButtonList Shown;
        // Zero-based places in Shown; -1 means that no button has the role.
        int Default, Cancel;
    };
    // The last case combines its buttons in reverse, yet they are expected in TMsgDlgBtn order. It
    // has neither Cancel, No nor OK, hence a cancel place of -1.
    const TCase Cases[] = {
        {mtConfirmation, mbYesNoCancel, u"Confirm", MB_ICONQUESTION,
         {{u"&Yes", 6}, {u"&No", 7}, {u"Cancel", 2}}, 0, 2},
        {mtWarning, mbAbortRetryIgnore, u"Warning", MB_ICONWARNING,
         {{u"&Abort", 3}, {u"&Retry", 4}, {u"&Ignore", 5}}, 1, -1},
        {mtInformation, mbOKCancel, u"Information", MB_ICONINFORMATION, {{u"OK", 1}, {u"Cancel", 2}}, 0, 1},
        {mtError, mbYesNo, u"Error", MB_ICONERROR, {{u"&Yes", 6}, {u"&No", 7}}, 0, 1},
        {mtCustom, MsgDlgButton(mbOK), u"OrvZel \u2013 Test", 0, {{u"OK", 1}}, 0, 0},
        {mtConfirmation,
         MsgDlgButton(mbHelp) | MsgDlgButton(mbYesToAll) | MsgDlgButton(mbNoToAll) | MsgDlgButton(mbAll) |
             MsgDlgButton(mbYes),
         u"Confirm", MB_ICONQUESTION,
         {{u"&Yes", 6}, {u"&All", 8}, {u"N&o to All", 9}, {u"Yes to &All", 10}, {u"&Help", 0}}, 0, -1},
    };
    for (const TCase& Case : Cases) {
        // A fresh script for each case. It answers mrNo even where no such button is offered,
        // which shows that the answer is returned without being checked against the list.
        ScriptedPrompt Prompt(mrNo);
        EXPECT_EQ(WideMessageDlg(u"Delete \u0160ime\u010Dek?", Case.Type, Case.Buttons, 0), mrNo);
        const TPromptRequest& R = Prompt.Request();
        EXPECT_EQ(R.Kind, TPromptKind::MessageBox);
        EXPECT_EQ(R.Text, u"Delete \u0160ime\u010Dek?");
        EXPECT_EQ(R.Caption, Case.Caption);
        // The mask keeps the icon bits of the MB_ flags; a custom message must leave them 0.
        EXPECT_EQ(R.Flags & 0xF0, Case.Icon);
        EXPECT_EQ(ButtonsOf(R), Case.Shown);
        EXPECT_EQ(R.DefaultButton, Case.Default);
        EXPECT_EQ(R.CancelButton, Case.Cancel);
        EXPECT_EQ(R.Left, -1);
        EXPECT_EQ(R.Top, -1);
    }
    Application()->SetTitle(u"");
}

TEST(OrvMsgDialogs, TheMessageFormHoldsTheNamedLabelAndButtons)
{
    // The caller frees the form although the application owns it, so the test holds it in a
    // unique_ptr.
    std::unique_ptr<TOrvMessageForm> Form(WideCreateMessageDialog(u"Save?", mtConfirmation, mbYesNoCancel));
    EXPECT_EQ(Form->Owner(), Application());
    EXPECT_EQ(Form->Caption(), u"Confirm");
    EXPECT_EQ(Form->BorderStyle(), bsDialog);
    EXPECT_FALSE(Form->Visible());
    ASSERT_NE(Form->MessageLabel(), nullptr);
    EXPECT_EQ(Form->MessageLabel()->Name(), u"Message");
    EXPECT_EQ(Form->MessageLabel()->Caption(), u"Save?");
    EXPECT_TRUE(Form->MessageLabel()->WordWrap());
    // The buttons are found by their fixed component names, not by their translated captions.
    auto* Yes = dynamic_cast<TOrvButton*>(Form->FindComponent(u"Yes"));
    auto* Cancel = dynamic_cast<TOrvButton*>(Form->FindComponent(u"Cancel"));
    ASSERT_NE(Yes, nullptr);
    ASSERT_NE(Cancel, nullptr);
    EXPECT_TRUE(Yes->Default());
    EXPECT_TRUE(Cancel->Cancel());
    EXPECT_EQ(Cancel->ModalResult(), mrCancel);

    // A caller may change the form before showing it; the prompt follows.
    Yes->SetCaption(u"&Save");
    ScriptedPrompt Prompt(mrYes);
    EXPECT_EQ(Form->ShowModal(), mrYes);
    EXPECT_EQ(Form->ModalResult(), mrYes);
    // Yes is the first value of TMsgDlgBtn, so it is the front button, and the caption set after
    // creation has reached the request.
    EXPECT_EQ(Prompt.Request().Buttons.front().Caption, u"&Save");
}

TEST(OrvMsgDialogs, UnknownTypesAndButtonsAreInternalErrors)
{
    try {
        // The enumeration ends at 4, so 7 is no type. The delete frees the form should the call
        // wrongly succeed.
        delete WideCreateMessageDialog(u"x", static_cast<TMsgDlgType>(7), MsgDlgButton(mbOK));
        ADD_FAILURE() << "an unknown type was taken";
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(E.Message(), u"Unexpected MsgType in GetMessageCaption.");
    }
    try {
        // mbHelp is bit 10, so bit 11 is the first one without a button.
        delete WideCreateMessageDialog(u"x", mtWarning, 1u << 11);
        ADD_FAILURE() << "an unknown button was taken";
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(E.Message(), u"Unexpected MsgDlgBtn in GetButtonCaption.");
    }
}

TEST(OrvMsgDialogs, ShowMessageIsACustomOKMessageAtTheGivenPlace)
{
    ScriptedPrompt Prompt(IDOK);
    WideShowMessageFmt(u"%d contacts in %s", {3, WideString(u"K\u00F6ln")});
    EXPECT_EQ(Prompt.Request().Text, u"3 contacts in K\u00F6ln");
    EXPECT_EQ(ButtonsOf(Prompt.Request()), (TButtonList{{u"OK", 1}}));
    EXPECT_EQ(Prompt.Request().Flags & 0xF0, 0u);

    // The two directions are independent: a left edge of 40 goes with a centred top, and the call
    // after this one tests the reverse.
    WideShowMessagePos(u"Here", 40, -1);
    EXPECT_EQ(Prompt.Request().Left, 40);
    EXPECT_EQ(Prompt.Request().Top, -1);
    // The help context and the help file are given real values to show that they do not disturb
    // the dialog.
    WideMessageDlgPosHelp(u"There", mtInformation, MsgDlgButton(mbOK), 12, -1, 30, u"orv.hlp");
    EXPECT_EQ(Prompt.Request().Left, -1);
    EXPECT_EQ(Prompt.Request().Top, 30);
}

TEST(OrvMsgDialogs, TheInputQueryAnswersTheLineOnlyWhenConfirmed)
{
    WideString Value = u"Bratislava";
    {
        TPromptAnswer Typed(IDOK);
        Typed.Value = u"Ko\u0161ice";
        ScriptedPrompt Prompt(Typed);
        EXPECT_TRUE(WideInputQuery(u"Add an item.", u"Enter the new item:", Value));
        EXPECT_EQ(Value, u"Ko\u0161ice");
        const TPromptRequest& R = Prompt.Request();
        EXPECT_EQ(R.Kind, TPromptKind::InputQuery);
        EXPECT_EQ(R.Caption, u"Add an item.");
        EXPECT_EQ(R.Text, u"Enter the new item:");
        // The request keeps the text that was offered, although Value has been overwritten by now.
        EXPECT_EQ(R.Value, u"Bratislava");
        EXPECT_EQ(R.MaxLength, 255);

        // The line is held to 255 characters.
        Typed.Value = WideString(300, u'x');
        // The first script copied its answer, so changing Typed does not affect it and a second
        // script is needed. It covers the first one until the block ends.
        ScriptedPrompt TooLong(Typed);
        EXPECT_TRUE(WideInputQuery(u"c", u"p", Value));
        EXPECT_EQ(Value, WideString(255, u'x'));
    }
    {
        // OK without typing keeps the offered text.
        ScriptedPrompt Prompt(IDOK);
        Value = u"Nitra";
        EXPECT_TRUE(WideInputQuery(u"c", u"p", Value));
        EXPECT_EQ(Value, u"Nitra");
    }
    TPromptAnswer Cancelled(IDCANCEL);
    // The answer carries a text on purpose: with IDCANCEL it must not reach Value.
    Cancelled.Value = u"typed, then cancelled";
    ScriptedPrompt Prompt(Cancelled);
    EXPECT_FALSE(WideInputQuery(u"c", u"p", Value));
    EXPECT_EQ(Value, u"Nitra");
    EXPECT_EQ(WideInputBox(u"c", u"p", u"the default"), u"the default");
}
