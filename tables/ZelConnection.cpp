/*
 * The connection to a partner database and what happens around opening and closing it. LoadFromReg
 * picks the file; once it is connected, DoAfterConnect checks it, upgrades, repairs or compacts it
 * where due, and then fills the value lists and opens the country table. Settings such as the
 * stored version go through FPropLink, whose cache is dropped around each connection. A derived
 * component adds a slot per table, and a notifier ties change channels to such a connection.
 */
#include "ZelConnection.h"

#include "Clock.h"
#include "Forms.h"
#include "OrvClasses.h"
#include "FindContact.h"
#include "JetEngine.h"
#include "NewOrvZel.h"
#include "OrvContactTable.h"
#include "OrvCountryTable.h"
#include "OrvDB.h"
#include "OrvKivNameInfo.h"
#include "OrvKivAddress.h"
#include "OrvKivPhone.h"
#include "OrvQVDBUtils.h"
#include "OrvQVRegistry.h"
#include "OrvQVVerUtils.h"
#include "OrvStringContainer.h"
#include "OrvSystem.h"
#include "OrvSysUtils.h"
#include "WinUser.h"
#include "ZelTable.h"
#include "ZelUpgradeHooks.h"

#include <algorithm>
#include <climits>

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(ZelConnection, SAutoCompactFailed, "An error ocurred trying to auto-compact the database...\r\n\r\n");
// The first %s takes the file name and the second the version text, in the order BadVersionStop
// passes them; a translation has to keep both.
ORV_RESOURCESTRING(ZelConnection, SBadFileFormat, "%s \r\nThis database can not be opened because it is based on file format %s.");
ORV_RESOURCESTRING(ZelConnection, SNotAZelDatabase, "%s \r\nThis file can not be opened because it is not a complete OrvZel database.");
ORV_RESOURCESTRING(ZelConnection, SCheckingContactData, "Checking Contact Data...");
ORV_RESOURCESTRING(ZelConnection, SFolderNotDatabase, "%s \r\nThis is a folder, not an OrvZel database.");
ORV_RESOURCESTRING(ZelConnection, SUpdateNameAndAddress, "Would you like to update the name and address info for %s?");
} // namespace

namespace {

// The running program's major.minor, the version its databases must have.
Integer ProgramVersion() { return static_cast<Integer>(GetAppVer(GetExeFileName())); }

// A version holds the major number in its upper 16 bits and the minor in the lower 16: 65542 is
// 0x00010006 and gives "1.6", while a stored 1 gives "0.1".
WideString VersionText(Integer Version)
{
    return Format(u"%d.%d", {(Version >> 16) & 0xFFFF, Version & 0xFFFF});
}

WideString DefaultZelFolder() { return MakePath(GetMyDocumentsDir()) + u"Zel"; }

// Sorted and ignoring duplicates, so a city that many contacts share is offered once.
std::unique_ptr<TOrvStringList> NewValueList()
{
    auto list = std::make_unique<TOrvStringList>();
    list->SetSorted(true);
    list->SetDuplicates(dupIgnore);
    return list;
}

// Replaces what Target held. The caller gets its own copy, which stays filled when ClearValueLists
// empties the source at disconnect.
void CopyList(TOrvStringList* Source, TOrvStrings* Target)
{
    Target->Clear();
    Target->AddStrings(Source);
}

} // namespace

// A value in the machine-wide registry key takes precedence; the built-in one serves when the key
// cannot be opened or has no such value. Reading asks for read access only, so no write rights to
// the key are needed.
WideString DefaultZelDatabasePassword()
{
    TOrvRegistryQV registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (registry.OpenKeyReadOnly(u"\\Software\\Orv\\OrvZel"))
        return registry.ReadStringDef(u"DatabasePassword", u"kexWQB");
    return u"kexWQB";
}

// ---- TOrvZelConnection ----

