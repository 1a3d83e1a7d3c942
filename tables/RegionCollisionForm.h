// The region confirmation: when the user gives a contact a region other
// than the one its place is already associated with, this dialog states the
// existing association and offers to keep it (the first choice, chosen at
// first) or to change it (the second and, when offered, the third choice).
//
// The contact rules ask through AskRegionCollision, which shows this window
// unless another answer is installed (SetRegionCollisionDialog), so the
// rules can be run without a window.
#pragma once

#include "OrvVynForms.h"
#include "OrvStdCtrls.h"

#include <functional>

class TRegionCollisionForm : public TOrvVynForm {
public:
    explicit TRegionCollisionForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Puts Statement in Label1 and the choices in the radio buttons; an empty
    // Choice3 hides the third button. The first choice is chosen.
    void Prepare(const WideString& Statement, const WideString& Choice1, const WideString& Choice2,
                 const WideString& Choice3);
    // The number (1..3) of the chosen radio button; 0 when none is chosen.
    int ChosenNumber() const;

    TOrvLabel* Label1 = nullptr;
    TOrvRadioButton* RadioButton1 = nullptr;
    TOrvRadioButton* RadioButton2 = nullptr;
    TOrvRadioButton* RadioButton3 = nullptr;
    TOrvButton* OKButton = nullptr;
    TOrvButton* CancelButton = nullptr;
};

// Asks which of the choices the user takes: 0 for Cancel (or closing the
// window), else the number of the chosen choice, 1 to 3. An empty Choice3
// is not offered.
using TRegionCollisionDialog = std::function<int(const WideString& Statement, const WideString& Choice1,
                                                 const WideString& Choice2, const WideString& Choice3)>;

// Installs the dialog AskRegionCollision uses (an empty one: the window,
// ShowRegionCollisionForm, used at first); returns the one installed before.
TRegionCollisionDialog SetRegionCollisionDialog(TRegionCollisionDialog Dialog);

// The installed dialog's answer (see TRegionCollisionDialog).
int AskRegionCollision(const WideString& Statement, const WideString& Choice1, const WideString& Choice2,
                       const WideString& Choice3);

// Shows the region confirmation window modally (see TRegionCollisionDialog).
int ShowRegionCollisionForm(const WideString& Statement, const WideString& Choice1, const WideString& Choice2,
                            const WideString& Choice3);
