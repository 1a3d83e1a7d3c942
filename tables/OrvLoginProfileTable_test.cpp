/*
 * Runs the profile, designation and link tables against a test database that already holds one
 * organisation. The tests first derive profiles, because verification, login lists and designation
 * links all start from a stored profile, and then check the outcome through the same tables or by
 * plain SQL. The four tables share one connection, which the fixture opens before the test body
 * and leaves only after closing them.
 */
#include "OrvLoginProfileTable.h"

#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvOrgTable.h"
#include "OrvUtils.h"
#include "UnicodeText.h"
#include "ZelTestConnection.h"

namespace {

// Organisation 5 ("ACME", its settings file at acme.ini) with open tables of
// organisations, profiles, designations and links.
class LoginProfileTest : public ZelDatabaseTest {
protected:
    LoginProfileTest()
    {
        AddContactListRows();
        // The row goes in by plain SQL before the tables open, so FOrgs sees organisation 5 from
        // the start.
        ExecuteRaw(u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, "
                   u"Abbreviation) VALUES (5, 'ACME', 'https://acme.example/acme.ini', 'acme.ini', 'Acme', 'AC')");
        TTestZelConnection& connection = Open();
        for (TOrvZelTable* table : std::initializer_list<TOrvZelTable*>{&FOrgs, &FProfiles, &FDesigs, &FLinks}) {
            table->SetConnection(&connection);
            table->Open();
        }
    }
    // Closing happens in this destructor body because the base fixture, which holds FConnection,
    // is destroyed only after it.
    ~LoginProfileTest() override
    {
        for (TOrvZelTable* table : std::initializer_list<TOrvZelTable*>{&FOrgs, &FProfiles, &FDesigs, &FLinks})
            table->Close();
    }

    // Reads the column by SQL, past GetQPassword and its unscrambling, so a test sees the text as
    // it is stored.
    WideString RawPassword(Integer ProfileID)
    {
        Variant value;
        GetSqlResult(FConnection.get(),
                     u"SELECT Password FROM LoginProfile WHERE LoginProfileID = " + IntToStr(ProfileID), value);
        return VarToWideStr(value);
    }
    // Copies the list to a vector, so that one comparison covers the count, the order and the
    // texts.
    static std::vector<WideString> Lines(TOrvStrings& List)
    {
        std::vector<WideString> lines;
        for (int i = 0; i < List.Count(); ++i)
            lines.push_back(List.Strings(i));
        return lines;
    }

