/*
 * Synchronizes two databases table by table, with one transaction per database around the whole
 * run. LockReplStore opens the connections and creates a pair of tables per type,
 * PrepareSynchronizer lends each child synchronizer its pair, InternalSynchronize commits or
 * undoes the run, and UnlockReplStore takes everything down again. The type number ties these
 * steps together: it indexes both table vectors and Synchronizers(), and as a parent type 0 means
 * none. TOrvZelSync adds what is particular to its databases: the table class of each type, the
 * two file paths with their dialog, and the way the connections are opened.
 */
#include "OrvZelSync.h"

#include "JetEngine.h"
#include "OpenFileHolders.h"
#include "FileSynchronizer.h"
#include "OrvCoreContactTable.h"
#include "OrvCountryTable.h"
#include "OrvDialogs.h"
#include "OrvGiftTable.h"
#include "OrvHistoryTable.h"
#include "OrvLoginProfileTable.h"
#include "OrvOrgTable.h"
#include "OrvPictureTable.h"
#include "OrvPropertyTable.h"
#include "OrvQVRegistry.h"
#include "OrvRegionTable.h"
#include "OrvSeededTables.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvTableSync.h"
#include "OrvTaskTable.h"
#include "SynchronizerList.h"
#include "UnicodeText.h"
#include "ZelConnection.h"

#include <filesystem>
#include <memory>

// ---- TOrvTableListSyncro ----

TOrvTableListSyncro::~TOrvTableListSyncro()
{
    FreeTables();
    delete FRemoteConnection;
    delete FLocalConnection;
}

const TClassInfo& TOrvTableListSyncro::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvTableListSyncro>(u"TOrvTableListSyncro", &TMultiSyncro::StaticClassInfo()).Build();
    return Info;
}

// The name is known only to a table object, so one is created without owner or connection, asked
// and deleted again. A type without a class, or whose class is no syncable table, gives an empty
// name.
WideString TOrvTableListSyncro::GetSyncTypeRegistryName(int Type) const
{
    const TClassInfo* Class = GetTableClass(Type);
    if (Class == nullptr)
        return WideString();
    std::unique_ptr<TComponent> Table(Class->CreateComponent(nullptr));
    auto* Syncable = dynamic_cast<TOrvSyncableTable*>(Table.get());
    return Syncable ? Syncable->GetTableTypeStr(false) : WideString();
}

const TClassInfo& TOrvTableListSyncro::GetSyncClass(int) const { return TOrvTableSync::StaticClassInfo(); }

void TOrvTableListSyncro::LockReplStore()
{
    // A run whose lock fails is not unlocked by its caller.
    try {
        OpenReplStore();
    } catch (...) {
        // Works from whatever point OpenReplStore reached: missing connections are passed over,
        // and table slots not yet filled are null.
        UnlockReplStore();
        throw;
    }
}

void TOrvTableListSyncro::OpenReplStore()
{
    CreateConnections(FLocalConnection, FRemoteConnection);
    // One transaction per database for the whole run. Foreign keys are
    // checked at its end: a table may refer to one later in the order, and
    // a re-keyed record's references follow it within the run.
    for (TOrvMdbConnection* Connection : {FLocalConnection, FRemoteConnection}) {
        Connection->BeginTrans();
        // SQLite drops this setting at each commit or rollback, so it has to come after BeginTrans
        // and holds for this transaction only.
        Connection->CheckEngine()->Exec("PRAGMA defer_foreign_keys=ON;");
    }
    // Orphans a database held before are its own; only new ones undo the run.
    FLocalOrphans = FLocalConnection->CheckEngine()->ForeignKeyViolations();
    FRemoteOrphans = FRemoteConnection->CheckEngine()->ForeignKeyViolations();
    // One slot more than the last type number, so that the type itself is the index: a last type
    // of 26 needs 27 slots, 0 to 26. Types without a class keep a null slot.
    FLocalTables.assign(static_cast<std::size_t>(LastSyncType() + 1), nullptr);
    FRemoteTables.assign(static_cast<std::size_t>(LastSyncType() + 1), nullptr);
    for (int Type = FirstSyncType(); Type <= LastSyncType(); ++Type) {
        const TClassInfo* Class = GetTableClass(Type);
        if (Class == nullptr)
            continue;
        for (bool Local : {true, false}) {
            // Owned here rather than by the form: they go before their connections.
            TComponent* Made = Class->CreateComponent(nullptr);
            auto* Table = dynamic_cast<TOrvSyncableTable*>(Made);
            if (Table == nullptr) {
                // No vector holds the object yet, so UnlockReplStore could not delete it.
                delete Made;
                throw EOrvInternalError(Class->Name() + u" returns the wrong TableType.");
            }
            (Local ? FLocalTables : FRemoteTables)[static_cast<std::size_t>(Type)] = Table;
            // Catches a class listed under the wrong type in GetTableClass, which would otherwise
            // pair records with another type's state. The table is already in its vector, so the
            // throw leaves its deletion to UnlockReplStore.
            if (Table->DataChangeType() != Type)
                throw EOrvInternalError(Class->Name() + u" returns the wrong TableType.");
            // The record view titles its grids with the table's name.
            Table->SetName(Table->GetTableTypeStr(true));
            // Positioning by key seeks on the key's index.
            if (Table->IndexName().empty())
                Table->SetIndexName(Table->GetTableTypeStr(true) + u"ID");
            // The table is connected here but not opened; PrepareSynchronizer opens it when a
            // child needs it.
            Table->SetConnection(Local ? FLocalConnection : FRemoteConnection);
        }
    }
}

