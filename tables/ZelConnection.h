// The connection to one partner database (a ".zel" file), and the change
// notifier typed for it.
//
// On top of the file connection it keeps the database password (a setting,
// see DefaultZelDatabasePassword), the settings store of table Property, the
// remembered file and folders in the registry, the version check of every
// open with the hand-off to the schema upgrade, the automatic compaction every
// 30 days, the value lists the contact editors offer, the known-until gift
// date, and what the contact-format engine asks of the database
// (IKivDatabase).
//
// Invariants:
//  - An open connection's database has the running program's major.minor
//    version in its Version setting; any other database is closed again by
//    the version check with the silent abort, and so is a file that is not a
//    whole partner database (no settings table, or never opened and missing
//    part of what a creation makes), before anything is written to it.
//  - The settings cache is empty whenever a database has just been opened or
//    closed, so no setting of one database is ever read for another.
//  - The six value lists, and the strings of the user-status and church
//    containers when they are set, hold the distinct values of their
//    contact column, sorted, while connected, and are empty while closed.
//  - While connected, the country table exists, belongs to this connection
//    and is open.
#pragma once

#include "DbPropLink.h"
#include "OrvADOConnection.h"
#include "OrvDataChangeNotifier.h"
#include "OrvKivDatabase.h"
#include "OrvQVUtils.h"
#include "ZelChannels.h"

#include <memory>

class TOrvCountryTable;
class TOrvRegistryQV;
class TOrvStringContainer;
class TOrvStringContainerLink;
class TOrvStringList;
class TOrvZelTable;

// The database password every partner database carries; new databases are
// created with it and every database is opened with it, so databases move
// between installations. It is a compatibility setting of the file format,
// not a protection, and is never logged or shown: the value
// "DatabasePassword" of HKEY_LOCAL_MACHINE\Software\Orv\OrvZel, whose
// default is the value every existing partner database was made with.
WideString DefaultZelDatabasePassword();

// The registry subkey, under the caller's key, of the connection's values.
inline constexpr WideStringView ZelRegistrySubKey = u"OrvZelDB";
// The Property row that records that the 1.6.1 relation repair has run.
inline constexpr WideStringView RelationRepairDoneName = u"RelationRepair_1_6_1";

class TOrvZelConnection : public TOrvMdbConnection, public IKivDatabase {
public:
    explicit TOrvZelConnection(TComponent* AOwner);
    ~TOrvZelConnection() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- registry ----
    // Takes the remembered texts and file from the subkey "OrvZelDB" of the
    // registry's current key; FileName, when it names an existing file, is
    // opened instead of the remembered one.
    void LoadFromReg(TOrvRegistryQV* Registry, const WideString& FileName);
    void SaveToReg(TOrvRegistryQV* Registry);

    // ---- settings of the database ----
    // The setters store a value equal to the default as the default marker.
    WideString GetStrProp(TPropertyKind Kind);
    void SetStrProp(TPropertyKind Kind, const WideString& Value);
    bool GetBoolProp(TPropertyKind Kind);
    void SetBoolProp(TPropertyKind Kind, bool Value);
    Integer GetIntProp(TPropertyKind Kind);
    void SetIntProp(TPropertyKind Kind, Integer Value);
    Int64 GetInt64Prop(TPropertyKind Kind);
    void SetInt64Prop(TPropertyKind Kind, Int64 Value);
    // The database's identifier, positive, created on first use.
    Integer GetDBID();
    void ClosePropertyTable();
    TDbPropLink* PropLink() const { return FPropLink; }

    // ---- the known-until gift date ----
    // The latest gift download of all login profiles when it lies between two
    // months ago and a week ahead, else today; while locked, the date of the
    // first lock.
    TOrvDate GetKnownUntilGiftDate();
    void Lock_KnownUntilGiftDate();
    void Unlock_KnownUntilGiftDate();

    // ---- the file ----
    WideString GetOpenFilter() const override;
    // Notes today as the last compaction first (when connected).
    void CompactDB() override;

