// The organisation's address answer as donor records, their linking to donor
// accounts and contacts, and the writing of what the user confirmed.
//
// The order of use: ConvertRawAddressTextToAddressArray, GroomAddressArray
// (which only reads, and lists the persons it could not link), the user's
// choice in that list, SyncAddressData (which writes).
//
// Invariants:
//  - An address array holds each person once: persons are compared by their
//    number after CleanOrgID, so "007" and "7" are one person.
//  - GroomAddressArray writes nothing; a cancelled pass leaves the database
//    as it was. A record it linked has ContactID set, and DonorAccountID set
//    when the account exists already (-1 when SyncAddressData must add it).
#pragma once

#include "OrvOrgTable.h"
#include "OrvQVUtils.h"
#include "OrvWebMatchFeedback.h"
#include "ZelConnection.h"

#include <functional>

class IKivDatabase;
class TOrvContactTable;
class TOrvStrings;

// One record per distinct "PEOPLE_ID" (the first row of a person wins); a
// missing column raises the data set's field-not-found error, a date that is
// not month/day/year the internal date error.
void ConvertRawAddressTextToAddressArray(TOrvStrings* Lines, TOrgAddressArray& Addresses, IKivDatabase* Database,
                                         Integer OrganizationID);
// A non-empty date text as month/day/year; an empty one 1 January 1951 when
// Content holds text (a change the organisation did not date), else 0.
TOrvDate GetWebDate(const WideString& DateText, const WideString& Content);
// The records whose person has no donor account of the organisation.
int CountUnmatchedAccounts(const TOrgAddressArray& Addresses, Integer OrganizationID,
                           TOrvDonorAccountTable* DonorAccountTable);

// What the user answers when asked to pick the contact of a donor.
enum class TSelectContactAnswer { Chosen, NoMatch, Cancel };
// Asked with the donor's account name; sets ContactID for Chosen.
using TSelectContactPrompt = std::function<TSelectContactAnswer(const WideString& AccountName, Integer& ContactID)>;

struct TAddressMatchContext {
    TOrvZelDatabase* Database = nullptr;
    Integer OrganizationID = 0;
    // The login profile's own designation numbers: a donor with one of them
    // is the user (contact 1).
    TOrvStrings* OwnDesignationIDs = nullptr;
    // Search stored contacts by name (and ask) for donors without an account.
    bool MatchContacts = false;
    TSelectContactPrompt SelectContact;
};

// Links every record to its donor account and contact, or searches a contact
// for it; PeopleToAdd gets a checked item (caption the account name, data
// the record's index) for every record left without a contact.
void GroomAddressArray(const TAddressMatchContext& Context, TOrgAddressArray& Addresses, TWebReviewList& PeopleToAdd,
                       TWebMatchFeedback& Feedback);
// Writes every linked record into its donor account (adding the account of a
// contact found by name), then adds a contact and an account for each checked
// item of PeopleToAdd, which leaves the list; unchecked items stay.
void SyncAddressData(TOrvZelDatabase* Database, TOrgAddressArray& Addresses, TWebReviewList& PeopleToAdd,
                     TWebMatchFeedback& Feedback);
// A new contact named from the record (duplicate check off) and its donor
// account, which brings in the address and phone.
void CreateContactAndDonorAccount(TOrgAddress& Record, TOrvContactTable* ContactTable,
                                  TOrvDonorAccountTable* DonorAccountTable);
// The database's table of Slot as class T; EOrvInternalError naming the
// slot when it is missing.
template <class T> T* ForceDatabaseTable(TOrvZelDatabase* Database, TOrvZelDatabase::TTableSlot Slot)
{
    ForceAssigned(Database, u"Database");
    auto* table = dynamic_cast<T*>(Database->Table(Slot));
    ForceAssigned(table, TOrvZelDatabase::TableSlotName(Slot));
    return table;
}
