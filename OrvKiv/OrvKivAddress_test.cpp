/*
 * Checks the address rules at two levels. A table of cases feeds address records straight into
 * GetAddressBlock, and the contact tests write fields through the address views, post, and read
 * back what the post derived. Writes belong between AppendContact or EditContact and PostContact,
 * because the views need a table in edit or insert state. Several tests are chains in which each
 * edit starts from the record the previous post left, so their steps cannot be reordered.
 */
#include "OrvKivAddress.h"

#include "OrvKivTestContactTable.h"
#include "UnicodeText.h"
#include "Utf8ForTests.h"

#include <gtest/gtest.h>

namespace {

struct TBlockCase {
    // Becomes the last part of the GoogleTest name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char* Name;
    TAddressRec Address;
    Integer MailingFromCountryID;
    WideString Expected;
};

class AddressBlockCases : public testing::TestWithParam<TBlockCase> {
protected:
    // GoogleTest runs this once for the parameterised suite and once more for the plain TEST_F
    // suite on the same fixture, so the environment is rebuilt after each teardown instead of
    // living for the whole program.
    static void SetUpTestSuite() { Kiv = new TTestKivEnvironment; }
    static void TearDownTestSuite()
    {
        delete Kiv;
        Kiv = nullptr;
    }
    static TTestKivEnvironment* Kiv;
};

TTestKivEnvironment* AddressBlockCases::Kiv = nullptr;

TAddressRec Rec(Integer CountryID, WideString FullName, WideString Street, WideString City, WideString State,
                WideString PostalCode)
{
    // The values are passed by position, so the parameter order here must match the order
    // TAddressRec expects.
    return TAddressRec{CountryID, FullName, Street, City, State, PostalCode};
}

} // namespace

TEST_P(AddressBlockCases, FollowsTheCountryFormat)
{
    const TBlockCase& c = GetParam();
    EXPECT_EQ(Utf8(GetAddressBlock(c.Address, &Kiv->Countries, c.MailingFromCountryID)), Utf8(c.Expected));
}

// The first two cases differ only in the mailing country: 840 equals the address's own country and
// gives no country line, 826 adds it. The country's format decides the rest: for 100 the country
// comes first, for 276 the empty line stays, while for 840 an empty street leaves no gap. Without
// a state, London and its postal code are joined with no comma. A street of one space and a state
// of one tab still count as blank, and a blank address gives an empty block even for country 0,
// without the unknown country error.
INSTANTIATE_TEST_SUITE_P(ShippedList, AddressBlockCases,
    testing::Values(
        TBlockCase{"HomeCountryHasNoCountryLine", Rec(840, u"A C", u"1 Main St", u"Springfield", u"IL", u"62701"), 840,
            u"A C\r\n1 Main St\r\nSpringfield, IL  62701"},
        TBlockCase{"ForeignCountryInCapitals", Rec(840, u"A C", u"1 Main St", u"Springfield", u"IL", u"62701"), 826,
            u"A C\r\n1 Main St\r\nSpringfield, IL  62701\r\nUNITED STATES OF AMERICA"},
        TBlockCase{"SectionWithoutState", Rec(826, u"A C", u"10 Downing St", u"London", u"", u"SW1A 2AA"), 840,
            u"A C\r\n10 Downing St\r\nLondon  SW1A 2AA\r\nUnited Kingdom"},
        TBlockCase{"CountryOnTheFirstLine", Rec(100, u"A C", u"1 Vitosha Blvd", u"Sofia", u"Sofia-grad", u"1000"), 840,
            u"Bulgaria\r\nSofia-grad\r\n1000 Sofia\r\n1 Vitosha Blvd\r\nA C"},
        TBlockCase{"FirstLineDroppedAtHome", Rec(100, u"A C", u"1 Vitosha Blvd", u"Sofia", u"Sofia-grad", u"1000"),
            100, u"Sofia-grad\r\n1000 Sofia\r\n1 Vitosha Blvd\r\nA C"},
        TBlockCase{"EmptyLinesKept", Rec(276, u"A C", u"Hauptstr. 1", u"Berlin", u"", u"10115"), 840,
            u"A C\r\nHauptstr. 1\r\n\r\n10115 Berlin\r\nGermany"},
        TBlockCase{"EmptyStreetLineCollapsed", Rec(840, u"A C", u"", u"Springfield", u"IL", u"62701"), 840,
            u"A C\r\nSpringfield, IL  62701"},
        TBlockCase{"PartsTrimmed", Rec(840, u" A C ", u"\t1 Main St ", u" Springfield", u"IL ", u" 62701"), 840,
            u"A C\r\n1 Main St\r\nSpringfield, IL  62701"},
        TBlockCase{"BlankAddressGivesNothing", Rec(840, u"A C", u" ", u"", u"\t", u""), 826, u""},
        TBlockCase{"BlankAddressOfUnknownCountry", Rec(0, u"A C", u"", u"", u"", u""), 840, u""}),
    [](const testing::TestParamInfo<TBlockCase>& Info) { return std::string(Info.param.Name); });