    // ---- value lists (sorted, each value once) ----
    TOrvStringList* TitleList() const { return FTitleList.get(); }
    TOrvStringList* SpouseTitleList() const { return FSpouseTitleList.get(); }
    TOrvStringList* LastNameList() const { return FLastNameList.get(); }
    TOrvStringList* SuffixList() const { return FSuffixList.get(); }
    TOrvStringList* MailingCityList() const { return FMailingCityList.get(); }
    TOrvStringList* MailingStateList() const { return FMailingStateList.get(); }
    // The shared lists of the user statuses and church names in use; the
    // owner sets them to its containers.
    TOrvStringContainer* UserStatusList() const;
    void SetUserStatusList(TOrvStringContainer* Value);
    TOrvStringContainer* ChurchList() const;
    void SetChurchList(TOrvStringContainer* Value);

    // ---- the country table ----
    // Creates the country table when missing (owned by and bound to this
    // connection) and opens it when closed.
    void StartCountryTable();
    // nullptr until the first StartCountryTable.
    TOrvCountryTable* CountryTable() const { return FCountryTable; }

    // ---- IKivDatabase ----
    Integer GetDefaultCountryID() override;
    void SetDefaultCountryID(Integer Value) override;
    Integer GetMailingFromCountryID() override;
    void SetMailingFromCountryID(Integer Value) override;
    // The connection's country table (CountryTable).
    TDataSet* GetCountryTable() override;
    // The contacts, in table order, one of whose three addresses, or else
    // one of whose nineteen phones, is in one of the countries; empty for no
    // countries.
    std::vector<Integer> GetContactIDsForCountryIDs(const std::vector<Integer>& CountryIDs) override;
    // RecalculateFields of a contact table of its own on every given contact
    // (every contact for none), under the progress window.
    void UpdateCalculatedFields(const std::vector<Integer>& ContactIDs) override;
    // Asks the user to confirm a stored contact of the same name (0 and
    // false when none); for a confirmed one, offers to fill its empty name
    // and main-address fields from the records.
    bool DuplicateExists(const TNameRec& NameRec, const TAddressRec& AddressRec, Integer& ContactID) override;
    void GetTitles(TOrvStrings* Strings) override;
    void GetSpouseTitles(TOrvStrings* Strings) override;
    void GetFamilyNames(TOrvStrings* Strings) override;
    void GetSuffixes(TOrvStrings* Strings) override;
    void GetMailingCities(TOrvStrings* Strings) override;
    void GetMailingStates(TOrvStrings* Strings) override;
    std::vector<Integer> GetNameOrder() override;
    std::vector<Integer> GetAddressOrder() override;
    // The contact tables of this database use the contact table's column names.
    Integer GetFieldNameStyle() override { return 1; }

    // ---- switches and remembered texts ----
    // While set, the gift table neither recalculates the gift figures of a
    // gift's contact nor creates thank-you tasks (set around a gift download).
    bool BulkGiftLoad() const { return FBulkGiftLoad; }
    void SetBulkGiftLoad(bool Value) { FBulkGiftLoad = Value; }
    // Set while the schema upgrade runs inside the open.
    bool Upgrading() const { return FUpgrading; }
    // When cleared, opening neither upgrades, repairs nor compacts the
    // database: an older database is refused instead, and every refusal is
    // raised rather than shown (for a caller that must not change a file
    // beyond what it was asked to, and may run unattended).
    bool MaintainOnOpen() const { return FMaintainOnOpen; }
    void SetMaintainOnOpen(bool Value) { FMaintainOnOpen = Value; }
    const WideString& LastCustomFilter() const { return FLastCustomFilter; }
    void SetLastCustomFilter(const WideString& Value) { FLastCustomFilter = Value; }
    const WideString& LastCallForApptRegion() const { return FLastCallForApptRegion; }
    void SetLastCallForApptRegion(const WideString& Value) { FLastCallForApptRegion = Value; }
    // The folder for documents; the documents folder followed by "Zel" by default.
    const WideString& ZelFolder() const { return FZelFolder; }
    void SetZelFolder(const WideString& Value) { FZelFolder = Value; }

protected:
    void DoBeforeConnect() override;
    void DoAfterConnect() override;
    void DoBeforeDisconnect() override;
    void DoAfterDisconnect() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void BeforeDestruction() override;

private:
    static constexpr int ConnectedCachePeriod = 60000;

