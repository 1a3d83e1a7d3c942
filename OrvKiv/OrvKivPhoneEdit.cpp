/*
 * Displays a contact's phones as lines with links and opens the phone form for editing.
 * InternalUpdateInfo passes each phone that has a text to AddPhoneText, and the contact variant
 * treats the main phone differently while the organization's phone is out of sync.
 */
#include "OrvKivPhoneEdit.h"

#include "ClassRegistry.h"
#include "OrvKivDatabase.h"
#include "OrvKivEditPhoneFrm.h"
#include "OrvKivPhone.h"

const TClassInfo& TOrvPhoneEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvPhoneEdit>(u"TOrvPhoneEdit", &TOrvKivContactDisplay::StaticClassInfo()).Build();
    return Info;
}

void TOrvPhoneEdit::InternalUpdateInfo()
{
    // Lines appear in the order of the type numbers, not with the main phone first.
    for (int Type = 0; Type < PhoneTypeCount; ++Type)
        if (!ContactTable()->GetPhoneInfo()->GetPhone(Type)->GetQText().empty())
            AddPhoneText(Type);
}

void TOrvPhoneEdit::AddPhoneText(int PhoneType)
{
    const WideString Line = GetPhoneText(ContactTable(), PhoneType);
    AddLine(Line);
    AddPhoneLinks(Line, ContactTable()->GetPhoneInfo()->GetPhone(PhoneType));
}

void TOrvPhoneEdit::DoEditBtnClick()
{
    EditContactPhoneForm(ContactTable());
}

const TClassInfo& TOrvContactPhoneEdit::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvContactPhoneEdit>(u"TOrvContactPhoneEdit", &TOrvPhoneEdit::StaticClassInfo())
            .Event(u"OnRequestOrgWindow", &TOrvContactPhoneEdit::OnRequestOrgWindow)
            .Build();
    return Info;
}

void TOrvContactPhoneEdit::VerifyOrvTable(TOrvLinkedTable* Table)
{
    // The inherited check runs first; the organization copy is required on top because
    // AddPhoneText reads it.
    TOrvPhoneEdit::VerifyOrvTable(Table);
    RequireOrgCopy(Table, u"OrvTable must be a TOrvContactTable.");
}

void TOrvContactPhoneEdit::AddPhoneText(int PhoneType)
{
    // OrgCopy() is consulted only for the main phone. When that is out of sync, its line gets the
    // organization link in place of the usual phone links.
    if (PhoneType != ContactTable()->GetPhoneInfo()->GetQMainPhoneType() || !OrgCopy()->GetQOrgPhoneOutOfSync()) {
        TOrvPhoneEdit::AddPhoneText(PhoneType);
        return;
    }
    const WideString Line = GetPhoneText(ContactTable(), PhoneType);
    AddLine(Line);
    AddOrgLink(Line, Font()->Style());
}

void TOrvContactPhoneEdit::DoRequestOrgWindow()
{
    if (OnRequestOrgWindow)
        OnRequestOrgWindow(this);
}
