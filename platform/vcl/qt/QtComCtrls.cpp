// The native common controls on Qt: the progress bar, the date-time
// picker and the month calendar.
#include "ComCtrls.h"
#include "DateTimePickers.h"
#include "Locales.h"
#include "QtWidgetSet.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QInputEvent>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>

// Builds Qt widgets that are driven by window messages. A create function makes the widget, and a
// message function casts it back to its type and returns false for a widget or message it does not
// know, so the caller can try another handler. What the user changes travels the other way, from
// Qt signals through SendNotify. Dates cross in both directions as doubles that count days from
// DayZero. Date messages run with the widget's signals blocked, so a value set by the program is
// not reported back as the user's change.
QWidget* QtCreateProgressBar(QWidget* Parent)
{
    auto* Bar = new QProgressBar(Parent);
    Bar->setTextVisible(false);
    Bar->setRange(0, 100);
    Bar->setValue(0);
    return Bar;
}

bool QtProgressBarMessage(QWidget* Widget, TMessage& Message)
{
    auto* Bar = qobject_cast<QProgressBar*>(Widget);
    if (Bar == nullptr)
        return false;
    switch (Message.Msg) {
    case PBM_SETRANGE32: {
        // An empty range is an empty bar, not Qt's busy indicator.
        const int Min = static_cast<int>(Message.WParam);
        const int Max = static_cast<int>(Message.LParam);
        // For example 5 to 5, or 5 to 2, becomes 5 to 6.
        Bar->setRange(Min, Max > Min ? Max : Min + 1);
        return true;
    }
    case PBM_SETPOS: {
        // Read before the change, as the message answers with the old position. QProgressBar
        // ignores a value outside its range: with 0 to 100, a position of 150 leaves the bar where
        // it was.
        const int Previous = Bar->value();
        Bar->setValue(static_cast<int>(Message.WParam));
        Message.Result = static_cast<LRESULT>(Previous);
        return true;
    }
    case PBM_GETPOS: Message.Result = static_cast<LRESULT>(Bar->value()); return true;
    default: return false;
    }
}

// ---- date controls ---------------------------------------------------------------------

