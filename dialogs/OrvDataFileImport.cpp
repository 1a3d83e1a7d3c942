/*
 * Turns a file of donors and gifts into database changes in steps. Analyze splits the text into
 * sections, settles the organisation and login profile, then converts the rows into Addresses and
 * Gifts under those IDs. The scan methods compare these arrays with the database and fill
 * PeopleToAdd and GiftMatch, which the sync methods then work from. Whatever is still listed there
 * afterwards holds back the last-sync dates and the success message, so each scan has to run
 * before its sync.
 */
#include "OrvDataFileImport.h"

#include "AdoRecordset.h"
#include "Clock.h"
#include "Format.h"
#include "OrvCSV.h"
#include "OrvContactTable.h"
#include "OrvDB.h"
#include "OrvLoginProfileTable.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvWebDownload.h"
#include "OrvZelUtils.h"
#include "SysUtils.h"
#include "ZelConnection.h"

#include <algorithm>
#include <set>

ORV_RESOURCESTRING(OrvDataFileImport, SAddressSectionInvalid, "Internal Error: Address Section is invalid.");
ORV_RESOURCESTRING(OrvDataFileImport, SGiftSectionInvalid, "Internal Error: Gift Section is invalid.");
ORV_RESOURCESTRING(OrvDataFileImport, SParsingFile, "Analyzing data...  (Parsing File)");
ORV_RESOURCESTRING(OrvDataFileImport, SLookingForDesignations, "Analyzing data...  (Looking for designations)");
ORV_RESOURCESTRING(OrvDataFileImport, SDeterminingOrganization, "Analyzing data...  (Determining organization)");
ORV_RESOURCESTRING(OrvDataFileImport, SDeterminingLoginProfile, "Analyzing data...  (Determining login profile)");
ORV_RESOURCESTRING(OrvDataFileImport, SProcessingAddressData, "Analyzing data...  (Processing address data)");
ORV_RESOURCESTRING(OrvDataFileImport, SProcessingGiftData, "Analyzing data...  (Processing gift data)");
ORV_RESOURCESTRING(OrvDataFileImport, SAnalyzingGiftData, "Analyzing data...  (Analyzing gift data)");
ORV_RESOURCESTRING(OrvDataFileImport, SCheckingNewAccounts, "Analyzing data...  (Checking new accounts)");
// The placeholder takes the whole list of changes. Each entry brings its own line break and
// indent, so none stands between the colon and the placeholder.
ORV_RESOURCESTRING(OrvDataFileImport, SConfirmRows,
                   "This data file will make these changes to your database:%s\r\n\r\nWould you like to continue?");
ORV_RESOURCESTRING(OrvDataFileImport, SCreateOrganization, "add the organization \"%s\"");
// Filled in order: the stored name first, then the name from the file.
ORV_RESOURCESTRING(OrvDataFileImport, SUpdateOrganization, "rename the organization \"%s\" to \"%s\"");
ORV_RESOURCESTRING(OrvDataFileImport, SCreateLogin, "add the login \"%s\"");
ORV_RESOURCESTRING(OrvDataFileImport, SMoveLogin, "move the login \"%s\" to another organization");
ORV_RESOURCESTRING(OrvDataFileImport, SCongratulationsWith,
                   "Congratulations!  You have successfully synchronized %s information with %s.");
ORV_RESOURCESTRING(OrvDataFileImport, SCongratulations,
                   "Congratulations!  You have successfully synchronized %s information.");
ORV_RESOURCESTRING(OrvDataFileImport, SNotAllSynchronized,
                   "Not all items were synchronized.  You may try again later.");
ORV_RESOURCESTRING(OrvDataFileImport, SKindAddressAndGift, "Address and Gift");
ORV_RESOURCESTRING(OrvDataFileImport, SKindGift, "Gift");
ORV_RESOURCESTRING(OrvDataFileImport, SKindAddress, "Address");

