/*
 * Edits the phones of a contact through one set of controls per phone type and copies them back to
 * the table. Prepare loads numbers, marks and labels, then calls PhoneChange by hand to bring the
 * main phone list and the marks into step; later changes come in through the same method. The list
 * holds just the numbers that are not blank, each with its phone type in the item's object slot,
 * so a choice is found again by type and not by text or position. FUpdating stops PhoneChange from
 * answering changes that the form makes itself. WriteTo reads the controls back when
 * ShowContactDialog calls it.
 */
#include "OrvKivEditPhoneFrm.h"

#include "ClassRegistry.h"
#include "Forms.h"
#include "WidgetSet.h"
#include "OrvKivContactDialog.h"
#include "OrvKivDatabase.h"
#include "OrvKivPhone.h"
#include "OrvSysUtils.h"

#include <cstdint>

namespace {

// The type itself is stored as the pointer value, so the result must not be dereferenced or freed.
// Type 0 becomes a null pointer, which in the main phone list means the first type and not a
// missing object.
TObject* TypeObject(int PhoneType)
{
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(PhoneType));
}

// Undoes TypeObject and is meaningful only for objects made by it. The step through intptr_t is
// needed because a pointer may be wider than int.
int ObjectType(TObject* Object)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(Object));
}

// Guards the array lookups below, whose operator[] does not check its index. The test is made
// while the value is still signed: -1 cast to size_t would become a huge index.
std::size_t CheckedType(int PhoneType)
{
    if (PhoneType < 0 || PhoneType >= PhoneTypeCount)
        throw EOrvInternalError(u"Unexpected phone type.");
    return static_cast<std::size_t>(PhoneType);
}

} // namespace

