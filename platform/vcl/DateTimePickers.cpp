/*
 * Wraps two native date controls whose state lives in the objects' own fields. Setters change the
 * fields first and then send them to the window if there is one; CreateWnd sends them again to
 * each new window. The user's changes come back as CN_NOTIFY messages, which Dispatch stores in
 * the fields before it calls the event. Options that are window styles are read in CreateParams,
 * so changing one takes a new window.
 */
#include "DateTimePickers.h"

#include "ClassRegistry.h"
#include "Clock.h"
#include "DateUtils.h"
#include "FormatSettings.h"
#include "WinUser.h"

#include <cmath>

const TTypeInfo& TypeInfoDateTimeKind()
{
    // The names stand in the order of the enum's values; a new kind needs its name at the matching
    // place.
    static const TTypeInfo Info = EnumTypeInfo(u"TDateTimeKind", {u"dtkDate", u"dtkTime"});
    return Info;
}

// ---- date-time picker -----------------------------------------------------------------

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TWinControl(AOwner), FDateTime(::Date())
{
    SetBounds(Left(), Top(), 186, 21);
    SetTabStop(true);
}

const TClassInfo& TDateTimePicker::StaticClassInfo()
{
    // The defaults given here equal the initial values of the fields in the class, and the two
    // must change together.
    static const TClassInfo Info =
        TClassInfoBuilder<TDateTimePicker>(u"TDateTimePicker", &TWinControl::StaticClassInfo())
            .Property(u"Checked", TypeInfoBoolean(), &TDateTimePicker::Checked, &TDateTimePicker::SetChecked)
            .Default(true)
            .Property(u"Date", TypeInfoDouble(), &TDateTimePicker::Date, &TDateTimePicker::SetDate)
            .Property(u"Kind", TypeInfoDateTimeKind(), &TDateTimePicker::Kind, &TDateTimePicker::SetKind)
            .Default(dtkDate)
            .Property(u"ShowCheckbox", TypeInfoBoolean(), &TDateTimePicker::ShowCheckbox,
                      &TDateTimePicker::SetShowCheckbox)
            .Default(false)
            .Event(u"OnChange", &TDateTimePicker::OnChange)
            .Build();
    return Info;
}

void TDateTimePicker::SetDateTime(double Value)
{
    // For a date, 45000.75 is stored as 45000; a time keeps its whole value, day included.
    FDateTime = FKind == dtkDate ? std::trunc(Value) : Value;
    SendValue();
}

double TDateTimePicker::Date() const
{
    return std::trunc(FDateTime);
}

void TDateTimePicker::SetDate(double Value)
{
    // Joins the new day to the old fraction: with 45000.75 stored, setting 45010.2 gives 45010.75
    // for kind dtkTime.
    SetDateTime(std::trunc(Value) + (FDateTime - std::trunc(FDateTime)));
}

void TDateTimePicker::SetKind(TDateTimeKind Value)
{
    if (FKind == Value)
        return;
    // The time is dropped for good: going to dtkDate and back to dtkTime leaves midnight. A new
    // window is needed because both its style and its display format depend on the kind.
    FKind = Value;
    if (FKind == dtkDate)
        FDateTime = std::trunc(FDateTime);
    if (HandleAllocated())
        RecreateWnd();
}

void TDateTimePicker::SetShowCheckbox(bool Value)
{
    if (FShowCheckbox == Value)
        return;
    FShowCheckbox = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TDateTimePicker::SetChecked(bool Value)
{
    // Setting the value from code does not call Change; that happens in Dispatch, for changes the
    // control reports.
    FChecked = Value;
    SendValue();
}

void TDateTimePicker::SendValue()
{
    // GDT_NONE is sent only when the check box is shown and clear. Without a check box the date
    // counts as given, whatever FChecked holds. The message carries a pointer to the double
    // itself.
    if (HandleAllocated())
        SendMessageW(Handle(), DTM_SETSYSTEMTIME, static_cast<WPARAM>(FChecked || !FShowCheckbox ? GDT_VALID : GDT_NONE),
                     reinterpret_cast<LPARAM>(&FDateTime));
}

void TDateTimePicker::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    if (FShowCheckbox)
        Params.Style |= DTS_SHOWNONE;
    if (FKind == dtkTime)
        Params.Style |= DTS_TIMEFORMAT;
}