namespace {

// Both column lists are in upper case because HasColumns compares them with upper-cased names from
// the file.
const char16_t* const GiftColumns[] = {u"PEOPLE_ID",   u"ACCT_NAME",   u"DISPLAY_DATE", u"AMOUNT",
                                       u"DONATION_ID", u"DESIGNATION", u"MOTIVATION"};
const char16_t* const AddressColumns[] = {
    u"PEOPLE_ID",     u"ACCT_NAME",    u"ADDR1",      u"ADDR2",          u"ADDR3",         u"ADDR4",
    u"CITY",          u"STATE",        u"ZIP",        u"ADDR_CHANGED",   u"PHONE",         u"PHONE_CHANGED",
    u"COUNTRY",       u"CNTRY_DESCR",  u"PERSON_TYPE", u"LAST_NAME_ORG", u"FIRST_NAME",    u"MIDDLE_NAME",
    u"TITLE",         u"SUFFIX",       u"SP_LAST_NAME", u"SP_FIRST_NAME", u"SP_MIDDLE_NAME", u"SP_TITLE",
    u"SP_SUFFIX"};

// Collects the upper-cased names of the line in a set and looks up each required column there.
// Order, letter case and repeats therefore do not matter, and extra columns are accepted; one
// missing column is enough to fail.
template <std::size_t N> bool HasColumns(const WideString& ColumnLine, const char16_t* const (&Columns)[N])
{
    TOrvStringList names;
    names.SetCommaText(ColumnLine);
    std::set<WideString> present;
    for (int i = 0; i < names.Count(); ++i)
        present.insert(Orv_WideUpperCase(names.Strings(i)));
    return std::all_of(std::begin(Columns), std::end(Columns),
                       [&](const char16_t* column) { return present.count(column) != 0; });
}

// The named section from the line after its header; without a header, the
// file's own first lines when they pass the column test (a bare CSV).
void TakeColumnSection(TOrvStrings* Lines, const WideString& Name, bool (*ValidColumns)(const WideString&),
                       TOrvStrings* Section, const WideString& InvalidMessage)
{
    // A missing header is no error: for a bare gift CSV the "DONORS" call finds neither a header
    // nor the address columns and leaves Section empty. A header that is the last line of the file
    // also gives an empty section.
    Section->Clear();
    const int header = GetSection(Lines, Name);
    if (header >= 0) {
        if (header + 1 < Lines->Count())
            GrabSection(Lines, header + 1, Section);
    } else if (Lines->Count() > 0 && ValidColumns(Lines->Strings(0))) {
        GrabSection(Lines, 0, Section);
    }
    // Only a section found by its header can fail here, since the bare CSV passed the same test
    // before it was taken. A header promises the section, so wrong columns below it raise an error
    // instead of being ignored.
    if (Section->Count() >= 1 && !ValidColumns(Section->Strings(0)))
        throw EOrvInternalError(InvalidMessage);
}

struct TProfileRow {
    // In OrganizationID, 0 stands for a null column; the search passes in
    // DetermineOrganizationAndProfile rely on that.
    Integer ID = 0;
    Integer OrganizationID = 0;
    WideString Login;
};

// Copies the table into memory in ID order. When several profiles carry the same login, the search
// therefore meets the lowest ID first and gives the same answer on every run.
std::vector<TProfileRow> ReadProfiles(TOrvZelDatabase* Database)
{
    std::vector<TProfileRow> profiles;
    TAdoRecordset rows;
    rows.Open(Database->CheckEngine(), u"SELECT LoginProfileID, OrganizationID, Login FROM LoginProfile ORDER BY LoginProfileID",
              cmdText);
    for (; !rows.Eof(); rows.MoveNext())
        profiles.push_back({rows.Value(0).AsInteger(), rows.Value(1).IsNull() ? 0 : rows.Value(1).AsInteger(),
                            VarToWideStr(rows.Value(2))});
    return profiles;
}

// Returns the first column of the first row, or 0 when the query yields no row.
int CountRows(TOrvZelDatabase* Database, const WideString& Sql)
{
    TAdoRecordset rows;
    rows.Open(Database->CheckEngine(), Sql, cmdText);
    return rows.Eof() ? 0 : rows.Value(0).AsInteger();
}

} // namespace

bool IsSectionHeader(const WideString& Line)
{
    // The length is tested first because front and back need a non-empty string. A bare "[]"
    // counts as a header.
    const WideString trimmed = Trim(Line);
    return trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']';
}

