// The gifts of every contact (table Gift), and the rules around a post.
//
// TOrvCoreGiftTable binds the columns and gives typed access: dates are whole
// day numbers (0 for none), amounts currency, AppealID, DesignationID and
// DonorAccountID 0 for none (stored as Null, since each refers to a row of
// its own table), and an empty OrgDonationID is stored as Null. No rule runs here, so the giving summary and the gift
// charts can walk gifts without side effects.
//
// TOrvGiftTable adds what every entry of a gift goes through: the web and
// appeal fields are normalised before a post, the contact's giving summary
// follows every change of a gift's contact, appeal, date or amount (both
// contacts' when a gift moves from one to another), and a
// recent new gift may leave the user a thank-you task. While the
// connection's BulkGiftLoad switch is set, none of the after-post and
// after-delete work runs (the loader recomputes the contacts at its end).
//
// Invariants:
//  - After a post, |AppealAmount| <= |Amount|, AppealAmount has the sign of
//    Amount (negative for a refund), and a gift with an appeal answers it
//    with a non-zero amount; a gift without an appeal has AppealAmount 0.
//  - A gift that is AvailableOnWeb is not PersonallyReceived; a downloaded
//    gift (with an OrgDonationID) is AvailableOnWeb.
#pragma once

#include "Currency.h"
#include "OrvQVUtils.h"
#include "ZelTable.h"

class TOrvContactTable;
class TOrvTableLink;
class TOrvTaskTable;
class TOrvZelConnection;

class TOrvCoreGiftTable : public TOrvContactDetailTable {
public:
    // Rows of two databases are matched by ContactID, GiftDate, Amount and
    // OrgDonationID.
    explicit TOrvCoreGiftTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvDate GetQGiftDate() const;
    void SetQGiftDate(TOrvDate Value);
    Currency GetQAmount() const;
    void SetQAmount(Currency Value);
    WideString GetQOrgDonationID() const;
    void SetQOrgDonationID(const WideString& Value);
    WideString GetQOrgMotivationID() const;
    void SetQOrgMotivationID(const WideString& Value);
    bool GetQAvailableOnWeb() const;
    void SetQAvailableOnWeb(bool Value);
    bool GetQPersonallyReceived() const;
    void SetQPersonallyReceived(bool Value);
    Integer GetQAppealID() const;
    void SetQAppealID(Integer Value);
    Currency GetQAppealAmount() const;
    void SetQAppealAmount(Currency Value);
    Integer GetQOrganizationID() const;
    void SetQOrganizationID(Integer Value);
    Integer GetQDesignationID() const;
    void SetQDesignationID(Integer Value);
    Integer GetQDonorAccountID() const;
    void SetQDonorAccountID(Integer Value);

    // The amount as currency text.
    WideString SyncItemDescription() override;

protected:
    void BindQuickFields() override;
    void DoAfterOpen() override;

private:
    TField* FGiftDate = nullptr;
    TField* FAmount = nullptr;
    TField* FOrgDonationID = nullptr;
    TField* FOrgMotivationID = nullptr;
    TField* FAvailableOnWeb = nullptr;
    TField* FPersonallyReceived = nullptr;
    TField* FAppealID = nullptr;
    TField* FAppealAmount = nullptr;
    TField* FOrganizationID = nullptr;
    TField* FDesignationID = nullptr;
    TField* FDonorAccountID = nullptr;
};

// The appeal part a posted gift keeps: none without an appeal, no appeal
// without a part, never more than the gift, and of the gift's sign. Clears
// AppealID where the appeal goes.
Currency NormalisedAppealAmount(Integer& AppealID, Currency Amount, Currency AppealAmount);

// The gift table the gift windows, downloads and imports write through.
class TOrvGiftTable : public TOrvCoreGiftTable {
public:
    explicit TOrvGiftTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The contact table whose giving summary follows the gifts, and the task
    // table the thank-you tasks go to. Each is held by a table link, so a
    // table that goes away is no longer used.
    TOrvContactTable* GetContactTable() const;
    void SetContactTable(TOrvContactTable* Value);
    TOrvTaskTable* GetTaskTable() const;
    void SetTaskTable(TOrvTaskTable* Value);

protected:
    void DoAfterInsert() override;
    void DoAfterEdit() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;

private:
    // The columns whose change moves the contact's giving summary.
    struct TSummaryValues {
        Integer ContactID = 0;
        Integer AppealID = 0;
        TOrvDate GiftDate = 0;
        Currency Amount;
        bool operator==(const TSummaryValues&) const = default;
    };
    TSummaryValues CurrentSummaryValues() const;
    void NormaliseWebAndAppeal();
    // Recomputes the giving summary of the contact (which must exist) and
    // posts it; OldGoodUntil as SetContactGiftData gives it.
    void RecomputeContact(Integer ContactID, TOrvDate& OldGoodUntil);
    void ThankForGift(TOrvDate OldGoodUntil);
    TOrvContactTable* ForceContactTable() const;

    TOrvTableLink* FContactLink;
    TOrvTableLink* FTaskLink;
    TSummaryValues FEntered;   // as the row entered edit or insert mode
    TSummaryValues FPosting;   // as the row is posted
    bool FPostingInsert = false;
    Integer FDeletedContactID = 0;
};

// The amount without its sign (a refund is negative).
Currency Magnitude(Currency Value);

// Whether a gift counts toward its contact's pledge: yes when it is more than
// an answer to an appeal (|Amount| > |AppealAmount|); otherwise when the
// setting AppealsCountTowardPledge is on; otherwise when the contact gives at
// most once a year (PledgeFrequency 12 or more).
bool GiftCountsTowardPledge(TOrvZelConnection* Connection, Integer ContactID, Currency Amount, Currency AppealAmount);
// The same for the gift table's current row.
bool GiftCountsTowardPledge(TOrvCoreGiftTable* GiftTable);
