/*
 * Checks how a table takes its name, command and index-free setup from its channel, how a detail
 * table reads its contact, and how a database drops its reference to a deleted table.
 */
#include "ZelTable.h"

#include "OrvADOConnection.h"
#include "ZelTestConnection.h"

namespace {

TEST(ZelTableTest, ATableIsNamedAfterItsChannel)
{
    TOrvZelTable gifts(nullptr, scGift);
    EXPECT_EQ(gifts.GetTableTypeStr(true), u"Gift");
    EXPECT_EQ(gifts.GetTableTypeStr(false), u"scGift");
    EXPECT_EQ(gifts.CommandText(), u"Gift");
    EXPECT_EQ(gifts.CommandType(), cmdTableDirect);
    EXPECT_EQ(gifts.CursorLocation(), clUseServer);
    EXPECT_EQ(gifts.DataChangeType(), scGift);

    TOrvMdbConnection other(nullptr);
    try {
        gifts.SetConnection(&other);
        ADD_FAILURE() << "a plain file connection was taken";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Wrong connection type.");
    }
}

class ContactDetailTableTest : public ZelDatabaseTest {};

TEST_F(ContactDetailTableTest, TheContactOfARow)
{
    // Rows go in parents first: the lookups, then the contact, then its picture. The keys 5 and 42
    // differ, so mixing up the two getters would show.
    AddContactLookups();
    AddContact(42);
    ExecuteRaw(u"INSERT INTO Picture (PictureID, ContactID, Format, LastEdit) VALUES (5, 42, 'JPG', Now())");
    TTestZelConnection& connection = Open();
    TOrvContactDetailTable pictures(nullptr, scPicture);
    pictures.SetConnection(&connection);
    pictures.Open();
    EXPECT_EQ(pictures.GetQID(), 5);
    EXPECT_EQ(pictures.GetQContactID(), 42);
}

TEST(ZelDatabaseTableTest, AReferenceIsClearedWhenItsTableGoes)
{
    TTestZelDatabase database(nullptr);
    // Allocated on the heap so that it can be deleted while the database still lives.
    auto* gifts = new TOrvZelTable(nullptr, scGift);
    TOrvZelTable phases(nullptr, scZelPhase);
    const TPropInfo* giftProp = GetPropInfo(&database, u"OrvGift");
    ASSERT_NE(giftProp, nullptr);
    // The two ways in are crossed with the two ways out: gifts is set through the property and
    // read with Table, phases the other way round.
    giftProp->SetObject(&database, gifts);
    database.SetTable(TOrvZelDatabase::tsZelPhase, &phases);
    EXPECT_EQ(database.Table(TOrvZelDatabase::tsGift), gifts);
    EXPECT_EQ(GetPropInfo(&database, u"OrvZelPhase")->GetObject(&database), &phases);
    delete gifts;
    EXPECT_EQ(database.Table(TOrvZelDatabase::tsGift), nullptr);
    // Clearing one reference must leave the others alone.
    EXPECT_EQ(database.Table(TOrvZelDatabase::tsZelPhase), &phases);
}

} // namespace