int GetSection(TOrvStrings* Lines, const WideString& Name)
{
    // The whole trimmed line has to equal the bracketed name: for "GIFTS" a line "  [gifts] "
    // matches, but "[ GIFTS ]" does not, although IsSectionHeader accepts it as the end of the
    // section before.
    const WideString header = Orv_WideUpperCase(u"[" + Name + u"]");
    for (int i = 0; i < Lines->Count(); ++i)
        if (Orv_WideUpperCase(Trim(Lines->Strings(i))) == header)
            return i;
    return -1;
}

void GrabSection(TOrvStrings* Lines, int Start, TOrvStrings* Section)
{
    Section->Clear();
    if (Start < 0 || Start >= Lines->Count())
        return;
    // The start line is taken without the header test because the organisation section starts at
    // its own header; with the test, it would end before its first line.
    Section->Add(Lines->Strings(Start));
    for (int i = Start + 1; i < Lines->Count() && !IsSectionHeader(Lines->Strings(i)); ++i)
        Section->Add(Lines->Strings(i));
}

bool ValidGiftSectionFields(const WideString& ColumnLine) { return HasColumns(ColumnLine, GiftColumns); }
bool ValidAddrSectionFields(const WideString& ColumnLine) { return HasColumns(ColumnLine, AddressColumns); }

void ReadDataFileSections(TOrvStrings* Lines, TDataFileSections& Sections)
{
    // Donors and gifts start below their header, at the column line, while the organisation keeps
    // its header because it is later read as INI text under that section name. An exception from
    // any of these checks reaches Analyze before the database is touched.
    TakeColumnSection(Lines, u"DONORS", ValidAddrSectionFields, &Sections.Donors,
                      WideLoadResString(&SAddressSectionInvalid));
    TakeColumnSection(Lines, u"GIFTS", ValidGiftSectionFields, &Sections.Gifts, WideLoadResString(&SGiftSectionInvalid));
    Sections.Organization.Clear();
    const int organization = GetSection(Lines, u"ORGANIZATION");
    if (organization >= 0) {
        GrabSection(Lines, organization, &Sections.Organization);
        CheckIniDownloadForError(&Sections.Organization, u"ORGANIZATION", u"Code");
    }
}

// The empty result for neither kind is what Synchronise takes as "nothing was imported".
WideString ImportKindText(bool HasDonors, bool HasGifts)
{
    if (HasDonors && HasGifts)
        return WideLoadResString(&SKindAddressAndGift);
    if (HasGifts)
        return WideLoadResString(&SKindGift);
    return HasDonors ? WideLoadResString(&SKindAddress) : WideString();
}

TDataFileImport::TDataFileImport(TOrvZelDatabase* Database) : FDatabase(Database)
{
    ForceAssigned(Database, u"Database");
    // Sorting has to be on for dupIgnore to drop repeats and for Find to work, so both are set
    // before the first Add. The order also decides which designation names a new login.
    FDesignations.SetSorted(true);
    FDesignations.SetDuplicates(dupIgnore);
}

void TDataFileImport::Reset()
{
    // Clearing the name along with the results keeps Analyze from taking a half-finished analysis
    // for a complete one.
    FFileName.clear();
    FSections.Organization.Clear();
    FSections.Donors.Clear();
    FSections.Gifts.Clear();
    FIni.reset();
    FDesignations.Clear();
    Addresses.clear();
    Gifts.clear();
    PeopleToAdd.clear();
    GiftMatch = {};
    FOrganizationID = FLoginProfileID = 0;
    FFirstGiftDate = FLastGiftDate = 0;
    FGiftTotal = Currency();
    FNewAccounts = 0;
}

WideString TDataFileImport::BannerUrl() const
{
    return FIni ? FIni->ReadString(u"ORGANIZATION", u"BannerAdUrl-468x60", {}) : WideString();
}

WideString TDataFileImport::LogoUrl() const { return FIni ? ReadOrgWebLogoJPEG(*FIni) : WideString(); }