TOrvZelConnection::TOrvZelConnection(TComponent* AOwner)
    : TOrvMdbConnection(AOwner),
      FPropLink(new TDbPropLink(this)),
      FTitleList(NewValueList()),
      FSpouseTitleList(NewValueList()),
      FLastNameList(NewValueList()),
      FSuffixList(NewValueList()),
      FMailingCityList(NewValueList()),
      FMailingStateList(NewValueList()),
      FUserStatusLink(std::make_unique<TOrvStringContainerLink>(nullptr)),
      FChurchLink(std::make_unique<TOrvStringContainerLink>(nullptr))
{
    // The password is supplied here, before a file can be opened through this object, so no login
    // prompt is wanted.
    SetLoginPrompt(false);
    SetPassword(DefaultZelDatabasePassword());
    FPropLink->StartPropLink(this, scProperty, true, PropertyKindDefaults(), TypeInfoPropertyKind(), 2);
}

TOrvZelConnection::~TOrvZelConnection()
{
    // Freed without delete (a member or local): close and free what it owns
    // here, the settings store's table and notifier among them, while this
    // connection is still whole.
    Destroying();
    Close();
    DestroyComponents();
}

void TOrvZelConnection::BeforeDestruction()
{
    // Closing reaches the settings store, which it owns: close before the
    // owned components go.
    Destroying();
    Close();
    TOrvMdbConnection::BeforeDestruction();
}

const TClassInfo& TOrvZelConnection::StaticClassInfo()
{
    // Built once, on the first call, on top of the parent class's description.
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvZelConnection>(u"TOrvZelConnection", &TOrvMdbConnection::StaticClassInfo())
            .Property(u"UserStatusList", ClassTypeInfo<TOrvStringContainer>(), &TOrvZelConnection::UserStatusList,
                      &TOrvZelConnection::SetUserStatusList)
            .Property(u"ChurchList", ClassTypeInfo<TOrvStringContainer>(), &TOrvZelConnection::ChurchList,
                      &TOrvZelConnection::SetChurchList)
            .Build();
    return Info;
}

// ---- registry ----

void TOrvZelConnection::LoadFromReg(TOrvRegistryQV* Registry, const WideString& FileName)
{
    // A folder named like a database is a mistake to report, not a database to offer.
    if (!FileName.empty() && WideDirectoryExists(FileName))
        throw EOrvUserError(Format(WideLoadResString(&SFolderNotDatabase), {FileName}));
    // A given name counts only if the file exists. With a mistyped path the remembered database is
    // used instead, and no error is raised.
    const bool givenFileCounts = !FileName.empty() && WideFileExists(FileName);
    Registry->Descend(WideString(ZelRegistrySubKey), true);
    try {
        FLastCustomFilter = Registry->ReadStringDef(u"LastCustomFilter", u"");
        FLastCallForApptRegion = Registry->ReadStringDef(u"LastCallForApptRegion", u"");
        FZelFolder = Registry->ValueExists(u"ZelFolder") ? Registry->ReadString(u"ZelFolder") : DefaultZelFolder();
        // The current file name and state serve as defaults, so a registry without these entries
        // changes neither.
        const WideString remembered = Registry->ReadStringDef(u"MdbFileName", MdbFileName());
        const bool wasConnected = Registry->ReadBoolDef(u"Connected", Connected());
        const WideString file = givenFileCounts ? FileName : remembered;
        // The old file is closed before the name changes. When the name stays the same, an open
        // connection is left alone.
        if (file != MdbFileName()) {
            Close();
            SetMdbFileName(file);
        }
        if (WideFileExists(MdbFileName())) {
            // A given file is opened whatever the last state was; the remembered one is opened
            // only if it was open when the settings were saved.
            if (givenFileCounts)
                OpenGivenFile(remembered, wasConnected);
            else
                SetConnected(wasConnected);
        }
    } catch (...) {
        // Each Descend needs its Ascend, on the error path too, or the caller's registry object
        // would be left standing in the subkey.
        Registry->Ascend();
        throw;
    }
    Registry->Ascend();
}

// Only a database that opened is remembered: a file named on the command line
// that does not open leaves the remembered one, and whether it was open, for
// the next start.
void TOrvZelConnection::OpenGivenFile(const WideString& Remembered, bool RememberedWasConnected)
{
    try {
        Open();
    } catch (...) {
        Close();
        SetMdbFileName(Remembered);
        // Set after Close, because DoAfterDisconnect clears this flag.
        FReopenAtNextStart = RememberedWasConnected;
        throw;
    }
}