    // Each shows its refusal, closes and ends with the silent abort.
    [[noreturn]] void BadVersionStop(Integer Version);
    // A database last refreshed by 1.6.0.0 whose relations were never repaired.
    bool RelationRepairDue();
    [[noreturn]] void NotADatabaseStop();
    // Shows the text and ends with the silent abort; raises it instead
    // while MaintainOnOpen is cleared. Closes either way.
    [[noreturn]] void RefuseOpen(const WideString& Text);
    void RunUpgrade();
    void OpenGivenFile(const WideString& Remembered, bool RememberedWasConnected);
    void FillValueLists();
    void ClearValueLists();

    TDbPropLink* FPropLink;
    std::unique_ptr<TOrvStringList> FTitleList;
    std::unique_ptr<TOrvStringList> FSpouseTitleList;
    std::unique_ptr<TOrvStringList> FLastNameList;
    std::unique_ptr<TOrvStringList> FSuffixList;
    std::unique_ptr<TOrvStringList> FMailingCityList;
    std::unique_ptr<TOrvStringList> FMailingStateList;
    std::unique_ptr<TOrvStringContainerLink> FUserStatusLink;
    std::unique_ptr<TOrvStringContainerLink> FChurchLink;
    TOrvCountryTable* FCountryTable = nullptr;
    Integer FKnownUntilLockCount = 0;
    TOrvDate FKnownUntilFrozenDate = 0;
    bool FUpgrading = false;
    bool FBulkGiftLoad = false;
    bool FMaintainOnOpen = true;
    // The remembered database was open at the last end and was kept when a
    // file given on the command line failed to open.
    bool FReopenAtNextStart = false;
    WideString FLastCustomFilter;
    WideString FLastCallForApptRegion;
    WideString FZelFolder;
};

// The connection with a reference to each table component of the main
// program's data module. A reference is cleared when its table goes.
class TOrvZelDatabase : public TOrvZelConnection {
public:
    enum TTableSlot {
        tsFilteredContact, tsContact, tsTask, tsHistory, tsGift, tsPicture, tsTimeFrame, tsTaskType,
        tsTaskReason, tsFamilyLevel, tsFamilySide, tsHistoryType, tsHistoryResult, tsLookupFavorite,
        tsMergeFavorite, tsRegion, tsRegionLocation, tsZelPhase, tsLikelyToGive, tsCountryTable, tsAppeal,
        tsOrg, tsLoginProfile, tsLoginProfileDesignation, tsDesignation, tsDonorAccount,
    };
    static constexpr int TableSlotCount = tsDonorAccount + 1;

    explicit TOrvZelDatabase(TComponent* AOwner);
    ~TOrvZelDatabase() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The published name of a slot ("OrvFilteredContact" .. "OrvDonorAccount").
    static WideString TableSlotName(TTableSlot Slot);
    TOrvZelTable* Table(TTableSlot Slot) const { return FTables[Slot]; }
    void SetTable(TTableSlot Slot, TOrvZelTable* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TOrvZelTable* FTables[TableSlotCount] = {};
};

// A change notifier of the main program's windows: its channel is a table's
// channel and it listens to a partner-database connection.
class TZelDataChangeNotifier : public TOrvDataChangeNotifier {
public:
    explicit TZelDataChangeNotifier(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TZelChannel ZelChannel() const { return static_cast<TZelChannel>(Channel()); }
    void SetZelChannel(TZelChannel Value) { SetChannel(Value); }
    TOrvZelConnection* ZelConnection() const;
    void SetZelConnection(TOrvZelConnection* Value) { SetOrvConnection(Value); }
};
