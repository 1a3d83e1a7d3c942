/*
 * Stacks three week views in one window and keeps them about equally tall. The constructor creates
 * them with consecutive start dates and a common contact table, then calls FormResize for the
 * first layout. Meetings edited in any of the views arrive at the same handler, which opens the
 * task editor. Construction and FormDestroy use the same PlacementKey, so the two must change
 * together.
 */
#include "OrvScheduleFrm.h"

#include "Clock.h"
#include "IntegerText.h"
#include "MdiChildPlacement.h"
#include "MeetingView.h"
#include "OrvFilteredContactTable.h"
#include "OrvTaskEditForm.h"
#include "DateUtils.h"
#include "ZelData.h"

TCustomForm* OrvScheduleForm = nullptr;

namespace {

constexpr WideStringView PlacementKey = u"\\Software\\Orv\\OrvZel\\OrvScheduleForm";
constexpr int DaysPerView = 7;
constexpr int HourHeight = 13;

} // namespace

// A Sunday gives itself (Day - 1 + 1); a Wednesday, counted as 4, goes back three days.
TOrvDate SundayOfWeek(TOrvDate Day)
{
    // DayOfWeek counts Sunday as 1.
    return Day - DayOfWeek(Day) + 1;
}

TOrvScheduleForm::TOrvScheduleForm(TComponent* AOwner) : TOrvMdiChildForm(AOwner, TDeferLoad{})
{
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    OpenPlacementKey(PlacementKey);
    const TOrvDate first = SundayOfWeek(GetOrvDate(Date()));
    const auto edit = [this](TObject* Sender, Integer ContactID, Integer TaskID) {
        MeetingView1EditMeeting(Sender, ContactID, TaskID);
    };
    TMeetingView** views[] = {&MeetingView1, &MeetingView2, &MeetingView3};
    for (int i = 0; i < 3; ++i) {
        auto* view = new TMeetingView(this);
        view->SetParent(this);
        // The last view fills whatever the two top-aligned ones leave.
        view->SetAlign(i < 2 ? alTop : alClient);
        view->SetNumDays(DaysPerView);
        view->SetDateFormatType(ddfCustom);
        view->SetCustomDateFormat(u"ddd d");
        view->SetShowDayPanel(true);
        view->SetHourHeight(HourHeight);
        // The views start 0, 7 and 14 days after the first Sunday, so no day is missed or shown
        // twice.
        view->SetFirstDate(first + DaysPerView * i);
        view->OnEditMeeting = edit;
        view->SetContactTable(ZelData->DisplayContact);
        *views[i] = view;
    }
    // Stacked from the top: the second view below the first.
    MeetingView2->SetTop(MeetingView1->Top() + MeetingView1->Height());
    FormResize(this);
}

const TClassInfo& TOrvScheduleForm::StaticClassInfo()
{
    using F = TOrvScheduleForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvScheduleForm", &TOrvMdiChildForm::StaticClassInfo())
                                       .Method(u"FormDestroy", &F::FormDestroy)
                                       .Method(u"FormResize", &F::FormResize)
                                       .Build();
    return Info;
}

void TOrvScheduleForm::FormDestroy(TObject*) { SavePlacement(this, PlacementKey); }

void TOrvScheduleForm::FormResize(TObject*)
{
    // Covers a resize that comes before the constructor has made the views.
    if (MeetingView1 == nullptr || MeetingView2 == nullptr)
        return;
    // Integer division drops the remainder, which falls to the third view: a height of 500 gives
    // 166, 166 and 168.
    const int third = ClientHeight() / 3;
    MeetingView1->SetHeight(third);
    MeetingView2->SetHeight(third);
}

void TOrvScheduleForm::MeetingView1EditMeeting(TObject*, Integer, Integer TaskID)
{
    // An ID of 0 or less names no task to open, so such a request is ignored.
    if (TaskID > 0)
        EditTaskIDs(ZelData->ZelConnection, {IntToStr(TaskID)});
}

bool ShowScheduleForm() { return ShowOrvMdiChildForm<TOrvScheduleForm>(OrvScheduleForm); }
