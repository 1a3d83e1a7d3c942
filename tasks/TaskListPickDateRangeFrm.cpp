/*
 * Shows a modal range calendar and passes each range to a callback while the user picks. The form
 * reports its range on opening and on each click of the calendar. PickDateRange connects the
 * callback before showing the form and passes the previous range again unless the user confirms.
 */
#include "TaskListPickDateRangeFrm.h"

#include "Clock.h"

#include <algorithm>

TPickDateRangeForm::TPickDateRangeForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The comma expression registers the control classes once per process, ahead of the form's
    // construction, which has to supply MonthCalendar1 before the lines below use it.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvCommonControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    const double today = Date();
    MonthCalendar1->SetDate(today);
    MonthCalendar1->SetEndDate(today);
}

const TClassInfo& TPickDateRangeForm::StaticClassInfo()
{
    using F = TPickDateRangeForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TPickDateRangeForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"MonthCalendar1", &F::MonthCalendar1)
                                       .Field(u"OKBtn", &F::OKBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Method(u"FormShow", &F::FormShow)
                                       .Method(u"MonthCalendar1Click", &F::MonthCalendar1Click)
                                       .Build();
    return Info;
}

void TPickDateRangeForm::FormShow(TObject*) { MonthCalendar1Click(MonthCalendar1); }

void TPickDateRangeForm::MonthCalendar1Click(TObject*)
{
    // The callback may be empty, as in a form created without PickDateRange.
    if (OnRangeChange)
        OnRangeChange(GetOrvDate(MonthCalendar1->Date()), GetOrvDate(MonthCalendar1->EndDate()));
}

void PlaceFormAboveControl(TCustomForm* Form, TControl* Control)
{
    const TPoint origin = Control->ClientToScreen(TPoint{0, 0});
    Form->SetLeft(origin.X);
    // A form 200 high over a control at 520 gets its top at 320; over a control at 100 it would be
    // at -100 and is held at 0.
    Form->SetTop(std::max(origin.Y - Form->Height(), 0));
}

bool PickDateRange(TControl* Control, TOrvDate PreviousFrom, TOrvDate PreviousTo,
                   const std::function<void(TOrvDate FromDate, TOrvDate ToDate)>& SetRange)
{
    TPickDateRangeForm Form(nullptr);
    PlaceFormAboveControl(&Form, Control);
    // Must be set before ShowModal, because FormShow already reports the first range.
    Form.OnRangeChange = SetRange;
    if (Form.ShowModal() == mrOk)
        return true;
    // Any result but OK ends here, not just the Cancel button. SetRange is called unchecked and
    // must not be empty.
    SetRange(PreviousFrom, PreviousTo);
    return false;
}
