/*
 * Extends the ADO connection with a list of tables by kind, with change notices to attached
 * notifiers, and with the handling of an Access file from opening to compacting. Connecting and
 * disconnecting each run a before hook, the inherited step and an after hook; TOrvMdbConnection
 * overrides these to check the file and, after closing, to forget its name. Data changes travel on
 * numbered channels, and a lock holds back the notices of its channel until the last unlock.
 * TOrvMdbConnection derives its connection string from file name, password and exclusive flag, and
 * rebuilds it when one of them is set.
 */
#include "OrvADOConnection.h"

#include "ADODataSet.h"
#include "Forms.h"
#include "JetCompact.h"
#include "OrvClasses.h"
#include "OrvDialogs.h"
#include "OrvQVDBUtils.h"
#include "OrvQVFlashMsg.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"

#include <memory>

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvADOConnection, SOpeningDatabase, "Opening Database...");
ORV_RESOURCESTRING(OrvADOConnection, SClosingDatabase, "Closing Database...");
ORV_RESOURCESTRING(OrvADOConnection, SNoFileToOpen, "No file was specified to open.");
ORV_RESOURCESTRING(OrvADOConnection, SCompacting, "Compacting and Repairing...");
ORV_RESOURCESTRING(OrvADOConnection, SCouldNotRemoveUncompacted, "Could not remove uncompacted database.");
ORV_RESOURCESTRING(OrvADOConnection, SCouldNotRestoreCompacted, "Could not restore compacted database.");
} // namespace

namespace {

// A flash message for the life of the scope, when asked for.
std::unique_ptr<TOrvFlashForm> Flash(bool Show, const WideString& Text)
{
    // An empty pointer is a normal result here; callers just keep it until their scope ends.
    return std::unique_ptr<TOrvFlashForm>(Show ? FlashMessage(Text) : nullptr);
}

} // namespace

// ---- TOrvADOConnection ----

const TClassInfo& TOrvADOConnection::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvADOConnection>(u"TOrvADOConnection", &TADOConnection::StaticClassInfo()).Build();
    return Info;
}

void TOrvADOConnection::GetTableNames(TOrvStrings* Strings, TOrvTableKinds Kinds)
{
    // Pairs each bit of Kinds with the text found in TABLE_TYPE. With Kinds = tkTable | tkView, a
    // LINK row matches the last text but not its bit, so its name is left out. A type with none of
    // these four texts is never listed.
    static constexpr struct {
        TOrvTableKinds Kind;
        const char16_t* Type;
    } TableTypes[] = {{tkTable, u"TABLE"}, {tkSystemTable, u"SYSTEM TABLE"}, {tkView, u"VIEW"}, {tkLink, u"LINK"}};
    // Opened before the list is touched, so a failure here leaves Strings as the caller had it.
    std::unique_ptr<TAdoRecordset> schema = OpenSchema(siTables);
    Strings->BeginUpdate();
    try {
        Strings->Clear();
        for (; !schema->Eof(); schema->MoveNext()) {
            const WideString type = VarToWideStr(schema->Value(u"TABLE_TYPE"));
            for (const auto& t : TableTypes)
                if ((Kinds & t.Kind) && type == t.Type)
                    Strings->Add(VarToWideStr(schema->Value(u"TABLE_NAME")));
        }
    } catch (...) {
        // BeginUpdate needs its counterpart on failure too. The list then holds the names read so
        // far.
        Strings->EndUpdate();
        throw;
    }
    Strings->EndUpdate();
}

// Without the leading :: the name would find this member itself and not the free function, which
// also takes the connection.
WideString TOrvADOConnection::DateToSQL(TDateTime Date) const { return ::DateToSQL(this, Date); }
WideString TOrvADOConnection::TimeToSQL(TDateTime Time) const { return ::TimeToSQL(this, Time); }
WideString TOrvADOConnection::DateTimeToSQL(TDateTime DateTime) const { return ::DateTimeToSQL(this, DateTime); }

// ---- TOrvLinkedAdoConnection ----

const TClassInfo& TOrvLinkedAdoConnection::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvLinkedAdoConnection>(u"TOrvLinkedAdoConnection", &TOrvADOConnection::StaticClassInfo())
            .Property(u"Connected", TypeInfoBoolean(), &TOrvLinkedAdoConnection::Connected,
                      &TOrvLinkedAdoConnection::SetConnected)
            .Default(0)
            .Stored(false)
            .Property(u"AutoOpenRecordsets", TypeInfoBoolean(), &TOrvLinkedAdoConnection::AutoOpenRecordsets,
                      &TOrvLinkedAdoConnection::SetAutoOpenRecordsets)
            .Default(0)
            .Build();
    return Info;
}

