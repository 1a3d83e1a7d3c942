/*
 * Checks the contact group against a small database of seven contacts whose names, cities, phases
 * and gift dates are chosen so that blanks, quotes and wildcards matter. The filter builder is
 * tested by its SQL text and by the keys that SQL selects; the table is tested by walking its row
 * numbers. The remaining tests follow one group through combining, refusal, locking, deleting and
 * posting, each on a freshly opened table. Expected key lists depend on the rows added in the
 * fixture, so a change there affects most of them.
 */
#include "OrvFilteredContactTable.h"

#include "DBFields.h"
#include "OrvDB.h"
#include "SysUtils.h"
#include "UnicodeText.h"
#include "ZelTestConnection.h"

namespace {

// Seven contacts: the user (1), O'Brien in Dublin, Smith and Brown with an
// empty city, Smith_x in Paris, Green and White in Dublin. Only O'Brien and
// Brown have given.
class FilteredContactTableTest : public ZelDatabaseTest {
protected:
    FilteredContactTableTest()
    {
        AddContactListRows();
        TTestZelConnection& connection = OpenWithShippedCountries();
        const WideString columns = u", FileAs, FirstName, LastName, MailingCity, ZelPhaseID, LastGiftDate";
        AddContact(1, columns, u", 'Me', 'Me', 'Me', 'Home', 0, NULL");
        AddContact(2, columns, u", 'O''Brien, Pat', 'Pat', 'O''Brien', 'Dublin', 60, #3/1/2024#");
        AddContact(3, columns, u", 'Smith, Ann', 'Ann', 'Smith', '', 0, NULL");
        AddContact(4, columns, u", 'Smith_x, Bob', 'Bob', 'Smith_x', 'Paris', 0, NULL");
        AddContact(5, columns, u", 'Brown, Cy', 'Cy', 'Brown', '', 80, #5/1/2024#");
        AddContact(7, columns, u", 'Green, Di', 'Di', 'Green', 'Dublin', 0, NULL");
        AddContact(9, columns, u", 'White, Ed', 'Ed', 'White', 'Dublin', 0, NULL");
        FContacts = std::make_unique<TOrvFilteredContactTable>(nullptr);
        FContacts->SetConnection(&connection);
        // Opened after the rows are added, because opening counts and numbers the contacts.
        FContacts->Open();
    }
    ~FilteredContactTableTest() override { FContacts.reset(); }

    // The keys of the rows shown, by row number as a grid reaches them; each
    // number reads back where it led.
    std::vector<Integer> Shown()
    {
        std::vector<Integer> ids;
        for (int n = 1; n <= FContacts->GetRecordCount(); ++n) {
            FContacts->SetRecNo(n);
            EXPECT_EQ(FContacts->GetRecNo(), n);
            ids.push_back(FContacts->GetQID());
        }
        return ids;
    }
    std::vector<Integer> Selected(const WideString& Where, const WideString& OrderBy = u"ContactID")
    {
        // Queries the database directly, so the table's current group has no influence. The
        // default order makes the expected lists ascend by key.
        std::vector<Integer> ids;
        CountContactsIDs(FConnection.get(), Where, OrderBy, ids);
        return ids;
    }

