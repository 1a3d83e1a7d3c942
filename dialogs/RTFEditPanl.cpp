/*
 * Keeps a row of formatting controls and a rich edit in step, in both directions. The edit's
 * selection event leads to SelectionChange, which copies the formatting to the controls; the
 * click, select, key and exit handlers go the other way through Format. Format raises a counter
 * that mutes SelectionChange, puts a bound record into edit state, applies the change and
 * refreshes the controls at the end. TRTFEditPanel wraps the frame, creates it on getting its
 * first parent and hands it any editor set earlier.
 */
#include "RTFEditPanl.h"

#include "ClassRegistry.h"
#include "ComCtrls.h"
#include "DBCtrls.h"
#include "FontDialogs.h"
#include "IntegerText.h"
#include "OrvButtons.h"
#include "OrvComboBoxQV.h"
#include "OrvSysUtils.h"
#include "RichEditFormats.h"

#include <algorithm>

namespace {

void RegisterPanelClasses()
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvComboBoxQVClasses(),
                                    RegisterOrvButtonClasses(), RegisterComCtrlClasses(), true);
    (void)Registered;
}

// The field link of a data-aware editor; nullptr for a plain one.
TFieldDataLink* DataLinkOf(TCustomRichEdit* Editor)
{
    // An editor that does not answer the message leaves this at nullptr, which marks it as a plain
    // one.
    TFieldDataLink* Link = nullptr;
    Editor->Perform(CM_GETDATALINK, 0, reinterpret_cast<LPARAM>(&Link));
    return Link;
}

} // namespace

TRTFEditPanelFrame::TRTFEditPanelFrame(TComponent* AOwner) : TOrvVynFrame(AOwner)
{
    // Registration comes before loading, because the resource's controls are created from these
    // classes.
    RegisterPanelClasses();
    LoadFormResource(TOrvVynFrame::StaticClassInfo());
}

