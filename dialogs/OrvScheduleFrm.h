// The schedule window: three weeks of appointments, one week view under the
// other, the first starting on the Sunday of the current week. An MDI child
// of the main window, at most one; its placement is kept in the settings.
#pragma once

#include "OrvMdiForms.h"
#include "OrvQVUtils.h"

class TMeetingView;

// The Sunday of the week of Day.
TOrvDate SundayOfWeek(TOrvDate Day);

class TOrvScheduleForm : public TOrvMdiChildForm {
public:
    explicit TOrvScheduleForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void FormDestroy(TObject* Sender);
    void FormResize(TObject* Sender);
    void MeetingView1EditMeeting(TObject* Sender, Integer ContactID, Integer TaskID);

    TMeetingView* MeetingView1 = nullptr;
    TMeetingView* MeetingView2 = nullptr;
    TMeetingView* MeetingView3 = nullptr;
};

// The single schedule window, nullptr while there is none.
extern TCustomForm* OrvScheduleForm;

// Opens the schedule window or brings it forward; true when it was made now.
bool ShowScheduleForm();
