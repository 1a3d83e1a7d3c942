/*
 * Turns the CSV answer of a gift download into gift records, matches them with the stored gifts
 * and carries out the changes the user accepts. ConvertRawGiftTextToGiftArray parses the answer,
 * and ScanGiftsForNeededAccounts fills in donor accounts and contacts and collects the persons
 * still unknown, for whom the address functions fetch or make up records. GroomGiftArray then
 * lists corrections, additions and deletion candidates in a TGiftMatchResult, which SyncGiftData
 * writes to the database. Corrections and additions refer to their gifts by index, so the gift
 * array must keep its order from GroomGiftArray until SyncGiftData is done.
 */
#include "OrvWebGiftMatch.h"

#include "AdoRecordset.h"
#include "Clock.h"
#include "DateUtils.h"
#include "Format.h"
#include "IntegerText.h"
#include "JetEngine.h"
#include "OrvCSV.h"
#include "OrvContactTable.h"
#include "OrvDB.h"
#include "OrvDateCurrency.h"
#include "OrvGiftTable.h"
#include "OrvLoginProfileTable.h"
#include "OrvQVDBUtils.h"
#include "OrvQVFetchUrl.h"
#include "OrvQVInet.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvTaskTable.h"
#include "OrvWebAddressMatch.h"
#include "SysUtils.h"
#include "ZelConnection.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {
ORV_RESOURCESTRING(OrvWebGiftMatch, SNotAValidNumber, "'%s' is not a valid floating point value");
ORV_RESOURCESTRING(OrvWebGiftMatch, SDownloadingAdditionalInfo, "Downloading additional info...");
ORV_RESOURCESTRING(OrvWebGiftMatch, SDownloadingAdditionalInfoOf, "Downloading additional info (%d of %d) ...");
ORV_RESOURCESTRING(OrvWebGiftMatch, SGiftAdjusted, "The gift from %s on %s for %s has been adjusted.");
ORV_RESOURCESTRING(OrvWebGiftMatch, SDonorChanged, "Donor changed to ");
ORV_RESOURCESTRING(OrvWebGiftMatch, SAmountChanged, "Amount changed from %s to %s.");
ORV_RESOURCESTRING(OrvWebGiftMatch, SDateChanged, "Date changed to ");
ORV_RESOURCESTRING(OrvWebGiftMatch, SManualGiftsNote,
                   "NOTE: There are %d manually entered gifts out of %d gifts older than %s which haven't been "
                   "matched to the Web.");
ORV_RESOURCESTRING(OrvWebGiftMatch, SRemovingGifts, "Removing Gifts...");
ORV_RESOURCESTRING(OrvWebGiftMatch, SAddingGifts, "Adding Gifts...");

// MakePersonIDBodies splits at this number: 250 persons give three requests, of 100, 100 and 50.
constexpr std::size_t PersonIDsPerRequest = 100;
// Manual gifts older than the download window by more than this many are
// only reported, never offered for deletion.
constexpr int ManyOldManualGifts = 50;

Integer ListID(TOrvStrings* List, int Index)
{
    // The object slot holds a number, not a pointer to anything, so it is cast back and must not
    // be dereferenced.
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(List->Objects(Index)));
}

// NULL and 0 become the same value, so a gift stored without an organisation gets the same key in
// FStored as one stored with organisation 0.
Integer IntegerOrZero(const Variant& Value)
{
    return Value.IsNull() || Value.IsEmpty() ? 0 : Value.AsInteger();
}

WideString TextOrEmpty(const Variant& Value)
{
    return Value.IsNull() || Value.IsEmpty() ? WideString() : Value.AsWideString();
}

TOrvDate DayOrZero(const Variant& Value)
{
    return Value.IsNull() || Value.IsEmpty() ? 0 : static_cast<TOrvDate>(Value.AsDateTime());
}

// A stored amount is REAL; it is read back to the ten-thousandth.
Currency AmountOf(const Variant& Value)
{
    return Value.IsNull() || Value.IsEmpty() ? Currency() : Currency::FromDouble(Value.AsDouble());
}

WideString DonationKey(Integer OrganizationID, const WideString& OrgDonationID)
{
    // The separator keeps different pairs apart: without it organisation 1 with number "23" and
    // organisation 12 with number "3" would both give "123".
    return IntToStr(OrganizationID) + u'\x1f' + OrgDonationID;
}

// The donor accounts of the organisation (then of none) by number, with
// their contacts, read once; looking up changes nothing.
class TDonorContacts {
public:
    TDonorContacts(TOrvDonorAccountTable* Accounts, Integer OrganizationID) : FIndex(nullptr)
    {
        // The index finds an account by the person's number and the map below gives that account's
        // contact. Both are loaded here, so Find runs no query of its own on DonorAccount through
        // this class's recordset.
        FIndex.StartIndex(Accounts, OrganizationID);
        TAdoRecordset rows;
        rows.Open(Accounts->GetConnection()->CheckEngine(),
                  u"SELECT DonorAccountID, ContactID FROM DonorAccount WHERE OrganizationID = " +
                      IntToStr(OrganizationID) + u" OR OrganizationID = 0",
                  cmdText);
        for (; !rows.Eof(); rows.MoveNext())
            FContacts[rows.Value(0).AsInteger()] = IntegerOrZero(rows.Value(1));
    }
    void Find(TOrgGift& Gift) const
    {
        // The index answers with an account, which the map turns into a contact. An account that
        // is not in the map gives contact -1.
        Gift.DonorAccountID = FIndex.LookupDonorAccountID(Gift.PersonID);
        const auto found = FContacts.find(Gift.DonorAccountID);
        Gift.ContactID = found == FContacts.end() ? -1 : found->second;
        // A gift without a contact must not keep an account either. GroomGiftArray tests ContactID
        // alone to tell whether the donor is known.
        if (Gift.ContactID == -1)
            Gift.DonorAccountID = -1;
    }

private:
    TDonorAccountIndex FIndex;
    std::unordered_map<Integer, Integer> FContacts;
};

// The part of a stored gift without an organisation's number that FindGiftID needs to decide
// whether a downloaded gift may claim it.
struct TManualMatchGift {
    Integer GiftID = 0;
    TOrvDate GiftDate = 0;
    Integer ContactID = 0;
    Currency Amount;
};

// What the pass reads and what it has found so far.
class TGiftMatcher {
public:
    // Context and Result are kept as references and must outlive the matcher. Both sets of stored
    // gifts are loaded here, before the first FindGiftID, which works on memory from then on.
    TGiftMatcher(const TGiftMatchContext& Context, Integer OrganizationID, TOrvZelTable* GiftTable,
                 TOrvContactTable* Contacts, TGiftMatchResult& Result)
        : FContext(Context), FOrganizationID(OrganizationID), FGiftTable(GiftTable), FContacts(Contacts),
          FResult(Result)
    {
        ReadStoredGifts();
        ReadManualPool();
    }

