/*
 * Tests the e-mail and web views through a contact table fixture, so values pass through the real
 * fields and the before-post rule runs as part of posting. One test checks the choice of the main
 * e-mail, the others the operational mark, the display labels and the index errors.
 */
#include "OrvKivEmailWeb.h"

#include "OrvKivTestContactTable.h"

#include <gtest/gtest.h>

namespace {

class ContactEmails : public testing::Test {
protected:
    // Members are built in this order: Database refers into Kiv, and Contact is made from
    // Database.
    TTestKivEnvironment Kiv;
    TRecordingKivDatabase& Database = Kiv.Database;
    TTestContactTable Contact{Database};

    TSingleEmailInfo* Email(int Index) { return Contact.EmailInfo()->GetEmail(Index); }
};

} // namespace

TEST_F(ContactEmails, MainEmailIsTheFirstUsableOne)
{
    struct TCase {
        WideString Texts[EmailCount];
        bool Operational[EmailCount];
        int Current;
        int Expected;
    };
    // Case 1 keeps 2 although e-mail 1 is operational too, because the current one goes first.
    // Case 2 moves from 1 to 3, the first operational one. In the last, the single space is no
    // text, so 3 stays.
    const TCase cases[] = {
        {{u"a@example.org", u"b@example.org", u""}, {true, true, false}, 2, 2},
        {{u"a@example.org", u"", u"c@example.org"}, {false, false, true}, 1, 3},
        // An empty address marked operational loses the mark first.
        {{u"", u"b@example.org", u""}, {true, false, false}, 1, 2},
        {{u" ", u"", u""}, {false, false, false}, 3, 3},
    };
    for (const TCase& c : cases) {
        Contact.AppendContact();
        for (int index = 1; index <= EmailCount; ++index) {
            // The text must be set before the mark, since a non-empty text turns the mark on and
            // would overwrite a false from the table.
            Email(index)->SetQText(c.Texts[index - 1]);
            Email(index)->SetQIsOperational(c.Operational[index - 1]);
        }
        Contact.EmailInfo()->SetQMainEmailType(c.Current);
        Contact.PostContact();
        EXPECT_EQ(Contact.EmailInfo()->GetQMainEmailType(), c.Expected) << c.Current;
        // The mark survives the post just where the address has text.
        for (int index = 1; index <= EmailCount; ++index)
            EXPECT_EQ(Email(index)->GetQIsOperational(), c.Operational[index - 1] && !c.Texts[index - 1].empty());
    }
}

TEST_F(ContactEmails, NewTextMarksTheAddressOperational)
{
    Contact.AppendContact();
    Email(2)->SetQText(u"b@example.org");
    EXPECT_TRUE(Contact.FieldByName(u"Email2IsOperational")->AsBoolean());
    EXPECT_EQ(Contact.FieldByName(u"Email2IsOperational")->DisplayLabel(), u"Email 2 Is Operational");
    try {
        Contact.EmailInfo()->GetEmail(4);
        // Reached when no exception came, which fails the test.
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Unexpected Email Type.");
    }
}

TEST_F(ContactEmails, WebFieldsByIndex)
{
    Contact.AppendContact();
    TWebInfo* web = Contact.GetWebInfo();
    web->SetWideStringValue(3, u"ftp://example.org");
    EXPECT_EQ(Contact.FieldByName(u"FTPSite")->AsString(), u"ftp://example.org");
    EXPECT_EQ(web->GetWideStringValue(3), u"ftp://example.org");
    EXPECT_EQ(Contact.FieldByName(u"InternetFreeBusyAddress")->DisplayLabel(), u"Internet Free/Busy Address");
    EXPECT_EQ(TWebInfo::FieldName(7), u"UserCertificate");
    // The nearest invalid indexes on both sides, -1 and 8.
    for (int index : {-1, WebFieldCount}) {
        try {
            web->GetWideStringValue(index);
            ADD_FAILURE() << index;
        } catch (const EOrvInternalError& e) {
            EXPECT_EQ(e.Message(), u"Internal Error: Unexpected Web Field.");
        }
    }
}
