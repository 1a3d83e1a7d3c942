// The Unicode forms of the other common controls: tab sheet and page
// control, status bar, date-time picker, month calendar and up-down, each a Unicode
// window with the layer's wide caption and hint. The page control selects
// the page whose wide caption has a typed accelerator.
#pragma once

#include "DateTimePickers.h"
#include "OrvStdCtrls.h"
#include "PageControls.h"
#include "StatusBars.h"
#include "UpDowns.h"

class TOrvTabSheet : public TOrvWideTextControl<TTabSheet> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
};

class TOrvPageControl : public TOrvWideTextControl<TPageControl> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    WideString TabCaption(TTabSheet* Sheet) override { return OrvControl_GetText(Sheet); }
    TTabSheet* CreateDockSheet() override;
    // A typed accelerator selects the first page with a shown tab whose
    // wide caption has it; with none it goes to the children.
    void Dispatch(TMessage& Message) override;
};

class TOrvStatusBar : public TOrvWideTextControl<TStatusBar> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
};

class TOrvDateTimePicker : public TOrvWideTextControl<TDateTimePicker> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
};

class TOrvMonthCalendar : public TOrvWideTextControl<TMonthCalendar> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
};

class TOrvUpDown : public TOrvWideTextControl<TUpDown> {
public:
    using TOrvWideTextControl::TOrvWideTextControl;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
};

void RegisterOrvCommonControlClasses();
