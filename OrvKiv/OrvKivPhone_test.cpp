/*
 * Follows phones from typed text to stored columns, against a test environment with a country
 * table and a recording database. The first tests look up countries and calling codes directly.
 * The later ones append a contact, set its phones and post it; posting is where the text becomes
 * canonical and the country and main phone are settled, so they check the columns afterwards. Both
 * column styles are covered: a shared mask and country list, and separate columns for each phone.
 */
#include "OrvKivPhone.h"

#include "OrvKivTestContactTable.h"
#include "UnicodeText.h"
#include "Utf8ForTests.h"

#include <gtest/gtest.h>

namespace {

// Shares one environment among its tests, created before the first and deleted after the last. A
// test that depends on MailingFromCountryID must set it itself, since an earlier test may have
// changed it.
class PhoneCountries : public testing::Test {
protected:
    static void SetUpTestSuite() { Kiv = new TTestKivEnvironment; }
    static void TearDownTestSuite()
    {
        delete Kiv;
        Kiv = nullptr;
    }
    static TTestKivEnvironment* Kiv;
    TDataSet* Countries() { return &Kiv->Countries; }
};

TTestKivEnvironment* PhoneCountries::Kiv = nullptr;

} // namespace

TEST_F(PhoneCountries, CountryForACallingCode)
{
    struct TCase {
        // Countries tried first, in this order. With code 1, the list 0, 826, 840, 124 gives 840:
        // the first two do not have the code, and 840 stands before 124.
        std::vector<Integer> Candidates;
        Integer PhoneCode;
        Integer CountryID;
        // 1 when a candidate has the code, else the number of countries sharing it. Code 44 with
        // candidate 840 finds no match, so the result is 239 with a count of 2.
        int Count;
    };
    // Code 1: Canada (124), United States Minor Outlying Islands (581),
    // United States of America (840); code 44: South Georgia (239), United
    // Kingdom (826); code 7: four countries.
    const TCase cases[] = {
        {{}, 1, 124, 3},
        {{840}, 1, 840, 1},
        {{0, 826, 840, 124}, 1, 840, 1},
        {{826, 124}, 1, 124, 1},
        {{4242}, 1, 124, 3},
        {{840}, 44, 239, 2},
        {{826}, 44, 826, 1},
        {{}, 7, 398, 4},
        {{840}, 9999, 0, 0},
        {{0}, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        // Starts at -1, so that a count of 0 for an unknown code must have been written by the
        // call.
        int count = -1;
        EXPECT_EQ(GetCountryIDForPhoneCode(Countries(), c.Candidates, c.PhoneCode, count), c.CountryID) << c.PhoneCode;
        EXPECT_EQ(count, c.Count) << c.PhoneCode;
        // The form without a count must choose the same country.
        EXPECT_EQ(GetCountryIDForPhoneCode(Countries(), c.Candidates, c.PhoneCode), c.CountryID);
    }
}

TEST_F(PhoneCountries, CallingCodeOfACountryAndTheNumberToDial)
{
    EXPECT_EQ(GetPhoneCode(Countries(), 826), 44);
    EXPECT_EQ(GetPhoneCode(Countries(), 840), 1);
    // No country and an unknown country both give code 0.
    EXPECT_EQ(GetPhoneCode(Countries(), 0), 0);
    EXPECT_EQ(GetPhoneCode(Countries(), 4242), 0);

    // A number stored without a code belongs to the mailing-from country, so changing this value
    // changes what is dialled: 44 goes before the first number, while "+1 555 0100" keeps its own
    // code.
    Kiv->Database.MailingFromCountryID = 826;
    EXPECT_EQ(Utf8(GetFullPhone(u"(020) 7946 0000", &Kiv->Database)), "+44 (020) 7946 0000");
    EXPECT_EQ(Utf8(GetFullPhone(u"+1 555 0100", &Kiv->Database)), "+1 (555) 0100");
    EXPECT_EQ(Utf8(GetFullPhone(u"", &Kiv->Database)), "");
    Kiv->Database.MailingFromCountryID = 840;
    EXPECT_EQ(Utf8(GetFullPhone(u"555-0100", &Kiv->Database)), "+1 (555) 0100");
}

namespace {

// One phone typed for a contact, with the text and country expected after posting.
struct TTypedPhoneCase {
    const char* Name;
    Integer ContactCountryID;
    Integer MailingFromCountryID;
    // As the user enters it. A code in it decides the phone's country; without one the contact's
    // country is used.
    WideString Typed;
    WideString Stored;
    // 0 when no country in the table has the typed code.
    Integer PhoneCountryID;
};

// Builds a fresh environment for each case, so mailing countries and contacts do not carry over.
// Kiv is declared first because the other two members refer to its database.
class TypedPhoneCases : public testing::TestWithParam<TTypedPhoneCase> {
protected:
    TTestKivEnvironment Kiv;
    TRecordingKivDatabase& Database = Kiv.Database;
    TTestContactTable Contact{Database};
};

} // namespace

TEST_P(TypedPhoneCases, IsStoredCanonicalWithItsCountry)
{
    const TTypedPhoneCase& c = GetParam();
    Database.MailingFromCountryID = c.MailingFromCountryID;
    Contact.AppendContact();
    // Supplies the country for a number typed without a code. In the first case 826 gives +44,
    // which is written out because letters go from 840.
    Contact.Address(atHome)->SetQCountryID(c.ContactCountryID);
    Contact.Phone(ptMobile)->SetQText(c.Typed);
    Contact.PostContact();
    EXPECT_EQ(Utf8(Contact.Phone(ptMobile)->GetQText()), Utf8(c.Stored));
    EXPECT_EQ(Contact.Phone(ptMobile)->GetQCountryID(), c.PhoneCountryID);
}

// In "CodeOfTheDefaultCountry" the contact's country has code 44, not the typed 1, so the
// mailing-from country 840 is taken and its code is left out of the text.
INSTANTIATE_TEST_SUITE_P(Contacts, TypedPhoneCases,
    testing::Values(TTypedPhoneCase{"AbroadShowsTheCode", 826, 840, u"020 7946 0000", u"+44 (020) 7946 0000", 826},
        TTypedPhoneCase{"AtHomeNoCode", 826, 826, u"020 7946 0000", u"(020) 7946 0000", 826},
        // Code 1 is shared; the contact's own country is the first candidate with it.
        TTypedPhoneCase{"SharedCodeTakesTheCandidate", 124, 124, u"+1 555 0100", u"(555) 0100", 124},
        // No candidate has code 44: the first country with it in table order.
        TTypedPhoneCase{"CodeOfNoCandidate", 840, 840, u"+44 20 7946 0000", u"+44 (20) 7946 0000", 239},
        TTypedPhoneCase{"CodeOfTheDefaultCountry", 826, 840, u"+1 555 0100", u"(555) 0100", 840},
        TTypedPhoneCase{"SingleRunKeptWhole", 840, 840, u"5550100", u"5550100", 840},
        TTypedPhoneCase{"PunctuatedNumberWithoutArea", 840, 840, u"() 555-0100", u"() 555-0100", 840},
        // No country has the code: the phone has none and always shows it.
        TTypedPhoneCase{"UnknownCode", 840, 840, u"+999 12 345", u"+999 (12) 345", 0}),
    [](const testing::TestParamInfo<TTypedPhoneCase>& Info) { return std::string(Info.param.Name); });

namespace {

// Gives each test a new contact table in the partner database style and short access to its shared
// phone columns.
class ContactPhones : public testing::Test {
protected:
    TTestKivEnvironment Kiv;
    TRecordingKivDatabase& Database = Kiv.Database;
    TTestContactTable Contact{Database};

    // One bit per phone type, set while that phone is operational.
    Integer Mask() { return Contact.FieldByName(u"PhoneIsOperationalMask")->AsInteger(); }
    // One "type=country" line for each phone that has a country, so "11=826" is the mobile phone
    // in the United Kingdom.
    std::string CountryLines() { return Utf8(Contact.FieldByName(u"PhoneCountryIDs")->AsString()); }
    Integer MainType() { return Contact.FieldByName(u"MainPhoneType")->AsInteger(); }
};

} // namespace

TEST_F(ContactPhones, UntouchedPhoneIsRebuiltWithItsOwnCountryCode)
{
    Contact.AppendContact();
    Contact.Phone(ptHome)->SetQText(u"020 7946 0000");
    // Set after the text, so the number without a code is taken as British rather than by the
    // contact's address.
    Contact.Phone(ptHome)->SetQCountryID(826);
    Contact.PostContact();
    EXPECT_EQ(Utf8(Contact.Phone(ptHome)->GetQText()), "+44 (020) 7946 0000");

    // Letters now go from the United Kingdom; the text was not touched.
    Database.MailingFromCountryID = 826;
    Contact.EditContact();
    Contact.PostContact();
    // The code is dropped because 826 is now the mailing-from country; the phone's country itself
    // stays.
    EXPECT_EQ(Utf8(Contact.Phone(ptHome)->GetQText()), "(020) 7946 0000");
    EXPECT_EQ(Contact.Phone(ptHome)->GetQCountryID(), 826);
}

TEST_F(ContactPhones, EmptyPhoneLosesMarkAndCountry)
{
    Contact.AppendContact();
    Contact.Address(atHome)->SetQCountryID(826);
    // The typed code 1 leads to country 840, while the mobile number below has no code and takes
    // 826 from the home address.
    Contact.Phone(ptHome)->SetQText(u"+1 555 0100");
    Contact.Phone(ptMobile)->SetQText(u"07700 900000");
    Contact.PostContact();
    EXPECT_EQ(Mask(), (1 << ptHome) | (1 << ptMobile));
    EXPECT_EQ(CountryLines(), "0=840\r\n11=826");

    Contact.EditContact();
    // Spaces alone count as an empty phone once posted.
    Contact.Phone(ptHome)->SetQText(u"  ");
    Contact.PostContact();
    EXPECT_EQ(Utf8(Contact.Phone(ptHome)->GetQText()), "");
    EXPECT_FALSE(Contact.Phone(ptHome)->GetQIsOperational());
    EXPECT_EQ(Contact.Phone(ptHome)->GetQCountryID(), 0);
    EXPECT_EQ(Mask(), 1 << ptMobile);
    EXPECT_EQ(CountryLines(), "11=826");
    // The main phone moved to the operational mobile phone.
    EXPECT_EQ(MainType(), ptMobile);
}

TEST_F(ContactPhones, MainPhoneFollowsThePriority)
{
    struct TCase {
        // These phones get a number and keep the operational mark that comes with it.
        std::vector<TPhoneType> Operational;
        // These get a number but lose the mark. They matter for the choice only when no phone is
        // operational.
        std::vector<TPhoneType> TextOnly;
        // The main phone set before posting. It stays if it is operational, as with ptMobile, and
        // also when the contact has no phones, as with ptRadio.
        TPhoneType Current;
        // Otherwise the first operational type in MainPhonePriority. The home fax beats a home
        // phone that is not operational, although ptHome has the higher priority.
        TPhoneType Expected;
    };
    const TCase cases[] = {
        {{ptMobile, ptBusiness}, {}, ptHome, ptBusiness},
        {{ptMobile, ptBusiness}, {}, ptMobile, ptMobile},
        {{ptPrimary, ptCompanyMain}, {}, ptHome, ptPrimary},
        {{ptHomeFax}, {ptHome}, ptTTYTDD, ptHomeFax},
        {{}, {ptPager, ptHomeFax}, ptHome, ptPager},
        {{}, {}, ptRadio, ptRadio},
    };
    for (const TCase& c : cases) {
        Contact.AppendContact();
        for (TPhoneType type : c.Operational)
            Contact.Phone(type)->SetQText(u"555 0100");
        for (TPhoneType type : c.TextOnly) {
            Contact.Phone(type)->SetQText(u"555 0100");
            // Must follow SetQText, which would set the mark again.
            Contact.Phone(type)->SetQIsOperational(false);
        }
        Contact.PhoneInfo()->SetQMainPhoneType(c.Current);
        Contact.PostContact();
        EXPECT_EQ(Contact.PhoneInfo()->GetQMainPhoneType(), c.Expected) << c.Current;
    }
}

TEST_F(ContactPhones, MarksAndCountriesInThePartnerDatabaseColumns)
{
    Contact.AppendContact();
    // Bits 0 and 2, the home phone and the home fax. Setting the mobile phone must add bit 11 and
    // leave these alone.
    Contact.FieldByName(u"PhoneIsOperationalMask")->SetAsInteger(0b101);
    Contact.Phone(ptMobile)->SetQIsOperational(true);
    EXPECT_EQ(Mask(), 0b101 | (1 << 11));
    EXPECT_TRUE(Contact.Phone(ptHomeFax)->GetQIsOperational());
    EXPECT_FALSE(Contact.Phone(ptHome2)->GetQIsOperational());
    Contact.Phone(ptHome)->SetQIsOperational(false);
    // Clearing the home phone removes bit 0 and keeps bits 2 and 11.
    EXPECT_EQ(Mask(), 0b100 | (1 << 11));

    Contact.Phone(ptMobile)->SetQCountryID(826);
    Contact.Phone(ptHome)->SetQCountryID(840);
    // Lines stand in the order the countries were set, not sorted by type.
    EXPECT_EQ(CountryLines(), "11=826\r\n0=840");
    Contact.Phone(ptMobile)->SetQCountryID(276);
    EXPECT_EQ(Contact.Phone(ptMobile)->GetQCountryID(), 276);
    EXPECT_EQ(Contact.Phone(ptHome2)->GetQCountryID(), 0);
    // Country 0 removes the phone's line instead of storing "11=0".
    Contact.Phone(ptMobile)->SetQCountryID(0);
    EXPECT_EQ(CountryLines(), "0=840");

    // A new text marks the phone operational; the same text changes nothing.
    Contact.Phone(ptPager)->SetQText(u"555 0100");
    EXPECT_TRUE(Contact.Phone(ptPager)->GetQIsOperational());
    Contact.Phone(ptPager)->SetQIsOperational(false);
    Contact.Phone(ptPager)->SetQText(u"555 0100");
    EXPECT_FALSE(Contact.Phone(ptPager)->GetQIsOperational());
}

TEST(PhoneColumns, GenericNamingStyle)
{
    // In this style each phone has its own operational and country columns, named after its number
    // column.
    TTestKivEnvironment kiv(fnsGeneric);
    TTestContactTable contact(kiv.Database);
    contact.AppendContact();
    contact.Address(atHome)->SetQCountryID(826);
    TSinglePhoneInfo* mobile = contact.Phone(ptMobile);
    mobile->SetQText(u"07700 900000");
    EXPECT_TRUE(contact.FieldByName(u"MobilePhoneIsOperational")->AsBoolean());
    contact.PostContact();
    EXPECT_EQ(contact.FieldByName(u"MobilePhoneCountryID")->AsInteger(), 826);
    EXPECT_EQ(Utf8(mobile->GetQText()), "+44 (07700) 900000");
    EXPECT_EQ(contact.FieldByName(u"MobilePhoneCountryID")->DisplayLabel(), u"Mobile Phone Country ID");
    // A phone without a number has a null country, not 0.
    EXPECT_TRUE(contact.FieldByName(u"HomePhoneCountryID")->IsNull());

    // Posting ended the edit, so the record is opened again before its fields are set.
    contact.Edit();
    mobile->SetQCountryID(0);
    EXPECT_TRUE(contact.FieldByName(u"MobilePhoneCountryID")->IsNull());
    // One past the last type, 18. The value is accepted by the column and refused when read as a
    // main phone type.
    contact.FieldByName(u"MainPhoneType")->SetAsInteger(19);
    try {
        contact.PhoneInfo()->GetQMainPhoneType();
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: MainPhoneType out of bounds (19).");
    }
    try {
        TSinglePhoneInfo(&contact, 19, fnsGeneric);
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Unexpected Phone Type.");
    }
    try {
        // A valid phone type, so the failure comes from the style alone.
        TSinglePhoneInfo(&contact, ptHome, 2);
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Unexpected style.");
    }
}
