/*
 * Connects one contact database to the tables that show it and brings its data up to the program's
 * version. Loading the form resource creates the components and binds the handlers by name; the
 * creation handler then reads the settings and opens the database. Each connection seeds the
 * lookup tables, runs the version repairs if they are due, and points the gift and picture tables
 * at the shown contact. FShownContactID carries that contact's key between the handlers.
 * FRepairing keeps the memo conversion, which closes and reopens the database, from starting the
 * repairs a second time.
 */
#include "ZelData.h"

#include "ClassRegistry.h"
#include "DBFields.h"
#include "DBLinks.h"
#include "DateUtils.h"
#include "Forms.h"
#include "IntegerText.h"
#include "OrvContactTable.h"
#include "OrvCountryTable.h"
#include "OrvDB.h"
#include "OrvFilteredContactTable.h"
#include "OrvGiftTable.h"
#include "OrvHistoryTable.h"
#include "OrvKivCountryUpdate.h"
#include "OrvLoginProfileTable.h"
#include "OrvOrgTable.h"
#include "OrvPictureTable.h"
#include "OrvQVFlashMsg.h"
#include "OrvQVNeededComps.h"
#include "OrvAccessLink.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "OrvQVVerUtils.h"
#include "OrvRegionTable.h"
#include "OrvSeededTables.h"
#include "OrvStringContainer.h"
#include "OrvSystem.h"
#include "OrvSysUtils.h"
#include "OrvTaskTable.h"
#include "OrvZelUtils.h"
#include "Variants.h"
#include "WinUser.h"
#include "ZelConnection.h"

#include <vector>

// Refers to the first module constructed, until that module is destroyed. It owns nothing, and a
// second module leaves it unchanged both when created and when destroyed.
TZelData* ZelData = nullptr;

namespace {
ORV_RESOURCESTRING(ZelData, SCheckingGiftData, "Checking Contact Gift Data...");
ORV_RESOURCESTRING(ZelData, SCheckingHistoryData, "Checking Contact History Data...");
ORV_RESOURCESTRING(ZelData, SGiftDataInconsistent,
                   "Donation summary information will be inconsistent until it is recaulculated.\r\n\r\nUnder the "
                   "\"File\" menu, click on \"Maintenance\", then \"Money Data\".");
ORV_RESOURCESTRING(ZelData, SConvertingMemoFields, "Converting memo fields...");
// The table, column and dots are appended at run time, as in "Updating Task.Notes...", so the
// trailing space is needed.
ORV_RESOURCESTRING(ZelData, SUpdatingColumn, "Updating ");

// The detail queries, for one contact key.
WideString ContactGiftSQL(Integer ContactID)
{
    // AppealDesc and OrgDesignationID are selected as blank columns so that the data set has
    // fields for them; ContactGiftAfterOpen supplies the text they show. Newest gifts come first.
    return u"SELECT Gift.*, '' AS AppealDesc, '' AS OrgDesignationID FROM Gift WHERE Gift.ContactID=" +
           IntToStr(ContactID) + u" ORDER BY GiftDate DESC";
}

WideString ContactPictureSQL(Integer ContactID)
{
    return u"SELECT * FROM Picture WHERE Picture.ContactID=" + IntToStr(ContactID);
}

void RegisterZelDataClasses()
{
    // The static is initialised once, on the first call, so creating further modules does not
    // register the classes again.
    static const bool Registered = [] {
        RegisterClasses({
            &TOrvZelDatabase::StaticClassInfo(), &TDataSource::StaticClassInfo(),
            &TOrvFilteredContactTable::StaticClassInfo(), &TOrvContactTable::StaticClassInfo(),
            &TOrvGiftTable::StaticClassInfo(), &TOrvPictureTable::StaticClassInfo(),
            &TOrvTaskTable::StaticClassInfo(), &TOrvHistoryTable::StaticClassInfo(),
            &TOrvTimeFrameTable::StaticClassInfo(), &TOrvMergeFavoriteTable::StaticClassInfo(),
            &TOrvLookupFavoriteTable::StaticClassInfo(), &TOrvFamilyLevelTable::StaticClassInfo(),
            &TOrvFamilySideTable::StaticClassInfo(), &TOrvTaskTypeTable::StaticClassInfo(),
            &TOrvTaskReasonTable::StaticClassInfo(), &TOrvHistoryResultTable::StaticClassInfo(),
            &TOrvHistoryTypeTable::StaticClassInfo(), &TOrvZelPhaseTable::StaticClassInfo(),
            &TOrvLikelyToGiveTable::StaticClassInfo(), &TOrvCountryTable::StaticClassInfo(),
            &TOrvAppealTable::StaticClassInfo(), &TOrvLoginProfileTable::StaticClassInfo(),
            &TOrvOrgTable::StaticClassInfo(), &TOrvDonorAccountTable::StaticClassInfo(),
            &TOrvLoginProfileDesignationTable::StaticClassInfo(), &TOrvDesignationTable::StaticClassInfo(),
            &TOrvRegionTable::StaticClassInfo(), &TOrvRegionLocationTable::StaticClassInfo(),
            &TOrvStringContainer::StaticClassInfo(), &TOrvAccessLink::StaticClassInfo(),
        });
        return true;
    }();
    (void)Registered;
}

void PostIfEditing(TOrvTable* Table)
{
    // A null table or one with no pending edit is left alone, so callers need no check of their
    // own. An error from Post goes on to the caller.
    if (Table != nullptr && Table->InEditMode())
        Table->Post();
}

} // namespace

