/*
 * Turns a CSV answer of donor addresses into records, matches them to stored accounts and
 * contacts, and writes them to the database. ConvertRawAddressTextToAddressArray fills the array,
 * GroomAddressArray sets the account and contact IDs and lists the donors without a contact, and
 * SyncAddressData stores the matched records and creates the listed donors that are checked. An ID
 * of -1 means none yet. The list refers to records by their index, so the array must keep its
 * order and size between the last two steps.
 */
#include "OrvWebAddressMatch.h"

#include "AdoRecordset.h"
#include "DateUtils.h"
#include "FindContact.h"
#include "IntegerText.h"
#include "OrvCSV.h"
#include "OrvContactTable.h"
#include "OrvDB.h"
#include "OrvKivCountryLookup.h"
#include "OrvKivDatabase.h"
#include "OrvKivNames.h"
#include "OrvQVDBUtils.h"
#include "OrvSystem.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <map>
#include <memory>
#include <set>

namespace {
ORV_RESOURCESTRING(OrvWebAddressMatch, SAddingContacts, "Adding Contacts...");

// The 25 columns of an address answer, bound once by name.
class TWebNameAddressFields {
public:
    // The field pointers belong to the data set, which must be loaded before this and outlive this
    // object. The values read are those of its current row.
    explicit TWebNameAddressFields(TDataSet* DataSet)
    {
        for (std::size_t i = 0; i < std::size(Names); ++i)
            FFields[i] = DataSet->FieldByName(Names[i]);
    }

    void CopyFieldsToAddrRec(TOrgAddress& Record, IKivDatabase* Database, Integer OrganizationID) const
    {
        // Starting from an empty record keeps values of an earlier use out of the fields that one
        // of the branches below leaves alone.
        Record = TOrgAddress();
        Record.DonorAccountID = -1;
        Record.ContactID = -1;
        Record.OrganizationID = OrganizationID;
        Record.OrgAccountID = CleanOrgID(Text(PEOPLE_ID));
        Record.OrgAccountName = Text(ACCT_NAME);
        Record.IsOrganization = Text(PERSON_TYPE) == u"O";
        if (Record.IsOrganization) {
            Record.OrganizationName = Text(LAST_NAME_ORG);
        } else {
            Record.PrimaryTitle = Text(TITLE);
            Record.PrimaryGivenName = Text(FIRST_NAME);
            Record.PrimaryMiddleName = Text(MIDDLE_NAME);
            Record.PrimaryFamilyName = Text(LAST_NAME_ORG);
            Record.PrimarySuffix = Text(SUFFIX);
            Record.SpouseTitle = Text(SP_TITLE);
            Record.SpouseGivenName = Text(SP_FIRST_NAME);
            Record.SpouseMiddleName = Text(SP_MIDDLE_NAME);
            // The spouse has no suffix field of its own here, so the suffix joins the family name;
            // Trim removes the blank left when either part is empty.
            Record.SpouseFamilyName = Trim(Text(SP_LAST_NAME) + u" " + Text(SP_SUFFIX));
            // A couple given in one field is split only when the spouse's
            // own field is empty.
            if (!Record.PrimaryTitle.empty() && Record.SpouseTitle.empty()) {
                // The spouse's half is taken first, because the next line overwrites the text that
                // holds both halves. Title and given name are split independently of each other.
                Record.SpouseTitle = GetSpouseHalf(Record.PrimaryTitle);
                Record.PrimaryTitle = GetPrimaryHalf(Record.PrimaryTitle);
            }
            if (!Record.PrimaryGivenName.empty() && Record.SpouseGivenName.empty()) {
                Record.SpouseGivenName = GetSpouseHalf(Record.PrimaryGivenName);
                Record.PrimaryGivenName = GetPrimaryHalf(Record.PrimaryGivenName);
            }
        }
        // Trim drops the line breaks that empty lines leave at the ends: with ADDR1 alone filled,
        // the result is just that line.
        Record.StreetAddress =
            Trim(Text(ADDR1) + u"\r\n" + Text(ADDR2) + u"\r\n" + Text(ADDR3) + u"\r\n" + Text(ADDR4));
        Record.City = Text(CITY);
        Record.StateProvince = Text(STATE);
        Record.PostalCode = Text(ZIP);
        // The country code is tried first. 0 means it was not found; then the description is
        // looked up, with the database's default country as the fallback.
        Record.CountryID = LookupCountryIDByCode(Database->GetCountryTable(), Text(COUNTRY));
        if (Record.CountryID == 0)
            Record.CountryID =
                LookupCountryID(Database->GetCountryTable(), Text(CNTRY_DESCR), Database->GetDefaultCountryID());
        // The joined address parts are never stored; they just tell GetWebDate whether there is an
        // address at all.
        Record.AddressLastUpdate = GetWebDate(
            Text(ADDR_CHANGED), Record.StreetAddress + Record.City + Record.StateProvince + Record.PostalCode);
        Record.Phone = Text(PHONE);
        Record.PhoneLastUpdate = GetWebDate(Text(PHONE_CHANGED), Record.Phone);
    }