TEST_F(AddressBlockCases, UnknownCountryIsRefused)
{
    try {
        // The street must be filled: a blank address gives an empty block before its missing
        // country matters. The country being mailed from, 840, plays no part in the error.
        GetAddressBlock(Rec(4242, u"A C", u"1 Main St", u"", u"", u""), &Kiv->Countries, 840);
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Can not find CountryID 4242.");
    }
}

namespace {

class ContactAddresses : public testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the table goes away before the
    // database it was made over. Keep Kiv first.
    TTestKivEnvironment Kiv;
    TRecordingKivDatabase& Database = Kiv.Database;
    TTestContactTable Contact{Database};

    void SetAddress(int Type, Integer CountryID, const WideString& Street, const WideString& City,
                    const WideString& State, const WideString& PostalCode)
    {
        // Writing through the view derives the deliverable mark again whenever one of the four
        // texts changes. Country text and block are brought up to date only by the post.
        TSingleAddressInfo* address = Contact.Address(Type);
        address->SetQCountryID(CountryID);
        address->SetWideStringValue(afStreetAddress, Street);
        address->SetWideStringValue(afCity, City);
        address->SetWideStringValue(afStateProvince, State);
        address->SetWideStringValue(afPostalCode, PostalCode);
    }

    // A posted contact A C with a home address in Springfield.
    void PostSpringfieldContact()
    {
        Contact.AppendContact();
        Contact.SetFullName(u"A C");
        SetAddress(atHome, 840, u"1 Main St", u"Springfield", u"IL", u"62701");
        Contact.PostContact();
    }

    std::string Block(int Type) { return Utf8(Contact.Address(Type)->GetWideStringValue(afAddressBlock)); }
    bool IsCustom(int Type) { return Contact.Address(Type)->GetBooleanValue(afAddressBlockIsCustom); }
    // The column has this name in the partner database's naming style; in the generic style it is
    // MainAddressType.
    Integer MailingType() { return Contact.FieldByName(u"SelectedMailingAddress")->AsInteger(); }
};

} // namespace

