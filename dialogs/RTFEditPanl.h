// The formatting panel above a rich edit: shows the font, size, bold,
// italic, underline, alignment and bullets of the edit's selection and
// changes them, putting the edit's data set into edit state first when the
// edit is data-aware.
//
// Invariants:
//  - While a change is being applied (the editing counter above 0) the
//    buttons are not refreshed from the selection; they are refreshed once
//    the last change ends.
//  - The frame forgets its editor when the editor is freed.
#pragma once

#include "OrvExtCtrls.h"
#include "OrvVynForms.h"

class TCustomRichEdit;
class TOrvComboBoxQV;
class TOrvSpeedButton;
class TToolBar;

class TRTFEditPanelFrame : public TOrvVynFrame {
public:
    explicit TRTFEditPanelFrame(TComponent* AOwner);
    ~TRTFEditPanelFrame() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TCustomRichEdit* Editor() const { return FEditor; }
    void SetEditor(TCustomRichEdit* Value);
    // Shows the selection's formatting on the buttons and boxes.
    void SelectionChange(TObject* Sender);

    void FontSelBtnClick(TObject* Sender);
    void FontNameSelect(TObject* Sender);
    void FontNameKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FontNameExit(TObject* Sender);
    void FontSizeSelect(TObject* Sender);
    void FontSizeKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FontSizeExit(TObject* Sender);
    void BoldButtonClick(TObject* Sender);
    void ItalicButtonClick(TObject* Sender);
    void UnderlineButtonClick(TObject* Sender);
    void AlignButtonClick(TObject* Sender);
    void BulletsButtonClick(TObject* Sender);

    TToolBar* ToolBar = nullptr;
    TOrvSpeedButton* FontSelBtn = nullptr;
    TOrvComboBoxQV* FontName = nullptr;
    TOrvComboBoxQV* FontSize = nullptr;
    TOrvSpeedButton* BoldButton = nullptr;
    TOrvSpeedButton* ItalicButton = nullptr;
    TOrvSpeedButton* UnderlineButton = nullptr;
    TOrvSpeedButton* LeftAlign = nullptr;
    TOrvSpeedButton* CenterAlign = nullptr;
    TOrvSpeedButton* RightAlign = nullptr;
    TOrvSpeedButton* BulletsButton = nullptr;

    // The boxes' lists need a window: filled once the frame has a parent.
    void SetParent(TWinControl* AParent) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CMVisibleChanged(TMessage& Message) override;

private:
    void BeginEditing();
    void EndEditing();
    // Runs Change on the editor between BeginEditing and EndEditing.
    template <class F>
    void Format(F Change);
    void ApplyStyle(TOrvSpeedButton* Button, int StyleBit);
    // The size box's number when it is one above 0, else 0.
    int TypedSize() const;
    bool TypedFontListed() const;
    void ApplySize(bool FocusEditor);
    void ApplyFontName(bool FocusEditor);

    TCustomRichEdit* FEditor = nullptr;
    int FEditing = 0;
};

// A borderless panel that holds one formatting frame.
class TRTFEditPanel : public TOrvPanel {
public:
    explicit TRTFEditPanel(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TCustomRichEdit* Editor() const;
    void SetEditor(TCustomRichEdit* Value);
    // nullptr until the panel has a parent.
    TRTFEditPanelFrame* Frame() const { return FFrame; }
    // Makes the frame once the panel stands in a window.
    void SetParent(TWinControl* AParent) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TRTFEditPanelFrame* FFrame = nullptr;
    TCustomRichEdit* FEditor = nullptr;
};