namespace {

// Day 0 of the date values: whole days count from here and the fraction is the time of day, so
// 45000.75 is 15 March 2023 at 18:00.
const QDate DayZero(1899, 12, 30);

QDateTime ToQDateTime(double Value)
{
    const double Days = std::floor(Value);
    // Rounded rather than cut off, since many times have no exact binary fraction: 23.5 / 24 gives
    // 84600000 ms, which is 23:30.
    const auto Ms = static_cast<qint64>(std::llround((Value - Days) * 86400000.0));
    return QDateTime(DayZero.addDays(static_cast<qint64>(Days)), QTime(0, 0)).addMSecs(Ms);
}

double FromQDateTime(const QDateTime& Value)
{
    return static_cast<double>(DayZero.daysTo(Value.date())) + Value.time().msecsSinceStartOfDay() / 86400000.0;
}

// The user's locale's first day of the week: calendars start their weeks on
// it (Sunday in the United States, Monday in much of Europe).
Qt::DayOfWeek FirstDayOfWeek()
{
    // Without a matching locale the fallback 6 becomes 7, Qt's Sunday; a table entry of 0 becomes
    // 1, Monday.
    const TLocaleData* Locale = FindLocale(GetUserDefaultLCID());
    // The table counts from Monday (0) to Sunday (6), Qt from Monday (1).
    return static_cast<Qt::DayOfWeek>((Locale != nullptr ? Locale->FirstDayOfWeek : 6) + 1);
}

// The picker: an optional check box (is a date given?) and the date edit.
class TQtDatePicker final : public QWidget {
public:
    TQtDatePicker(QWidget* Parent, bool ShowNone, bool TimeFormat) : QWidget(Parent)
    {
        auto* Layout = new QHBoxLayout(this);
        Layout->setContentsMargins(0, 0, 0, 0);
        Layout->setSpacing(2);
        if (ShowNone) {
            Check = new QCheckBox(this);
            // Ticked before the handler below is connected: that handler uses Edit, which is still
            // null here.
            Check->setChecked(true);
            Layout->addWidget(Check);
            QObject::connect(Check, &QCheckBox::toggled, [this](bool On) {
                Edit->setEnabled(On);
                Notify(On ? GDT_VALID : GDT_NONE);
            });
        }
        Edit = new QDateTimeEdit(this);
        Edit->setDisplayFormat(TimeFormat ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd/MM/yyyy"));
        Edit->setCalendarPopup(!TimeFormat);
        // calendarWidget() gives null unless the calendar popup is on and the format shows a date,
        // so both are set first.
        if (!TimeFormat)
            Edit->calendarWidget()->setFirstDayOfWeek(FirstDayOfWeek());
        Layout->addWidget(Edit, 1);
        QObject::connect(Edit, &QDateTimeEdit::dateTimeChanged, [this] { Notify(GDT_VALID); });
    }

    // Reports the edit's date even with GDT_NONE, so the receiver has to look at dwFlags before it
    // uses st.
    void Notify(LRESULT Flags)
    {
        NMDATETIMECHANGE Change;
        Change.nmhdr.hwndFrom = reinterpret_cast<HWND>(static_cast<QWidget*>(this));
        Change.nmhdr.code = DTN_DATETIMECHANGE;
        Change.dwFlags = static_cast<DWORD>(Flags);
        Change.st = FromQDateTime(Edit->dateTime());
        SendNotify(Change.nmhdr);
    }

    QCheckBox* Check = nullptr;
    QDateTimeEdit* Edit = nullptr;
};

class TQtMonthCalendar final : public QCalendarWidget {
public:
    // Starts with a range of one day, the widget's selected date. No bold days are asked for here;
    // that waits for the first change of page.
    TQtMonthCalendar(QWidget* Parent, bool MultiSelect) : QCalendarWidget(Parent), Multi(MultiSelect)
    {
        setGridVisible(false);
        setFirstDayOfWeek(FirstDayOfWeek());
        First = Last = Anchor = selectedDate();
        QObject::connect(this, &QCalendarWidget::currentPageChanged, [this] { AskBoldDays(); });
        QObject::connect(this, &QCalendarWidget::selectionChanged, [this] {
            // The range is updated before the notification goes out, so a receiver that answers it
            // with MCM_GETSELRANGE reads the new range.
            if (Multi)
                Select(selectedDate(), Extending);
            NMHDR Header;
            Header.hwndFrom = reinterpret_cast<HWND>(static_cast<QWidget*>(this));
            Header.code = MCN_SELCHANGE;
            SendNotify(Header);
        });
        // Whether the selection the user is making extends the range: the
        // shift key of the click or key press that makes it.
        if (Multi)
            for (QWidget* Part : findChildren<QWidget*>())
                Part->installEventFilter(this);
    }

    QDate FirstShown() const { return QDate(yearShown(), monthShown(), 1); }

    // Reads the first entry only, so States must hold at least one. The month on show is kept with
    // the bits, as they mean nothing without it.
    void SetBoldDays(const TMonthDayState* States)
    {
        BoldMonth = FirstShown();
        BoldDays = States[0];
        ApplyFormats();
    }

    // The native calendar asks its control for the bold days of a new month.
    void AskBoldDays()
    {
        // Starts at 0, so a receiver that fills in nothing gets a month without bold days. The
        // request points at this local variable, so the answer must be written before SendNotify
        // returns.
        TMonthDayState State = 0;
        NMDAYSTATE Request;
        Request.nmhdr.hwndFrom = reinterpret_cast<HWND>(static_cast<QWidget*>(this));
        Request.nmhdr.code = MCN_GETDAYSTATE;
        Request.stStart = FromQDateTime(QDateTime(FirstShown(), QTime(0, 0)));
        Request.cDayState = 1;
        Request.prgDayState = &State;
        SendNotify(Request.nmhdr);
        SetBoldDays(&State);
    }

