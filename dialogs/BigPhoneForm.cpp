/*
 * Sets up a window around the data module's contact: data-aware controls are bound to its data
 * source, and a read-only name plate made in code fills the panel and is given the contact table
 * itself. Clicking a phone number on the plate starts a call to the contact.
 */
#include "BigPhoneForm.h"

#include "ClassRegistry.h"
#include "OrvContactWebNamePlate.h"
#include "OrvDataControlBinding.h"
#include "OrvDbCtrls.h"
#include "OrvExtCtrls.h"
#include "OrvFilteredContactTable.h"
#include "OrvHistoryEditForm.h"
#include "OrvStdCtrls.h"
#include "ZelData.h"

namespace {

// Negative: the height of the characters themselves, in pixels.
constexpr int NamePlateFontHeight = -24;

} // namespace

TBigPhoneForm::TBigPhoneForm(TComponent* AOwner) : TOrvToolWindowForm(AOwner)
{
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvExtControlClasses(), RegisterOrvDbControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvToolWindowForm::StaticClassInfo());
    BindDataAwareControls(this, ZelData->Contact_DS);

    NamePlate = new TOrvContactWebNamePlate(this);
    // NamePlatePanel is null until ConstructBaseClassForm has run, so the plate cannot be placed
    // earlier.
    NamePlate->SetParent(NamePlatePanel);
    NamePlate->SetAlign(alClient);
    NamePlate->Font()->SetHeight(NamePlateFontHeight);
    // A style is a set of bits, one for each font style, hence the shifts; the active link adds
    // underlining to the bold.
    NamePlate->SetHyperLinkStyle(1u << fsBold);
    NamePlate->SetActiveLinkStyle((1u << fsBold) | (1u << fsUnderline));
    NamePlate->SetUseEditButton(false);
    NamePlate->SetReadOnly(true);
    NamePlate->SetShowHint(true);
    // Captures nothing and reads ZelData at the click, so it does not depend on this form.
    NamePlate->OnPhoneLinkClick = [](TObject*, const WideString& Number) {
        MakePhoneCallToContact(ZelData->ZelConnection, ZelData->DisplayContact, u"OrvZel", Number);
    };
    NamePlate->SetOrvTable(ZelData->DisplayContact);
}

const TClassInfo& TBigPhoneForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TBigPhoneForm>(u"TBigPhoneForm", &TOrvToolWindowForm::StaticClassInfo())
            .Field(u"NamePlatePanel", &TBigPhoneForm::NamePlatePanel)
            .Build();
    return Info;
}