void TOrvZelConnection::SaveToReg(TOrvRegistryQV* Registry)
{
    Registry->Descend(WideString(ZelRegistrySubKey), true);
    try {
        Registry->WriteString(u"MdbFileName", MdbFileName());
        // If A.zel was remembered as open and a given B.zel failed to open, this writes A.zel as
        // the name and true as its state, although nothing is open now.
        Registry->WriteBool(u"Connected", Connected() || FReopenAtNextStart);
        Registry->WriteString(u"LastCustomFilter", FLastCustomFilter);
        Registry->WriteString(u"LastCallForApptRegion", FLastCallForApptRegion);
        Registry->WriteString(u"ZelFolder", FZelFolder);
    } catch (...) {
        Registry->Ascend();
        throw;
    }
    Registry->Ascend();
}

// ---- settings ----

WideString TOrvZelConnection::GetStrProp(TPropertyKind Kind) { return FPropLink->GetStrProp(Kind); }
void TOrvZelConnection::SetStrProp(TPropertyKind Kind, const WideString& Value) { FPropLink->SetStrProp(Kind, Value, true); }
bool TOrvZelConnection::GetBoolProp(TPropertyKind Kind) { return FPropLink->GetBoolProp(Kind); }
void TOrvZelConnection::SetBoolProp(TPropertyKind Kind, bool Value) { FPropLink->SetBoolProp(Kind, Value); }
Integer TOrvZelConnection::GetIntProp(TPropertyKind Kind) { return FPropLink->GetIntProp(Kind); }
void TOrvZelConnection::SetIntProp(TPropertyKind Kind, Integer Value) { FPropLink->SetIntProp(Kind, Value); }
Int64 TOrvZelConnection::GetInt64Prop(TPropertyKind Kind) { return FPropLink->GetInt64Prop(Kind); }
void TOrvZelConnection::SetInt64Prop(TPropertyKind Kind, Int64 Value) { FPropLink->SetInt64Prop(Kind, Value); }
Integer TOrvZelConnection::GetDBID() { return FPropLink->GetDBID(); }
void TOrvZelConnection::ClosePropertyTable() { FPropLink->ClosePropertyTable(); }

// ---- the known-until gift date ----

TOrvDate TOrvZelConnection::GetKnownUntilGiftDate()
{
    // While locked, the frozen date is returned and the database is not asked.
    if (FKnownUntilLockCount > 0)
        return FKnownUntilFrozenDate;
    Variant latest;
    GetSqlResultDef(this, u"SELECT MAX(GiftLastSyncDate) FROM LoginProfile", 0, latest);
    const TOrvDate synced = GetOrvDate(latest.AsDouble());
    const TOrvDate today = GetOrvDate(Date());
    // The sync date counts if it is not zero and lies between two months before today and seven
    // days after it. On 15 June that accepts 15 April to 22 June; any other date gives today.
    if (synced != 0 && DIncMonth(today, -2) <= synced && synced <= today + 7)
        return synced;
    return today;
}

void TOrvZelConnection::Lock_KnownUntilGiftDate()
{
    // Read before the count goes up. A nested lock gets the date already frozen, so the outermost
    // lock decides it; and if the query throws, the count is unchanged and no unlock is owed.
    const TOrvDate date = GetKnownUntilGiftDate();
    FKnownUntilFrozenDate = date;
    ++FKnownUntilLockCount;
}

void TOrvZelConnection::Unlock_KnownUntilGiftDate()
{
    // Two locks need two unlocks before the date is read afresh. An unlock too many is ignored, so
    // the count cannot drop below zero.
    if (FKnownUntilLockCount > 0)
        --FKnownUntilLockCount;
}

// ---- the file ----

WideString TOrvZelConnection::GetOpenFilter() const { return u"OrvZel Database (*.zel)|*.zel"; }

void TOrvZelConnection::CompactDB()
{
    // Stamped before compacting, so that the compacted file carries the date and later openings
    // count their 30 days from it. Without a connection there is no settings table to write to,
    // and the date stays as it was.
    if (Connected())
        SetIntProp(skLastCompactDate, GetOrvDate(Date()));
    TOrvMdbConnection::CompactDB();
}

// ---- connecting and disconnecting ----

void TOrvZelConnection::DoBeforeConnect()
{
    // Settings cached from an earlier file must not answer for the one about to open; the version
    // check in DoAfterConnect depends on reading the new file's own value.
    FPropLink->ResetCachedValues(ConnectedCachePeriod);
    TOrvMdbConnection::DoBeforeConnect();
}

