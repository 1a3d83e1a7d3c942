// The page control: tab sheets, one shown at a time under a row of tabs.
// The control draws its tabs and frame itself; each sheet is a window of
// its own holding the page's controls.
//
// Invariants:
//  - Pages() lists the sheets in page order; a sheet is a child of its page
//    control exactly while it is in that list.
//  - Only the active page is visible; a sheet whose tab is hidden is never
//    made active by a click or by the tab index.
#pragma once

#include "Controls.h"

#include <vector>

class TPageControl;
class TCustomImageList;

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* Value);
    int PageIndex() const;
    void SetPageIndex(int Value);
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool Value);
    // The index of the sheet's tab among the shown tabs; -1 when hidden.
    int TabIndex() const;
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    // A highlighted sheet's tab shows its caption in bold, to draw the eye.
    bool Highlighted() const { return FHighlighted; }
    void SetHighlighted(bool Value);

    void SetParent(TWinControl* AParent) override;

protected:
    void PaintWindow(TCanvas* Canvas) override;
    void CMTextChanged(TMessage& Message) override;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
    int FImageIndex = -1;
    bool FHighlighted = false;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet* Pages(int Index) const { return FPages.at(static_cast<std::size_t>(Index)); }
    TTabSheet* ActivePage() const { return FActivePage; }
    void SetActivePage(TTabSheet* Value);
    int ActivePageIndex() const;
    void SetActivePageIndex(int Value);
    // The active page's index among the shown tabs; setting it asks
    // CanChange and runs Change as a click does.
    int TabIndex() const;
    void SetTabIndex(int Value);
    // The sheet of the shown tab at TabIndex; nullptr when none.
    TTabSheet* TabSheetAt(int TabIndex) const;
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    // The rectangle of a shown tab, in client coordinates; empty when hidden.
    TRect TabRect(int TabIndex);
    // The next or previous sheet after Current with a shown tab.
    TTabSheet* FindNextPage(TTabSheet* Current, bool GoForward, bool CheckTabVisible) const;
    void SelectNextPage(bool GoForward);

    static constexpr int TabHeight = 22;

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    virtual bool CanChange();
    virtual void Change();
    // The caption drawn on a sheet's tab; the Unicode layer gives its wide caption.
    virtual WideString TabCaption(TTabSheet* Sheet) { return Sheet->Caption(); }
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void PaintWindow(TCanvas* Canvas) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Loaded() override;
    // A docked control gets a sheet of its own, captioned as the control
    // (up to its first line break), its tab shown as the control is, active
    // when shown; the control fills the sheet. Undocking frees the sheet.
    void DockDrop(TControl* Client) override;
    void DoRemoveDockClient(TControl* Client) override;
    void DockClientChanged(TControl* Client, Cardinal Msg) override;
    // The sheet made for a docked control; the Unicode layer makes its own.
    virtual TTabSheet* CreateDockSheet() { return new TTabSheet(this); }
    // The caption of a docked control as its sheet shows it.
    virtual WideString DockCaption(TControl* Client);

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    void MovePage(TTabSheet* Page, int NewIndex);
    // The control's font, bold for a highlighted sheet's tab.
    void AssignTabFont(TFont* Target, TTabSheet* Page);
    void ShowActive();
    // Changes the page as the user does: asks, changes, tells.
    bool ChangeActivePage(TTabSheet* Page);

    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
    TCustomImageList* FImages = nullptr;
};

void RegisterPageControlClasses();
