/*
 * Checks the contact display against a contact table by comparing its whole text and its links
 * with literal strings. The tests fill the table through the fixture's helpers, open the display
 * on it and then change the table, expecting the display to follow without an explicit refresh.
 * DescribeLinks writes each link as the covered text, the link and the hint in brackets, with "~"
 * in front of struck-out text, so the order of the links is checked as well.
 */
#include "OrvKivContactInfoDisplay.h"

#include "OrvKivAddress.h"
#include "OrvKivDisplayTestSupport.h"
#include "OrvKivEditPhoneFrm.h"
#include "StandInOpener.h"

#include <gtest/gtest.h>

#include <chrono>

class ContactInfoDisplay : public ContactDisplayTest {};

// Covers three ways the shown contact can change: the table moves to another row, a second table
// writes the same row, and the table closes.
TEST_F(ContactInfoDisplay, FollowsTheShownContactThroughTheContactChannel)
{
    FContacts->Append();
    SetText(u"FirstName", u"Zo\u00EB");
    SetText(u"LastName", u"Ng");
    FContacts->Post();
    Reread();
    // Both IDs are kept so that the table can be moved back and forth once the display is open.
    const Integer Zoe = FContacts->GetQID();
    AddSmithsWithPhoneMailAndWeb();
    const Integer Smiths = FContacts->GetQID();

    auto* Display = ShowDisplay<TOrvKivContactInfoDisplay>();
    const auto Shows = [&] { return Utf16ToUtf8(Display->Text()); };
    EXPECT_EQ(Shows(), "Ann and Bob Smith\r\n12 Oak Lane\r\nSpringfield, IL  62701\r\nHome: (217) 555 0143\r\n"
                       "ann.smith@example.org");
    FContacts->ForceID(Zoe);
    // This contact has only a name, so the full name stands in for the address block and its
    // editor link is the only link.
    EXPECT_EQ(Shows(), "Zo\u00EB Ng");
    EXPECT_EQ(DescribeLinks(*Display), "[Zo\u00EB Ng|edit:name|Update name and address...]");
    FContacts->ForceID(Smiths);

    // Another window's table writes the shown contact: the contact channel
    // brings the change.
    TOrvContactTable Other(nullptr);
    // The second table shares the connection but has its own current row, so it must be moved to
    // the Smiths before Edit. FContacts was moved back to them above, or the display would have no
    // reason to change.
    Other.SetConnection(FContacts->GetConnection());
    Other.Open();
    Other.ForceID(Smiths);
    Other.Edit();
    Other.GetEmailInfo()->GetEmail(1)->SetQText(u"ann@smith.example.net");
    Other.Post();
    EXPECT_EQ(Shows(), "Ann and Bob Smith\r\n12 Oak Lane\r\nSpringfield, IL  62701\r\nHome: (217) 555 0143\r\n"
                       "ann@smith.example.net");
    // The e-mail is the last line written, so its link is the last in the list.
    EXPECT_EQ(Display->Links().back().Link, u"mailto:ann@smith.example.net");

    FContacts->Close();
    EXPECT_EQ(Shows(), "");
    EXPECT_TRUE(Display->Links().empty());
}