    TOrvOrgTable FOrgs{nullptr};
    TOrvLoginProfileTable FProfiles{nullptr};
    TOrvDesignationTable FDesigs{nullptr};
    TOrvLoginProfileDesignationTable FLinks{nullptr};
};

TEST_F(LoginProfileTest, SecondPasswordForTheSameLoginKeepsTheProfileAndItsDates)
{
    // The two dates differ, so a mix-up of gift and address date would show in the checks below.
    const Integer id = FProfiles.DeriveLoginProfileID(5, u"ann", TWebPassword(u"first"),
                                                      TGiftLastSyncDate(45000), TAddressLastSyncDate(45010));
    // Zero dates on the second call must not replace the 45000 and 45010 stored by the first.
    EXPECT_EQ(FProfiles.DeriveLoginProfileID(5, u"ann", TWebPassword(u"first"), TGiftLastSyncDate(0),
                                             TAddressLastSyncDate(0)),
              id);
    // The apostrophe shows that a password with an SQL quote survives storing and reading.
    EXPECT_EQ(FProfiles.DeriveLoginProfileID(5, u"ann", TWebPassword(u"sec'ond"), TGiftLastSyncDate(0),
                                             TAddressLastSyncDate(0)),
              id);
    // The getters read the current row, so the table is put on the profile before they are asked.
    ASSERT_TRUE(FProfiles.GotoID(id));
    EXPECT_EQ(FProfiles.GetQPassword(), u"sec'ond");
    EXPECT_EQ(FProfiles.GetQGiftLastSyncDate(), 45000);
    EXPECT_EQ(FProfiles.GetQAddressLastSyncDate(), 45010);
    // Stored as the scrambler's text under the program-wide key, never as typed.
    EXPECT_EQ(RawPassword(id), Encrypt(u"sec'ond", 7294));
    EXPECT_EQ(RawPassword(id).find(u"sec"), WideString::npos);

    // The database knows one login whatever its letter case: FindProfile
    // wants the case as stored, deriving takes the new one.
    EXPECT_FALSE(FProfiles.FindProfile(5, u"ANN"));
    // The unchanged key proves that the row was updated, not doubled, when the login came in
    // capitals.
    EXPECT_EQ(FProfiles.DeriveLoginProfileID(5, u"ANN", TWebPassword(u"sec'ond"), TGiftLastSyncDate(0),
                                             TAddressLastSyncDate(0)),
              id);
    EXPECT_TRUE(FProfiles.FindProfile(5, u"ANN"));
    try {
        FProfiles.DeriveLoginProfileID(5, u"", TWebPassword(u"x"), TGiftLastSyncDate(0), TAddressLastSyncDate(0));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: DeriveLoginProfileID required parameter: Login");
    }
}

TEST_F(LoginProfileTest, VerifiedOnlyWhenOrganisationLoginAndPasswordAllMatch)
{
    FProfiles.DeriveLoginProfileID(5, u"ann", TWebPassword(u"pw"), TGiftLastSyncDate(0), TAddressLastSyncDate(0));
    const WideString ini = u"https://acme.example/acme.ini";
    EXPECT_TRUE(FProfiles.LoginProfileVerified(u"ACME", ini, &FOrgs, TWebPassword(u"pw"), u"ann", u"acme.ini"));
    // An empty code is not compared; the query-ini still finds the organisation.
    EXPECT_TRUE(FProfiles.LoginProfileVerified(u"", ini, &FOrgs, TWebPassword(u"pw"), u"ann", u"acme.ini"));
    EXPECT_FALSE(FProfiles.LoginProfileVerified(u"ACME", ini, &FOrgs, TWebPassword(u"PW"), u"ann", u"acme.ini"));
    EXPECT_FALSE(FProfiles.LoginProfileVerified(u"ACME", ini, &FOrgs, TWebPassword(u"pw"), u"bob", u"acme.ini"));
    // The code does find the organisation here, yet the differing ini name alone makes the check
    // fail.
    EXPECT_FALSE(FProfiles.LoginProfileVerified(u"ACME", ini, &FOrgs, TWebPassword(u"pw"), u"ann", u"other.ini"));
    // None of the three keys belongs to an organisation, so the check fails before any login
    // matters.
    EXPECT_FALSE(FProfiles.LoginProfileVerified(u"XYZ", u"x", &FOrgs, TWebPassword(u"pw"), u"ann", u"y"));
}

TEST_F(LoginProfileTest, LoginsOfAnOrganisationCanLeaveOutTheImportsOwn)
{
    // The last login lacks the dot that ends the import prefix, so it must count as the user's
    // own.
    for (const char16_t* login : {u"ann", u"Orv.Email.Import.1", u"bob", u"Orv.Email.Importer"})
        FProfiles.DeriveLoginProfileID(5, login, TWebPassword(u""), TGiftLastSyncDate(0), TAddressLastSyncDate(0));
    TOrvStringList all;
    FProfiles.GetLoginsForOrg(5, &all, false);
    EXPECT_EQ(all.Count(), 4);
    TOrvStringList own;
    // An entry left from before must be gone afterwards, which shows that the list is refilled and
    // not extended.
    own.Add(u"stale");
    FProfiles.GetLoginsForOrg(5, &own, true);
    std::vector<WideString> lines = Lines(own);
    // Table order is not part of this check; after sorting by character code the capital O comes
    // before the small letters.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<WideString>{u"Orv.Email.Importer", u"ann", u"bob"}));
}

TEST_F(LoginProfileTest, VerifyingDesignationsLinksOnlyTheNewOnesWithTheirNames)
{
    const Integer profile =
        FProfiles.DeriveLoginProfileID(5, u"ann", TWebPassword(u"pw"), TGiftLastSyncDate(0), TAddressLastSyncDate(0));
    // The first call creates the designation and links it to the profile; the second must find the
    // same key.
    const Integer d42 = FLinks.GetDesigID(&FDesigs, profile, u"42", 5);
    EXPECT_EQ(FLinks.GetDesigID(&FDesigs, profile, u"42", 5), d42);

    TOrvStringList ids;
    // 0042 is normalised to 42, which is already linked, so it leaves the list together with its
    // name and only 7 remains.
    ids.SetCommaText(u"0042,7");
    TOrvStringList names;
    names.SetCommaText(u"\"Staff 42\",\"Fund 7\"");
    FLinks.VerifyLoginDesigs(profile, &FDesigs, TReportedDesignationNames(&names), TReportedDesignationIDs(&ids));
    EXPECT_EQ(Lines(ids), (std::vector<WideString>{u"7"}));

    TOrvStringList linked;
    FLinks.GetOrgDesignationsIDs(profile, &FDesigs, dioDesignationID, &linked);
    std::vector<WideString> lines = Lines(linked);
    // Sorted as text, 42 comes before 7.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<WideString>{u"42", u"7"}));
    ASSERT_TRUE(FDesigs.FindDesigID(5, u"7"));
    // Had the name list kept its first entry, designation 7 would have been named Staff 42.
    EXPECT_EQ(GetAsWideString(FDesigs.FieldByName(u"OrgDesignationName")), u"Fund 7");
    const int at42 = linked.IndexOf(u"42");
    // The key travels in the list's object pointer, so it is cast back to a number.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(linked.Objects(at42)), d42);

    try {
        // Option is a plain int, so a value outside the enumeration compiles and has to be refused
        // at run time.
        FLinks.GetOrgDesignationsIDs(profile, &FDesigs, 3, &linked);
        FAIL();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Unexpected IDOption");
    }
}

} // namespace
