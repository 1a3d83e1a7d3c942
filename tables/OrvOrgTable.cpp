/*
 * Stores organisations and the donor accounts they report, and keeps the contacts and gifts in
 * step with those accounts. Posting or deleting an account goes through table hooks, which compare
 * the row with a snapshot taken when editing began and then update Contact and Gift by SQL.
 * ApplyRecord brings in one downloaded record and afterwards decides whether its address and phone
 * already agree with the contact. The account index maps cleaned account numbers to keys and needs
 * StartIndex before FindDonorAccountID.
 */
#include "OrvOrgTable.h"

#include "AdoRecordset.h"
#include "DBFields.h"
#include "ExtCtrls.h"
#include "Format.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvContactTable.h"
#include "OrvDB.h"
#include "OrvKivAddress.h"
#include "OrvKivPhone.h"
#include "OrvMiscUtils.h"
#include "OrvQVListObjects.h"
#include "OrvStringListBatch.h"
#include "Pictures.h"
#include "OrvQVDBUtils.h"
#include "OrvSysUtils.h"
#include "OrvZelUtils.h"
#include "Streams.h"
#include "SysUtils.h"
#include "ZelConnection.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// A comparison with Null is not true in SQL, so an update that was never synced needs the first
// part. With both dates Null the account counts as in sync.
const WideString AddressOutOfSyncCondition =
    u"( ((AddressLastUpdate Is Not Null) AND (AddressLastSync Is Null))  OR (AddressLastUpdate <> AddressLastSync) )";
const WideString PhoneOutOfSyncCondition =
    u"( ((PhoneLastUpdate Is Not Null) AND (PhoneLastSync Is Null))  OR (PhoneLastUpdate <> PhoneLastSync) )";

// The ten name parts of an account and the contact columns they become.
const struct {
    // The rows must keep the order of RecordNames, because the loops pair the two by position.
    const char16_t* Account;
    const char16_t* Contact;
} NameParts[] = {
    {u"OrganizationName", u"CompanyName"}, {u"PrimaryTitle", u"Title"},
    {u"PrimaryGivenName", u"FirstName"},   {u"PrimaryMiddleName", u"MiddleName"},
    {u"PrimaryFamilyName", u"LastName"},   {u"PrimarySuffix", u"Suffix"},
    {u"SpouseTitle", u"SpouseTitle"},      {u"SpouseGivenName", u"Spouse"},
    {u"SpouseMiddleName", u"SpouseMiddleName"}, {u"SpouseFamilyName", u"SpouseLastName"},
};

// The record's ten name parts in the order of NameParts.
std::array<const WideString*, 10> RecordNames(const TOrgAddress& Record)
{
    // The pointers refer into Record, so the result must not outlive it.
    return {&Record.OrganizationName,  &Record.PrimaryTitle,      &Record.PrimaryGivenName,
            &Record.PrimaryMiddleName, &Record.PrimaryFamilyName, &Record.PrimarySuffix,
            &Record.SpouseTitle,       &Record.SpouseGivenName,   &Record.SpouseMiddleName,
            &Record.SpouseFamilyName};
}

// For example, (212) 555-0100 becomes 2125550100, so differences in punctuation drop out of a
// comparison.
WideString DigitsOf(const WideString& Text)
{
    WideString digits;
    for (WideChar c : Text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

// No row and a Null result both count as 0.
Integer CountOf(TADOConnection* Connection, const WideString& SQL)
{
    Variant value;
    GetSqlResultDef(Connection, SQL, 0, value);
    return value.IsNull() ? 0 : value.AsInteger();
}

bool LocateExact(TOrvTable* Table, const WideString& Field, const WideString& Value)
{
    // An empty key would otherwise match a record whose field is blank. After a false result the
    // table may stand on a different row than before.
    if (Value.empty())
        return false;
    // The database compares texts without regard to case; these keys must
    // match as given.
    return Table->Locate(Field, Variant(Value), 0) && GetAsWideString(Table->FieldByName(Field)) == Value;
}

} // namespace

// Gives account numbers one spelling for comparison: 0042 becomes 42, while an ID with any other
// character, such as A007, is only trimmed.
WideString CleanOrgID(const WideString& Text)
{
    WideString id = Trim(Text);
    if (id.empty() || HasNonDigits(id))
        return id;
    std::size_t zeros = 0;
    // Stops before the last character, so 000 becomes 0 and not an empty text.
    while (zeros + 1 < id.size() && id[zeros] == u'0')
        ++zeros;
    return id.substr(zeros);
}

// ---- organisations ----

TOrvCoreOrgTable::TOrvCoreOrgTable(TComponent* AOwner) : TOrvListTable(AOwner, scOrganization)
{
    GetMergeFields()->Add(u"QueryIni");
}

const TClassInfo& TOrvCoreOrgTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCoreOrgTable>(u"TOrvCoreOrgTable", &TOrvListTable::StaticClassInfo()).Build();
    return Info;
}

