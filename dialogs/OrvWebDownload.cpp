/*
 * Carries a web download from the chosen organisation and login to written gifts or addresses. The
 * session keeps the settings, the verified profile and the raw answer; the gift and address
 * classes turn that answer into records, link them and write what was confirmed. VerifyLogin must
 * come first, because the profile and organisation numbers it sets name the saved file and select
 * the rows used later. Then Download or LoadLastDownload fills the raw lines, Process reads them,
 * and Synchronise writes; gifts need AddContactsAndMatchGifts in between. The database's tables
 * are shared and keep a current row, so a getter reads whatever row the last search left.
 */
#include "OrvWebDownload.h"

#include "AdoRecordset.h"
#include "Clock.h"
#include "DBFields.h"
#include "DateUtils.h"
#include "Format.h"
#include "IntegerText.h"
#include "OrvContactTable.h"
#include "OrvDB.h"
#include "OrvLoginProfileTable.h"
#include "OrvOrgTable.h"
#include "OrvQVDBUtils.h"
#include "OrvQVFetchUrl.h"
#include "OrvQVInet.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvZelUtils.h"
#include "SysUtils.h"
#include "ZelConnection.h"

#include <algorithm>
#include <set>

ORV_RESOURCESTRING(OrvWebDownload, SWebLoginNotVerified, "Internal Error: Login is not verified.");
ORV_RESOURCESTRING(OrvWebDownload, SWebNoLoginProfile, "Internal Error: Could not find login profile.");
ORV_RESOURCESTRING(OrvWebDownload, SWebNeverVerified,
                   "Internal Error: Can not return LastDownloadFile since Login was never verified.");
ORV_RESOURCESTRING(OrvWebDownload, SWebLoadingValues, "Loading Values...");
ORV_RESOURCESTRING(OrvWebDownload, SWebScanningAccounts, "Scanning for new accounts...");
ORV_RESOURCESTRING(OrvWebDownload, SWebDownloadingAdditional, "Downloading Additional Info...");
// The first placeholder takes the kind of data, the second the organisation's description; both
// Synchronise methods pass them in this order.
ORV_RESOURCESTRING(OrvWebDownload, SWebCongratulationsWith,
                   "Congratulations!  You have successfully synchronized %s information with %s.");
ORV_RESOURCESTRING(OrvWebDownload, SWebNotAllSynchronized, "Not all items were synchronized.  You may try again later.");
ORV_RESOURCESTRING(OrvWebDownload, SWebKindGift, "gift");
ORV_RESOURCESTRING(OrvWebDownload, SWebKindAddressAndPhone, "address and phone");
ORV_RESOURCESTRING(OrvWebDownload, SWebVerifyingPassword, "Verifying Password...");
ORV_RESOURCESTRING(OrvWebDownload, SWebDownloading, "Downloading...");
ORV_RESOURCESTRING(OrvWebDownload, SWebDownloadingLogo, "Downloading Logo...");

namespace {

// Going to day 1 keeps the date valid in every year: 29 February 2024 less 25 years gives 1
// February 1999, while 29 February 1999 does not exist.
TOrvDate FirstOfMonthYearsAgo(TOrvDate Today, int Years)
{
    Word year, month, day;
    DecodeDate(Today, year, month, day);
    return static_cast<TOrvDate>(EncodeDate(static_cast<Word>(year - Years), month, 1));
}

} // namespace

void SyncGiftsInOneTransaction(TOrvZelDatabase* Database, const TOrgGiftArray& Gifts, TGiftMatchResult& Match,
                               TWebMatchFeedback& Feedback)
{
    // SyncGiftData takes each item it writes out of the lists; the rollback
    // takes back every write, so the lists come back whole.
    const TGiftMatchResult unwritten = Match;
    Database->BeginTrans();
    try {
        SyncGiftData(Database, Gifts, Match, Feedback);
        // The commit is inside the try block, so an error raised by it also restores Match.
        Database->CommitTrans();
    } catch (...) {
        Database->RollbackTrans();
        Match = unwritten;
        // The table may still hold rows read during the batch, so it is read again after the
        // rollback. The exception then goes on to the caller, a cancel by EAbort included.
        ForceDatabaseTable<TOrvZelTable>(Database, TOrvZelDatabase::tsGift)->Requery();
        throw;
    }
}

