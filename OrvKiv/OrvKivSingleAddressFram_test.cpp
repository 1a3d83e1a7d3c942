/*
 * Drives the address frame through its edits and checks how one field moves the others: the
 * deliverable mark follows the text, the country fills in and passes to the phone, and a country
 * outside the list raises an error. The fixture prepares the frame for a new business address with
 * 840 as default country, so the tests start from empty edits.
 */
#include "OrvKivSingleAddressFram.h"

#include "OrvComboBoxQV.h"
#include "OrvKivDialogTestSupport.h"
#include "OrvKivSinglePhoneEdit.h"
#include "OrvMiscUtils.h"
#include "OrvSysUtils.h"

#include <gtest/gtest.h>

namespace {

// One address frame shown in a host form over the test database (840 its
// default country).
class AddressFrame : public ContactDialogTest {
protected:
    AddressFrame()
    {
        FHost.SetBounds(0, 0, 340, 220);
        FHost.SetCaption(u"Address");
        FFrame = new TCoreAddressFrame(&FHost);
        FFrame->SetParent(&FHost);
        // The hint is the name that ends the country error, as the last test checks.
        FFrame->SetHint(u"Business");
        FFrame->InitializeLists(FContacts->GetKivDatabase());
        FFrame->PrepFrameForNew(FContacts.get(), ptBusiness, 840);
        FHost.Show();
    }


    TForm FHost{nullptr};
    TCoreAddressFrame* FFrame = nullptr;
};

TEST_F(AddressFrame, DeliverableFollowsTheTypingButAHandUncheckStaysUntilTheNextChange)
{
    TypeInto(FFrame->AddressEdit, u"12 Oak Lane");
    EXPECT_TRUE(FFrame->DeliverableBox->Checked());
    FFrame->DeliverableBox->SetChecked(false);
    // With the box itself as Sender the mark must stay off; the city typed next turns it on again.
    FFrame->AnyEditChange(FFrame->DeliverableBox);
    EXPECT_FALSE(FFrame->DeliverableBox->Checked());
    TypeInto(FFrame->CityEdit, u"Springfield");
    EXPECT_TRUE(FFrame->DeliverableBox->Checked());
    TypeInto(FFrame->AddressEdit, u"");
    TypeInto(FFrame->CityEdit, u"");
    EXPECT_TRUE(FFrame->AddressIsBlank());
    EXPECT_FALSE(FFrame->DeliverableBox->Checked());
}

TEST_F(AddressFrame, ANewContactsAddressTakesTheDefaultCountryAndItsPhoneThatCountry)
{
    EXPECT_EQ(FFrame->CountryEdit->Text(), u"");
    TypeInto(FFrame->CityEdit, u"Springfield");
    EXPECT_EQ(GetIntBox(FFrame->CountryEdit), 840);
    TypeInto(FFrame->PhoneEdit, u"2175550100");
    EXPECT_EQ(FFrame->PhoneEdit->PhoneCountryID(), 840);
    // An empty box would give back the 0 passed in, so 840 proves that the box's own item is read.
    EXPECT_EQ(FFrame->GetCountryBox(0), 840);

    SavePicture(&FHost, "CoreAddressFrame");
}

TEST_F(AddressFrame, ACountryOutsideTheListStopsTheSaveNamingTheAddress)
{
    FFrame->CountryEdit->SetText(u"");
    // For an empty box the caller's argument wins over the 840 the frame was prepared with.
    EXPECT_EQ(FFrame->GetCountryBox(276), 276);
    FFrame->CountryEdit->SetText(u"Atlantis");
    try {
        FFrame->GetCountryBox(840);
        ADD_FAILURE() << "no error";
    } catch (const EOrvUserError& E) {
        EXPECT_EQ(E.Message(), u"You must select a country from the list for Business.");
    }
}

} // namespace