    WideString RawPersonID() const { return Text(PEOPLE_ID); }

private:
    // The order must match Names below, since a column's value is its index in both Names and
    // FFields.
    enum TColumn {
        PERSON_TYPE, LAST_NAME_ORG, TITLE, FIRST_NAME, MIDDLE_NAME, SUFFIX, SP_TITLE, SP_FIRST_NAME, SP_MIDDLE_NAME,
        SP_LAST_NAME, SP_SUFFIX, ADDR1, ADDR2, ADDR3, ADDR4, CITY, STATE, ZIP, COUNTRY, CNTRY_DESCR, PHONE, PEOPLE_ID,
        ACCT_NAME, ADDR_CHANGED, PHONE_CHANGED, ColumnCount
    };
    static constexpr const char16_t* Names[ColumnCount] = {
        u"PERSON_TYPE", u"LAST_NAME_ORG", u"TITLE", u"FIRST_NAME", u"MIDDLE_NAME", u"SUFFIX", u"SP_TITLE",
        u"SP_FIRST_NAME", u"SP_MIDDLE_NAME", u"SP_LAST_NAME", u"SP_SUFFIX", u"ADDR1", u"ADDR2", u"ADDR3", u"ADDR4",
        u"CITY", u"STATE", u"ZIP", u"COUNTRY", u"CNTRY_DESCR", u"PHONE", u"PEOPLE_ID", u"ACCT_NAME",
        u"ADDR_CHANGED", u"PHONE_CHANGED"};

    WideString Text(TColumn Column) const { return GetAsWideString(FFields[Column]); }

    TField* FFields[ColumnCount] = {};
};

// The comparison is exact, so PersonID has to come in the same form as the listed IDs; the caller
// passes one that CleanOrgID has already been through. Without a list, no donor is the login's
// own.
bool IsOwnDesignation(const TAddressMatchContext& Context, const WideString& PersonID)
{
    if (Context.OwnDesignationIDs == nullptr)
        return false;
    for (int i = 0; i < Context.OwnDesignationIDs->Count(); ++i)
        if (Context.OwnDesignationIDs->Strings(i) == PersonID)
            return true;
    return false;
}

// The contact of a donor without an account: the user for one of the
// login's own designations, else (when asked) a stored contact found by
// name or picked by the user. -1 leaves the donor to be added.
Integer SearchContactByName(const TAddressMatchContext& Context, const TOrgAddress& Record)
{
    if (IsOwnDesignation(Context, Record.OrgAccountID))
        return 1;
    if (!Context.MatchContacts)
        return -1;
    const Integer found = FindContactIDByName(Context.Database, Record.PrimaryGivenName, Record.SpouseGivenName,
                                              Record.PrimaryFamilyName, Record.OrganizationName, false, true,
                                              Record.StreetAddress, Record.City, Record.StateProvince, nullptr,
                                              nullptr);
    if (found > 0)
        return found;
    if (!Context.SelectContact)
        return -1;
    Integer chosen = -1;
    switch (Context.SelectContact(Record.OrgAccountName, chosen)) {
    case TSelectContactAnswer::Chosen: return chosen;
    case TSelectContactAnswer::NoMatch: return -1;
    case TSelectContactAnswer::Cancel: break;
    }
    // Cancelling raises the silent abort exception, which leaves the whole matching pass and not
    // just this donor.
    Abort();
}

// Record.ContactID must already be set, as it is written into the new row. The new account's ID is
// returned and not stored in Record, which is left to the caller.
Integer AppendDonorAccount(TOrvDonorAccountTable* Accounts, const TOrgAddress& Record)
{
    Accounts->Append();
    Accounts->FieldByName(u"OrganizationID")->SetAsInteger(Record.OrganizationID);
    Accounts->FieldByName(u"ContactID")->SetAsInteger(Record.ContactID);
    SetAsWideString(Accounts->FieldByName(u"OrgAccountID"), Record.OrgAccountID);
    Accounts->SafePost();
    return Accounts->GetQID();
}

} // namespace