// Dates are whole day numbers, so the look-back is a plain difference in days that is taken off
// LastSync at the end.
TOrvDate GiftDownloadFromDate(TOrvDate Today, TOrvDate LastSync, TOrvDate Earliest)
{
    if (LastSync == 0)
        return Earliest != 0 ? Earliest : FirstOfMonthYearsAgo(Today, 25);
    Word year, month, day;
    DecodeDate(Today, year, month, day);
    const auto newYear = static_cast<TOrvDate>(EncodeDate(year, 1, 1));
    TOrvDate lookBack = 14;
    // Day 43 after New Year is 13 February. With Today 10 February 2024 and LastSync 5 February
    // 2024 the look-back is 66 days, which leads to 1 December 2023. With Today 20 June 2024 and
    // the same LastSync the second branch applies and leads to 1 December 2022.
    if (Today <= newYear + 43)
        lookBack = LastSync - static_cast<TOrvDate>(EncodeDate(static_cast<Word>(year - 1), 12, 1));
    else if (LastSync <= newYear + 43)
        lookBack = LastSync - static_cast<TOrvDate>(EncodeDate(static_cast<Word>(year - 2), 12, 1));
    // The difference is small or negative when LastSync lies near or before that 1 December.
    // LastSync 5 December 2023 gives 4 days in the first branch, which is raised to 14 and leads
    // to 21 November 2023.
    lookBack = std::max<TOrvDate>(lookBack, 14);
    // An Earliest of 0 is below any real date, so it drops out of the maximum without a test of
    // its own.
    return std::max(LastSync - lookBack, Earliest);
}

TOrvDate AddressDownloadFromDate(TOrvDate Today, TOrvDate LastSync)
{
    // A LastSync of 20 March 2024 gives 6 March 2024.
    return LastSync != 0 ? LastSync - 14 : FirstOfMonthYearsAgo(Today, 10);
}

// ---- the session ------------------------------------------------------------------------

TWebDownloadSession::TWebDownloadSession(TOrvZelDatabase* Database, WideString ActionType,
                                         WideString DownloadFileName)
    : FDatabase(Database), FActionType(std::move(ActionType)), FDownloadFileName(std::move(DownloadFileName))
{
    // The session keeps this pointer without owning it, so the database must outlive the session.
    ForceAssigned(Database, u"Database");
}

void TWebDownloadSession::SetOrganization(const WideString& QueryIniName, const WideString& QueryIniUrl)
{
    // Choosing the same organisation again keeps the loaded settings and the verified login, which
    // saves another download and check.
    if (QueryIniName == FQueryIniName && QueryIniUrl == FQueryIniUrl)
        return;
    FQueryIniName = QueryIniName;
    FQueryIniUrl = QueryIniUrl;
    FSettings.reset();
    FLogo.Clear();
    FLogoUrl.clear();
    // Zero means not verified: LastDownloadFile raises until VerifyLogin has run for the new
    // organisation. The login and password are kept.
    FLoginProfileID = FOrganizationID = 0;
}

void TWebDownloadSession::SetLogin(const WideString& Login, const WideString& Password)
{
    // The profile belongs to the login name, so a changed password alone keeps the verified
    // numbers.
    if (Login != FLogin)
        FLoginProfileID = FOrganizationID = 0;
    FLogin = Login;
    FPassword = Password;
}

const TOrvQuerySettings& TWebDownloadSession::LoadSettings(TCustomForm* Owner)
{
    if (FQueryIniUrl.empty())
        throw EOrvInternalError(u"Internal Error: No organization selected.");
    if (!FSettings) {
        // The settings stay in a local until the check has passed. If the check raises, FSettings
        // is still empty and the next call downloads again.
        auto settings = DownloadQuerySettings(FQueryIniUrl, Owner, FQueryIniName);
        CheckQuerySettings(*settings, FActionType);
        FSettings = std::move(settings);
    }
    // The reference points into FSettings and ends with it, so it must not be kept across
    // SetOrganization, SetSettings, DropSettings or ForgetLogo.
    return *FSettings;
}