void TDataFileImport::Analyze(const WideString& FileName, const TConfirmImportRows& Confirm,
                              TWebMatchFeedback& Feedback)
{
    // FFileName is assigned in the last line of this method. After an exception or a declined
    // question it is still empty, so the same file can be analysed again.
    if (!FFileName.empty() && FFileName == FileName)
        return;
    Reset();

    Feedback.ShowStatus(WideLoadResString(&SParsingFile));
    TOrvStringList lines;
    lines.LoadFromFile(FileName);
    ReadDataFileSections(&lines, FSections);
    // Whether FIni exists decides how the organisation is determined: from the section when it
    // does, from the gifts' designations when it does not.
    if (FSections.Organization.Count() > 0)
        FIni = std::make_unique<TOrvIniText>(&FSections.Organization);

    // Designations are gathered ahead of the full gift conversion because they may be the only
    // clue to the organisation, whose ID that conversion needs.
    if (HasGifts()) {
        Feedback.ShowStatus(WideLoadResString(&SLookingForDesignations));
        TOrvCSVTable table(nullptr);
        table.LoadFromStrings(&FSections.Gifts);
        TField* designation = table.FieldByName(u"DESIGNATION");
        for (table.First(); !table.Eof(); table.Next())
            FDesignations.Add(CleanOrgID(GetAsWideString(designation)));
    }

    Feedback.ShowStatus(WideLoadResString(&SDeterminingOrganization));
    // Has to come before both conversions, which take FOrganizationID and, for gifts,
    // FLoginProfileID.
    DetermineOrganizationAndProfile(Confirm);

    if (HasDonors()) {
        Feedback.ShowStatus(WideLoadResString(&SProcessingAddressData));
        ConvertRawAddressTextToAddressArray(&FSections.Donors, Addresses, FDatabase, FOrganizationID);
    }
    if (HasGifts()) {
        Feedback.ShowStatus(WideLoadResString(&SProcessingGiftData));
        ConvertRawGiftTextToGiftArray(
            &FSections.Gifts, Gifts, FOrganizationID,
            ForceDatabaseTable<TOrvLoginProfileDesignationTable>(FDatabase, TOrvZelDatabase::tsLoginProfileDesignation),
            ForceDatabaseTable<TOrvDesignationTable>(FDatabase, TOrvZelDatabase::tsDesignation), FLoginProfileID);
        Feedback.ShowStatus(WideLoadResString(&SAnalyzingGiftData));
        for (const TOrgGift& gift : Gifts) {
            // Zero means "no date yet"; without that test no real date would be below it and the
            // first date would stay 0. Gifts dated 45010, 45003 and 45020 give 45003 as the first
            // date and 45020 as the last.
            if (FFirstGiftDate == 0 || gift.GiftDate < FFirstGiftDate)
                FFirstGiftDate = gift.GiftDate;
            FLastGiftDate = std::max(FLastGiftDate, gift.GiftDate);
            FGiftTotal += gift.Amount;
        }
    }

    Feedback.ShowStatus(WideLoadResString(&SCheckingNewAccounts));
    auto* accounts = ForceDatabaseTable<TOrvDonorAccountTable>(FDatabase, TOrvZelDatabase::tsDonorAccount);
    TOrvStringList personIDs, accountNames;
    // People whom the gifts need but who have no account yet go into Addresses before the count,
    // so that FNewAccounts and the later ScanAddresses include them, even for a file without a
    // donors section.
    ScanGiftsForNeededAccounts(Gifts, FOrganizationID, &personIDs, accounts, &accountNames);
    if (personIDs.Count() > 0)
        AddNeededAccountsToAddressArray(&personIDs, &accountNames, Addresses, FDatabase->GetDefaultCountryID(),
                                        FOrganizationID);
    FNewAccounts = CountUnmatchedAccounts(Addresses, FOrganizationID, accounts);

    TOrvDate addressLastSync = 0;
    if (FLoginProfileID != 0) {
        auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
        profiles->ForceID(FLoginProfileID);
        addressLastSync = profiles->GetQAddressLastSyncDate();
    }
    // Matching starts checked once the profile's addresses were synchronised before, or when there
    // are enough contacts to match against: with no earlier sync, 9 contacts leave it off and 10
    // turn it on.
    FMatchContactsDefault = addressLastSync != 0 || CountRows(FDatabase, u"SELECT COUNT(*) FROM Contact") >= 10;
    Feedback.ShowStatus({});
    FFileName = FileName;
}

