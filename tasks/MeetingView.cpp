/*
 * Lays timed appointments out as memos over a 24-row grid and turns mouse points back into days,
 * times and appointments. Table events, channel notices and changes of the date range go through
 * Reload, which synchronises FAppts and then calls LayoutView; changes of looks alone call
 * LayoutView directly. Clicks on the grid and on the memos reach the same two view methods in grid
 * coordinates, where DayAt, TimeAt and FindApptAt resolve them. FBusy keeps Reload and Resize from
 * re-entering while the list is being synchronised or torn down.
 */
#include "MeetingView.h"

#include "Clock.h"
#include "DateTimeText.h"
#include "IntegerText.h"
#include "FormatSettings.h"
#include "Messages.h"
#include "OrvCoreContactTable.h"
#include "OrvLinkedTable.h"
#include "OrvStdCtrls.h"
#include "OrvSystem.h"
#include "ZelConnection.h"

#include <algorithm>
#include <cmath>

ORV_RESOURCESTRING(MeetingView, SStartsAt, "Starts at ");
ORV_RESOURCESTRING(MeetingView, SEndsAt, "Ends at ");
ORV_RESOURCESTRING(MeetingView, SNoFormat, "No Format Specified.");
ORV_RESOURCESTRING(MeetingView, SOutsideRange, "Internal Error: Appt found outside of day range.");

namespace {

constexpr int DayPanelHeight = 18;
constexpr int HourColumnWidth = 43;
constexpr int MinMemoHeight = 13;
constexpr int ScrollBarRoom = 20;
// The view opens at about 8 in the morning.
constexpr int FirstHourShown = 8;
// A hint still shows this long after an appointment's end.
constexpr int HintSlackMinutes = 10;
constexpr int HintPauseMs = 10000;
// A double, so that dividing whole minutes by it keeps the fraction.
constexpr double DayInMinutes = 1440;

// The end as a fraction of the start day. It passes 1 when the appointment runs over midnight:
// 23:30 plus 60 minutes gives 1470 / 1440, about 1.02.
double EndOf(const TTaskInfo& Info)
{
    return Info.WhenTime + Info.ApptLength / DayInMinutes;
}

// The grid and the memos take the mouse for the view, which maps their
// points to days and times.
class TMeetingGrid : public TOrvDrawGrid {
public:
    TMeetingGrid(TComponent* AOwner, TMeetingView* View) : TOrvDrawGrid(AOwner), FView(View) {}

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        // The view handles the press first; then TControl's handler is called directly, passing
        // over the grid's own.
        if (Button == mbLeft)
            FView->GridClick(X, Y);
        TControl::MouseDown(Button, Shift, X, Y);
    }
    void MouseMove(TShiftState Shift, int X, int Y) override { TControl::MouseMove(Shift, X, Y); }
    void Dispatch(TMessage& Message) override
    {
        // A double click ends here and is not passed on to the grid. The message packs the point
        // in LParam, relative to the grid.
        if (Message.Msg == WM_LBUTTONDBLCLK) {
            FView->GridDoubleClick(LParamX(Message.LParam), LParamY(Message.LParam));
            return;
        }
        TOrvDrawGrid::Dispatch(Message);
    }

private:
    TMeetingView* FView;
};

// Stands on the grid as its child, so adding its own Left and Top to a mouse point gives the grid
// point: a press 5 pixels down in a memo at 153 is reported as 158. Without that, a click on a
// memo would be read as a time just after midnight.
class TApptMemo : public TOrvMemo {
public:
    TApptMemo(TComponent* AOwner, TMeetingView* View) : TOrvMemo(AOwner), FView(View) {}

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        if (Button == mbLeft)
            FView->GridClick(Left() + X, Top() + Y);
        TControl::MouseDown(Button, Shift, X, Y);
    }
    void Dispatch(TMessage& Message) override
    {
        // The same shift to grid coordinates as for a single press, and the memo itself never sees
        // the double click.
        if (Message.Msg == WM_LBUTTONDBLCLK) {
            FView->GridDoubleClick(Left() + LParamX(Message.LParam), Top() + LParamY(Message.LParam));
            return;
        }
        TOrvMemo::Dispatch(Message);
    }