void TOrvZelConnection::DoAfterConnect()
{
    // Reconnects inside an upgrade are the upgrade's business.
    if (FUpgrading)
        return;
    try {
        // Nothing is written to a file that is not a whole partner database:
        // another program's database, or one whose creation never finished
        // (a database that was never opened has no version yet).
        const TJetEngine& engine = *CheckEngine();
        // Comes before any setting is read, since the settings, the version among them, are kept
        // in this table.
        if (!engine.FindTable(u"Property"))
            NotADatabaseStop();
        const Integer program = ProgramVersion();
        Integer version = GetIntProp(skVersion);
        // No version yet: if the schema is whole, the file takes the running program's version and
        // so passes the comparisons below without an upgrade. The schema is tested before the
        // version is written.
        if (version == 0) {
            if (!HasWholeOrvZelSchema(engine))
                NotADatabaseStop();
            SetIntProp(skVersion, program);
            version = program;
        }
        // The stored number, not major.minor: 0.1 (stored as 1) is the
        // oldest database the upgrade knows.
        if (version < 1 || program < version)
            BadVersionStop(version);
        // A caller that opens without maintenance gets an exception for an older database. For
        // such a caller neither the upgrade, the relation repair nor the compaction below runs.
        if (!FMaintainOnOpen) {
            if (version < program)
                throw EOrvGeneralError(u"The database " + MdbFileName() +
                                       u" was made by an older version of OrvZel. Open it in OrvZel once to bring it "
                                       u"up to date.");
        } else if (version < program)
            RunUpgrade();
        else if (RelationRepairDue()) {
            // A failed repair is shown and the opening goes on. The mark is then not written, so
            // the repair stays due for the next opening. EAbort is passed on and ends the opening.
            try {
                FixForeignKeysBlunderBefore_1_6_1(this);
                // Until the main program refreshes the country data (and
                // with it CountryUpdateVersion), the mark keeps the repair
                // and its backup from running at every opening.
                FPropLink->SetStrPropByName(WideString(RelationRepairDoneName), u"1", false, u"");
            } catch (const EAbort&) {
                throw;
            } catch (const Exception& e) {
                Application()->ShowException(e);
            }
        }
        // Read again because the upgrade may have changed it. Where no upgrade ran, a 1.5 database
        // under a 1.6 program still reads 1.5 and is refused here.
        version = GetIntProp(skVersion);
        if (version != program)
            BadVersionStop(version);
        // Due from the 31st day on; a difference of exactly 30 days does not compact.
        if (FMaintainOnOpen && GetOrvDate(Date()) - GetIntProp(skLastCompactDate) > 30) {
            try {
                CompactDB();
            } catch (Exception& e) {
                // The text is put before the original message and the same exception goes on, so a
                // failed compaction also closes the database in the handler below.
                e.SetMessage(WideLoadResString(&SAutoCompactFailed) + e.Message());
                throw;
            }
        }
        // Last, so that the lists and the country table are read from a database that has passed
        // every check and has its final design.
        FillValueLists();
        StartCountryTable();
    } catch (...) {
        // A database that failed its checks is not left open.
        if (Connected())
            Close();
        throw;
    }
    // Runs after a successful opening only: a refused database has left by exception, and a
    // reconnect during an upgrade has returned at the top.
    TOrvMdbConnection::DoAfterConnect();
}

bool TOrvZelConnection::RelationRepairDue()
{
    if (!FixForeignKeysBlunderBefore_1_6_1 ||
        static_cast<TFullVersion>(GetInt64Prop(skCountryUpdateVersion)) != EncodeFullVer(1, 6, 0, 0))
        return false;
    WideString done;
    FPropLink->GetStrPropByName(WideString(RelationRepairDoneName), u"", done, false);
    return done.empty();
}

void TOrvZelConnection::BadVersionStop(Integer Version)
{
    RefuseOpen(Format(WideLoadResString(&SBadFileFormat), {MdbFileName(), VersionText(Version)}));
}