void TDateTimePicker::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeDateTimePick, MakeWindowProcedure()));
}

WideString TDateTimePicker::DisplayFormat() const
{
    // The formats' "/" and ":" stand for the user's separators.
    WideString Format;
    // With "." as the date separator, "dd/MM/yyyy" becomes "dd.MM.yyyy". The format is read when a
    // window is made, so later changes to FormatSettings show only in the next one.
    const WideString& Source = FKind == dtkDate ? FormatSettings.ShortDateFormat : FormatSettings.LongTimeFormat;
    for (std::size_t I = 0; I < Source.size(); ++I) {
        const WideChar C = Source[I];
        if (C == u'/')
            Format += FormatSettings.DateSeparator;
        else if (C == u':')
            Format += FormatSettings.TimeSeparator;
        else if (Source.compare(I, 5, u"AM/PM") == 0 || Source.compare(I, 5, u"am/pm") == 0) {
            // The marker is matched at its first letter, so its own slash never reaches the
            // separator branch. Adding 4 here and 1 in the loop passes its five characters: "h:mm
            // AM/PM" ends in "tt".
            Format += u"tt";
            I += 4;
        } else if (Source.compare(I, 4, u"ampm") == 0 || Source.compare(I, 4, u"AMPM") == 0) {
            Format += u"tt";
            I += 3;
        } else
            Format += C;
    }
    return Format;
}

void TDateTimePicker::CreateWnd()
{
    // The base call makes the window that the messages below need. An empty format is not sent,
    // which leaves the control its own.
    TWinControl::CreateWnd();
    const WideString Format = DisplayFormat();
    if (!Format.empty())
        SendMessageW(Handle(), DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(Format.c_str()));
    SendValue();
}

void TDateTimePicker::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_NOTIFY) {
        const auto* Header = reinterpret_cast<const NMHDR*>(Message.LParam);
        if (Header->code == DTN_DATETIMECHANGE) {
            const auto* Notice = reinterpret_cast<const NMDATETIMECHANGE*>(Message.LParam);
            if (Notice->dwFlags == GDT_NONE) {
                // FDateTime keeps the last date while the box is clear.
                FChecked = false;
            } else {
                FChecked = true;
                FDateTime = FKind == dtkDate ? std::trunc(Notice->st) : Notice->st;
            }
            // The fields are already updated, so an OnChange handler reads the new state.
            Change();
            return;
        }
    }
    TWinControl::Dispatch(Message);
}

void TDateTimePicker::Change()
{
    if (OnChange)
        OnChange(this);
}

// ---- month calendar -------------------------------------------------------------------

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TWinControl(AOwner), FDate(::Date()), FEndDate(FDate)
{
    // FEndDate is initialised from FDate, which works because FDate is declared before it in the
    // class.
    SetBounds(Left(), Top(), 225, 160);
    SetTabStop(true);
}

const TClassInfo& TMonthCalendar::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TMonthCalendar>(u"TMonthCalendar", &TWinControl::StaticClassInfo())
            .Property(u"Date", TypeInfoDouble(), &TMonthCalendar::Date, &TMonthCalendar::SetDate)
            .Property(u"EndDate", TypeInfoDouble(), &TMonthCalendar::EndDate, &TMonthCalendar::SetEndDate)
            .Property(u"MultiSelect", TypeInfoBoolean(), &TMonthCalendar::MultiSelect,
                      &TMonthCalendar::SetMultiSelect)
            .Event(u"OnGetMonthInfo", &TMonthCalendar::OnGetMonthInfo)
            .Build();
    return Info;
}

void TMonthCalendar::SetDate(double Value)
{
    FDate = std::trunc(Value);
    // With a range of 10 to 15, setting 12 gives 12 to 15, while setting 20 gives 20 to 20.
    if (!FMultiSelect || FEndDate < FDate)
        FEndDate = FDate;
    SendSelection();
}

void TMonthCalendar::SetEndDate(double Value)
{
    FEndDate = std::trunc(Value);
    // The mirror of SetDate: with a range of 10 to 15, setting 8 gives 8 to 8.
    if (!FMultiSelect || FDate > FEndDate)
        FDate = FEndDate;
    SendSelection();
}

