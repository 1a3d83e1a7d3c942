/*
 * Drives the address displays on a test form against the test contact table. One test runs a table
 * of cases through a single TOrvContactAddressEdit and compares text, strike-out and colour after
 * each change. The other double clicks a TOrvAddressEdit, edits the street in the dialog that
 * opens and checks that the display shows the new block.
 */
#include "OrvKivAddressEdit.h"

#include "OrvKivAddress.h"
#include "OrvKivDisplayTestSupport.h"
#include "OrvKivEditAddressFrm.h"
#include "OrvKivMultiAddressFram.h"
#include "OrvKivSingleAddressFram.h"

#include <gtest/gtest.h>

class AddressDisplay : public ContactDisplayTest {};

TEST_F(AddressDisplay, ShowsTheStoredBlockStruckThroughWhenNotDeliverableAndRedWhileTheOrganisationsCopyDiffers)
{
    struct TCase {
        const char* Name;
        int AddressType;
        std::function<void()> Change;
        const char* Text;
        bool StruckOut;
        bool Red;
        const char* Picture = nullptr;
    };
    const char* Home = "Ann and Bob Smith\r\n12 Oak Lane\r\nSpringfield, IL  62701";
    // Home is the mailing address here, so the out-of-sync mark turns only the home case red. In
    // the last case the same mark is set, but the display shows the blank business address: no
    // text, struck out, black.
    const TCase Cases[] = {
        {"home", atHome, [] {}, Home, false, false},
        {"home not deliverable", atHome,
         [this] { FContacts->GetAddressInfo()->GetAddress(atHome)->SetBooleanValue(afAddressIsDeliverable, false); },
         Home, true, false, "OrvKivAddressEdit-NotDeliverable"},
        {"home, the organisation's copy differs", atHome,
         [this] { Field(u"OrgAddressOutOfSync")->SetAsBoolean(true); }, Home, false, true,
         "OrvKivContactAddressEdit-OrgCopyDiffers"},
        {"blank business address, the organisation's copy of home differs", atBusiness,
         [this] { Field(u"OrgAddressOutOfSync")->SetAsBoolean(true); }, "", true, false},
    };
    // The loop calls AddSmiths once for each case on the same table, so the duplicate check is off
    // before it starts.
    FContacts->SetCheckForDuplicates(false);
    auto* Display = ShowDisplay<TOrvContactAddressEdit>(300, 60);
    for (const TCase& C : Cases) {
        AddSmiths();
        Change(C.Change);
        // SetAddressType refreshes even when the number stays the same, so consecutive home cases
        // are drawn again after their change.
        Display->SetAddressType(C.AddressType);
        EXPECT_EQ(Utf16ToUtf8(Display->Text()), C.Text) << C.Name;
        EXPECT_TRUE(Display->Links().empty()) << C.Name;
        EXPECT_EQ((Display->Font()->Style() & FontStyle(fsStrikeOut)) != 0, C.StruckOut) << C.Name;
        EXPECT_EQ(Display->Font()->Color(), C.Red ? clRed : clBlack) << C.Name;
        if (C.Picture != nullptr)
            ShowAndSaveTestArtifact(FForm, C.Picture);
    }
}

TEST_F(AddressDisplay, OpensTheAddressDialogOnItsAddress)
{
    AddSmiths();
    Change([&] {
        SetText(u"BusinessAddress", u"400 Market St");
        SetText(u"BusinessCity", u"Springfield");
        SetText(u"BusinessState", u"IL");
        SetText(u"BusinessZip", u"62702");
        Field(u"OrgAddressOutOfSync")->SetAsBoolean(true);
    });
    auto* Display = ShowDisplay<TOrvAddressEdit>(300, 60);
    Display->SetAddressType(atBusiness);
    EXPECT_EQ(Utf16ToUtf8(Display->Text()), "Ann and Bob Smith\r\n400 Market St\r\nSpringfield, IL  62702");
    // Only the contact table's own display shows the organisation's copy.
    EXPECT_NE(Display->Font()->Color(), clRed);

    // Zero is no address type, so the later comparison fails if the dialog never opens.
    int ShownAddress = 0;
    WhenShown<TOrvEditContactAddressForm>("", [&](TOrvEditContactAddressForm* Form) {
        ShownAddress = Form->ContactAddressFrame->GetSelectedIndex();
        Form->ContactAddressFrame->BusinessFrame->AddressEdit->SetText(u"402 Market St");
        Form->OKBtn->Click();
    });
    // The position packs y into the high word and x into the low one: x 250, y 5. SendMessageW
    // returns only after the double click is handled, so the dialog's handler must be registered
    // before it and the checks can follow directly.
    SendMessageW(Display->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, (5 << 16) | 250);
    EXPECT_EQ(ShownAddress, atBusiness);
    EXPECT_EQ(Utf16ToUtf8(Display->Text()), "Ann and Bob Smith\r\n402 Market St\r\nSpringfield, IL  62702");
    ShowAndSaveTestArtifact(FForm, "OrvKivAddressEdit");
}
