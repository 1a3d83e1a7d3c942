// The date controls: the date-time picker (a date edit with a drop-down
// calendar, optionally with a check box that says whether a date is given)
// and the month calendar, over the widget set's native controls.
//
// Invariants:
//  - The picker's date, kind and Checked are its own fields: a new window
//    is made showing them, so they survive RecreateWnd; the user's changes
//    reach the fields through DTN_DATETIMECHANGE.
//  - A date of kind dtkDate has no time part.
#pragma once

#include "CommCtrl.h"
#include "Controls.h"

#include <set>

inline constexpr WideStringView NativeDateTimePick = u"SysDateTimePick32";
inline constexpr WideStringView NativeMonthCal = u"SysMonthCal32";
// Picker styles: a check box before the date; a time instead of a date.
inline constexpr DWORD DTS_SHOWNONE = 0x0002;
inline constexpr DWORD DTS_TIMEFORMAT = 0x0009;
// DTM_GETSYSTEMTIME(0, TDateTime*): GDT_VALID with the value, or GDT_NONE
// when the check box is clear. DTM_SETSYSTEMTIME(GDT_VALID or GDT_NONE,
// const TDateTime*).
inline constexpr Cardinal DTM_GETSYSTEMTIME = 0x1001;
inline constexpr Cardinal DTM_SETSYSTEMTIME = 0x1002;
// DTM_SETFORMATW(0, const WideChar*): the picture the value is shown in:
// d, dd, M, MM, yy, yyyy, h, hh, H, HH, m, mm, s, ss, tt (AM or PM), other
// characters as they are.
inline constexpr Cardinal DTM_SETFORMATW = 0x1032;
inline constexpr LRESULT GDT_ERROR = -1;
inline constexpr LRESULT GDT_VALID = 0;
inline constexpr LRESULT GDT_NONE = 1;
inline constexpr int DTN_DATETIMECHANGE = -759;
struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags = GDT_VALID; // GDT_NONE: the check box was cleared
    double st = 0;
};
// MCM_GETCURSEL(0, TDateTime*), MCM_SETCURSEL(0, const TDateTime*);
// MCM_SETDAYSTATE(Count, const TMonthDayState*): the bold days of Count
// months from the first one shown; MCM_GETMONTHRANGE(GMR_DAYSTATE,
// TDateTime[2]): the first and last day of the months shown; answers their count.
// A calendar of style MCS_MULTISELECT selects a range of days: a click
// starts it, a shift-click or shift with the arrow keys extends it.
// MCM_GETSELRANGE(0, TDateTime[2]), MCM_SETSELRANGE(0, const TDateTime[2]):
// its first and last day.
inline constexpr DWORD MCS_MULTISELECT = 0x0002;
inline constexpr Cardinal MCM_GETSELRANGE = 0x1005;
inline constexpr Cardinal MCM_SETSELRANGE = 0x1006;
inline constexpr Cardinal MCM_GETCURSEL = 0x1001;
inline constexpr Cardinal MCM_SETCURSEL = 0x1002;
inline constexpr Cardinal MCM_SETDAYSTATE = 0x1008;
inline constexpr Cardinal MCM_GETMONTHRANGE = 0x1007;
inline constexpr WPARAM GMR_DAYSTATE = 1;
inline constexpr int MCN_SELCHANGE = -749;
inline constexpr int MCN_GETDAYSTATE = -747;
// One month's bold days: bit d-1 for day d.
using TMonthDayState = std::uint32_t;
struct NMDAYSTATE {
    NMHDR nmhdr;
    double stStart = 0; // the first day of the first month
    int cDayState = 0;
    TMonthDayState* prgDayState = nullptr;
};

enum TDateTimeKind { dtkDate, dtkTime };
const TTypeInfo& TypeInfoDateTimeKind();

class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    double DateTime() const { return FDateTime; }
    void SetDateTime(double Value);
    // The whole days of DateTime; setting keeps the time.
    double Date() const;
    void SetDate(double Value);
    TDateTimeKind Kind() const { return FKind; }
    void SetKind(TDateTimeKind Value);
    bool ShowCheckbox() const { return FShowCheckbox; }
    void SetShowCheckbox(bool Value);
    // Whether the check box is set (a date is given); true without one.
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    bool NativePaint() const override { return true; }
    void Dispatch(TMessage& Message) override;
    virtual void Change();

private:
    void SendValue();
    // The user's short date or long time format as the window's picture.
    WideString DisplayFormat() const;

    double FDateTime = 0;
    TDateTimeKind FKind = dtkDate;
    bool FShowCheckbox = false;
    bool FChecked = true;
};

class TMonthCalendar : public TWinControl {
public:
    explicit TMonthCalendar(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Whole days: the time part is cut off. With MultiSelect, Date is the
    // first day of the range and EndDate its last; without, they are one day.
    double Date() const { return FDate; }
    void SetDate(double Value);
    double EndDate() const { return FEndDate; }
    // Moves Date back when the range would end before it starts.
    void SetEndDate(double Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    // Marks days bold: asked for the months shown (first day of the first
    // month, count), it sets bit d-1 of a month's state for bold day d.
    using TGetMonthInfoEvent = std::function<void(TObject* Sender, double FirstOfMonth, TMonthDayState& State)>;
    TGetMonthInfoEvent OnGetMonthInfo;
    // Asks the bold days of the months shown again.
    void UpdateBoldDays();

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    bool NativePaint() const override { return true; }
    void Dispatch(TMessage& Message) override;

private:
    void SendSelection();

    double FDate = 0;
    double FEndDate = 0;
    bool FMultiSelect = false;
};

void RegisterDateTimePickerClasses();