    // The stored gift the downloaded one matches (-1 for none), with any
    // correction it needs listed.
    Integer FindGiftID(const TOrgGift& Gift, Integer GiftIndex)
    {
        // The organisation's number is the strongest sign and is tried before any manual gift. An
        // entry under the gift's own organisation wins over one under 0, where rows with a NULL
        // organisation are filed too.
        for (Integer organization : {Gift.OrganizationID, 0}) {
            const auto found = FStored.find(DonationKey(organization, Gift.OrgDonationID));
            if (found != FStored.end()) {
                // Marked even when nothing needs correcting, because ListDeleteCandidates offers
                // the unmarked gifts for deletion.
                FMatched.insert(found->second.GiftID);
                // The map's own entry is passed, not a copy, so that a correction is also kept in
                // FStored.
                CheckGiftForAdjustments(found->second, Gift, GiftIndex);
                return found->second.GiftID;
            }
        }
        // No stored gift has this number, so a manually entered gift of the same contact may be
        // the same one.
        const auto pool = FPool.find(Gift.ContactID);
        if (pool == FPool.end())
            return -1;
        auto& entries = pool->second;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            // The amounts must be equal and the dates at most 30 days apart. A gift of 31 March
            // can claim one entered for 1 March, 30 days earlier, but not one for 28 February. The
            // first that fits is taken, not the nearest.
            if (entry->Amount != Gift.Amount || std::abs(entry->GiftDate - Gift.GiftDate) > 30)
                continue;
            // A claim takes over all of the download's values, including its number, and keeps
            // just the GiftID of the manual gift. It carries no message; the Claim flag tells it
            // from an adjustment.
            TGiftCorrection claim;
            claim.After = FromDownload(entry->GiftID, Gift);
            claim.GiftIndex = GiftIndex;
            claim.Claim = true;
            FMatched.insert(entry->GiftID);
            // From now on the gift is found by its number, so a second line with that number in
            // the same answer meets this gift and does not claim another manual one. This has to
            // come before the claim is moved into the list.
            FStored[DonationKey(Gift.OrganizationID, Gift.OrgDonationID)] = claim.After;
            FResult.Corrections.push_back(std::move(claim));
            // The ID is saved first because erasing makes the iterator invalid.
            const Integer id = entry->GiftID;
            // Once claimed, a manual gift leaves the pool. Two downloaded gifts of the same amount
            // therefore need two manual gifts to claim.
            entries.erase(entry);
            return id;
        }
        return -1;
    }

    // The answer is complete once the whole download has gone through FindGiftID; before that, a
    // gift yet to be matched looks unmatched.
    bool Matched(Integer GiftID) const { return FMatched.count(GiftID) != 0; }