// Works in two halves. The first only reads and collects a line for each planned change; the
// second writes, after the question was accepted. A new write belongs below the question and needs
// its own line in the list, or the user would not be told of it.
void TDataFileImport::DetermineOrganizationAndProfile(const TConfirmImportRows& Confirm)
{
    auto* organizations = ForceDatabaseTable<TOrvOrgTable>(FDatabase, TOrvZelDatabase::tsOrg);
    auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
    WideString changes;

    // The organisation the file names, or the first one a designation of the
    // file belongs to.
    WideString code, name, abbreviation, queryIni;
    bool createOrganization = false;
    Integer organizationID = 0;
    if (FIni) {
        code = FIni->ReadString(u"ORGANIZATION", u"Code", {});
        name = FIni->ReadString(u"ORGANIZATION", u"Name", {});
        abbreviation = FIni->ReadString(u"ORGANIZATION", u"Abbreviation", {});
        queryIni = ImportLoginPrefix + code;
        // FindOrg leaves the table on the row it found, and the calls below read that row.
        if (organizations->FindOrg(code, queryIni, queryIni)) {
            organizationID = organizations->GetQID();
            const WideString stored = GetAsWideString(organizations->FieldByName(u"Description"));
            if (stored != name || organizations->GetQCode() != code || organizations->GetQAbbreviation() != abbreviation)
                changes += u"\r\n  " + Format(WideLoadResString(&SUpdateOrganization), {stored, name});
        } else {
            createOrganization = true;
            changes += u"\r\n  " + Format(WideLoadResString(&SCreateOrganization), {name});
        }
    } else {
        TAdoRecordset rows;
        rows.Open(FDatabase->CheckEngine(),
                  u"SELECT OrganizationID, OrgDesignationID FROM Designation ORDER BY DesignationID", cmdText);
        // Stops at the first stored designation, in DesignationID order, that has an organisation
        // and occurs in the file. CleanOrgID is applied to both sides, so that "0012" and "12"
        // compare as equal.
        for (; !rows.Eof() && organizationID == 0; rows.MoveNext()) {
            int index = 0;
            const Integer organization = rows.Value(0).IsNull() ? 0 : rows.Value(0).AsInteger();
            if (organization != 0 && FDesignations.Find(CleanOrgID(VarToWideStr(rows.Value(1))), index))
                organizationID = organization;
        }
    }

    // Adds the organisation's stored designations to those of the file, so that a login made for
    // another of them is found. If the file holds only 200 but the organisation also owns 150, a
    // login for 150 is reused and no second one is created. ScanAddresses later passes on the same
    // enlarged list.
    if (organizationID != 0) {
        TAdoRecordset rows;
        rows.Open(FDatabase->CheckEngine(), u"SELECT OrganizationID, OrgDesignationID FROM Designation", cmdText);
        for (; !rows.Eof(); rows.MoveNext())
            if (!rows.Value(0).IsNull() && rows.Value(0).AsInteger() == organizationID)
                FDesignations.Add(CleanOrgID(VarToWideStr(rows.Value(1))));
    }

    // The import's own login of one of the designations: first one of this
    // organisation, then one of any organisation, then any.
    const std::vector<TProfileRow> stored = ReadProfiles(FDatabase);
    // Points into the vector above, which must therefore stay unchanged until the profile has been
    // written.
    const TProfileRow* found = nullptr;
    // Tries the designations in sorted order and, for each, the profiles in ID order. Once a
    // profile is found, the later and looser passes do nothing.
    const auto pass = [&](const std::function<bool(const TProfileRow&)>& Accept) {
        for (int i = 0; i < FDesignations.Count() && !found; ++i)
            for (const TProfileRow& row : stored)
                if (row.Login == ImportLoginPrefix + FDesignations.Strings(i) && Accept(row)) {
                    found = &row;
                    break;
                }
    };
    // A new organisation has no profile yet: its own pass can find nothing.
    if (!createOrganization)
        pass([&](const TProfileRow& row) { return row.OrganizationID == organizationID; });
    pass([](const TProfileRow& row) { return row.OrganizationID != 0; });
    pass([](const TProfileRow&) { return true; });
    // A new login is named after the last designation in sorted order: with 100 and 200 it is the
    // prefix followed by 200. Without designations the name stays empty and no login is created.
    const WideString newLogin =
        FDesignations.Count() > 0 ? ImportLoginPrefix + FDesignations.Strings(FDesignations.Count() - 1) : WideString();
    // Whether the found profile's organisation changes is only known for a
    // stored organisation; a new one always re-points it.
    if (found && (createOrganization || found->OrganizationID != organizationID))
        changes += u"\r\n  " + Format(WideLoadResString(&SMoveLogin), {found->Login});
    else if (!found && !newLogin.empty())
        changes += u"\r\n  " + Format(WideLoadResString(&SCreateLogin), {newLogin});

    // No question is asked when nothing would change. An empty Confirm counts as a refusal, so a
    // caller without one can import only files that need no such change.
    if (!changes.empty() && !(Confirm && Confirm(Format(WideLoadResString(&SConfirmRows), {changes}))))
        Abort();

    // A new organisation has ID 0 up to this call, which returns the real one. The profile rows
    // below store that ID, so the organisation has to be written first.
    if (FIni)
        organizationID = organizations->DeriveOrganizationID_NoJPEG(code, queryIni, false, abbreviation, name, queryIni);
    FOrganizationID = organizationID;

    if (found) {
        profiles->ForceID(found->ID);
        // Compares with the final ID, which for a new organisation was not known when the question
        // was put together.
        if (found->OrganizationID != FOrganizationID) {
            profiles->SetIntegerFieldTo(profiles->FieldByName(u"OrganizationID"), FOrganizationID);
            if (profiles->InEditMode())
                profiles->SafePost();
        }
        FLoginProfileID = found->ID;
    } else if (!newLogin.empty()) {
        profiles->Append();
        profiles->FieldByName(u"OrganizationID")->SetAsInteger(FOrganizationID);
        SetAsWideString(profiles->FieldByName(u"Login"), newLogin);
        profiles->SafePost();
        // The ID is read after the post, when the new row has been stored.
        FLoginProfileID = profiles->GetQID();
    }
}