void TMonthCalendar::SetMultiSelect(bool Value)
{
    if (FMultiSelect == Value)
        return;
    FMultiSelect = Value;
    // The selection shrinks to its first day, whichever way the option is switched.
    FEndDate = FDate;
    RecreateWnd();
}

void TMonthCalendar::SendSelection()
{
    if (!HandleAllocated())
        return;
    // The message has to suit the style the window was created with, which follows the same flag.
    if (FMultiSelect) {
        const double Range[2] = {FDate, FEndDate};
        SendMessageW(Handle(), MCM_SETSELRANGE, 0, reinterpret_cast<LPARAM>(Range));
    } else {
        SendMessageW(Handle(), MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&FDate));
    }
}

void TMonthCalendar::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    if (FMultiSelect)
        Params.Style |= MCS_MULTISELECT;
}

void TMonthCalendar::CreateWindowHandle(const TCreateParams& Params)
{
    SetWindowHandle(WidgetSet().CreateWindow(Params, NativeMonthCal, MakeWindowProcedure()));
}

void TMonthCalendar::CreateWnd()
{
    TWinControl::CreateWnd();
    // The selection goes first because it can change which months are shown, and UpdateBoldDays
    // asks for exactly those.
    SendSelection();
    UpdateBoldDays();
}

void TMonthCalendar::UpdateBoldDays()
{
    if (!HandleAllocated())
        return;
    double Range[2] = {0, 0};
    const int Months = static_cast<int>(
        SendMessageW(Handle(), MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(Range)));
    if (Months <= 0)
        return;
    // Starts with no bold days, so without a handler the old marks are cleared. The request points
    // into this vector, which must keep its size until the last message is sent.
    std::vector<TMonthDayState> States(static_cast<std::size_t>(Months), 0);
    NMDAYSTATE Request;
    Request.nmhdr.hwndFrom = Handle();
    Request.nmhdr.code = MCN_GETDAYSTATE;
    Request.stStart = Range[0];
    Request.cDayState = Months;
    Request.prgDayState = States.data();
    // Sends the same notification the native control uses, so one branch of Dispatch fills the
    // states for both.
    SendNotify(Request.nmhdr);
    SendMessageW(Handle(), MCM_SETDAYSTATE, static_cast<WPARAM>(Months), reinterpret_cast<LPARAM>(States.data()));
}

void TMonthCalendar::Dispatch(TMessage& Message)
{
    if (Message.Msg == CN_NOTIFY) {
        const auto* Header = reinterpret_cast<const NMHDR*>(Message.LParam);
        if (Header->code == MCN_GETDAYSTATE) {
            auto* Request = reinterpret_cast<NMDAYSTATE*>(Message.LParam);
            if (OnGetMonthInfo) {
                Word Year = 0;
                Word Month = 0;
                Word Day = 0;
                DecodeDate(Request->stStart, Year, Month, Day);
                for (int I = 0; I < Request->cDayState; ++I) {
                    // Carries the month over the year's end: from November 2024, I = 1 gives 11 /
                    // 12 = 0 and month 12, and I = 2 gives 12 / 12 = 1 and month 1, January 2025.
                    const double First = EncodeDate(static_cast<Word>(Year + (Month - 1 + I) / 12),
                                                    static_cast<Word>((Month - 1 + I) % 12 + 1), 1);
                    // The state is passed by reference, so the handler sets bits directly in the
                    // requester's array.
                    OnGetMonthInfo(this, First, Request->prgDayState[I]);
                }
            }
            return;
        }
        if (Header->code == MCN_SELCHANGE) {
            if (FMultiSelect) {
                double Range[2] = {FDate, FEndDate};
                // The new selection is read back from the control. Range starts with the current
                // dates, which remain if the message writes nothing.
                SendMessageW(Handle(), MCM_GETSELRANGE, 0, reinterpret_cast<LPARAM>(Range));
                FDate = Range[0];
                FEndDate = Range[1];
            } else {
                SendMessageW(Handle(), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&FDate));
                FEndDate = FDate;
            }
            // Comes after both dates are stored, so a click handler sees the new selection.
            Click();
            return;
        }
    }
    TWinControl::Dispatch(Message);
}

void RegisterDateTimePickerClasses()
{
    RegisterClasses({&TDateTimePicker::StaticClassInfo(), &TMonthCalendar::StaticClassInfo()});
}