TOrvLinkedAdoConnection::TOrvLinkedAdoConnection(TComponent* AOwner) : TOrvADOConnection(AOwner) {}

TOrvLinkedAdoConnection::~TOrvLinkedAdoConnection()
{
    // Marks the component first, so that DoDisconnect sees csDestroying and shows no closing
    // message. The notifiers are still attached during Close and can be told of it. Virtual calls
    // made from here stop at this class, so overrides in TOrvMdbConnection no longer run.
    Destroying();
    Close();
    // The loop relies on each notifier taking itself off the list when its connection is set to
    // null. Asking for the last entry each time copes with a list that shrinks underneath.
    while (!FNotifiers.empty())
        FNotifiers.back()->SetOrvConnection(nullptr);
}

// The per-channel arrays are indexed only through this check, so a channel outside 0 to MaxChannel
// raises ERangeError and never reaches them.
std::size_t TOrvLinkedAdoConnection::ChannelIndex(TChannelRange Channel)
{
    if (Channel < 0 || Channel > MaxChannel)
        throw ERangeError();
    return static_cast<std::size_t>(Channel);
}

void TOrvLinkedAdoConnection::AddNotifier(TOrvDataChangeNotifier* Notifier) { FNotifiers.push_back(Notifier); }

// Removes all entries equal to the pointer and does nothing if there is none, so removing twice
// does no harm.
void TOrvLinkedAdoConnection::RemoveNotifier(TOrvDataChangeNotifier* Notifier) { std::erase(FNotifiers, Notifier); }

void TOrvLinkedAdoConnection::BroadcastDataChange(TChannelRange Channel, TObject* Sender)
{
    const std::size_t i = ChannelIndex(Channel);
    // Channel 0 is in range but carries no notices, and it cannot be locked or unlocked either.
    if (Channel == 0)
        return;
    // Under a lock only the fact of a change is kept: three broadcasts become one notice at the
    // last unlock. The sender is not remembered; the one passed to UnlockUpdate takes its place.
    if (FLockCounts[i] > 0) {
        FChangedDuringLock[i] = true;
        return;
    }
    SendDataChange(Channel, Sender);
}

void TOrvLinkedAdoConnection::SendDataChange(TChannelRange Channel, TObject* Sender)
{
    // Listeners may attach or detach notifiers while they are told, so the
    // walk re-reads the list at every step.
    for (std::size_t n = FNotifiers.size(); n-- > 0;) {
        // With three notifiers, the listener at index 2 may detach two of them. At n = 1 the list
        // then has one entry, so this step is skipped and the walk goes on at 0.
        if (n >= FNotifiers.size())
            continue;
        TOrvDataChangeNotifier* notifier = FNotifiers[n];
        // A sender that is itself a notifier is passed over, so it does not react to its own
        // change.
        if (static_cast<TObject*>(notifier) == Sender)
            continue;
        if (notifier->Channel() == Channel && notifier->OnDataChange)
            notifier->OnDataChange(this);
        // The first event may have detached or even destroyed this notifier, so it is used again
        // only if it still stands at index n; the order of the tests matters. This event has no
        // channel filter and gets the channel as an argument.
        if (n < FNotifiers.size() && FNotifiers[n] == notifier && notifier->OnCustomDataChange)
            notifier->OnCustomDataChange(this, Channel);
    }
}

void TOrvLinkedAdoConnection::LockUpdate(TChannelRange Channel)
{
    const std::size_t i = ChannelIndex(Channel);
    if (Channel == 0)
        return;
    // Only the outermost lock clears the flag. A nested one, taking the count from 1 to 2, must
    // keep a change already noted under the first.
    if (FLockCounts[i] == 0)
        FChangedDuringLock[i] = false;
    ++FLockCounts[i];
}

void TOrvLinkedAdoConnection::UnlockUpdate(TChannelRange Channel, TObject* Sender)
{
    const std::size_t i = ChannelIndex(Channel);
    if (Channel == 0)
        return;
    // The count stops at 0. From -1, the next LockUpdate would only bring it back to 0, and
    // broadcasts would pass as if nothing were locked.
    if (FLockCounts[i] > 0)
        --FLockCounts[i];
    // After two locks and a broadcast, the first unlock leaves the count at 1 and sends nothing;
    // the second brings it to 0 and sends once. The flag stays set until the next outermost lock,
    // so ChangedDuringLock can still be asked after unlocking.
    if (FLockCounts[i] == 0 && FChangedDuringLock[i]) {
        SendDataChange(Channel, Sender);
        // A listener that re-reads locks the channel for a moment, and that
        // first lock clears the flag; the unlocking table still has to learn
        // that its lock covered a change, so the flag is set again.
        if (FLockCounts[i] == 0)
            FChangedDuringLock[i] = true;
    }
}