TDateTime FaultyTaskStartDate() { return EncodeDate(2000, 4, 18); }

TZelData::TZelData(TComponent* AOwner) : TOrvVynDataModule(AOwner)
{
    // The classes must be registered before LoadFormResource, which creates the components from
    // the class names in the resource.
    RegisterZelDataClasses();
    SetSysInfoDBInfo(u"", true);
    // Set before the resource is loaded, so that code running during the load can already reach
    // the module through the global.
    if (ZelData == nullptr)
        ZelData = this;
    try {
        LoadFormResource(TOrvVynDataModule::StaticClassInfo());
    } catch (...) {
        // The destroy handler belongs to this class: it runs here, while the
        // module is whole, not from the base destructor.
        DoDestroy();
        // A constructor that throws never gets its destructor called, so the global has to be
        // cleared here or it would point to freed memory.
        if (ZelData == this)
            ZelData = nullptr;
        throw;
    }
}

TZelData::~TZelData()
{
    // The destroy handler and the tables' last events need the module whole:
    // a module not freed by delete gets here before either ran.
    Destroying();
    // This comes before DestroyComponents because ZelDataDestroy still uses SqlExporter and
    // ZelConnection. If the handler has already run, FRegistry is empty and it returns at once.
    DoDestroy();
    DestroyComponents();
    if (ZelData == this)
        ZelData = nullptr;
}

