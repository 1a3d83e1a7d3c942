/*
 * Shows the phone list on a form and reads back its text and links, then drives it with clicks and
 * mouse messages. The fixture prepares a contact with three phones, the first test follows
 * dialling and the ways into the phones dialog, and the second follows the red main phone to the
 * organisation request. A link is described as text, target and hint, with "~" before a struck-out
 * text and "!" before a red one.
 */
#include "OrvKivPhoneEdit.h"

#include "OrvButtons.h"
#include "OrvKivDisplayTestSupport.h"
#include "OrvKivEditPhoneFrm.h"
#include "ZelConnection.h"

#include <gtest/gtest.h>

class PhoneListDisplay : public ContactDisplayTest {
protected:
    // The Smiths with a mobile phone that works and a business phone that
    // does not, beside the main home phone.
    void AddSmithsWithThreePhones()
    {
        // The base fixture's contact must exist first, since the changes below go to its phones.
        AddSmithsWithPhoneMailAndWeb();
        Change([&] {
            FContacts->GetPhoneInfo()->GetPhone(ptMobile)->SetQText(u"217 555 0199");
            FContacts->GetPhoneInfo()->GetPhone(ptBusiness)->SetQText(u"+44 (20) 7946 0958");
            // Comes after the number, because storing a new text marks the phone operational
            // again.
            FContacts->GetPhoneInfo()->GetPhone(ptBusiness)->SetQIsOperational(false);
        });
    }
};

TEST_F(PhoneListDisplay, ListsThePhonesInTypeOrderDiallingThoseThatWorkAndEditingTheOthers)
{
    AddSmithsWithThreePhones();
    auto* Phones = ShowDisplay<TOrvPhoneEdit>(300, 70);
    // The order is that of TPhoneType, so Business (3) stands before Mobile (11) although Mobile
    // was entered first.
    EXPECT_EQ(Utf16ToUtf8(Phones->Text()),
              "* Home: (217) 555 0143\r\nBusiness: +44 (20) 7946 0958\r\nMobile: (217) 555 0199");
    EXPECT_EQ(DescribeLinks(*Phones), "[(217) 555 0143|phone:+1 (217) 555 0143|Dial +1 (217) 555 0143]"
                                      "[~Business: +44 (20) 7946 0958|edit:phone|Edit phone numbers...]"
                                      "[(217) 555 0199|phone:+1 (217) 555 0199|Dial +1 (217) 555 0199]");
    ShowAndSaveTestArtifact(FForm, "OrvKivPhoneEdit");

    std::vector<std::string> Dialled;
    Phones->OnPhoneLinkClick = [&](TObject*, const WideString& Number) { Dialled.push_back(Utf16ToUtf8(Number)); };
    // Links count from 0 in the order listed above, so 2 is the mobile phone. The number handed
    // over carries the country code that the shown text leaves out.
    ClickLink(*Phones, 2);
    EXPECT_EQ(Dialled, std::vector<std::string>{"+1 (217) 555 0199"});

    // The struck-out phone, the edit button and a double click open the
    // phones dialog; what it stores is shown at once.
    int Openings = 0;
    const auto CountAndCancel = [&](TOrvEditContactPhoneForm* Form) {
        ++Openings;
        Form->CancelBtn->Click();
    };
    // Set up before the click, so that the handler is waiting when the dialog opens.
    WhenShown<TOrvEditContactPhoneForm>("", CountAndCancel);
    ClickLink(*Phones, 1);
    EXPECT_EQ(Openings, 1);
    Phones->SetFocus();
    Application()->ProcessMessages();
    WhenShown<TOrvEditContactPhoneForm>("", CountAndCancel);
    ASSERT_TRUE(TOrvTableRichEditControl::EditButton()->Visible());
    TOrvTableRichEditControl::EditButton()->Click();
    ASSERT_EQ(Openings, 2);
    WhenShown<TOrvEditContactPhoneForm>("", [](TOrvEditContactPhoneForm* Form) {
        Form->PhoneEdit(ptBusiness)->SetText(u"");
        Form->OKBtn->Click();
    });
    // Past the end of a line: no link is under the pointer.
    SendMessageW(Phones->Handle(), WM_MOUSEMOVE, 0, (5 << 16) | 200);
    // The position packs y = 5 in the high word and x = 200 in the low word: the first line, right
    // of its text.
    SendMessageW(Phones->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, (5 << 16) | 200);
    // The dialog stored an empty business number, so that line is gone.
    EXPECT_EQ(Utf16ToUtf8(Phones->Text()), "* Home: (217) 555 0143\r\nMobile: (217) 555 0199");
}

TEST_F(PhoneListDisplay, ShowsTheMainPhoneRedWhileTheOrganisationsCopyDiffers)
{
    // The abbreviation appears in the main phone's hint, "View KAL Info".
    FContacts->GetConnection()->SetStrProp(skOrgAbbrev, u"KAL");
    AddSmithsWithThreePhones();
    Change([&] { Field(u"OrgPhoneOutOfSync")->SetAsBoolean(true); });
    auto* Phones = ShowDisplay<TOrvContactPhoneEdit>(300, 70);
    int OrgWindowRequests = 0;
    Phones->OnRequestOrgWindow = [&](TObject*) { ++OrgWindowRequests; };
    // The red link covers the mark and the label too, and replaces dialling. The other two lines
    // are as in the plain list.
    EXPECT_EQ(DescribeLinks(*Phones), "[!* Home: (217) 555 0143|view:org|View KAL Info]"
                                      "[~Business: +44 (20) 7946 0958|edit:phone|Edit phone numbers...]"
                                      "[(217) 555 0199|phone:+1 (217) 555 0199|Dial +1 (217) 555 0199]");
    ShowAndSaveTestArtifact(FForm, "OrvKivContactPhoneEdit");
    ClickLink(*Phones, 0);
    EXPECT_EQ(OrgWindowRequests, 1);
}