void TDataFileImport::ScanAddresses(bool MatchContacts, const TSelectContactPrompt& SelectContact,
                                    TWebMatchFeedback& Feedback)
{
    // The context only points to FDesignations, so it must not be used beyond this call. Needs the
    // results of Analyze; the people found to be new end up in PeopleToAdd for the user's choice.
    TAddressMatchContext context;
    context.Database = FDatabase;
    context.OrganizationID = FOrganizationID;
    context.OwnDesignationIDs = &FDesignations;
    context.MatchContacts = MatchContacts;
    context.SelectContact = SelectContact;
    GroomAddressArray(context, Addresses, PeopleToAdd, Feedback);
}

void TDataFileImport::SyncAddresses(TWebMatchFeedback& Feedback)
{
    SyncAddressData(FDatabase, Addresses, PeopleToAdd, Feedback);
    // Tested after the write: anyone still listed in PeopleToAdd keeps the old sync date.
    if (PeopleToAdd.empty() && FLoginProfileID != 0) {
        auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
        profiles->ForceID(FLoginProfileID);
        profiles->SetDateFieldTo(profiles->FieldByName(u"AddressLastSyncDate"), Date());
        if (profiles->InEditMode())
            profiles->SafePost();
    }
}

void TDataFileImport::ScanGifts(TWebMatchFeedback& Feedback)
{
    // Cleared before the early return, so a file without gifts leaves no earlier result behind and
    // SyncComplete holds for it.
    GiftMatch = {};
    if (Gifts.empty())
        return;
    TGiftMatchContext context;
    context.Database = FDatabase;
    context.LoginProfileID = FLoginProfileID;
    context.FirstDate = FFirstGiftDate;
    context.LastDate = FLastGiftDate;
    GroomGiftArray(context, Gifts, GiftMatch, Feedback);
}

bool TDataFileImport::SyncComplete() const
{
    // A GiftMatch that was never filled is empty too and passes this test, so ScanGifts has to run
    // before Synchronise can rely on the answer.
    return GiftMatch.AddList.empty() && GiftMatch.DeleteList.empty() && GiftMatch.PeopleNotFound.empty();
}