bool TWebDownloadSession::FindLoginProfile()
{
    if (FLogin.empty())
        return false;
    auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
    auto* organizations = ForceDatabaseTable<TOrvOrgTable>(FDatabase, TOrvZelDatabase::tsOrg);
    // The organisation's code is known only from loaded settings. Before they are loaded an empty
    // code is passed, together with the address and name of the settings.
    const WideString code = FSettings ? FSettings->Value(u"ORGANIZATION", u"Code") : WideString();
    return profiles->FindProfile(code, FQueryIniUrl, organizations, FLogin, FQueryIniName);
}

void TWebDownloadSession::SaveLoginProfile()
{
    ForceAssigned(FSettings.get(), u"Settings");
    auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
    auto* organizations = ForceDatabaseTable<TOrvOrgTable>(FDatabase, TOrvZelDatabase::tsOrg);
    const WideString code = FSettings->Value(u"ORGANIZATION", u"Code");
    // Shared by the two cases below, a first profile and a moved logo. An empty logo is passed as
    // null, so no empty picture is handed over as if it were one.
    const auto deriveOrganization = [&] {
        return organizations->DeriveOrganizationID(
            code, FQueryIniUrl, true, FLogo.Size() > 0 ? &FLogo : nullptr, FLogoUrl,
            FSettings->Value(u"ORGANIZATION", u"Abbreviation"), FSettings->Value(u"ORGANIZATION", u"Name"),
            FQueryIniName);
    };
    if (!profiles->LoginProfileVerified(code, FQueryIniUrl, organizations, TWebPassword(FPassword), FLogin,
                                        FQueryIniName)) {
        // Both dates start at 0, which stands for never synchronised: GiftDownloadFromDate then
        // offers the long first range, and the gift Synchronise uses the bulk load.
        profiles->DeriveLoginProfileID(deriveOrganization(), FLogin, TWebPassword(FPassword), TGiftLastSyncDate(0),
                                       TAddressLastSyncDate(0));
        return;
    }
    // A logo the site moved is stored once it is shown.
    const WideString wanted = ReadOrgWebLogoJPEG(*FSettings->Ini);
    // The order of the tests matters: FLogo must be the picture of the wanted address, and GotoID
    // must put the table on the organisation before its stored address is read.
    if (FLogoUrl == wanted && organizations->GotoID(profiles->GetQOrganizationID()) &&
        organizations->GetQJPEGLogoURL() != wanted)
        deriveOrganization();
}

void TWebDownloadSession::UpdateLogo(TCustomForm* Owner)
{
    if (!FSettings)
        return;
    const WideString wanted = ReadOrgWebLogoJPEG(*FSettings->Ini);
    auto* organizations = ForceDatabaseTable<TOrvOrgTable>(FDatabase, TOrvZelDatabase::tsOrg);
    // The stored picture is tried before the network. FLogoUrl takes the address stored with it,
    // so the next test shows whether that picture is still the wanted one.
    if (FLogoUrl != wanted &&
        organizations->FindOrg(FSettings->Value(u"ORGANIZATION", u"Code"), FQueryIniUrl, FQueryIniName)) {
        FLogo.Clear();
        static_cast<TBlobField*>(organizations->FieldByName(u"JPEGLogo"))->SaveToStream(&FLogo);
        FLogoUrl = organizations->GetQJPEGLogoURL();
    }
    if (FLogoUrl == wanted)
        return;
    // A stored picture from another address is dropped here, so an outdated logo is not shown when
    // nothing can be fetched.
    FLogo.Clear();
    FLogoUrl.clear();
    if (wanted.empty() || !InternetUseAllowed())
        return;
    FetchUrl(nullptr, wanted, u"", u"", u"", WideLoadResString(&SWebDownloadingLogo), Owner, &FLogo, 0);
    // The address is set only after the fetch has returned. A failed fetch leaves it empty, so a
    // later call tries again and SaveLoginProfile does not take the picture for the wanted one.
    FLogoUrl = wanted;
}

void TWebDownloadSession::ForgetLogo()
{
    auto* organizations = ForceDatabaseTable<TOrvOrgTable>(FDatabase, TOrvZelDatabase::tsOrg);
    // FindLoginProfile puts the profile table on the row whose organisation is read next, so it
    // has to be the first operand. It also uses the code from the settings, which is why they are
    // dropped last.
    if (FindLoginProfile() &&
        organizations->GotoID(
            ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile)->GetQOrganizationID()))
        organizations->SaveImageToTable({}, nullptr);
    FLogo.Clear();
    FLogoUrl.clear();
    FSettings.reset();
}

