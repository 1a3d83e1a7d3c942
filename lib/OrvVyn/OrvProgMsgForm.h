// The progress message: a small window with a bar, and a Cancel button that
// is offered only once an operation turns out to be slow.
//
// A caller makes the form, sets its caption, shows it with StartModal, sets
// ProgBar's maximum and steps the bar per item, lets the application process
// its messages after each item and stops when Cancelled is set; it calls
// ShowCancelButton when, more than 500 ms after the start, less than a
// twentieth of the items is done. StopModal and delete end it.
#pragma once

#include "OrvComCtrls.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TOrvProgMsgForm : public TOrvVynForm {
public:
    explicit TOrvProgMsgForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvProgressBar* ProgBar() const { return FProgBar; }
    TOrvButton* CancelBtn() const { return FCancelBtn; }
    bool Cancelled() const { return FCancelled; }
    // Shows the whole form with the Cancel button enabled.
    void ShowCancelButton();

    void CancelBtnClick(TObject* Sender);

private:
    TOrvProgressBar* FProgBar = nullptr;
    TOrvButton* FCancelBtn = nullptr;
    int FFullClientHeight = 0;
    bool FCancelled = false;
};
