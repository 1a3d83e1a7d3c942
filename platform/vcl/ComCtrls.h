// The common controls the suite's windows need: the progress bar over the
// widget set's native progress bar, and the tool bar.
//
// Invariant: the control's own fields hold the range, position and step;
// Min <= Position <= Max always holds. The native window only shows them:
// it gets the range and the position whenever they change and when it is
// made, so both survive RecreateWnd.
#pragma once

#include "Controls.h"

// The native window class of a progress bar and the messages it answers,
// with the platform's numbers.
inline constexpr WideStringView NativeProgressBar = u"msctls_progress32";
inline constexpr Cardinal PBM_SETPOS = WM_USER + 2;
inline constexpr Cardinal PBM_SETRANGE32 = WM_USER + 6; // WParam: minimum, LParam: maximum
inline constexpr Cardinal PBM_GETPOS = WM_USER + 8;

class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    int Min() const { return FMin; }
    void SetMin(int Value);
    int Max() const { return FMax; }
    void SetMax(int Value);
    // Clamped to [Min, Max].
    int Position() const { return FPosition; }
    void SetPosition(int Value);
    int Step() const { return FStep; }
    void SetStep(int Value) { FStep = Value; }
    // A continuous bar instead of segments (the native bar may show only one kind).
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool Value) { FSmooth = Value; }

    // Moves the position by Step; past Max it starts over from Min.
    void StepIt();

protected:
    void CreateWnd() override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    bool NativePaint() const override { return true; }

private:
    void SetRange(int AMin, int AMax);
    void SendPosition();

    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FStep = 10;
    bool FSmooth = false;
};

// The native window class of a tool bar: a click on it (on one of its
// buttons) leaves the focus where it is.
inline constexpr WideStringView NativeToolBar = u"ToolbarWindow32";

// A flat strip that holds buttons and other controls side by side: each
// visible child in creation order, left to right from Indent, at the top.
// Its height is its own; a child higher than the bar is not cut to fit.
// Its buttons act on the focused control, so a click never takes the focus.
class TToolBar : public TCustomControl {
public:
    explicit TToolBar(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    int Indent() const { return FIndent; }
    void SetIndent(int Value);

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Paint() override;
    void CreateWindowHandle(const TCreateParams& Params) override;

private:
    int FIndent = 0;
};

void RegisterComCtrlClasses();
