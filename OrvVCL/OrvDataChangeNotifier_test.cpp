/*
 * Checks who hears a change, in what order, and how locks hold changes back. Notifiers made by
 * Listen share one connection and write to one log, so a single string comparison covers both the
 * listeners and their order. The last tests use notifiers of their own for missing and vanishing
 * connections.
 */
#include "OrvDataChangeNotifier.h"

#include "OrvADOConnection.h"
#include "OrvSysUtils.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Notifiers that write what they hear into one log: "name" for a data
// change, "name:channel" for a custom data change.
class NotifierTest : public ::testing::Test {
protected:
    // Notifiers join the connection in the order of the Listen calls, which fixes the order
    // expected in the log. The handlers copy Name because they outlive the argument.
    std::unique_ptr<TOrvDataChangeNotifier> Listen(const std::string& Name, TChannelRange Channel, bool Custom = false)
    {
        auto notifier = std::make_unique<TOrvDataChangeNotifier>(nullptr);
        notifier->SetChannel(Channel);
        notifier->SetOrvConnection(&Connection);
        notifier->OnDataChange = [this, Name](TObject* Sender) {
            EXPECT_EQ(Sender, &Connection);
            Log += Name + " ";
        };
        // A custom listener keeps its OnDataChange as well, so a change on its own channel is
        // logged twice.
        if (Custom)
            notifier->OnCustomDataChange = [this, Name](TObject* Sender, TChannelRange Channel) {
                EXPECT_EQ(Sender, &Connection);
                Log += Name + ":" + std::to_string(Channel) + " ";
            };
        return notifier;
    }

    TOrvMdbConnection Connection{nullptr};
    std::string Log;
};

} // namespace

TEST_F(NotifierTest, BroadcastGoesToTheOtherListenersOfTheChannelLastRegisteredFirst)
{
    // D listens on channel 6 and must stay silent throughout.
    auto a = Listen("A", 5), b = Listen("B", 5), c = Listen("C", 5), other = Listen("D", 6);
    a->BroadcastDataChange();
    EXPECT_EQ(Log, "C B ");
    Log.clear();
    c->BroadcastDataChange();
    EXPECT_EQ(Log, "B A ");
}

TEST_F(NotifierTest, CustomListenerHearsEveryChannelWithItsNumber)
{
    auto custom = Listen("N", 5, true);
    auto on3 = Listen("X", 3), on5 = Listen("Y", 5);
    on3->BroadcastDataChange();
    on5->BroadcastDataChange();
    Connection.BroadcastDataChange(200, nullptr);
    // Channel 3 reaches N only as a custom change. Channel 5 is also N's own, so the plain "N"
    // comes before "N:5". The null sender on channel 200 leaves nobody out.
    EXPECT_EQ(Log, "N:3 N N:5 N:200 ");
    Log.clear();
    custom->BroadcastDataChange(); // the sender hears nothing of its own change
    EXPECT_EQ(Log, "Y ");
}

TEST_F(NotifierTest, NestedLocksBroadcastOnceAtTheLastUnlockAndKeepTheFlagUntilTheNextFirstLock)
{
    auto table = Listen("T", 7), window = Listen("W", 7);
    table->LockUpdate();
    table->LockUpdate();
    // Under the lock both broadcasts only mark the channel as changed.
    table->BroadcastDataChange();
    table->BroadcastDataChange();
    // The lock count goes from 2 to 1, so nothing is sent yet.
    table->UnlockUpdate();
    EXPECT_EQ(Log, "");
    EXPECT_TRUE(table->IsLocked());
    table->UnlockUpdate();
    // Two held broadcasts become one, and T, whose unlock released it, does not hear it.
    EXPECT_EQ(Log, "W ");
    EXPECT_FALSE(table->IsLocked());
    EXPECT_TRUE(table->DidChangeDuringLock());
    // The flag belongs to the channel, so W sees it without having locked anything.
    EXPECT_TRUE(window->DidChangeDuringLock());

    table->UnlockUpdate(); // one unlock too many does not count below 0
    EXPECT_EQ(Connection.LockCount(7), 0);
    EXPECT_TRUE(table->DidChangeDuringLock());

    Log.clear();
    // Locking from a count of 0 starts a new round and clears the flag.
    table->LockUpdate();
    EXPECT_FALSE(table->DidChangeDuringLock());
    EXPECT_TRUE(window->IsLocked());
    table->UnlockUpdate();
    // Nothing changed during this lock, so its end sends nothing.
    EXPECT_EQ(Log, "");
    EXPECT_FALSE(table->DidChangeDuringLock());
}

