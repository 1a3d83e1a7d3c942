// The connection classes below the partner-database connection.
//
// TOrvADOConnection adds table-name lists and SQL literals to the ADO
// connection. TOrvLinkedAdoConnection carries the numbered change channels:
// the registered notifiers, one lock count and one changed-while-locked flag
// per channel, and the connect and disconnect sequences (flash message,
// opening every data set, connection-change broadcast). TOrvMdbConnection
// connects to one Jet database file and compacts it.
//
// Invariants:
//  - Lock counts never go below 0; lock counts and flags live as long as the
//    connection, independent of connecting and disconnecting.
//  - A changed-while-locked flag is cleared only by the next first lock of
//    its channel, so the component that unlocked can still ask whether the
//    lock covered a change.
//  - Broadcasts walk the notifiers from the last registered to the first and
//    never call the Sender.
//  - A closed file connection has an empty MdbFileName.
#pragma once

#include "AdoConnection.h"
#include "OrvDataChangeNotifier.h"

#include <array>
#include <vector>

class TOrvStrings;

// The kinds of tables GetTableNames lists (flags).
using TOrvTableKinds = unsigned;
inline constexpr TOrvTableKinds tkTable = 1;
inline constexpr TOrvTableKinds tkSystemTable = 2;
inline constexpr TOrvTableKinds tkView = 4;
inline constexpr TOrvTableKinds tkLink = 8;

class TOrvADOConnection : public TADOConnection {
public:
    using TADOConnection::TADOConnection;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The TABLE_NAME of every table of the kinds asked for; Strings is
    // cleared first and filled inside one update bracket. Needs an open
    // connection.
    void GetTableNames(TOrvStrings* Strings, TOrvTableKinds Kinds);

    // SQL literals for this connection.
    WideString DateToSQL(TDateTime Date) const;
    WideString TimeToSQL(TDateTime Time) const;
    WideString DateTimeToSQL(TDateTime DateTime) const;
};

class TOrvLinkedAdoConnection : public TOrvADOConnection {
public:
    explicit TOrvLinkedAdoConnection(TComponent* AOwner);
    // Detaches every notifier, the last registered first.
    ~TOrvLinkedAdoConnection() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // When set, connecting opens every data set of the connection.
    bool AutoOpenRecordsets() const { return FAutoOpenRecordsets; }
    void SetAutoOpenRecordsets(bool Value) { FAutoOpenRecordsets = Value; }

    // Only notifiers call these, from SetOrvConnection.
    void AddNotifier(TOrvDataChangeNotifier* Notifier);
    void RemoveNotifier(TOrvDataChangeNotifier* Notifier);

    // A change on Channel: recorded while the channel is locked, otherwise
    // told to every notifier of the channel and to every notifier with
    // OnCustomDataChange, except Sender.
    void BroadcastDataChange(TChannelRange Channel, TObject* Sender);
    void LockUpdate(TChannelRange Channel);
    // The last unlock broadcasts a change recorded during the lock.
    void UnlockUpdate(TChannelRange Channel, TObject* Sender);
    // OnConnectionChange of every notifier, the last registered first.
    void BroadcastConnectionChange();

    int LockCount(TChannelRange Channel) const;
    bool ChangedDuringLock(TChannelRange Channel) const;

    // Builds the connection string from the descendant's settings.
    virtual void UpdateConnectionString() = 0;
    // What the user knows the connection by (the connection string here).
    virtual WideString ConnectionName() const;

protected:
    // Hourglass, "Opening Database..." when AutoOpenRecordsets, then
    // DoBeforeConnect, the connect itself, DoAfterConnect.
    void DoConnect() override;
    // Hourglass, "Closing Database..." when AutoOpenRecordsets (not while
    // being destroyed), then DoBeforeDisconnect, the disconnect, DoAfterDisconnect.
    void DoDisconnect() override;
    virtual void DoBeforeConnect();
    // Opens the data sets when AutoOpenRecordsets (a failure is shown, the
    // connection closes and the connect ends with the silent abort), then
    // broadcasts the connection change.
    virtual void DoAfterConnect();
    virtual void DoBeforeDisconnect();
    virtual void DoAfterDisconnect();

private:
    static std::size_t ChannelIndex(TChannelRange Channel);
    void SendDataChange(TChannelRange Channel, TObject* Sender);

    bool FAutoOpenRecordsets = false;
    std::vector<TOrvDataChangeNotifier*> FNotifiers;
    std::array<int, MaxChannel + 1> FLockCounts{};
    std::array<bool, MaxChannel + 1> FChangedDuringLock{};
};

class TOrvMdbConnection : public TOrvLinkedAdoConnection {
public:
    explicit TOrvMdbConnection(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Setting any of these rebuilds the connection string at once.
    const WideString& MdbFileName() const { return FMdbFileName; }
    void SetMdbFileName(const WideString& Value);
    bool Exclusive() const { return FExclusive; }
    void SetExclusive(bool Value);
    const WideString& Password() const { return FPassword; }
    void SetPassword(const WideString& Value);

    // The open dialog's filter for this kind of file.
    virtual WideString GetOpenFilter() const;
    // Asks for a file; on OK closes, takes the file and opens it.
    virtual void PromptToOpen();
    // Compacts and repairs the file (asking for one when none is set). A
    // failure leaves the database under its own name as it was.
    virtual void CompactDB();

    void UpdateConnectionString() override;
    // The file name.
    WideString ConnectionName() const override;

protected:
    void Loaded() override;
    // "No file was specified to open." / "File "%s" doesn't exist." before the
    // provider is asked.
    void DoBeforeConnect() override;
    // Empties MdbFileName first: a closed connection has no file.
    void DoAfterDisconnect() override;
    // The renames of the compaction (MoveFile semantics: false when NewName
    // exists or the move fails).
    virtual bool RenameDatabaseFile(const WideString& OldName, const WideString& NewName);

private:
    WideString FMdbFileName;
    WideString FPassword;
    bool FExclusive = false;
};
