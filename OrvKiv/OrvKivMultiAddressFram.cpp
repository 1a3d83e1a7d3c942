/*
 * Keeps three address frames in one place and shows the one picked in a combo box, while a check
 * box tells whether the shown address is the mailing address. Address types run from 1 to 3 and
 * the rows of the box from 0 to 2, so the code shifts by one where the two meet. The host places
 * the frame, calls InitializeFrame, then Load for a contact and Apply to write it back. Between
 * these calls FMailingType holds the mailing choice, and the check box just mirrors it.
 */
#include "OrvKivMultiAddressFram.h"

#include "ClassRegistry.h"
#include "ExtCtrls.h"
#include "OrvKivPhone.h"
#include "OrvKivSingleAddressFram.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"

namespace {
ORV_RESOURCESTRING(OrvKivMultiAddressFram, SHome, "Home");
ORV_RESOURCESTRING(OrvKivMultiAddressFram, SBusiness, "Business");
ORV_RESOURCESTRING(OrvKivMultiAddressFram, SOther, "Other");
ORV_RESOURCESTRING(OrvKivMultiAddressFram, SUnknownType, "Internal Error: Unknown address type selected.");
ORV_RESOURCESTRING(OrvKivMultiAddressFram, SUnexpectedType,
                   "Internal Error: TContactAddressFrame.GetFrame, unexpected type requested.");

// Where the address frames sit, below the selection line.
constexpr int AddressTop = 38;
} // namespace

// Any type other than business and other gets the home phone; unlike GetFrame, this raises no
// error for a type outside the range.
TPhoneType PhoneTypeOfAddress(int AddressType)
{
    switch (AddressType) {
    case atBusiness: return ptBusiness;
    case atOther: return ptOther;
    default: return ptHome;
    }
}

TContactAddressFrame::TContactAddressFrame(TComponent* AOwner) : TOrvVynFrame(AOwner)
{
    // The comma expression runs both registrations once, when the first frame is built. They stand
    // ahead of LoadFormResource so that the control classes are known when the form is read.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterClasses({&TBevel::StaticClassInfo()}), true);
    (void)Registered;
    LoadFormResource(TOrvVynFrame::StaticClassInfo());
    const WideString Names[] = {WideLoadResString(&SHome), WideLoadResString(&SBusiness), WideLoadResString(&SOther)};
    // Holds the addresses of the member pointers, so that the loop can set them. The three arrays
    // share the order home, business, other.
    TCoreAddressFrame** Frames[] = {&HomeFrame, &BusinessFrame, &OtherFrame};
    const WideChar* FrameNames[] = {u"HomeFrame", u"BusinessFrame", u"OtherFrame"};
    for (int I = 0; I < AddressTypeCount; ++I) {
        auto* Frame = new TCoreAddressFrame(this);
        Frame->SetName(FrameNames[I]);
        // The hint is also the text of this address in the combo box; InitializeFrame reads it
        // back from here.
        Frame->SetHint(Names[I]);
        Frame->SetParent(this);
        Frame->SetBounds(4, AddressTop, Frame->Width(), Frame->Height());
        // Gives 2, 3 and 4, which leaves 0 and 1 free for controls ahead of the address frames.
        Frame->SetTabOrder(2 + I);
        *Frames[I] = Frame;
    }
    SetHeight(AddressTop + HomeFrame->Height());
}

const TClassInfo& TContactAddressFrame::StaticClassInfo()
{
    using T = TContactAddressFrame;
    static const TClassInfo Info = TClassInfoBuilder<T>(u"TContactAddressFrame", &TOrvVynFrame::StaticClassInfo())
                                       .Field(u"AddressSelectBox", &T::AddressSelectBox)
                                       .Field(u"MailingAddressCheckBox", &T::MailingAddressCheckBox)
                                       .Field(u"Bevel", &T::Bevel)
                                       .Method(u"AddressSelectBoxChange", &T::AddressSelectBoxChange)
                                       .Method(u"MailingAddressCheckBoxClick", &T::MailingAddressCheckBoxClick)
                                       .Build();
    return Info;
}

void TContactAddressFrame::InitializeFrame(IKivDatabase* Database)
{
    // The lists of the address frames are set up on each call, whereas the combo box is filled
    // just while it is empty, so a repeated call keeps the user's selection.
    for (int Type = atHome; Type <= atOther; ++Type)
        GetFrame(Type)->InitializeLists(Database);
    // The list and its selection need the box's window, which exists once
    // the host placed the frame.
    if (AddressSelectBox->Items()->Count() == 0) {
        // Rows are added in the order of the types, so row 0 is type 1. SelectAddress and
        // GetSelectedIndex both count on this.
        for (int Type = atHome; Type <= atOther; ++Type)
            AddressSelectBox->Items()->Add(GetFrame(Type)->Hint());
        SelectAddress(atHome);
    }
}