// Does not return: both branches close the database and leave by exception. The checks in
// DoAfterConnect rely on that and have no return of their own after a stop.
void TOrvZelConnection::RefuseOpen(const WideString& Text)
{
    // A caller that opens without maintenance may run with nobody to answer a message box.
    if (!FMaintainOnOpen) {
        Close();
        throw EOrvGeneralError(Text);
    }
    MessageBoxW(nullptr, Text, Application()->Title(), MB_OK);
    Close();
    // The user has already read the reason, so the opening ends with the silent EAbort and not
    // with a second message.
    Abort();
}

void TOrvZelConnection::NotADatabaseStop()
{
    RefuseOpen(Format(WideLoadResString(&SNotAZelDatabase), {MdbFileName()}));
}

void TOrvZelConnection::RunUpgrade()
{
    // Without the upgrade module the version check that follows refuses the
    // older database.
    if (!UpgradeDatabase)
        return;
    // The handler is taken off for the length of the upgrade, so the reconnects it makes do not
    // fire the event. FUpgrading does the same for the checks in DoAfterConnect, which would
    // otherwise start another upgrade from within this one. Both are put back on the error path as
    // well.
    TNotifyEvent handler = AfterConnect;
    AfterConnect = nullptr;
    FUpgrading = true;
    try {
        UpgradeDatabase(this);
    } catch (...) {
        FUpgrading = false;
        AfterConnect = handler;
        throw;
    }
    FUpgrading = false;
    AfterConnect = handler;
}

void TOrvZelConnection::FillValueLists()
{
    // Pairs a column of Contact with the list that receives its values. The user status and church
    // lists belong to containers that may not be set, and their columns are then left out; the
    // other six lists exist as long as the connection does.
    std::vector<std::pair<WideString, TOrvStrings*>> lists;
    if (TOrvStringContainer* container = UserStatusList())
        lists.emplace_back(u"UserStatus", container->Strings());
    if (TOrvStringContainer* container = ChurchList())
        lists.emplace_back(u"ChurchName", container->Strings());
    lists.emplace_back(u"Title", FTitleList.get());
    lists.emplace_back(u"SpouseTitle", FSpouseTitleList.get());
    lists.emplace_back(u"MailingCity", FMailingCityList.get());
    lists.emplace_back(u"MailingState", FMailingStateList.get());
    lists.emplace_back(u"LastName", FLastNameList.get());
    lists.emplace_back(u"Suffix", FSuffixList.get());
    // All pairs go in one call, so a new list needs only its line above and one in
    // ClearValueLists.
    InitValueLists(CheckEngine(), u"Contact", lists);
}

void TOrvZelConnection::ClearValueLists()
{
    // Either container may be null; the connection's own lists below need no such test.
    for (TOrvStringContainer* container : {UserStatusList(), ChurchList()})
        if (container)
            container->Strings()->Clear();
    for (TOrvStringList* list : {FTitleList.get(), FSpouseTitleList.get(), FLastNameList.get(), FSuffixList.get(),
                                 FMailingCityList.get(), FMailingStateList.get()})
        list->Clear();
}

void TOrvZelConnection::DoBeforeDisconnect()
{
    // Emptied before the file closes, so that values of one database are not offered while
    // another, or none, is open.
    ClearValueLists();
    TOrvMdbConnection::DoBeforeDisconnect();
}

void TOrvZelConnection::DoAfterDisconnect()
{
    // A database opened and closed since has taken the remembered one's place.
    FReopenAtNextStart = false;
    TOrvMdbConnection::DoAfterDisconnect();
    // Values cached while connected must not outlive the file they came from.
    FPropLink->ResetCachedValues(ConnectedCachePeriod);
}

void TOrvZelConnection::Notification(TComponent* AComponent, TOperation Operation)
{
    TOrvMdbConnection::Notification(AComponent, Operation);
    // A component freed elsewhere reports itself here. Clearing the pointer keeps it from
    // dangling, and StartCountryTable makes a new table at the next opening.
    if (Operation == opRemove && AComponent == FCountryTable)
        FCountryTable = nullptr;
    if (Operation == opRemove && AComponent == FPropLink)
        FPropLink = nullptr;
}

// ---- the shared lists ----

TOrvStringContainer* TOrvZelConnection::UserStatusList() const { return FUserStatusLink->StringContainer(); }
void TOrvZelConnection::SetUserStatusList(TOrvStringContainer* Value) { FUserStatusLink->SetStringContainer(Value); }
TOrvStringContainer* TOrvZelConnection::ChurchList() const { return FChurchLink->StringContainer(); }
void TOrvZelConnection::SetChurchList(TOrvStringContainer* Value) { FChurchLink->SetStringContainer(Value); }