TEST_F(NotifierTest, ChannelZeroNeverLocksBroadcastsOrNeedsAConnection)
{
    // This one would hear any broadcast on another channel, so an empty log shows that channel 0
    // reaches no one.
    auto listener = Listen("L", 0, true);
    auto connected = Listen("Z", 0);
    TOrvDataChangeNotifier unconnected(nullptr);
    for (TOrvDataChangeNotifier* n : {connected.get(), &unconnected}) {
        n->LockUpdate();
        n->BroadcastDataChange();
        EXPECT_FALSE(n->IsLocked());
        n->UnlockUpdate();
        EXPECT_FALSE(n->DidChangeDuringLock());
    }
    Connection.BroadcastDataChange(0, nullptr);
    EXPECT_EQ(Log, "");
}

TEST_F(NotifierTest, WithoutAConnectionLockingAndBroadcastingAreInternalErrors)
{
    TOrvDataChangeNotifier notifier(nullptr);
    notifier.SetChannel(4);
    // Runs the same check through member pointers on each operation that needs a connection.
    for (void (TOrvDataChangeNotifier::*operation)() :
         {&TOrvDataChangeNotifier::LockUpdate, &TOrvDataChangeNotifier::UnlockUpdate, &TOrvDataChangeNotifier::BroadcastDataChange}) {
        try {
            (notifier.*operation)();
            // Reached only if the operation returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const EOrvInternalError& e) {
            EXPECT_EQ(e.Message(), u"Internal Error: No connection assigned to notifier.");
        }
    }
    EXPECT_THROW(notifier.SetChannel(257), ERangeError);
    EXPECT_THROW(notifier.SetChannel(-1), ERangeError);
}

TEST_F(NotifierTest, ConnectionChangesAreToldWithTheNewConnectionAndNilWhenDetached)
{
    std::string events;
    auto connection = std::make_unique<TOrvMdbConnection>(nullptr);
    TOrvDataChangeNotifier first(nullptr), second(nullptr);
    auto record = [&](const char* Name) {
        // Null is tested first because connection.get() is also null while reset() destroys the
        // connection. The pointer is captured by reference, so each event compares with its
        // present value.
        return [&events, Name, &connection](TObject* Sender) {
            events += std::string(Name) + (Sender == nullptr ? "=nil " : Sender == connection.get() ? "=conn " : "=? ");
        };
    };
    // The handlers are set before connecting, so that the attaching itself is recorded.
    first.OnConnectionChange = record("1");
    second.OnConnectionChange = record("2");
    first.SetOrvConnection(connection.get());
    second.SetOrvConnection(connection.get());
    EXPECT_EQ(events, "1=conn 2=conn ");

    events.clear();
    connection->BroadcastConnectionChange();
    // A broadcast runs from the last registered to the first, the reverse of the attaching order
    // above.
    EXPECT_EQ(events, "2=conn 1=conn ");

    events.clear();
    connection.reset(); // a connection going detaches its notifiers, the last first
    EXPECT_EQ(events, "2=nil 1=nil ");
    // With their pointers cleared, the notifiers can be destroyed after the connection without
    // calling into it.
    EXPECT_EQ(first.OrvConnection(), nullptr);
    EXPECT_EQ(second.OrvConnection(), nullptr);
}