TCoreAddressFrame* TContactAddressFrame::GetFrame(int AddressType)
{
    switch (AddressType) {
    case atHome: return HomeFrame;
    case atBusiness: return BusinessFrame;
    case atOther: return OtherFrame;
    default: throw EOrvInternalError(WideLoadResString(&SUnexpectedType));
    }
}

int TContactAddressFrame::GetSelectedIndex()
{
    // A negative index means that nothing is selected and is read as home; otherwise row 2, for
    // example, gives type 3.
    const int Index = AddressSelectBox->ItemIndex();
    return Index < 0 ? atHome : Index + 1;
}

void TContactAddressFrame::SelectAddress(int AddressType)
{
    AddressSelectBox->SetItemIndex(AddressType - 1);
    // Called directly, so the frames and the check box follow a selection made by code without
    // waiting for an event from the box.
    AddressSelectBoxChange(AddressSelectBox);
}

void TContactAddressFrame::AddressSelectBoxChange(TObject*)
{
    const int Shown = GetSelectedIndex();
    if (Shown < atHome || Shown > atOther)
        throw EOrvInternalError(WideLoadResString(&SUnknownType));
    UpdateMailingCheckBox();
    for (int Type = atHome; Type <= atOther; ++Type) {
        TCoreAddressFrame* Frame = GetFrame(Type);
        // The business frame's position serves for all three, so wherever it has been moved, the
        // other two join it at the next change. Each frame keeps its own size.
        Frame->SetBounds(BusinessFrame->Left(), BusinessFrame->Top(), Frame->Width(), Frame->Height());
        Frame->SetVisible(Type == Shown);
    }
}

void TContactAddressFrame::UpdateMailingCheckBox()
{
    // Setting Checked can run the click handler, which returns at once while this flag is set.
    // Without it, merely showing another address could make that one the mailing address.
    FSettingCheckBox = true;
    MailingAddressCheckBox->SetChecked(GetSelectedIndex() == FMailingType);
    FSettingCheckBox = false;
}

void TContactAddressFrame::MailingAddressCheckBoxClick(TObject*)
{
    if (FSettingCheckBox)
        return;
    // Unchecking cannot leave the contact without a mailing address: either
    // click makes the shown address the mailing one.
    FMailingType = GetSelectedIndex();
    // The click may have cleared the box, so it is set again from FMailingType. OnChange comes
    // last, when the type and the box agree.
    UpdateMailingCheckBox();
    if (OnChange)
        OnChange(this);
}

void TContactAddressFrame::Load(IContactTable* ContactTable)
{
    TAddressInfo* Addresses = ContactTable->GetAddressInfo();
    TPhoneInfo* Phones = ContactTable->GetPhoneInfo();
    // Read before the check box is updated, because the box compares this value with the shown
    // address. Loading another contact leaves the selected address as it is.
    FMailingType = Addresses->GetQMainAddressType();
    UpdateMailingCheckBox();
    for (int Type = atHome; Type <= atOther; ++Type)
        GetFrame(Type)->LoadAddress(ContactTable, Addresses->GetAddress(Type),
                                    Phones->GetPhone(PhoneTypeOfAddress(Type)));
}

Integer TContactAddressFrame::GetDefaultCountryID_ForFrame(IKivDatabase* Database)
{
    // The mailing address comes first. If it is blank, the first one filled in wins in the order
    // home, business, other: with home blank and the other two typed, business decides. If all are
    // blank, the mailing frame stays and is asked with the database's default country.
    TCoreAddressFrame* Frame = GetFrame(FMailingType);
    if (Frame->AddressIsBlank())
        for (int Type = atHome; Type <= atOther; ++Type)
            if (!GetFrame(Type)->AddressIsBlank()) {
                Frame = GetFrame(Type);
                break;
            }
    return Frame->GetCountryBox(Database->GetDefaultCountryID());
}

void TContactAddressFrame::Apply(IContactTable* ContactTable)
{
    // Worked out once, before the loop, so that all three addresses are asked for their country
    // with the same default.
    const Integer Default = GetDefaultCountryID_ForFrame(ContactTable->GetKivDatabase());
    // Every country is checked before the first write, so a refused one
    // leaves the row as it was.
    std::array<Integer, AddressTypeCount> Countries{};
    for (int Type = atHome; Type <= atOther; ++Type)
        Countries[static_cast<std::size_t>(Type - 1)] = GetFrame(Type)->GetCountryBox(Default);

    TAddressInfo* Addresses = ContactTable->GetAddressInfo();
    TPhoneInfo* Phones = ContactTable->GetPhoneInfo();
    Addresses->SetQMainAddressType(static_cast<TAddressType>(FMailingType));
    // Uses the countries gathered above and does not ask the boxes again; type 1 is at index 0 and
    // type 3 at index 2, as in the first loop.
    for (int Type = atHome; Type <= atOther; ++Type)
        GetFrame(Type)->ApplyAddress(Addresses->GetAddress(Type), Phones->GetPhone(PhoneTypeOfAddress(Type)),
                                     Countries[static_cast<std::size_t>(Type - 1)]);
}
