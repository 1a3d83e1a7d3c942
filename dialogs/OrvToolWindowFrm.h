// The small floating windows of the contacts window: each floats over its
// owner's window, remembers its place under its own registry key, and is
// kept within reach: at least 32 pixels of it stay over the owner's client
// area on the left, right and bottom sides, and its title never rises above
// that area's top.
//
// Invariant: the owner's variable that holds a tool window is the window
// while it lives and nullptr once it is freed (the form base clears it).
#pragma once

#include "Geometry.h"
#include "OrvVynForms.h"

#include <functional>
#include <memory>

class TOrvRegistryQV;

// The place a tool window of Width x Height at (Left, Top) is moved to so
// that it stays within reach inside an owner client area of ClientWidth x
// ClientHeight.
TPoint KeepToolWindowInView(int Left, int Top, int Width, int ClientWidth, int ClientHeight);

class TOrvToolWindowForm : public TOrvVynForm {
public:
    explicit TOrvToolWindowForm(TComponent* AOwner);
    ~TOrvToolWindowForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Opens (creating) the key, puts the window at 50, 50 over the owner's
    // client area, then where it was last left.
    void SetRegistryKey(const WideString& Key);
    // Moves the window back within reach of its owner.
    void KeepInView();

protected:
    void WMMove(TMessage& Message) override;

private:
    TPoint OwnerClientOrigin() const;
    std::unique_ptr<TOrvRegistryQV> FRegistry;
    bool FKeepingInView = false;
};

// Creates the tool window of Create when Variable is empty (owned by Owner,
// its place kept under Key), then shows it and keeps it in view.
void ShowOrvToolWindow(TCustomForm* Owner, TCustomForm*& Variable,
                       const std::function<TOrvToolWindowForm*(TComponent* Owner)>& Create, const WideString& Key);

template <class TWindowClass>
void ShowOrvToolWindow(TCustomForm* Owner, TCustomForm*& Variable, const WideString& Key)
{
    ShowOrvToolWindow(Owner, Variable, [](TComponent* AOwner) -> TOrvToolWindowForm* { return new TWindowClass(AOwner); },
                      Key);
}

// Whether Form exists and is visible.
bool ToolWindowIsVisible(TCustomForm* Form);
