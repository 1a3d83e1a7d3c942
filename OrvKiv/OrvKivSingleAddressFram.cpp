/*
 * Edits one postal address with its phone inside a larger form. The owner fills the lists with
 * InitializeLists, then calls PrepFrameForNew for an empty entry or LoadAddress for a stored one,
 * and writes the result back with ApplyAddress, which takes the country as a parameter. While the
 * user types, AnyEditChange keeps the deliverable mark, the default country and the phone's
 * country in step. FNewContact tells it whether the default country may be filled in.
 */
#include "OrvKivSingleAddressFram.h"

#include "ClassRegistry.h"
#include "OrvComboBoxQV.h"
#include "OrvKivAddress.h"
#include "OrvKivCountryLookup.h"
#include "OrvKivDataEntryOrder.h"
#include "OrvKivDatabase.h"
#include "OrvKivPhone.h"
#include "OrvKivSinglePhoneEdit.h"
#include "OrvMiscUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvWideFormat.h"

namespace {
// The placeholder takes the frame's Hint, which tells the user which address is meant.
ORV_RESOURCESTRING(OrvKivSingleAddressFram, SSelectCountry, "You must select a country from the list for %s.");

// The gap in pixels between two address bands.
constexpr int BandGap = 3;
} // namespace

TCoreAddressFrame::TCoreAddressFrame(TComponent* AOwner) : TOrvVynFrame(AOwner)
{
    // A static initialiser, so the classes are registered once, with the first frame. It must run
    // before the form resource is loaded, which creates controls by class name.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvComboBoxQVClasses(),
                                    RegisterClasses({&TOrvKivSinglePhoneEdit::StaticClassInfo()}), true);
    (void)Registered;
    LoadFormResource(TOrvVynFrame::StaticClassInfo());
    // Comes after loading, because the edits and labels handed to the helper are created from the
    // resource. The phone and the deliverable box are not part of the country-dependent order.
    FOrder = new THorzBandDataEntryOrderHelper(this);
    FOrder->AddDataEntryControlSet(AddressEdit, {AddressLbl});
    FOrder->AddDataEntryControlSet(CityEdit, {CityLbl});
    FOrder->AddDataEntryControlSet(StateEdit, {StateLbl});
    FOrder->AddDataEntryControlSet(ZipEdit, {ZipLbl});
    FOrder->AddDataEntryControlSet(CountryEdit, {CountryLbl});
}

// The names here must match those in the form resource, which fills the fields and connects
// AnyEditChange by name.
const TClassInfo& TCoreAddressFrame::StaticClassInfo()
{
    using T = TCoreAddressFrame;
    static const TClassInfo Info = TClassInfoBuilder<T>(u"TCoreAddressFrame", &TOrvVynFrame::StaticClassInfo())
                                       .Field(u"AddressLbl", &T::AddressLbl)
                                       .Field(u"AddressEdit", &T::AddressEdit)
                                       .Field(u"CityLbl", &T::CityLbl)
                                       .Field(u"CityEdit", &T::CityEdit)
                                       .Field(u"StateLbl", &T::StateLbl)
                                       .Field(u"StateEdit", &T::StateEdit)
                                       .Field(u"ZipLbl", &T::ZipLbl)
                                       .Field(u"ZipEdit", &T::ZipEdit)
                                       .Field(u"CountryLbl", &T::CountryLbl)
                                       .Field(u"CountryEdit", &T::CountryEdit)
                                       .Field(u"PhoneLbl", &T::PhoneLbl)
                                       .Field(u"PhoneEdit", &T::PhoneEdit)
                                       .Field(u"DeliverableBox", &T::DeliverableBox)
                                       .Method(u"AnyEditChange", &T::AnyEditChange)
                                       .Build();
    return Info;
}

void TCoreAddressFrame::InitializeLists(IKivDatabase* Database)
{
    Database->GetMailingCities(CityEdit->Items());
    Database->GetMailingStates(StateEdit->Items());
    // The items carry country IDs beside their names; CountryIDOfItem and SetIntBox rely on that,
    // so the list must be filled before an address is loaded.
    PopulateCountryStrings(Database->GetCountryTable(), CountryEdit->Items());
    InitOrder(Database);
}

// Can be called again by itself to lay out the fields anew without refilling the lists.
void TCoreAddressFrame::InitOrder(IKivDatabase* Database)
{
    FOrder->ArrangeDataEntryControls(Database->GetAddressOrder(), BandGap);
}

void TCoreAddressFrame::PrepFrameForNew(IContactTable* ContactTable, TPhoneType PhoneType, Integer DefaultCountryID)
{
    // The default country comes in only once the user types; the emptied
    // frame must not fill it in already.
    FNewContact = false;
    AddressEdit->SetText(u"");
    CityEdit->SetText(u"");
    StateEdit->SetText(u"");
    ZipEdit->SetText(u"");
    PhoneEdit->SetText(u"");
    // Clears the selection as well as the text, because AnyEditChange reads the selected item.
    CountryEdit->SetItemIndex(-1);
    CountryEdit->SetText(u"");
    DeliverableBox->SetChecked(false);
    PhoneEdit->GetStarted(ContactTable, 0, true, nullptr, PhoneType);
    // Set before FNewContact is switched on, so the first change finds the right default.
    FDefaultCountryID = DefaultCountryID;
    FNewContact = true;
}