// ---- the country table ----

void TOrvZelConnection::StartCountryTable()
{
    // Created at the first opening with this connection as owner, and kept when the database
    // closes; later openings find it and only open it again.
    if (!FCountryTable) {
        FCountryTable = new TOrvCountryTable(this);
        FCountryTable->SetConnection(this);
    }
    if (!FCountryTable->Active())
        FCountryTable->Open();
}

// ---- IKivDatabase ----

Integer TOrvZelConnection::GetDefaultCountryID() { return GetIntProp(skDefaultCountryID); }
void TOrvZelConnection::SetDefaultCountryID(Integer Value) { SetIntProp(skDefaultCountryID, Value); }
Integer TOrvZelConnection::GetMailingFromCountryID() { return GetIntProp(skMailingFromCountryID); }
void TOrvZelConnection::SetMailingFromCountryID(Integer Value) { SetIntProp(skMailingFromCountryID, Value); }
void TOrvZelConnection::GetTitles(TOrvStrings* Strings) { CopyList(FTitleList.get(), Strings); }
void TOrvZelConnection::GetSpouseTitles(TOrvStrings* Strings) { CopyList(FSpouseTitleList.get(), Strings); }
void TOrvZelConnection::GetFamilyNames(TOrvStrings* Strings) { CopyList(FLastNameList.get(), Strings); }
void TOrvZelConnection::GetSuffixes(TOrvStrings* Strings) { CopyList(FSuffixList.get(), Strings); }
void TOrvZelConnection::GetMailingCities(TOrvStrings* Strings) { CopyList(FMailingCityList.get(), Strings); }
void TOrvZelConnection::GetMailingStates(TOrvStrings* Strings) { CopyList(FMailingStateList.get(), Strings); }
// Null until StartCountryTable has created the table. The connection keeps ownership, so the
// caller must not free it.
TDataSet* TOrvZelConnection::GetCountryTable() { return FCountryTable; }

std::vector<Integer> TOrvZelConnection::GetContactIDsForCountryIDs(const std::vector<Integer>& CountryIDs)
{
    std::vector<Integer> contactIDs;
    // No countries means no contacts, found without opening the Contact table.
    if (CountryIDs.empty())
        return contactIDs;
    const auto listed = [&CountryIDs](Integer CountryID) {
        return std::find(CountryIDs.begin(), CountryIDs.end(), CountryID) != CountryIDs.end();
    };

    // The address and phone views read the countries in whatever way the
    // columns store them; they belong to the table and go with it.
    TOrvZelTable contacts(nullptr, scContact);
    contacts.SetConnection(this);
    contacts.Open();
    const Integer style = GetFieldNameStyle();
    std::vector<TSingleAddressInfo*> addresses;
    // One view for each address type from atHome to atOther. They are made once and read whichever
    // record the table stands on, so the loop below only has to move the table.
    for (int type = atHome; type <= atOther; ++type)
        addresses.push_back(new TSingleAddressInfo(&contacts, type, style));
    std::vector<TSinglePhoneInfo*> phones;
    for (int type = 0; type < PhoneTypeCount; ++type)
        phones.push_back(new TSinglePhoneInfo(&contacts, type, style));

    // Must be matched by UnlockUpdate on both ways out, which is why the loop stands in a try.
    contacts.LockUpdate();
    try {
        for (contacts.First(); !contacts.Eof(); contacts.Next()) {
            // Stops at the first match, addresses before phones. A contact whose home address and
            // phone both lie in a listed country is therefore added once, and the result follows
            // the order of the table.
            const bool uses =
                std::any_of(addresses.begin(), addresses.end(),
                            [&](const TSingleAddressInfo* Address) { return listed(Address->GetQCountryID()); }) ||
                std::any_of(phones.begin(), phones.end(),
                            [&](const TSinglePhoneInfo* Phone) { return listed(Phone->GetQCountryID()); });
            if (uses)
                contactIDs.push_back(contacts.GetQID());
        }
    } catch (...) {
        contacts.UnlockUpdate();
        throw;
    }
    contacts.UnlockUpdate();
    return contactIDs;
}