TOrvEditContactPhoneForm::TOrvEditContactPhoneForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // A static initializer runs once, so the classes are registered at the first construction of
    // this form and before ConstructBaseClassForm is called. The comma expression exists to give
    // the initializer a value.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterClasses({&TOrvKivSinglePhoneEdit::StaticClassInfo()}), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvEditContactPhoneForm::StaticClassInfo()
{
    using T = TOrvEditContactPhoneForm;
    // The control pointers start as null and no method here assigns them; this table ties each
    // name to its member. A further phone type needs its three fields here and a place in each of
    // the three lookup arrays below.
    static const TClassInfo Info =
        TClassInfoBuilder<T>(u"TOrvEditContactPhoneForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"Home1", &T::Home1)
            .Field(u"Home1Box", &T::Home1Box)
            .Field(u"Home1Lbl", &T::Home1Lbl)
            .Field(u"Home2", &T::Home2)
            .Field(u"Home2Box", &T::Home2Box)
            .Field(u"Home2Lbl", &T::Home2Lbl)
            .Field(u"HomeFax", &T::HomeFax)
            .Field(u"HomeFaxBox", &T::HomeFaxBox)
            .Field(u"HomeFaxLbl", &T::HomeFaxLbl)
            .Field(u"Business1", &T::Business1)
            .Field(u"Business1Box", &T::Business1Box)
            .Field(u"Business1Lbl", &T::Business1Lbl)
            .Field(u"Business2", &T::Business2)
            .Field(u"Business2Box", &T::Business2Box)
            .Field(u"Business2Lbl", &T::Business2Lbl)
            .Field(u"BusinessFax", &T::BusinessFax)
            .Field(u"BusinessFaxBox", &T::BusinessFaxBox)
            .Field(u"BusinessFaxLbl", &T::BusinessFaxLbl)
            .Field(u"CompanyMain", &T::CompanyMain)
            .Field(u"CompanyMainBox", &T::CompanyMainBox)
            .Field(u"CompanyMainLbl", &T::CompanyMainLbl)
            .Field(u"Assistant", &T::Assistant)
            .Field(u"AssistantBox", &T::AssistantBox)
            .Field(u"AssistantLbl", &T::AssistantLbl)
            .Field(u"Other", &T::Other)
            .Field(u"OtherBox", &T::OtherBox)
            .Field(u"OtherLbl", &T::OtherLbl)
            .Field(u"OtherFax", &T::OtherFax)
            .Field(u"OtherFaxBox", &T::OtherFaxBox)
            .Field(u"OtherFaxLbl", &T::OtherFaxLbl)
            .Field(u"Car", &T::Car)
            .Field(u"CarBox", &T::CarBox)
            .Field(u"CarLbl", &T::CarLbl)
            .Field(u"Mobile", &T::Mobile)
            .Field(u"MobileBox", &T::MobileBox)
            .Field(u"MobileLbl", &T::MobileLbl)
            .Field(u"Pager", &T::Pager)
            .Field(u"PagerBox", &T::PagerBox)
            .Field(u"PagerLbl", &T::PagerLbl)
            .Field(u"Callback", &T::Callback)
            .Field(u"CallbackBox", &T::CallbackBox)
            .Field(u"CallbackLbl", &T::CallbackLbl)
            .Field(u"ISDN", &T::ISDN)
            .Field(u"ISDNBox", &T::ISDNBox)
            .Field(u"ISDNLbl", &T::ISDNLbl)
            .Field(u"Primary", &T::Primary)
            .Field(u"PrimaryBox", &T::PrimaryBox)
            .Field(u"PrimaryLbl", &T::PrimaryLbl)
            .Field(u"Radio", &T::Radio)
            .Field(u"RadioBox", &T::RadioBox)
            .Field(u"RadioLbl", &T::RadioLbl)
            .Field(u"Telex", &T::Telex)
            .Field(u"TelexBox", &T::TelexBox)
            .Field(u"TelexLbl", &T::TelexLbl)
            .Field(u"TTYTDD", &T::TTYTDD)
            .Field(u"TTYTDDBox", &T::TTYTDDBox)
            .Field(u"TTYTDDLbl", &T::TTYTDDLbl)
            .Field(u"HomeGroupLbl", &T::HomeGroupLbl)
            .Field(u"BusinessGroupLbl", &T::BusinessGroupLbl)
            .Field(u"OtherGroupLbl", &T::OtherGroupLbl)
            .Field(u"CellularGroupLbl", &T::CellularGroupLbl)
            .Field(u"MiscGroupLbl", &T::MiscGroupLbl)
            .Field(u"MainPhoneLbl", &T::MainPhoneLbl)
            .Field(u"PreferedPhoneBox", &T::PreferedPhoneBox)
            .Field(u"NoteLbl", &T::NoteLbl)
            .Field(u"OKBtn", &T::OKBtn)
            .Field(u"CancelBtn", &T::CancelBtn)
            .Method(u"PhoneChange", &T::PhoneChange)
            .Build();
    return Info;
}

TOrvKivSinglePhoneEdit* TOrvEditContactPhoneForm::PhoneEdit(int PhoneType) const
{
    // The position in the array is the phone type: 0 is Home1, 3 is Business1. PhoneBox and
    // PhoneLabel must keep the same order, or a number would be paired with the mark or label of
    // another phone.
    return std::array{Home1, Home2, HomeFax, Business1, Business2, BusinessFax, CompanyMain, Assistant, Other, OtherFax, Car, Mobile, Pager, Callback, ISDN, Primary, Radio, Telex, TTYTDD}[CheckedType(PhoneType)];
}

TOrvCheckBox* TOrvEditContactPhoneForm::PhoneBox(int PhoneType) const
{
    return std::array{Home1Box, Home2Box, HomeFaxBox, Business1Box, Business2Box, BusinessFaxBox, CompanyMainBox, AssistantBox, OtherBox, OtherFaxBox, CarBox, MobileBox, PagerBox, CallbackBox, ISDNBox, PrimaryBox, RadioBox, TelexBox, TTYTDDBox}[CheckedType(PhoneType)];
}

TOrvLabel* TOrvEditContactPhoneForm::PhoneLabel(int PhoneType) const
{
    return std::array{Home1Lbl, Home2Lbl, HomeFaxLbl, Business1Lbl, Business2Lbl, BusinessFaxLbl, CompanyMainLbl, AssistantLbl, OtherLbl, OtherFaxLbl, CarLbl, MobileLbl, PagerLbl, CallbackLbl, ISDNLbl, PrimaryLbl, RadioLbl, TelexLbl, TTYTDDLbl}[CheckedType(PhoneType)];
}

void TOrvEditContactPhoneForm::Prepare(IContactTable* ContactTable)
{
    SetCaption(ContactDialogCaption(ContactTable));
    TPhoneInfo* phones = ContactTable->GetPhoneInfo();
    // Pressing Cancel moves the focus onto it first: no number is checked
    // then. While the edit learns that it lost the focus, the window system
    // already names the button as the focus, before the form does.
    TCheckIfCancelEvent cancelling = [this] {
        // HandleAllocated is asked first, so Handle is not read while the button has no window.
        return Screen()->ActiveControl() == CancelBtn ||
               (CancelBtn->HandleAllocated() && WidgetSet().GetFocus() == CancelBtn->Handle());
    };
    // Setting texts and marks can raise PhoneChange. Without the flag it would rebuild the list
    // from edits that are only partly loaded.
    FUpdating = true;
    for (int type = 0; type < PhoneTypeCount; ++type) {
        TSinglePhoneInfo* phone = phones->GetPhone(type);
        PhoneEdit(type)->SetText(phone->GetQText());
        PhoneEdit(type)->GetStarted(ContactTable, phone->GetQCountryID(), false, cancelling,
                                    static_cast<TPhoneType>(type));
        PhoneBox(type)->SetChecked(phone->GetQIsOperational());
        PhoneLabel(type)->SetCaption(GetDescriptionForPhoneType(type));
    }
    FUpdating = false;
    // The list is built from the edits, so it has to follow the loop. The stored main type is then
    // looked up in it; if that phone has no number the index is -1, and the PhoneChange call below
    // selects the first item instead.
    RebuildMainPhoneBox();
    PreferedPhoneBox->SetItemIndex(
        PreferedPhoneBox->Items()->IndexOfObject(TypeObject(phones->GetQMainPhoneType())));
    // A null sender is not the main phone box, so this takes the full path: the list is rebuilt
    // and the look of each edit is matched to its loaded mark.
    PhoneChange(nullptr);
    // Must come last, because PhoneChange has just enabled the button although the user has
    // changed nothing.
    OKBtn->SetEnabled(false);
}

void TOrvEditContactPhoneForm::PhoneChange(TObject* Sender)
{
    if (FUpdating)
        return;
    // Rebuilding the list and setting marks can raise further changes; the flag makes those nested
    // calls return at once.
    FUpdating = true;
    try {
        OKBtn->SetEnabled(true);
        // Choosing another main phone changes no number, so the list is left alone while its own
        // box is reporting the change.
        if (Sender != PreferedPhoneBox)
            RebuildMainPhoneBox();
        // Sender goes along with each pair because the cause matters: typing a number sets its
        // mark, while a mark the user clears stays cleared although the number is there.
        for (int type = 0; type < PhoneTypeCount; ++type)
            FollowOperationalMark(PhoneEdit(type), PhoneBox(type), Sender);
    } catch (...) {
        // Were the flag left set, the form would ignore every later change.
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TOrvEditContactPhoneForm::RebuildMainPhoneBox()
{
    TOrvStrings* items = PreferedPhoneBox->Items();
    const int selected = PreferedPhoneBox->ItemIndex();
    // The chosen type is read before Clear, which drops the objects. With nothing chosen it is -1,
    // which matches no item because types start at 0.
    const int previous = selected < 0 ? -1 : ObjectType(items->GetObject(selected));
    items->Clear();
    // The order of MainPhonePriority is the order of the items and so decides which phone is the
    // fallback. A number of blanks only counts as empty and is not offered.
    for (TPhoneType type : MainPhonePriority) {
        const WideString number = Trim(PhoneEdit(type)->Text());
        if (!number.empty())
            items->AddObject(GetDescriptionForPhoneType(type) + u": " + number, TypeObject(type));
    }
    PreferedPhoneBox->SetItemIndex(items->IndexOfObject(TypeObject(previous)));
    // With Home and Business listed and Business chosen, emptying Business leaves its type
    // unfound, so item 0, Home, is selected. With no numbers at all the index stays -1.
    if (PreferedPhoneBox->ItemIndex() < 0 && items->GetCount() > 0)
        PreferedPhoneBox->SetItemIndex(0);
}

void TOrvEditContactPhoneForm::WriteTo(IContactTable* ContactTable)
{
    TPhoneInfo* phones = ContactTable->GetPhoneInfo();
    for (int type = 0; type < PhoneTypeCount; ++type) {
        TSinglePhoneInfo* phone = phones->GetPhone(type);
        phone->SetQText(PhoneEdit(type)->Text());
        phone->SetQCountryID(PhoneEdit(type)->PhoneCountryID());
        phone->SetQIsOperational(PhoneBox(type)->Checked());
    }
    const int selected = PreferedPhoneBox->ItemIndex();
    // A negative index, as when no number is listed, is stored as ptHome; GetObject is not called
    // for it.
    phones->SetQMainPhoneType(
        selected < 0 ? ptHome : static_cast<TPhoneType>(ObjectType(PreferedPhoneBox->Items()->GetObject(selected))));
}

void EditContactPhoneForm(IContactTable* ContactTable)
{
    TOrvEditContactPhoneForm form(nullptr);
    form.Prepare(ContactTable);
    // The callback refers to the local form, so it must run before this function returns.
    ShowContactDialog(form, ContactTable, [&] { form.WriteTo(ContactTable); });
}