void TOrvTableListSyncro::PrepareSynchronizer(TSynchronizer* Child, int Type)
{
    TMultiSyncro::PrepareSynchronizer(Child, Type);
    auto* TableSync = dynamic_cast<TOrvTableSync*>(Child);
    const auto At = static_cast<std::size_t>(Type);
    const auto Parent = static_cast<std::size_t>(GetParentTableType(Type));
    // A parent table serves several child types and may be open already, hence the test of Active.
    // For scGift this opens the gift and the contact tables; a type without a parent looks up slot
    // 0 instead, and null slots are passed over.
    for (TOrvSyncableTable* Table : {FLocalTables[At], FRemoteTables[At], FLocalTables[Parent], FRemoteTables[Parent]})
        if (Table != nullptr && !Table->Active())
            Table->Open();
    TableSync->LocalTable = FLocalTables[At];
    TableSync->RemoteTable = FRemoteTables[At];
    TableSync->LocalParentTable = Parent != 0 ? FLocalTables[Parent] : nullptr;
    TableSync->RemoteParentTable = Parent != 0 ? FRemoteTables[Parent] : nullptr;
    // The state follows the databases: it is written when they commit.
    Child->DeferStateSave = true;
}

void TOrvTableListSyncro::InternalSynchronize(bool AutoSync)
{
    try {
        TMultiSyncro::InternalSynchronize(AutoSync);
        // Inside the try, so that a failed foreign key check undoes the run just as an error
        // during the synchronization does.
        CommitRun();
    } catch (...) {
        UndoRun();
        throw;
    }
}

void TOrvTableListSyncro::CommitRun()
{
    // Both databases are checked before either is committed, so a new orphan on one side keeps the
    // changes out of both.
    FLocalConnection->CheckEngine()->CheckForeignKeys(FLocalOrphans);
    FRemoteConnection->CheckEngine()->CheckForeignKeys(FRemoteOrphans);
    FLocalConnection->CommitTrans();
    FRemoteConnection->CommitTrans();
    // Written only after both commits, since a state saved earlier could describe records that a
    // rollback then takes back. Types left out of the run keep their files untouched.
    for (int Type = FirstSyncType(); Type <= LastSyncType(); ++Type)
        if (DoSyncForType(Type))
            Synchronizers()[static_cast<std::size_t>(Type)]->SaveStateFile();
}

void TOrvTableListSyncro::UndoRun()
{
    for (TOrvMdbConnection* Connection : {FLocalConnection, FRemoteConnection})
        if (Connection != nullptr && Connection->Connected() && Connection->InTransaction())
            Connection->RollbackTrans();
    // The next run starts again from the state files as they were.
    for (int Type = FirstSyncType(); Type <= LastSyncType(); ++Type)
        Synchronizers()[static_cast<std::size_t>(Type)]->ForgetRun();
}

void TOrvTableListSyncro::FreeTables()
{
    for (auto* Tables : {&FLocalTables, &FRemoteTables}) {
        for (TOrvSyncableTable*& Table : *Tables) {
            delete Table;
            Table = nullptr;
        }
        Tables->clear();
    }
}

// Takes the run down in order of dependence: the children let go of the tables they borrowed, the
// tables are deleted, then the connections they used. A transaction still open here, for instance
// after a failure in OpenReplStore, is rolled back; after CommitRun there is none left.
void TOrvTableListSyncro::UnlockReplStore()
{
    for (int Type = FirstSyncType(); Type <= LastSyncType(); ++Type) {
        auto* Child = dynamic_cast<TOrvTableSync*>(Synchronizers()[static_cast<std::size_t>(Type)]);
        Child->LocalTable = Child->RemoteTable = Child->LocalParentTable = Child->RemoteParentTable = nullptr;
    }
    FreeTables();
    for (TOrvMdbConnection** Connection : {&FRemoteConnection, &FLocalConnection}) {
        if (*Connection != nullptr && (*Connection)->Connected() && (*Connection)->InTransaction())
            (*Connection)->RollbackTrans();
        delete *Connection;
        *Connection = nullptr;
    }
}

