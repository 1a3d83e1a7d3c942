/*
 * Carries a 1.5 database to 1.6 and, in a separate routine, rebuilds the foreign keys of a
 * database that already has the 1.6 tables. The step turns account data held on contacts and gifts
 * into donor account rows, and the web settings into an organisation with a login. New tables and
 * columns come first, rows are then filled from the old columns, and only after that are those
 * dropped. A map from cleaned account number to donor account ties the stages together. At the end
 * TContactUpdater recomputes the derived contact fields over the new layout.
 */
#include "UpgradeOrvZel_1_6.h"

#include "AdoxCatalog.h"
#include "AdoxUtils.h"
#include "ContactGiftData.h"
#include "JetEngine.h"
#include "JetFileImage.h"
#include "JetText.h"
#include "NewOrvZel.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvQVDBUtils.h"
#include "OrvSystem.h"
#include "OrvContactTable.h"
#include "OrvGiftTable.h"
#include "OrvHistoryTable.h"
#include "OrvOrgTable.h"
#include "OrvQVFlashMsg.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvUtils.h"
#include "Resources.h"
#include "SysUtils.h"
#include "UpgradeOrvZel.h"
#include "UpgradeSql.h"
#include "WinUser.h"
#include "ZelConnection.h"

#include <algorithm>
#include <map>

namespace {
ORV_RESOURCESTRING(UpgradeOrvZel_1_6, SMinorUpgrade, "Performing Minor Upgrade to Database...");
ORV_RESOURCESTRING(UpgradeOrvZel_1_6, SCheckingGiftData, "Checking Contact Gift Data...");
ORV_RESOURCESTRING(UpgradeOrvZel_1_6, SCheckingHistoryData, "Checking Contact History Data...");
ORV_RESOURCESTRING(UpgradeOrvZel_1_6, SCheckingAccountInfo, "Checking Account Info");
ORV_RESOURCESTRING(UpgradeOrvZel_1_6, SCheckingContactData, "Checking Contact Data...");
ORV_RESOURCESTRING(UpgradeOrvZel_1_6, SAccountNotAdded, "Internal Error: OrgAccountID not added to list.");
ORV_RESOURCESTRING(UpgradeOrvZel_1_6, SExpectedDonorAccount, "Internal Error: Expected DonorAccount table.");
ORV_RESOURCESTRING(UpgradeOrvZel_1_6, STiedDonationNumbers,
                   "%d gift(s) had the same donation number as another gift edited at the same moment.  Both gifts "
                   "were kept: the donation number stays with the gift entered first, and the others no longer "
                   "carry it.");
} // namespace