    // Call with the calendar's signals blocked, as QtDateControlMessage does. Otherwise
    // setSelectedDate could emit selectionChanged, whose handler calls Select and may shrink the
    // new range to one day.
    void SetRange(QDate From, QDate To)
    {
        Anchor = First = std::min(From, To);
        Last = std::max(From, To);
        setSelectedDate(First);
        ApplyFormats();
    }

    const bool Multi;
    QDate First;
    QDate Last;

protected:
    // Only notes the shift key, before the widget handles the event and Select reads it. The event
    // then goes on to QCalendarWidget, which has a filter of its own.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::KeyPress)
            Extending = (static_cast<QInputEvent*>(Event)->modifiers() & Qt::ShiftModifier) != 0;
        return QCalendarWidget::eventFilter(Watched, Event);
    }

private:
    // The anchor is the fixed end of the range. With the anchor on the 10th, extending to the 13th
    // gives 10 to 13, and extending next to the 7th gives 7 to 10.
    void Select(QDate Day, bool Extend)
    {
        if (!Extend)
            Anchor = Day;
        First = std::min(Anchor, Day);
        Last = std::max(Anchor, Day);
        ApplyFormats();
    }

    // The bold days of the month shown, and the range in the selection's colours.
    void ApplyFormats()
    {
        // A null date clears the formats of all dates, so nothing stays from an earlier range or
        // month.
        setDateTextFormat(QDate(), QTextCharFormat());
        if (BoldMonth.isValid()) {
            QTextCharFormat Bold;
            Bold.setFontWeight(QFont::Bold);
            // Bit 0 is day 1: a state of 5 makes the 1st and the 3rd bold.
            for (int Day = 1; Day <= BoldMonth.daysInMonth(); ++Day)
                if (BoldDays & (1u << (Day - 1)))
                    setDateTextFormat(BoldMonth.addDays(Day - 1), Bold);
        }
        // A single day needs no colouring here, as the widget marks its selected date itself.
        if (!Multi || First == Last)
            return;
        for (QDate Day = First; Day <= Last; Day = Day.addDays(1)) {
            // Starts from the format the day already has, so a bold day stays bold inside the
            // range. This is why the bold days are set first.
            QTextCharFormat Format = dateTextFormat(Day);
            Format.setBackground(palette().highlight());
            Format.setForeground(palette().highlightedText());
            setDateTextFormat(Day, Format);
        }
    }

    QDate Anchor;
    bool Extending = false;
    // Invalid until the first bold days arrive; ApplyFormats skips them until then.
    QDate BoldMonth;
    TMonthDayState BoldDays = 0;
};

} // namespace