void TWebDownloadSession::SetSettings(std::unique_ptr<TOrvQuerySettings> Settings)
{
    // The check comes before the move, so rejected settings raise and the earlier ones stay.
    // Settings must not be null, as it is dereferenced at once.
    CheckQuerySettings(*Settings, FActionType);
    FSettings = std::move(Settings);
}

TOrvWebRequest TWebDownloadSession::BalanceRequest() const
{
    if (!FSettings)
        return {};
    return MakeWebRequest(*FSettings, AccountBalanceSection, FLogin, FPassword, 0, 0);
}

WideString TWebDownloadSession::FetchBalance(TCustomForm* Owner)
{
    LoadSettings(Owner);
    const TOrvWebRequest request = BalanceRequest();
    // Without a balance address nothing is asked and no profile is stored. For a login that has no
    // profile yet, VerifyLogin then ends in its error.
    if (request.Url.empty())
        return {};
    TOrvStringList lines;
    FetchWebAnswer(request, &lines, WideLoadResString(&SWebVerifyingPassword), Owner);
    return AcceptBalanceAnswer(&lines);
}

WideString TWebDownloadSession::AcceptBalanceAnswer(TOrvStrings* Lines)
{
    ForceAssigned(FSettings.get(), u"Settings");
    // Reading comes before saving, so an answer that raises here leaves no login profile behind.
    TOrvBalanceAnswer answer = ReadBalanceAnswer(Lines);
    SaveLoginProfile();
    // Besides checking the result, this puts the profile table on the saved row, whose number is
    // read below.
    if (!FindLoginProfile())
        throw EOrvInternalError(WideLoadResString(&SWebNoLoginProfile));
    // An answer that names no designations leaves the profile's stored links as they are.
    if (answer.DesignationIDs->Count() > 0) {
        auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
        ForceDatabaseTable<TOrvLoginProfileDesignationTable>(FDatabase, TOrvZelDatabase::tsLoginProfileDesignation)
            ->VerifyLoginDesigs(profiles->GetQID(),
                                ForceDatabaseTable<TOrvDesignationTable>(FDatabase, TOrvZelDatabase::tsDesignation),
                                TReportedDesignationNames(answer.DesignationNames.get()),
                                TReportedDesignationIDs(answer.DesignationIDs.get()));
    }
    return answer.Balance;
}

void TWebDownloadSession::VerifyLogin(TCustomForm* Owner)
{
    // A login that already has a profile is accepted without asking the site; only an unknown one
    // costs a balance request.
    if (!FindLoginProfile()) {
        LoadSettings(Owner);
        FetchBalance(Owner);
    }
    // The second search decides whether the request stored a profile, and leaves the table on the
    // row from which both numbers are taken.
    if (!FindLoginProfile())
        throw EOrvInternalError(WideLoadResString(&SWebLoginNotVerified));
    auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FDatabase, TOrvZelDatabase::tsLoginProfile);
    FLoginProfileID = profiles->GetQID();
    FOrganizationID = profiles->GetQOrganizationID();
}

WideString TWebDownloadSession::OrganizationDescription() const
{
    auto* organizations = ForceDatabaseTable<TOrvOrgTable>(FDatabase, TOrvZelDatabase::tsOrg);
    // GotoID moves the shared organisation table, so a caller must not rely on its current row
    // afterwards.
    if (FOrganizationID == 0 || !organizations->GotoID(FOrganizationID))
        return {};
    return GetAsWideString(organizations->FieldByName(u"Description"));
}

WideString TWebDownloadSession::LastDownloadFile() const
{
    if (FLoginProfileID == 0)
        throw EOrvInternalError(WideLoadResString(&SWebNeverVerified));
    // The leading colons select the global function; without them the name would find this method.
    // The profile number is one of the arguments, so the name is asked for per login profile.
    return ::LastDownloadFile(FDatabase->MdbFileName(), FLoginProfileID, FDownloadFileName);
}

bool TWebDownloadSession::CanRetry() const
{
    // The profile number is tested first because LastDownloadFile raises when it is 0.
    return FLoginProfileID != 0 && !FPassword.empty() && WideFileExists(LastDownloadFile());
}

void TWebDownloadSession::DeleteLastDownloadFile()
{
    if (FLoginProfileID != 0 && WideFileExists(LastDownloadFile()))
        WideDeleteFile(LastDownloadFile());
}

