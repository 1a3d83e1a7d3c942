/*
 * Drives the address dialog as a user would, through callbacks queued before each modal call, and
 * then reads the contact again to see what was stored. The cases cover a save that is refused and
 * repeated, the save made before the block dialog opens, and Cancel.
 */
#include "OrvKivEditAddressFrm.h"

#include "OrvKivEditAddressBlockFrm.h"
#include "OrvComboBoxQV.h"
#include "OrvKivDialogTestSupport.h"
#include "OrvKivMultiAddressFram.h"
#include "OrvKivSingleAddressFram.h"
#include "OrvSysUtils.h"

#include <gtest/gtest.h>

namespace {

// Collects the messages of exceptions that reach the application, so that a test can check them
// after a click. The handler captures this fixture, hence the destructor removes it.
class AddressDialog : public ContactDialogTest {
protected:
    AddressDialog()
    {
        AddSmiths();
        Application()->OnException = [this](TObject*, const std::exception& E) {
            Shown.push_back(dynamic_cast<const Exception&>(E).Message());
        };
    }
    ~AddressDialog() override { Application()->OnException = nullptr; }

    std::vector<WideString> Shown;
};

TEST_F(AddressDialog, AnUnknownCountryKeepsTheDialogOpenAndOKThenSavesTheShownAddress)
{
    WhenShown<TOrvEditContactAddressForm>("OrvEditContactAddressForm", [this](TOrvEditContactAddressForm* form) {
        EXPECT_EQ(form->Caption(), Text(u"ShortName"));
        TCoreAddressFrame* other = form->ContactAddressFrame->GetSelectedFrame();
        EXPECT_EQ(other, form->ContactAddressFrame->OtherFrame);
        // The Smiths have only a home address, so Other starts blank and there is no block to
        // customize; typing an address enables the button.
        EXPECT_FALSE(form->CustomizeBlockBtn->Enabled());
        TypeInto(other->AddressEdit, u"1 Bay Street");
        TypeInto(other->CityEdit, u"Toronto");
        EXPECT_TRUE(form->CustomizeBlockBtn->Enabled());
        other->CountryEdit->SetText(u"Atlantis");
        form->OKBtn->Click();
        // The refused save reports exactly one message and leaves the dialog open with the typed
        // address, so correcting the country is all the second OK needs.
        ASSERT_EQ(Shown.size(), 1u);
        EXPECT_EQ(Shown[0], u"You must select a country from the list for Other.");
        EXPECT_TRUE(form->Visible());
        other->CountryEdit->SetText(u"Canada");
        form->OKBtn->Click();
    });
    EditContactAddressForm(FContacts.get(), atOther);
    Reread();
    EXPECT_EQ(Text(u"OtherAddress"), u"1 Bay Street");
    EXPECT_EQ(Text(u"OtherCountryID"), u"124");
    // Saving Other must leave the home address alone.
    EXPECT_EQ(Text(u"HomeCity"), u"Springfield");
}

TEST_F(AddressDialog, CustomizeBlockSavesTheTypedAddressBeforeTheBlockDialogShowsIt)
{
    WhenShown<TOrvEditContactAddressForm>("", [this](TOrvEditContactAddressForm* form) {
        TypeInto(form->ContactAddressFrame->HomeFrame->CityEdit, u"Chicago");
        // Queued from inside the first callback, before the click, because the click does not
        // return until the block dialog has closed.
        WhenShown<TOrvEditContactAddressBlockForm>("", [](TOrvEditContactAddressBlockForm* block) {
            EXPECT_NE(block->BlockMemo->Text().find(u"Chicago"), WideString::npos);
            block->CancelBtn->Click();
        });
        form->CustomizeBlockBtn->Click();
        // The save on the way to the block dialog cleared the flag. Cancel then discards nothing,
        // and Chicago is expected in the stored contact.
        EXPECT_FALSE(form->Modified());
        form->CancelBtn->Click();
    });
    EditContactAddressForm(FContacts.get(), atHome);
    Reread();
    EXPECT_EQ(Text(u"HomeCity"), u"Chicago");
}

TEST_F(AddressDialog, CancelSavesNothing)
{
    WhenShown<TOrvEditContactAddressForm>("", [](TOrvEditContactAddressForm* form) {
        TypeInto(form->ContactAddressFrame->HomeFrame->CityEdit, u"Chicago");
        form->CancelBtn->Click();
    });
    EditContactAddressForm(FContacts.get(), atHome);
    Reread();
    // The typed city lived only in the frame, so the stored one is unchanged.
    EXPECT_EQ(Text(u"HomeCity"), u"Springfield");
}

} // namespace
