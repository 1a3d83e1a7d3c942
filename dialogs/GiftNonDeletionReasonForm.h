// "Reason for not deleting this gift": asked when the user keeps a stored
// gift that the organisation no longer reports. OK answers mrYes for "can
// not be found on the Web", mrNo for "a personal gift" and mrCancel for
// "Neither"; Cancel answers mrCancel.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TGiftNonDeletionReasonForm : public TOrvVynForm {
public:
    explicit TGiftNonDeletionReasonForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void OkBtnClick(TObject* Sender);

    TOrvGroupBox* ReasonBox = nullptr;
    TOrvRadioButton* NotOnWebRadio = nullptr;
    TOrvRadioButton* PersonalRadio = nullptr;
    TOrvRadioButton* NeitherRadio = nullptr;
    TOrvButton* OkBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
};

// Shows the dialog modally; mrYes, mrNo or mrCancel as above.
int AskGiftNonDeletionReason();