void TDataFileImport::RecalculateWrittenContacts(const TGiftMatchResult& Before)
{
    // The set visits each contact once, however many of its gifts were added. Data is an index
    // into Gifts and is checked against its size; unchecked items are left out because they were
    // not chosen for writing.
    std::set<Integer> contactIDs;
    for (const TWebReviewItem& item : Before.AddList)
        if (item.Checked && item.Data >= 0 && static_cast<std::size_t>(item.Data) < Gifts.size())
            contactIDs.insert(Gifts[static_cast<std::size_t>(item.Data)].ContactID);
    auto* contacts = ForceDatabaseTable<TOrvContactTable>(FDatabase, TOrvZelDatabase::tsContact);
    for (Integer contactID : contactIDs) {
        // An ID of 0 or below belongs to no stored contact, and one that can no longer be found is
        // skipped without an error.
        if (contactID <= 0 || !contacts->GotoID(contactID))
            continue;
        contacts->SetContactGiftData();
        if (contacts->InEditMode())
            contacts->SafePost();
    }
}

WideString TDataFileImport::Synchronise(const TGiftRecalculation& Recalculation, TWebMatchFeedback& Feedback)
{
    if (HasGifts()) {
        auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
        TOrvDate lastSync = 0;
        if (FLoginProfileID != 0) {
            profiles->ForceID(FLoginProfileID);
            lastSync = profiles->GetQGiftLastSyncDate();
        }
        // Turns the bulk flag off even when the sync throws; otherwise the database would stay in
        // that mode for later work.
        struct TClearBulkLoad {
            TOrvZelDatabase* Database;
            ~TClearBulkLoad() { Database->SetBulkGiftLoad(false); }
        } clear{FDatabase};
        // Bulk loading is for a first import only, recognised by the missing gift sync date;
        // without a login profile the date is 0 as well.
        FDatabase->SetBulkGiftLoad(lastSync == 0);
        // SyncComplete judges GiftMatch as the sync leaves it, while the recalculation needs the
        // items as the user reviewed them, hence the copy.
        const TGiftMatchResult before = GiftMatch;
        if (!GiftMatch.AddList.empty() || !GiftMatch.DeleteList.empty())
            SyncGiftsInOneTransaction(FDatabase, Gifts, GiftMatch, Feedback);
        // Switched off here and not just by the guard, because the recalculations below should run
        // in normal mode.
        FDatabase->SetBulkGiftLoad(false);
        if (SyncComplete()) {
            // An older file does not set the date back: with a last sync on 10 June and a last
            // gift on 5 June, the stored date stays.
            if (FLoginProfileID != 0 && FLastGiftDate > lastSync) {
                profiles->ForceID(FLoginProfileID);
                profiles->SetDateFieldTo(profiles->FieldByName(u"GiftLastSyncDate"), FLastGiftDate);
                if (profiles->InEditMode())
                    profiles->SafePost();
            }
            // A first import recalculates all contacts, a later one those out of date. An empty
            // function is skipped.
            const auto& recalculate = lastSync != 0 ? Recalculation.OutOfDateContacts : Recalculation.AllContacts;
            if (recalculate)
                recalculate();
        } else if (lastSync == 0) {
            RecalculateWrittenContacts(before);
        }
    }

    const WideString kind = ImportKindText(HasDonors(), HasGifts());
    if (kind.empty())
        return {};
    // A section the file does not hold cannot spoil the result: for a gift file only the gift
    // lists count, for an address file only PeopleToAdd.
    if ((!HasGifts() || SyncComplete()) && (!HasDonors() || PeopleToAdd.empty())) {
        if (FOrganizationID != 0) {
            auto* organizations = ForceDatabaseTable<TOrvOrgTable>(FDatabase, TOrvZelDatabase::tsOrg);
            organizations->ForceID(FOrganizationID);
            return Format(WideLoadResString(&SCongratulationsWith),
                          {kind, GetAsWideString(organizations->FieldByName(u"Description"))});
        }
        return Format(WideLoadResString(&SCongratulations), {kind});
    }
    return WideLoadResString(&SNotAllSynchronized);
}