QWidget* QtCreateDateControl(const TCreateParams& Params, WideStringView NativeClass, QWidget* Parent)
{
    // The time format needs all bits of DTS_TIMEFORMAT, so a style that shares only some of them
    // still makes a date picker.
    if (NativeClass == NativeDateTimePick)
        return new TQtDatePicker(Parent, (Params.Style & DTS_SHOWNONE) != 0,
                                 (Params.Style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT);
    if (NativeClass == NativeMonthCal)
        return new TQtMonthCalendar(Parent, (Params.Style & MCS_MULTISELECT) != 0);
    return nullptr;
}

bool QtDateControlMessage(QWidget* Widget, TMessage& Message)
{
    // These classes have no Q_OBJECT macro, so qobject_cast could not tell them from their Qt
    // bases.
    if (auto* Picker = dynamic_cast<TQtDatePicker*>(Widget)) {
        const QSignalBlocker QuietEdit(Picker->Edit);
        // Check is null in a picker without a check box; QSignalBlocker accepts that.
        const QSignalBlocker QuietCheck(Picker->Check);
        switch (Message.Msg) {
        case DTM_GETSYSTEMTIME:
            *reinterpret_cast<double*>(Message.LParam) = FromQDateTime(Picker->Edit->dateTime());
            Message.Result = Picker->Check != nullptr && !Picker->Check->isChecked() ? GDT_NONE : GDT_VALID;
            return true;
        case DTM_SETFORMATW: {
            QString Format = Q(reinterpret_cast<const WideChar*>(Message.LParam));
            // Qt writes the AM/PM mark as AP, and with it in the format reads h as the 12-hour
            // clock.
            Format.replace(QStringLiteral("tt"), QStringLiteral("AP"));
            Picker->Edit->setDisplayFormat(Format);
            Message.Result = 1;
            return true;
        }
        case DTM_SETSYSTEMTIME: {
            const bool Valid = static_cast<LRESULT>(Message.WParam) == GDT_VALID;
            if (Picker->Check != nullptr) {
                Picker->Check->setChecked(Valid);
                // Done by hand because the blocked toggled signal does not reach the handler that
                // normally does it.
                Picker->Edit->setEnabled(Valid);
            }
            if (Message.LParam != 0)
                Picker->Edit->setDateTime(ToQDateTime(*reinterpret_cast<const double*>(Message.LParam)));
            Message.Result = 1;
            return true;
        }
        default: return false;
        }
    }
    if (auto* Calendar = dynamic_cast<TQtMonthCalendar*>(Widget)) {
        const QSignalBlocker Quiet(Calendar);
        switch (Message.Msg) {
        case MCM_GETCURSEL:
            *reinterpret_cast<double*>(Message.LParam) = FromQDateTime(QDateTime(Calendar->selectedDate(), QTime(0, 0)));
            Message.Result = 1;
            return true;
        case MCM_SETCURSEL:
            Calendar->setSelectedDate(ToQDateTime(*reinterpret_cast<const double*>(Message.LParam)).date());
            Message.Result = 1;
            return true;
        case MCM_GETSELRANGE: {
            auto* Range = reinterpret_cast<double*>(Message.LParam);
            // A single-selection calendar answers with its selected date as both ends and a result
            // of 0.
            const QDate From = Calendar->Multi ? Calendar->First : Calendar->selectedDate();
            const QDate To = Calendar->Multi ? Calendar->Last : Calendar->selectedDate();
            Range[0] = FromQDateTime(QDateTime(From, QTime(0, 0)));
            Range[1] = FromQDateTime(QDateTime(To, QTime(0, 0)));
            Message.Result = Calendar->Multi ? 1 : 0;
            return true;
        }
        case MCM_SETSELRANGE: {
            const auto* Range = reinterpret_cast<const double*>(Message.LParam);
            if (!Calendar->Multi) {
                // Refused, yet handled: the result says no, and returning true ends the search for
                // a handler.
                Message.Result = 0;
                return true;
            }
            Calendar->SetRange(ToQDateTime(Range[0]).date(), ToQDateTime(Range[1]).date());
            Message.Result = 1;
            return true;
        }
        case MCM_GETMONTHRANGE: {
            auto* Range = reinterpret_cast<double*>(Message.LParam);
            const QDate First = Calendar->FirstShown();
            Range[0] = FromQDateTime(QDateTime(First, QTime(0, 0)));
            // For March 2023 this is 1 March plus 30 days, so the answer is 44986 to 45016.
            Range[1] = FromQDateTime(QDateTime(First.addDays(First.daysInMonth() - 1), QTime(0, 0)));
            Message.Result = 1;
            return true;
        }
        case MCM_SETDAYSTATE:
            if (Message.WParam >= 1)
                Calendar->SetBoldDays(reinterpret_cast<const TMonthDayState*>(Message.LParam));
            Message.Result = 1;
            return true;
        default: return false;
        }
    }
    return false;
}
