// "Pick Date Range...": a tool window with a range calendar. The range is
// applied while the user picks, so the list behind it shows the result at
// once; Cancel puts the range back as it was.
#pragma once

#include "OrvCommonControls.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <functional>

class TPickDateRangeForm : public TOrvVynForm {
public:
    explicit TPickDateRangeForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvMonthCalendar* MonthCalendar1 = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

    void FormShow(TObject* Sender);
    void MonthCalendar1Click(TObject* Sender);

    // Told the calendar's range on opening and on every change of it.
    std::function<void(TOrvDate FromDate, TOrvDate ToDate)> OnRangeChange;
};

// Places Form at Control's left edge, just above it on the screen (at the
// top of the screen when there is no room).
void PlaceFormAboveControl(TCustomForm* Form, TControl* Control);

// Lets the user pick a range, starting with today; SetRange is applied with
// each pick, and with PreviousFrom and PreviousTo again on Cancel. True on OK.
bool PickDateRange(TControl* Control, TOrvDate PreviousFrom, TOrvDate PreviousTo,
                   const std::function<void(TOrvDate FromDate, TOrvDate ToDate)>& SetRange);
