/*
 * Checks the organisation and donor account tables against a test database, from cleaning an
 * account number to accepting a downloaded address. The fixture writes its rows with raw SQL and
 * then opens the two tables the account tests share. Those tests act through the table classes,
 * whose hooks and rules change the contact, its flags and its gifts, and read the outcome back by
 * a separate query on Contact or from the account row. Since the tables have one current row, a
 * call that moves it decides what the next getter reads.
 */
#include "OrvOrgTable.h"

#include "GiftTestDatabase.h"
#include "OrvClasses.h"
#include "OrvContactTable.h"
#include "ExtCtrls.h"
#include "OrvDB.h"
#include "Pictures.h"
#include "UnicodeText.h"

namespace {

TEST(CleanOrgIDTest, DigitsLoseTheirLeadingZerosOthersStayAsTrimmed)
{
    const struct {
        const char16_t* In;
        // " 007 " is trimmed and then cut to 7, while 000 stops at its last character. 0A12 keeps
        // its zero because of the letter, and 120 because only leading zeros go.
        const char16_t* Out;
    } cases[] = {{u" 007 ", u"7"}, {u"000", u"0"}, {u"0", u"0"}, {u"", u""}, {u"0A12", u"0A12"}, {u"120", u"120"}};
    for (const auto& c : cases)
        EXPECT_EQ(CleanOrgID(c.In), c.Out) << Utf16ToUtf8(c.In);
}

// Organisation 5; contact 2 with no address or phone, contact 3 at 1 Main St
// with a phone, contact 4 taken for an organisation named "Smith Family";
// accounts 20, 30 and 40 of organisation 5, one per contact.
class DonorAccountTest : public GiftDatabaseTest {
protected:
    DonorAccountTest() : GiftDatabaseTest(true)
    {
        ExecuteRaw(u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, "
                   u"Abbreviation) VALUES (5, 'ACME', 'https://acme.example/acme.ini', 'acme.ini', 'Acme', 'AC')");
        AddContact(2, u", FileAs", u", 'Two'");
        AddContact(3, u", FileAs, HomeAddress, HomeCity, HomeState, HomeZip, MailingAddress, MailingCity, MailingState, "
                      u"MailingZip, HomePhone, Phone",
                   u", 'Three', '1 Main St', 'Springfield', 'IL', '62701', '1 Main St', 'Springfield', 'IL', '62701', "
                   u"'(217) 555-0100', '(217) 555-0100'");
        AddContact(4, u", FileAs, IsOrganization, CompanyName", u", 'Smith Family', True, 'Smith Family'");
        // Contact 2 gets account 20 with number 200, and so on. Raw inserts pass by the account
        // table's post hooks, so these rows alone bring no contact's OrgAccountIDs up to date.
        for (Integer id : {2, 3, 4})
            ExecuteRaw(u"INSERT INTO DonorAccount (DonorAccountID, OrganizationID, ContactID, OrgAccountID) VALUES (" +
                       IntToStr(id * 10) + u", 5, " + IntToStr(id) + u", '" + IntToStr(id * 100) + u"')");
        // Opened only after the inserts, so that both tables start with the rows above.
        FContacts.SetConnection(&Connection());
        FContacts.Open();
        FAccounts.SetConnection(&Connection());
        FAccounts.Open();
    }
    ~DonorAccountTest() override
    {
        FAccounts.Close();
        FContacts.Close();
    }

    TOrgAddress Record(Integer AccountID, Integer ContactID)
    {
        TOrgAddress record;
        record.DonorAccountID = AccountID;
        record.OrganizationID = 5;
        record.ContactID = ContactID;
        // Gives 200 for account 20, the number the fixture stored for it.
        record.OrgAccountID = IntToStr(AccountID * 10);
        record.OrgAccountName = u"Donor";
        record.StreetAddress = u"9 Elm St";
        record.City = u"Shelbyville";
        record.StateProvince = u"IL";
        record.PostalCode = u"62565";
        record.CountryID = 840;
        record.AddressLastUpdate = 45000;
        // The same ten digits as contact 3's (217) 555-0100 with other punctuation, so a
        // comparison by text would call them different.
        record.Phone = u"217 555/0100";
        record.PhoneLastUpdate = 45000;
        return record;
    }
    // Reads by SQL, not through FContacts, so it sees only what has been posted. Column goes into
    // the statement as it stands and must be a plain column name.
    WideString ContactText(Integer ContactID, const WideString& Column)
    {
        Variant value;
        GetSqlResult(&Connection(), u"SELECT " + Column + u" FROM Contact WHERE ContactID = " + IntToStr(ContactID),
                     value);
        return VarToWideStr(value);
    }
    TOrvDate AccountDate(Integer AccountID, const char16_t* Column)
    {
        // Moves FAccounts to the account. A missing account is recorded as a failure but does not
        // stop the read that follows.
        EXPECT_TRUE(FAccounts.GotoID(AccountID));
        return FAccounts.GetDate(Column);
    }