WideString TOrvCoreOrgTable::GetQCode() const { return GetAsWideString(FieldByName(u"Code")); }
WideString TOrvCoreOrgTable::GetQQueryIni() const { return GetAsWideString(FieldByName(u"QueryIni")); }
WideString TOrvCoreOrgTable::GetQQueryIniName() const { return GetAsWideString(FieldByName(u"QueryIniName")); }
WideString TOrvCoreOrgTable::GetQAbbreviation() const { return GetAsWideString(FieldByName(u"Abbreviation")); }
WideString TOrvCoreOrgTable::GetQJPEGLogoURL() const { return GetAsWideString(FieldByName(u"JPEGLogoURL")); }

const TClassInfo& TOrvOrgTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvOrgTable>(u"TOrvOrgTable", &TOrvCoreOrgTable::StaticClassInfo()).Build();
    return Info;
}

// The keys are tried in this order and the first hit wins, so a record with the code is preferred
// to another with the same query-ini. On success the table stands on the record, which the callers
// rely on.
bool TOrvOrgTable::FindOrg(const WideString& Code, const WideString& QueryIni, const WideString& QueryIniName)
{
    return LocateExact(this, u"Code", Code) || LocateExact(this, u"QueryIni", QueryIni) ||
           LocateExact(this, u"QueryIniName", QueryIniName);
}

Integer TOrvOrgTable::DeriveOrganizationID_NoJPEG(const WideString& Code, const WideString& QueryIni,
                                                  bool ReplaceQueryIni, const WideString& Abbreviation,
                                                  const WideString& Description, const WideString& QueryIniName)
{
    Force(!Code.empty(), u"Internal Error: DeriveOrganizationID requires parameter: Code.");
    Force(!QueryIni.empty(), u"Internal Error: DeriveOrganizationID requires parameter: QueryIni.");
    Force(!QueryIniName.empty(), u"Internal Error: DeriveOrganizationID requires parameter: QueryIniName.");
    // The description falls back to the ini name and the abbreviation to the description; with
    // both empty and acme.ini as name, both become acme.ini.
    const WideString description = Description.empty() ? QueryIniName : Description;
    const WideString abbreviation = Abbreviation.empty() ? description : Abbreviation;
    // A record with key 0 is not taken as a match, and a new one is appended instead.
    if (FindOrg(Code, QueryIni, QueryIniName) && GetQID() != 0) {
        // Differing ini values count as a change only when the caller asked to replace them.
        const bool sameQueryIni = GetQQueryIni() == QueryIni && GetQQueryIniName() == QueryIniName;
        // Returning here avoids a post when the record already holds everything.
        if (GetQCode() == Code && (!ReplaceQueryIni || sameQueryIni) && GetQDesc() == description &&
            GetQAbbreviation() == abbreviation)
            return GetQID();
        Edit();
    } else {
        Append();
        // A new record takes the ini values whatever ReplaceQueryIni says; an existing one takes
        // them only in the block further down.
        SetAsWideString(FieldByName(u"QueryIni"), QueryIni);
        SetAsWideString(FieldByName(u"QueryIniName"), QueryIniName);
    }
    SetAsWideString(FieldByName(u"Code"), Code);
    SetQDesc(description);
    SetAsWideString(FieldByName(u"Abbreviation"), abbreviation);
    if (ReplaceQueryIni) {
        SetAsWideString(FieldByName(u"QueryIni"), QueryIni);
        SetAsWideString(FieldByName(u"QueryIniName"), QueryIniName);
    }
    SafePost();
    // The key is read after the post, from the record the table still stands on.
    return GetQID();
}