bool TWebDownloadSession::Download(TDateTime DateFrom, TDateTime DateTo, TCustomForm* Owner)
{
    VerifyLogin(Owner);
    const TOrvQuerySettings& settings = LoadSettings(Owner);
    CheckVersionsFromOrvQueryIni(settings.Ini.get());
    FDateFrom = DateFrom;
    FDateTo = DateTo;
    FRawLines.Clear();
    // If the request raises, the previous saved answer is still on disk, because it is deleted
    // only after this call. RawLines is already empty by then and the new dates are set.
    FetchWebAnswer(MakeWebRequest(settings, FActionType, FLogin, FPassword, DateFrom, DateTo), &FRawLines,
                   WideLoadResString(&SWebDownloading), Owner);
    DeleteLastDownloadFile();
    if (FRawLines.Count() == 0)
        return false;
    // Gift answers are saved with their dates, because matching and the last synchronised day
    // depend on them when the answer is loaded again.
    if (FActionType == DonationsAction)
        SaveGiftDownloadFile(LastDownloadFile(), DateFrom, DateTo, &FRawLines);
    else
        SaveDownloadFile(LastDownloadFile(), &FRawLines);
    return true;
}

bool TWebDownloadSession::LoadLastDownload()
{
    if (FLoginProfileID == 0 || !WideFileExists(LastDownloadFile()))
        return false;
    FRawLines.Clear();
    // Brings back FDateFrom and FDateTo with the lines. The other branch leaves both dates as they
    // were.
    if (FActionType == DonationsAction)
        LoadGiftDownloadFile(LastDownloadFile(), FDateFrom, FDateTo, &FRawLines);
    else
        LoadDownloadFile(LastDownloadFile(), &FRawLines);
    return true;
}

void TWebDownloadSession::CheckAnswer()
{
    CheckCSVDownloadForError(&FRawLines);
    // A saved answer can be checked without any settings loaded. SaveLoginProfile requires them,
    // so it is skipped in that case.
    if (FSettings)
        SaveLoginProfile();
}

// ---- gifts ------------------------------------------------------------------------------

void TGiftWebDownload::Process(bool MatchContacts, const TSelectContactPrompt& SelectContact,
                               TWebMatchFeedback& Feedback, TCustomForm* Owner)
{
    TOrvZelDatabase* database = FSession.Database();
    Feedback.ShowStatus(WideLoadResString(&SWebLoadingValues));
    // Everything from an earlier run is emptied first, since the review items hold indexes into
    // these arrays and would point at the wrong records.
    Gifts.clear();
    Addresses.clear();
    PeopleToAdd.clear();
    Match = {};
    ConvertRawGiftTextToGiftArray(
        &FSession.RawLines(), Gifts, FSession.OrganizationID(),
        ForceDatabaseTable<TOrvLoginProfileDesignationTable>(database, TOrvZelDatabase::tsLoginProfileDesignation),
        ForceDatabaseTable<TOrvDesignationTable>(database, TOrvZelDatabase::tsDesignation), FSession.LoginProfileID());

    Feedback.ShowStatus(WideLoadResString(&SWebScanningAccounts));
    TOrvStringList personIDs, accountNames;
    // Collects the numbers and names of donors the gifts refer to; the two lists drive the next
    // two steps.
    ScanGiftsForNeededAccounts(Gifts, FSession.OrganizationID(), &personIDs,
                               ForceDatabaseTable<TOrvDonorAccountTable>(database, TOrvZelDatabase::tsDonorAccount),
                               &accountNames);
    // Without settings there is no request to build, so nothing is fetched and the donors get
    // their records from the names in the gifts.
    if (personIDs.Count() > 0 && FSession.Settings()) {
        Feedback.ShowStatus(WideLoadResString(&SWebDownloadingAdditional));
        const TOrvQuerySettings& settings = *FSession.Settings();
        DownloadNeededAddresseses(MakeWebRequest(settings, AddressesByPersonIDsSection, FSession.Login(),
                                                 FSession.Password(), 0, 0),
                                  settings.MinPidLength(), FSession.OrganizationID(), Owner, database, Addresses,
                                  &personIDs);
    }
    // The list was handed to the download by pointer, so it is counted again. Numbers still in it
    // get a record made from their account name.
    if (personIDs.Count() > 0)
        AddNeededAccountsToAddressArray(&personIDs, &accountNames, Addresses, database->GetDefaultCountryID(),
                                        FSession.OrganizationID());

    // The context keeps only a pointer to this list, so it must live until GroomAddressArray
    // returns.
    TOrvStringList ownDesignations;
    ForceDatabaseTable<TOrvLoginProfileDesignationTable>(database, TOrvZelDatabase::tsLoginProfileDesignation)
        ->GetOrgDesignationsIDs(FSession.LoginProfileID(),
                                ForceDatabaseTable<TOrvDesignationTable>(database, TOrvZelDatabase::tsDesignation),
                                dioNone, &ownDesignations);
    TAddressMatchContext context;
    context.Database = database;
    context.OrganizationID = FSession.OrganizationID();
    context.OwnDesignationIDs = &ownDesignations;
    context.MatchContacts = MatchContacts;
    context.SelectContact = SelectContact;
    GroomAddressArray(context, Addresses, PeopleToAdd, Feedback);
}