private:
    TMeetingView* FView;
};

} // namespace

// Integer division drops the remainder, so the columns never overrun the grid: width 346 with an
// hour column of 43 and 3 days gives 300 / 3 = 100. A day count below 1 is taken as 1 to avoid
// dividing by zero.
int MeetingDayWidth(int GridWidth, int HourColumnWidth, int NumDays)
{
    return (GridWidth - HourColumnWidth - 3) / std::max(NumDays, 1);
}

// Each column and row takes one pixel more than its size for the grid line, hence the + 1 in every
// step. With an hour column of 43, day width 100 and hour height 16, a two-hour appointment at
// 9:00 on the second day stands at left 43 + 101 + 1 = 145, top 9 * 17 = 153, and is 34 high.
TRect ApptMemoBounds(int HourColumnWidth, int DayWidth, int HourHeight, int DayOffset, double WhenTime,
                     int LengthMinutes)
{
    const int left = HourColumnWidth + (DayWidth + 1) * DayOffset + 1;
    const int top = static_cast<int>(std::lround(WhenTime * 24 * (HourHeight + 1)));
    // Short appointments are raised to the minimum: 30 minutes give 8.5 pixels, which become 13.
    const int height =
        std::max(MinMemoHeight, static_cast<int>(std::lround(LengthMinutes / 60.0 * (HourHeight + 1))));
    return Bounds(left, top, DayWidth, height);
}

void HourCaption(int Row, WideString& Hour, WideString& Suffix)
{
    // Shifting by 11 before the modulo makes rows 0 and 12 read 12 instead of 0: (0 + 11) % 12 + 1
    // = 12, while row 13 gives 24 % 12 + 1 = 1.
    Hour = IntToStr((Row + 11) % 12 + 1);
    Suffix = Row < 12 ? u" AM" : u" PM";
}

WideString ApptMemoText(const TTaskInfo& Info)
{
    const double end = EndOf(Info);
    // Adding an end of 1 or more to the start date carries into the next day by itself. An end
    // exactly at midnight counts as the next day too.
    const WideString endText = end >= 1 ? DateTimeToStr(Info.WhenDate + end) : TimeToStr(end);
    return Info.TaskDesc + u"\r\n" + Info.FileAs + u"\r\n" + WideLoadResString(&SStartsAt) +
           TimeToStr(Info.WhenTime) + u"\r\n" + WideLoadResString(&SEndsAt) + endText;
}

// Both ends of the span are inclusive, so where one appointment ends as the next begins, both
// match and Last decides between them. Only the start day is compared: the part of an appointment
// after midnight is not found on the following day.
int FindApptAt(const TApptItemList& List, TOrvDate Day, double Time, int SlackMinutes, bool Last)
{
    int found = -1;
    for (int i = 0; i < List.Count(); ++i) {
        const TTaskInfo& info = List.GetItem(i)->Info;
        // A negative time marks an appointment without a time of day, which has no place on the
        // grid.
        if (info.WhenDate != Day || info.WhenTime < 0)
            continue;
        if (info.WhenTime <= Time && Time <= EndOf(info) + SlackMinutes / DayInMinutes) {
            found = i;
            if (!Last)
                break;
        }
    }
    return found;
}

double SnapToHalfHour(double Time)
{
    // Whole minutes first, so that a quarter past is exactly half a step.
    const double minutes = std::round(Time * DayInMinutes);
    // nearbyint sends ties to the even step in the default rounding mode: 10:15 is 615 / 30 = 20.5
    // and goes to 20, which is 10:00, while 10:45 is 21.5 and goes to 22, which is 11:00. Late
    // times can reach 1.0, the midnight that ends the day.
    return std::nearbyint(minutes / 30) / 48;
}