    std::unique_ptr<TOrvFilteredContactTable> FContacts;
};

TEST_F(FilteredContactTableTest, OneFieldFiltersQuoteTheValueAndSelectTheRightContacts)
{
    // Each case gives field, operation, value, the SQL expected and the keys it selects. City
    // below "H" finds the three in Dublin and the two with an empty city, but not "Home", which
    // sorts after "H". City other than Dublin keeps 3 and 5 because their city is an empty text; a
    // Null would have dropped out. The gift date below 4/2/2024 finds contact 2, who gave in
    // March, and the five whose date is Null.
    const struct {
        const char16_t* Field;
        int Op;
        const char16_t* Value;
        const char16_t* SQL;
        std::vector<Integer> IDs;
    } cases[] = {
        {u"LastName", fcBeginsWith, u"O'Brien", u"Contact.LastName LIKE 'O''Brien%'", {2}},
        {u"LastName", fcBeginsWith, u"Smith_", u"Contact.LastName LIKE 'Smith[_]%'", {4}},
        {u"LastName", fcBeginsWith, u"%", u"Contact.LastName LIKE '[%]%'", {}},
        {u"LastName", fcContains, u"MIT", u"Contact.LastName LIKE '%MIT%'", {3, 4}},
        {u"LastName", fcIsExactly, u"O'Brien", u"Contact.LastName = 'O''Brien'", {2}},
        {u"LastName", fcIsExactly, u"x' OR 'a'='a", u"Contact.LastName = 'x'' OR ''a''=''a'", {}},
        {u"MailingCity", fcIsExactly, u"", u"((Contact.MailingCity is null) or (Contact.MailingCity = ''))", {3, 5}},
        {u"MailingCity", fcIsNot, u"", u"((Contact.MailingCity is not null) and (Contact.MailingCity <> ''))",
         {1, 2, 4, 7, 9}},
        {u"MailingCity", fcIsNot, u"Dublin", u"Contact.MailingCity <> 'Dublin'", {1, 3, 4, 5}},
        {u"MailingCity", fcIsLessThan, u"H", u"((Contact.MailingCity < 'H') or (Contact.MailingCity is null))",
         {2, 3, 5, 7, 9}},
        {u"ZelPhaseID", fcIsGreaterThan, u"0", u"Contact.ZelPhaseID > 0", {2, 5}},
        {u"ZelPhaseID", fcIsGreaterThan, u"", u"(Contact.ZelPhaseID is not null)", {1, 2, 3, 4, 5, 7, 9}},
        {u"ZelPhaseID", fcIsAtLeast, u"-60.", u"Contact.ZelPhaseID >= -60.", {1, 2, 3, 4, 5, 7, 9}},
        {u"ZelPhaseID", fcIsAtMost, u"60", u"((Contact.ZelPhaseID <= 60) or (Contact.ZelPhaseID is null))",
         {1, 2, 3, 4, 7, 9}},
        {u"ZelPhaseID", fcIsLessThan, u"", u"Contact.ZelPhaseID is null", {}},
        {u"LastGiftDate", fcIsAtLeast, u"4/2/2024", u"Contact.LastGiftDate >= #4/2/2024 0:00:00 AM#", {5}},
        {u"LastGiftDate", fcIsLessThan, u"4/2/2024",
         u"((Contact.LastGiftDate < #4/2/2024 0:00:00 AM#) or (Contact.LastGiftDate is null))", {1, 2, 3, 4, 7, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(WideString(c.Field) + u" " + IntToStr(c.Op) + u" " + c.Value));
        WideString sql;
        GetFilterSQL(FContacts.get(), FContacts->FieldByName(c.Field), c.Op, sql, c.Value);
        // The text is compared as well as the result, since a different condition could happen to
        // select the same contacts.
        EXPECT_EQ(Utf16ToUtf8(sql), Utf16ToUtf8(c.SQL));
        EXPECT_EQ(Selected(sql), c.IDs);
    }
    WideString sql;
    // "At least" nothing must come back as an empty text, which callers take as no condition.
    GetFilterSQL(FContacts.get(), FContacts->FieldByName(u"ZelPhaseID"), fcIsAtLeast, sql, u"");
    EXPECT_EQ(sql, u"");
}

TEST_F(FilteredContactTableTest, OneFieldFiltersRefuseWhatCannotBeCompared)
{
    WideString sql;
    // The column is numeric, so the value would stand unquoted; it is refused at the space after
    // the first digit.
    EXPECT_THROW(GetFilterSQL(FContacts.get(), FContacts->FieldByName(u"ZelPhaseID"), fcIsExactly, sql, u"1 OR 1=1"),
                 EConvertError);
    // 8 is one past fcIsAtMost, the highest operation, and so reaches the default branch.
    EXPECT_THROW(GetFilterSQL(FContacts.get(), FContacts->FieldByName(u"LastName"), 8, sql, u"x"), EOrvInternalError);
    TOrvFilteredContactTable closed(nullptr);
    closed.SetConnection(FConnection.get());
    try {
        // The null field does no harm because the check for an active table comes before the field
        // is used.
        GetFilterSQL(&closed, nullptr, fcIsExactly, sql, u"x");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Lookup table is not active.");
    }
}

TEST_F(FilteredContactTableTest, AfterOpenTheGroupIsEveryoneNumberedInFileAsOrder)
{
    EXPECT_EQ(FContacts->GetQID(), 1);
    EXPECT_EQ(FContacts->GroupDescription(), u"Everyone");
    EXPECT_EQ(FContacts->GroupSQL(), u"TRUE");
    EXPECT_EQ(FContacts->Total(), 7);
    // By FileAs: Brown, Green, Me, O'Brien, Smith_x, Smith, White. "Smith_x, Bob" sorts ahead of
    // "Smith, Ann", so key 4 precedes key 3.
    EXPECT_EQ(Shown(), (std::vector<Integer>{5, 7, 1, 2, 4, 3, 9}));
    FContacts->GotoID(2);
    EXPECT_EQ(FContacts->GetRecNo(), 4);
    // With everyone shown there is no key list, so this goes through the position map: the second
    // name, Green, is key 7.
    FContacts->SetRecNo(2);
    EXPECT_EQ(FContacts->GetQID(), 7);
}

TEST_F(FilteredContactTableTest, GroupOfKeysKeepsTheCallersOrder)
{
    FContacts->FilterTheseContactIDs(u"Picked", {7, 3, 9}, foReplace);
    // Key order would be 3, 7, 9, so this shows that the numbers follow the list and not the
    // filtered rows.
    EXPECT_EQ(Shown(), (std::vector<Integer>{7, 3, 9}));
    FContacts->SetRecNo(2);
    EXPECT_EQ(FContacts->GetQID(), 3);
    // A number past the end is clamped to the last of the three contacts.
    FContacts->SetRecNo(10);
    EXPECT_EQ(FContacts->GetQID(), 9);
    EXPECT_EQ(FContacts->GroupSQL(), u"Contact.ContactID in (7,3,9)");
    EXPECT_THROW(FContacts->FilterTheseContactIDs(u"None", {}, foReplace), Exception);
}

TEST_F(FilteredContactTableTest, GroupCountFollowsAddingWithinAndTakingAway)
{
    // The spaces around the field name and after the value are deliberate: both are trimmed before
    // use. The three share a city, so FileAs decides the order: Green, O'Brien, White.
    FContacts->FilterContactsWith(u"Dublin", u" MailingCity ", foReplace, fcIsExactly, u"Dublin ");
    EXPECT_EQ(Shown(), (std::vector<Integer>{7, 2, 9}));
    // Adds 3 and 4 to 2, 7 and 9, which makes five; the next filter takes 4 away again.
    FContacts->FilterContactsWith(u"Smiths", u"LastName", foAddTo, fcBeginsWith, u"Smith");
    EXPECT_EQ(FContacts->GetRecordCount(), 5);
    FContacts->FilterContactsWith(u"Not Smith_", u"LastName", foTakeAway, fcIsExactly, u"Smith_x");
    EXPECT_EQ(FContacts->GetRecordCount(), 4);
    // Drops contact 2, whose phase is 60. The others share phase 0, so they come by FileAs: Green,
    // Smith, White.
    FContacts->FilterContactsWith(u"Within", u"ZelPhaseID", foWithin, fcIsExactly, u"0");
    EXPECT_EQ(Shown(), (std::vector<Integer>{7, 3, 9}));
    EXPECT_EQ(FContacts->GroupDescription(), u"Within");

    // Taking the recent givers away from everyone keeps those who never gave.
    FContacts->UnFilterContact();
    FContacts->FilterContactsWith(u"Not recent", u"LastGiftDate", foTakeAway, fcIsAtLeast, u"4/2/2024");
    // Contact 5 gave on 5/1/2024 and is gone. The order is by gift date, where Nulls come first
    // and are sorted by FileAs among themselves; contact 2, the one with a date, ends the list.
    EXPECT_EQ(Shown(), (std::vector<Integer>{7, 1, 4, 3, 9, 2}));
    // Asked for, the Nulls go too.
    FContacts->FilterContactsWith(u"Gave before", u"LastGiftDate", foTakeAway, fcIsExactly, u"");
    EXPECT_EQ(Shown(), (std::vector<Integer>{2}));
}

TEST_F(FilteredContactTableTest, ConditionWithoutContactsLeavesTheGroupAsItWas)
{
    FContacts->FilterContactsWith(u"Dublin", u"MailingCity", foReplace, fcIsExactly, u"Dublin");
    try {
        FContacts->FilterContactsWith(u"Nobody", u"LastName", foWithin, fcIsExactly, u"Nobody");
        FAIL();
    } catch (const ENoContacts& e) {
        // The message quotes the combined condition, which shows that the new filter was joined to
        // the group before it was refused.
        EXPECT_EQ(e.Message(),
                  u"No contact for this filter: '(Contact.MailingCity = 'Dublin') AND (Contact.LastName = 'Nobody')'");
    }
    // Rows, numbering and description are still those of the Dublin group, because the refusal
    // comes before any of them is replaced.
    EXPECT_EQ(Shown(), (std::vector<Integer>{7, 2, 9}));
    EXPECT_EQ(FContacts->GroupDescription(), u"Dublin");
}

// "is at least" with no value sets no condition: combined with the group
// in any way, it leaves the group's contacts as they were.
TEST_F(FilteredContactTableTest, AnEmptyConditionLeavesTheGroup)
{
    // foReplace is left out: there a blank condition means everyone instead of the current group.
    for (TFilterOp op : {foWithin, foAddTo, foTakeAway}) {
        FContacts->FilterContactsWith(u"Dublin", u"MailingCity", foReplace, fcIsExactly, u"Dublin");
        FContacts->FilterContactsWith(u"Any gift", u"LastGiftDate", op, fcIsAtLeast, u"");
        // The text must be unchanged, without added parentheses, because the current condition is
        // returned as it is.
        EXPECT_EQ(FContacts->GroupSQL(), u"Contact.MailingCity = 'Dublin'") << op;
        EXPECT_EQ(FContacts->GetRecordCount(), 3) << op;
    }
}

TEST_F(FilteredContactTableTest, GroupChangesReachListenersOncePerLock)
{
    int tableEvents = 0;
    int linkEvents = 0;
    FContacts->OnGroupChange = [&](TObject*) { ++tableEvents; };
    TOrvFilteredContactLink link(nullptr);
    link.SetOrvTable(FContacts.get());
    link.OnGroupChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, FContacts.get());
        ++linkEvents;
    };
    // Each filter call below locks and unlocks for itself. Those inner pairs must neither announce
    // a change nor forget it while this outer lock holds.
    FContacts->LockUpdate();
    FContacts->FilterTheseContactIDs(u"A", {2, 3}, foReplace);
    FContacts->FilterTheseContactIDs(u"B", {4}, foAddTo);
    EXPECT_EQ(tableEvents, 0);
    FContacts->UnlockUpdate();
    EXPECT_EQ(tableEvents, 1);
    EXPECT_EQ(linkEvents, 1);
    // Takes its own lock and reports one change at its end, then still shows contacts 2, 3 and 4
    // from the stored keys.
    FContacts->RequeryPreservePosition();
    EXPECT_EQ(tableEvents, 2);
    EXPECT_EQ(FContacts->GetRecordCount(), 3);
    link.SetOrvTable(nullptr);
}

