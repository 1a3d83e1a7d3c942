/*
 * Passes each message to the base calendar first, then calls OnChange if it was a selection-change
 * notification of the control and a handler is set.
 */
#include "CoolCalendar.h"

#include "DateTimePickers.h"
#include "Messages.h"

const TClassInfo& TCoolCalendar::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCoolCalendar>(u"TCoolCalendar", &TOrvMonthCalendar::StaticClassInfo()).Build();
    return Info;
}

void TCoolCalendar::Dispatch(TMessage& Message)
{
    TOrvMonthCalendar::Dispatch(Message);
    if (Message.Msg == CN_NOTIFY && reinterpret_cast<const NMHDR*>(Message.LParam)->code == MCN_SELCHANGE &&
        OnChange)
        OnChange(this);
}