TEST_F(ContactAddresses, PostDerivesCountryTextDeliverableMarkAndBlock)
{
    Contact.AppendContact();
    for (int type = atHome; type <= atOther; ++type)
        EXPECT_EQ(Contact.Address(type)->GetQCountryID(), 840) << "new addresses get the default country";
    Contact.SetFullName(u"A C");
    SetAddress(atHome, 826, u"10 Downing St", u"London", u"", u"SW1A 2AA");
    // Checked before the post on purpose: the mark already follows from the field writes.
    EXPECT_TRUE(Contact.Address(atHome)->GetBooleanValue(afAddressIsDeliverable));
    Contact.PostContact();

    TSingleAddressInfo* home = Contact.Address(atHome);
    EXPECT_EQ(Utf8(home->GetWideStringValue(afCountry)), "United Kingdom");
    EXPECT_EQ(Block(atHome), "A C\r\n10 Downing St\r\nLondon  SW1A 2AA\r\nUnited Kingdom");
    EXPECT_FALSE(IsCustom(atHome));
    // The business address has only its default country. That is enough for a country text, but a
    // country does not count as an address, so the block stays empty and the mark false.
    EXPECT_EQ(Utf8(Contact.Address(atBusiness)->GetWideStringValue(afCountry)), "United States of America");
    EXPECT_EQ(Block(atBusiness), "");
    EXPECT_FALSE(Contact.Address(atBusiness)->GetBooleanValue(afAddressIsDeliverable));

    // Letters sent from the same country leave the country line out.
    Database.MailingFromCountryID = 826;
    // No field changes in this edit; the post alone derives the block again, now with 826 as both
    // the address's and the mailing country.
    Contact.EditContact();
    Contact.PostContact();
    EXPECT_EQ(Block(atHome), "A C\r\n10 Downing St\r\nLondon  SW1A 2AA");
}

TEST_F(ContactAddresses, TypedCountryTextIsResolvedAndRewrittenOnTheSamePost)
{
    PostSpringfieldContact();
    Contact.EditContact();
    // The CountryID stays 840 during this edit, so the post looks the text up: deu leads to 276,
    // and the text is rewritten as Germany before the block is derived.
    Contact.Address(atHome)->SetWideStringValue(afCountry, u"deu");
    Contact.PostContact();
    EXPECT_EQ(Contact.Address(atHome)->GetQCountryID(), 276);
    EXPECT_EQ(Utf8(Contact.Address(atHome)->GetWideStringValue(afCountry)), "Germany");
    EXPECT_NE(Block(atHome).find("Germany"), std::string::npos);

    // A CountryID chosen in this edit wins over the country text.
    Contact.EditContact();
    // The edit began with 276, so 826 counts as a change of the CountryID. The post then skips the
    // lookup of France and overwrites it with the name belonging to 826.
    Contact.Address(atHome)->SetQCountryID(826);
    Contact.Address(atHome)->SetWideStringValue(afCountry, u"France");
    Contact.PostContact();
    EXPECT_EQ(Utf8(Contact.Address(atHome)->GetWideStringValue(afCountry)), "United Kingdom");
}