void TOrvLinkedAdoConnection::BroadcastConnectionChange()
{
    // The same backward walk as in SendDataChange, but with no regard to channels, senders or
    // locks.
    for (std::size_t n = FNotifiers.size(); n-- > 0;) {
        if (n >= FNotifiers.size())
            continue;
        TOrvDataChangeNotifier* notifier = FNotifiers[n];
        if (notifier->OnConnectionChange)
            notifier->OnConnectionChange(this);
    }
}

int TOrvLinkedAdoConnection::LockCount(TChannelRange Channel) const { return FLockCounts[ChannelIndex(Channel)]; }

bool TOrvLinkedAdoConnection::ChangedDuringLock(TChannelRange Channel) const
{
    return FChangedDuringLock[ChannelIndex(Channel)];
}

WideString TOrvLinkedAdoConnection::ConnectionName() const { return ConnectionString(); }

void TOrvLinkedAdoConnection::DoConnect()
{
    THourGlass hourglass;
    // The message is held until the method ends, so it also covers the recordsets that
    // DoAfterConnect opens.
    const auto flash = Flash(FAutoOpenRecordsets, WideLoadResString(&SOpeningDatabase));
    // Runs before the connection is made, so an exception from this hook leaves it unopened.
    DoBeforeConnect();
    TOrvADOConnection::DoConnect();
    DoAfterConnect();
}

void TOrvLinkedAdoConnection::DoDisconnect()
{
    THourGlass hourglass;
    const auto flash = Flash(FAutoOpenRecordsets && !(ComponentState() & csDestroying), WideLoadResString(&SClosingDatabase));
    DoBeforeDisconnect();
    TOrvADOConnection::DoDisconnect();
    DoAfterDisconnect();
}

void TOrvLinkedAdoConnection::DoBeforeConnect() { UpdateConnectionString(); }

void TOrvLinkedAdoConnection::DoAfterConnect()
{
    if (FAutoOpenRecordsets) {
        try {
            // The data set whose opening brought the connection up opens itself.
            for (int i = 0; i < DataSetCount(); ++i)
                if (TCustomADODataSet* dataSet = DataSets(i); !dataSet->Opening())
                    dataSet->Open();
        } catch (...) {
            // The error is shown here, and the connection is closed so that it does not stay up
            // with only some recordsets open. Abort then raises a silent exception: the caller
            // learns of the failure without a second message, and the broadcast below is not
            // reached.
            Application()->HandleException(this);
            Close();
            Abort();
        }
    }
    BroadcastConnectionChange();
}

void TOrvLinkedAdoConnection::DoBeforeDisconnect() {}

void TOrvLinkedAdoConnection::DoAfterDisconnect() { BroadcastConnectionChange(); }

// ---- TOrvMdbConnection ----

const TClassInfo& TOrvMdbConnection::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvMdbConnection>(u"TOrvMdbConnection", &TOrvLinkedAdoConnection::StaticClassInfo())
            .Property(u"ConnectionString", TypeInfoWideString(), &TOrvMdbConnection::ConnectionString,
                      &TOrvMdbConnection::SetConnectionString)
            .Stored(false)
            .Property(u"MdbFileName", TypeInfoWideString(), &TOrvMdbConnection::MdbFileName, &TOrvMdbConnection::SetMdbFileName)
            .Stored(false)
            .Property(u"Exclusive", TypeInfoBoolean(), &TOrvMdbConnection::Exclusive, &TOrvMdbConnection::SetExclusive)
            .Default(0)
            .Build();
    return Info;
}

TOrvMdbConnection::TOrvMdbConnection(TComponent* AOwner) : TOrvLinkedAdoConnection(AOwner) {}

void TOrvMdbConnection::SetMdbFileName(const WideString& Value)
{
    FMdbFileName = Value;
    UpdateConnectionString();
}

void TOrvMdbConnection::SetExclusive(bool Value)
{
    FExclusive = Value;
    UpdateConnectionString();
}