namespace {

// How far 1.5 moved each character of the stored web password.
constexpr int WebPasswordShift_1_5 = 3;

// The national organisation code for a query-settings address that contains
// the text: values of this installation, not of the schema.
struct TOrgCodeRule {
    // Looked for anywhere in the query settings text, with letter case significant.
    const char16_t* AddressPart;
    const char16_t* Code;
};
const TOrgCodeRule OrgCodeRules[] = {
    {u"kalmora.example/OrvZel/OrvQuery_USA", u"KAL-USA"},
    {u"kalmora.example/OrvZel/OrvQuery_CAN", u"KAL-CAN"},
};

// Draws again on 0 and -1. Key 0 belongs to the 'None' organisation, and a zero DonorAccountID
// marks an entry that has no key yet.
Integer NewKey()
{
    Integer id = 0;
    while (id == 0 || id == -1)
        id = RandomInteger();
    return id;
}

// Cuts a text to the width of its new column, counted in UTF-16 units; a shorter or empty text
// comes back whole.
WideString Left(const WideString& Text, std::size_t Size) { return Text.substr(0, Size); }

// Shows a percentage behind the text the flash form had when this object was built. Each call
// starts again from that saved text, so percentages replace one another instead of piling up.
class TProgress {
public:
    // A null form is allowed: the base text stays empty and Show returns at once, so the step
    // needs no checks of its own.
    explicit TProgress(TOrvFlashForm* Flash) : FFlash(Flash), FBase(Flash ? GetFlash(Flash) : WideString()) {}
    void Show(int Percent)
    {
        if (!FFlash)
            return;
        // Padded to three characters so the text keeps its width: 4 gives "(  4%)" and 100 gives
        // "(100%)".
        WideString number = IntToStr(Percent);
        while (number.size() < 3)
            number.insert(number.begin(), u' ');
        UpdateFlash(FFlash, FBase + u"  (" + number + u"%)");
    }

private:
    // Not deleted here; the form must outlive this object.
    TOrvFlashForm* FFlash;
    WideString FBase;
};


// Splits a contact's account list and cleans each number with CleanOrgID, the same routine used
// for the number on a gift, so both give matching keys. Empty results and duplicates are kept;
// callers deal with them.
std::vector<WideString> NormalisedAccountIDs(const WideString& CommaText)
{
    TOrvStringList list;
    list.SetCommaText(CommaText);
    std::vector<WideString> ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.push_back(CleanOrgID(list.Strings(i)));
    return ids;
}

// Of gifts sharing a donation number the one edited last stays; gifts tied
// on the time of the edit keep the gift and lose the number (all but the
// first entered), or the unique index that follows would refuse the step
// for ever. Returns how many lost it.
int RemoveDuplicateDonations(TOrvZelConnection* Connection)
{
    // Deletes a gift when another with the same number has a later LastEdit. With edits at 10:00,
    // 11:00 and 11:00 the first row goes and the two tied ones remain for the loop below. Rows
    // with a Null Temp match nothing and stay.
    Connection->Execute(u"DELETE * FROM Gift A WHERE Temp IN (SELECT Temp FROM Gift B  Where (A.LastEdit < B.LastEdit))");
    int cleared = 0;
    // Without the Null test, all gifts that have no number would form one large group of supposed
    // duplicates.
    for (const TUpgradeRow& group : UpgradeRows(
             Connection, u"SELECT Temp FROM Gift WHERE Temp IS NOT NULL GROUP BY Temp HAVING Count(*) > 1")) {
        // The order decides who keeps the number: the lowest GiftID comes first and is skipped by
        // the loop. For gifts 3, 8 and 9, numbers are taken from 8 and 9 and the count grows by 2.
        const auto gifts = UpgradeRows(Connection, u"SELECT GiftID FROM Gift WHERE Temp = ? ORDER BY GiftID",
                                        std::vector<Variant>(1, group[0]));
        for (std::size_t i = 1; i < gifts.size(); ++i)
            cleared += UpgradeExec(Connection, u"UPDATE Gift SET Temp = Null WHERE GiftID = ?", std::vector<Variant>(1, gifts[i][0]));
    }
    return cleared;
}

// The contact that owns an account number and the key of the donor account row made for it.
struct TAccountEntry {
    Integer ContactID = 0;
    Integer DonorAccountID = 0;
};

// Turns an unassigned value into a database Null, so a missing date is stored as Null.
Variant DateOrNull(const Variant& Value) { return Value.IsNull() || Value.IsEmpty() ? Null() : Value; }

// Writes one account under organisation 0, whose row must already exist because of the foreign
// key. With a contact row, name, address, phone and dates are copied from it and Name is ignored.
// With a null Contact the number is known only from a gift, so just the number and Name are
// stored.
void AppendDonorAccount(TOrvZelConnection* Connection, Integer ID, Integer ContactID, const WideString& Number,
                        const TUpgradeRow* Contact, const WideString& Name)
{
    if (!Contact) {
        UpgradeExec(Connection,
                    u"INSERT INTO DonorAccount (DonorAccountID, OrganizationID, ContactID, OrgAccountID, "
                    u"OrgAccountName) VALUES (?, 0, ?, ?, ?)",
                    {ID, ContactID, Number, Left(Name, 50)});
        return;
    }
    // Positions follow the SELECT of stage 7: 2 is the name, 3 to 6 the address, 7 the country, 8
    // and 9 the address dates, 10 the phone, 11 and 12 its dates. Reordering that SELECT would put
    // values in the wrong columns without an error.
    const TUpgradeRow& c = *Contact;
    // Columns of the contact row: see the SELECT in the step.
    UpgradeExec(Connection,
                u"INSERT INTO DonorAccount (DonorAccountID, OrganizationID, ContactID, OrgAccountID, OrgAccountName, "
                u"StreetAddress, City, StateProvince, PostalCode, CountryID, AddressLastUpdate, AddressLastSync, Phone, "
                u"PhoneLastUpdate, PhoneLastSync) VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {ID, ContactID, Number, Left(RowText(c, 2), 50), RowText(c, 3), Left(RowText(c, 4), 50),
                 Left(RowText(c, 5), 50), Left(RowText(c, 6), 25), c[7].IsNull() ? Null() : c[7], DateOrNull(c[8]),
                 DateOrNull(c[9]), RowText(c, 10), DateOrNull(c[11]), DateOrNull(c[12])});
}