const TClassInfo& TZelData::StaticClassInfo()
{
    // These names are the link between the form resource and the members: a component or event
    // named in the resource finds its field or handler here. Renaming a member's string without
    // changing the resource breaks that link, and the compiler cannot notice it.
    static const TClassInfo Info =
        TClassInfoBuilder<TZelData>(u"TZelData", &TOrvVynDataModule::StaticClassInfo())
            .Field(u"ZelConnection", &TZelData::ZelConnection)
            .Field(u"DisplayContact", &TZelData::DisplayContact)
            .Field(u"Contact_DS", &TZelData::Contact_DS)
            .Field(u"Contact_Master_DS", &TZelData::Contact_Master_DS)
            .Field(u"ContactGift", &TZelData::ContactGift)
            .Field(u"Gift_DS", &TZelData::Gift_DS)
            .Field(u"ContactPicture", &TZelData::ContactPicture)
            .Field(u"Picture_DS", &TZelData::Picture_DS)
            .Field(u"Contact", &TZelData::Contact)
            .Field(u"Gift", &TZelData::Gift)
            .Field(u"Task", &TZelData::Task)
            .Field(u"History", &TZelData::History)
            .Field(u"Picture", &TZelData::Picture)
            .Field(u"TimeFrame", &TZelData::TimeFrame)
            .Field(u"MergeFavorite", &TZelData::MergeFavorite)
            .Field(u"LookupFavorite", &TZelData::LookupFavorite)
            .Field(u"FamilyLevel", &TZelData::FamilyLevel)
            .Field(u"FamilySide", &TZelData::FamilySide)
            .Field(u"TaskType", &TZelData::TaskType)
            .Field(u"TaskReason", &TZelData::TaskReason)
            .Field(u"HistoryResult", &TZelData::HistoryResult)
            .Field(u"HistoryType", &TZelData::HistoryType)
            .Field(u"ZelPhase", &TZelData::ZelPhase)
            .Field(u"LikelyToGive", &TZelData::LikelyToGive)
            .Field(u"Country", &TZelData::Country)
            .Field(u"Appeal", &TZelData::Appeal)
            .Field(u"LoginProfile", &TZelData::LoginProfile)
            .Field(u"Organization", &TZelData::Organization)
            .Field(u"DonorAccount", &TZelData::DonorAccount)
            .Field(u"LoginProfileDesignation", &TZelData::LoginProfileDesignation)
            .Field(u"Designation", &TZelData::Designation)
            .Field(u"Region", &TZelData::Region)
            .Field(u"RegionLocation", &TZelData::RegionLocation)
            .Field(u"UserStatus", &TZelData::UserStatus)
            .Field(u"Church", &TZelData::Church)
            .Field(u"SqlExporter", &TZelData::SqlExporter)
            .Method(u"ZelDataCreate", &TZelData::ZelDataCreate)
            .Method(u"ZelDataDestroy", &TZelData::ZelDataDestroy)
            .Method(u"ZelConnectionAfterConnect", &TZelData::ZelConnectionAfterConnect)
            .Method(u"ZelConnectionAfterDisconnect", &TZelData::ZelConnectionAfterDisconnect)
            .Method(u"PostDetails", &TZelData::PostDetails)
            .Method(u"PostContact", &TZelData::PostContact)
            .Method(u"SQLExporterBeforeQuery", &TZelData::SQLExporterBeforeQuery)
            .Method(u"ContactGiftAfterOpen", &TZelData::ContactGiftAfterOpen)
            .Method(u"ContactDetailNewRecord", &TZelData::ContactDetailNewRecord)
            .Method(u"ContactMasterDataChange", &TZelData::ContactMasterDataChange)
            .Build();
    return Info;
}

// ---- creation and end ----

void TZelData::ZelDataCreate(TObject*)
{
    // The detail tables start out on no contact; the connection's opening
    // opens them, and the shown contact's rows follow from there.
    ContactGift->SetCommandText(ContactGiftSQL(0));
    ContactPicture->SetCommandText(ContactPictureSQL(0));
    // Kept only once open: the destroy handler of a module whose creation
    // failed here must not try the key again.
    auto Registry = std::make_unique<TOrvRegistryQV>();
    Registry->GotoKey(WideString(ZelDataRegistryKey), true);
    FRegistry = std::move(Registry);
    SqlExporter->LoadFromReg(FRegistry.get());
    // A database that cannot be opened is reported and the program starts
    // without one: otherwise a damaged last database, opened again at every
    // start, would keep the program from ever starting.
    try {
        // A first command-line argument is passed along as the database to open; without one an
        // empty name is passed with the saved settings.
        ZelConnection->LoadFromReg(FRegistry.get(), WideParamCount() >= 1 ? WideParamStr(1) : WideString());
    } catch (...) {
        Application()->HandleException(this);
    }
}