void TGiftWebDownload::AddContactsAndMatchGifts(TWebMatchFeedback& Feedback, const std::function<void()>& ReportError)
{
    try {
        SyncAddressData(FSession.Database(), Addresses, PeopleToAdd, Feedback);
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        if (!ReportError)
            throw;
        // Called inside the handler, so the callback can still look at the current exception.
        ReportError();
    }
    TGiftMatchContext context;
    context.Database = FSession.Database();
    context.LoginProfileID = FSession.LoginProfileID();
    // The dates come from the session, which has them from the request or from the saved file, so
    // a retry matches over the same period.
    context.FirstDate = FSession.DateFrom();
    context.LastDate = FSession.DateTo();
    Match = {};
    GroomGiftArray(context, Gifts, Match, Feedback);
}

WideString TGiftWebDownload::Synchronise(const TGiftRecalculation& Recalculation, TWebMatchFeedback& Feedback)
{
    TOrvZelDatabase* database = FSession.Database();
    auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(database, TOrvZelDatabase::tsLoginProfile);
    profiles->ForceID(FSession.LoginProfileID());
    // Read before anything is written, because the value selects the bulk load here and the kind
    // of recalculation below.
    const TOrvDate lastSync = profiles->GetQGiftLastSyncDate();
    // Switches the bulk load off on every way out, also when writing raises; otherwise the
    // database would stay in that mode.
    struct TClearBulkLoad {
        TOrvZelDatabase* Database;
        ~TClearBulkLoad() { Database->SetBulkGiftLoad(false); }
    } clear{database};
    database->SetBulkGiftLoad(lastSync == 0);
    // Collected before the writing, because written items leave AddList. Data is an index into
    // Gifts and is checked against both ends; the set keeps a contact with several gifts once.
    std::set<Integer> written;
    for (const TWebReviewItem& item : Match.AddList)
        if (item.Checked && item.Data >= 0 && static_cast<std::size_t>(item.Data) < Gifts.size())
            written.insert(Gifts[static_cast<std::size_t>(item.Data)].ContactID);
    if (!Match.AddList.empty() || !Match.DeleteList.empty())
        SyncGiftsInOneTransaction(database, Gifts, Match, Feedback);
    // Must be off before the figures are recalculated below; the destructor would do it only at
    // the end of the method.
    database->SetBulkGiftLoad(false);

    // Unchecked items stay in their lists, so one gift left out is enough to keep the saved file
    // and the old date for another try.
    if (Match.AddList.empty() && Match.DeleteList.empty() && Match.PeopleNotFound.empty()) {
        FSession.DeleteLastDownloadFile();
        // The work in between may have moved the shared table, so the profile is looked up again
        // before its row is changed.
        profiles->ForceID(FSession.LoginProfileID());
        const auto last = static_cast<TOrvDate>(FSession.DateTo());
        // Downloading an older period must not move the date back: with lastSync 10 March and an
        // end date of 5 March the field stays as it is.
        if (last > lastSync) {
            profiles->SetDateFieldTo(profiles->FieldByName(u"GiftLastSyncDate"), last);
            if (profiles->InEditMode())
                profiles->SafePost();
        }
        // A first synchronisation ran as a bulk load without contact figures, so it needs all
        // contacts; later ones need only the outdated. Either callback may be empty.
        const auto& recalculate = lastSync != 0 ? Recalculation.OutOfDateContacts : Recalculation.AllContacts;
        if (recalculate)
            recalculate();
        return Format(WideLoadResString(&SWebCongratulationsWith),
                      {WideLoadResString(&SWebKindGift), FSession.OrganizationDescription()});
    }
    if (lastSync == 0) {
        // The bulk load skipped each contact's figures: the contacts whose
        // gifts were written are brought up to date now.
        auto* contacts = ForceDatabaseTable<TOrvContactTable>(database, TOrvZelDatabase::tsContact);
        for (Integer contactID : written) {
            // A gift without a contact, or a contact that is no longer found, has no figures to
            // update.
            if (contactID <= 0 || !contacts->GotoID(contactID))
                continue;
            contacts->SetContactGiftData();
            if (contacts->InEditMode())
                contacts->SafePost();
        }
    }
    return WideLoadResString(&SWebNotAllSynchronized);
}