TEST_F(ContactAddresses, CustomBlockFollowsChangesAndIsFlaggedWhenAFieldIsMissing)
{
    PostSpringfieldContact();

    Contact.EditContact();
    // This text differs from the derived block, which has no "Mr." and has a comma after the city,
    // so the post marks it custom. The bare line feeds are stored as CR LF and the trailing one is
    // dropped.
    Contact.Address(atHome)->SetWideStringValue(afAddressBlock, u"Mr. A C\n1 Main St\nSpringfield IL 62701\n");
    Contact.PostContact();
    EXPECT_EQ(Block(atHome), "Mr. A C\r\n1 Main St\r\nSpringfield IL 62701");
    EXPECT_TRUE(IsCustom(atHome));

    // The street and the full name change: both occur once in the block.
    Contact.EditContact();
    // "A C" is replaced inside "Mr. A C" and "1 Main St" on its own line; the rest of the user's
    // wording is untouched.
    Contact.SetFullName(u"A D");
    Contact.Address(atHome)->SetWideStringValue(afStreetAddress, u"2 Oak Ave");
    Contact.PostContact();
    EXPECT_EQ(Block(atHome), "Mr. A D\r\n2 Oak Ave\r\nSpringfield IL 62701");
    EXPECT_TRUE(IsCustom(atHome));

    // The user deletes the street from the block by hand.
    Contact.EditContact();
    // The address still has the street 2 Oak Ave, but the block does not, so the post puts the
    // inspection line on top.
    Contact.Address(atHome)->SetWideStringValue(afAddressBlock, u"Mr. A D\r\nSpringfield IL 62701");
    Contact.PostContact();
    EXPECT_EQ(Block(atHome), "***** (Inspect Custom Address Block) *****\r\nMr. A D\r\nSpringfield IL 62701");
    EXPECT_TRUE(IsCustom(atHome));

    // Corrected, but with the inspection line left in: the line goes.
    Contact.EditContact();
    Contact.Address(atHome)->SetWideStringValue(afAddressBlock,
        u"***** (Inspect Custom Address Block) *****\r\nMr. A D\r\n2 Oak Ave\r\nSpringfield IL 62701");
    // The old inspection line is removed before the fields are looked for. All of them are found
    // now, so it is not added again.
    Contact.PostContact();
    EXPECT_EQ(Block(atHome), "Mr. A D\r\n2 Oak Ave\r\nSpringfield IL 62701");
    EXPECT_TRUE(IsCustom(atHome));

    // Written back as the derived block, it is no longer custom.
    Contact.EditContact();
    // Below the inspection line this is exactly the derived block, including the comma and the two
    // spaces before the postal code, which is what clears the custom mark.
    Contact.Address(atHome)->SetWideStringValue(afAddressBlock,
        u"***** (Inspect Custom Address Block) *****\r\nA D\r\n2 Oak Ave\r\nSpringfield, IL  62701");
    Contact.PostContact();
    EXPECT_EQ(Block(atHome), "A D\r\n2 Oak Ave\r\nSpringfield, IL  62701");
    EXPECT_FALSE(IsCustom(atHome));

    // Not custom any more: the block follows the address again.
    Contact.EditContact();
    Contact.Address(atHome)->SetWideStringValue(afCity, u"Chicago");
    Contact.PostContact();
    EXPECT_EQ(Block(atHome), "A D\r\n2 Oak Ave\r\nChicago, IL  62701");
}

TEST_F(ContactAddresses, SuspiciousCustomAddressBlock)
{
    Contact.AppendContact();
    // The state is empty, so it can never be missing. The postal code has an inner space to show
    // that white space is removed from the fields as well as from the block: "627 01" matches
    // 62701.
    SetAddress(atHome, 840, u"1 Main St", u"Springfield", u"", u"627 01");
    const TSingleAddressInfo* home = Contact.Address(atHome);
    EXPECT_FALSE(home->SuspiciousCustomAddressBlock(u"1MainSt\r\nSpringfield 62701"));
    // Order and additional text do not matter; each field only has to occur somewhere. The next
    // two calls lack the street and the postal code in turn.
    EXPECT_FALSE(home->SuspiciousCustomAddressBlock(u"Springfield 1 Main St 62701 x"));
    EXPECT_TRUE(home->SuspiciousCustomAddressBlock(u"Springfield 62701"));
    EXPECT_TRUE(home->SuspiciousCustomAddressBlock(u"1 Main St Springfield"));
    EXPECT_TRUE(home->SuspiciousCustomAddressBlock(u""));
    // A blank address has no field that could be missing, so even an empty block passes.
    EXPECT_FALSE(Contact.Address(atOther)->SuspiciousCustomAddressBlock(u""));
}

