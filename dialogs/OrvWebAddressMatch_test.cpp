/*
 * Takes a saved address answer through the whole matching, from CSV rows to records, from records
 * to linked donors, and from the confirmed list to rows in the test database. The tests start from
 * the records that Convert fills, since linking and writing both work on them in place. Where a
 * step must leave the database alone, its full text is taken before the step and compared
 * afterwards.
 */
#include "OrvWebAddressMatch.h"

#include "DateUtils.h"
#include "UnicodeText.h"
#include "WebDownloadTestDatabase.h"

#include <gtest/gtest.h>

namespace {

class AddressMatchTest : public WebDownloadDatabaseTest {
protected:
    void Convert(TOrgAddressArray& Addresses)
    {
        TOrvStringList lines;
        lines.LoadFromFile(u"../testdata/orgsite/addresses.csv");
        ConvertRawAddressTextToAddressArray(&lines, Addresses, &Database, 5);
    }
    // The returned context points into the fixture (its database, its designation list, and itself
    // through the prompt), so it must not outlive the test.
    TAddressMatchContext Context(bool MatchContacts)
    {
        TAddressMatchContext context;
        context.Database = &Database;
        context.OrganizationID = 5;
        context.OwnDesignationIDs = &FOwnDesignations;
        context.MatchContacts = MatchContacts;
        // Stands in for the user: it notes whom it was asked about and cancels. An empty
        // SelectAsked therefore shows that no question was put.
        context.SelectContact = [this](const WideString& AccountName, Integer&) {
            SelectAsked.push_back(AccountName);
            return TSelectContactAnswer::Cancel;
        };
        return context;
    }

