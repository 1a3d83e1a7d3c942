/*
 * Runs the name rules against an in-memory contact table whose BeforePost event calls
 * CheckBeforePost, so in these tests a plain Post is what triggers them. AddContact inserts a
 * contact and Change edits one field of the current one; the tests then read the texts and marks
 * back through the same view. A recording database stands behind the table, answers the duplicate
 * question with a preset ID and keeps what it was asked.
 */
#include "OrvKivNameInfo.h"

#include "OrvKivTestSupport.h"
#include "UnicodeText.h"
#include "Utf8ForTests.h"

#include <gtest/gtest.h>

namespace {

class NameView : public testing::Test {
protected:
    NameView()
    {
        // The derivations look up the contact's country, so the country rows have to be there
        // before the first post.
        Countries.OpenFromResource();
        // The view is fetched inside the handler at each post, so the handler can be set before
        // the views are opened.
        Contacts.BeforePost = [this](TDataSet*) { Contacts.Names()->CheckBeforePost(); };
        Contacts.OpenWithViews();
    }

    TNameInfoHelper& Names() { return *Contacts.Names(); }
    WideString Text(int Index) { return Names().GetWideStringValue(Index); }
    bool Flag(int Index) { return Names().GetBooleanValue(Index); }

    // A new contact in the United States with the given parts and a home
    // address, posted.
    void AddContact(std::initializer_list<std::pair<int, WideString>> Parts)
    {
        Contacts.Append();
        // The contact's country comes from its mailing address, so both the choice of home and the
        // home country are set; the derivations need a country they can locate.
        Contacts.FieldByName(u"SelectedMailingAddress")->SetAsInteger(atHome);
        Contacts.FieldByName(u"HomeCountryID")->SetAsInteger(840);
        Contacts.FieldByName(u"HomeAddress")->SetAsString(u"1 Main St");
        Contacts.FieldByName(u"HomeCity")->SetAsString(u"Springfield");
        for (const auto& [index, text] : Parts)
            Names().SetWideStringValue(index, text);
        Contacts.Post();
    }
    // Edits and posts in one go, so each call is a separate edit with its own old values.
    void Change(int Index, const WideString& Value)
    {
        Contacts.Edit();
        Names().SetWideStringValue(Index, Value);
        Contacts.Post();
    }

    // The declaration order matters: the database takes a pointer to the countries and the
    // contacts take one to the database, and destruction runs the other way round.
    TKivCountryUpdateTable Countries{nullptr};
    TRecordingKivDatabase Database{&Countries};
    TMemContactTable Contacts{&Database};
};

} // namespace

TEST_F(NameView, BindsThePartnerDatabaseColumnsWithTheirLabels)
{
    EXPECT_EQ(Names().Field(niOrganizationName)->FieldName(), u"CompanyName");
    EXPECT_EQ(Names().Field(niGivenName)->DisplayLabel(), u"Given Name");
    EXPECT_EQ(Names().Field(niSpouseGivenName)->FieldName(), u"Spouse");
    EXPECT_EQ(Names().Field(niFullNameIsCustom)->DisplayLabel(), u"Full Name Is Custom");

    Contacts.Append();
    Names().SetWideStringValue(niSpouseFamilyName, u"Jones");
    Names().SetBooleanValue(niGreetingIsCustom, true);
    EXPECT_EQ(Contacts.FieldByName(u"SpouseLastName")->AsString(), u"Jones");
    EXPECT_TRUE(Contacts.FieldByName(u"GreetingIsCustom")->AsBoolean());
    // Texts and flags are reached only by their own indexes.
    EXPECT_THROW(Names().GetWideStringValue(niIsOrganization), EOrvInternalError);
    EXPECT_THROW(Names().SetBooleanValue(niFileAs, true), EOrvInternalError);
    // NameFieldCount is 19, one past the last index.
    EXPECT_THROW(Names().GetBooleanValue(NameFieldCount), EOrvInternalError);
    // Leaves the insert without posting, so the rules do not run on this half-filled row.
    Contacts.Cancel();
}

TEST_F(NameView, RefusesATableWithoutTheInterfaceOrTheStylesColumns)
{
    TMemCountryTable plain;
    plain.Open();
    // A country table has no contact interface, so the constructor fails before it looks for a
    // column.
    EXPECT_THROW(TNameInfo view(&plain), EOrvInternalError);

    // The table still has the partner columns, so the lookup of a generic name such as
    // OrganizationName fails.
    Database.FieldNameStyle = fnsGeneric;
    TMemContactTable contacts(&Database);
    contacts.Open();
    EXPECT_THROW(TNameInfo view(&contacts), EDatabaseError);
}

TEST_F(NameView, AnOrganizationIsANameWithoutPersonalParts)
{
    AddContact({{niOrganizationName, u"Grace Church"}});
    EXPECT_TRUE(Flag(niIsOrganization));
    for (int index : {niFileAs, niShortName, niGreeting, niFullName})
        EXPECT_EQ(Utf8(Text(index)), "Grace Church");

    // One personal part is enough to clear the flag. The four texts were unmarked, so they are
    // derived again and the organisation name disappears from them.
    Change(niGivenName, u"Bob");
    EXPECT_FALSE(Flag(niIsOrganization));
    EXPECT_EQ(Utf8(Text(niGreeting)), "Bob");
    EXPECT_EQ(Utf8(Text(niFileAs)), "Bob");
}

