// A data file from the sending organisation, imported without a window: its
// sections, the organisation and login profile its rows belong to, and the
// same matching and writing as the web downloads.
//
// The file is either sectioned ("[ORGANIZATION]", "[DONORS]", "[GIFTS]") or
// a bare address or gift CSV whose first line is the column line.
//
// The order of use: Analyze, ScanAddresses, SyncAddresses, ScanGifts, the
// user's review of GiftMatch, Synchronise.
//
// Invariants:
//  - Analyze writes organisation and login-profile rows only after Confirm
//    accepted the one question that lists every row it creates or
//    re-points; a declined question writes nothing and ends with the silent
//    abort.
//  - A login profile's GiftLastSyncDate never moves backwards, and it moves
//    only when every gift and person of the file was synchronised.
//  - After an incomplete first import the contacts whose gifts were written
//    are recalculated; their figures are never left stale.
#pragma once

#include "Currency.h"
#include "OrvClasses.h"
#include "OrvWebAddressMatch.h"
#include "OrvWebGiftMatch.h"

#include <functional>

class TOrvZelDatabase;

// Trimmed, at least 2 characters, between "[" and "]".
bool IsSectionHeader(const WideString& Line);
// The line of the first header "[Name]" (case and surrounding blanks
// ignored); -1 when there is none.
int GetSection(TOrvStrings* Lines, const WideString& Name);
// From Start (always taken) to the end or to the line before the next header.
void GrabSection(TOrvStrings* Lines, int Start, TOrvStrings* Section);
// The column line names every column of a gift (address) row.
bool ValidGiftSectionFields(const WideString& ColumnLine);
bool ValidAddrSectionFields(const WideString& ColumnLine);

// A data file's three sections: donors and gifts from their column line on,
// the organisation from its header line on (an INI text).
struct TDataFileSections {
    TOrvStringList Organization;
    TOrvStringList Donors;
    TOrvStringList Gifts;
};
// EOrvInternalError "Internal Error: Address Section is invalid." or "...Gift
// Section is invalid." for a column line that lacks columns; an organisation
// without "Code" is the download error of the settings check.
void ReadDataFileSections(TOrvStrings* Lines, TDataFileSections& Sections);

// Asked once, with every organisation and login-profile row the file would
// create or re-point; false keeps the database as it is.
using TConfirmImportRows = std::function<bool(const WideString& Question)>;

// The recalculations of the contacts' gift figures after a complete import.
struct TGiftRecalculation {
    std::function<void()> AllContacts;
    std::function<void()> OutOfDateContacts;
};

class TDataFileImport {
public:
    explicit TDataFileImport(TOrvZelDatabase* Database);

    // Reads the file and works out its organisation, login profile, donors
    // and gifts; the same file name twice does nothing the second time.
    void Analyze(const WideString& FileName, const TConfirmImportRows& Confirm, TWebMatchFeedback& Feedback);

    void ScanAddresses(bool MatchContacts, const TSelectContactPrompt& SelectContact, TWebMatchFeedback& Feedback);
    // Writes the linked donors and the checked new ones; with nobody left
    // unchecked the login profile's addresses count as synchronised today.
    void SyncAddresses(TWebMatchFeedback& Feedback);
    void ScanGifts(TWebMatchFeedback& Feedback);
    // Writes the reviewed gifts and returns the result message, empty when
    // the file held neither donors nor gifts.
    WideString Synchronise(const TGiftRecalculation& Recalculation, TWebMatchFeedback& Feedback);

    const WideString& FileName() const { return FFileName; }
    bool HasDonors() { return FSections.Donors.Count() >= 2; }
    bool HasGifts() { return FSections.Gifts.Count() >= 2; }
    Integer OrganizationID() const { return FOrganizationID; }
    Integer LoginProfileID() const { return FLoginProfileID; }
    // "BannerAdUrl-468x60" and the logo URL of the organisation section.
    WideString BannerUrl() const;
    WideString LogoUrl() const;
    // Sorted, each once, leading zeros of numbers dropped.
    TOrvStringList& Designations() { return FDesignations; }
    TOrvDate FirstGiftDate() const { return FFirstGiftDate; }
    TOrvDate LastGiftDate() const { return FLastGiftDate; }
    Currency GiftTotal() const { return FGiftTotal; }
    int NewAccounts() const { return FNewAccounts; }
    // Whether matching new accounts to stored contacts starts checked.
    bool MatchContactsDefault() const { return FMatchContactsDefault; }

    TOrgAddressArray Addresses;
    TOrgGiftArray Gifts;
    TWebReviewList PeopleToAdd;
    TGiftMatchResult GiftMatch;

private:
    void Reset();
    void DetermineOrganizationAndProfile(const TConfirmImportRows& Confirm);
    bool SyncComplete() const;
    void RecalculateWrittenContacts(const TGiftMatchResult& Before);

    TOrvZelDatabase* FDatabase;
    WideString FFileName;
    TDataFileSections FSections;
    std::unique_ptr<TOrvIniText> FIni;
    TOrvStringList FDesignations;
    Integer FOrganizationID = 0;
    Integer FLoginProfileID = 0;
    TOrvDate FFirstGiftDate = 0;
    TOrvDate FLastGiftDate = 0;
    Currency FGiftTotal;
    int FNewAccounts = 0;
    bool FMatchContactsDefault = false;
};

// "Address and Gift", "Gift" or "Address" by the sections the file holds.
WideString ImportKindText(bool HasDonors, bool HasGifts);