// ---- addresses --------------------------------------------------------------------------

void TAddressWebDownload::Process(bool MatchContacts, const TSelectContactPrompt& SelectContact,
                                  TWebMatchFeedback& Feedback)
{
    TOrvZelDatabase* database = FSession.Database();
    TOrvStringList ownDesignations;
    ForceDatabaseTable<TOrvLoginProfileDesignationTable>(database, TOrvZelDatabase::tsLoginProfileDesignation)
        ->GetOrgDesignationsIDs(FSession.LoginProfileID(),
                                ForceDatabaseTable<TOrvDesignationTable>(database, TOrvZelDatabase::tsDesignation),
                                dioNone, &ownDesignations);
    Feedback.ShowStatus(WideLoadResString(&SWebLoadingValues));
    // Both lists are emptied together, as the items of PeopleToAdd are indexes into Addresses.
    Addresses.clear();
    PeopleToAdd.clear();
    ConvertRawAddressTextToAddressArray(&FSession.RawLines(), Addresses, database, FSession.OrganizationID());
    TAddressMatchContext context;
    context.Database = database;
    context.OrganizationID = FSession.OrganizationID();
    context.OwnDesignationIDs = &ownDesignations;
    context.MatchContacts = MatchContacts;
    context.SelectContact = SelectContact;
    GroomAddressArray(context, Addresses, PeopleToAdd, Feedback);
}

WideString TAddressWebDownload::Synchronise(TWebMatchFeedback& Feedback)
{
    SyncAddressData(FSession.Database(), Addresses, PeopleToAdd, Feedback);
    // Synchronised donors leave the list, so whatever remains was left unchecked. The saved answer
    // and the old date then stay for a later try.
    if (!PeopleToAdd.empty())
        return WideLoadResString(&SWebNotAllSynchronized);
    FSession.DeleteLastDownloadFile();
    auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(FSession.Database(), TOrvZelDatabase::tsLoginProfile);
    profiles->ForceID(FSession.LoginProfileID());
    // Today is stored here, where the gift download stores the end date of its request.
    // AddressDownloadFromDate goes back 14 days from it.
    profiles->SetDateFieldTo(profiles->FieldByName(u"AddressLastSyncDate"), Date());
    if (profiles->InEditMode())
        profiles->SafePost();
    return Format(WideLoadResString(&SWebCongratulationsWith),
                  {WideLoadResString(&SWebKindAddressAndPhone), FSession.OrganizationDescription()});
}

WideString TAddressWebDownload::OutOfSyncCondition() const
{
    // In SQL a comparison with NULL is not true, so a missing sync date needs its own test. An
    // update of 10 January 2024 with no sync date selects the contact; with an equal sync date it
    // does not. Accounts without an update date do not count. The organisation number is 0 until
    // VerifyLogin has run.
    return u"ContactID IN (SELECT ContactID FROM DonorAccount WHERE OrganizationID = " +
           IntToStr(FSession.OrganizationID()) +
           u" AND ((AddressLastUpdate IS NOT NULL AND (AddressLastSync IS NULL OR AddressLastSync <> "
           u"AddressLastUpdate)) OR (PhoneLastUpdate IS NOT NULL AND (PhoneLastSync IS NULL OR PhoneLastSync <> "
           u"PhoneLastUpdate))))";
}