// There are three outcomes: a given date is converted, content without a date counts as 1 January
// 1951, and no content without a date gives 0. A phone number with a blank change date thus gets
// 1951, while a missing phone number gets 0.
TOrvDate GetWebDate(const WideString& DateText, const WideString& Content)
{
    if (!Trim(DateText).empty())
        return static_cast<TOrvDate>(USDateStrToDate(DateText));
    return Trim(Content).empty() ? 0 : static_cast<TOrvDate>(EncodeDate(1951, 1, 1));
}

// The first row of a person wins and later rows with the same ID are skipped. IDs are compared
// cleaned and in upper case, so ab1 and AB1 are the same person.
void ConvertRawAddressTextToAddressArray(TOrvStrings* Lines, TOrgAddressArray& Addresses, IKivDatabase* Database,
                                         Integer OrganizationID)
{
    ForceAssigned(Database, u"Database");
    TOrvCSVTable table(nullptr);
    table.LoadFromStrings(Lines);
    // Columns are bound by name, so this has to follow the loading of the table.
    const TWebNameAddressFields fields(&table);
    TOrgAddressArray records;
    records.reserve(static_cast<std::size_t>(table.RecordCount()));
    std::set<WideString> seen;
    for (table.First(); !table.Eof(); table.Next()) {
        if (!seen.insert(Orv_WideUpperCase(CleanOrgID(fields.RawPersonID()))).second)
            continue;
        records.emplace_back();
        fields.CopyFieldsToAddrRec(records.back(), Database, OrganizationID);
    }
    // The result is handed over at the very end, so an exception on the way leaves the caller's
    // array as it was.
    Addresses = std::move(records);
}

// Changes none of the records. An account is looked for by ID and name here, whereas
// GroomAddressArray looks it up by ID alone.
int CountUnmatchedAccounts(const TOrgAddressArray& Addresses, Integer OrganizationID,
                           TOrvDonorAccountTable* DonorAccountTable)
{
    TDonorAccountIndex index(nullptr);
    index.StartIndex(DonorAccountTable, OrganizationID);
    int count = 0;
    for (auto record = Addresses.rbegin(); record != Addresses.rend(); ++record)
        if (index.FindDonorAccountID(record->OrgAccountID, record->OrgAccountName) == -1)
            ++count;
    return count;
}

void GroomAddressArray(const TAddressMatchContext& Context, TOrgAddressArray& Addresses, TWebReviewList& PeopleToAdd,
                       TWebMatchFeedback& Feedback)
{
    ForceDatabaseTable<TOrvContactTable>(Context.Database, TOrvZelDatabase::tsContact);
    auto* accounts = ForceDatabaseTable<TOrvDonorAccountTable>(Context.Database, TOrvZelDatabase::tsDonorAccount);
    ForceDatabaseTable<TOrvZelTable>(Context.Database, TOrvZelDatabase::tsGift);
    // Cleared before the early return below, so an empty answer does not leave the people of an
    // earlier pass in the list.
    PeopleToAdd.clear();
    // The guard lives until the function is left, whether by a return or by the exception of a
    // cancelled contact choice.
    THideMatchProgress hide{Feedback};
    // A gift answer whose donors are all known brings no address at all.
    if (Addresses.empty())
        return;

    TDonorAccountIndex index(nullptr);
    index.StartIndex(accounts, Context.OrganizationID);
    // The contact of each account is read once up front, so the loop needs no query per record.
    // The inner block ends the recordset's life before the loop, which may stop to ask the user.
    std::map<Integer, Integer> accountContacts;
    {
        TAdoRecordset rows;
        rows.Open(Context.Database->CheckEngine(), u"SELECT DonorAccountID, ContactID FROM DonorAccount", cmdText);
        for (; !rows.Eof(); rows.MoveNext())
            accountContacts[rows.Value(0).AsInteger()] = rows.Value(1).AsInteger();
    }

    const int count = static_cast<int>(Addresses.size());
    for (int i = 0; i < count; ++i) {
        StepMatchPass(Feedback, i, count);
        TOrgAddress& record = Addresses[static_cast<std::size_t>(i)];
        record.OrganizationID = Context.OrganizationID;
        record.DonorAccountID = index.LookupDonorAccountID(record.OrgAccountID);
        // If account 7 belongs to contact 42, its donor gets contact 42 at once. A donor without
        // an account gets -1 and goes on to the search below.
        record.ContactID = record.DonorAccountID == -1 ? -1 : accountContacts[record.DonorAccountID];
        if (record.ContactID == -1)
            record.ContactID = SearchContactByName(Context, record);
        // The last value is the record's index in Addresses, by which SyncAddressData finds it
        // again. New entries start out checked.
        if (record.ContactID == -1)
            PeopleToAdd.push_back({record.OrgAccountName, {}, {}, true, i});
    }
}

