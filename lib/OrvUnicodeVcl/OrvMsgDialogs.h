// The suite's message dialogs and its one-line input query, with wide texts
// throughout.
//
// A message dialog is a TOrvMessageForm: its caption follows the message
// type, its label "Message" holds the text and its buttons carry the
// standard names, captions and modal results. Showing it asks the platform's
// prompt service (WinUser.h ShowPrompt) with the form's caption, text, icon
// and buttons, so a program shows the toolkit's dialog (which lays itself
// out and copies its framed text on Ctrl+C) and a test scripts the answer.
// The input query is a prompt of its own kind.
//
// Invariant: the buttons of a message form are created in the order of
// TMsgDlgBtn, and the prompt lists them in that order.
#pragma once

#include "Format.h"
#include "OrvForms.h"
#include "OrvStdCtrls.h"

#include <initializer_list>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

// A set of TMsgDlgBtn.
using TMsgDlgButtons = unsigned;
inline constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn Button) { return 1u << Button; }
inline constexpr TMsgDlgButtons mbYesNo = MsgDlgButton(mbYes) | MsgDlgButton(mbNo);
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYesNo | MsgDlgButton(mbCancel);
inline constexpr TMsgDlgButtons mbOKCancel = MsgDlgButton(mbOK) | MsgDlgButton(mbCancel);
inline constexpr TMsgDlgButtons mbAbortRetryIgnore =
    MsgDlgButton(mbAbort) | MsgDlgButton(mbRetry) | MsgDlgButton(mbIgnore);

class TOrvMessageForm : public TOrvForm {
public:
    // An empty message form; WideCreateMessageDialog fills it.
    explicit TOrvMessageForm(TComponent* AOwner) : TOrvForm(AOwner) {}
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The label "Message" (nullptr until the dialog is made).
    TOrvLabel* MessageLabel() const { return FMessageLabel; }
    // Where the dialog shows: X >= 0 is its left edge, Y >= 0 its top edge;
    // a negative value centres it that way on the screen (the default).
    void SetPlacement(int X, int Y);

    // Asks the prompt service with the caption, the message, the type's
    // icon and the buttons, and answers the chosen button's modal result
    // (also the form's ModalResult).
    int ShowModal() override;

private:
    friend TOrvMessageForm* WideCreateMessageDialog(const WideString&, TMsgDlgType, TMsgDlgButtons);
    TMsgDlgType FDlgType = mtCustom;
    TOrvLabel* FMessageLabel = nullptr;
    int FPlacementX = -1;
    int FPlacementY = -1;
};

// A message dialog owned by the application, not shown; the caller frees it.
// Captioned "Warning", "Error", "Information" or "Confirm" (custom: the
// application's title); the default button is OK, else Yes, else Retry; the
// cancel button Cancel, else No, else OK. Raises EOrvInternalError
// "Unexpected MsgType in GetMessageCaption." or "Unexpected MsgDlgBtn in
// GetButtonCaption." for a type or button that does not exist.
TOrvMessageForm* WideCreateMessageDialog(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);

// Show a message dialog and answer the modal result of the button chosen.
// There is no help viewer on this platform: the help context and file are
// taken and not used, and a Help button leaves the dialog open.
int WideMessageDlg(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
int WideMessageDlgPos(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y);
int WideMessageDlgPosHelp(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                          int Y, const WideString& HelpFileName);

// A custom message with the OK button only.
void WideShowMessage(const WideString& Msg);
void WideShowMessageFmt(const WideString& Msg, std::initializer_list<TVarRec> Args);
void WideShowMessageFmt(const WideString& Msg, TVarRecs Args);
void WideShowMessagePos(const WideString& Msg, int X, int Y);

// Asks for one line of at most 255 characters, offering Value: true and
// Value the line when confirmed; false and Value unchanged when cancelled.
bool WideInputQuery(const WideString& Caption, const WideString& Prompt, WideString& Value);
// The line asked for, Default when cancelled.
WideString WideInputBox(const WideString& Caption, const WideString& Prompt, const WideString& Default);