void TRTFEditPanelFrame::SetParent(TWinControl* AParent)
{
    TOrvVynFrame::SetParent(AParent);
    // Skips the call that removes the parent, and a later change of parent, which would otherwise
    // add every size and font a second time.
    if (AParent == nullptr || FontSize->Items()->GetCount() > 0)
        return;
    for (const int Size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FontSize->Items()->Add(IntToStr(Size));
    for (const WideString& Font : Screen()->Fonts())
        FontName->Items()->Add(Font);
}

// Detaches from the editor, whose selection handler holds this frame's pointer and would otherwise
// call into a freed frame.
TRTFEditPanelFrame::~TRTFEditPanelFrame() { SetEditor(nullptr); }

const TClassInfo& TRTFEditPanelFrame::StaticClassInfo()
{
    using T = TRTFEditPanelFrame;
    static const TClassInfo Info = TClassInfoBuilder<T>(u"TRTFEditPanelFrame", &TOrvVynFrame::StaticClassInfo())
                                       .Field(u"ToolBar", &T::ToolBar)
                                       .Field(u"FontSelBtn", &T::FontSelBtn)
                                       .Field(u"FontName", &T::FontName)
                                       .Field(u"FontSize", &T::FontSize)
                                       .Field(u"BoldButton", &T::BoldButton)
                                       .Field(u"ItalicButton", &T::ItalicButton)
                                       .Field(u"UnderlineButton", &T::UnderlineButton)
                                       .Field(u"LeftAlign", &T::LeftAlign)
                                       .Field(u"CenterAlign", &T::CenterAlign)
                                       .Field(u"RightAlign", &T::RightAlign)
                                       .Field(u"BulletsButton", &T::BulletsButton)
                                       .Method(u"FontSelBtnClick", &T::FontSelBtnClick)
                                       .Method(u"FontNameSelect", &T::FontNameSelect)
                                       .Method(u"FontNameKeyDown", &T::FontNameKeyDown)
                                       .Method(u"FontNameExit", &T::FontNameExit)
                                       .Method(u"FontSizeSelect", &T::FontSizeSelect)
                                       .Method(u"FontSizeKeyDown", &T::FontSizeKeyDown)
                                       .Method(u"FontSizeExit", &T::FontSizeExit)
                                       .Method(u"BoldButtonClick", &T::BoldButtonClick)
                                       .Method(u"ItalicButtonClick", &T::ItalicButtonClick)
                                       .Method(u"UnderlineButtonClick", &T::UnderlineButtonClick)
                                       .Method(u"AlignButtonClick", &T::AlignButtonClick)
                                       .Method(u"BulletsButtonClick", &T::BulletsButtonClick)
                                       .Build();
    return Info;
}

// ---- the editor ----

void TRTFEditPanelFrame::SetEditor(TCustomRichEdit* Value)
{
    if (FEditor == Value)
        return;
    // The old editor is released completely before the new one is taken, so it no longer drives
    // these buttons.
    if (FEditor != nullptr) {
        FEditor->OnSelectionChange = nullptr;
        FEditor->RemoveFreeNotification(this);
    }
    FEditor = Value;
    if (FEditor != nullptr) {
        FEditor->FreeNotification(this);
        FEditor->OnSelectionChange = [this](TObject* Sender) { SelectionChange(Sender); };
        // Refreshes right away, as the new editor may not report a selection change until the user
        // moves the caret.
        SelectionChange(FEditor);
    }
}

void TRTFEditPanelFrame::Notification(TComponent* AComponent, TOperation Operation)
{
    TOrvVynFrame::Notification(AComponent, Operation);
    // The pointer is only dropped here. SetEditor(nullptr) would still write to the editor, which
    // is already being destroyed.
    if (Operation == opRemove && AComponent == FEditor)
        FEditor = nullptr;
}

// Refreshes when the frame becomes visible, so the controls match the current selection from the
// start.
void TRTFEditPanelFrame::CMVisibleChanged(TMessage& Message)
{
    TOrvVynFrame::CMVisibleChanged(Message);
    if (Visible())
        SelectionChange(this);
}

void TRTFEditPanelFrame::SelectionChange(TObject*)
{
    // Does nothing during a change, without an editor, or before the editor has a window to ask
    // for its selection.
    if (FEditing > 0 || FEditor == nullptr || !FEditor->HandleAllocated())
        return;
    const TTextAttributes Selection(FEditor);
    const TFontStyles Style = Selection.Style();
    BoldButton->SetDown((Style & FontStyle(fsBold)) != 0);
    ItalicButton->SetDown((Style & FontStyle(fsItalic)) != 0);
    UnderlineButton->SetDown((Style & FontStyle(fsUnderline)) != 0);
    const TParaAttributes Paragraph(FEditor);
    BulletsButton->SetDown(Paragraph.Numbering() == nsBullet);
    FontSize->SetText(IntToStr(Selection.Size()));
    FontName->SetText(Selection.Name());
    switch (Paragraph.Alignment()) {
    case taCenter: CenterAlign->SetDown(true); break;
    case taRightJustify: RightAlign->SetDown(true); break;
    // Whatever is neither centred nor right-aligned is shown as left.
    default: LeftAlign->SetDown(true); break;
    }
}

// ---- editing ----

// A data-aware editor's record goes into edit state before it is formatted;
// the selection the user made survives the record showing itself again.
void TRTFEditPanelFrame::BeginEditing()
{
    // Counted up before Edit, because a record that shows itself again can move the selection. A
    // refresh at that moment would reset the button or box whose new state is about to be applied.
    ++FEditing;
    TFieldDataLink* Link = DataLinkOf(FEditor);
    if (Link == nullptr || Link->DataSource() == nullptr || Link->DataSet() == nullptr)
        return;
    CHARRANGE Selection;
    // Saved before Edit and restored after it, so the change formats the text the user had
    // selected.
    SendMessageW(FEditor->Handle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&Selection));
    Link->DataSource()->Edit();
    SendMessageW(FEditor->Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&Selection));
}

