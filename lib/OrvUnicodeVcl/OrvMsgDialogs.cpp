/*
 * Builds message dialogs as forms and shows them through the prompt service. The WideMessageDlg
 * and WideShowMessage calls all end in WideMessageDlgPosHelp, which creates a form, places it,
 * runs it and frees it. Creation turns the button set into TOrvButton components; ShowModal later
 * reads the components back into a TPromptRequest, so changes made to the form in between reach
 * the prompt. The input query skips the form and fills a request of its own.
 */
#include "OrvMsgDialogs.h"

#include "ClassRegistry.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "WinUser.h"

#include <iterator>
#include <memory>

namespace {

// The texts of the message dialogs, translated with the program.
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgWarning, "Warning");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgError, "Error");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgInformation, "Information");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgConfirm, "Confirm");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgYes, "&Yes");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgNo, "&No");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgOK, "OK");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgCancel, "Cancel");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgAbort, "&Abort");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgRetry, "&Retry");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgIgnore, "&Ignore");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgAll, "&All");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgNoToAll, "N&o to All");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgYesToAll, "Yes to &All");
ORV_RESOURCESTRING(OrvMsgDialogs, SMsgDlgHelp, "&Help");

// One row per button: Name becomes the component name and is not translated, while Caption points
// at a resource record that is looked up when a dialog is created.
struct TButtonKind {
    const char16_t* Name;
    const TResStringRec* Caption;
    TModalResult Result;
};

// Indexed by TMsgDlgBtn.
const TButtonKind ButtonKinds[] = {
    {u"Yes", &SMsgDlgYes, mrYes},           {u"No", &SMsgDlgNo, mrNo},
    {u"OK", &SMsgDlgOK, mrOk},              {u"Cancel", &SMsgDlgCancel, mrCancel},
    {u"Abort", &SMsgDlgAbort, mrAbort},     {u"Retry", &SMsgDlgRetry, mrRetry},
    {u"Ignore", &SMsgDlgIgnore, mrIgnore},  {u"All", &SMsgDlgAll, mrAll},
    {u"NoToAll", &SMsgDlgNoToAll, mrNoToAll}, {u"YesToAll", &SMsgDlgYesToAll, mrYesToAll},
    {u"Help", &SMsgDlgHelp, mrNone},
};
// Serves both as the limit for valid button bits and as the loop bound in WideCreateMessageDialog.
// A new TMsgDlgBtn value needs its row at the same index, or captions and results shift.
constexpr int ButtonKindCount = static_cast<int>(std::size(ButtonKinds));

// The switch has no default, so a value outside the enumeration, such as 7, falls through to the
// exception. A custom message takes the application's title as it is at the time of the call.
WideString MessageCaption(TMsgDlgType DlgType)
{
    switch (DlgType) {
    case mtWarning: return WideLoadResString(&SMsgDlgWarning);
    case mtError: return WideLoadResString(&SMsgDlgError);
    case mtInformation: return WideLoadResString(&SMsgDlgInformation);
    case mtConfirmation: return WideLoadResString(&SMsgDlgConfirm);
    case mtCustom: return Application()->Title();
    }
    throw EOrvInternalError(u"Unexpected MsgType in GetMessageCaption.");
}

// The MB_ icon the prompt shows for the type; none for a custom message.
Cardinal MessageIcon(TMsgDlgType DlgType)
{
    switch (DlgType) {
    case mtWarning: return MB_ICONWARNING;
    case mtError: return MB_ICONERROR;
    case mtInformation: return MB_ICONINFORMATION;
    case mtConfirmation: return MB_ICONQUESTION;
    // Reached for mtCustom: WideCreateMessageDialog has already rejected unknown types through
    // MessageCaption before it sets FDlgType.
    default: return 0;
    }
}

bool Has(TMsgDlgButtons Buttons, TMsgDlgBtn Button)
{
    return (Buttons & MsgDlgButton(Button)) != 0;
}

} // namespace

const TClassInfo& TOrvMessageForm::StaticClassInfo()
{
    // Built once, on the first call, which also builds the parent's info first; no order between
    // static objects of different files matters.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvMessageForm>(u"TOrvMessageForm", &TOrvForm::StaticClassInfo()).Build();
    return Info;
}

// The form counts as centred when both values are negative. With 40 and -1 it is poDesigned, and
// ShowModal hands on both numbers as they are, leaving the prompt to centre the vertical
// direction.
void TOrvMessageForm::SetPlacement(int X, int Y)
{
    FPlacementX = X;
    FPlacementY = Y;
    SetPosition(X < 0 && Y < 0 ? poScreenCenter : poDesigned);
}

int TOrvMessageForm::ShowModal()
{
    TPromptRequest Request;
    // The active form becomes the owner when it already has a window; the check keeps this from
    // creating one just to own a prompt.
    if (TCustomForm* Form = Screen()->ActiveForm(); Form != nullptr && Form != this && Form->HandleAllocated())
        Request.Owner = Form->Handle();
    Request.Caption = Caption();
    // The label is null on a form that was constructed directly, and the request then keeps its
    // default text.
    if (FMessageLabel != nullptr)
        Request.Text = FMessageLabel->Caption();
    Request.Flags = MB_OK | MessageIcon(FDlgType);
    // Components come in creation order, which gives the prompt its button order. The label and
    // other components that are not buttons are skipped.
    for (int Index = 0; Index < ComponentCount(); ++Index) {
        auto* Button = dynamic_cast<TOrvButton*>(Components(Index));
        if (Button == nullptr)
            continue;
        // Counts the buttons listed so far, not components: the label is component 0, so the first
        // button has Index 1 but Position 0. If several buttons are marked as default or cancel,
        // the last one wins.
        const int Position = static_cast<int>(Request.Buttons.size());
        if (Button->Default())
            Request.DefaultButton = Position;
        if (Button->Cancel())
            Request.CancelButton = Position;
        Request.Buttons.push_back({Button->Caption(), Button->ModalResult()});
    }
    Request.Left = FPlacementX;
    Request.Top = FPlacementY;
    // The answer's Button holds a modal result, not an index into the list, so it can be stored
    // and returned unchanged.
    const int Result = ShowPrompt(Request).Button;
    SetModalResult(Result);
    return Result;
}