    TOrvStringList FOwnDesignations;
    std::vector<WideString> SelectAsked;
    TWebMatchFeedback Quiet;
};

TEST_F(AddressMatchTest, RowsBecomeOneRecordPerPerson)
{
    TOrgAddressArray records;
    Convert(records);
    // "0001001" and "1001" are one person: the first row wins.
    ASSERT_EQ(records.size(), 3u);
    const TOrgAddress& couple = records[0];
    EXPECT_EQ(couple.OrgAccountID, u"1001");
    EXPECT_EQ(couple.DonorAccountID, -1);
    EXPECT_EQ(couple.ContactID, -1);
    EXPECT_EQ(couple.PrimaryTitle, u"Mr.");
    EXPECT_EQ(couple.SpouseTitle, u"Mrs.");
    EXPECT_EQ(couple.PrimaryGivenName, u"John");
    EXPECT_EQ(couple.SpouseGivenName, u"Mary");
    EXPECT_EQ(couple.StreetAddress, u"12 Oak Ave\r\n\r\nApt 4");
    EXPECT_EQ(couple.CountryID, 840);
    EXPECT_EQ(couple.AddressLastUpdate, static_cast<TOrvDate>(EncodeDate(2024, 1, 10)));
    // The row has phone text but no phone date, so the phone gets the substitute day from
    // GetWebDate.
    EXPECT_EQ(couple.PhoneLastUpdate, static_cast<TOrvDate>(EncodeDate(1951, 1, 1)));

    const TOrgAddress& church = records[1];
    EXPECT_TRUE(church.IsOrganization);
    EXPECT_EQ(church.OrganizationName, u"Grace Church");
    EXPECT_EQ(church.PrimaryFamilyName, u"");
    EXPECT_EQ(church.AddressLastUpdate, static_cast<TOrvDate>(EncodeDate(1951, 1, 1)));
    EXPECT_EQ(church.PhoneLastUpdate, static_cast<TOrvDate>(EncodeDate(2024, 2, 1)));

    // With the spouse's own field filled, the couple in one field stays whole.
    const TOrgAddress& brown = records[2];
    EXPECT_EQ(brown.PrimaryGivenName, u"Ann & Tom");
    EXPECT_EQ(brown.SpouseGivenName, u"Thomas");
    EXPECT_EQ(brown.SpouseFamilyName, u"Brown Sr.");
    // With neither a date nor any content there is no change to report, so both dates stay 0
    // instead of 1 January 1951.
    EXPECT_EQ(brown.AddressLastUpdate, 0);
    EXPECT_EQ(brown.PhoneLastUpdate, 0);
}

TEST_F(AddressMatchTest, KnownDonorsAreUpdatedAndCheckedNewOnesAddedOnce)
{
    TOrgAddressArray records;
    Convert(records);
    TWebReviewList people;
    GroomAddressArray(Context(false), records, people, Quiet);
    EXPECT_TRUE(SelectAsked.empty());
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].Caption, u"Grace Church");
    EXPECT_EQ(people[1].Caption, u"Brown, Ann and Tom");
    // Contact 2 and account 20 come from the prepared database; this donor is linked and so is
    // missing from the list of people.
    EXPECT_EQ(records[0].ContactID, 2);
    EXPECT_EQ(records[0].DonorAccountID, 20);

    // Unchecking Brown leaves one checked item, so the call below must add the church alone and
    // keep Brown listed.
    people[1].Checked = false;
    SyncAddressData(&Database, records, people, Quiet);
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].Caption, u"Brown, Ann and Tom");
    EXPECT_EQ(VarToWideStr(Scalar(u"SELECT MailingAddress FROM Contact WHERE ContactID = 2")), u"12 Oak Ave\r\n\r\nApt 4");
    const Integer church = Scalar(u"SELECT ContactID FROM DonorAccount WHERE OrgAccountID = '2002'").AsInteger();
    EXPECT_EQ(VarToWideStr(Scalar(u"SELECT CompanyName FROM Contact WHERE ContactID = " + IntToStr(church))),
              u"Grace Church");
    EXPECT_EQ(VarToWideStr(Scalar(u"SELECT MailingCity FROM Contact WHERE ContactID = " + IntToStr(church))),
              u"Shelbyville");

    // The same answer again: the church is known now, nothing is added twice.
    const WideString before = DatabaseText();
    Convert(records);
    GroomAddressArray(Context(false), records, people, Quiet);
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].Caption, u"Brown, Ann and Tom");
    people[0].Checked = false;
    SyncAddressData(&Database, records, people, Quiet);
    // Three contacts are the user (1), the known donor (2) and the church added by the first pass;
    // the two accounts are the donor's and the church's.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Contact").AsInteger(), 3);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DonorAccount").AsInteger(), 2);
    EXPECT_EQ(DatabaseText(), before);
}

TEST_F(AddressMatchTest, TheUsersOwnDesignationIsTheUserAndCancelWritesNothing)
{
    TOrgAddressArray records;
    Convert(records);
    // 2002 is the church's own number in the answer, so the church is taken for the user and only
    // Brown is left over.
    FOwnDesignations.Add(u"2002");
    TWebReviewList people;
    GroomAddressArray(Context(false), records, people, Quiet);
    EXPECT_EQ(records[1].ContactID, 1);
    ASSERT_EQ(people.size(), 1u);

    // Searching by name finds no contact for Brown: the user is asked and
    // cancels, which ends the whole pass with nothing written.
    FOwnDesignations.Clear();
    const WideString before = DatabaseText();
    // The church has no account, so without this number it would be searched by name as well, and
    // Brown would not be the only donor in question.
    FOwnDesignations.Add(u"2002");
    EXPECT_THROW(GroomAddressArray(Context(true), records, people, Quiet), EAbort);
    ASSERT_EQ(SelectAsked.size(), 1u);
    EXPECT_EQ(SelectAsked[0], u"Brown, Ann and Tom");
    EXPECT_EQ(DatabaseText(), before);

    TCancellingFeedback cancel;
    // Matching by name is off in this pass, so the abort can only come from the feedback and not
    // from the prompt.
    cancel.CancelAt = 2;
    EXPECT_THROW(GroomAddressArray(Context(false), records, people, cancel), EAbort);
    EXPECT_EQ(DatabaseText(), before);
}

} // namespace