TMeetingView::TMeetingView(TComponent* AOwner) : TOrvCustomPanel(AOwner)
{
    FFirstDate = GetOrvDate(Date());
    SetBevelOuter(bvNone);
    // This can already call Resize, which is why Resize checks that FGrid exists.
    SetBounds(0, 0, 300, 300);

    FDayPanel = new TOrvPanel(this);
    FDayPanel->SetParent(this);
    FDayPanel->SetBevelOuter(bvNone);
    FDayPanel->SetHeight(DayPanelHeight);
    FDayPanel->SetAlign(alTop);

    FScrollBox = new TOrvScrollBox(this);
    FScrollBox->SetParent(this);
    FScrollBox->SetAlign(alClient);
    FScrollBox->SetShowHint(true);

    FGrid = new TMeetingGrid(this, this);
    FGrid->SetParent(FScrollBox);
    FGrid->SetColCount(FNumDays + 1);
    FGrid->SetRowCount(24);
    // The hour column is an ordinary column 0 painted by DrawCell, not a fixed one. Days therefore
    // start at column 1.
    FGrid->SetFixedCols(0);
    FGrid->SetFixedRows(0);
    FGrid->SetDefaultColWidth(HourColumnWidth);
    // The grid is always given its full height, and the scroll box around it does the scrolling.
    FGrid->SetScrollBars(ssNone);
    FGrid->SetShowHint(true);
    FGrid->OnDrawCell = [this](TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State) {
        DrawCell(Sender, ACol, ARow, Rect, State);
    };
    FGrid->OnMouseMove = [this](TObject*, TShiftState Shift, int X, int Y) { GridMouseMove(Shift, X, Y); };

    // Two sources lead to the same reload: the link reports changes of the contact table, and the
    // notifier reports changes sent over the task channel.
    FLink = new TOrvTableLink(this);
    FLink->OnActiveChange = [this](TObject* Sender) { DataChanged(Sender); };
    FLink->OnDataChange = [this](TObject* Sender) { DataChanged(Sender); };
    FNotifier = new TZelDataChangeNotifier(this);
    FNotifier->SetZelChannel(scTask);
    FNotifier->OnDataChange = [this](TObject* Sender) { DataChanged(Sender); };
}

TMeetingView::~TMeetingView() = default;

void TMeetingView::BeforeDestruction()
{
    // The memos are owned by the items and stand on the grid: they go
    // before the view's children do.
    FBusy = true;
    FAppts.Clear();
    TOrvCustomPanel::BeforeDestruction();
}

const TClassInfo& TMeetingView::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TMeetingView>(u"TMeetingView", &TOrvCustomPanel::StaticClassInfo()).Build();
    return Info;
}

// The notifier listens through the table's connection, so both must change together; a null table
// takes both away and the reload then empties the view.
void TMeetingView::SetContactTable(TOrvCoreContactTable* Value)
{
    FContactTable = Value;
    FLink->SetOrvTable(Value);
    FNotifier->SetZelConnection(Value != nullptr ? Value->GetConnection() : nullptr);
    Reload();
}

// Counts below 1 are ignored. DayAt relies on this, since its clamp needs an upper bound that is
// not below 0.
void TMeetingView::SetNumDays(int Value)
{
    if (Value < 1 || Value == FNumDays)
        return;
    FNumDays = Value;
    Reload();
}

void TMeetingView::SetFirstDate(TOrvDate Value)
{
    if (Value == FFirstDate)
        return;
    FFirstDate = Value;
    Reload();
}

// Only captions and hints depend on the format, so the appointments need not be read again.
void TMeetingView::SetDateFormatType(TDateFormatType Value)
{
    if (Value == FDateFormatType)
        return;
    FDateFormatType = Value;
    LayoutView();
}

void TMeetingView::SetCustomDateFormat(const WideString& Value)
{
    if (Value == FCustomDateFormat)
        return;
    FCustomDateFormat = Value;
    LayoutView();
}

void TMeetingView::SetShowDayPanel(bool Value)
{
    if (Value == FShowDayPanel)
        return;
    FShowDayPanel = Value;
    LayoutView();
}

void TMeetingView::SetHourHeight(int Value)
{
    if (Value == FHourHeight)
        return;
    FHourHeight = Value;
    LayoutView();
}

void TMeetingView::DataChanged(TObject*)
{
    Reload();
}

// Reload does nothing while the form is being read in, so properties set during that time take
// effect through this call.
void TMeetingView::Loaded()
{
    TOrvCustomPanel::Loaded();
    Reload();
}

void TMeetingView::Resize()
{
    TOrvCustomPanel::Resize();
    if (FGrid != nullptr && !FBusy)
        LayoutView();
}