// Contact columns that stage 12 converts one at a time. It runs after stage 11, so a column
// dropped there must not be listed here; the length of the list also drives the progress figure.
const char16_t* const ContactMemos_1_6[] = {
    u"MailingAddressBlock", u"Phone", u"Email", u"MailingAddress", u"HomeAddress", u"HomeAddressBlock",
    u"BusinessAddress", u"BusinessAddressBlock", u"OtherAddress", u"OtherAddressBlock", u"HomePhone", u"HomePhone2",
    u"HomeFax", u"BusinessPhone", u"BusinessPhone2", u"BusinessFax", u"CompanyMainPhone", u"AssistantPhone",
    u"OtherPhone", u"OtherFax", u"CarPhone", u"MobilePhone", u"PagerNumber", u"CallbackPhone", u"ISDNPhone",
    u"PrimaryPhone", u"RadioPhone", u"TelexPhone", u"TTYTDDPhone", u"Email1", u"Email2", u"Email3",
    u"BusinessHomePage", u"PersonalHomePage", u"ComputerNetworkName", u"FTPSite", u"InternetFreeBusyAddress",
    u"NetMeetingAlias", u"NetMeetingServer", u"UserCertificate", u"Profession", u"ManagerName", u"AssistantName",
    u"Department", u"JobTitle", u"OfficeLocation", u"ReferredByList", u"ReferredBy", u"Notes", u"Children", u"Hobby",
    u"NickName", u"Categories", u"User1", u"User2", u"User3", u"User4", u"SpouseCompanyName", u"SpouseProfession",
    u"SpouseHobby", u"SpouseNickName", u"OrgAccountIDs", u"RejectedDuplicateContactIDs", u"PhoneCountryIDs",
};

} // namespace

// Moves every character back by the shift, so "def" becomes "abc". An empty text stays empty,
// which stage 6 relies on to tell that no password was stored.
WideString DecryptText_1_5(const WideString& Text)
{
    WideString result = Text;
    for (char16_t& c : result)
        c = static_cast<char16_t>(c - WebPasswordShift_1_5);
    return result;
}

// The inverse of DecryptText_1_5: "abc" becomes "def".
WideString EncryptText_1_5(const WideString& Text)
{
    WideString result = Text;
    for (char16_t& c : result)
        c = static_cast<char16_t>(c + WebPasswordShift_1_5);
    return result;
}

// Makes a column a compressed memo that is never Null and defaults to an empty text. Both names go
// into the SQL as they are, without quoting, so they must be plain identifiers.
void ConvertStandardMemo(TOrvZelConnection* Connection, const WideString& Table, const WideString& Column)
{
    // Nulls have to go first, since the NOT NULL rule in the next statement cannot hold while a
    // row still has one.
    Connection->Execute(Format(u"UPDATE %s SET %s = '' WHERE %s IS NULL", {Table, Column, Column}));
    Connection->Execute(Format(u"ALTER TABLE %s ALTER COLUMN %s  MEMO WITH COMPRESSION NOT NULL DEFAULT \"\"", {Table, Column}));
}

