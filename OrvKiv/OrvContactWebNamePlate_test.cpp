/*
 * Shows the name plate on a contact table and compares its links as text. DescribeLinks writes a
 * link as "[text|link|hint]"; the expected texts put "!" before a line whose organisation copy
 * differs and "~" before an address line that is not deliverable. Records change while the plate
 * is on show, so the tests also prove that it follows the data.
 */
#include "OrvContactWebNamePlate.h"

#include "OrvKivAddress.h"
#include "OrvKivDisplayTestSupport.h"
#include "OrvKivEditNameAddressFrm.h"
#include "OrvLinkedTable.h"
#include "ZelConnection.h"

#include <gtest/gtest.h>

class ContactWebNamePlate : public ContactDisplayTest {
protected:
    void SetOrgCopyDiffers(bool Address, bool Phone)
    {
        Change([&] {
            Field(u"OrgAddressOutOfSync")->SetAsBoolean(Address);
            Field(u"OrgPhoneOutOfSync")->SetAsBoolean(Phone);
        });
    }
};

TEST_F(ContactWebNamePlate, LinesTheOrganisationSeesOtherwiseAreRedAndAskTheOwnerForItsData)
{
    FContacts->GetConnection()->SetStrProp(skOrgAbbrev, u"KAL");
    AddSmithsWithPhoneMailAndWeb();
    auto* Plate = ShowDisplay<TOrvContactWebNamePlate>();
    int OrgWindowRequests = 0;
    Plate->OnRequestOrgWindow = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Plate);
        ++OrgWindowRequests;
    };

    // The expected lists are put together from these pieces. While the organisation's copy agrees,
    // the phone gives a dial link and the address gives no link at all.
    const std::string Name = "[Ann and Bob Smith|edit:name|Update name and address...]";
    const std::string Dial = "[(217) 555 0143|phone:+1 (217) 555 0143|Dial +1 (217) 555 0143]";
    const std::string Mail = "[ann.smith@example.org|mailto:ann.smith@example.org|mailto:ann.smith@example.org]";
    const std::string Street = "[!12 Oak Lane|view:org|View KAL Info][!Springfield, IL  62701|view:org|View KAL Info]";
    const std::string Phone = "[!Home: (217) 555 0143|view:org|View KAL Info]";
    struct TCase {
        bool Address;
        bool Phone;
        std::string Links;
    };
    const TCase Cases[] = {
        {false, false, Name + Dial + Mail},
        {true, false, Name + Street + Dial + Mail},
        {false, true, Name + Phone + Mail},
        {true, true, Name + Street + Phone + Mail},
    };
    for (const TCase& C : Cases) {
        SetOrgCopyDiffers(C.Address, C.Phone);
        EXPECT_EQ(DescribeLinks(*Plate), C.Links) << C.Address << C.Phone;
    }
    ShowAndSaveTestArtifact(FForm, "OrvContactWebNamePlate");

    // The last case left both flags set, so the links are name 0, street 1, town 2, phone 3 and
    // mail 4: one click on an address line and one on the phone line make two requests.
    ClickLink(*Plate, 1);
    ClickLink(*Plate, 3);
    EXPECT_EQ(OrgWindowRequests, 2);
}

TEST_F(ContactWebNamePlate, TheNameAndAnAddressThatIsNotDeliverableOpenTheContactEditor)
{
    AddSmithsWithPhoneMailAndWeb();
    Change([&] { FContacts->GetAddressInfo()->GetAddress(atHome)->SetBooleanValue(afAddressIsDeliverable, false); });
    auto* Plate = ShowDisplay<TOrvContactWebNamePlate>();
    ShowAndSaveTestArtifact(FForm, "OrvContactWebNamePlate-NotDeliverable");
    ASSERT_EQ(Plate->Links()[1].Link, u"edit:name");

    WideString Shown;
    // The handler is set before the click because it runs when the editor appears. If the editor
    // never came, Shown would stay empty and the test would fail.
    WhenShown<TOrvEditContactForm>("", [&](TOrvEditContactForm* Form) {
        Shown = Form->FirstNameEdit->Text();
        Form->CancelBtn->Click();
    });
    ClickLink(*Plate, 1);
    EXPECT_EQ(Shown, u"Ann");

    WhenShown<TOrvEditContactForm>("", [&](TOrvEditContactForm* Form) {
        TypeInto(Form->FirstNameEdit, u"Anne");
        Form->OKBtn->Click();
    });
    // Link 0 is the name. The new first name has to reach the plate, while the address lines keep
    // their "~" since only the name was edited.
    ClickLink(*Plate, 0);
    EXPECT_EQ(DescribeLinks(*Plate), "[Anne and Bob Smith|edit:name|Update name and address...]"
                                     "[~12 Oak Lane|edit:name|Update name and address...]"
                                     "[~Springfield, IL  62701|edit:name|Update name and address...]"
                                     "[(217) 555 0143|phone:+1 (217) 555 0143|Dial +1 (217) 555 0143]"
                                     "[ann.smith@example.org|mailto:ann.smith@example.org|mailto:ann.smith@example.org]");
}

TEST(OrvContactWebNamePlate, RefusesATableThatIsNoContactTable)
{
    TOrvLinkedTable Countries(nullptr);
    TOrvContactWebNamePlate Plate(nullptr);
    try {
        Plate.SetOrvTable(&Countries);
        ADD_FAILURE() << "accepted";
    } catch (const EOrvInternalError& E) {
        // This is the message of the base class check, which refuses the table before the check
        // for an organisation's copy is reached.
        EXPECT_EQ(E.Message(), u"Internal Error: OrvTable must support IContactTable.");
    }
    EXPECT_EQ(Plate.OrvTable(), nullptr);
}