void TZelData::ZelDataDestroy(TObject*)
{
    // An empty FRegistry means that creation did not get as far as opening the key, or that the
    // settings were already saved. In both cases there is nothing to write.
    if (!FRegistry)
        return;
    FRegistry->GotoKey(WideString(ZelDataRegistryKey), true);
    SqlExporter->SaveToReg(FRegistry.get());
    ZelConnection->SaveToReg(FRegistry.get());
    // Releasing the registry also marks the saving as done, so a second call does nothing.
    FRegistry.reset();
}

// ---- pending edits ----

void TZelData::PostDetails(TDataSet*)
{
    // Both detail tables are posted whichever one raised the event. The argument is unused, which
    // is why SQLExporterBeforeQuery can pass null.
    PostIfEditing(ContactGift);
    PostIfEditing(ContactPicture);
}

void TZelData::PostContact(TDataSet*) { PostIfEditing(DisplayContact); }

void TZelData::SQLExporterBeforeQuery(TObject*)
{
    // The exporter's query reads the database, where edits still pending in the tables would be
    // absent, so they are posted first.
    PostDetails(nullptr);
    PostContact(nullptr);
}

// ---- the shown contact ----

void TZelData::ContactMasterDataChange(TObject*, TField* Field)
{
    // A field edited in the shown contact does not change which contact it is.
    if (Field == nullptr && (ComponentState() & csDestroying) == 0)
        FollowShownContact();
}

void TZelData::FollowShownContact()
{
    // No open table, no rows, or a contact still being inserted all count as 0, the key for no
    // contact. The details then stay empty until the new contact is saved.
    const Integer shown =
        DisplayContact->Active() && !DisplayContact->IsEmpty() && DisplayContact->State() != dsInsert
            ? DisplayContact->GetQID()
            : 0;
    // The key alone does not settle it. After connecting, both keys may be 0 while the gift table
    // is still closed, and the tables must then be opened. With the same key and the table open on
    // a live connection, there is nothing to do, which spares a query for each repeated event.
    if (shown == FShownContactID && ContactGift->Active() == ZelConnection->Connected())
        return;
    // Stored before the tables reopen, since ContactDetailNewRecord gives this key to new rows.
    FShownContactID = shown;
    if (!ZelConnection->Connected())
        return;
    for (auto [table, sql] : {std::pair<TOrvTable*, WideString>{ContactGift, ContactGiftSQL(shown)},
                              std::pair<TOrvTable*, WideString>{ContactPicture, ContactPictureSQL(shown)}}) {
        // A pending edit of the previous contact's row is posted first.
        PostIfEditing(table);
        // The new query takes effect on opening, so the order is close, replace the text, open.
        table->Close();
        table->SetCommandText(sql);
        table->Open();
    }
}

void TZelData::ContactGiftAfterOpen(TDataSet* DataSet)
{
    // Every change of contact closes and reopens the gift table, so the handlers are attached to
    // the fields found after each opening. They ignore the field's own blank value and build the
    // text from the gift table's current record.
    DataSet->FieldByName(u"AppealDesc")->OnGetText = [this](TField*, WideString& Text, bool) {
        Text = GetAppealText();
    };
    DataSet->FieldByName(u"OrgDesignationID")->OnGetText = [this](TField*, WideString& Text, bool) {
        Text = GetOrgDesigText();
    };
}

void TZelData::ContactDetailNewRecord(TDataSet* DataSet)
{
    // Without the key a new gift or picture would belong to no contact and would drop out of the
    // detail query, which selects by ContactID.
    DataSet->FieldByName(u"ContactID")->SetAsInteger(FShownContactID);
}

