/*
 * Keeps one bounded integer that can be set directly or stepped. Mouse presses and arrow keys both
 * end in Step, which asks OnChanging, moves FPosition, writes the associate's text and then calls
 * OnClick. Setting the position or either limit goes through SetPosition, which clamps and shows
 * the value but calls no event. The associate is a plain pointer, so a free notification is needed
 * to clear it.
 */
#include "UpDowns.h"

#include "ClassRegistry.h"
#include "ExtCtrls.h"
#include "IntegerText.h"

#include <algorithm>

const TTypeInfo& TypeInfoUDOrientation()
{
    static const TTypeInfo Info = EnumTypeInfo(u"TUDOrientation", {u"udHorizontal", u"udVertical"});
    return Info;
}

TCustomUpDown::TCustomUpDown(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(Left(), Top(), 16, 24);
    SetColor(clBtnFace);
}

const TClassInfo& TCustomUpDown::StaticClassInfo()
{
    // Default applies to the property just before it, and its value must match the field's
    // initialiser in the header. Position follows Max and Min because it is clamped when set: 150
    // set before a Max of 200 would be cut to 100.
    static const TClassInfo Info =
        TClassInfoBuilder<TCustomUpDown>(u"TCustomUpDown", &TWinControl::StaticClassInfo())
            .Property(u"Associate", ClassTypeInfo<TWinControl>(), &TCustomUpDown::Associate,
                      &TCustomUpDown::SetAssociate)
            .Property(u"Increment", TypeInfoInteger(), &TCustomUpDown::Increment, &TCustomUpDown::SetIncrement)
            .Default(1)
            .Property(u"Max", TypeInfoInteger(), &TCustomUpDown::Max, &TCustomUpDown::SetMax).Default(100)
            .Property(u"Min", TypeInfoInteger(), &TCustomUpDown::Min, &TCustomUpDown::SetMin).Default(0)
            .Property(u"Orientation", TypeInfoUDOrientation(), &TCustomUpDown::Orientation,
                      &TCustomUpDown::SetOrientation)
            .Default(udVertical)
            .Property(u"Position", TypeInfoInteger(), &TCustomUpDown::Position, &TCustomUpDown::SetPosition)
            .Default(0)
            .Property(u"Wrap", TypeInfoBoolean(), &TCustomUpDown::Wrap, &TCustomUpDown::SetWrap).Default(false)
            .Event(u"OnChanging", &TCustomUpDown::OnChanging)
            .Event(u"OnClick", &TCustomUpDown::OnClick)
            .Build();
    return Info;
}

void TCustomUpDown::SetMin(int Value)
{
    FMin = Value;
    // Setting the same position again pulls it into the new range: position 0 becomes 10 when Min
    // becomes 10.
    SetPosition(FPosition);
}

void TCustomUpDown::SetMax(int Value)
{
    FMax = Value;
    SetPosition(FPosition);
}

void TCustomUpDown::SetPosition(int Value)
{
    // std::clamp needs its lower bound first, so a reversed range such as Min 100, Max 0 is put in
    // order.
    FPosition = std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
    ShowPosition();
}

void TCustomUpDown::SetOrientation(TUDOrientation Value)
{
    FOrientation = Value;
    Invalidate();
}

void TCustomUpDown::SetAssociate(TWinControl* Value)
{
    // The old associate is released before the pointer changes; setting the same control again
    // just renews the notification.
    if (FAssociate != nullptr)
        FAssociate->RemoveFreeNotification(this);
    FAssociate = Value;
    if (FAssociate != nullptr) {
        FAssociate->FreeNotification(this);
        PlaceAtAssociate();
        ShowPosition();
    }
}

void TCustomUpDown::PlaceAtAssociate()
{
    // Bounds are relative to the parent, so both controls must share one before the associate's
    // coordinates are used. An associate at Left 10 with Width 50 puts the up-down at 60.
    if (FAssociate->Parent() != nullptr && Parent() != FAssociate->Parent())
        SetParent(FAssociate->Parent());
    SetBounds(FAssociate->Left() + FAssociate->Width(), FAssociate->Top(), Width(), FAssociate->Height());
}

void TCustomUpDown::ShowPosition()
{
    // During loading the associate's text is left alone, whatever properties are set.
    if (FAssociate != nullptr && (ComponentState() & csLoading) == 0)
        FAssociate->SetText(IntToStr(FPosition));
}

void TCustomUpDown::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    // Without this, the next ShowPosition would write to a destroyed control.
    if (Operation == opRemove && AComponent == FAssociate)
        FAssociate = nullptr;
}