Integer TOrvOrgTable::DeriveOrganizationID(const WideString& Code, const WideString& QueryIni, bool ReplaceQueryIni,
                                           TStream* Logo, const WideString& LogoURL, const WideString& Abbreviation,
                                           const WideString& Description, const WideString& QueryIniName)
{
    const Integer id =
        DeriveOrganizationID_NoJPEG(Code, QueryIni, ReplaceQueryIni, Abbreviation, Description, QueryIniName);
    // Works on the current record, so it has to follow the call that found or added the
    // organisation.
    SaveImageToTable(LogoURL, Logo);
    return id;
}

void TOrvOrgTable::SaveImageToTable(const WideString& LogoURL, TStream* Logo)
{
    // The address decides whether the picture is stored again: under an unchanged LogoURL the
    // stream is not looked at.
    if (GetQJPEGLogoURL() == LogoURL)
        return;
    Edit();
    SetAsWideString(FieldByName(u"JPEGLogoURL"), LogoURL);
    auto* logo = static_cast<TBlobField*>(FieldByName(u"JPEGLogo"));
    if (Logo) {
        // The stream may have been left at its end by whoever filled it, so it is rewound before
        // loading.
        Logo->SetPosition(0);
        logo->LoadFromStream(Logo);
    } else {
        // Without a stream the old picture is removed, so it does not stay beside the new address.
        logo->Clear();
    }
    SafePost();
}

// Fills the image control from the current record; the record itself is not changed.
void TOrvOrgTable::SaveLogoToImage(TImage* Image)
{
    TMemoryStream Logo;
    static_cast<TBlobField*>(FieldByName(u"JPEGLogo"))->SaveToStream(&Logo);
    Image->Picture()->SetGraphic(CreateJPEGImageFromStream(&Logo));
}

// ---- donor accounts ----

TOrvCoreDonorAccountTable::TOrvCoreDonorAccountTable(TComponent* AOwner) : TOrvZelTable(AOwner, scDonorAccount)
{
    GetMergeFields()->Add(u"OrganizationID");
    GetMergeFields()->Add(u"OrgAccountID");
}

const TClassInfo& TOrvCoreDonorAccountTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCoreDonorAccountTable>(u"TOrvCoreDonorAccountTable", &TOrvZelTable::StaticClassInfo())
            .Build();
    return Info;
}

Integer TOrvCoreDonorAccountTable::GetQContactID() const { return FieldByName(u"ContactID")->GetAsInteger(); }
Integer TOrvCoreDonorAccountTable::GetQOrganizationID() const
{
    return FieldByName(u"OrganizationID")->GetAsInteger();
}
WideString TOrvCoreDonorAccountTable::GetText(const char16_t* Column) const
{
    return GetAsWideString(FieldByName(Column));
}
// Null becomes 0, so 0 stands for no date wherever these dates are compared.
TOrvDate TOrvCoreDonorAccountTable::GetDate(const char16_t* Column) const
{
    const TField* field = FieldByName(Column);
    return field->IsNull() ? 0 : GetOrvDate(field->GetAsDateTime());
}

const TClassInfo& TOrvDonorAccountTable::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvDonorAccountTable>(
                                       u"TOrvDonorAccountTable", &TOrvCoreDonorAccountTable::StaticClassInfo())
                                       .Build();
    return Info;
}

// Remembers the values that DoAfterPost needs for telling what the edit changed; it has to run
// before any field is set.
void TOrvDonorAccountTable::CapturePreEdit()
{
    FPreEdit.ContactID = GetQContactID();
    FPreEdit.OrganizationID = GetQOrganizationID();
    FPreEdit.AddressLastUpdate = GetDate(u"AddressLastUpdate");
    FPreEdit.AddressLastSync = GetDate(u"AddressLastSync");
    FPreEdit.PhoneLastUpdate = GetDate(u"PhoneLastUpdate");
    FPreEdit.PhoneLastSync = GetDate(u"PhoneLastSync");
}

void TOrvDonorAccountTable::DoAfterInsert()
{
    TOrvCoreDonorAccountTable::DoAfterInsert();
    // For a new row the snapshot holds its initial values, so dates filled in before the post
    // count as changes.
    CapturePreEdit();
}

void TOrvDonorAccountTable::DoAfterEdit()
{
    TOrvCoreDonorAccountTable::DoAfterEdit();
    CapturePreEdit();
}

void TOrvDonorAccountTable::DoBeforePost()
{
    TOrvCoreDonorAccountTable::DoBeforePost();
    // The insert state is over by the time DoAfterPost runs, so it is noted here.
    FInserting = State() == dsInsert;
}

