/*
 * Builds the window and binds its data-aware controls to the data module's contact source, so
 * ZelData must exist first and no code here copies values.
 */
#include "ContactDetailsForm.h"

#include "ClassRegistry.h"
#include "OrvCommonControls.h"
#include "OrvDataControlBinding.h"
#include "OrvDbCtrls.h"
#include "OrvStdCtrls.h"
#include "ZelData.h"

TContactDetailsForm::TContactDetailsForm(TComponent* AOwner) : TOrvToolWindowForm(AOwner)
{
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvCommonControlClasses(), RegisterOrvDbControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvToolWindowForm::StaticClassInfo());
    // Comes after the construction, which creates the controls to be bound.
    BindDataAwareControls(this, ZelData->Contact_DS);
}

const TClassInfo& TContactDetailsForm::StaticClassInfo()
{
    // Lists no fields or handlers, as the class has none.
    static const TClassInfo Info =
        TClassInfoBuilder<TContactDetailsForm>(u"TContactDetailsForm", &TOrvToolWindowForm::StaticClassInfo()).Build();
    return Info;
}