// The contact is stored first because the account row needs its ID; the address is applied last,
// when both rows exist. Record comes back with both new IDs.
void CreateContactAndDonorAccount(TOrgAddress& Record, TOrvContactTable* ContactTable,
                                  TOrvDonorAccountTable* DonorAccountTable)
{
    // The duplicate check is switched off for this one post, and the caller's setting is put back
    // on success as well as on an exception.
    const bool checkDuplicates = ContactTable->GetCheckForDuplicates();
    ContactTable->SetCheckForDuplicates(false);
    try {
        ContactTable->Append();
        CopyAddrRecNameFieldsToContactTable(ContactTable, Record);
        ContactTable->SafePost();
    } catch (...) {
        ContactTable->SetCheckForDuplicates(checkDuplicates);
        throw;
    }
    ContactTable->SetCheckForDuplicates(checkDuplicates);
    Record.ContactID = ContactTable->GetQID();
    Record.DonorAccountID = AppendDonorAccount(DonorAccountTable, Record);
    DonorAccountTable->ApplyRecord(Record, ContactTable, TApplyMode::Single);
}

void SyncAddressData(TOrvZelDatabase* Database, TOrgAddressArray& Addresses, TWebReviewList& PeopleToAdd,
                     TWebMatchFeedback& Feedback)
{
    auto* contacts = ForceDatabaseTable<TOrvContactTable>(Database, TOrvZelDatabase::tsContact);
    auto* accounts = ForceDatabaseTable<TOrvDonorAccountTable>(Database, TOrvZelDatabase::tsDonorAccount);
    // Held until the function returns, so it covers both the matched records and the newly added
    // people.
    TMatchChannelLocks locks{accounts, contacts};
    THideMatchProgress hide{Feedback};

    for (TOrgAddress& record : Addresses) {
        // Donors still without a contact are left to the second loop, which handles those in
        // PeopleToAdd.
        if (record.ContactID == -1)
            continue;
        // A donor matched by name or picked by the user has a contact but no account yet, so the
        // account is made before the data is applied.
        if (record.DonorAccountID == -1)
            record.DonorAccountID = AppendDonorAccount(accounts, record);
        accounts->ApplyRecord(record, contacts, TApplyMode::Single);
    }

    if (!PeopleToAdd.empty())
        Feedback.ShowStatus(WideLoadResString(&SAddingContacts));
    const int count = static_cast<int>(PeopleToAdd.size());
    // Going backwards keeps the lower indexes valid when an entry is erased. The progress still
    // counts up: with 3 entries, i runs 2, 1, 0 and the steps shown are 1, 2, 3.
    for (int i = count - 1; i >= 0; --i) {
        Feedback.ShowProgress(count - i, count);
        const TWebReviewItem item = PeopleToAdd[static_cast<std::size_t>(i)];
        // Unchecked people are not created and stay in the list for the caller.
        if (!item.Checked)
            continue;
        CreateContactAndDonorAccount(Addresses.at(static_cast<std::size_t>(item.Data)), contacts, accounts);
        // Erased after the contact and account are stored, so when creating one fails, that person
        // is still in the list along with those not yet reached.
        PeopleToAdd.erase(PeopleToAdd.begin() + i);
    }
}
