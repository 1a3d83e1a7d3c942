// The organisation's donations answer as gift records, the donors it names
// that the database lacks, the matching of every downloaded gift to a stored
// gift, and the writing of what the user confirmed.
//
// The order of use: ConvertRawGiftTextToGiftArray, ScanGiftsForNeededAccounts,
// DownloadNeededAddresseses and AddNeededAccountsToAddressArray (then the
// address matching of OrvWebAddressMatch.h links or adds those donors),
// GroomGiftArray, the user's review, SyncGiftData.
//
// Invariants:
//  - GroomGiftArray writes nothing. The corrections it finds (a stored gift
//    whose values the organisation changed, a manually entered gift that a
//    downloaded gift claims) are listed with their texts and written by
//    SyncGiftData, with the additions and deletions the user kept checked;
//    a cancelled pass or review leaves the database as it was.
//  - A stored gift is matched by at most one pass entry: a manual gift once
//    claimed leaves the pool.
//  - Delete candidates are gifts of the organisation within the download's
//    dates, and none is checked before the user checks it.
//  - Amounts are compared exactly, in ten-thousandths.
#pragma once

#include "Currency.h"
#include "OrvOrgTable.h"
#include "OrvWebFormats.h"
#include "OrvWebMatchFeedback.h"

class IKivDatabase;
class TCustomForm;
class TOrvCoreGiftTable;
class TOrvDesignationTable;
class TOrvLoginProfileDesignationTable;
class TOrvStrings;
class TOrvZelDatabase;

// One downloaded gift.
struct TOrgGift {
    WideString PersonID;      // "PEOPLE_ID" through CleanOrgID
    WideString AccountName;   // "ACCT_NAME"
    Integer GiftID = -1;      // the stored gift it matched, -1 for none
    Integer OrganizationID = 0;
    WideString OrgDonationID; // "DONATION_ID" through CleanOrgID
    Integer DesignationID = 0;
    Integer DonorAccountID = -1;
    Integer ContactID = -1;
    TOrvDate GiftDate = 0;
    Currency Amount;
    Integer AppealID = 0;
    Currency AppealAmount;
    WideString OrgMotivationID; // "MOTIVATION" through CleanOrgID
};
using TOrgGiftArray = std::vector<TOrgGift>;

// A number with "." as the decimal separator and no thousands separators,
// whatever the user's locale; anything else raises EConvertError.
Currency US_StrToCurr(const WideString& Text);

// One record per row. Each "DESIGNATION" becomes the local designation of
// the organisation linked to the login profile (added when new).
void ConvertRawGiftTextToGiftArray(TOrvStrings* Lines, TOrgGiftArray& Gifts, Integer OrganizationID,
                                   TOrvLoginProfileDesignationTable* LoginProfileDesignations,
                                   TOrvDesignationTable* Designations, Integer LoginProfileID);

// Appends to the two parallel lists, once per person, the donors whose gifts
// have no contact yet; found donors get DonorAccountID and ContactID.
void ScanGiftsForNeededAccounts(TOrgGiftArray& Gifts, Integer OrganizationID, TOrvStrings* PersonIDs,
                                TOrvDonorAccountTable* DonorAccountTable, TOrvStrings* AccountNames);

// An ID of digits only, padded with leading zeros to MinLength.
WideString PadPid(const WideString& PersonID, int MinLength);
// The request bodies for the persons: 100 IDs a request, each padded, joined
// as comma text into every "$PERSONIDS$" of the filled template.
std::vector<WideString> MakePersonIDBodies(const WideString& FilledPost, TOrvStrings* PersonIDs, int MinPidLength);
// Fetches the address records of the persons (section ADDRESSES_BY_PERSONIDS
// of the request) and appends them to Addresses. A fetch the user cancels
// ends the fetching and keeps what came; other errors pass on.
void DownloadNeededAddresseses(const TOrvWebRequest& Request, int MinPidLength, Integer OrganizationID,
                               TCustomForm* OwnerForm, IKivDatabase* Database, TOrgAddressArray& Addresses,
                               TOrvStrings* PersonIDs);
// A record for each listed person the address array lacks: an organisation
// named after the account, in the given country.
void AddNeededAccountsToAddressArray(TOrvStrings* PersonIDs, TOrvStrings* AccountNames, TOrgAddressArray& Addresses,
                                     Integer CountryID, Integer OrganizationID);
void AddMinimalAddrRec(TOrgAddressArray& Addresses, const WideString& PersonID, const WideString& AccountName,
                       Integer CountryID, Integer OrganizationID);

// A stored gift as the pass sees it: as read, or as a correction leaves it.
struct TStoredGift {
    Integer GiftID = 0;
    Integer OrganizationID = 0;
    WideString OrgDonationID;
    Integer DesignationID = 0;
    WideString OrgMotivationID;
    Integer DonorAccountID = 0;
    Integer ContactID = 0;
    TOrvDate GiftDate = 0;
    Currency Amount;
};

// A change of a stored gift that the pass found: the row's values after it,
// and the text the user reads about it (empty for the silent repairs).
struct TGiftCorrection {
    TStoredGift After;
    Integer GiftIndex = 0; // the downloaded gift that caused it
    bool Claim = false;    // a manual gift taken over by the downloaded one
    WideString Message;
};

// What a matching pass found.
struct TGiftMatchResult {
    TWebReviewList AddList;    // checked; Data = index into the gift array
    TWebReviewList DeleteList; // unchecked; Data = the stored gift's key
    std::vector<WideString> PeopleNotFound;
    std::vector<TGiftCorrection> Corrections;
    // Set when many old manual gifts expected on the web were never matched.
    WideString Note;
};

struct TGiftMatchContext {
    TOrvZelDatabase* Database = nullptr;
    Integer LoginProfileID = 0;
    TDateTime FirstDate = 0;
    TDateTime LastDate = 0;
};

void GroomGiftArray(const TGiftMatchContext& Context, TOrgGiftArray& Gifts, TGiftMatchResult& Result,
                    TWebMatchFeedback& Feedback);
// The downloaded values into the current row (no appeal, no post).
void ApplyOrgGiftToGiftTable(const TOrgGift& Gift, TOrvCoreGiftTable* GiftTable);
// Writes the corrections, deletes the checked gifts of the delete list and
// appends the checked gifts of the add list; written items leave their
// lists, unchecked ones stay.
void SyncGiftData(TOrvZelDatabase* Database, const TOrgGiftArray& Gifts, TGiftMatchResult& Result,
                  TWebMatchFeedback& Feedback);