void TCustomUpDown::Step(TUDBtnType Button)
{
    bool Allow = true;
    if (OnChanging)
        OnChanging(this, Allow);
    if (!Allow)
        return;
    // The limits are read after OnChanging, so a handler that changes them affects this step.
    const int Low = std::min(FMin, FMax);
    const int High = std::max(FMin, FMax);
    // A reversed range steps the other way.
    const int Delta = (Button == btNext ? FIncrement : -FIncrement) * (FMin <= FMax ? 1 : -1);
    // The sum is made in 64 bits so that a position near the int limit cannot overflow before the
    // comparison. With range 0 to 100 and increment 5, 98 gives 103, which becomes 0 with FWrap
    // and 100 without; the excess is not carried over.
    long long Next = static_cast<long long>(FPosition) + Delta;
    if (Next > High)
        Next = FWrap ? Low : High;
    else if (Next < Low)
        Next = FWrap ? High : Low;
    FPosition = static_cast<int>(Next);
    ShowPosition();
    // This is called even when the position stayed at its limit.
    if (OnClick)
        OnClick(this, Button);
}

void TCustomUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TWinControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    // The split is the one PaintWindow draws: at height 24, Y from 0 to 11 is the upper button.
    const bool First = FOrientation == udVertical ? Y < Height() / 2 : X < Width() / 2;
    // The upper (vertical) or right (horizontal) button steps forward.
    Step(FOrientation == udVertical ? (First ? btNext : btPrev) : (First ? btPrev : btNext));
}

void TCustomUpDown::KeyDown(Word& Key, TShiftState Shift)
{
    TWinControl::KeyDown(Key, Shift);
    // Both key pairs work in either orientation. Key is tested after the inherited call, which may
    // have changed it, and is zeroed once used.
    if (Key == VK_UP || Key == VK_RIGHT) {
        Step(btNext);
        Key = 0;
    } else if (Key == VK_DOWN || Key == VK_LEFT) {
        Step(btPrev);
        Key = 0;
    }
}

void TCustomUpDown::PaintWindow(TCanvas* Canvas)
{
    const bool Vertical = FOrientation == udVertical;
    const int W = Width();
    const int H = Height();
    // The second half takes the odd pixel: height 25 gives 12 and 13 rows.
    const TRect Halves[2] = {Vertical ? Rect(0, 0, W, H / 2) : Rect(0, 0, W / 2, H),
                             Vertical ? Rect(0, H / 2, W, H) : Rect(W / 2, 0, W, H)};
    for (int I = 0; I < 2; ++I) {
        TRect R = Halves[I];
        // Frame3D shrinks R to the area inside the bevel, so the fill below does not cover the
        // edge.
        Frame3D(Canvas, R, clBtnHighlight, clBtnShadow, 1);
        Canvas->Brush()->SetColor(clBtnFace);
        Canvas->FillRect(R);
        // A small triangle pointing up/down (left/right), drawn line by line.
        const int CX = (R.Left + R.Right) / 2;
        const int CY = (R.Top + R.Bottom) / 2;
        const auto Arrow = [&](int Offset, TColor Color) {
            Canvas->Pen()->SetColor(Color);
            // LineTo leaves out its end point, so the lines are 1, 3 and 5 pixels long, widening
            // away from the tip.
            for (int Step = 0; Step < 3; ++Step) {
                if (Vertical) {
                    const int Y = (I == 0 ? CY - 1 + Step : CY + 1 - Step) + Offset;
                    Canvas->MoveTo(CX - Step + Offset, Y);
                    Canvas->LineTo(CX + Step + 1 + Offset, Y);
                } else {
                    const int X = (I == 0 ? CX - 1 + Step : CX + 1 - Step) + Offset;
                    Canvas->MoveTo(X, CY - Step + Offset);
                    Canvas->LineTo(X, CY + Step + 1 + Offset);
                }
            }
        };
        // A disabled arrow is etched as disabled glyphs are: the shadow
        // colour over a highlight one pixel down and right.
        if (Enabled()) {
            Arrow(0, clBtnText);
        } else {
            Arrow(1, clBtnHighlight);
            Arrow(0, clBtnShadow);
        }
    }
}

const TClassInfo& TUpDown::StaticClassInfo()
{
    // Adds no properties of its own; Build makes the class creatable by name.
    static const TClassInfo Info = TClassInfoBuilder<TUpDown>(u"TUpDown", &TCustomUpDown::StaticClassInfo()).Build();
    return Info;
}

void RegisterUpDownClasses()
{
    RegisterClasses({&TUpDown::StaticClassInfo()});
}