void TOrvZelConnection::UpdateCalculatedFields(const std::vector<Integer>& ContactIDs)
{
    TOrvContactTable contacts(nullptr);
    contacts.SetConnection(this);
    contacts.Open();
    // The cast holds because both calls below run the callback on contacts, which is a
    // TOrvContactTable.
    const TOrvTableCallback recalculate = [](void*, TOrvTable* Table, TField*) {
        static_cast<TOrvContactTable*>(Table)->RecalculateFields();
    };
    // An empty list stands for all contacts, not for none. A caller passing on the result of
    // GetContactIDsForCountryIDs has to test it for empty first, unless every contact is to be
    // recalculated.
    if (ContactIDs.empty())
        contacts.ForEachRecord(nullptr, WideLoadResString(&SCheckingContactData), false, recalculate, nullptr);
    else
        contacts.ForEachID(ContactIDs, nullptr, -1, false, WideLoadResString(&SCheckingContactData), recalculate, nullptr);
}

// Looks for a contact with this name and address and, if the user agrees, completes it from the
// given data. The result tells whether a match was found, whatever the user answers; ContactID
// then holds its ID.
bool TOrvZelConnection::DuplicateExists(const TNameRec& NameRec, const TAddressRec& AddressRec, Integer& ContactID)
{
    ContactID = FindContactIDByName(this, NameRec.GivenName, NameRec.SpouseGivenName, NameRec.FamilyName,
                                    NameRec.OrganizationName, false, false, AddressRec.StreetAddress, AddressRec.City,
                                    AddressRec.StateProvince, nullptr, nullptr);
    // The search reports no match as -1; callers of this method get 0 instead.
    if (ContactID == -1) {
        ContactID = 0;
        return false;
    }
    TOrvContactTable contacts(nullptr);
    contacts.SetConnection(this);
    contacts.Open();
    // Puts the table on the match, since both the name in the question and the updates below work
    // on the current record.
    contacts.ForceID(ContactID);
    const WideString question = WideFormat(WideLoadResString(&SUpdateNameAndAddress),
                                           {GetAsWideString(contacts.FieldByName(u"FullName"))});
    // No and Cancel both leave the contact unchanged, but it still counts as a duplicate.
    if (MessageBoxW(nullptr, question, Application()->Title(), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return true;
    TNameInfoHelper* names = static_cast<TNameInfoHelper*>(contacts.GetNameInfo());
    // The loop uses one index both as the field number and as the position in this array, so the
    // entries must stand in the order of the ni constants. A constant added between the first and
    // the last needs its entry at the same place.
    const WideString* nameParts[] = {&NameRec.OrganizationName, &NameRec.Title,           &NameRec.GivenName,
                                     &NameRec.MiddleName,       &NameRec.FamilyName,      &NameRec.Suffix,
                                     &NameRec.SpouseTitle,      &NameRec.SpouseGivenName, &NameRec.SpouseMiddleName,
                                     &NameRec.SpouseFamilyName};
    for (int index = niOrganizationName; index <= niSpouseFamilyName; ++index)
        names->UpdateBlankFieldWithValue(index, *nameParts[index]);
    TAddressInfo* addresses = contacts.GetAddressInfo();
    // Only the main address is completed; the contact's other addresses are not touched.
    TSingleAddressInfo* address = addresses->GetAddress(addresses->GetQMainAddressType());
    address->UpdateBlankFieldWithValue(afStreetAddress, AddressRec.StreetAddress);
    address->UpdateBlankFieldWithValue(afCity, AddressRec.City);
    address->UpdateBlankFieldWithValue(afStateProvince, AddressRec.StateProvince);
    address->UpdateBlankFieldWithValue(afPostalCode, AddressRec.PostalCode);
    // If no update has put the record into edit mode, there is nothing to post.
    if (contacts.InEditMode())
        contacts.SafePost();
    return true;
}

std::vector<Integer> TOrvZelConnection::GetNameOrder() { return {1, 2, 3, 4, 5}; }
std::vector<Integer> TOrvZelConnection::GetAddressOrder() { return {1, 2, 3, 4, 5}; }

// ---- TOrvZelDatabase ----

TOrvZelDatabase::TOrvZelDatabase(TComponent* AOwner) : TOrvZelConnection(AOwner) {}

TOrvZelDatabase::~TOrvZelDatabase()
{
    // The tables are not freed here, only released. Withdrawing the notification keeps a table
    // that lives longer from reporting its end to an object that is gone.
    for (TOrvZelTable*& table : FTables)
        if (table) {
            table->RemoveFreeNotification(this);
            table = nullptr;
        }
}

WideString TOrvZelDatabase::TableSlotName(TTableSlot Slot)
{
    // Indexed by slot, so the names must follow the order of TTableSlot. Slot is not checked and
    // has to be below TableSlotCount.
    static const char16_t* const Names[TableSlotCount] = {
        u"OrvFilteredContact", u"OrvContact", u"OrvTask", u"OrvHistory", u"OrvGift", u"OrvPicture",
        u"OrvTimeFrame", u"OrvTaskType", u"OrvTaskReason", u"OrvFamilyLevel", u"OrvFamilySide",
        u"OrvHistoryType", u"OrvHistoryResult", u"OrvLookupFavorite", u"OrvMergeFavorite", u"OrvRegion",
        u"OrvRegionLocation", u"OrvZelPhase", u"OrvLikelyToGive", u"OrvCountryTable", u"OrvAppeal", u"OrvOrg",
        u"OrvLoginProfile", u"OrvLoginProfileDesignation", u"OrvDesignation", u"OrvDonorAccount"};
    return Names[Slot];
}

const TClassInfo& TOrvZelDatabase::StaticClassInfo()
{
    static const TClassInfo Info = [] {
        TClassInfoBuilder<TOrvZelDatabase> builder(u"TOrvZelDatabase", &TOrvZelConnection::StaticClassInfo());
        // Each pair of lambdas captures its own slot by value, so the properties still reach the
        // right entry after the loop has ended.
        for (int i = 0; i < TableSlotCount; ++i) {
            const auto slot = static_cast<TTableSlot>(i);
            builder.Property(
                TableSlotName(slot), ClassTypeInfo<TOrvZelTable>(),
                [slot](const TOrvZelDatabase& Database) { return Database.Table(slot); },
                [slot](TOrvZelDatabase& Database, TOrvZelTable* Value) { Database.SetTable(slot, Value); });
        }
        return builder.Build();
    }();
    return Info;
}

void TOrvZelDatabase::SetTable(TTableSlot Slot, TOrvZelTable* Value)
{
    TOrvZelTable*& table = FTables[Slot];
    if (table == Value)
        return;
    TOrvZelTable* old = table;
    table = Value;
    // The same table may sit in several slots. If slots 0 and 1 both hold it and slot 0 is
    // cleared, slot 1 still needs the notification, so it is withdrawn only when no slot holds the
    // table. The new value is stored first so that the slot being changed does not count.
    if (old && std::find(std::begin(FTables), std::end(FTables), old) == std::end(FTables))
        old->RemoveFreeNotification(this);
    if (Value)
        Value->FreeNotification(this);
}

void TOrvZelDatabase::Notification(TComponent* AComponent, TOperation Operation)
{
    TOrvZelConnection::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Goes through all slots without stopping at a match, because one table may fill more than
    // one.
    for (TOrvZelTable*& table : FTables)
        if (table == AComponent)
            table = nullptr;
}

// ---- TZelDataChangeNotifier ----

TZelDataChangeNotifier::TZelDataChangeNotifier(TComponent* AOwner) : TOrvDataChangeNotifier(AOwner) {}

const TClassInfo& TZelDataChangeNotifier::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TZelDataChangeNotifier>(u"TZelDataChangeNotifier", &TOrvDataChangeNotifier::StaticClassInfo())
            .Property(u"Channel", TypeInfoZelChannel(), &TZelDataChangeNotifier::ZelChannel,
                      &TZelDataChangeNotifier::SetZelChannel)
            .Default(scInactive)
            .Property(u"OrvConnection", ClassTypeInfo<TOrvZelConnection>(), &TZelDataChangeNotifier::ZelConnection,
                      &TZelDataChangeNotifier::SetZelConnection)
            .Build();
    return Info;
}

TOrvZelConnection* TZelDataChangeNotifier::ZelConnection() const
{
    // Null when no connection is set or when it is of another class, so callers have to test the
    // result.
    return dynamic_cast<TOrvZelConnection*>(OrvConnection());
}