void TOrvDonorAccountTable::DoAfterPost()
{
    TOrvCoreDonorAccountTable::DoAfterPost();
    const Integer contactID = GetQContactID();
    TOrvZelConnection* connection = GetConnection();
    if (FInserting) {
        UpdateOrgAccountIDs(contactID);
    } else if (contactID != FPreEdit.ContactID) {
        // Moving an account changes the ID lists of two contacts. Both updates run under one lock
        // on Contact, which is released on the failing path as well, so locks and unlocks stay
        // paired.
        connection->LockUpdate(scContact);
        try {
            UpdateOrgAccountIDs(FPreEdit.ContactID);
            UpdateOrgAccountIDs(contactID);
        } catch (...) {
            connection->UnlockUpdate(scContact, this);
            throw;
        }
        connection->UnlockUpdate(scContact, this);
    }
    // Gifts carry their own copy of organisation and contact, so they follow when either one
    // changes on an existing account.
    if (!FInserting && (contactID != FPreEdit.ContactID || GetQOrganizationID() != FPreEdit.OrganizationID))
        MoveGifts(FPreEdit.ContactID);
    // A bulk post still updates the ID lists and the gifts, but leaves out the two out-of-sync
    // flags.
    if (FBulk)
        return;
    // The flag needs recounting only when one of its two dates changed in this edit.
    if (GetDate(u"AddressLastUpdate") != FPreEdit.AddressLastUpdate ||
        GetDate(u"AddressLastSync") != FPreEdit.AddressLastSync)
        UpdateOutOfSync(contactID, true);
    if (GetDate(u"PhoneLastUpdate") != FPreEdit.PhoneLastUpdate || GetDate(u"PhoneLastSync") != FPreEdit.PhoneLastSync)
        UpdateOutOfSync(contactID, false);
}

void TOrvDonorAccountTable::DoBeforeDelete()
{
    TOrvCoreDonorAccountTable::DoBeforeDelete();
    // The row can no longer be read after the delete, so the contact it belonged to is kept.
    FDeletedContactID = GetQContactID();
}

void TOrvDonorAccountTable::DoAfterDelete()
{
    TOrvCoreDonorAccountTable::DoAfterDelete();
    // The deleted account may have been the contact's only one out of sync, so both flags are
    // counted again along with the ID list.
    UpdateOrgAccountIDs(FDeletedContactID);
    UpdateOutOfSync(FDeletedContactID, true);
    UpdateOutOfSync(FDeletedContactID, false);
}

void TOrvDonorAccountTable::UpdateOrgAccountIDs(Integer ContactID)
{
    TOrvStringList accounts;
    GetSqlStringListBasedOnFirstField(GetConnection()->CheckEngine(),
                                      u"SELECT OrgAccountID FROM DonorAccount WHERE ContactID = " + IntToStr(ContactID),
                                      &accounts);
    // Sorting gives the same set of accounts the same text, whatever order the rows come in; 7 and
    // 42 become 42,7. The comparison in the UPDATE depends on that.
    accounts.Sort();
    const WideString ids = FixSQLText(accounts.CommaText());
    // The last condition leaves an unchanged contact alone, so LastEdit moves and listeners are
    // told only when the list really differs.
    if (GetConnection()->Execute(WideFormat(u"UPDATE Contact  SET OrgAccountIDs = '%s',     LastEdit      = Now() "
                                            u"WHERE (ContactID = %d) AND (OrgAccountIDs <> '%s')",
                                            {ids, ContactID, ids})) > 0)
        GetConnection()->BroadcastDataChange(scContact, this);
}

// Counts over all accounts of the contact, so a single one out of sync is enough to set the flag.
void TOrvDonorAccountTable::UpdateOutOfSync(Integer ContactID, bool Address)
{
    const bool outOfSync =
        CountOf(GetConnection(), WideFormat(u"SELECT COUNT(*) FROM DonorAccount WHERE (ContactID = %d) AND (%s)",
                                            {ContactID, Address ? AddressOutOfSyncCondition : PhoneOutOfSyncCondition})) >
        0;
    // The flag is written as a number, -1 for true and 0 for false.
    const WideString flag = outOfSync ? u"-1" : u"0";
    // Each format takes the flag twice, once to set it and once to skip contacts that already have
    // it.
    const WideString sql =
        Address ? WideFormat(u"UPDATE Contact  SET OrgAddressOutOfSync = %s,     LastEdit      = Now() WHERE "
                             u"(ContactID = %d) AND (OrgAddressOutOfSync <> %s)",
                             {flag, ContactID, flag})
                : WideFormat(u"UPDATE Contact  SET OrgPhoneOutOfSync = %s,     LastEdit      = Now() WHERE "
                             u"(ContactID = %d) AND  (OrgPhoneOutOfSync <> %s)",
                             {flag, ContactID, flag});
    if (GetConnection()->Execute(sql) > 0)
        GetConnection()->BroadcastDataChange(scContact, this);
}