private:
    // Builds the full set of values that WriteStoredValues will write, so a field left out here
    // would reach the gift with its default.
    static TStoredGift FromDownload(Integer GiftID, const TOrgGift& Gift)
    {
        TStoredGift values;
        values.GiftID = GiftID;
        values.OrganizationID = Gift.OrganizationID;
        values.OrgDonationID = Gift.OrgDonationID;
        values.DesignationID = Gift.DesignationID;
        values.OrgMotivationID = Gift.OrgMotivationID;
        values.DonorAccountID = Gift.DonorAccountID;
        values.ContactID = Gift.ContactID;
        values.GiftDate = Gift.GiftDate;
        values.Amount = Gift.Amount;
        return values;
    }

    // Compares the stored gift (as earlier corrections left it) with the
    // download and lists what must change.
    void CheckGiftForAdjustments(TStoredGift& Stored, const TOrgGift& Gift, Integer GiftIndex)
    {
        // The work is done on a copy, so that Stored still holds the old values for the comparison
        // at the end. Differences that need no message are settled in the copy first; the message
        // then covers what still differs.
        TStoredGift after = Stored;
        // Designation and motivation follow the download without a message to the user.
        if (after.DesignationID != Gift.DesignationID || after.OrgMotivationID != Gift.OrgMotivationID) {
            after.DesignationID = Gift.DesignationID;
            after.OrgMotivationID = Gift.OrgMotivationID;
        }
        // The same person's other account.
        if (after.DonorAccountID != Gift.DonorAccountID && after.ContactID == Gift.ContactID) {
            // The contact stays the same, so this is settled silently. It must happen before the
            // test for a message, which would otherwise report the account as a change.
            after.DonorAccountID = Gift.DonorAccountID;
            after.OrganizationID = Gift.OrganizationID;
        }
        // A date once stored with a two-digit year.
        Word year, month, day;
        // A stored year of 12, for example, counts as a date entered with two digits and is
        // replaced silently. A date with a full year that differs stays as it is here and is
        // reported below.
        DecodeDate(after.GiftDate, year, month, day);
        if (after.GiftDate != Gift.GiftDate && year < 100)
            after.GiftDate = Gift.GiftDate;

        WideString message;
        // An account that still differs at this point belongs to another contact, since the same
        // contact's accounts were settled above. A contact that differs while account, amount and
        // date agree does not lead here and stays as stored.
        if (after.DonorAccountID != Gift.DonorAccountID || after.Amount != Gift.Amount ||
            after.GiftDate != Gift.GiftDate) {
            // The heading names the gift by its old donor, date and amount, so it must be built
            // before those values are overwritten below. Its line end and the one that starts each
            // detail leave an empty line between them.
            message = Format(WideLoadResString(&SGiftAdjusted),
                             {FContacts->FullNameForID(after.ContactID), OrvDateToStr(after.GiftDate),
                              OrvCurrToStr(after.Amount)}) +
                      u"\r\n";
            if (after.ContactID != Gift.ContactID)
                message += u"\r\n" + WideLoadResString(&SDonorChanged) + FContacts->FullNameForID(Gift.ContactID);
            if (after.Amount != Gift.Amount)
                message += u"\r\n" + Format(WideLoadResString(&SAmountChanged),
                                            {OrvCurrToStr(after.Amount), OrvCurrToStr(Gift.Amount)});
            if (after.GiftDate != Gift.GiftDate)
                message += u"\r\n" + WideLoadResString(&SDateChanged) + OrvDateToStr(Gift.GiftDate);
            // All five values are taken over together, whichever of them led here, so that
            // account, organisation and contact stay consistent.
            after.DonorAccountID = Gift.DonorAccountID;
            after.OrganizationID = Gift.OrganizationID;
            after.ContactID = Gift.ContactID;
            after.Amount = Gift.Amount;
            after.GiftDate = Gift.GiftDate;
        }
        // Compares the fields that the steps above can alter. A step that changes a further field
        // needs a term here, or its change would be dropped.
        const bool changed = after.DesignationID != Stored.DesignationID ||
                             after.OrgMotivationID != Stored.OrgMotivationID ||
                             after.DonorAccountID != Stored.DonorAccountID ||
                             after.OrganizationID != Stored.OrganizationID || after.ContactID != Stored.ContactID ||
                             after.GiftDate != Stored.GiftDate || after.Amount != Stored.Amount;
        if (!changed)
            return;
        // Stored is the entry in FStored. A later line with the same number is compared with the
        // corrected values and lists a further correction only if it differs from them.
        Stored = after;
        TGiftCorrection correction;
        correction.After = after;
        correction.GiftIndex = GiftIndex;
        // Trimming removes the line ends around the text. A correction made up of silent changes
        // alone has an empty message.
        correction.Message = Trim(message);
        FResult.Corrections.push_back(std::move(correction));
    }

    // Reads the numbered gifts of the organisation, or of none, whatever their dates, so that a
    // gift whose date has changed is still found by its number.
    void ReadStoredGifts()
    {
        TAdoRecordset rows;
        rows.Open(FGiftTable->GetConnection()->CheckEngine(),
                  u"SELECT GiftID, OrganizationID, OrgDonationID, DesignationID, OrgMotivationID, DonorAccountID, "
                  u"ContactID, GiftDate, Amount FROM Gift WHERE OrgDonationID IS NOT NULL AND (OrganizationID = " +
                      IntToStr(FOrganizationID) + u" OR OrganizationID = 0 OR OrganizationID IS NULL)",
                  cmdText);
        for (; !rows.Eof(); rows.MoveNext()) {
            TStoredGift gift;
            gift.GiftID = rows.Value(0).AsInteger();
            gift.OrganizationID = IntegerOrZero(rows.Value(1));
            gift.OrgDonationID = TextOrEmpty(rows.Value(2));
            gift.DesignationID = IntegerOrZero(rows.Value(3));
            gift.OrgMotivationID = TextOrEmpty(rows.Value(4));
            gift.DonorAccountID = IntegerOrZero(rows.Value(5));
            gift.ContactID = IntegerOrZero(rows.Value(6));
            gift.GiftDate = DayOrZero(rows.Value(7));
            gift.Amount = AmountOf(rows.Value(8));
            // The first of two rows with one number wins, as a locate would.
            FStored.emplace(DonationKey(gift.OrganizationID, gift.OrgDonationID), gift);
        }
    }

    // The stored gifts without an organisation's number that a downloaded
    // gift may claim: those of the download's dates widened by a month.
    void ReadManualPool()
    {
        // Both this window and the 30 days in FindGiftID limit a claim. With a first date of 15
        // March the window opens on 15 February, so in a common year a manual gift of 13 February
        // is not read although it is 30 days away.
        const TOrvDate from = DIncMonth(static_cast<TOrvDate>(FContext.FirstDate), -1);
        const TOrvDate to = DIncMonth(static_cast<TOrvDate>(FContext.LastDate), 1);
        auto* table = static_cast<TOrvTable*>(FGiftTable);
        TAdoRecordset rows;
        // There is no condition on the organisation, so a manual gift filed under another one can
        // be claimed too. Gifts marked as personally received are left out.
        rows.Open(FGiftTable->GetConnection()->CheckEngine(),
                  u"SELECT GiftID, GiftDate, ContactID, Amount FROM Gift WHERE GiftDate >= " + table->DateToSQL(from) +
                      u" AND GiftDate <= " + table->DateToSQL(to) +
                      u" AND OrgDonationID IS NULL AND PersonallyReceived = False",
                  cmdText);
        for (; !rows.Eof(); rows.MoveNext()) {
            TManualMatchGift gift;
            gift.GiftID = rows.Value(0).AsInteger();
            gift.GiftDate = DayOrZero(rows.Value(1));
            gift.ContactID = IntegerOrZero(rows.Value(2));
            gift.Amount = AmountOf(rows.Value(3));
            FPool[gift.ContactID].push_back(gift);
        }
    }

    const TGiftMatchContext& FContext;
    Integer FOrganizationID;
    TOrvZelTable* FGiftTable;
    TOrvContactTable* FContacts;
    // Owned by the caller; corrections are appended to it while the matching runs.
    TGiftMatchResult& FResult;
    // Keyed by DonationKey. Claims add entries and corrections change them, so during the pass it
    // shows the gifts as they will be once the corrections are written.
    std::unordered_map<WideString, TStoredGift> FStored;
    // Per contact, in the query's order, so the first fitting gift claims.
    std::unordered_map<Integer, std::vector<TManualMatchGift>> FPool;
    // The IDs of stored gifts that a downloaded gift has met, by number or by claim.
    std::unordered_set<Integer> FMatched;
};