TOrvMessageForm* WideCreateMessageDialog(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    // Bits 0 to 10 are valid. Shifting 1 << 11 right by 11 leaves 1 and raises, while mbHelp, bit
    // 10, leaves 0. Checking before the form exists means there is nothing to free.
    if ((Buttons >> ButtonKindCount) != 0)
        throw EOrvInternalError(u"Unexpected MsgDlgBtn in GetButtonCaption.");
    // Taken before the form is made, since an unknown type raises here.
    const WideString Caption = MessageCaption(DlgType);

    auto* Form = new TOrvMessageForm(Application());
    // Without this a failure halfway would leave the unfinished form with the application.
    // Deleting it also frees the label and the buttons made so far, which it owns.
    try {
        Form->FDlgType = DlgType;
        Form->SetBorderStyle(bsDialog);
        Form->SetPosition(poScreenCenter);
        Form->SetCaption(Caption);

        Form->FMessageLabel = new TOrvLabel(Form);
        Form->FMessageLabel->SetName(u"Message");
        Form->FMessageLabel->SetParent(Form);
        Form->FMessageLabel->SetWordWrap(true);
        Form->FMessageLabel->SetCaption(Msg);

        // The last choice in each chain need not be in the set. Abort, Retry and Ignore give Retry
        // as default, but the cancel choice falls to an absent OK, so no button is marked as
        // cancel.
        const TMsgDlgBtn DefaultButton = Has(Buttons, mbOK) ? mbOK : Has(Buttons, mbYes) ? mbYes : mbRetry;
        const TMsgDlgBtn CancelButton = Has(Buttons, mbCancel) ? mbCancel : Has(Buttons, mbNo) ? mbNo : mbOK;
        // Walks the table and not the caller's expression, so the order in which the bits were
        // combined has no effect.
        for (int Kind = 0; Kind < ButtonKindCount; ++Kind) {
            const auto Button = static_cast<TMsgDlgBtn>(Kind);
            if (!Has(Buttons, Button))
                continue;
            auto* Control = new TOrvButton(Form);
            Control->SetName(ButtonKinds[Kind].Name);
            Control->SetParent(Form);
            Control->SetCaption(WideLoadResString(ButtonKinds[Kind].Caption));
            Control->SetModalResult(ButtonKinds[Kind].Result);
            Control->SetDefault(Button == DefaultButton);
            Control->SetCancel(Button == CancelButton);
        }
    } catch (...) {
        delete Form;
        throw;
    }
    return Form;
}

int WideMessageDlg(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx)
{
    // Two negative coordinates centre the dialog.
    return WideMessageDlgPosHelp(Msg, DlgType, Buttons, HelpCtx, -1, -1, WideString());
}

int WideMessageDlgPos(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X, int Y)
{
    return WideMessageDlgPosHelp(Msg, DlgType, Buttons, HelpCtx, X, Y, WideString());
}

int WideMessageDlgPosHelp(const WideString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int /*HelpCtx*/,
                          int X, int Y, const WideString& /*HelpFileName*/)
{
    // Frees the form after the answer and also when ShowModal raises.
    std::unique_ptr<TOrvMessageForm> Form(WideCreateMessageDialog(Msg, DlgType, Buttons));
    Form->SetPlacement(X, Y);
    return Form->ShowModal();
}

void WideShowMessage(const WideString& Msg)
{
    WideShowMessagePos(Msg, -1, -1);
}

void WideShowMessageFmt(const WideString& Msg, std::initializer_list<TVarRec> Args)
{
    WideShowMessage(WideFormat(Msg, Args));
}

void WideShowMessageFmt(const WideString& Msg, TVarRecs Args)
{
    WideShowMessage(WideFormat(Msg, Args));
}

void WideShowMessagePos(const WideString& Msg, int X, int Y)
{
    WideMessageDlgPos(Msg, mtCustom, MsgDlgButton(mbOK), 0, X, Y);
}

bool WideInputQuery(const WideString& Caption, const WideString& Prompt, WideString& Value)
{
    TPromptRequest Request;
    Request.Kind = TPromptKind::InputQuery;
    // Same owner rule as in ShowModal: an active form without a window is passed over.
    if (TCustomForm* Form = Screen()->ActiveForm(); Form != nullptr && Form->HandleAllocated())
        Request.Owner = Form->Handle();
    Request.Caption = Caption;
    Request.Text = Prompt;
    Request.Value = Value;
    // The limit is passed on for the prompt service to apply; nothing is cut here.
    Request.MaxLength = 255;
    const TPromptAnswer Answer = ShowPrompt(Request);
    if (Answer.Button != IDOK)
        return false;
    // An answer that carries no text means the offered line was confirmed as it stood, so Value
    // keeps its content.
    Value = Answer.Value.value_or(Value);
    return true;
}

WideString WideInputBox(const WideString& Caption, const WideString& Prompt, const WideString& Default)
{
    WideString Value = Default;
    // The result can be ignored: a cancelled query leaves Value untouched, so it still holds
    // Default.
    WideInputQuery(Caption, Prompt, Value);
    return Value;
}