void TOrvDonorAccountTable::MoveGifts(Integer PreviousContactID)
{
    const Integer account = GetQID();
    const Integer organization = GetQOrganizationID();
    const Integer contact = GetQContactID();
    // Touches only gifts that differ from the account. When there are none, the broadcast and the
    // recalculation of contacts are left out too.
    if (GetConnection()->Execute(WideFormat(
            u"UPDATE Gift  SET OrganizationID = %d,     ContactID = %d,     LastEdit = Now() WHERE (DonorAccountID = "
            u"%d) AND ( (OrganizationID <> %d)   OR  (ContactID <> %d) )",
            {organization, contact, account, organization, contact})) == 0)
        return;
    GetConnection()->BroadcastDataChange(scGift, this);
    // A change of organisation alone moves no gift between contacts, so their gift data can stay.
    if (contact == PreviousContactID)
        return;
    // A table of its own is used, so no table that a caller has open is moved to another contact.
    TOrvContactTable contacts(nullptr);
    contacts.SetConnection(GetConnection());
    contacts.Open();
    contacts.LockUpdate();
    try {
        // The contact that lost the gifts and the one that gained them both need new gift data.
        for (Integer id : {PreviousContactID, contact}) {
            // A previous contact that cannot be found is skipped, and the other one is still
            // handled.
            if (!contacts.GotoID(id))
                continue;
            contacts.SetContactGiftData();
            // Posts only if the calculation left the table in edit mode.
            if (contacts.InEditMode())
                contacts.SafePost();
        }
    } catch (...) {
        contacts.UnlockUpdate();
        throw;
    }
    contacts.UnlockUpdate();
}

// Recomputes by hand what the post hooks do for a change. MoveGifts gets the current contact as
// the previous one, so it corrects the gifts and returns before recalculating contacts.
void TOrvDonorAccountTable::CalculateAccountData()
{
    const Integer contactID = GetQContactID();
    UpdateOrgAccountIDs(contactID);
    MoveGifts(contactID);
    UpdateOutOfSync(contactID, true);
    UpdateOutOfSync(contactID, false);
}

void TOrvDonorAccountTable::GetContactAccounts(TOrvStrings* List, Integer ContactID, bool WithIDs)
{
    // The list is replaced, not extended, and the query sets no order for the accounts.
    List->Clear();
    TAdoRecordset rows;
    rows.Open(GetConnection()->CheckEngine(),
              u"SELECT OrgAccountID, DonorAccountID FROM DonorAccount WHERE ContactID = " + IntToStr(ContactID),
              cmdText);
    for (; !rows.Eof(); rows.MoveNext())
        List->AddObject(rows.Value(0).AsWideString(), WithIDs ? IDAsObject(rows.Value(1).AsInteger()) : nullptr);
}