WideString TZelData::GetAppealText()
{
    WideString text;
    // An appeal key of 0 means that the gift answers no appeal, so neither a description nor an
    // amount is shown.
    if (const Integer appealID = ContactGift->GetQAppealID(); appealID != 0) {
        text = VarToWideStr(Appeal->Lookup(u"AppealID", Variant(appealID), u"Description"));
        const Currency appealAmount = ContactGift->GetQAppealAmount();
        // The appeal's share is shown only when the gift is larger. A gift of 100 with 60 for the
        // appeal "Roof" shows the formatted 60 in parentheses and then "Roof"; a gift of 60 shows
        // just "Roof".
        if (ContactGift->GetQAmount() > appealAmount)
            text = u"(" + OrvZelCurrToStr(appealAmount) + u") " + text;
    }
    // The mark goes in front of whatever was built above: "P: Roof" with an appeal, a bare "P"
    // without one.
    if (ContactGift->GetQPersonallyReceived())
        text = text.empty() ? WideString(u"P") : u"P: " + text;
    return text;
}

WideString TZelData::GetOrgDesigText()
{
    // A designation that is not found, or has no OrgDesignationID, gives Null, which is shown as
    // empty text.
    const Variant found =
        Designation->Lookup(u"DesignationID", Variant(ContactGift->GetQDesignationID()), u"OrgDesignationID");
    return found.IsNull() ? WideString() : VarToWideStr(found);
}

// ---- after opening and closing ----

void TZelData::ZelConnectionAfterConnect(TObject*)
{
    SetSysInfoDBInfo(ZelConnection->MdbFileName(), false);
    // Task types refer to history types, so those come first.
    HistoryType->InitLookupTable();
    TaskType->InitLookupTable();
    HistoryResult->InitLookupTable();
    TimeFrame->InitLookupTable();
    ZelPhase->InitLookupTable();
    LikelyToGive->InitLookupTable();
    FamilyLevel->InitLookupTable();
    FamilySide->InitLookupTable();
    // The memo conversion reopens the database from inside the repairs; that
    // opening only seeds, and the outer run finishes the work.
    if (!FRepairing)
        RunVersionRepairs();
    // Follows the repairs so that the details show the repaired data. If the memo conversion
    // reopened the database, the inner opening has already done this, and the call returns early
    // unless the contact has changed.
    FollowShownContact();
}

void TZelData::ZelConnectionAfterDisconnect(TObject*)
{
    SetSysInfoDBInfo(u"", false);
    // The key belongs to the database just closed; in the next one the same number may be another
    // contact.
    FShownContactID = 0;
}

void TZelData::RunVersionRepairs()
{
    const TFullVersion program = GetFullVer(GetExeFileName());
    const auto stored = static_cast<TFullVersion>(ZelConnection->GetInt64Prop(skCountryUpdateVersion));
    // The test is for equality, so a database last stamped by a newer program also goes on: it
    // gets this program's country data, passes the version checks below untouched, and is stamped
    // with the lower version.
    if (stored == program)
        return;
    FRepairing = true;
    try {
        // A stored version of 0 skips all the repairs, and only the stamp is written.
        if (stored != 0) {
            UpdateCountryInfoFromResource(Country, ZelConnection);
            if (stored < EncodeFullVer(1, 6, 58, 0))
                UpdateAllContactGiftData();
            if (stored < EncodeFullVer(1, 6, 57, 0)) {
                ClearFaultyTaskStartDates();
                // Last of the repairs, because it closes and reopens the database under the tables
                // the others work with.
                TryConvertingMemoFieldsAgain(ZelConnection);
            }
        }
        // Written only after the repairs return. An exception before this line leaves the old
        // stamp, and the whole set runs again at the next opening, so each repair must stand being
        // repeated. A stop during the gift recalculation does not count as one:
        // UpdateAllContactGiftData catches it and the stamp is still written.
        ZelConnection->SetInt64Prop(skCountryUpdateVersion, static_cast<Int64>(program));
    } catch (const EAbort&) {
        // Stopped by the user: tried again at the next opening.
    } catch (const Exception& e) {
        // The error is shown but not passed on, so the database stays open and usable without the
        // repair.
        Application()->ShowException(e);
    }
    FRepairing = false;
}