// ---- TOrvZelSync ----

TOrvZelSync::TOrvZelSync(TComponent* AOwner) : TOrvTableListSyncro(AOwner)
{
    // Virtual calls made from this constructor reach the GetTableClass below; from a base class
    // constructor they would not.
    CreateSynchronizers();
    LoadDialog();
}

const TClassInfo& TOrvZelSync::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvZelSync>(u"TOrvZelSync", &TOrvTableListSyncro::StaticClassInfo())
                                       .Field(u"LocalLabel", &TOrvZelSync::LocalLabel)
                                       .Field(u"LocalEdit", &TOrvZelSync::LocalEdit)
                                       .Field(u"LocalBtn", &TOrvZelSync::LocalBtn)
                                       .Field(u"RemoteLabel", &TOrvZelSync::RemoteLabel)
                                       .Field(u"RemoteEdit", &TOrvZelSync::RemoteEdit)
                                       .Field(u"RemoteBtn", &TOrvZelSync::RemoteBtn)
                                       .Field(u"OpenDialog1", &TOrvZelSync::OpenDialog1)
                                       .Method(u"LocalBtnClick", &TOrvZelSync::LocalBtnClick)
                                       .Method(u"RemoteBtnClick", &TOrvZelSync::RemoteBtnClick)
                                       .Build();
    return Info;
}

// Tests a range, so the types from scTask to scPicture must stay consecutive, and a type added
// between them becomes a child of the contacts. The result 0 means no parent.
int TOrvZelSync::GetParentTableType(int Type) const
{
    return Type >= scTask && Type <= scPicture ? scContact : 0;
}

// OpenReplStore asks for every number from FirstSyncType to LastSyncType, so a new type in that
// range needs a case here or the run stops with the error below. The class must also report the
// same number as its DataChangeType.
const TClassInfo* TOrvZelSync::GetTableClass(int Type) const
{
    switch (Type) {
    case scTimeFrame: return &TOrvTimeFrameTable::StaticClassInfo();
    case scZelPhase: return &TOrvZelPhaseTable::StaticClassInfo();
    case scTaskType: return &TOrvTaskTypeTable::StaticClassInfo();
    case scTaskReason: return &TOrvTaskReasonTable::StaticClassInfo();
    case scFamilyLevel: return &TOrvFamilyLevelTable::StaticClassInfo();
    case scFamilySide: return &TOrvFamilySideTable::StaticClassInfo();
    case scRegion: return &TOrvCoreRegionTable::StaticClassInfo();
    case scRegionLocation: return &TOrvCoreRegionLocationTable::StaticClassInfo();
    case scLikelyToGive: return &TOrvLikelyToGiveTable::StaticClassInfo();
    case scProperty: return &TOrvPropertyTable::StaticClassInfo();
    case scHistoryType: return &TOrvHistoryTypeTable::StaticClassInfo();
    case scHistoryResult: return &TOrvHistoryResultTable::StaticClassInfo();
    case scAppeal: return &TOrvAppealTable::StaticClassInfo();
    case scCountry: return &TOrvCountryTable::StaticClassInfo();
    case scContact: return &TOrvCoreContactTable::StaticClassInfo();
    case scOrganization: return &TOrvOrgTable::StaticClassInfo();
    case scDonorAccount: return &TOrvCoreDonorAccountTable::StaticClassInfo();
    case scLoginProfile: return &TOrvLoginProfileTable::StaticClassInfo();
    case scDesignation: return &TOrvDesignationTable::StaticClassInfo();
    case scLoginProfileDesignation: return &TOrvLoginProfileDesignationTable::StaticClassInfo();
    case scTask: return &TOrvCoreTaskTable::StaticClassInfo();
    case scGift: return &TOrvCoreGiftTable::StaticClassInfo();
    case scHistory: return &TOrvCoreHistoryTable::StaticClassInfo();
    case scPicture: return &TOrvCorePictureTable::StaticClassInfo();
    case scMergeFavorite: return &TOrvMergeFavoriteTable::StaticClassInfo();
    case scLookupFavorite: return &TOrvLookupFavoriteTable::StaticClassInfo();
    default:
        throw EOrvInternalError(u"Unexpected type of Table Class for this synchronizer.");
    }
}

WideString TOrvZelSync::GetDisplayText(int Kind)
{
    switch (Kind) {
    case 0:
        return u"OrvZel";
    case 1:
        return LocalMDB;
    case 2:
        return RemoteMDB;
    default:
        return WideString();
    }
}

