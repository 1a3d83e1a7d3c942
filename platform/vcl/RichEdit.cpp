#include "RichEdit.h"

#include "ClassRegistry.h"
#include "WinUser.h"

namespace {
LRESULT Send(TWinControl* Control, Cardinal Msg, WPARAM WParam = 0, LPARAM LParam = 0)
{
    return SendMessageW(Control->Handle(), Msg, WParam, LParam);
}
} // namespace

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner) : TCustomMemo(AOwner) {}

const TClassInfo& TCustomRichEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomRichEdit>(u"TCustomRichEdit", &TCustomMemo::StaticClassInfo())
            .Property(u"PlainText", TypeInfoBoolean(), &TCustomRichEdit::PlainText, &TCustomRichEdit::SetPlainText)
            .Default(false)
            .Property(u"HideSelection", TypeInfoBoolean(), &TCustomRichEdit::HideSelection,
                      &TCustomRichEdit::SetHideSelection)
            .Default(true)
            .Build();
    return Info;
}

const TClassInfo& TRichEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TRichEdit>(u"TRichEdit", &TCustomRichEdit::StaticClassInfo()).Build();
    return Info;
}

void TCustomRichEdit::SetHideSelection(bool Value)
{
    if (Value == FHideSelection)
        return;
    FHideSelection = Value;
    if (HandleAllocated())
        Send(this, EM_HIDESELECTION, Value ? 1 : 0, 1);
}

void TCustomRichEdit::CreateParams(TCreateParams& Params)
{
    TCustomMemo::CreateParams(Params);
    if (!FHideSelection)
        Params.Style |= ES_NOHIDESEL;
}

void TCustomRichEdit::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeRichEdit, MakeWindowProcedure()));
}

void TCustomRichEdit::CreateWnd()
{
    TCustomMemo::CreateWnd();
    Send(this, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE);
    if (FSavedDocument) {
        const TRichDocument Saved = std::move(*FSavedDocument);
        FSavedDocument.reset();
        // The content is what it was: no change to report.
        const LRESULT Mask = Send(this, EM_SETEVENTMASK, 0, 0);
        Send(this, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&Saved));
        Send(this, EM_SETEVENTMASK, 0, Mask);
    }
}

void TCustomRichEdit::DestroyWnd()
{
    if ((ComponentState() & csDestroying) == 0)
        FSavedDocument = Document();
    TCustomMemo::DestroyWnd();
}

TRichDocument TCustomRichEdit::Document()
{
    if (!HandleAllocated() && FSavedDocument)
        return *FSavedDocument;
    TRichDocument Result;
    Send(this, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&Result));
    return Result;
}

void TCustomRichEdit::SetDocument(const TRichDocument& Value)
{
    Send(this, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&Value));
}

void TCustomRichEdit::SetSelDocument(const TRichDocument& Value)
{
    Send(this, EM_STREAMIN, SF_RTF | SFF_SELECTION, reinterpret_cast<LPARAM>(&Value));
}

int TCustomRichEdit::FindText(const WideString& SearchStr, int StartPos, int Length, TSearchTypes Options)
{
    FINDTEXTEXW Find;
    Find.chrg.cpMin = StartPos;
    Find.chrg.cpMax = Length < 0 ? -1 : StartPos + Length;
    Find.lpstrText = SearchStr.c_str();
    WPARAM Flags = FR_DOWN;
    if (Options & stWholeWord)
        Flags |= FR_WHOLEWORD;
    if (Options & stMatchCase)
        Flags |= FR_MATCHCASE;
    return static_cast<int>(Send(this, EM_FINDTEXTEXW, Flags, reinterpret_cast<LPARAM>(&Find)));
}

void TCustomRichEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_NOTIFY) {
        const auto* Header = reinterpret_cast<const NMHDR*>(Message.LParam);
        if (Header != nullptr && Header->code == EN_SELCHANGE) {
            SelectionChange();
            return;
        }
    }
    TCustomMemo::Dispatch(Message);
}

void TCustomRichEdit::SelectionChange()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}
