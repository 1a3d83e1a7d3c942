/*
 * Tests how changes, scrolls and locks travel between two tables on one channel. Each event
 * appends a word to a shared log, and the tests compare the whole string, so they fix the order of
 * delivery as well as the number of events. Most steps clear the log first, to drop the events of
 * their own preparation.
 */
#include "OrvLinkedTable.h"

#include "AdoxCatalog.h"
#include "OrvADOConnection.h"
#include "OrvQVDBUtils.h"
#include "OrvQVFlashMsg.h"
#include "OrvSysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Two tables of one database table on channel 5, each followed by a link
// that logs "<link>.<event>" into one log, and a window notifier "W".
class LinkedTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSuppressFlashMessages(true);
        const WideString file = Folder.WideFile("linked.zel");
        TAdoxCatalog::Create(MakeMDBConnectString(file, u"", false));
        Connection.SetMdbFileName(file);
        Connection.Open();
        Connection.Execute(u"CREATE TABLE Item (ItemID LONG NOT NULL CONSTRAINT ItemID PRIMARY KEY, Name TEXT(50))");
        for (const char16_t* sql : {u"INSERT INTO Item VALUES (1, 'one')", u"INSERT INTO Item VALUES (2, 'two')",
                                    u"INSERT INTO Item VALUES (3, 'three')", u"INSERT INTO Item VALUES (4, 'four')"})
            Connection.Execute(sql);
        for (TOrvLinkedTable* t : {&A, &B}) {
            t->SetConnection(&Connection);
            t->SetDataChangeType(5);
            t->SetCommandText(u"Item");
            t->SetCommandType(cmdTableDirect);
            t->SetIndexName(u"ItemID");
            t->SetCursorLocation(clUseServer);
            t->Open();
        }
        // The links join after the tables are open, so opening isn't logged; joining itself fires
        // OnActiveChange, which is why the log is cleared at the end.
        Follow(LinkA, &A, "a");
        Follow(LinkB, &B, "b");
        Window.SetChannel(5);
        Window.SetOrvConnection(&Connection);
        Window.OnDataChange = [this](TObject*) { Log += "W "; };
        Log.clear();
    }

    void TearDown() override { SetSuppressFlashMessages(false); }

    void Follow(TOrvTableLink& Link, TOrvLinkedTable* Table, const std::string& Name)
    {
        // The inner function copies what it needs, because log and the parameters are gone by the
        // time an event fires. The handlers are assigned before SetOrvTable, so the attaching is
        // logged as well.
        auto log = [this, Table, Name](const char* Event) {
            return [this, Table, Name, Event](TObject* Sender) {
                EXPECT_TRUE(Sender == Table || Sender == nullptr);
                Log += Name + "." + Event + " ";
            };
        };
        Link.OnDataChange = log("data");
        Link.OnScroll = log("scroll");
        Link.OnActiveChange = log("active");
        Link.SetOrvTable(Table);
    }

    static std::string Name(TOrvLinkedTable& Table) { return Utf16ToUtf8(Table.FieldByName(u"Name")->AsString()); }

    void Rename(TOrvLinkedTable& Table, const WideString& NewName)
    {
        Table.Edit();
        Table.FieldByName(u"Name")->SetAsString(NewName);
        Table.Post();
    }

    // Destruction runs in reverse: the window notifier and the links go before the tables, the
    // tables before the connection, and the folder with the database file goes last.
    TTempFolder Folder;
    TOrvMdbConnection Connection{nullptr};
    TOrvLinkedTable A{nullptr}, B{nullptr};
    TOrvTableLink LinkA{nullptr}, LinkB{nullptr};
    TOrvDataChangeNotifier Window{nullptr};
    std::string Log;
};

} // namespace

TEST_F(LinkedTableTest, APostReachesTheOtherListenersWhileItsOwnLinksHearItDirectly)
{
    // Puts B away from the first record, so that the later check can tell a kept position from a
    // reset one.
    B.SetRecNo(3);
    Log.clear();
    Rename(A, u"uno");
    // The window and B hear the broadcast (B, registered last, first), A's own
    // notifier does not: A's link hears one data event, from A itself.
    EXPECT_EQ(Log, "W b.data a.data ");
    EXPECT_EQ(B.RecNo(), 3);
    B.SetRecNo(1);
    EXPECT_EQ(Name(B), "uno");

    Log.clear();
    B.SetRecNo(4);
    Log.clear();
    B.Delete();
    // The data event comes from ProcessInternalChange right after the delete; the scroll from the
    // deleted last record follows it.
    EXPECT_EQ(Log, "W a.data b.data b.scroll ");
    EXPECT_EQ(A.RecordCount(), 3);
}

