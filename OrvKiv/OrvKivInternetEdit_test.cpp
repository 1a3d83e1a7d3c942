/*
 * Fills a contact's e-mail and web fields, compares the text and the links the internet display
 * makes of them, and then follows the struck-out address into its dialog. The last check shows
 * that marking the address as working there turns it back into a mail link.
 */
#include "OrvKivInternetEdit.h"

#include "OrvKivDisplayTestSupport.h"
#include "OrvKivEditInternetFrm.h"

#include <gtest/gtest.h>

class InternetDisplay : public ContactDisplayTest {};

TEST_F(InternetDisplay, LinksMailAndWebAndStrikesThroughAnEmailThatDoesNotWork)
{
    AddSmithsWithPhoneMailAndWeb();
    Change([&] {
        TEmailInfo* Emails = FContacts->GetEmailInfo();
        Emails->GetEmail(2)->SetQText(u"ann@old-isp.example.net");
        Emails->GetEmail(2)->SetQIsOperational(false);
        // The blanks around this address and the lone blank in web field 7 try the trimming: the
        // address is shown without them, and no "User Cert." line appears.
        Emails->GetEmail(3)->SetQText(u"  bob.smith@example.com ");
        TWebInfo* Web = FContacts->GetWebInfo();
        Web->SetWideStringValue(1, u"https://smith-and-sons.example.com");
        Web->SetWideStringValue(2, u"SMITHNET");
        Web->SetWideStringValue(3, u"ftp://files.example.com");
        Web->SetWideStringValue(4, u"https://calendar.example.com/ann");
        // Field 5 is shown after field 6, since the display follows the order of its own table and
        // not the field numbers.
        Web->SetWideStringValue(5, u"annsmith");
        Web->SetWideStringValue(6, u"meet.example.com");
        Web->SetWideStringValue(7, u" ");
    });
    auto* Display = ShowDisplay<TOrvInternetEdit>(360, 140);
    EXPECT_EQ(Utf16ToUtf8(Display->Text()),
              "ann.smith@example.org\r\nann@old-isp.example.net\r\nbob.smith@example.com\r\nwww.smith-family.org\r\n"
              "https://smith-and-sons.example.com\r\nNetwork: SMITHNET\r\nftp://files.example.com\r\n"
              "Free/Busy: https://calendar.example.com/ann\r\nNet Mtg Server: meet.example.com\r\n"
              "Net Mtg Alias: annsmith");
    // Links stand in the order they were added: the struck-out one while the lines are built, then
    // the mail links, then the web links. The https addresses come before the www one, although it
    // is higher in the text, and the ftp address gets no link.
    EXPECT_EQ(DescribeLinks(*Display),
              "[~ann@old-isp.example.net|edit:email|Edit email...]"
              "[ann.smith@example.org|mailto:ann.smith@example.org|mailto:ann.smith@example.org]"
              "[bob.smith@example.com|mailto:bob.smith@example.com|mailto:bob.smith@example.com]"
              "[https://smith-and-sons.example.com|https://smith-and-sons.example.com|https://smith-and-sons.example.com]"
              "[https://calendar.example.com/ann|https://calendar.example.com/ann|https://calendar.example.com/ann]"
              "[www.smith-family.org|http://www.smith-family.org|http://www.smith-family.org]");
    ShowAndSaveTestArtifact(FForm, "OrvKivInternetEdit");

    bool DialogShown = false;
    WhenShown<TOrvEditContactInternetForm>("", [&](TOrvEditContactInternetForm* Form) {
        DialogShown = true;
        Form->EmailBox(2)->SetChecked(true);
        Form->OKBtn->Click();
    });
    // Link 0 is the struck-out address, so the click opens the dialog, where the handler ticks the
    // box of e-mail 2.
    ClickLink(*Display, 0);
    // Had no dialog opened, the handler would not have run; the flag makes that visible.
    EXPECT_TRUE(DialogShown);
    // Now an ordinary mail link, the address has moved behind that of the first e-mail, to index
    // 1.
    EXPECT_EQ(Display->Links()[1].Link, u"mailto:ann@old-isp.example.net");
}