// Offers the stored gifts that the download should have contained but did not. It must run after
// the whole download has been matched, as it relies on the matcher's marks.
void ListDeleteCandidates(const TGiftMatchContext& Context, Integer OrganizationID, TOrvZelTable* GiftTable,
                          TOrvContactTable* Contacts, const TGiftMatcher& Matcher, TGiftMatchResult& Result)
{
    // The same day on which the pool of manual gifts begins. The gifts counted below are dated
    // before it, so no downloaded gift could have claimed them.
    const TOrvDate oldBefore = DIncMonth(static_cast<TOrvDate>(Context.FirstDate), -1);
    const WideString organization = IntToStr(OrganizationID);
    const auto engine = GiftTable->GetConnection()->CheckEngine();
    TAdoRecordset rows;
    // Just numbered gifts of this organisation within the download's dates qualify. A gift whose
    // designation is set but not linked to the login profile is left out, so its absence from this
    // profile's download does not make it a candidate.
    rows.Open(engine,
              u"SELECT GiftID, ContactID, GiftDate, Amount FROM Gift WHERE GiftDate >= " +
                  GiftTable->DateToSQL(Context.FirstDate) + u" AND GiftDate <= " +
                  GiftTable->DateToSQL(Context.LastDate) + u" AND OrgDonationID IS NOT NULL AND OrganizationID = " +
                  organization +
                  u" AND (DesignationID IS NULL OR DesignationID IN (SELECT DesignationID FROM "
                  u"LoginProfileDesignation WHERE LoginProfileID = " +
                  IntToStr(Context.LoginProfileID) + u")) ORDER BY GiftDate",
              cmdText);
    for (; !rows.Eof(); rows.MoveNext()) {
        const Integer giftID = rows.Value(0).AsInteger();
        if (Matcher.Matched(giftID))
            continue;
        // Deletions start unticked, so nothing is removed unless the user chooses it. Data holds
        // the GiftID here, while in the add list it holds an index into the gift array.
        Result.DeleteList.push_back({Contacts->FullNameForID(IntegerOrZero(rows.Value(1))),
                                     OrvDateToStr(DayOrZero(rows.Value(2))), OrvZelCurrToStr(AmountOf(rows.Value(3))),
                                     false, giftID});
    }

    // Manual gifts older than the window that the user expected on the web
    // and no download matched: many of them are worth a note.
    Variant unmatched;
    GetSqlResultDef(engine,
                    u"SELECT COUNT(*) FROM Gift WHERE GiftDate < " + GiftTable->DateToSQL(oldBefore) +
                        u" AND OrgDonationID IS NULL AND AvailableOnWeb = True AND (OrganizationID = 0 OR "
                        u"OrganizationID IS NULL OR OrganizationID = " +
                        organization + u")",
                    Variant(0), unmatched);
    // With 50 such gifts the note stays empty and the second count is saved; with 51 the note is
    // written.
    if (unmatched.AsInteger() <= ManyOldManualGifts)
        return;
    Variant total;
    // The same dates and organisations without the two conditions on the gift itself, so the first
    // count is always part of this one.
    GetSqlResultDef(engine,
                    u"SELECT COUNT(*) FROM Gift WHERE GiftDate < " + GiftTable->DateToSQL(oldBefore) +
                        u" AND (OrganizationID = 0 OR OrganizationID IS NULL OR OrganizationID = " + organization +
                        u")",
                    Variant(0), total);
    Result.Note = Format(WideLoadResString(&SManualGiftsNote),
                         {unmatched.AsInteger(), total.AsInteger(), OrvDateToStr(oldBefore)});
}

// Writes the whole set of values, changed or not, so Values must be complete. ForceID has to come
// first, as it selects the gift that Edit and the setters work on.
void WriteStoredValues(TOrvCoreGiftTable* Gifts, const TStoredGift& Values)
{
    Gifts->ForceID(Values.GiftID);
    Gifts->Edit();
    Gifts->SetQOrganizationID(Values.OrganizationID);
    Gifts->SetQOrgDonationID(Values.OrgDonationID);
    Gifts->SetQDesignationID(Values.DesignationID);
    Gifts->SetQOrgMotivationID(Values.OrgMotivationID);
    Gifts->SetQDonorAccountID(Values.DonorAccountID);
    Gifts->SetQContactID(Values.ContactID);
    Gifts->SetQGiftDate(Values.GiftDate);
    Gifts->SetQAmount(Values.Amount);
    Gifts->SafePost();
}

} // namespace

// ---- reading the answer -----------------------------------------------------------------

Currency US_StrToCurr(const WideString& Text)
{
    // Accepts an optional sign, digits and a decimal point, whatever the user's locale. ".5" and
    // "5." are valid; an empty text, "-" and "1,000" raise EConvertError. The number is built from
    // integers, so no binary fraction can shift an amount.
    const WideString text = Trim(Text);
    std::size_t at = 0;
    const bool negative = at < text.size() && text[at] == u'-';
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    Int64 whole = 0;
    Int64 fraction = 0;
    int fractionDigits = 0;
    bool digits = false;
    bool roundUp = false;
    bool pastHalf = false;
    int roundDigit = -1;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        digits = true;
        // Tested before the multiplication, so that the next digit, the scaling and the fraction
        // cannot overflow. With a scale of ten thousand the largest whole part accepted is
        // 922337203685469.
        if (whole > (INT64_MAX / Currency::Scale - 9) / 10)
            throw EConvertError(Format(WideLoadResString(&SNotAValidNumber), {Text}));
        whole = whole * 10 + (text[at] - u'0');
    }
    if (at < text.size() && text[at] == u'.') {
        for (++at; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
            digits = true;
            const int digit = text[at] - u'0';
            // Four digits go into the fraction, the fifth decides the rounding, and of the rest it
            // matters just whether one is not zero. "0.12345" gives fraction 1234, roundDigit 5
            // and pastHalf false.
            if (fractionDigits < 4) {
                fraction = fraction * 10 + digit;
                ++fractionDigits;
            } else if (roundDigit < 0) {
                roundDigit = digit;
            } else if (digit != 0) {
                pastHalf = true;
            }
        }
    }
    // Catches a text without any digit and one with something left over after the number, such as
    // a second point or a currency sign.
    if (!digits || at != text.size())
        throw EConvertError(Format(WideLoadResString(&SNotAValidNumber), {Text}));
    // Fills up to four places: "2.5" has fraction 5, which becomes 5000, so raw is 25000.
    for (; fractionDigits < 4; ++fractionDigits)
        fraction *= 10;
    Int64 raw = whole * Currency::Scale + fraction;
    // Beyond the ten-thousandth, halves round to even.
    if (roundDigit > 5 || (roundDigit == 5 && (pastHalf || raw % 2 != 0)))
        roundUp = true;
    // "0.12345" stays at 1234 because that is even, "0.12355" goes from 1235 to 1236, and
    // "0.123451" goes to 1235 because it lies past the half.
    if (roundUp)
        ++raw;
    // The sign is applied after rounding, so "-0.12355" becomes -0.1236, the mirror image of the
    // positive amount.
    return Currency::FromRaw(negative ? -raw : raw);
}

