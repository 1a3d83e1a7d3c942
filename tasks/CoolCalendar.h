// The month calendar of the task editor and the task windows: every change
// of the selected day the user makes is taken and reported by OnChange.
#pragma once

#include "NotifyEvent.h"
#include "OrvCommonControls.h"

class TCoolCalendar : public TOrvMonthCalendar {
public:
    using TOrvMonthCalendar::TOrvMonthCalendar;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TNotifyEvent OnChange;

protected:
    void Dispatch(TMessage& Message) override;
};