// The unnamed catalog and integer are not used; stage 2 binds a catalog of its own. The stages
// must stay in their order, because each reads columns or rows that an earlier one made and that a
// later one may remove.
void UpgradeDb_1_5_To_1_6(TOrvZelConnection* Connection, TAdoxCatalog&, Integer, TOrvFlashForm* Flash)
{
    TProgress progress(Flash);

    // 1. Donation numbers move to a column of their own while their index goes.
    try {
        // Run apart from the statements below, so that a missing index does not stop them.
        Connection->Execute(u"ALTER Table Gift DROP CONSTRAINT contact_date_desc");
    } catch (const Exception&) {
        // Only some databases ever had that index.
    }
    // Empty numbers are not copied and so become Null in Temp. The new unique index lets Null
    // repeat, whereas repeated empty texts under one organisation would collide. The old index
    // goes first because it covers the column being dropped.
    UpgradeSql(Connection, {u"ALTER Table Gift DROP CONSTRAINT ContactIDOrgDonationID",
                            u"ALTER TABLE Gift ADD COLUMN Temp TEXT(15) WITH COMPRESSION NULL",
                            u"UPDATE Gift SET Temp = OrgDonationID WHERE OrgDonationID <> \"\"",
                            u"ALTER TABLE Gift DROP COLUMN OrgDonationID"});
    const int tiedDonations = RemoveDuplicateDonations(Connection);

    // 2. The organisation tables and the new gift and contact columns.
    VerifyNoCommands();
    try {
        TAdoxCatalog catalog(Connection->CheckEngine());
        // Parents come before the tables that refer to them: the login and designation tables need
        // Organization, and their link table needs both.
        for (const char16_t* table : {u"Organization", u"LoginProfile", u"Designation", u"LoginProfileDesignation",
                                      u"DonorAccount"})
            AddOrvZelTable(catalog, table);
    } catch (...) {
        // Drops whatever was queued before the failure, so that a later batch does not run
        // commands for tables that were not made.
        SQLCommands().Clear();
        throw;
    }
    PerformCommands(Connection);
    TableColumnGroup(Connection, u"Gift", [](TAdoxTable& gift) {
        AddColumn(gift, u"OrgDonationID", TJetType::Text, 15, NullOK, NoSqlDefault);
        AddIntegerColumn(gift, u"OrganizationID", Req, u"0");
        AddIntegerColumn(gift, u"DesignationID", NullOK, NoSqlDefault);
        AddIntegerColumn(gift, u"DonorAccountID", NullOK, NoSqlDefault);
        AddStandard_String(gift, u"OrgMotivationID", 15);
        // Donation numbers are unique per organisation. The column is new and still Null at this
        // point, so the index can be built now; it is put to the test when stage 8 copies the
        // numbers in.
        AddIndex(gift, u"OrganizationOrgDonationID", {u"OrganizationID", u"OrgDonationID"}, {}, true, adIndexNullsAllow);
        AddIndex(gift, u"ContactIDOrgDonationID", {u"ContactID", u"OrgDonationID"}, {}, false, adIndexNullsAllow);
        // Deleting an organisation that still has gifts is refused, while a change of its key is
        // carried into the gifts. The two relations below follow the same rule.
        AddForeignKey(gift, u"GiftOrganization", u"OrganizationID", u"Organization", u"OrganizationID", adRINone,
                      adRICascade);
        AddForeignKey(gift, u"GiftDesignation", u"DesignationID", u"Designation", u"DesignationID", adRINone,
                      adRICascade);
        AddForeignKey(gift, u"GiftDonorAccount", u"DonorAccountID", u"DonorAccount", u"DonorAccountID", adRINone,
                      adRICascade);
    });
    TableColumnGroup(Connection, u"Contact", [](TAdoxTable& contact) {
        // False is only a starting value. Stage 3 works out both flags from the update and sync
        // dates, which stage 11 later drops.
        AddBooleanColumn(contact, u"OrgAddressOutOfSync", Req, u"False");
        AddBooleanColumn(contact, u"OrgPhoneOutOfSync", Req, u"False");
    });

    // 3.
    UpgradeSql(Connection,
               {u"UPDATE GIFT SET OrgMotivationID = \"\"",
                u"UPDATE CONTACT SET OrgAddressOutOfSync = (((OrgAccountAddressLastUpdate Is Not Null) AND "
                u"(OrgAccountAddressSyncDate Is Null)) OR (OrgAccountAddressLastUpdate <> OrgAccountAddressSyncDate))",
                u"UPDATE CONTACT SET OrgPhoneOutOfSync = (((OrgAccountPhoneLastUpdate Is Not Null) AND "
                u"(OrgAccountPhoneSyncDate Is Null)) OR (OrgAccountPhoneLastUpdate <> OrgAccountPhoneSyncDate))"});

    // 4. The web settings of 1.5.
    const WideString account = OldSetting(Connection, u"WebAccount");
    const WideString password = DecryptText_1_5(OldSetting(Connection, u"WebPassword"));
    // The dates are stored as whole numbers in text. A missing or unreadable one gives 0, which
    // stage 6 writes as Null instead of as a date.
    const Integer giftSync = StrToIntDef(OldSetting(Connection, u"WebGiftLastSyncDate"), 0);
    const Integer addressSync = StrToIntDef(OldSetting(Connection, u"WebAddressLastSyncDate"), 0);
    const WideString queryIniName = OldSetting(Connection, u"OrgQueryIniName");
    const WideString queryIni = OldSetting(Connection, u"OrgQueryIni");
    // Name and abbreviation each fall back to the name of the query settings when they have no
    // setting of their own.
    WideString orgName = OldSetting(Connection, u"OrgName");
    if (orgName.empty())
        orgName = queryIniName;
    WideString orgAbbrev = OldSetting(Connection, u"OrgAbbrev");
    if (orgAbbrev.empty())
        orgAbbrev = queryIniName;
    Variant logo;
    // The setting holds the address as its text and the picture in the extra value. A picture
    // without an address is discarded.
    const WideString logoURL = OldSetting(Connection, u"OrgWebLogo_JPEG_476x100", &logo);
    if (logoURL.empty())
        logo = Null();
    // Everything needed must be read above this loop; from here on the local variables are what
    // stage 6 works with.
    for (const char16_t* name : {u"WebAccount", u"WebPassword", u"WebGiftLastSyncDate", u"WebAddressLastSyncDate",
                                 u"OrgQueryIniName", u"OrgQueryIni", u"OrgMagazine", u"OrgWebLogo_JPEG_476x100"})
        UpgradeExec(Connection, u"DELETE FROM Property WHERE PropName = ?", {WideString(name)});

    // 5.
    WideString code;
    // The first rule that matches wins, since later ones are tried only while the code is empty.
    // With no match the code stays empty and stage 6 creates no organisation of its own.
    for (const TOrgCodeRule& rule : OrgCodeRules)
        if (code.empty() && queryIni.find(rule.AddressPart) != WideString::npos)
            code = rule.Code;

    // 6. and 7. change rows only.
    std::vector<TUpgradeRow> contacts;
    // Account number to owner, filled from the contacts in stage 7 and extended in stage 9 by
    // numbers found only on gifts.
    std::map<WideString, TAccountEntry> index;
    // Points into the contacts vector, which must not be resized or reassigned once these pointers
    // are taken.
    std::map<WideString, const TUpgradeRow*> listedBy;
    Connection->BeginTrans();
    try {
    // Must come before any donor account is added: they are all written with organisation 0 and
    // refer to this row.
    Connection->Execute(u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, "
                        u"Abbreviation) VALUES (0, 'None', 'None', 'None', 'None', 'None')");
    // Every one of the five values is needed; if one is missing, neither the organisation nor the
    // login is created and only the 'None' row exists.
    if (!account.empty() && !password.empty() && !queryIniName.empty() && !queryIni.empty() && !code.empty()) {
        const Integer orgID = NewKey();
        UpgradeExec(Connection,
                    u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, "
                    u"Abbreviation, JPEGLogoURL, JPEGLogo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {orgID, code, queryIni, queryIniName, orgName, orgAbbrev, logoURL, logo});
        // Uses the same orgID as the row just written, which must therefore exist first. The
        // password goes in under the new encryption. Password is a reserved word in Jet SQL, hence
        // the brackets.
        UpgradeExec(Connection,
                    u"INSERT INTO LoginProfile (LoginProfileID, OrganizationID, Login, [Password], GiftLastSyncDate, "
                    u"AddressLastSyncDate) VALUES (?, ?, ?, ?, ?, ?)",
                    {NewKey(), orgID, account, Encrypt(password, ScramblerSettings().PasswordKey),
                     giftSync ? Variant::FromDateTime(giftSync) : Null(),
                     addressSync ? Variant::FromDateTime(addressSync) : Null()});
    }

    // 7. One donor account per account number the contacts list, for the
    // first contact (in key order) that lists it.
    progress.Show(4);
    // The key order settles which contact owns a shared number. The rows stay in memory because
    // stage 10 uses them again.
    contacts = UpgradeRows(
        Connection, u"SELECT ContactID, OrgAccountIDs, OrgAccountName, OrgAccountStreetAddress, OrgAccountCity, "
                    u"OrgAccountState, OrgAccountZip, OrgAccountCountryID, OrgAccountAddressLastUpdate, "
                    u"OrgAccountAddressSyncDate, OrgAccountPhone, OrgAccountPhoneLastUpdate, OrgAccountPhoneSyncDate "
                    u"FROM Contact ORDER BY ContactID");
    // emplace succeeds only for a number not seen before. If contact 5 lists A and B and contact 9
    // lists B and C, then A and B go to contact 5 and only C to contact 9. Empty numbers are
    // passed over.
    for (const TUpgradeRow& row : contacts)
        for (const WideString& number : NormalisedAccountIDs(RowText(row, 1)))
            if (!number.empty() && index.emplace(number, TAccountEntry{row[0].AsInteger(), 0}).second)
                listedBy[number] = &row;
    // Counts accounts to report the halfway mark: with 10 accounts, 8% appears after the fifth.
    // With a single account half is 0, which the count never equals, so the mark is skipped.
    std::size_t done = 0;
    for (auto& [number, entry] : index) {
        entry.DonorAccountID = NewKey();
        AppendDonorAccount(Connection, entry.DonorAccountID, entry.ContactID, number, listedBy[number], {});
        if (++done == index.size() / 2)
            progress.Show(8);
    }

    } catch (...) {
        Connection->RollbackTrans();
        throw;
    }
    Connection->CommitTrans();

    // 8.
    progress.Show(12);
    // The copy has to run before Temp is dropped, and the unique index checks it row by row, which
    // is why RemoveDuplicateDonations ran earlier. Organisation 0 exists since stage 6.
    UpgradeSql(Connection, {u"UPDATE Gift SET OrgDonationID = Temp", u"ALTER TABLE Gift DROP COLUMN Temp",
                            u"UPDATE Gift SET OrganizationID = 0"});

    // 9. and 10. change rows only.
    Connection->BeginTrans();
    try {

    // 9. Every gift to the donor account of its number.
    const auto gifts = UpgradeRows(Connection, u"SELECT GiftID, ContactID, OrgAccountID, OrgAccountName FROM Gift");
    for (std::size_t i = 0; i < gifts.size(); ++i) {
        // Reports about seven times, and the size test keeps the divisor from being 0 for fewer
        // than seven gifts. The figure moves in steps of 4 from 16: with 70 gifts, gift 20 gives
        // 24 * 20 / 70 = 6, rounded down to 4, so 20%.
        if (gifts.size() >= 7 && i % (gifts.size() / 7) == 0)
            progress.Show(16 + static_cast<int>(24 * i / gifts.size()) / 4 * 4);
        const TUpgradeRow& gift = gifts[i];
        // Cleaned like the contacts' lists, or the lookup would miss accounts written differently.
        // A gift without a number keeps its contact and gets no donor account.
        const WideString number = CleanOrgID(RowText(gift, 2));
        if (number.empty())
            continue;
        auto found = index.find(number);
        // No contact lists this number, so an account is made for the gift's own contact, with the
        // name taken from the gift. Adding it to the index lets later gifts with the same number
        // share it.
        if (found == index.end()) {
            const TAccountEntry entry{gift[1].AsInteger(), NewKey()};
            AppendDonorAccount(Connection, entry.DonorAccountID, entry.ContactID, number, nullptr, RowText(gift, 3));
            found = index.emplace(number, entry).first;
        }
        Force(found != index.end(), WideLoadResString(&SAccountNotAdded));
        // The gift also moves to the contact that owns the account. A gift of contact 9 whose
        // number belongs to contact 5 becomes a gift of contact 5.
        UpgradeExec(Connection, u"UPDATE Gift SET DonorAccountID = ?, ContactID = ? WHERE GiftID = ?",
                    {found->second.DonorAccountID, found->second.ContactID, gift[0]});
    }
    progress.Show(40);

    // 10.
    progress.Show(44);
    // Rewrites each contact's account list cleaned and sorted. The text was read in stage 7 and
    // nothing has changed it since, so comparing with it shows which rows need writing.
    for (const TUpgradeRow& row : contacts) {
        std::vector<WideString> ids = NormalisedAccountIDs(RowText(row, 1));
        std::sort(ids.begin(), ids.end());
        TOrvStringList list;
        for (const WideString& id : ids)
            list.Add(id);
        const WideString text = list.CommaText();
        if (text != RowText(row, 1))
            UpgradeExec(Connection, u"UPDATE Contact SET OrgAccountIDs = ? WHERE ContactID = ?", {text, row[0]});
    }

    } catch (...) {
        Connection->RollbackTrans();
        throw;
    }
    Connection->CommitTrans();

    // 11.
    for (const char16_t* column :
         {u"OrgAccountName", u"OrgAccountStreetAddress", u"OrgAccountCity", u"OrgAccountState", u"OrgAccountZip",
          u"OrgAccountCountryID", u"OrgAccountAddressLastUpdate", u"OrgAccountAddressSyncDate", u"OrgAccountPhone",
          u"OrgAccountPhoneLastUpdate", u"OrgAccountPhoneSyncDate"})
        Connection->Execute(WideString(u"ALTER TABLE Contact DROP COLUMN ") + column);
    // These two were the source for stage 9, so they can go only after its transaction has been
    // committed.
    UpgradeSql(Connection, {u"ALTER TABLE Gift DROP COLUMN OrgAccountID", u"ALTER TABLE Gift DROP COLUMN OrgAccountName"});

    // 12.
    ConvertStandardMemo(Connection, u"LookupFavorite", u"LookupOrder");
    const std::size_t memoCount = std::size(ContactMemos_1_6);
    for (std::size_t i = 0; i < memoCount; ++i) {
        ConvertStandardMemo(Connection, u"Contact", ContactMemos_1_6[i]);
        // Rises from 48 in steps of 4: with 64 columns, index 10 gives 48 * 10 / 64 = 7, rounded
        // down to 4, so 52%. The last column shows 92%.
        progress.Show(48 + static_cast<int>(48 * i / memoCount) / 4 * 4);
    }
    ConvertStandardMemo(Connection, u"History", u"Notes");
    ConvertStandardMemo(Connection, u"Task", u"Notes");
    ConvertStandardMemo(Connection, u"Task", u"Categories");
    progress.Show(100);

    // 13.
    RowsInTransaction(Connection, [Connection] {
        // Comes last because the recalculation reads the finished 1.6 layout, with accounts and
        // gifts already linked. Prep has to be called before the four updates, which all use the
        // tables it opens.
        TContactUpdater updater(nullptr);
        updater.Prep(Connection);
        updater.UpdateContactMailingData();
        updater.UpdateContactGiftData();
        updater.UpdateContactHistoryData();
        updater.UpdateContactAccountData();
    });

    // Told to the user only once all stages have succeeded.
    if (tiedDonations > 0)
        MessageBoxW(nullptr, Format(WideLoadResString(&STiedDonationNumbers), {tiedDonations}),
                    Application()->Title(), MB_OK | MB_ICONINFORMATION);
}

// ---- the contact recalculation ----

TContactUpdater::TContactUpdater(TComponent* AOwner) : TComponent(AOwner) {}

// Frees the owned tables while FLastEdit, which their edit handlers write to, still exists.
TContactUpdater::~TContactUpdater() { DestroyComponents(); }

// Creates and opens the three tables that the update methods share. They belong to this object,
// and the connection must stay open for as long as it is in use.
void TContactUpdater::Prep(TOrvZelConnection* Connection)
{
    Connection->StartCountryTable();
    FContacts = new TOrvContactTable(this);
    FContacts->SetConnection(Connection);
    FContacts->SetIndexName(u"ContactID");
    FGifts = new TOrvCoreGiftTable(this);
    FGifts->SetConnection(Connection);
    FGifts->SetIndexName(u"contact_date_asc");
    FAccounts = new TOrvDonorAccountTable(this);
    FAccounts->SetConnection(Connection);
    FContacts->Open();
    FGifts->Open();
    FAccounts->Open();
    // The recalculation is no edit of the user's: each contact keeps the
    // time stamp by which synchronisation tells what the user changed.
    FContacts->BeforeEdit = [this](TDataSet*) { FLastEdit = FContacts->GetQLastEdit(); };
    // Puts the stamp back as soon as edit mode is entered, before any field is changed. One saved
    // value is enough, since the table edits one record at a time.
    FContacts->AfterEdit = [this](TDataSet*) { FContacts->SetQLastEdit(FLastEdit); };
}

void TContactUpdater::UpdateContactMailingData()
{
    // On this updater's own table, so the time stamps stay (the connection's
    // routine would stamp every contact it touches).
    FContacts->ForEachRecord(nullptr, WideLoadResString(&SCheckingContactData), false,
                             [](void*, TOrvTable* Table, TField*) {
                                 // The cast relies on the walk handing back the table it was
                                 // started on, here FContacts.
                                 static_cast<TOrvContactTable*>(Table)->RecalculateFields();
                             },
                             nullptr);
}

void TContactUpdater::UpdateContactGiftData()
{
    FContacts->ForEachRecord(nullptr, WideLoadResString(&SCheckingGiftData), false,
                             [this](void*, TOrvTable*, TField*) {
                                 SetContactGiftData(FContacts, FGifts, nullptr);
                                 // Posts only when the calculation left the record in edit mode,
                                 // so a contact that needed no change is not written.
                                 if (FContacts->InEditMode())
                                     FContacts->SafePost();
                             },
                             nullptr);
}

void TContactUpdater::UpdateContactHistoryData()
{
    FContacts->ForEachRecord(nullptr, WideLoadResString(&SCheckingHistoryData), false,
                             [this](void*, TOrvTable*, TField*) { SetContactHistoryData(FContacts); }, nullptr);
}

void TContactUpdater::UpdateContactAccountData()
{
    // The account rules write the contact row with SQL, which stamps it;
    // the stamps are put back afterwards, as for the edits above.
    auto* connection = static_cast<TOrvZelConnection*>(FContacts->Connection());
    // Taken before any account is calculated; once the rules have run, the old stamps can no
    // longer be read from the table.
    const auto stamps = UpgradeRows(connection, u"SELECT ContactID, LastEdit FROM Contact");
    // Paired with UnlockUpdate on both the normal and the failing path, so an exception does not
    // leave the contact table locked.
    FContacts->LockUpdate();
    try {
        FAccounts->ForEachRecord(nullptr, WideLoadResString(&SCheckingAccountInfo), false,
                                 [this](void*, TOrvTable* Table, TField*) {
                                     if (Table != FAccounts)
                                         throw EOrvInternalError(WideLoadResString(&SExpectedDonorAccount));
                                     FAccounts->CalculateAccountData();
                                 },
                                 nullptr);
    } catch (...) {
        FContacts->UnlockUpdate();
        throw;
    }
    FContacts->UnlockUpdate();
    // Touches only contacts whose stamp differs from the saved one.
    for (const TUpgradeRow& stamp : stamps)
        UpgradeExec(connection, u"UPDATE Contact SET LastEdit = ? WHERE ContactID = ? AND LastEdit <> ?",
                    {stamp[1], stamp[0], stamp[1]});
}

// ---- the relation repair ----

void FixForeignKeysBlunder_1_6_1(TOrvZelConnection* Connection)
{
    SetSuppressFlashMessages(false);
    // Held by a unique_ptr, so the message goes away on every exit, including an exception.
    std::unique_ptr<TOrvFlashForm> flash(FlashMessage(WideLoadResString(&SMinorUpgrade)));
    // One foreign key to rebuild. Column serves for both sides, as the key has the same name in
    // the two tables.
    struct TRelation {
        const char16_t* Table;
        const char16_t* Name;
        const char16_t* Column;
        const char16_t* Related;
        int DeleteRule;
    };
    // Deleting a parent takes its login, designation and account rows with it, but gifts use
    // adRINone: a parent that still has gifts cannot be deleted, so no gift is lost that way.
    const TRelation relations[] = {
        {u"LoginProfile", u"LoginProfileOrganization", u"OrganizationID", u"Organization", adRICascade},
        {u"Designation", u"DesignationOrganization", u"OrganizationID", u"Organization", adRICascade},
        {u"LoginProfileDesignation", u"LoginProfile", u"LoginProfileID", u"LoginProfile", adRICascade},
        {u"LoginProfileDesignation", u"Designation", u"DesignationID", u"Designation", adRICascade},
        {u"DonorAccount", u"DonorAccountOrganization", u"OrganizationID", u"Organization", adRICascade},
        {u"DonorAccount", u"DonorAccountContact", u"ContactID", u"Contact", adRICascade},
        {u"Gift", u"GiftOrganization", u"OrganizationID", u"Organization", adRINone},
        {u"Gift", u"GiftDesignation", u"DesignationID", u"Designation", adRINone},
        {u"Gift", u"GiftDonorAccount", u"DonorAccountID", u"DonorAccount", adRINone},
    };
    // The file image is saved before the first table is altered, under a name that carries the
    // current database version.
    SaveJetFileImage(*Connection->CheckEngine(), FreeBackupName(Connection->MdbFileName(), GetDbVer(Connection)));
    // The engine changes no table's design inside a transaction, so each
    // table's relations are dropped and made again in one change of that
    // table: no relation is ever missing, and a failure leaves each table
    // either as it was or repaired.
    const auto& engine = Connection->CheckEngine();
    for (const char16_t* table : {u"LoginProfile", u"Designation", u"LoginProfileDesignation", u"DonorAccount", u"Gift"}) {
        const TJetTable* current = engine->FindTable(table);
        if (!current)
            throw EOleException(u"The Microsoft Jet database engine cannot find the input table or query '" +
                                WideString(table) + u"'.  Make sure it exists and that its name is spelled correctly.");
        // Works on a copy, so the engine's own definition stays as it was until AlterTable
        // receives the finished one.
        TJetTable repaired = *current;
        for (const TRelation& r : relations) {
            // Converted to WideString so that the text is compared and not the two pointers.
            if (WideString(r.Table) != table)
                continue;
            // erase_if returns how many keys it removed. Zero means the expected relation is
            // absent, and the exception comes before this table is altered; tables handled earlier
            // keep their repair.
            if (!std::erase_if(repaired.Keys, [&](const TJetKey& k) { return JetSameName(k.Name, r.Name); }))
                throw EOleException(u"CHECK constraint '" + WideString(r.Name) + u"' does not exist.");
            TJetKey key;
            key.Name = r.Name;
            key.Type = jkForeign;
            key.Columns = {r.Column};
            key.RelatedTable = r.Related;
            key.RelatedColumns = {r.Column};
            key.DeleteRule = r.DeleteRule == adRICascade ? jrCascade : jrNone;
            // Key changes in the parent are passed on for all nine relations; only the delete rule
            // differs between them.
            key.UpdateRule = jrCascade;
            repaired.Keys.push_back(std::move(key));
        }
        engine->AlterTable(repaired);
    }
}
