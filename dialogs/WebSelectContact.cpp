/*
 * Wraps a modal contact picker in a callable that turns the button pressed into an answer and sets
 * ContactID only when a contact was chosen.
 */
#include "WebSelectContact.h"

#include "SelectContactForm.h"

#include <memory>

TSelectContactPrompt MakeSelectContactPrompt(TOrvContactTable* Contacts)
{
    // The lambda keeps the bare Contacts pointer, so the table must outlive the returned prompt.
    return [Contacts](const WideString& AccountName, Integer& ContactID) {
        std::unique_ptr<TSelectContactForm> form(CreateContactSelectForm(Contacts, nullptr));
        form->SetInitialSearchText(AccountName);
        form->NoMatchBtn->SetVisible(true);
        switch (form->ShowModal()) {
        case mrOk:
            ContactID = form->ContactID();
            return TSelectContactAnswer::Chosen;
        case mrNo:
            return TSelectContactAnswer::NoMatch;
        default:
            return TSelectContactAnswer::Cancel;
        }
    };
}
