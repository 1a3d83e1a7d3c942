/*
 * Implements a progress bar that keeps its numbers in its own fields and mirrors them to a native
 * window, and a tool bar that lines up its children. Changes of Min and Max pass through SetRange,
 * which fits the position to the new limits; SetPosition and StepIt hand the result to the window
 * through SendPosition. Before a window exists only the fields change, and CreateWnd sends the
 * stored values to each new window.
 */
#include "ComCtrls.h"

#include "ClassRegistry.h"
#include "Graphics.h"

#include "WinUser.h"

#include <algorithm>

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(Left(), Top(), 150, 16);
}

const TClassInfo& TProgressBar::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TProgressBar>(u"TProgressBar", &TWinControl::StaticClassInfo())
        .Property(u"Min", TypeInfoInteger(), &TProgressBar::Min, &TProgressBar::SetMin).Default(0)
        .Property(u"Max", TypeInfoInteger(), &TProgressBar::Max, &TProgressBar::SetMax).Default(100)
        .Property(u"Position", TypeInfoInteger(), &TProgressBar::Position, &TProgressBar::SetPosition).Default(0)
        .Property(u"Smooth", TypeInfoBoolean(), &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(false)
        .Property(u"Step", TypeInfoInteger(), &TProgressBar::Step, &TProgressBar::SetStep).Default(10)
        .Build();
    return Info;
}

void TProgressBar::SetMin(int Value)
{
    // Max rises with a Min set above it: with a range of 0 to 5, SetMin(7) gives 7 to 7.
    SetRange(Value, std::max(Value, FMax));
}

void TProgressBar::SetMax(int Value)
{
    SetRange(std::min(Value, FMin), Value);
}

void TProgressBar::SetRange(int AMin, int AMax)
{
    FMin = AMin;
    FMax = AMax;
    if (HandleAllocated())
        SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
    // Fits the old position to the new limits and sends it after the range, because the native bar
    // keeps a position within the range it knows.
    SetPosition(FPosition);
}

void TProgressBar::SetPosition(int Value)
{
    FPosition = std::clamp(Value, FMin, FMax);
    SendPosition();
}

void TProgressBar::StepIt()
{
    // Wider than int: a large range and step must not overflow.
    const long long Range = static_cast<long long>(FMax) - FMin;
    // With a range of 0 to 10 and a step of 4, 8 gives 12 and wraps to 0 + 12 % 10 = 2, while 10
    // itself is kept. A negative step wraps down: 0 with a step of -3 gives 10 - 13 % 10 = 7. The
    // empty range is handled first, since a remainder by 0 is undefined.
    long long Next = static_cast<long long>(FPosition) + FStep;
    if (Range == 0)
        Next = FMin;
    else if (Next > FMax)
        Next = FMin + (Next - FMin) % Range;
    else if (Next < FMin)
        Next = FMax - (FMax - Next) % Range;
    FPosition = static_cast<int>(Next);
    SendPosition();
}

void TProgressBar::SendPosition()
{
    if (HandleAllocated())
        SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

void TProgressBar::CreateWnd()
{
    TWinControl::CreateWnd();
    SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
    SendPosition();
}

void TProgressBar::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeProgressBar, MakeWindowProcedure()));
}

// ---- tool bar ----

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(Left(), Top(), 150, 29);
    SetColor(clBtnFace);
}

const TClassInfo& TToolBar::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TToolBar>(u"TToolBar", &TCustomControl::StaticClassInfo())
        .Property(u"Indent", TypeInfoInteger(), &TToolBar::Indent, &TToolBar::SetIndent).Default(0)
        .Build();
    return Info;
}

void TToolBar::SetIndent(int Value)
{
    if (Value == FIndent)
        return;
    FIndent = std::max(Value, 0);
    Realign();
}

void TToolBar::AlignControls(TControl*, TRect& Rect)
{
    // Only positions change, sizes stay. With an Indent of 4 and widths of 23 and 24, the first
    // three children start at 4, 27 and 51.
    int X = Rect.Left + FIndent;
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        if (!C->Visible())
            continue;
        C->SetBounds(X, Rect.Top, C->Width(), C->Height());
        X += C->Width();
    }
}

void TToolBar::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeToolBar, MakeWindowProcedure()));
}

void TToolBar::Paint()
{
    TCanvas* C = Canvas();
    C->Brush()->SetColor(Color());
    C->FillRect(Rect(0, 0, Width(), Height()));
}

void RegisterComCtrlClasses()
{
    RegisterClasses({&TProgressBar::StaticClassInfo(), &TToolBar::StaticClassInfo()});
}