    TOrvContactTable FContacts{nullptr};
    TOrvDonorAccountTable FAccounts{nullptr};
};

TEST_F(DonorAccountTest, DownloadedAddressAndPhoneFillAnEmptyContactAndAreInSyncAtOnce)
{
    FAccounts.ApplyRecord(Record(20, 2), &FContacts, TApplyMode::Single);
    EXPECT_EQ(ContactText(2, u"MailingAddress"), u"9 Elm St");
    EXPECT_EQ(ContactText(2, u"MailingCity"), u"Shelbyville");
    EXPECT_EQ(ContactText(2, u"MailingZip"), u"62565");
    // The record's 217 555/0100 has no hyphen, so finding one shows that the number is reformatted
    // on its way into the contact.
    EXPECT_NE(ContactText(2, u"Phone").find(u"555-0100"), WideString::npos);
    EXPECT_EQ(AccountDate(20, u"AddressLastSync"), 45000);
    EXPECT_EQ(AccountDate(20, u"PhoneLastSync"), 45000);
    // Last update and last sync are both 45000, so nothing is left to accept.
    EXPECT_EQ(ContactText(2, u"OrgAddressOutOfSync"), u"False");
    EXPECT_EQ(ContactText(2, u"OrgPhoneOutOfSync"), u"False");
}

TEST_F(DonorAccountTest, DifferentAddressStaysOutOfSyncWhileTheSameDigitsOfAPhoneAreInSync)
{
    FAccounts.ApplyRecord(Record(30, 3), &FContacts, TApplyMode::Single);
    EXPECT_EQ(ContactText(3, u"MailingAddress"), u"1 Main St");
    // Contact 3 already has an address, so the new one waits: last update 45000 against last sync
    // 0 sets the flag.
    EXPECT_EQ(AccountDate(30, u"AddressLastSync"), 0);
    EXPECT_EQ(ContactText(3, u"OrgAddressOutOfSync"), u"True");
    EXPECT_EQ(AccountDate(30, u"PhoneLastSync"), 45000);
    EXPECT_EQ(ContactText(3, u"OrgPhoneOutOfSync"), u"False");

    // Accepting takes the address into the contact and clears the flag.
    FAccounts.AcceptOrgAddress(&FContacts, 30);
    EXPECT_EQ(ContactText(3, u"MailingAddress"), u"9 Elm St");
    EXPECT_EQ(AccountDate(30, u"AddressLastSync"), 45000);
    EXPECT_EQ(ContactText(3, u"OrgAddressOutOfSync"), u"False");

    // A download with a quote in the street reaches SQL only quoted.
    TOrgAddress record = Record(30, 3);
    // If the apostrophe ended the SQL literal, the rest would read as OR ('1'='1'), a condition
    // true for any row, and this unknown address could pass as one the contact holds.
    record.StreetAddress = u"1 O'Hare Rd') OR ('1'='1";
    // Later than the 45000 accepted above, so the account is out of sync again unless the address
    // is wrongly recognised.
    record.AddressLastUpdate = 45100;
    FAccounts.ApplyRecord(record, &FContacts, TApplyMode::Single);
    EXPECT_EQ(AccountDate(30, u"AddressLastSync"), 45000);
    EXPECT_EQ(ContactText(3, u"OrgAddressOutOfSync"), u"True");
}

TEST_F(DonorAccountTest, ContactTakenForAnOrganisationGetsThePersonsName)
{
    TOrgAddress record = Record(40, 4);
    record.OrgAccountName = u"Smith Family";
    record.PrimaryGivenName = u"Ann";
    record.PrimaryFamilyName = u"Smith";
    record.SpouseGivenName = u"Bob";
    // The name is taken over in bulk mode too; only the out-of-sync flags are left to the caller.
    FAccounts.ApplyRecord(record, &FContacts, TApplyMode::Bulk);
    EXPECT_EQ(ContactText(4, u"IsOrganization"), u"False");
    EXPECT_EQ(ContactText(4, u"FirstName"), u"Ann");
    EXPECT_EQ(ContactText(4, u"Spouse"), u"Bob");
    EXPECT_EQ(ContactText(4, u"LastName"), u"Smith");
}

TEST_F(DonorAccountTest, MovingAnAccountMovesItsGiftsAndAccountNumbers)
{
    ExecuteRaw(u"INSERT INTO Gift (GiftID, ContactID, OrganizationID, DonorAccountID, GiftDate, Amount) VALUES "
               u"(100, 2, 5, 20, #5/1/2024#, 50)");
    ASSERT_TRUE(FAccounts.GotoID(20));
    // The change goes through Edit and Post because the table's hooks compare the old contact with
    // the new one and move the gifts.
    FAccounts.Edit();
    FAccounts.SetIntegerFieldTo(FAccounts.FieldByName(u"ContactID"), 3);
    FAccounts.Post();
    Variant owner;
    GetSqlResult(&Connection(), u"SELECT ContactID FROM Gift WHERE GiftID = 100", owner);
    EXPECT_EQ(owner.AsInteger(), 3);
    // Both contacts are recomputed: contact 2 loses its only account, and contact 3 lists 200
    // before its own 300.
    EXPECT_EQ(ContactText(2, u"OrgAccountIDs"), u"");
    EXPECT_EQ(ContactText(3, u"OrgAccountIDs"), u"200,300");
    EXPECT_NE(ContactText(3, u"LastGiftDate"), u"");

    TOrvStringList accounts;
    FAccounts.GetContactAccounts(&accounts, 3, true);
    EXPECT_EQ(accounts.Count(), 2);
}

TEST_F(DonorAccountTest, IndexFindsAnAccountWhateverItsLeadingZeros)
{
    // An account of no organisation, which the index takes in after those of organisation 5.
    ExecuteRaw(u"INSERT INTO DonorAccount (DonorAccountID, OrganizationID, ContactID, OrgAccountID) VALUES "
               u"(50, 0, 2, '123')");
    // The row was added behind the open table, which has to read its data again to find it.
    FAccounts.Requery();
    TDonorAccountIndex index(nullptr);
    index.StartIndex(&FAccounts, 5);
    // 000123 and 123 both clean to 123. The lookup also leaves the table on account 50, which the
    // getters below rely on.
    EXPECT_EQ(index.FindDonorAccountID(u"000123", u"Two's account"), 50);
    EXPECT_EQ(FAccounts.GetQOrganizationID(), 5);
    EXPECT_EQ(FAccounts.GetText(u"OrgAccountID"), u"000123");
    EXPECT_EQ(FAccounts.GetText(u"OrgAccountName"), u"Two's account");
    EXPECT_EQ(index.FindDonorAccountID(u"999", u""), -1);
    // Adds the number to the index that is already built, so the next lookup finds it without
    // another StartIndex.
    index.SaveAccount(u"999", 20);
    EXPECT_EQ(index.FindDonorAccountID(u"0999", u""), 20);
}

TEST_F(DonorAccountTest, TheRecordsFlagAndTenNamePartsGoIntoTheContact)
{
    // Contact 4 was taken for an organisation; the record is a person's.
    TOrgAddress record = Record(40, 4);
    const std::pair<WideString TOrgAddress::*, const char16_t*> parts[] = {
        {&TOrgAddress::OrganizationName, u"CompanyName"}, {&TOrgAddress::PrimaryTitle, u"Title"},
        {&TOrgAddress::PrimaryGivenName, u"FirstName"},   {&TOrgAddress::PrimaryMiddleName, u"MiddleName"},
        {&TOrgAddress::PrimaryFamilyName, u"LastName"},   {&TOrgAddress::PrimarySuffix, u"Suffix"},
        {&TOrgAddress::SpouseTitle, u"SpouseTitle"},      {&TOrgAddress::SpouseGivenName, u"Spouse"},
        {&TOrgAddress::SpouseMiddleName, u"SpouseMiddleName"}, {&TOrgAddress::SpouseFamilyName, u"SpouseLastName"},
    };
    // The parts become a2, b2 and so on to j2, all different, so two swapped columns would show.
    WideChar mark = u'a';
    for (const auto& [part, column] : parts)
        record.*part = WideString(1, mark++) + u"2";
    ASSERT_TRUE(FContacts.GotoID(4));
    // The copy needs the contact in edit mode, and the Post after it is what makes the values
    // visible to ContactText.
    FContacts.Edit();
    CopyAddrRecNameFieldsToContactTable(&FContacts, record);
    FContacts.Post();
    EXPECT_EQ(ContactText(4, u"IsOrganization"), u"False");
    // Starts again at a, as this loop must give each column the mark it got in the first.
    mark = u'a';
    for (const auto& [part, column] : parts)
        EXPECT_EQ(ContactText(4, column), WideString(1, mark++) + u"2") << Utf16ToUtf8(column);
}

TEST_F(DonorAccountTest, TheStoredLogoIsShownAsAJpegAndNoLogoAsAnEmptyPicture)
{
    TOrvOrgTable orgs(nullptr);
    orgs.SetConnection(&Connection());
    orgs.Open();
    TOrvMemoryStream logo;
    logo.LoadFromFile(u"../testdata/pictures/orange-5x3.jpg");
    orgs.DeriveOrganizationID(u"ACME", u"https://acme.example/acme.ini", false, &logo, u"https://acme.example/logo.jpg",
                              u"AC", u"Acme", u"acme.ini");
    TImage image(nullptr);
    // Works on the current row, which DeriveOrganizationID has just left on ACME.
    orgs.SaveLogoToImage(&image);
    ASSERT_NE(image.Picture()->Graphic(), nullptr);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(image.Picture()->Graphic()), nullptr);
    EXPECT_EQ(image.Picture()->Width(), 5);
    // The new organisation becomes the current row and has no logo. The image still holds the
    // JPEG, so a null graphic proves that it is emptied.
    orgs.DeriveOrganizationID_NoJPEG(u"NEW", u"https://n/n.ini", false, u"", u"", u"n.ini");
    orgs.SaveLogoToImage(&image);
    EXPECT_EQ(image.Picture()->Graphic(), nullptr);
    orgs.Close();
}