TEST_F(ContactInfoDisplay, StrikesThroughWhatIsNotUsableAndShowsTheMainEmailOrElseAHomePage)
{
    // Change alters the freshly added Smiths, Text and Links are the complete expected results,
    // and Name identifies the case when an expectation fails.
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::string Text;
        std::string Links;
    };
    const char* Address = "Ann and Bob Smith\r\n12 Oak Lane\r\nSpringfield, IL  62701\r\n";
    const std::string Name = "[Ann and Bob Smith|edit:name|Update name and address...]";
    // The text shows the number as stored, while the link and the hint carry the full number with
    // "+1" in front.
    const std::string Dial = "[(217) 555 0143|phone:+1 (217) 555 0143|Dial +1 (217) 555 0143]";
    const std::string Mail = "[ann.smith@example.org|mailto:ann.smith@example.org|mailto:ann.smith@example.org]";
    const TCase Cases[] = {
        {"usable", [] {}, std::string(Address) + "Home: (217) 555 0143\r\nann.smith@example.org", Name + Dial + Mail},
        // Every line struck through to the editor; the name keeps its own link.
        {"address not deliverable",
         [this] { FContacts->GetAddressInfo()->GetAddress(atHome)->SetBooleanValue(afAddressIsDeliverable, false); },
         std::string(Address) + "Home: (217) 555 0143\r\nann.smith@example.org",
         Name + "[~12 Oak Lane|edit:name|Update name and address...]"
                "[~Springfield, IL  62701|edit:name|Update name and address...]" + Dial + Mail},
        {"no address block",
         [this] {
             // Emptying all four columns leaves no address block, so the display falls back to the
             // full name and keeps the phone and mail lines.
             for (const char16_t* Column : {u"HomeAddress", u"HomeCity", u"HomeState", u"HomeZip"})
                 SetText(Column, u"");
         },
         "Ann and Bob Smith\r\nHome: (217) 555 0143\r\nann.smith@example.org", Name + Dial + Mail},
        {"main phone not operational",
         [this] { FContacts->GetPhoneInfo()->GetPhone(ptHome)->SetQIsOperational(false); },
         std::string(Address) + "Home: (217) 555 0143\r\nann.smith@example.org",
         Name + "[~Home: (217) 555 0143|edit:phone|Edit phone numbers...]" + Mail},
        {"no e-mail: the personal home page", [this] { FContacts->GetEmailInfo()->GetEmail(1)->SetQText(u""); },
         std::string(Address) + "Home: (217) 555 0143\r\nwww.smith-family.org",
         Name + Dial + "[www.smith-family.org|http://www.smith-family.org|http://www.smith-family.org]"},
        {"no e-mail, no personal home page: the business one",
         [this] {
             // The e-mail has to go as well, because a home page is shown only when there is none.
             FContacts->GetEmailInfo()->GetEmail(1)->SetQText(u"");
             FContacts->GetWebInfo()->SetWideStringValue(0, u"");
             FContacts->GetWebInfo()->SetWideStringValue(1, u"https://smith-and-sons.example.com/about");
         },
         std::string(Address) + "Home: (217) 555 0143\r\nhttps://smith-and-sons.example.com/about",
         Name + Dial
             + "[https://smith-and-sons.example.com/about|https://smith-and-sons.example.com/about|"
               "https://smith-and-sons.example.com/about]"},
    };
    // Each case starts from the same Smiths.
    FContacts->SetCheckForDuplicates(false);
    // One display serves all the cases and must follow the table from one set of Smiths to the
    // next. Adding the same contact repeatedly is why the duplicate check is switched off first.
    auto* Display = ShowDisplay<TOrvKivContactInfoDisplay>();
    for (const TCase& C : Cases) {
        AddSmithsWithPhoneMailAndWeb();
        Change(C.Change);
        EXPECT_EQ(Utf16ToUtf8(Display->Text()), C.Text) << C.Name;
        EXPECT_EQ(DescribeLinks(*Display), C.Links) << C.Name;
    }
}

TEST_F(ContactInfoDisplay, ClicksDialOpenMailOrOpenThePhonesDialog)
{
    // Set up before any click, so that the mail link's address can be read back through Next().
    TStandInOpener Opener;
    AddSmithsWithPhoneMailAndWeb();
    auto* Display = ShowDisplay<TOrvKivContactInfoDisplay>();
    std::vector<std::string> Dialled;
    Display->OnPhoneLinkClick = [&](TObject*, const WideString& Number) { Dialled.push_back(Utf16ToUtf8(Number)); };

    // The clicks below go by position: 0 is the name, 1 the phone and 2 the mail. The test stops
    // here if the count differs, since the indexes would then mean nothing.
    ASSERT_EQ(Display->Links().size(), 3u);
    ClickLink(*Display, 1);
    EXPECT_EQ(Display->Hint(), u"Dial +1 (217) 555 0143");
    EXPECT_EQ(Dialled, std::vector<std::string>{"+1 (217) 555 0143"});
    ClickLink(*Display, 2);
    EXPECT_EQ(Opener.Next(), "mailto:ann.smith@example.org");

    // Striking out the phone replaces its link in place, so index 1 now leads to the phones dialog
    // instead of dialling.
    Change([&] { FContacts->GetPhoneInfo()->GetPhone(ptHome)->SetQIsOperational(false); });
    ShowAndSaveTestArtifact(FForm, "OrvKivContactInfoDisplay");
    bool DialogShown = false;
    // Registered before the click that brings the dialog up; pressing Cancel closes it again.
    WhenShown<TOrvEditContactPhoneForm>("", [&](TOrvEditContactPhoneForm* Form) {
        DialogShown = true;
        Form->CancelBtn->Click();
    });
    ClickLink(*Display, 1);
    EXPECT_TRUE(DialogShown);
    // Still the one call from the first click, so the struck-out number did not dial.
    EXPECT_EQ(Dialled.size(), 1u);
}