// The task editors before 1.6.57 saved 18 April 2000 as the start of a task
// that had none. A task counts as theirs when its start is exactly that day
// (no time of day), its due date is 1 January 2001 or later, and it was last
// saved in 2001 or later: those versions did not exist before, so a task
// last saved earlier carries a start date its user chose.
void TZelData::ClearFaultyTaskStartDates()
{
    const WideString since2001 = ZelConnection->DateToSQL(EncodeDate(2001, 1, 1));
    // The keys are collected first and the query is closed at the end of the block, because
    // clearing StartDate takes a task out of the very set being read.
    std::vector<Integer> ids;
    {
        TADODataSet keys(nullptr);
        keys.SetConnection(ZelConnection);
        // For example, a task due 5 March 2001 and last saved in February 2001 is picked; the same
        // task last saved in December 2000 is not. Cleared tasks no longer match, so a repeated
        // run takes up only those left over.
        keys.SetCommandText(u"SELECT TaskID FROM Task WHERE StartDate = " +
                            ZelConnection->DateToSQL(FaultyTaskStartDate()) + u" AND WhenDate >= " + since2001 +
                            u" AND LastEdit >= " + since2001);
        keys.Open();
        for (; !keys.Eof(); keys.Next())
            ids.push_back(keys.Fields()[0]->AsInteger());
    }
    if (ids.empty())
        return;
    Task->LockUpdate();
    try {
        TField* startDate = Task->FieldByName(u"StartDate");
        for (Integer id : ids) {
            Task->ForceID(id);
            Task->Edit();
            // Clear stores Null, the value for a task with no start, rather than a zero date.
            startDate->Clear();
            Task->SafePost();
        }
    } catch (...) {
        // The update lock must be released on the error path too, or the task table would stay
        // locked after the exception has been reported.
        Task->UnlockUpdate();
        throw;
    }
    Task->UnlockUpdate();
}

// ---- recalculations ----

namespace {

// Holds the known-until gift date for the life of the scope.
class TKnownUntilLock {
public:
    // The connection is not owned and must outlive the lock. The destructor releases the date on
    // every way out of the scope, including a stop by the user.
    explicit TKnownUntilLock(TOrvZelConnection* Connection) : FConnection(Connection)
    {
        FConnection->Lock_KnownUntilGiftDate();
    }
    ~TKnownUntilLock() { FConnection->Unlock_KnownUntilGiftDate(); }
    // A copy would unlock the date a second time, so copying is ruled out.
    TKnownUntilLock(const TKnownUntilLock&) = delete;
    TKnownUntilLock& operator=(const TKnownUntilLock&) = delete;

private:
    TOrvZelConnection* FConnection;
};

void RecalculateGiftData(void*, TOrvTable* Table, TField*)
{
    // The cast is unchecked: this callback may only be handed to a walk over a TOrvContactTable,
    // as both callers do with Contact.
    auto* contacts = static_cast<TOrvContactTable*>(Table);
    contacts->SetContactGiftData();
    contacts->SafePostRecord();
}

} // namespace

void TZelData::UpdateAllContactGiftData()
{
    TKnownUntilLock lock(ZelConnection);
    try {
        Contact->ForEachRecord(nullptr, WideLoadResString(&SCheckingGiftData), true, RecalculateGiftData, nullptr);
    } catch (const EAbort&) {
        // A stop leaves some contacts recalculated and others not, so the user is told how to
        // finish. The exception ends here, and the repairs that called this carry on.
        MessageBoxW(nullptr, WideLoadResString(&SGiftDataInconsistent), Application()->Title(), MB_OK | MB_ICONWARNING);
    }
}