void TOrvDonorAccountTable::ApplyRecord(const TOrgAddress& Record, TOrvContactTable* ContactTable, TApplyMode Mode)
{
    // Both tables are placed on the record's own rows first, because everything below writes to or
    // compares the current row.
    ContactTable->ForceID(Record.ContactID);
    ForceID(Record.DonorAccountID);
    // DoAfterPost reads this member during SafePost, so it must be set before the post and reset
    // on both ways out.
    FBulk = Mode == TApplyMode::Bulk;
    try {
        SetIntegerFieldTo(FieldByName(u"OrganizationID"), Record.OrganizationID);
        SetIntegerFieldTo(FieldByName(u"ContactID"), Record.ContactID);
        SetStringFieldTo(FieldByName(u"OrgAccountID"), Record.OrgAccountID);
        SetStringFieldTo(FieldByName(u"OrgAccountName"), Record.OrgAccountName);
        SetBooleanFieldTo(FieldByName(u"IsOrganization"), Record.IsOrganization);
        const auto names = RecordNames(Record);
        for (std::size_t i = 0; i < std::size(NameParts); ++i)
            SetStringFieldTo(FieldByName(NameParts[i].Account), *names[i]);
        SetStringFieldTo(FieldByName(u"StreetAddress"), Record.StreetAddress);
        SetStringFieldTo(FieldByName(u"City"), Record.City);
        SetStringFieldTo(FieldByName(u"StateProvince"), Record.StateProvince);
        SetStringFieldTo(FieldByName(u"PostalCode"), Record.PostalCode);
        SetIntegerFieldTo(FieldByName(u"CountryID"), Record.CountryID);
        SetDateFieldTo(FieldByName(u"AddressLastUpdate"), Record.AddressLastUpdate);
        // A record without an update date also resets the sync date, so no old date is left to be
        // compared with a later update.
        if (Record.AddressLastUpdate == 0)
            SetDateFieldTo(FieldByName(u"AddressLastSync"), 0);
        SetStringFieldTo(FieldByName(u"Phone"), Record.Phone);
        SetDateFieldTo(FieldByName(u"PhoneLastUpdate"), Record.PhoneLastUpdate);
        if (Record.PhoneLastUpdate == 0)
            SetDateFieldTo(FieldByName(u"PhoneLastSync"), 0);
        // When no field had to change, the table is not in edit mode; then nothing is posted and
        // the hooks do not run.
        if (InEditMode())
            SafePost();
    } catch (...) {
        FBulk = false;
        throw;
    }
    FBulk = false;
    // The post may have changed the contact's row by SQL, so it is read again before its fields
    // are used below.
    if (Mode == TApplyMode::Bulk)
        ContactTable->Refresh();

    // A donor that the contact took for an organisation gets its name.
    if (!Record.IsOrganization && ContactTable->FieldByName(u"IsOrganization")->GetAsBoolean() &&
        GetAsWideString(ContactTable->FieldByName(u"CompanyName")) == Record.OrgAccountName) {
        // The copy also clears the contact's IsOrganization, so the same record does not lead here
        // a second time.
        ContactTable->Edit();
        CopyAddrRecNameFieldsToContactTable(ContactTable, Record);
        ContactTable->SafePost();
    }
    // These come last because they compare with the contact as it now stands. FBulk is off again,
    // so a sync date they post does update the contact's flags.
    MarkAddressInSyncWhenKnown(ContactTable);
    MarkPhoneInSyncWhenKnown(ContactTable);
}

void TOrvDonorAccountTable::MarkAddressInSyncWhenKnown(TOrvContactTable* ContactTable)
{
    const TOrvDate update = GetDate(u"AddressLastUpdate");
    const TOrvDate sync = GetDate(u"AddressLastSync");
    // Nothing is left to settle without an update, or when that update was synced already.
    if (update == 0 || update == sync)
        return;
    const WideString street = GetText(u"StreetAddress");
    const WideString city = GetText(u"City");
    const WideString state = GetText(u"StateProvince");
    const WideString zip = GetText(u"PostalCode");
    auto contact = [&](const char16_t* Column) { return GetAsWideString(ContactTable->FieldByName(Column)); };
    // A contact without any address has nothing to lose, so it takes the account's.
    // AcceptOrgAddress sets the sync date itself, hence the return.
    if (contact(u"MailingAddress").empty() && contact(u"MailingCity").empty() && contact(u"MailingState").empty() &&
        contact(u"MailingZip").empty()) {
        AcceptOrgAddress(ContactTable, GetQID());
        return;
    }
    // All four parts must be equal to the letter; the country is not compared.
    const bool sameAsContact = contact(u"MailingAddress") == street && contact(u"MailingCity") == city &&
                               contact(u"MailingState") == state && contact(u"MailingZip") == zip;
    // The address also counts as known when another account of the same contact has it and is in
    // sync. The query is skipped when the contact itself already matches.
    const bool knownByAnother =
        !sameAsContact &&
        CountOf(GetConnection(),
                WideFormat(u"SELECT COUNT(*) FROM DonorAccount WHERE (ContactID = %d) AND (DonorAccountID <> %d)   AND "
                           u"(StreetAddress = '%s') AND (City = '%s') AND (StateProvince = '%s')   AND (PostalCode = "
                           u"'%s') AND (%s)",
                           {GetQContactID(), GetQID(), FixSQLText(street), FixSQLText(city), FixSQLText(state),
                            FixSQLText(zip),
                            WideString(u"( (AddressLastUpdate Is Not Null) AND (AddressLastSync Is Not Null)  AND "
                                       u"(AddressLastUpdate = AddressLastSync) )")})) > 0;
    if (sameAsContact || knownByAnother) {
        // The early return has made sure that the two dates differ, so this is a real change for
        // SafePost to store.
        SetDateFieldTo(FieldByName(u"AddressLastSync"), update);
        SafePost();
    }
}