// Reads the columns by name, so their order in the answer does not matter. An amount that
// US_StrToCurr rejects ends the whole conversion, not just its own line.
void ConvertRawGiftTextToGiftArray(TOrvStrings* Lines, TOrgGiftArray& Gifts, Integer OrganizationID,
                                   TOrvLoginProfileDesignationTable* LoginProfileDesignations,
                                   TOrvDesignationTable* Designations, Integer LoginProfileID)
{
    ForceAssigned(LoginProfileDesignations, u"LoginProfileDesignationTable");
    ForceAssigned(Designations, u"DesignationTable");
    // Maps the organisation's designation numbers to local IDs. It starts with those linked to the
    // login profile and grows as the answer brings others.
    std::map<WideString, Integer> designations;
    {
        TOrvStringList linked;
        LoginProfileDesignations->GetOrgDesignationsIDs(LoginProfileID, Designations, dioDesignationID, &linked);
        for (int i = 0; i < linked.Count(); ++i)
            designations.emplace(linked.Strings(i), ListID(&linked, i));
    }

    TOrvCSVTable table(nullptr);
    table.LoadFromStrings(Lines);
    // The fields are looked up once; during the loop they give the values of the row the table
    // stands on.
    TField* personID = table.FieldByName(u"PEOPLE_ID");
    TField* accountName = table.FieldByName(u"ACCT_NAME");
    TField* date = table.FieldByName(u"DISPLAY_DATE");
    TField* amount = table.FieldByName(u"AMOUNT");
    TField* donationID = table.FieldByName(u"DONATION_ID");
    TField* designation = table.FieldByName(u"DESIGNATION");
    TField* motivation = table.FieldByName(u"MOTIVATION");

    TOrgGiftArray gifts;
    gifts.reserve(static_cast<std::size_t>(table.RecordCount()));
    for (table.First(); !table.Eof(); table.Next()) {
        TOrgGift gift;
        // The numbers go through CleanOrgID, so that the later comparisons by person, donation and
        // designation see them in one form. The account name is kept as it came.
        gift.PersonID = CleanOrgID(GetAsWideString(personID));
        gift.AccountName = GetAsWideString(accountName);
        gift.OrganizationID = OrganizationID;
        gift.OrgDonationID = CleanOrgID(GetAsWideString(donationID));
        gift.GiftDate = static_cast<TOrvDate>(USDateStrToDate(GetAsWideString(date)));
        gift.Amount = US_StrToCurr(GetAsWideString(amount));
        gift.OrgMotivationID = CleanOrgID(GetAsWideString(motivation));
        const WideString orgDesignation = CleanOrgID(GetAsWideString(designation));
        if (!orgDesignation.empty()) {
            const auto known = designations.find(orgDesignation);
            if (known != designations.end()) {
                gift.DesignationID = known->second;
            } else {
                // A designation not linked yet is resolved through the table and then remembered,
                // so further gifts for it do not ask again.
                gift.DesignationID = LoginProfileDesignations->GetDesigID(Designations, LoginProfileID,
                                                                          orgDesignation, OrganizationID);
                designations.emplace(orgDesignation, gift.DesignationID);
            }
        }
        gifts.push_back(std::move(gift));
    }
    // The caller's array is replaced once all lines have been converted; if one of them raises an
    // error, it keeps its old content.
    Gifts = std::move(gifts);
}

// ---- donors not known yet -----------------------------------------------------------------

void ScanGiftsForNeededAccounts(TOrgGiftArray& Gifts, Integer OrganizationID, TOrvStrings* PersonIDs,
                                TOrvDonorAccountTable* DonorAccountTable, TOrvStrings* AccountNames)
{
    // Works in three passes: find the account of each gift, bring the found accounts up to date,
    // then set the contacts and list the persons who have none.
    TDonorAccountIndex index(nullptr);
    index.StartIndex(DonorAccountTable, OrganizationID);
    // Each found account is written once, with the number and name of its
    // first gift in the answer: what writing every gift's values from the
    // last gift to the first would leave, without a write per gift.
    std::map<Integer, std::size_t> firstGift;
    // A donor's gifts share the number: the index, which compares as the
    // user's locale does, is searched once per number.
    std::unordered_map<WideString, Integer> accountOf;
    // Counting down from the size ends at gift 0 without the unsigned index running below zero,
    // and an empty array is skipped. If gifts 5 and 2 share an account, firstGift holds 5 and then
    // 2, the earlier one.
    for (std::size_t i = Gifts.size(); i-- > 0;) {
        // A number without an account is remembered as -1 too, so it is not searched again for the
        // donor's next gift.
        const auto [known, added] = accountOf.try_emplace(Gifts[i].PersonID, -1);
        if (added)
            known->second = index.LookupDonorAccountID(Gifts[i].PersonID);
        Gifts[i].DonorAccountID = known->second;
        if (Gifts[i].DonorAccountID != -1)
            firstGift[Gifts[i].DonorAccountID] = i;
    }
    // Accounts that already hold those values are not visited at all.
    struct TStoredAccount {
        Integer OrganizationID = 0;
        WideString OrgAccountID, OrgAccountName;
        Integer ContactID = 0;
    };
    std::unordered_map<Integer, TStoredAccount> stored;
    TAdoRecordset rows;
    rows.Open(DonorAccountTable->GetConnection()->CheckEngine(),
              u"SELECT DonorAccountID, OrganizationID, OrgAccountID, OrgAccountName, ContactID FROM DonorAccount WHERE "
              u"OrganizationID = " +
                  IntToStr(OrganizationID) + u" OR OrganizationID = 0",
              cmdText);
    for (; !rows.Eof(); rows.MoveNext())
        stored[rows.Value(0).AsInteger()] = {IntegerOrZero(rows.Value(1)), VarToWideStr(rows.Value(2)),
                                             VarToWideStr(rows.Value(3)), IntegerOrZero(rows.Value(4))};
    std::map<Integer, Integer> contactOf;
    for (const auto& [account, first] : firstGift) {
        const auto known = stored.find(account);
        // The comparison is exact. An account filed under organisation 0 never passes it and goes
        // through FindDonorAccountID instead.
        if (known != stored.end() && known->second.OrganizationID == OrganizationID &&
            known->second.OrgAccountID == Gifts[first].PersonID &&
            known->second.OrgAccountName == Gifts[first].AccountName) {
            contactOf[account] = known->second.ContactID;
            continue;
        }
        // The contact is read from the row the account table stands on after this call, so nothing
        // that moves the table may come between the two lines.
        index.FindDonorAccountID(Gifts[first].PersonID, Gifts[first].AccountName);
        contactOf[account] = DonorAccountTable->GetQContactID();
    }
    std::set<WideString> listed;
    for (auto gift = Gifts.rbegin(); gift != Gifts.rend(); ++gift) {
        // The account has an entry in contactOf, since the loop above stores one for each account
        // in firstGift.
        gift->ContactID = gift->DonorAccountID == -1 ? -1 : contactOf[gift->DonorAccountID];
        // An account without a contact, stored as NULL or 0, counts as unknown as well. It is set
        // to -1, the value GroomGiftArray looks for.
        if (gift->ContactID <= 0) {
            gift->ContactID = -1;
            // Each person is listed once, under the name in their last gift, as the loop runs
            // backwards. Number and name are added as a pair because
            // AddNeededAccountsToAddressArray reads both lists by the same index.
            if (listed.insert(gift->PersonID).second) {
                PersonIDs->Add(gift->PersonID);
                AccountNames->Add(gift->AccountName);
            }
        }
    }
}

WideString PadPid(const WideString& PersonID, int MinLength)
{
    // With a minimum of 5, "42" becomes "00042", while "A42" and "123456" stay as they are. The
    // length test also keeps the subtraction below from going negative.
    if (PersonID.empty() || HasNonDigits(PersonID) || static_cast<int>(PersonID.size()) >= MinLength)
        return PersonID;
    return WideString(static_cast<std::size_t>(MinLength) - PersonID.size(), u'0') + PersonID;
}

