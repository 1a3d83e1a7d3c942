// Test support for the contact field displays: one display on a shown form,
// following the fixture's contact table on a real partner database, and a
// contact as users keep them, with a phone, an e-mail and a home page.
#pragma once

#include "OrvForms.h"
#include "OrvKivDialogTestSupport.h"
#include "OrvKivEmailWeb.h"
#include "OrvKivLinkTestSupport.h"
#include "OrvKivPhone.h"

class ContactDisplayTest : public ContactDialogTest {
protected:
    // A display of class TDisplay at the form's top left, following the
    // contact table.
    template <class TDisplay>
    TDisplay* ShowDisplay(int Width = 300, int Height = 100)
    {
        FForm.SetBounds(0, 0, Width + 50, Height + 20);
        auto* Display = new TDisplay(&FForm);
        Display->SetParent(&FForm);
        Display->SetBounds(10, 10, Width, Height);
        Display->SetOrvTable(FContacts.get());
        FForm.Show();
        Application()->ProcessMessages();
        return Display;
    }

    // Ann and Bob Smith at home in Springfield, with a home phone, an
    // e-mail and a personal home page; the current row, as stored.
    void AddSmithsWithPhoneMailAndWeb()
    {
        AddSmiths();
        FContacts->Edit();
        FContacts->GetPhoneInfo()->GetPhone(ptHome)->SetQText(u"217 555 0143");
        FContacts->GetEmailInfo()->GetEmail(1)->SetQText(u"ann.smith@example.org");
        FContacts->GetWebInfo()->SetWideStringValue(0, u"www.smith-family.org");
        FContacts->Post();
        Reread();
    }

    // Edits the current contact with Change and posts it.
    void Change(const std::function<void()>& Change)
    {
        FContacts->Edit();
        Change();
        FContacts->Post();
    }

    TOrvForm FForm{nullptr};
};