void TZelData::UpdateOutOfDateAverages()
{
    // Taken before the contacts are chosen, so that the date that selects them is also the one
    // held while they are recalculated.
    TKnownUntilLock lock(ZelConnection);
    std::vector<Integer> ids;
    // Only contacts whose average ends before the known-until date are redone. With that date at 1
    // March, one ending on 28 February is picked and one ending on 1 March is not. A stop by the
    // user is not caught here and reaches the caller.
    CountContactsIDs(ZelConnection, u"LastDateInAve < " + DateToSQL(ZelConnection->GetKnownUntilGiftDate()), u"",
                     ids);
    Contact->ForEachID(ids, nullptr, -1, false, WideLoadResString(&SCheckingGiftData), RecalculateGiftData, nullptr);
}

void TZelData::UpdateContactHistoryData()
{
    // Unlike the gift recalculation, this takes no known-until lock and leaves a stop by the user
    // to the caller.
    Contact->ForEachRecord(
        nullptr, WideLoadResString(&SCheckingHistoryData), false,
        [](void*, TOrvTable* Table, TField*) { SetContactHistoryData(static_cast<TOrvCoreContactTable*>(Table)); },
        nullptr);
}

// ---- settings and SQL ----

WideString TZelData::DateToSQL(TDateTime Day) const { return ZelConnection->DateToSQL(Day); }

WideString TZelData::DateTimeToSQL(TDateTime DateTime) const { return ZelConnection->DateTimeToSQL(DateTime); }

void TZelData::SaveDefaultExportFields(const WideString& Text)
{
    // Kept as a property through the connection, like the version stamp, and not under the
    // registry key that holds the program's settings.
    ZelConnection->SetStrProp(skDefaultExportFields, Text);
}

// ---- memo conversion ----

namespace {

// Both names go into the SQL text as they are, without brackets or quotes, so they must be plain
// identifiers.
struct TMemoColumn {
    const char16_t* Table;
    const char16_t* Column;
};

// Every column that must hold "" rather than Null, in the order converted.
constexpr TMemoColumn MemoColumns[] = {
    {u"Contact", u"MailingAddressBlock"}, {u"Contact", u"Phone"}, {u"Contact", u"Email"},
    {u"Contact", u"MailingAddress"}, {u"Contact", u"HomeAddress"}, {u"Contact", u"HomeAddressBlock"},
    {u"Contact", u"BusinessAddress"}, {u"Contact", u"BusinessAddressBlock"}, {u"Contact", u"OtherAddress"},
    {u"Contact", u"OtherAddressBlock"}, {u"Contact", u"HomePhone"}, {u"Contact", u"HomePhone2"},
    {u"Contact", u"HomeFax"}, {u"Contact", u"BusinessPhone"}, {u"Contact", u"BusinessPhone2"},
    {u"Contact", u"BusinessFax"}, {u"Contact", u"CompanyMainPhone"}, {u"Contact", u"AssistantPhone"},
    {u"Contact", u"OtherPhone"}, {u"Contact", u"OtherFax"}, {u"Contact", u"CarPhone"},
    {u"Contact", u"MobilePhone"}, {u"Contact", u"PagerNumber"}, {u"Contact", u"CallbackPhone"},
    {u"Contact", u"ISDNPhone"}, {u"Contact", u"PrimaryPhone"}, {u"Contact", u"RadioPhone"},
    {u"Contact", u"TelexPhone"}, {u"Contact", u"TTYTDDPhone"}, {u"Contact", u"Email1"}, {u"Contact", u"Email2"},
    {u"Contact", u"Email3"}, {u"Contact", u"BusinessHomePage"}, {u"Contact", u"PersonalHomePage"},
    {u"Contact", u"ComputerNetworkName"}, {u"Contact", u"FTPSite"}, {u"Contact", u"InternetFreeBusyAddress"},
    {u"Contact", u"NetMeetingAlias"}, {u"Contact", u"NetMeetingServer"}, {u"Contact", u"UserCertificate"},
    {u"Contact", u"Profession"}, {u"Contact", u"ManagerName"}, {u"Contact", u"AssistantName"},
    {u"Contact", u"Department"}, {u"Contact", u"JobTitle"}, {u"Contact", u"OfficeLocation"},
    {u"Contact", u"ReferredByList"}, {u"Contact", u"ReferredBy"}, {u"Contact", u"Notes"},
    {u"Contact", u"Children"}, {u"Contact", u"Hobby"}, {u"Contact", u"NickName"}, {u"Contact", u"Categories"},
    {u"Contact", u"User1"}, {u"Contact", u"User2"}, {u"Contact", u"User3"}, {u"Contact", u"User4"},
    {u"Contact", u"SpouseCompanyName"}, {u"Contact", u"SpouseProfession"}, {u"Contact", u"SpouseHobby"},
    {u"Contact", u"SpouseNickName"}, {u"Contact", u"OrgAccountIDs"}, {u"Contact", u"RejectedDuplicateContactIDs"},
    {u"Contact", u"PhoneCountryIDs"}, {u"History", u"Notes"}, {u"Task", u"Notes"}, {u"Task", u"Categories"},
    {u"LookupFavorite", u"LookupOrder"},
};

// One flag for the whole process, not one per database. It turns away a conversion asked for while
// another is running, including during the reopening at its end.
bool GConvertingMemoFields = false;

void ConvertMemoColumns(TOrvMdbConnection& Connection)
{
    Connection.Open();
    Connection.CompactDB();
    // Held by a unique_ptr so that the message also disappears if a statement fails.
    std::unique_ptr<TOrvFlashForm> flash(FlashMessage(WideLoadResString(&SConvertingMemoFields)));
    for (const TMemoColumn& c : MemoColumns) {
        const WideString table = c.Table;
        const WideString column = c.Column;
        UpdateFlash(flash.get(), WideLoadResString(&SUpdatingColumn) + table + u"." + column + u"...");
        // The Nulls must go before the next statement, which forbids them in the column. For
        // Task.Notes this reads UPDATE Task SET Notes = '' WHERE Notes IS NULL.
        Connection.Execute(Format(u"UPDATE %s SET %s = '' WHERE %s IS NULL", {table, column, column}));
        Connection.Execute(
            Format(u"ALTER TABLE %s ALTER COLUMN %s  MEMO WITH COMPRESSION NOT NULL DEFAULT \"\"", {table, column}));
    }
    flash.reset();
    // Altering columns leaves unused space in the database file, which compacting recovers.
    Connection.CompactDB();
}

} // namespace