// Without persons there are no bodies, and DownloadNeededAddresseses then sends no request.
std::vector<WideString> MakePersonIDBodies(const WideString& FilledPost, TOrvStrings* PersonIDs, int MinPidLength)
{
    std::vector<WideString> bodies;
    const auto count = static_cast<std::size_t>(PersonIDs->Count());
    for (std::size_t first = 0; first < count; first += PersonIDsPerRequest) {
        TOrvStringList chunk;
        for (std::size_t i = first; i < count && i < first + PersonIDsPerRequest; ++i)
            chunk.Add(PadPid(PersonIDs->Strings(static_cast<int>(i)), MinPidLength));
        // The chunk becomes one comma-separated value, encoded as a whole so that its commas and
        // quotes arrive as part of the form value.
        bodies.push_back(
            WideStringReplace(FilledPost, u"$PERSONIDS$", UrlEncodeFormValue(chunk.CommaText()), rfReplaceAll));
    }
    return bodies;
}

void DownloadNeededAddresseses(const TOrvWebRequest& Request, int MinPidLength, Integer OrganizationID,
                               TCustomForm* OwnerForm, IKivDatabase* Database, TOrgAddressArray& Addresses,
                               TOrvStrings* PersonIDs)
{
    const std::vector<WideString> bodies = MakePersonIDBodies(Request.Body, PersonIDs, MinPidLength);
    const int count = static_cast<int>(bodies.size());
    for (int k = 0; k < count; ++k) {
        const WideString caption = count == 1 ? WideLoadResString(&SDownloadingAdditionalInfo)
                                              : Format(WideLoadResString(&SDownloadingAdditionalInfoOf), {k + 1, count});
        TOrvStringList lines;
        // The try block covers just the fetch. A cancel there ends the function normally and keeps
        // the addresses of earlier requests; other errors go on to the caller.
        try {
            TOrvWebRequest chunk = Request;
            chunk.Body = bodies[static_cast<std::size_t>(k)];
            FetchWebAnswer(chunk, &lines, caption, OwnerForm);
        } catch (const EAbort&) {
            // The user cancelled: the persons not fetched get minimal records.
            return;
        }
        // The check comes before the parsing, so an answer it rejects adds nothing to Addresses.
        CheckCSVDownloadForError(&lines);
        TOrgAddressArray received;
        ConvertRawAddressTextToAddressArray(&lines, received, Database, OrganizationID);
        Addresses.insert(Addresses.end(), received.begin(), received.end());
    }
}

// Stands in for an address that was not received. There is just the account name to go by, so the
// record is filed as an organisation under that name.
void AddMinimalAddrRec(TOrgAddressArray& Addresses, const WideString& PersonID, const WideString& AccountName,
                       Integer CountryID, Integer OrganizationID)
{
    TOrgAddress record;
    record.OrganizationID = OrganizationID;
    record.OrgAccountID = PersonID;
    record.OrgAccountName = AccountName;
    record.IsOrganization = true;
    record.OrganizationName = AccountName;
    record.CountryID = CountryID;
    Addresses.push_back(std::move(record));
}

// Shortens both lists to the persons without a downloaded address and adds a minimal record for
// each of them. The lists must be parallel, as an index names the same person in both.
void AddNeededAccountsToAddressArray(TOrvStrings* PersonIDs, TOrvStrings* AccountNames, TOrgAddressArray& Addresses,
                                     Integer CountryID, Integer OrganizationID)
{
    // Numbers are cleaned on both sides of the comparison, so a difference that CleanOrgID removes
    // does not give a person a second record.
    std::set<WideString> present;
    for (const TOrgAddress& record : Addresses)
        present.insert(CleanOrgID(record.OrgAccountID));
    // Runs from the end, so that a deletion does not shift the entries still to be visited.
    for (int i = PersonIDs->Count() - 1; i >= 0; --i)
        if (present.count(CleanOrgID(PersonIDs->Strings(i))) != 0) {
            PersonIDs->Delete(i);
            AccountNames->Delete(i);
        }
    for (int i = 0; i < PersonIDs->Count(); ++i)
        AddMinimalAddrRec(Addresses, PersonIDs->Strings(i), AccountNames->Strings(i), CountryID, OrganizationID);
}

// ---- matching -------------------------------------------------------------------------------

void GroomGiftArray(const TGiftMatchContext& Context, TOrgGiftArray& Gifts, TGiftMatchResult& Result,
                    TWebMatchFeedback& Feedback)
{
    TOrvZelDatabase* database = Context.Database;
    auto* contacts = ForceDatabaseTable<TOrvContactTable>(database, TOrvZelDatabase::tsContact);
    auto* accounts = ForceDatabaseTable<TOrvDonorAccountTable>(database, TOrvZelDatabase::tsDonorAccount);
    auto* profiles = ForceDatabaseTable<TOrvLoginProfileTable>(database, TOrvZelDatabase::tsLoginProfile);
    ForceDatabaseTable<TOrvDesignationTable>(database, TOrvZelDatabase::tsDesignation);
    ForceDatabaseTable<TOrvLoginProfileDesignationTable>(database, TOrvZelDatabase::tsLoginProfileDesignation);
    auto* giftTable = ForceDatabaseTable<TOrvZelTable>(database, TOrvZelDatabase::tsGift);
    // The profile table must stand on this login profile before its organisation is read.
    profiles->ForceID(Context.LoginProfileID);
    const Integer organizationID = profiles->GetQOrganizationID();

    // Starts from an empty result, so a repeated pass does not add to the lists of the one before.
    // The matcher appends to it, so this has to come first.
    Result = TGiftMatchResult();
    database->Lock_KnownUntilGiftDate();
    // The destructor releases the lock on every way out, also when an error is raised during the
    // matching.
    struct TUnfreeze {
        TOrvZelDatabase* Database;
        ~TUnfreeze() { Database->Unlock_KnownUntilGiftDate(); }
    } unfreeze{database};

    // Read only when a gift comes without its contact: the scan for needed
    // accounts has usually found them all.
    std::optional<TDonorContacts> donors;
    TGiftMatcher matcher(Context, organizationID, giftTable, contacts, Result);
    std::set<WideString> notFound;
    {
        THideMatchProgress hide{Feedback};
        const int count = static_cast<int>(Gifts.size());
        for (int i = 0; i < count; ++i) {
            StepMatchPass(Feedback, i, count);
            TOrgGift& gift = Gifts[static_cast<std::size_t>(i)];
            // Clears what an earlier pass may have left, so gifts skipped below do not show an old
            // match.
            gift.GiftID = -1;
            if (gift.ContactID == -1) {
                if (!donors)
                    donors.emplace(accounts, organizationID);
                donors->Find(gift);
            }
            if (gift.ContactID == -1) {
                // The name is reported once, however many gifts it has. The gift itself is neither
                // matched nor offered for adding, as it has no contact to belong to.
                if (notFound.insert(gift.AccountName).second)
                    Result.PeopleNotFound.push_back(gift.AccountName);
                continue;
            }
            gift.GiftID = matcher.FindGiftID(gift, i);
            // Additions start ticked, unlike deletions. Data is the gift's index, by which
            // SyncGiftData finds it again.
            if (gift.GiftID == -1)
                Result.AddList.push_back(
                    {gift.AccountName, OrvDateToStr(gift.GiftDate), OrvZelCurrToStr(gift.Amount), true, i});
        }
    }
    ListDeleteCandidates(Context, organizationID, giftTable, contacts, matcher, Result);
}