TEST_F(LinkedTableTest, ChangesUnderALockAreToldOnceAtTheLastUnlock)
{
    A.LockUpdate();
    A.LockUpdate();
    Rename(A, u"uno");
    // The lock began on record 1 and ends on record 2 with two posts in between, so the last
    // unlock owes one scroll and one data event.
    A.Next();
    Rename(A, u"dos");
    A.UnlockUpdate();
    EXPECT_EQ(Log, "");
    A.UnlockUpdate();
    // B re-reads during the broadcast (locking the channel for a moment);
    // A's links still learn that the lock covered a change.
    EXPECT_EQ(Log, "W b.data a.scroll a.data ");
    B.SetRecNo(2);
    EXPECT_EQ(Name(B), "dos");

    Log.clear();
    A.LockUpdate();
    A.UnlockUpdate();
    EXPECT_EQ(Log, "");
}

TEST_F(LinkedTableTest, AScrollUnderALockIsToldOnceAtTheFinalUnlock)
{
    A.Next();
    EXPECT_EQ(Log, "a.scroll ");
    Log.clear();
    A.LockUpdate();
    A.LockUpdate();
    // From record 2 to 4 in two steps: two scrolls without the lock, a single one with it.
    A.Next();
    A.Next();
    A.UnlockUpdate();
    EXPECT_EQ(Log, "");
    A.UnlockUpdate();
    EXPECT_EQ(Log, "a.scroll ");
    EXPECT_EQ(A.RecNo(), 4);

    Log.clear();
    A.LockUpdate();
    A.Prior();
    A.Next(); // back where the lock started
    A.UnlockUpdate();
    EXPECT_EQ(Log, "");
}

TEST_F(LinkedTableTest, LinksFollowOpeningClosingAndTheTablesEnd)
{
    A.Close();
    A.Open();
    // Closing gives the first event. On opening, the scroll comes from inside the inherited
    // SetActive, and the second active event follows once that call returns.
    EXPECT_EQ(Log, "a.active a.scroll a.active ");
    Log.clear();
    A.Edit();
    A.Cancel();
    // Cancel reports a scroll although the record number stays the same, so that links show the
    // restored values.
    EXPECT_EQ(Log, "a.scroll ");

    Log.clear();
    {
        auto table = std::make_unique<TOrvLinkedTable>(nullptr);
        TOrvTableLink link(nullptr);
        Follow(link, table.get(), "t");
        // The table goes before its link here, so its destructor has to detach the link. That
        // gives the second "t.active", after the one from joining; the link's own end adds none.
        table.reset();
        EXPECT_EQ(link.OrvTable(), nullptr);
    }
    EXPECT_EQ(Log, "t.active t.active ");
}

TEST_F(LinkedTableTest, OnlyALinkedConnectionWillDo)
{
    TADOConnection plain(nullptr);
    TOrvLinkedTable table(nullptr);
    try {
        table.SetConnection(&plain);
        ADD_FAILURE() << "accepted";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Connection of wrong type");
    }
    // The refusal comes before the inherited call, so nothing was assigned.
    EXPECT_EQ(table.Connection(), nullptr);
    table.SetConnection(&Connection);
    EXPECT_EQ(table.Notifier()->OrvConnection(), &Connection);
    table.SetConnection(nullptr);
    EXPECT_EQ(table.Notifier()->OrvConnection(), nullptr);
}

TEST_F(LinkedTableTest, ATableInTheMiddleOfAnEditReReadsOnlyAfterItsPostOrCancel)
{
    B.SetRecNo(2);
    B.Edit();
    B.FieldByName(u"Name")->SetAsString(u"pending");
    Log.clear();
    Rename(A, u"uno");
    // B's row stays unposted and B hears nothing yet.
    EXPECT_EQ(B.State(), dsEdit);
    EXPECT_EQ(Log, "W a.data ");
    EXPECT_EQ(Name(B), "pending");

    Log.clear();
    B.Cancel();
    // The scroll belongs to the cancel; the data event comes from the re-read that was put off
    // while B was editing.
    EXPECT_EQ(Log, "b.scroll b.data ");
    EXPECT_EQ(Name(B), "two");
    B.SetRecNo(1);
    EXPECT_EQ(Name(B), "uno");

    // After its own post the re-read follows the post's broadcast.
    B.Edit();
    B.FieldByName(u"Name")->SetAsString(u"dos");
    // A changes the very row B is editing, which leaves a re-read pending in B.
    Rename(A, u"one");
    Log.clear();
    B.Post();
    EXPECT_EQ(Name(B), "dos");
    // The first "b.data" is B's own post, the second the re-read that was pending; A hears the
    // post through the channel.
    EXPECT_EQ(Log, "W a.data b.data b.data ");
}