void TOrvMdbConnection::SetPassword(const WideString& Value)
{
    FPassword = Value;
    UpdateConnectionString();
}

void TOrvMdbConnection::UpdateConnectionString()
{
    SetConnectionString(MakeMDBConnectString(FMdbFileName, FPassword, FExclusive));
}

WideString TOrvMdbConnection::ConnectionName() const { return FMdbFileName; }

WideString TOrvMdbConnection::GetOpenFilter() const { return u"Access Database (*.mdb)|*.mdb"; }

void TOrvMdbConnection::Loaded()
{
    UpdateConnectionString();
    TOrvLinkedAdoConnection::Loaded();
}

void TOrvMdbConnection::DoBeforeConnect()
{
    // Both checks come before the connection is attempted, so the user reads a message about the
    // file and not one from the provider.
    if (FMdbFileName.empty())
        throw EOrvGeneralError(WideLoadResString(&SNoFileToOpen));
    if (!WideFileExists(FMdbFileName))
        throw EOrvGeneralError(Format(u"File \"%s\" doesn't exist.", {FMdbFileName}));
    TOrvLinkedAdoConnection::DoBeforeConnect();
}

void TOrvMdbConnection::DoAfterDisconnect()
{
    // Closing forgets the file. Code that wants to reopen it must save the name and set it again
    // after Close, as CompactDB does. The name is cleared before the broadcast, so listeners
    // already see it empty.
    SetMdbFileName(u"");
    TOrvLinkedAdoConnection::DoAfterDisconnect();
}

void TOrvMdbConnection::PromptToOpen()
{
    TOrvOpenDialog dialog(nullptr);
    dialog.SetFilter(GetOpenFilter());
    dialog.SetInitialDir(WideExtractFilePath(FMdbFileName));
    // Cancelling leaves the present connection untouched. After a choice the order matters: the
    // new name is set after Close, which would otherwise wipe it out.
    if (dialog.Execute()) {
        Close();
        SetMdbFileName(dialog.FileName());
        Open();
    }
}

bool TOrvMdbConnection::RenameDatabaseFile(const WideString& OldName, const WideString& NewName)
{
    return WideRenameFile(OldName, NewName);
}

void TOrvMdbConnection::CompactDB()
{
    // State and file name are saved now, because Close below ends the one and clears the other.
    const bool wasConnected = Connected();
    WideString fileName = FMdbFileName;
    if (fileName.empty()) {
        TOrvOpenDialog dialog(nullptr);
        dialog.SetFilter(GetOpenFilter());
        // Cancelling ends the method before anything has been closed or written.
        if (!dialog.Execute())
            return;
        fileName = dialog.FileName();
    }
    const auto flash = Flash(true, WideLoadResString(&SCompacting));
    THourGlass hourglass;
    // Jet needs the database to itself while compacting, so this connection has to let go of it
    // first.
    Close();

    // Both names lie in the database's own folder, so the renames never cross
    // file systems. The names are reserved as empty files; the compaction and
    // the renames need them free, so each is released just before its use.
    const WideString folder = WideExtractFilePath(fileName);
    const WideString compacted = GetTempFileWithExt(u".mdb", folder, u"tmp");
    WideDeleteFile(compacted);
    // The original keeps its name while the copy is written, so an error here leaves the database
    // in its place. Both sides get the same password, so FPassword also fits the compacted file.
    JetCompactDatabase(MakeMDBConnectString(fileName, FPassword, false), MakeMDBConnectString(compacted, FPassword, false));

    const WideString backup = GetTempFileWithExt(u".tmp", folder, u"mdb");
    WideDeleteFile(backup);
    // The swap takes two renames: the original moves to the backup name, then the compacted file
    // takes the name that became free. If the first one fails, the original is still in place and
    // only the copy has to be removed.
    if (!RenameDatabaseFile(fileName, backup)) {
        WideDeleteFile(compacted);
        throw EOrvGeneralError(WideLoadResString(&SCouldNotRemoveUncompacted));
    }
    if (!RenameDatabaseFile(compacted, fileName)) {
        // Put the untouched database back under its own name.
        RenameDatabaseFile(backup, fileName);
        WideDeleteFile(compacted);
        throw EOrvGeneralError(WideLoadResString(&SCouldNotRestoreCompacted));
    }
    // The old database is given up only now, when the compacted one stands under its name.
    WideDeleteFile(backup);

    if (wasConnected) {
        // Close has cleared the name, and DoBeforeConnect would refuse to open without one.
        SetMdbFileName(fileName);
        Open();
    }
}