TEST_F(ContactAddresses, MailingAddressMovesToTheNextDeliverableOne)
{
    Contact.AppendContact();
    SetAddress(atHome, 840, u"1 Main St", u"Springfield", u"IL", u"62701");
    // City and state alone make the address not blank, and therefore deliverable.
    SetAddress(atOther, 840, u"", u"Chicago", u"IL", u"");
    Contact.PostContact();
    EXPECT_EQ(MailingType(), atHome);

    Contact.EditContact();
    // Emptying the four texts clears home's mark. Business is blank too, so the search ends at the
    // other address.
    SetAddress(atHome, 840, u"", u"", u"", u"");
    Contact.PostContact();
    EXPECT_EQ(MailingType(), atOther);

    // An address that is not deliverable still beats a blank one.
    Contact.EditContact();
    Contact.Address(atOther)->SetBooleanValue(afAddressIsDeliverable, false);
    // Pointing the choice at the blank business address makes the search fall through to the first
    // address that is not blank. Had it stayed at atOther, the final fallback would give the same
    // result.
    Contact.FieldByName(u"SelectedMailingAddress")->SetAsInteger(atBusiness);
    Contact.PostContact();
    EXPECT_EQ(MailingType(), atOther);

    // With no address left the type stays.
    Contact.EditContact();
    SetAddress(atOther, 840, u"", u"", u"", u"");
    Contact.PostContact();
    EXPECT_EQ(MailingType(), atOther);
    // A type of 7 counts as home. With every address blank the preferred type is returned, so the
    // answer is home although the stored type is atOther.
    EXPECT_EQ(Contact.AddressInfo()->FindDeliverableAddress(7), atHome);
}

TEST_F(ContactAddresses, MainAddressTypeChecksItsRecord)
{
    try {
        // The table has no row yet, so the getter raises before it reads a value.
        Contact.AddressInfo()->GetQMainAddressType();
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: (GetQMainAddressType) This operation requires a record.");
    }
    Contact.AppendContact();
    // Written straight into the column, past the typed setter, to get a value just above the valid
    // range of 1 to 3.
    Contact.FieldByName(u"SelectedMailingAddress")->SetAsInteger(4);
    try {
        Contact.AddressInfo()->GetQMainAddressType();
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: GetQMainAddressType out of bounds (4).");
    }
    // The post repairs it.
    Contact.PostContact();
    // All addresses are blank and 4 counts as home, so the post stores home.
    EXPECT_EQ(Contact.AddressInfo()->GetQMainAddressType(), atHome);
}

TEST_F(ContactAddresses, MailingAddressRecordGoesToTheFullName)
{
    Contact.AppendContact();
    Contact.SetFullName(u"A C");
    // Only business is filled, so the post moves the mailing type there, and the record read from
    // the contact table below is the business one.
    SetAddress(atBusiness, 826, u"10 Downing St", u"London", u"", u"SW1A 2AA");
    Contact.PostContact();
    TAddressRec record;
    GetAddressRec(&Contact, record);
    EXPECT_EQ(record.CountryID, 826);
    EXPECT_EQ(Utf8(record.FullName), "A C");
    EXPECT_EQ(Utf8(record.StreetAddress), "10 Downing St");
    EXPECT_EQ(Utf8(record.PostalCode), "SW1A 2AA");
}

TEST(AddressColumns, GenericNamingStyle)
{
    TTestKivEnvironment kiv(fnsGeneric);
    TTestContactTable contact(kiv.Database);
    const TSingleAddressInfo* business = contact.Address(atBusiness);
    // The column name is the type's prefix plus the generic field name; in the partner style it
    // would be BusinessAddress.
    EXPECT_EQ(business->Field(afStreetAddress)->FieldName(), u"BusinessStreetAddress");
    EXPECT_EQ(business->Field(afPostalCode)->DisplayLabel(), u"Business ZIP/Postal Code");
    EXPECT_EQ(contact.FieldByName(u"MainAddressType")->DisplayLabel(), u"Selected Mailing Address");
    contact.AppendContact();
    // A city alone makes business the only deliverable address, so the post selects it as the main
    // one.
    contact.Address(atBusiness)->SetWideStringValue(afCity, u"Springfield");
    contact.PostContact();
    EXPECT_EQ(contact.AddressInfo()->GetQMainAddressType(), atBusiness);
    try {
        // The style is a valid one, so the error can come only from the type 4, the first number
        // past atOther.
        TSingleAddressInfo(&contact, 4, fnsGeneric);
        ADD_FAILURE();
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: Unexpected Address Type.");
    }
}