TEST_F(DonorAccountTest, DerivingAnOrganisationUpdatesItAndKeepsItsSettingsUnlessAsked)
{
    TOrvOrgTable orgs(nullptr);
    orgs.SetConnection(&Connection());
    orgs.Open();
    EXPECT_EQ(orgs.DeriveOrganizationID_NoJPEG(u"ACME", u"https://new/acme.ini", false, u"", u"Acme Mission",
                                               u"acme.ini"),
              5);
    EXPECT_EQ(orgs.GetQDesc(), u"Acme Mission");
    // The empty abbreviation was filled from the description.
    EXPECT_EQ(orgs.GetQAbbreviation(), u"Acme Mission");
    // The description changed, but the stored address stays because ReplaceQueryIni was false.
    EXPECT_EQ(orgs.GetQQueryIni(), u"https://acme.example/acme.ini");
    EXPECT_EQ(orgs.DeriveOrganizationID_NoJPEG(u"ACME", u"https://new/acme.ini", true, u"AM", u"Acme Mission",
                                               u"acme.ini"),
              5);
    EXPECT_EQ(orgs.GetQQueryIni(), u"https://new/acme.ini");
    const Integer other = orgs.DeriveOrganizationID_NoJPEG(u"NEW", u"https://n/n.ini", false, u"", u"", u"n.ini");
    EXPECT_NE(other, 5);
    // With no description given, the QueryIniName stands in for it.
    EXPECT_EQ(orgs.GetQDesc(), u"n.ini");
    try {
        // An empty code is refused even though the other two search values are given.
        orgs.DeriveOrganizationID_NoJPEG(u"", u"x", false, u"", u"", u"y");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: DeriveOrganizationID requires parameter: Code.");
    }
    orgs.Close();
}

} // namespace