void TCoreAddressFrame::LoadAddress(IContactTable* ContactTable, TSingleAddressInfo* Address,
                                    TSinglePhoneInfo* Phone)
{
    // A stored address without a country must stay without one, so the default is switched off.
    FNewContact = false;
    AddressEdit->SetText(Address->GetWideStringValue(afStreetAddress));
    CityEdit->SetText(Address->GetWideStringValue(afCity));
    StateEdit->SetText(Address->GetWideStringValue(afStateProvince));
    ZipEdit->SetText(Address->GetWideStringValue(afPostalCode));
    SetIntBox(CountryEdit, Address->GetQCountryID());
    // When the stored country is not in the list, the box is emptied so that no earlier text
    // remains.
    if (CountryEdit->ItemIndex() < 0)
        CountryEdit->SetText(u"");
    PhoneEdit->SetText(Phone->GetQText());
    // Follows the texts and the country, whose changes can give the phone the address's country;
    // here it gets its own stored one.
    PhoneEdit->GetStarted(ContactTable, Phone->GetQCountryID(), false, nullptr, Phone->PhoneType());
    // Last: the texts set above report changes that derive the mark anew.
    DeliverableBox->SetChecked(Address->GetBooleanValue(afAddressIsDeliverable));
}

void TCoreAddressFrame::ApplyAddress(TSingleAddressInfo* Address, TSinglePhoneInfo* Phone, Integer CountryID)
{
    Address->SetWideStringValue(afStreetAddress, Trim(AddressEdit->Text()));
    Address->SetWideStringValue(afCity, CityEdit->Text());
    Address->SetWideStringValue(afStateProvince, StateEdit->Text());
    Address->SetWideStringValue(afPostalCode, ZipEdit->Text());
    Address->SetQCountryID(CountryID);
    Phone->SetQText(PhoneEdit->Text());
    // Set after the text, so that the country chosen in the phone edit is the one that remains.
    Phone->SetQCountryID(PhoneEdit->PhoneCountryID());
    // Last: a changed street derives the mark in the view; the box holds
    // what the user chose.
    Address->SetBooleanValue(afAddressIsDeliverable, DeliverableBox->Checked());
}

// The country and the phone do not count: a frame holding just the default country is still blank.
bool TCoreAddressFrame::AddressIsBlank()
{
    return AddressEdit->Text().empty() && CityEdit->Text().empty() && StateEdit->Text().empty() &&
           ZipEdit->Text().empty();
}

// An empty box gives the caller's default, and a text found in the list gives its country's ID.
// Other text puts the focus on the box and raises the error, so half-typed names are not stored.
Integer TCoreAddressFrame::GetCountryBox(Integer DefaultCountryID)
{
    const WideString Text = CountryEdit->Text();
    if (Text.empty())
        return DefaultCountryID;
    const int Index = CountryEdit->Items()->IndexOf(Text);
    if (Index >= 0)
        return CountryIDOfItem(CountryEdit->Items(), Index);
    // Focus is tried only where the control can take it, so the user still gets the message below
    // when it cannot.
    if (CountryEdit->CanFocus())
        CountryEdit->SetFocus();
    throw EOrvUserError(WideFormat(WideLoadResString(&SSelectCountry), {Hint()}));
}

// Runs for changes by the user and by the code. In a new entry with default 840, the first letter
// of the street ticks the box, selects country 840 and passes 840 to the empty phone.
void TCoreAddressFrame::AnyEditChange(TObject* Sender)
{
    // The mark is set automatically only while the frame is showing and a street is present. A
    // click on the box itself is left as it is, unless the address is blank.
    if (AddressIsBlank())
        DeliverableBox->SetChecked(false);
    else if (Showing() && Sender != DeliverableBox && !AddressEdit->Text().empty())
        DeliverableBox->SetChecked(true);

    // Changes from the country box are excluded, so a user who empties it does not get the default
    // back at once.
    if (FNewContact && CountryEdit->Text().empty() && Sender != CountryEdit)
        SetIntBox(CountryEdit, FDefaultCountryID);

    const int Country = CountryEdit->ItemIndex();
    // A phone that has both a number and a country keeps its country when the address moves to
    // another one.
    if (Country >= 0 && (PhoneEdit->PhoneCountryID() == 0 || PhoneEdit->Text().empty()))
        PhoneEdit->SetPhoneCountryID(CountryIDOfItem(CountryEdit->Items(), Country));

    // Told last, so the owner sees the mark and the countries already adjusted. It receives the
    // frame, not the edit that changed.
    if (OnChange)
        OnChange(this);
}
