#include "OrvKivSingleAddressFram.h"

#include "OrvComboBoxQV.h"
#include "Messages.h"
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
        FFrame->SetHint(u"Business");
        FFrame->InitializeLists(FContacts->GetKivDatabase());
        FFrame->PrepFrameForNew(FContacts.get(), ptBusiness, 840);
        FHost.Show();
    }

    // As the user types: the change arrives through the window; a combo
    // box reports typing (not a text set by code) as an edit change.
    void Type(TControl* Control, const WideString& Text)
    {
        Control->SetText(Text);
        if (dynamic_cast<TCustomComboBox*>(Control) != nullptr)
            Control->Perform(CN_COMMAND, static_cast<WPARAM>(CBN_EDITCHANGE) << 16, 0);
        Application()->ProcessMessages();
    }

    TForm FHost{nullptr};
    TCoreAddressFrame* FFrame = nullptr;
};

TEST_F(AddressFrame, DeliverableFollowsTheTypingButAHandUncheckStaysUntilTheNextChange)
{
    Type(FFrame->AddressEdit, u"12 Oak Lane");
    EXPECT_TRUE(FFrame->DeliverableBox->Checked());
    FFrame->DeliverableBox->SetChecked(false);
    FFrame->AnyEditChange(FFrame->DeliverableBox);
    EXPECT_FALSE(FFrame->DeliverableBox->Checked());
    Type(FFrame->CityEdit, u"Springfield");
    EXPECT_TRUE(FFrame->DeliverableBox->Checked());
    Type(FFrame->AddressEdit, u"");
    Type(FFrame->CityEdit, u"");
    EXPECT_TRUE(FFrame->AddressIsBlank());
    EXPECT_FALSE(FFrame->DeliverableBox->Checked());
}

TEST_F(AddressFrame, ANewContactsAddressTakesTheDefaultCountryAndItsPhoneThatCountry)
{
    EXPECT_EQ(FFrame->CountryEdit->Text(), u"");
    Type(FFrame->CityEdit, u"Springfield");
    EXPECT_EQ(GetIntBox(FFrame->CountryEdit), 840);
    Type(FFrame->PhoneEdit, u"2175550100");
    EXPECT_EQ(FFrame->PhoneEdit->PhoneCountryID(), 840);
    EXPECT_EQ(FFrame->GetCountryBox(0), 840);

    TBitmap image;
    image.SetHandle(WidgetSet().GrabWindow(FHost.Handle()));
    SaveTestArtifact(image, "CoreAddressFrame");
}

TEST_F(AddressFrame, ACountryOutsideTheListStopsTheSaveNamingTheAddress)
{
    FFrame->CountryEdit->SetText(u"");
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
