// The status bar: a row of panels at the bottom of a form, or one simple
// text. The bar draws itself; an owner-drawn panel is drawn by OnDrawPanel.
//
// Invariant: the panels' texts, widths and styles are the bar's own fields;
// the window only shows them. Where the panels lie is the last parts request
// (SB_SETPARTS) the bar received: it sends one to itself, through WindowProc,
// whenever its panels change, so a replaced window procedure can move them.
#pragma once

#include "Collections.h"
#include "Controls.h"
#include "DBCommon.h"

#include <memory>
#include <vector>

class TCustomStatusBar;

// WParam: the number of parts; LParam: their right edges (int[]), -1 for a
// part that reaches the bar's right edge.
inline constexpr Cardinal SB_SETPARTS = WM_USER + 4;

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
const TTypeInfo& TypeInfoStatusPanelStyle();
const TTypeInfo& TypeInfoStatusPanelBevel();

class TStatusPanel : public TCollectionItem {
public:
    explicit TStatusPanel(TCollection* Collection);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
    void Assign(TPersistent* Source) override;

    const WideString& Text() const { return FText; }
    void SetText(const WideString& Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TStatusPanelStyle Style() const { return FStyle; }
    void SetStyle(TStatusPanelStyle Value);
    TStatusPanelBevel Bevel() const { return FBevel; }
    void SetBevel(TStatusPanelBevel Value);

private:
    WideString FText;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
    TStatusPanelStyle FStyle = psText;
    TStatusPanelBevel FBevel = pbLowered;
};

class TStatusPanels : public TCollection {
public:
    TStatusPanels(TCustomStatusBar* StatusBar, const TClassInfo& ItemClass);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    TStatusPanel* Items(int Index) const { return static_cast<TStatusPanel*>(TCollection::Items(Index)); }
    TCustomStatusBar* StatusBar() const { return FStatusBar; }

protected:
    void Update(TCollectionItem* Item) override;

private:
    TCustomStatusBar* FStatusBar;
};

using TDrawPanelEvent = std::function<void(TCustomStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

class TCustomStatusBar : public TWinControl {
public:
    explicit TCustomStatusBar(TComponent* AOwner);
    ~TCustomStatusBar() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TStatusPanels* Panels() const { return FPanels.get(); }
    void SetPanels(TStatusPanels* Value) { FPanels->Assign(Value); }
    // One text over the whole bar instead of the panels.
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool Value);
    const WideString& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const WideString& Value);
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value);
    // Shows the application's hints (the hint action) when nobody handles OnHint.
    bool AutoHint() const { return FAutoHint; }
    void SetAutoHint(bool Value) { FAutoHint = Value; }
    TCanvas* Canvas() const { return FCanvas.get(); }
    // A panel's rectangle in the bar: from 2 pixels right of the previous
    // part's edge to its own (the last panel's reaches the right edge).
    TRect PanelRect(int Index);
    // Sends the bar its panels' right edges again (SB_SETPARTS).
    void UpdateParts();

    // A hint action with AutoHint on goes into the bar (see SetHintText).
    bool ExecuteAction(TBasicAction* Action) override;

    TDrawPanelEvent OnDrawPanel;
    TNotifyEvent OnHint;

protected:
    // The hint of a hint action: panel 0 when the bar has panels and is not
    // simple, else the simple text.
    virtual void SetHintText(const WideString& Hint);
    virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);
    // The text drawn for a panel; the Unicode layer gives its wide text.
    virtual WideString PanelText(TStatusPanel* Panel) { return Panel->Text(); }
    void PaintWindow(TCanvas* Canvas) override;
    void WndProc(TMessage& Message) override;

private:
    friend class TStatusPanels;
    std::vector<int> FParts;
    std::unique_ptr<TStatusPanels> FPanels;
    std::unique_ptr<TCanvas> FCanvas;
    bool FSimplePanel = false;
    WideString FSimpleText;
    bool FSizeGrip = true;
    bool FAutoHint = false;

protected:
    // For a descendant's own panel class.
    void ReplacePanels(std::unique_ptr<TStatusPanels> Value) { FPanels = std::move(Value); }
};

class TStatusBar : public TCustomStatusBar {
public:
    using TCustomStatusBar::TCustomStatusBar;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();
};

void RegisterStatusBarClasses();
