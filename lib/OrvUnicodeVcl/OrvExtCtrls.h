// The Unicode forms of the class library's extra controls: shape, bevel, paint box,
// splitter, image, control bar and panel with the layer's wide caption,
// hint and action links, and the radio group, which holds its items as a
// wide list and builds one radio button per item itself.
//
// Invariants of the radio group:
//  - There are exactly as many buttons as items (outside the reading of a
//    form, after which the buttons are brought in line); button i shows
//    item i and is checked exactly when i is ItemIndex.
//  - -1 <= ItemIndex < item count, 1 <= Columns <= 16.
#pragma once

#include "ExtCtrls.h"
#include "OrvStdCtrls.h"
#include "OrvWindows.h"

#include <vector>

class TOrvShape : public TOrvWideTextControl<TShape> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void Dispatch(TMessage& Message) override;
};

class TOrvBevel : public TOrvWideTextControl<TBevel> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void Dispatch(TMessage& Message) override;
};

class TOrvSplitter : public TOrvWideTextControl<TSplitter> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void Dispatch(TMessage& Message) override;
};

class TOrvPaintBox : public TOrvWideTextControl<TPaintBox> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void Dispatch(TMessage& Message) override;
};

// Its picture is a TOrvPicture.
class TOrvImage : public TOrvWideTextControl<TImage> {
public:
    explicit TOrvImage(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvPicture* Picture() const { return static_cast<TOrvPicture*>(TImage::Picture()); }

protected:
    void Dispatch(TMessage& Message) override;
};

class TOrvCustomControlBar : public TOrvWideTextControl<TCustomControlBar> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
};

class TOrvControlBar : public TOrvCustomControlBar {
public:
    using TOrvCustomControlBar::TOrvCustomControlBar;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

class TOrvCustomPanel : public TOrvWideTextControl<TCustomPanel> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
};

class TOrvPanel : public TOrvCustomPanel {
public:
    using TOrvCustomPanel::TOrvCustomPanel;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

// ---- radio group -----------------------------------------------------------------------

class TOrvCustomRadioGroup;

// One button of a radio group, made by the group.
class TOrvGroupButton : public TOrvRadioButton {
public:
    TOrvGroupButton(TOrvCustomRadioGroup* Group);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void Dispatch(TMessage& Message) override;
    void KeyPress(WideChar& Key) override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    TOrvCustomRadioGroup* Group() const;
    bool FInClick = false;
};

class TOrvCustomRadioGroup : public TOrvCustomGroupBox {
public:
    explicit TOrvCustomRadioGroup(TComponent* AOwner);
    ~TOrvCustomRadioGroup() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvStringList* Items() const { return FItems.get(); }
    void SetItems(TOrvStrings* Value) { FItems->Assign(Value); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    TOrvGroupButton* Buttons(int Index) const { return FButtons.at(static_cast<std::size_t>(Index)); }

    // Whether the user may change the choice; descendants may refuse.
    virtual bool CanModify() { return true; }
    void FlipChildren(bool) {}
    // The buttons are the group's own: they are never stored in a form.
    void GetChildren(const TGetChildProc&, TComponent*) override {}
    void SetEnabled(bool Value) override;

protected:
    friend class TOrvGroupButton;
    // A button freed with the group (its owner) leaves the group's list.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ButtonClick(TObject* Sender);
    void ArrangeButtons();
    void UpdateButtons();
    void ItemsChange(TObject* Sender);
    void Loaded() override;
    void ReadState(TReader* Reader) override;
    void Resize() override;
    void FontChanged() override;

private:
    std::unique_ptr<TOrvStringList> FItems;
    std::vector<TOrvGroupButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FReading = false;
    bool FUpdating = false;
};

class TOrvRadioGroup : public TOrvCustomRadioGroup {
public:
    using TOrvCustomRadioGroup::TOrvCustomRadioGroup;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterOrvExtControlClasses();