TEST_F(FilteredContactTableTest, DeletingTheLastContactOfAGroupShowsEveryone)
{
    FContacts->SetDeleteWithoutAsking(true);
    FContacts->FilterTheseContactIDs(u"Two", {4, 9}, foReplace);
    FContacts->GotoID(4);
    FContacts->Delete();
    // The total counts the whole database, 7 less 1, while the group itself shrinks from two to
    // one.
    EXPECT_EQ(FContacts->Total(), 6);
    EXPECT_EQ(FContacts->GroupDescription(), u"Two");
    EXPECT_EQ(FContacts->GetRecordCount(), 1);
    // Contact 9 is the only row left in the group, so this delete empties it and brings back the
    // remaining five.
    FContacts->Delete();
    EXPECT_EQ(FContacts->GroupDescription(), u"Everyone");
    EXPECT_EQ(FContacts->GetRecordCount(), 5);
}

TEST_F(FilteredContactTableTest, FileAsChangeIsToldAndNewContactShowsEveryone)
{
    int fileAsChanges = 0;
    TOrvFilteredContactLink link(nullptr);
    link.SetOrvTable(FContacts.get());
    link.OnContactFileAsChange = [&](TObject*) { ++fileAsChanges; };
    FContacts->FilterTheseContactIDs(u"Pat", {2}, foReplace);
    FContacts->Edit();
    // An edit that leaves FileAs alone must not raise the event.
    SetAsWideString(FContacts->FieldByName(u"UserStatus"), u"Friend");
    FContacts->Post();
    EXPECT_EQ(fileAsChanges, 0);
    FContacts->Edit();
    // FileAs isn't written here; the table derives it from the name when the contact is saved, and
    // the event must notice that indirect change.
    SetAsWideString(FContacts->FieldByName(u"LastName"), u"Byrne");
    FContacts->Post();
    EXPECT_EQ(fileAsChanges, 1);

    // Appended while the group holds just contact 2, so showing all eight afterwards proves that
    // the post reset the group.
    FContacts->Append();
    SetAsWideString(FContacts->FieldByName(u"FirstName"), u"Fay");
    SetAsWideString(FContacts->FieldByName(u"LastName"), u"Young");
    FContacts->Post();
    EXPECT_EQ(FContacts->GroupDescription(), u"Everyone");
    EXPECT_EQ(FContacts->GetRecordCount(), 8);
    link.SetOrvTable(nullptr);
}

} // namespace