// Calls that arrive while the list is being synchronised are dropped, not queued. The flag is
// lowered on failure as well, or the view would ignore every later change.
void TMeetingView::Reload()
{
    if ((ComponentState() & csLoading) || FBusy)
        return;
    FBusy = true;
    try {
        if (FContactTable != nullptr && FContactTable->Active())
            SyncMtgList(FContactTable->GetConnection(), FAppts, FFirstDate, FNumDays);
        else
            FAppts.Clear();
    } catch (...) {
        FBusy = false;
        throw;
    }
    // Lowered before the layout, so that an exception thrown there does not leave the view busy.
    FBusy = false;
    LayoutView();
}

int TMeetingView::DayWidth() const
{
    return MeetingDayWidth(FGrid->Width(), FGrid->ColWidths(0), FNumDays);
}

// Can be called repeatedly: labels and memos are reused and only moved. The order matters, since
// the grid needs its new width before DayWidth reads it, and the columns, labels and memos all
// take their places from that one value.
void TMeetingView::LayoutView()
{
    FDayPanel->SetVisible(FShowDayPanel);
    FGrid->SetColCount(FNumDays + 1);
    FGrid->SetDefaultRowHeight(FHourHeight);
    // The scroll box's client is known only once it is shown: the view's
    // width less the vertical bar's room stands for it.
    FGrid->SetBounds(0, 0, std::max(ClientWidth() - ScrollBarRoom, HourColumnWidth + FNumDays),
                     (FHourHeight + 1) * 24);
    const int dayWidth = DayWidth();
    for (int day = 1; day <= FNumDays; ++day)
        FGrid->SetColWidths(day, dayWidth);
    // Set anew by each layout, so a reload or a resize returns to this position as well; at the
    // default height it is 8 * 17 = 136.
    FScrollBox->SetVertScrollPosition(FirstHourShown * (FHourHeight + 1)); // a row and its grid line

    while (static_cast<int>(FDayLabels.size()) > FNumDays) {
        delete FDayLabels.back();
        FDayLabels.pop_back();
    }
    while (static_cast<int>(FDayLabels.size()) < FNumDays) {
        auto* label = new TOrvLabel(this);
        label->SetParent(FDayPanel);
        label->SetAutoSize(false);
        label->SetAlignment(taCenter);
        label->SetTransparent(true);
        FDayLabels.push_back(label);
    }
    const TOrvDate today = GetOrvDate(Date());
    for (int i = 0; i < FNumDays; ++i) {
        TOrvLabel* label = FDayLabels[static_cast<std::size_t>(i)];
        const TOrvDate day = FFirstDate + i;
        // The same left edge as in ApptMemoBounds, so that each caption stands exactly over its
        // column.
        label->SetBounds(FGrid->ColWidths(0) + i * (dayWidth + 1) + 1, 3, dayWidth, DayPanelHeight - 3);
        const bool isToday = day == today;
        label->Font()->SetStyle(FontStyle(fsUnderline) | (isToday ? FontStyle(fsBold) : 0));
        label->Font()->SetColor(isToday ? clGreen : clBlack);
        const WideString longDate = FormatDateTime(FormatSettings.LongDateFormat, day);
        switch (FDateFormatType) {
        case ddfLongDate:
            label->SetCaption(longDate);
            // The caption already is the long date, so a hint would only repeat it; the empty text
            // turns the hint off below.
            label->SetHint(WideString());
            break;
        case ddfShortDate:
            label->SetCaption(DateToStr(day));
            label->SetHint(longDate);
            break;
        case ddfCustom:
            label->SetCaption(FCustomDateFormat.empty() ? WideLoadResString(&SNoFormat)
                                                        : FormatDateTime(FCustomDateFormat, day));
            label->SetHint(longDate);
            break;
        }
        label->SetShowHint(!label->Hint().empty());
    }

    for (int i = 0; i < FAppts.Count(); ++i) {
        TApptItem* item = FAppts.GetItem(i);
        const TTaskInfo& info = item->Info;
        // An appointment outside the range would get a column offset that does not exist, so this
        // stops the layout instead of drawing it in the wrong place.
        if (info.WhenDate < FFirstDate || info.WhenDate >= FFirstDate + FNumDays)
            throw EOrvInternalError(WideLoadResString(&SOutsideRange));
        if (info.WhenTime < 0)
            continue;
        // Made on the first layout that meets the item; later layouts only move it. It has no
        // component owner because the item owns it, and untimed items keep a null Memo.
        if (item->Memo == nullptr) {
            auto* memo = new TApptMemo(nullptr, this);
            memo->SetParent(FGrid);
            memo->SetReadOnly(true);
            memo->SetWordWrap(false);
            memo->SetColor(clInfoBk);
            memo->SetCursor(crHandPoint);
            memo->SetText(ApptMemoText(info));
            item->Memo = memo;
        }
        const TRect bounds =
            ApptMemoBounds(FGrid->ColWidths(0), dayWidth, FHourHeight, info.WhenDate - FFirstDate, info.WhenTime,
                           info.ApptLength);
        item->Memo->SetBounds(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
    }
    FGrid->Invalidate();
}

// Hour and suffix meet at 25 pixels from the left: the hour ends there and the suffix starts
// there, so the numbers line up on the right. The bold style must be set before the width is
// measured.
void TMeetingView::DrawCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState)
{
    if (ACol != 0)
        return;
    TCanvas* canvas = FGrid->Canvas();
    WideString hour, suffix;
    HourCaption(ARow, hour, suffix);
    canvas->Font()->SetSize(7);
    canvas->Font()->SetStyle(FontStyle(fsBold));
    const int hourWidth = canvas->TextWidth(hour);
    canvas->TextOut(Rect.Left + 25 - hourWidth, Rect.Top + 1, hour);
    canvas->Font()->SetStyle(0);
    canvas->TextOut(Rect.Left + 25, Rect.Top + 1, suffix);
}

