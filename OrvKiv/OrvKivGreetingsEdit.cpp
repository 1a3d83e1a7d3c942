/*
 * Fills a contact display with three name texts taken from the contact table's name information,
 * and hands the edit click on to the contact editor. Both methods ask ContactTable for the table
 * when they run, so this class keeps no copy of the names.
 */
#include "OrvKivGreetingsEdit.h"

#include "ClassRegistry.h"
#include "OrvKivDatabase.h"
#include "OrvKivEditNameAddressFrm.h"
#include "OrvKivNameInfo.h"

const TClassInfo& TOrvContactGreetingEdit::StaticClassInfo()
{
    // Built on the first call and shared by all later ones.
    static const TClassInfo Info = TClassInfoBuilder<TOrvContactGreetingEdit>(
                                       u"TOrvContactGreetingEdit", &TOrvKivContactDisplay::StaticClassInfo())
                                       .Build();
    return Info;
}

void TOrvContactGreetingEdit::InternalUpdateInfo()
{
    // The labels' blanks line the values up at the tab in the control's font.
    TNameInfo* Names = ContactTable()->GetNameInfo();
    AddLine(u"Greeting:    \t" + Names->GetWideStringValue(niGreeting));
    AddLine(u"Full Name:  \t" + Names->GetWideStringValue(niFullName));
    AddLine(u"Short Name:\t" + Names->GetWideStringValue(niShortName));
}

void TOrvContactGreetingEdit::DoEditBtnClick()
{
    EditContactForm(ContactTable());
}