void TRTFEditPanelFrame::EndEditing()
{
    // Stops at 0. With nested changes the counter goes from 2 to 1 without a refresh, and only the
    // step from 1 to 0 updates the controls.
    FEditing = std::max(0, FEditing - 1);
    if (FEditing == 0)
        SelectionChange(this);
}

// Every formatting change goes through here. If Change throws, EndEditing still runs before the
// exception goes on, so the counter drops and the controls show what the editor really holds.
template <class F>
void TRTFEditPanelFrame::Format(F Change)
{
    if (FEditor == nullptr)
        return;
    BeginEditing();
    try {
        Change();
    } catch (...) {
        EndEditing();
        throw;
    }
    EndEditing();
}

void TRTFEditPanelFrame::ApplyStyle(TOrvSpeedButton* Button, int StyleBit)
{
    Format([&] {
        TTextAttributes Selection(FEditor);
        TFontStyles Style = Selection.Style();
        // The button's state says what is wanted, and only its own bit changes: a bold italic
        // selection with the bold button up becomes italic, not plain.
        Style = Button->Down() ? (Style | StyleBit) : (Style & ~StyleBit);
        Selection.SetStyle(Style);
    });
}

void TRTFEditPanelFrame::BoldButtonClick(TObject*) { ApplyStyle(BoldButton, FontStyle(fsBold)); }
void TRTFEditPanelFrame::ItalicButtonClick(TObject*) { ApplyStyle(ItalicButton, FontStyle(fsItalic)); }
void TRTFEditPanelFrame::UnderlineButtonClick(TObject*) { ApplyStyle(UnderlineButton, FontStyle(fsUnderline)); }

void TRTFEditPanelFrame::AlignButtonClick(TObject* Sender)
{
    // The alignment comes from the sender's Tag, so one handler can serve several buttons. Each
    // such button's Tag must hold a TAlignment value, and the sender must be a TComponent, since
    // the casts are unchecked.
    const auto Alignment = static_cast<TAlignment>(static_cast<TComponent*>(Sender)->Tag());
    Format([&] { TParaAttributes(FEditor).SetAlignment(Alignment); });
}

void TRTFEditPanelFrame::BulletsButtonClick(TObject*)
{
    Format([&] { TParaAttributes(FEditor).SetNumbering(BulletsButton->Down() ? nsBullet : nsNone); });
}

// ---- font size and name ----

int TRTFEditPanelFrame::TypedSize() const
{
    // "12" gives 12, while "abc", an empty box and "-3" all give 0, which callers take as no size.
    const int Size = StrToIntDef(FontSize->Text(), 0);
    return Size > 0 ? Size : 0;
}

bool TRTFEditPanelFrame::TypedFontListed() const
{
    return FontName->Items()->IndexOf(FontName->Text()) >= 0;
}

// The size is read before Format, whose final refresh rewrites the box. FocusEditor is true after
// a selection or Return, to let the user type on, and false on exit, where the focus is already
// going elsewhere.
void TRTFEditPanelFrame::ApplySize(bool FocusEditor)
{
    const int Size = TypedSize();
    if (Size == 0 || FEditor == nullptr)
        return;
    Format([&] { TTextAttributes(FEditor).SetSize(Size); });
    if (FocusEditor && FEditor->CanFocus())
        FEditor->SetFocus();
}

void TRTFEditPanelFrame::ApplyFontName(bool FocusEditor)
{
    if (!TypedFontListed() || FEditor == nullptr)
        return;
    // Takes the entry from the list, so its spelling is applied rather than the typed one, and
    // copies it before the refresh can change the box.
    const WideString Name = FontName->Items()->Get(FontName->Items()->IndexOf(FontName->Text()));
    Format([&] { TTextAttributes(FEditor).SetName(Name); });
    if (FocusEditor && FEditor->CanFocus())
        FEditor->SetFocus();
}

