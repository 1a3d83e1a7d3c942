/*
 * Lets the user override the greeting, full name and short name of one contact. Prepare computes
 * the default texts from the contact's name and the country table, then shows the stored ones;
 * TextChange compares the two after an edit and marks the differences. Nothing reaches the contact
 * until WriteTo, which EditContactGreetingsForm hands to the dialog runner as a callback.
 */
#include "OrvKivEditGreetingsFrm.h"

#include "Graphics.h"
#include "OrvKivContactDialog.h"
#include "OrvKivDatabase.h"
#include "OrvKivNameInfo.h"
#include "OrvKivNames.h"

namespace {

// Bold while the text is the user's own.
bool MarkCustom(TOrvLabel* Label, TOrvEdit* Edit, const WideString& Default)
{
    // An exact comparison: a difference in case or a trailing space already makes the text custom,
    // and so does an emptied box when the default is not empty.
    const bool custom = Edit->Text() != Default;
    Label->Font()->SetStyle(custom ? FontStyle(fsBold) : 0);
    return custom;
}

} // namespace

TOrvEditContactGreetingsForm::TOrvEditContactGreetingsForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    // The edit and label classes must be registered by now, since this call creates the controls
    // that the members point to.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvEditContactGreetingsForm::StaticClassInfo()
{
    using T = TOrvEditContactGreetingsForm;
    static const TClassInfo Info = TClassInfoBuilder<T>(u"TOrvEditContactGreetingsForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"GreetingLbl", &T::GreetingLbl)
                                       .Field(u"Greeting", &T::Greeting)
                                       .Field(u"FullNameLbl", &T::FullNameLbl)
                                       .Field(u"FullName", &T::FullName)
                                       .Field(u"ShortNameLbl", &T::ShortNameLbl)
                                       .Field(u"ShortName", &T::ShortName)
                                       .Field(u"CustomGreetingsLbl", &T::CustomGreetingsLbl)
                                       .Field(u"RestoreDefaultsBtn", &T::RestoreDefaultsBtn)
                                       .Field(u"OKBtn", &T::OKBtn)
                                       .Field(u"CancelBtn", &T::CancelBtn)
                                       .Method(u"TextChange", &T::TextChange)
                                       .Method(u"RestoreDefaultsBtnClick", &T::RestoreDefaultsBtnClick)
                                       .Build();
    return Info;
}

void TOrvEditContactGreetingsForm::Prepare(IContactTable* ContactTable)
{
    TNameInfo* names = ContactTable->GetNameInfo();
    SetCaption(ContactDialogCaption(ContactTable));
    TNameRec nameRec;
    GetNameRec(ContactTable, nameRec);
    TDataSet* countries = ContactTable->GetKivDatabase()->GetCountryTable();
    // The defaults must be set before the texts, because setting a text can fire TextChange, which
    // compares with them.
    FDefaultGreeting = GetGreeting(nameRec, countries);
    FDefaultFullName = GetFullName(nameRec, countries);
    FDefaultShortName = GetShortName(nameRec, countries);
    Greeting->SetText(names->GetWideStringValue(niGreeting));
    FullName->SetText(names->GetWideStringValue(niFullName));
    ShortName->SetText(names->GetWideStringValue(niShortName));
    // Called directly so that the marks are right even if setting the texts raised no change
    // event, as when a stored text is empty and the box was too.
    TextChange(nullptr);
    // Must come last: TextChange enables OK, yet nothing has been edited so far.
    OKBtn->SetEnabled(false);
}

// Writes all three texts, including those equal to their defaults. It sets the values in the
// contact's name info and does not post anything itself.
void TOrvEditContactGreetingsForm::WriteTo(IContactTable* ContactTable)
{
    TNameInfo* names = ContactTable->GetNameInfo();
    names->SetWideStringValue(niGreeting, Greeting->Text());
    names->SetWideStringValue(niFullName, FullName->Text());
    names->SetWideStringValue(niShortName, ShortName->Text());
}

void TOrvEditContactGreetingsForm::TextChange(TObject*)
{
    OKBtn->SetEnabled(true);
    bool custom = MarkCustom(GreetingLbl, Greeting, FDefaultGreeting);
    // MarkCustom stands on the left of || on purpose. With custom first, a changed greeting would
    // short-circuit the test, and the full name's label would keep its old style.
    custom = MarkCustom(FullNameLbl, FullName, FDefaultFullName) || custom;
    custom = MarkCustom(ShortNameLbl, ShortName, FDefaultShortName) || custom;
    RestoreDefaultsBtn->SetEnabled(custom);
    CustomGreetingsLbl->SetVisible(custom);
}

// Only the boxes are filled here; the labels, the OK button and this button's state follow through
// the change events that lead to TextChange. The contact keeps its old texts until WriteTo.
void TOrvEditContactGreetingsForm::RestoreDefaultsBtnClick(TObject*)
{
    Greeting->SetText(FDefaultGreeting);
    FullName->SetText(FDefaultFullName);
    ShortName->SetText(FDefaultShortName);
}

void EditContactGreetingsForm(IContactTable* ContactTable)
{
    TOrvEditContactGreetingsForm form(nullptr);
    form.Prepare(ContactTable);
    // The lambda refers to the local form, so it is valid only while this call runs.
    ShowContactDialog(form, ContactTable, [&] { form.WriteTo(ContactTable); });
}