void TryConvertingMemoFieldsAgain(TOrvZelConnection* Database)
{
    if (GConvertingMemoFields)
        return;
    // Flash messages show even under the splash window: the conversion takes
    // long enough for the user to need to know why.
    struct TRunState {
        // The member initialiser runs before the constructor body, so this keeps the setting as it
        // was before the body changes it.
        bool Suppressed = SuppressFlashMessages();
        TRunState()
        {
            GConvertingMemoFields = true;
            SetSuppressFlashMessages(false);
        }
        ~TRunState()
        {
            SetSuppressFlashMessages(Suppressed);
            GConvertingMemoFields = false;
        }
    } runState;
    // Taken while the database is still open, since reopen needs the name on both the normal and
    // the error path.
    const WideString fileName = Database->MdbFileName();
    const auto reopen = [&] {
        Database->SetMdbFileName(fileName);
        Database->Open();
    };
    try {
        // Declared inside the try block so that it is destroyed, and its hold on the file ended,
        // before either call to reopen.
        TOrvMdbConnection second(nullptr);
        second.SetLoginPrompt(false);
        second.SetPassword(Database->Password());
        second.SetMdbFileName(fileName);
        // Compacting needs the file to itself, so the main connection is closed before the second
        // one opens. The password was copied above, and with the login prompt off the user is not
        // asked for it.
        Database->Close();
        ConvertMemoColumns(second);
    } catch (...) {
        // The program gets its database back even when the conversion failed; the original error
        // then goes on to the caller. If reopening fails as well, that newer error is the one
        // passed on.
        reopen();
        throw;
    }
    reopen();
}