void TRTFEditPanelFrame::FontSizeSelect(TObject*) { ApplySize(true); }

void TRTFEditPanelFrame::FontSizeKeyDown(TObject*, Word& Key, TShiftState)
{
    if (Key != VK_RETURN)
        return;
    // Clearing the key marks Return as handled, so it is not processed further.
    Key = 0;
    ApplySize(true);
}

// What cannot be a size puts the selection's own size back.
void TRTFEditPanelFrame::FontSizeExit(TObject*)
{
    if (TypedSize() > 0)
        ApplySize(false);
    else
        SelectionChange(this);
}

void TRTFEditPanelFrame::FontNameSelect(TObject*) { ApplyFontName(true); }

void TRTFEditPanelFrame::FontNameKeyDown(TObject*, Word& Key, TShiftState)
{
    if (Key != VK_RETURN)
        return;
    Key = 0;
    ApplyFontName(true);
}

// A typed name that is not in the list is not applied; the selection's own name is shown again.
void TRTFEditPanelFrame::FontNameExit(TObject*)
{
    if (TypedFontListed())
        ApplyFontName(false);
    else
        SelectionChange(this);
}

void TRTFEditPanelFrame::FontSelBtnClick(TObject*)
{
    if (FEditor == nullptr)
        return;
    // The dialog starts from the selection's current font. Cancelling returns before Format, so a
    // bound record is not put into edit state for nothing.
    const TTextAttributes Selection(FEditor);
    TFont Chosen;
    Chosen.SetName(Selection.Name());
    Chosen.SetSize(Selection.Size());
    Chosen.SetStyle(Selection.Style());
    if (!ExecuteFontDialog(Chosen))
        return;
    Format([&] { TTextAttributes(FEditor).Assign(Chosen); });
}

// ---- the panel ----

TRTFEditPanel::TRTFEditPanel(TComponent* AOwner) : TOrvPanel(AOwner)
{
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    SetBounds(Left(), Top(), 480, 32);
}

void TRTFEditPanel::SetParent(TWinControl* AParent)
{
    TOrvPanel::SetParent(AParent);
    // Only the first real parent creates the frame; later parents keep it. The panel owns the
    // frame, and an editor set before this point is passed on at the end.
    if (AParent == nullptr || FFrame != nullptr)
        return;
    FFrame = new TRTFEditPanelFrame(this);
    FFrame->SetParent(this);
    FFrame->SetAlign(alClient);
    FFrame->SetEditor(FEditor);
}

const TClassInfo& TRTFEditPanel::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TRTFEditPanel>(u"TRTFEditPanel", &TOrvPanel::StaticClassInfo())
                                       .Property(u"Editor", ClassTypeInfo<TCustomRichEdit>(), &TRTFEditPanel::Editor,
                                                 &TRTFEditPanel::SetEditor)
                                       .Build();
    return Info;
}

// Once there is a frame its editor counts; before that, the one remembered for it.
TCustomRichEdit* TRTFEditPanel::Editor() const { return FFrame != nullptr ? FFrame->Editor() : FEditor; }

void TRTFEditPanel::SetEditor(TCustomRichEdit* Value)
{
    // Panel and frame each ask for their own free notification, so each clears its own pointer
    // when the editor goes away.
    if (FEditor != nullptr)
        FEditor->RemoveFreeNotification(this);
    FEditor = Value;
    if (FEditor != nullptr)
        FEditor->FreeNotification(this);
    if (FFrame != nullptr)
        FFrame->SetEditor(Value);
}

void TRTFEditPanel::Notification(TComponent* AComponent, TOperation Operation)
{
    TOrvPanel::Notification(AComponent, Operation);
    // Without this, a frame created after the editor was freed would be handed a dangling pointer.
    if (Operation == opRemove && AComponent == FEditor)
        FEditor = nullptr;
}