// Points left of the first day or right of the last are pulled to the nearest day. With a day
// width of 100, X = 145 gives (145 - 43) / 101 = 1, the second day.
TOrvDate TMeetingView::DayAt(int X) const
{
    const int offset = (X - FGrid->ColWidths(0)) / (DayWidth() + 1);
    return FFirstDate + std::clamp(offset, 0, FNumDays - 1);
}

double TMeetingView::TimeAt(int Y) const
{
    // The inverse of the memo's top: at hour height 16, Y = 153 gives 153 / 408 = 0.375, which is
    // 9:00. The cast comes before the division to keep the fraction.
    return std::clamp(static_cast<double>(Y) / ((FHourHeight + 1) * 24), 0.0, 1.0);
}

// The time is passed on as clicked; it is not snapped to a half hour here.
void TMeetingView::GridClick(int X, int Y)
{
    if (OnTimeClick)
        OnTimeClick(this, DayAt(X), TimeAt(Y));
}

void TMeetingView::GridDoubleClick(int X, int Y)
{
    const TOrvDate day = DayAt(X);
    const double time = TimeAt(Y);
    // No slack, unlike for hints: a double click just past an appointment's end asks for a new
    // one. If an appointment is found but OnEditMeeting is not set, nothing happens.
    const int index = FindApptAt(FAppts, day, time, 0, true);
    if (index >= 0) {
        if (OnEditMeeting)
            OnEditMeeting(this, FAppts.GetItem(index)->Info.ContactID, FAppts.GetItem(index)->Info.TaskID);
    } else if (OnNewMeeting) {
        OnNewMeeting(this, day, time);
    }
}

WideString TMeetingView::HintAt(int X, int Y) const
{
    // With 10 minutes of slack, an appointment from 9:00 to 9:30 still gives its text at 9:35 but
    // not at 9:45.
    const int index = FindApptAt(FAppts, DayAt(X), TimeAt(Y), HintSlackMinutes, false);
    return index < 0 ? WideString() : ApptMemoText(FAppts.GetItem(index)->Info);
}

void TMeetingView::GridMouseMove(TShiftState, int X, int Y)
{
    const WideString text = HintAt(X, Y);
    // The mouse reports many points inside one appointment; without this test each move would
    // cancel the hint before it could be read.
    if (text == FLastHint)
        return;
    FLastHint = text;
    FGrid->SetHint(text);
    // The showing hint goes, so that the new text shows at once.
    Application()->CancelHint();
    if (!text.empty())
        Application()->SetHintHidePause(HintPauseMs);
}
