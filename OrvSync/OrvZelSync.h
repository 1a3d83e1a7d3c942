// The synchronizer type "OrvZel Databases": two partner databases kept in
// step in both directions, table by table and record by record.
//
// TOrvTableListSyncro is a composite over a list of table types on two
// connections: a run opens both databases once, runs one table synchronizer
// per type in type order (lookup tables before the tables that refer to
// them), and closes everything. TOrvZelSync fixes the 26 tables of a partner
// database, their parents and the two files.
//
// Invariants of a run, which keep a kill or a failure from leaving a
// database half synchronised:
//  - Neither database is open for writing in another program when the run
//    starts, and both stay locked to this run until it ends.
//  - Each database's changes of the run are one transaction; foreign keys
//    are checked when all tables are done, and a row the run left without
//    its parent undoes the run (orphans the database held before are left
//    to it).
//  - The children's state files are written only after both databases have
//    committed; a run that is undone leaves them as they were.
//  - Opening a database for a run never upgrades or compacts it.
#pragma once

#include "JetEngine.h"
#include "MultiSyncro.h"

#include <vector>

class TOrvEdit;
class TOrvButton;
class TOrvLabel;
class TOrvOpenDialog;
class TOrvMdbConnection;
class TOrvSyncableTable;

class TOrvTableListSyncro : public TMultiSyncro {
public:
    explicit TOrvTableListSyncro(TComponent* AOwner) : TMultiSyncro(AOwner) {}
    ~TOrvTableListSyncro() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The type of the table that holds the parents of that type's records; 0 for none.
    virtual int GetParentTableType(int) const { return 0; }
    // The table class of a type, or nullptr when the type has no table.
    virtual const TClassInfo* GetTableClass(int Type) const = 0;

    // The channel's name of the type's table class ("scContact").
    WideString GetSyncTypeRegistryName(int Type) const override;
    const TClassInfo& GetSyncClass(int Type) const override;

    TOrvMdbConnection* LocalConnection() const { return FLocalConnection; }
    TOrvMdbConnection* RemoteConnection() const { return FRemoteConnection; }

protected:
    // Opens the two connections, owned by the synchronizer.
    virtual void CreateConnections(TOrvMdbConnection*& Local, TOrvMdbConnection*& Remote) = 0;
    void LockReplStore() override;
    void UnlockReplStore() override;
    void PrepareSynchronizer(TSynchronizer* Child, int Type) override;
    void InternalSynchronize(bool AutoSync) override;

private:
    void OpenReplStore();
    void CommitRun();
    void UndoRun();
    void FreeTables();

    TOrvMdbConnection* FLocalConnection = nullptr;
    TOrvMdbConnection* FRemoteConnection = nullptr;
    std::vector<TOrvSyncableTable*> FLocalTables;
    std::vector<TOrvSyncableTable*> FRemoteTables;
    std::vector<TJetKeyViolation> FLocalOrphans;
    std::vector<TJetKeyViolation> FRemoteOrphans;
};

class TOrvZelSync : public TOrvTableListSyncro {
public:
    explicit TOrvZelSync(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString LocalMDB;
    WideString RemoteMDB;

    int FirstSyncType() const override { return 1; }
    int LastSyncType() const override { return 26; }
    int GetParentTableType(int Type) const override;
    const TClassInfo* GetTableClass(int Type) const override;

    // "OrvZel", the local and the remote file, nothing.
    WideString GetDisplayText(int Kind) override;
    void LoadFromRegistry(TOrvRegistryQV& Registry) override;
    void SaveToRegistry(TOrvRegistryQV& Registry) override;
    WideString SettingsFingerprint() override;
    // The two files and the files their engines keep beside them, so that a
    // folder synchronizer of the same list leaves them alone.
    void GetManagedFilePairs(std::vector<WideString>& LocalFiles, std::vector<WideString>& RemoteFiles) override;

    void LocalBtnClick(TObject*);
    void RemoteBtnClick(TObject*);

protected:
    void ReadValues() override;
    void ApplyValues() override;
    void CreateConnections(TOrvMdbConnection*& Local, TOrvMdbConnection*& Remote) override;

private:
    void ChooseFileInto(TOrvEdit* Edit);

    TOrvLabel* LocalLabel = nullptr;
    TOrvEdit* LocalEdit = nullptr;
    TOrvButton* LocalBtn = nullptr;
    TOrvLabel* RemoteLabel = nullptr;
    TOrvEdit* RemoteEdit = nullptr;
    TOrvButton* RemoteBtn = nullptr;
    TOrvOpenDialog* OpenDialog1 = nullptr;
};

// Registers "OrvZel Databases" as the second synchronizer type, after the folders'.
void RegisterOrvZelSync();
