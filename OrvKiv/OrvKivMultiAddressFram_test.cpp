/*
 * Drives the address frame the way a user would: it types into one of its address pages, applies
 * the frame to an open contact and reads the stored columns back. The fixture stores a sample
 * contact, loads it into a frame on a visible host form and keeps the frame for the tests. Writing
 * takes a fixed sequence: the contact table goes into edit state, Apply copies the frame into it,
 * Post stores the row, and Reread fetches it so the expectations see stored values.
 */
#include "OrvKivMultiAddressFram.h"

#include "OrvComboBoxQV.h"
#include "OrvKivDialogTestSupport.h"
#include "OrvKivSingleAddressFram.h"
#include "OrvKivSinglePhoneEdit.h"
#include "OrvMiscUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"

#include <gtest/gtest.h>

namespace {

// The three-address frame in a host form over the Smiths (home address in
// Springfield, mailing address home).
class ThreeAddresses : public ContactDialogTest {
protected:
    ThreeAddresses()
    {
        AddSmiths();
        FHost.SetBounds(0, 0, 350, 280);
        FHost.SetCaption(u"Addresses");
        // The host is passed as owner as well as set as parent, so the frame goes with the form
        // and the fixture keeps just a plain pointer.
        FFrame = new TContactAddressFrame(&FHost);
        FFrame->SetParent(&FHost);
        FFrame->InitializeFrame(FContacts->GetKivDatabase());
        FFrame->Load(FContacts.get());
        FHost.Show();
    }


    TForm FHost{nullptr};
    TContactAddressFrame* FFrame = nullptr;
};

TEST_F(ThreeAddresses, LoadsTheContactAndWritesTheTypedAddressesThroughTheTablesRules)
{
    TCoreAddressFrame* Home = FFrame->HomeFrame;
    EXPECT_EQ(Home->AddressEdit->Text(), u"12 Oak Lane");
    EXPECT_EQ(Home->CityEdit->Text(), u"Springfield");
    EXPECT_TRUE(Home->DeliverableBox->Checked());
    EXPECT_TRUE(FFrame->MailingAddressCheckBox->Checked());
    EXPECT_TRUE(Home->Visible());
    EXPECT_FALSE(FFrame->BusinessFrame->Visible());

    // The home address is the mailing one, so the check box, which speaks for the selected
    // address, turns off here.
    FFrame->SelectAddress(atBusiness);
    EXPECT_FALSE(FFrame->MailingAddressCheckBox->Checked());
    TCoreAddressFrame* Business = FFrame->BusinessFrame;
    // Typed with leading spaces and a trailing line break to show that the stored address comes
    // out trimmed.
    TypeInto(Business->AddressEdit, u"  Hauptstraße 5\r\n");
    TypeInto(Business->CityEdit, u"Berlin");
    TypeInto(Business->ZipEdit, u"10115");
    Business->CountryEdit->SetText(u"Germany");
    TypeInto(Business->PhoneEdit, u"+49 30 1234567");
    // Counting starts after the typing, so the single change expected below belongs to the check
    // box alone.
    int Changes = 0;
    FFrame->OnChange = [&](TObject*) { ++Changes; };
    FFrame->MailingAddressCheckBox->SetChecked(true);
    EXPECT_EQ(FFrame->MailingAddressType(), atBusiness);
    EXPECT_EQ(Changes, 1);

    SavePicture(&FHost, "ContactAddressFrame");

    FContacts->Edit();
    FFrame->Apply(FContacts.get());
    FContacts->Post();
    Reread();
    EXPECT_EQ(Text(u"SelectedMailingAddress"), u"2");
    EXPECT_EQ(Text(u"BusinessAddress"), u"Hauptstraße 5");
    EXPECT_EQ(Text(u"BusinessCity"), u"Berlin");
    // The country was entered by name but is stored as its numeric ID.
    EXPECT_EQ(Text(u"BusinessCountryID"), u"276");
    EXPECT_EQ(Text(u"BusinessAddressIsDeliverable"), u"True");
    EXPECT_NE(Text(u"BusinessAddressBlock").find(u"10115 Berlin"), WideString::npos);
    EXPECT_EQ(Text(u"HomeCity"), u"Springfield");
}

TEST_F(ThreeAddresses, AnUnknownCountryStopsTheSaveBeforeAnythingIsWritten)
{
    FFrame->SelectAddress(atBusiness);
    TypeInto(FFrame->BusinessFrame->CityEdit, u"Berlin");
    FFrame->BusinessFrame->CountryEdit->SetText(u"Atlantis");
    FContacts->Edit();
    try {
        FFrame->Apply(FContacts.get());
        ADD_FAILURE() << "no error";
    } catch (const EOrvUserError& E) {
        EXPECT_EQ(E.Message(), u"You must select a country from the list for Business.");
    }
    // The city was valid and typed, yet it is still blank in the row, which shows the country
    // check comes ahead of the writes.
    EXPECT_EQ(Text(u"BusinessCity"), u"");
    FContacts->Cancel();
}

TEST_F(ThreeAddresses, TheDefaultCountryComesFromTheFirstTypedAddressWhenTheMailingOneIsBlank)
{
    // Home stays the mailing address but loses its texts; its country edit is left alone, so a
    // country by itself does not make an address count. The Canadian page then supplies 124.
    TypeInto(FFrame->HomeFrame->AddressEdit, u"");
    TypeInto(FFrame->HomeFrame->CityEdit, u"");
    TypeInto(FFrame->HomeFrame->StateEdit, u"");
    TypeInto(FFrame->HomeFrame->ZipEdit, u"");
    TypeInto(FFrame->OtherFrame->CityEdit, u"Toronto");
    FFrame->OtherFrame->CountryEdit->SetText(u"Canada");
    EXPECT_EQ(FFrame->GetDefaultCountryID_ForFrame(FContacts->GetKivDatabase()), 124);
    EXPECT_THROW(FFrame->GetFrame(4), EOrvInternalError);
}

} // namespace