// Sets fields but does not post, so the caller must have put the table into edit or append mode.
// The appeal fields are not covered; SyncGiftData sets them itself.
void ApplyOrgGiftToGiftTable(const TOrgGift& Gift, TOrvCoreGiftTable* GiftTable)
{
    GiftTable->SetQOrganizationID(Gift.OrganizationID);
    GiftTable->SetQOrgDonationID(Gift.OrgDonationID);
    GiftTable->SetQDesignationID(Gift.DesignationID);
    GiftTable->SetQOrgMotivationID(Gift.OrgMotivationID);
    GiftTable->SetQDonorAccountID(Gift.DonorAccountID);
    GiftTable->SetQContactID(Gift.ContactID);
    GiftTable->SetQGiftDate(Gift.GiftDate);
    GiftTable->SetQAmount(Gift.Amount);
}

// ---- writing ----------------------------------------------------------------------------------

namespace {

// Count distinct keys that no gift has, drawn as a new gift's key is, in
// ascending order. Each key is drawn on its own: another copy of the database
// that a synchronisation meets takes its keys from the same range.
std::vector<Integer> DrawFreeGiftIDs(TJetEngine& Engine, std::size_t Count)
{
    // One prepared statement serves all the draws; it is reset and bound anew for each key.
    TJetStatement taken(Engine, u"SELECT COUNT(*) FROM Gift WHERE GiftID = ?");
    std::unordered_set<Integer> drawn;
    std::vector<Integer> keys;
    keys.reserve(Count);
    while (keys.size() < Count) {
        const Integer id = RandomInteger();
        // 0 and -1 mark a missing gift elsewhere in this code, so neither may become a key. Keys
        // already drawn are not in the table yet, so the query alone would not notice a repeat.
        if (id == 0 || id == -1 || drawn.count(id) != 0)
            continue;
        taken.Reset();
        taken.Bind(1, Variant(id));
        if (taken.Step() && taken.Value(0).AsInteger() != 0)
            continue;
        drawn.insert(id);
        keys.push_back(id);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Must agree with the column list in GiftInsertSql and with the values in AppendGiftsInBulk. A
// full statement has 100 times 14, that is 1400 parameters.
constexpr int GiftInsertColumns = 14;
// Rows an INSERT writes at once. Each statement keeps the pages it changes a
// second time in its statement journal (the gift table's triggers and keys
// could abort it halfway), so one row a statement would copy every page it
// touches once per row. Not many more: the engine finds each numbered
// parameter by a search through those before it.
constexpr std::size_t GiftsPerInsert = 100;

// Two rows give "(?, ...), (?, ...)" with 28 parameters. With no rows the text would end after
// VALUES, so Rows must be at least 1.
WideString GiftInsertSql(std::size_t Rows)
{
    WideString sql = u"INSERT INTO Gift (GiftID, LastEdit, ContactID, GiftDate, Amount, OrgDonationID, AvailableOnWeb, "
                     u"PersonallyReceived, AppealID, AppealAmount, OrganizationID, DesignationID, DonorAccountID, "
                     u"OrgMotivationID) VALUES ";
    for (std::size_t row = 0; row < Rows; ++row) {
        sql += row ? u", (" : u"(";
        for (int column = 0; column < GiftInsertColumns; ++column)
            sql += column ? u", ?" : u"?";
        sql += u")";
    }
    return sql;
}

// The checked gifts of the add list as new rows, with the rules the gift
// table applies when it posts (a reported gift is available on the web, the
// appeal part), a hundred rows a statement. Only for a bulk load: nothing is
// recalculated or thanked per gift.
//
// The rows go in the order of their contacts and dates, and take the keys
// drawn for them in ascending order: every index of the gift table then
// takes its new entries close to the ones before, where the answer's order
// would visit pages all over each index for every gift. Written gifts leave
// the list and the gift table shows them, also when a later statement fails.
void AppendGiftsInBulk(TOrvZelDatabase* Database, TOrvGiftTable* GiftTable, const TOrgGiftArray& Gifts,
                       TWebReviewList& AddList, TWebMatchFeedback& Feedback, int& Done, int Total)
{
    TJetEngine& engine = *Database->CheckEngine();
    // Takes a position in the add list, so the list must not change while positions are in use. A
    // Data value outside the gift array raises an exception.
    auto giftOf = [&](std::size_t Item) -> const TOrgGift& {
        return Gifts.at(static_cast<std::size_t>(AddList[Item].Data));
    };
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < AddList.size(); ++i)
        if (AddList[i].Checked)
            order.push_back(i);
    // The unticked items count as done at once, so that the progress still reaches the total.
    Done += static_cast<int>(AddList.size() - order.size());
    // The sort is stable: gifts of one contact on one day keep the order of the add list.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t A, std::size_t B) {
        const TOrgGift& a = giftOf(A);
        const TOrgGift& b = giftOf(B);
        return std::tie(a.ContactID, a.GiftDate) < std::tie(b.ContactID, b.GiftDate);
    });
    // keys[i] belongs to the gift at order[i]; the rest of the function relies on the two staying
    // in step.
    const std::vector<Integer> keys = DrawFreeGiftIDs(engine, order.size());

