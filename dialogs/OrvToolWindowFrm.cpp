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

TOrvToolWindowForm::TOrvToolWindowForm(TComponent* AOwner) : TOrvVynForm(AOwner) {}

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

void TOrvToolWindowForm::SetRegistryKey(const WideString& Key)
{
    FRegistry = std::make_unique<TOrvRegistryQV>();
    FRegistry->GotoKey(Key, true);
    SetLeft(FirstPlace);
    SetTop(FirstPlace);
    FRegistry->LoadForm(this);
}

void TOrvToolWindowForm::KeepInView()
{
    auto* Owner = OwnerForm();
    if (Owner == nullptr || FKeepingInView)
        return;
    const TPoint Place = KeepToolWindowInView(Left(), Top(), Width(), Owner->ClientWidth(), Owner->ClientHeight());
    if (Place.X == Left() && Place.Y == Top())
        return;
    FKeepingInView = true;
    try {
        SetBounds(Place.X, Place.Y, Width(), Height());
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
        Window->SetOwnerForm(Owner);
        Window->SetOwnerForm_IsParent(true);
        Window->SetRegistryKey(Key);
    }
    auto* Window = static_cast<TOrvToolWindowForm*>(Variable);
    Window->Show();
    Window->KeepInView();
}

bool ToolWindowIsVisible(TCustomForm* Form) { return Form != nullptr && Form->Visible(); }
