/*
 * Builds the progress window, shrinks it to the height of its bar and grows it back on request.
 * Cancelling only sets a flag, which the running operation has to poll.
 */
#include "OrvProgMsgForm.h"

TOrvProgMsgForm::TOrvProgMsgForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The classes this form's resource holds.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvComCtrlClasses(), true);
    (void)Registered;
    // Must come before the lines below: both control pointers start out null, and the full height
    // is not known earlier.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // Only the bar shows until the operation turns out to be slow.
    FFullClientHeight = ClientHeight();
    SetClientHeight(FProgBar->Height());
}

const TClassInfo& TOrvProgMsgForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvProgMsgForm>(u"TOrvProgMsgForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"ProgBar", &TOrvProgMsgForm::FProgBar)
            .Field(u"CancelBtn", &TOrvProgMsgForm::FCancelBtn)
            .Method(u"CancelBtnClick", &TOrvProgMsgForm::CancelBtnClick)
            .Build();
    return Info;
}

void TOrvProgMsgForm::ShowCancelButton()
{
    SetClientHeight(FFullClientHeight);
    FCancelBtn->SetEnabled(true);
}

void TOrvProgMsgForm::CancelBtnClick(TObject*)
{
    // Nothing in this class clears the flag again, so it holds for the form's lifetime.
    FCancelled = true;
}