    // References of zero or below are stored as NULL.
    auto nullable = [](Integer Value) { return Value > 0 ? Variant(Value) : Variant(); };
    // Taken once, so all the rows of one load share the same LastEdit.
    const Variant now = VarFromDateTime(Now());
    std::size_t written = 0;
    auto takeWritten = [&] {
        if (written == 0)
            return;
        // The positions in order are sorted by contact, so erasing them one by one would shift
        // those still to come. They are flagged first and then removed in one pass; the counter is
        // captured by reference, so it goes on even if the predicate is copied.
        std::vector<bool> gone(AddList.size(), false);
        for (std::size_t i = 0; i < written; ++i)
            gone[order[i]] = true;
        std::size_t at = 0;
        AddList.erase(std::remove_if(AddList.begin(), AddList.end(), [&](const TWebReviewItem&) { return gone[at++]; }),
                      AddList.end());
        // The first keys are those of the rows written so far, as the keys are used from the
        // front.
        GiftTable->TakeAddedRows(std::vector<Int64>(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(written)));
        GiftTable->ProcessInternalChange();
    };
    // At most two statements are prepared: 250 gifts run the full one twice and the tail, built
    // for 50 rows, once.
    std::optional<TJetStatement> full, tail;
    try {
        while (written < order.size()) {
            const std::size_t rows = std::min(GiftsPerInsert, order.size() - written);
            auto& statement = rows == GiftsPerInsert ? full : tail;
            if (!statement)
                statement.emplace(engine, GiftInsertSql(rows));
            statement->Reset();
            for (std::size_t row = 0; row < rows; ++row) {
                Feedback.ShowProgress(++Done, Total);
                const TOrgGift& gift = giftOf(order[written + row]);
                // A copy, as the gift is const. The row reads it after the call to
                // NormalisedAppealAmount, so a change made to it there is written along with the
                // amount.
                Integer appealID = gift.AppealID;
                const Currency appealAmount = NormalisedAppealAmount(appealID, gift.Amount, gift.AppealAmount);
                // The order must be that of the columns in GiftInsertSql; nothing else ties a
                // value to its column.
                const Variant values[GiftInsertColumns] = {
                    Variant(keys[written + row]),
                    now,
                    Variant(gift.ContactID),
                    VarFromDateTime(gift.GiftDate),
                    Variant(gift.Amount),
                    gift.OrgDonationID.empty() ? Variant() : Variant(gift.OrgDonationID),
                    Variant(true),
                    Variant(false),
                    nullable(appealID),
                    Variant(appealAmount),
                    Variant(gift.OrganizationID),
                    nullable(gift.DesignationID),
                    nullable(gift.DonorAccountID),
                    Variant(gift.OrgMotivationID)};
                // Parameters are numbered from 1 across all the rows: the first column of the
                // third row is 2 * 14 + 0 + 1 = 29.
                const int first = static_cast<int>(row) * GiftInsertColumns;
                for (int column = 0; column < GiftInsertColumns; ++column)
                    statement->Bind(first + column + 1, values[column]);
            }
            // The rows of a statement are written whole or not at all.
            statement->Step();
            // Raised after the statement has run, so when one fails, takeWritten counts just the
            // rows of those before it.
            written += rows;
        }
    } catch (...) {
        // The rows already stored leave the list before the error goes on, so another attempt does
        // not add them twice.
        takeWritten();
        throw;
    }
    takeWritten();
}

} // namespace

void SyncGiftData(TOrvZelDatabase* Database, const TOrgGiftArray& Gifts, TGiftMatchResult& Result,
                  TWebMatchFeedback& Feedback)
{
    auto* contacts = ForceDatabaseTable<TOrvContactTable>(Database, TOrvZelDatabase::tsContact);
    auto* gifts = ForceDatabaseTable<TOrvGiftTable>(Database, TOrvZelDatabase::tsGift);
    auto* tasks = ForceDatabaseTable<TOrvTaskTable>(Database, TOrvZelDatabase::tsTask);
    Database->Lock_KnownUntilGiftDate();
    struct TUnfreeze {
        TOrvZelDatabase* Database;
        ~TUnfreeze() { Database->Unlock_KnownUntilGiftDate(); }
    } unfreeze{Database};
    // Released before the lock on the known-until date, since destructors run in the reverse order
    // of declaration.
    TMatchChannelLocks locks{contacts, gifts, tasks};
    THideMatchProgress hide{Feedback};

    // Computed before the loops, which shorten the lists as they go.
    const int total = static_cast<int>(Result.Corrections.size() + Result.DeleteList.size() + Result.AddList.size());
    int done = 0;
    // Each correction leaves the list once written, so an error keeps the rest.
    while (!Result.Corrections.empty()) {
        Feedback.ShowProgress(++done, total);
        // The corrections must be written in the order they were listed: when a gift has two, the
        // second builds on the first and has to win.
        WriteStoredValues(gifts, Result.Corrections.front().After);
        Result.Corrections.erase(Result.Corrections.begin());
    }
    if (!Result.DeleteList.empty())
        Feedback.ShowStatus(WideLoadResString(&SRemovingGifts));
    // Runs from the end, so that erasing an entry leaves the indexes still to come unchanged.
    // Unticked entries stay in the list but count as progress.
    for (int i = static_cast<int>(Result.DeleteList.size()) - 1; i >= 0; --i) {
        Feedback.ShowProgress(++done, total);
        if (!Result.DeleteList[static_cast<std::size_t>(i)].Checked)
            continue;
        gifts->ForceID(Result.DeleteList[static_cast<std::size_t>(i)].Data);
        gifts->Delete();
        // Removed after the deletion has gone through, so an entry whose deletion fails remains
        // listed.
        Result.DeleteList.erase(Result.DeleteList.begin() + i);
    }
    if (!Result.AddList.empty())
        Feedback.ShowStatus(WideLoadResString(&SAddingGifts));
    // The bulk path advances done itself and empties the list of what it wrote, so the loop below
    // must not run after it.
    if (Database->BulkGiftLoad()) {
        AppendGiftsInBulk(Database, gifts, Gifts, Result.AddList, Feedback, done, total);
        return;
    }
    for (int i = static_cast<int>(Result.AddList.size()) - 1; i >= 0; --i) {
        Feedback.ShowProgress(++done, total);
        // A reference into the list, which the erase at the end of the loop makes invalid, so the
        // item must not be used after that.
        const TWebReviewItem& item = Result.AddList[static_cast<std::size_t>(i)];
        if (!item.Checked)
            continue;
        const TOrgGift& gift = Gifts.at(static_cast<std::size_t>(item.Data));
        gifts->Append();
        ApplyOrgGiftToGiftTable(gift, gifts);
        // ApplyOrgGiftToGiftTable leaves the appeal out, so it is set here before the post.
        gifts->SetQAppealID(gift.AppealID);
        gifts->SetQAppealAmount(gift.AppealAmount);
        gifts->SafePost();
        // Comes after the post, so that a gift that could not be saved stays in the list.
        Result.AddList.erase(Result.AddList.begin() + i);
    }
}