void TOrvDonorAccountTable::MarkPhoneInSyncWhenKnown(TOrvContactTable* ContactTable)
{
    const TOrvDate update = GetDate(u"PhoneLastUpdate");
    const TOrvDate sync = GetDate(u"PhoneLastSync");
    if (update == 0 || update == sync)
        return;
    const WideString contactPhone = GetAsWideString(ContactTable->FieldByName(u"Phone"));
    // As with the address, an empty field on the contact is filled from the account, and that call
    // also records the sync.
    if (contactPhone.empty()) {
        AcceptOrgPhone(ContactTable, GetQID());
        return;
    }
    const WideString phone = GetText(u"Phone");
    const WideString digits = DigitsOf(phone);
    const WideString contactDigits = DigitsOf(contactPhone);
    // Compares digits only. A contact's 1-212-555-0100 matches the account's 212-555-0100, because
    // those digits are found from the second position on. A number without digits must not match,
    // since an empty text would be found almost anywhere.
    const bool sameAsContact =
        !digits.empty() && (digits == contactDigits || contactDigits.find(digits, 1) != WideString::npos);
    // Here the other account's phone is compared as text by the database, not by its digits.
    const bool knownByAnother =
        !sameAsContact &&
        CountOf(GetConnection(),
                WideFormat(u"SELECT COUNT(*) FROM DonorAccount WHERE (ContactID = %d) AND (DonorAccountID <> %d)   AND "
                           u"(Phone = '%s') AND (%s)",
                           {GetQContactID(), GetQID(), FixSQLText(phone),
                            WideString(u"( (PhoneLastUpdate Is Not Null) AND (PhoneLastSync Is NOT Null)  AND "
                                       u"(PhoneLastUpdate = PhoneLastSync) )")})) > 0;
    if (sameAsContact || knownByAnother) {
        SetDateFieldTo(FieldByName(u"PhoneLastSync"), update);
        SafePost();
    }
}

void TOrvDonorAccountTable::AcceptOrgAddress(TOrvContactTable* ContactTable, Integer DonorAccountID)
{
    // The account comes first, because its row says which contact to go to.
    ForceID(DonorAccountID);
    ContactTable->ForceID(GetQContactID());
    ContactTable->Edit();
    TAddressInfo* addresses = ContactTable->GetAddressInfo();
    // The account has one address, and it goes into whichever type the contact has as its main
    // one.
    TSingleAddressInfo* address = addresses->GetAddress(addresses->GetQMainAddressType());
    address->SetWideStringValue(afStreetAddress, GetText(u"StreetAddress"));
    address->SetWideStringValue(afCity, GetText(u"City"));
    address->SetWideStringValue(afStateProvince, GetText(u"StateProvince"));
    address->SetWideStringValue(afPostalCode, GetText(u"PostalCode"));
    // An account without a country leaves the contact's country as it is.
    if (!FieldByName(u"CountryID")->IsNull() && FieldByName(u"CountryID")->GetAsInteger() != 0)
        address->SetQCountryID(FieldByName(u"CountryID")->GetAsInteger());
    // The contact is posted before the account is marked, so if this post throws, the account
    // stays out of sync.
    ContactTable->SafePost();
    // Edit is called outright, so the post has an open edit even if the dates are equal already.
    Edit();
    SetDateFieldTo(FieldByName(u"AddressLastSync"), GetDate(u"AddressLastUpdate"));
    SafePost();
}

void TOrvDonorAccountTable::AcceptOrgPhone(TOrvContactTable* ContactTable, Integer DonorAccountID)
{
    ForceID(DonorAccountID);
    ContactTable->ForceID(GetQContactID());
    ContactTable->Edit();
    TPhoneInfo* phones = ContactTable->GetPhoneInfo();
    WideString phone = GetText(u"Phone");
    // Turns 212/555-0100 into 212-555-0100. The digits stay the same, so the stored phone still
    // matches the account's in a later comparison by digits.
    std::replace(phone.begin(), phone.end(), u'/', u'-');
    phones->GetPhone(phones->GetQMainPhoneType())->SetQText(phone);
    ContactTable->SafePost();
    Edit();
    // Marks the phone as synced by copying its update date; the address dates are not touched.
    SetDateFieldTo(FieldByName(u"PhoneLastSync"), GetDate(u"PhoneLastUpdate"));
    SafePost();
}

