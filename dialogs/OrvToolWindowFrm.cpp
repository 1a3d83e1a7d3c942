#include "OrvToolWindowFrm.h"

#include "ClassRegistry.h"
#include "OrvQVRegistry.h"

#include <algorithm>

namespace {

// What stays inside the owner of a window pushed to its edge.
constexpr int ReachablePart = 32;
// Where a window without a stored place opens.
constexpr int FirstPlace = 50;

} // namespace

TPoint KeepToolWindowInView(int Left, int Top, int Width, int ClientWidth, int ClientHeight)
{
    Left = std::min(Left, ClientWidth - ReachablePart);
    Top = std::min(Top, ClientHeight - ReachablePart);
    Left = std::max(Left, ReachablePart - Width);
    Top = std::max(Top, 0);
    return {Left, Top};
}

// Owned from the start: a window made before it knows its owner would have to
// be made again.
TOrvToolWindowForm::TOrvToolWindowForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    if (auto* Owner = dynamic_cast<TCustomForm*>(AOwner))
        SetOwnerForm(Owner);
}

TOrvToolWindowForm::~TOrvToolWindowForm()
{
    // Nothing may leave a destructor; a place that cannot be kept is only a place.
    if (FRegistry != nullptr) {
        try {
            FRegistry->SaveForm(this);
        } catch (const std::exception&) {
        }
    }
}

const TClassInfo& TOrvToolWindowForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvToolWindowForm>(u"TOrvToolWindowForm", &TOrvVynForm::StaticClassInfo()).Build();
    return Info;
}

// The window floats over its owner as a window of its own (so the desktop
// gives it a title bar to drag and close it by); its place is on the screen,
// and the owner's client area is measured there too.
TPoint TOrvToolWindowForm::OwnerClientOrigin() const
{
    TCustomForm* Owner = OwnerForm();
    return Owner != nullptr ? Owner->ClientToScreen({0, 0}) : TPoint{0, 0};
}

void TOrvToolWindowForm::SetRegistryKey(const WideString& Key)
{
    FRegistry = std::make_unique<TOrvRegistryQV>();
    FRegistry->GotoKey(Key, true);
    const TPoint Origin = OwnerClientOrigin();
    SetLeft(Origin.X + FirstPlace);
    SetTop(Origin.Y + FirstPlace);
    FRegistry->LoadForm(this);
}

void TOrvToolWindowForm::KeepInView()
{
    TCustomForm* Owner = OwnerForm();
    if (Owner == nullptr || FKeepingInView)
        return;
    const TPoint Origin = OwnerClientOrigin();
    const TPoint Place = KeepToolWindowInView(Left() - Origin.X, Top() - Origin.Y, Width(), Owner->ClientWidth(),
                                              Owner->ClientHeight());
    if (Place.X + Origin.X == Left() && Place.Y + Origin.Y == Top())
        return;
    FKeepingInView = true;
    try {
        SetBounds(Place.X + Origin.X, Place.Y + Origin.Y, Width(), Height());
    } catch (...) {
        FKeepingInView = false;
        throw;
    }
    FKeepingInView = false;
}

void TOrvToolWindowForm::WMMove(TMessage& Message)
{
    TOrvVynForm::WMMove(Message);
    if (Visible())
        KeepInView();
}

void ShowOrvToolWindow(TCustomForm* Owner, TCustomForm*& Variable,
                       const std::function<TOrvToolWindowForm*(TComponent* Owner)>& Create, const WideString& Key)
{
    if (Variable == nullptr) {
        TOrvToolWindowForm* Window = Create(Owner);
        Variable = Window;
        Window->SetFormRef(&Variable);
        Window->SetRegistryKey(Key);
        // A window its controls made while it was being built (a display
        // reads the shown contact at once) never maps on the desktop; one
        // made by the first showing does.
        Window->DestroyHandle();
    }
    auto* Window = static_cast<TOrvToolWindowForm*>(Variable);
    Window->Show();
    Window->KeepInView();
}

bool ToolWindowIsVisible(TCustomForm* Form) { return Form != nullptr && Form->Visible(); }