TEST_F(NameView, ASpouseFamilyNameLikeTheFamilyNameIsStoredEmpty)
{
    // The spouse's C equals the family name and is cleared first, so the short name takes the
    // shared form "A and B C" instead of naming C twice.
    AddContact({{niGivenName, u"A"}, {niFamilyName, u"C"}, {niSpouseGivenName, u"B"}, {niSpouseFamilyName, u"C"}});
    EXPECT_EQ(Text(niSpouseFamilyName), u"");
    EXPECT_EQ(Utf8(Text(niShortName)), "A and B C");
    EXPECT_EQ(Utf8(Text(niFileAs)), "C, A and B");
    for (int index : {niFileAsIsCustom, niShortNameIsCustom, niGreetingIsCustom, niFullNameIsCustom})
        EXPECT_FALSE(Flag(index));
}

TEST_F(NameView, ACustomGreetingFollowsTheNameAndLosesItsMarkWhenDerivedAgain)
{
    AddContact({{niTitle, u"Mr."}, {niGivenName, u"E"}, {niFamilyName, u"Smith"}});
    EXPECT_EQ(Utf8(Text(niGreeting)), "E");
    EXPECT_FALSE(Flag(niGreetingIsCustom));

    // The mark is still unset when this is posted; the text survives because it was changed in
    // this edit, and differing from the computed "E" sets the mark.
    Change(niGreeting, u"Dear E");
    EXPECT_TRUE(Flag(niGreetingIsCustom));

    // The old value E occurs once in "Dear E", so it is replaced by F. The computed greeting is
    // "F", so the text still differs and stays marked.
    Change(niGivenName, u"F");
    EXPECT_EQ(Utf8(Text(niGreeting)), "Dear F");
    EXPECT_TRUE(Flag(niGreetingIsCustom));
    // The texts the user never touched were derived again.
    EXPECT_EQ(Utf8(Text(niFullName)), "Mr. F Smith");
    EXPECT_FALSE(Flag(niFullNameIsCustom));

    // Trimmed, this equals the computed greeting, so it is stored without spaces and unmarked.
    Change(niGreeting, u" F ");
    EXPECT_EQ(Utf8(Text(niGreeting)), "F");
    EXPECT_FALSE(Flag(niGreetingIsCustom));
}

TEST_F(NameView, ACustomTextWithTheOldNameTwiceStaysAsItIs)
{
    AddContact({{niGivenName, u"E"}, {niFamilyName, u"Smith"}});
    // With two occurrences of E there is no telling which one is the name, so the later change to
    // F touches neither.
    Change(niGreeting, u"E, dear E");
    Change(niGivenName, u"F");
    EXPECT_EQ(Utf8(Text(niGreeting)), "E, dear E");
    EXPECT_TRUE(Flag(niGreetingIsCustom));
}

TEST_F(NameView, APostWithNothingToChangeLeavesTheRowAlone)
{
    AddContact({{niGivenName, u"A"}, {niFamilyName, u"C"}});
    int edits = 0;
    // Attached after the contact was posted, so it counts just the edits caused by the direct call
    // below.
    Contacts.AfterEdit = [&](TDataSet*) { ++edits; };
    Names().CheckBeforePost();
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(Contacts.State(), dsBrowse);
}

TEST_F(NameView, ADuplicateNewContactIsRejectedAndNotStored)
{
    // Makes the database report a duplicate with this ID, which must turn up in the message.
    Database.DuplicateID = 77;
    try {
        AddContact({{niTitle, u"Mr."}, {niGivenName, u"John"}, {niFamilyName, u"Smith"}});
        ADD_FAILURE();
    } catch (const EDuplicateContact& e) {
        EXPECT_EQ(e.Message(), u"Duplicate of contact (77) rejected.");
    }
    // The insert was cancelled before the error left Post, so the table browses and holds no row.
    EXPECT_EQ(Contacts.State(), dsBrowse);
    EXPECT_EQ(Contacts.RecordCount(), 0);
    // Asserted, not merely expected, because the lines below index the first entry.
    ASSERT_EQ(Database.DuplicateQuestions.size(), 1u);
    EXPECT_EQ(Database.DuplicateQuestions[0].GivenName, u"John");
    EXPECT_EQ(Database.DuplicateQuestions[0].CountryID, 840);
    // The mailing address goes to the full name the rules just derived.
    EXPECT_EQ(Utf8(Database.DuplicateAddresses[0].FullName), "Mr. John Smith");
    EXPECT_EQ(Utf8(Database.DuplicateAddresses[0].StreetAddress), "1 Main St");
}

TEST_F(NameView, DuplicatesAreAskedOnlyForNewContactsOfATableThatChecks)
{
    // The two conditions are tried one at a time: first an insert with checking off, then an edit
    // with checking on.
    Contacts.CheckForDuplicates = false;
    AddContact({{niGivenName, u"John"}});
    Contacts.CheckForDuplicates = true;
    Change(niGivenName, u"Jack");
    EXPECT_TRUE(Database.DuplicateQuestions.empty());
    EXPECT_EQ(Contacts.RecordCount(), 1);
}

TEST_F(NameView, UpdateBlankFieldFillsOnlyAnEmptyField)
{
    AddContact({{niGivenName, u"John"}});
    // Neither of these two calls may write: the first meets a filled field, the second brings a
    // blank value. The browse state proves that no edit was begun.
    Names().UpdateBlankFieldWithValue(niGivenName, u"Jack");
    Names().UpdateBlankFieldWithValue(niFamilyName, u" ");
    EXPECT_EQ(Contacts.State(), dsBrowse);
    Names().UpdateBlankFieldWithValue(niFamilyName, u"Smith");
    EXPECT_EQ(Contacts.State(), dsEdit);
    EXPECT_EQ(Text(niFamilyName), u"Smith");
    EXPECT_EQ(Text(niGivenName), u"John");
    // The filled-in family name reaches the file-as text through the rules that run on this post.
    Contacts.Post();
    EXPECT_EQ(Utf8(Text(niFileAs)), "Smith, John");
}