void TOrvZelSync::LoadFromRegistry(TOrvRegistryQV& Registry)
{
    LocalMDB = Registry.ReadString(u"LocalMDB");
    RemoteMDB = Registry.ReadString(u"RemoteMDB");
    TOrvTableListSyncro::LoadFromRegistry(Registry);
}

void TOrvZelSync::SaveToRegistry(TOrvRegistryQV& Registry)
{
    TOrvTableListSyncro::SaveToRegistry(Registry);
    Registry.WriteString(u"LocalMDB", LocalMDB);
    Registry.WriteString(u"RemoteMDB", RemoteMDB);
}

WideString TOrvZelSync::SettingsFingerprint()
{
    return TOrvTableListSyncro::SettingsFingerprint() + LocalMDB + u'\n' + RemoteMDB + u'\n';
}

// The two lists run in parallel: entries at the same position belong together. For "D.mdb" they
// name "D.mdb", "D.ldb" and "D.mdb-journal"; the lock file replaces the extension, while the
// journal's suffix is added to the full name.
void TOrvZelSync::GetManagedFilePairs(std::vector<WideString>& LocalFiles, std::vector<WideString>& RemoteFiles)
{
    LocalFiles.push_back(LocalMDB);
    RemoteFiles.push_back(RemoteMDB);
    LocalFiles.push_back(WideChangeFileExt(LocalMDB, u".ldb"));
    RemoteFiles.push_back(WideChangeFileExt(RemoteMDB, u".ldb"));
    // The engine's rollback journal: copying it beside the other database
    // would make that one roll back into this one's pages.
    LocalFiles.push_back(LocalMDB + u"-journal");
    RemoteFiles.push_back(RemoteMDB + u"-journal");
}

void TOrvZelSync::ReadValues()
{
    LocalEdit->SetText(LocalMDB);
    RemoteEdit->SetText(RemoteMDB);
}

// The paths are taken as typed; CreateConnections tests them when a run starts.
void TOrvZelSync::ApplyValues()
{
    LocalMDB = LocalEdit->Text();
    RemoteMDB = RemoteEdit->Text();
}

// Starts in the folder of the path now in the edit. Cancelling leaves the text alone, and a chosen
// file reaches LocalMDB or RemoteMDB only through ApplyValues.
void TOrvZelSync::ChooseFileInto(TOrvEdit* Edit)
{
    OpenDialog1->SetInitialDir(WideExtractFilePath(Edit->Text()));
    if (OpenDialog1->Execute())
        Edit->SetText(OpenDialog1->FileName());
}

void TOrvZelSync::LocalBtnClick(TObject*) { ChooseFileInto(LocalEdit); }
void TOrvZelSync::RemoteBtnClick(TObject*) { ChooseFileInto(RemoteEdit); }

void TOrvZelSync::CreateConnections(TOrvMdbConnection*& Local, TOrvMdbConnection*& Remote)
{
    std::error_code Failed;
    // Compares the files themselves, not their names, so two spellings of one path are recognized.
    // With the error code passed in, a missing file makes the call return false instead of
    // throwing, and the run goes on to the next check.
    if (std::filesystem::equivalent(Utf16ToUtf8(LocalMDB), Utf16ToUtf8(RemoteMDB), Failed))
        throw EOrvGeneralError(u"The local and the remote database are the same file: " + LocalMDB);
    // Both are asked before either is opened, so that a refusal changes nothing.
    for (const WideString& File : {LocalMDB, RemoteMDB})
        if (FileOpenForWriting(File))
            throw EOrvGeneralError(u"The database " + File +
                                   u" is open in another program. Close it there, then synchronize again.");
    for (bool IsLocal : {true, false}) {
        // Stored in the caller's pointer before it is set up, so that if Open throws,
        // UnlockReplStore still finds the connection and deletes it, along with a local one
        // already open.
        auto* Connection = new TOrvZelConnection(nullptr);
        (IsLocal ? Local : Remote) = Connection;
        Connection->SetMdbFileName(IsLocal ? LocalMDB : RemoteMDB);
        Connection->SetLoginPrompt(false);
        // Held for the whole run: no other program reads or writes it meanwhile.
        Connection->SetExclusive(true);
        Connection->SetMaintainOnOpen(false);
        Connection->Open();
    }
}

void RegisterOrvZelSync()
{
    RegisterFileSynchronizer();
    // The class is registered while the static is initialized, which happens once however often
    // this function is called; the comma expression only supplies a value to store.
    static const bool Registered = (RegisterSynchronizerClass(u"OrvZel Databases", TOrvZelSync::StaticClassInfo()), true);
    (void)Registered;
}