// ---- the account index ----

TDonorAccountIndex::TDonorAccountIndex(TComponent* AOwner)
    : TComponent(AOwner), FIDs(std::make_unique<TOrvStringList>())
{
}

TDonorAccountIndex::~TDonorAccountIndex() = default;

// Must run before FindDonorAccountID, which uses the table and the organisation kept here. A new
// start discards the earlier index.
void TDonorAccountIndex::StartIndex(TOrvDonorAccountTable* DonorAccountTable, Integer OrganizationID)
{
    FTable = DonorAccountTable;
    FOrganizationID = OrganizationID;
    FIDs->Clear();
    // Find searches by order, so the list has to be sorted before the lookups.
    FIDs->SetSorted(true);
    // The organisation's own accounts come first, so they win a number that
    // an account of no organisation has too.
    std::vector<std::pair<WideString, TObject*>> accounts;
    for (Integer organization : {OrganizationID, 0}) {
        TAdoRecordset rows;
        rows.Open(FTable->GetConnection()->CheckEngine(),
                  u"SELECT OrgAccountID, DonorAccountID FROM DonorAccount WHERE OrganizationID = " +
                      IntToStr(organization),
                  cmdText);
        // Numbers are cleaned on entry just as on lookup, so 0042 in the database is found by 42.
        for (; !rows.Eof(); rows.MoveNext())
            accounts.emplace_back(CleanOrgID(rows.Value(0).AsWideString()), IDAsObject(rows.Value(1).AsInteger()));
        // For organisation 0 the second round would read the same accounts again.
        if (OrganizationID == 0)
            break;
    }
    AddObjectsAtOnce(*FIDs, std::move(accounts));
}

void TDonorAccountIndex::SaveAccount(const WideString& OrgAccountID, Integer DonorAccountID)
{
    const WideString id = CleanOrgID(OrgAccountID);
    int index;
    // A number already in the index keeps its first account. Nothing is written to the database
    // here.
    if (!FIDs->Find(id, index))
        FIDs->AddObject(id, IDAsObject(DonorAccountID));
}

Integer TDonorAccountIndex::LookupDonorAccountID(const WideString& OrgAccountID) const
{
    int index;
    // Gives -1 when the number is unknown, and leaves the account table where it is.
    return FIDs->Find(CleanOrgID(OrgAccountID), index) ? ObjectAsID(FIDs->Objects(index)) : -1;
}

Integer TDonorAccountIndex::FindDonorAccountID(const WideString& OrgAccountID, const WideString& OrgAccountName)
{
    ForceAssigned(FTable, u"DonorAccountTable");
    const Integer found = LookupDonorAccountID(OrgAccountID);
    if (found == -1)
        return -1;
    FTable->ForceID(found);
    // An account found under no organisation is taken over by the indexed one. As that changes its
    // organisation, the post also moves its gifts.
    FTable->SetIntegerFieldTo(FTable->FieldByName(u"OrganizationID"), FOrganizationID);
    // The row receives the number as reported, leading zeros included; only the index uses the
    // cleaned form.
    FTable->SetStringFieldTo(FTable->FieldByName(u"OrgAccountID"), OrgAccountID);
    FTable->SetStringFieldTo(FTable->FieldByName(u"OrgAccountName"), OrgAccountName);
    if (FTable->InEditMode())
        FTable->SafePost();
    return FTable->GetQID();
}

// The contact table must already be in edit mode, and the caller posts it. All ten parts are
// written, so an empty part in the record overwrites what the contact had.
void CopyAddrRecNameFieldsToContactTable(TOrvContactTable* ContactTable, const TOrgAddress& Record)
{
    ContactTable->FieldByName(u"IsOrganization")->SetAsBoolean(Record.IsOrganization);
    const auto names = RecordNames(Record);
    for (std::size_t i = 0; i < std::size(NameParts); ++i)
        SetAsWideString(ContactTable->FieldByName(NameParts[i].Contact), *names[i]);
}
