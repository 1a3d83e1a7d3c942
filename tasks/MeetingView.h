// The day and week view of appointments: a column per day, a row per hour,
// and every timed appointment of the user's calendar (every contact's task
// of type 1) as a small read-only text block at its time, as high as it is
// long. The view follows the task table through the task channel.
//
// Invariants:
//  - The occurrence list holds the appointments of FirstDate to FirstDate +
//    NumDays - 1 only; each timed one has one memo for its lifetime.
//  - The layout arithmetic is in the free functions below, so it is checked
//    without a window.
#pragma once

#include "OrvExtCtrls.h"
#include "OrvForms.h"
#include "OrvGrids.h"
#include "OrvQVUtils.h"
#include "TaskLink.h"

#include <functional>

class TOrvLabel;
class TOrvTableLink;
class TOrvCoreContactTable;
class TZelDataChangeNotifier;

enum TDateFormatType : Byte { ddfLongDate, ddfShortDate, ddfCustom };

using TNewMeetingEvent = std::function<void(TObject* Sender, TOrvDate Date, double Time)>;
using TEditMeetingEvent = std::function<void(TObject* Sender, Integer ContactID, Integer TaskID)>;

// ---- layout ----
// Each day column's width in a grid of GridWidth with the hour column.
int MeetingDayWidth(int GridWidth, int HourColumnWidth, int NumDays);
// Where the memo of an appointment stands on the grid.
TRect ApptMemoBounds(int HourColumnWidth, int DayWidth, int HourHeight, int DayOffset, double WhenTime,
                     int LengthMinutes);
// The hour label of row 0..23: the hour ("12", "1" .. "11") and " AM" or " PM".
void HourCaption(int Row, WideString& Hour, WideString& Suffix);
// Description, file-as name, "Starts at" and "Ends at" lines; an end past
// midnight is shown with its day.
WideString ApptMemoText(const TTaskInfo& Info);
// The appointment of Day whose time span (plus SlackMinutes) holds Time: the
// first such in list order, or the last with Last; -1 for none.
int FindApptAt(const TApptItemList& List, TOrvDate Day, double Time, int SlackMinutes, bool Last);
// The nearest half hour; an exact quarter goes to the even half hour.
double SnapToHalfHour(double Time);

class TMeetingView : public TOrvCustomPanel {
public:
    explicit TMeetingView(TComponent* AOwner);
    ~TMeetingView() override;
    void BeforeDestruction() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvCoreContactTable* ContactTable() const { return FContactTable; }
    void SetContactTable(TOrvCoreContactTable* Value);
    int NumDays() const { return FNumDays; }
    void SetNumDays(int Value);
    TOrvDate FirstDate() const { return FFirstDate; }
    void SetFirstDate(TOrvDate Value);
    TDateFormatType DateFormatType() const { return FDateFormatType; }
    void SetDateFormatType(TDateFormatType Value);
    const WideString& CustomDateFormat() const { return FCustomDateFormat; }
    void SetCustomDateFormat(const WideString& Value);
    bool ShowDayPanel() const { return FShowDayPanel; }
    void SetShowDayPanel(bool Value);
    int HourHeight() const { return FHourHeight; }
    void SetHourHeight(int Value);

    const TApptItemList& Appts() const { return FAppts; }
    TOrvPanel* DayPanel() const { return FDayPanel; }
    TOrvLabel* DayLabel(int Index) const { return FDayLabels.at(Index); }
    TOrvScrollBox* ScrollBox() const { return FScrollBox; }
    TOrvDrawGrid* Grid() const { return FGrid; }
    TControl* ApptMemo(int Index) const { return FAppts.GetItem(Index)->Memo; }

    void Reload();
    void LayoutView();

    // What a click, a double click and a hover at a grid point do.
    void GridClick(int X, int Y);
    void GridDoubleClick(int X, int Y);
    // The hint text at the point (empty for none).
    WideString HintAt(int X, int Y) const;

    TNewMeetingEvent OnNewMeeting;
    TNewMeetingEvent OnTimeClick;
    TEditMeetingEvent OnEditMeeting;

protected:
    void Loaded() override;
    void Resize() override;

private:
    void DrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);
    void GridMouseMove(TShiftState Shift, int X, int Y);
    // The day and the time of day at a grid point.
    TOrvDate DayAt(int X) const;
    double TimeAt(int Y) const;
    int DayWidth() const;
    void DataChanged(TObject* Sender);

    TOrvCoreContactTable* FContactTable = nullptr;
    int FNumDays = 1;
    TOrvDate FFirstDate = 0;
    TDateFormatType FDateFormatType = ddfLongDate;
    WideString FCustomDateFormat;
    bool FShowDayPanel = true;
    int FHourHeight = 16;
    TApptItemList FAppts;
    TOrvPanel* FDayPanel = nullptr;
    std::vector<TOrvLabel*> FDayLabels;
    TOrvScrollBox* FScrollBox = nullptr;
    TOrvDrawGrid* FGrid = nullptr;
    TOrvTableLink* FLink = nullptr;
    TZelDataChangeNotifier* FNotifier = nullptr;
    WideString FLastHint;
    // While the list is synchronised or the view freed, a resize of a child
    // lays nothing out.
    bool FBusy = false;
};
