// The contact table with its business rules: every post of a contact runs
// the contact-format engine's checks, copies the main address, phone and
// e-mail into the mailing columns, follows the mailing address into its
// region, applies the partner-phase and pledge rules, keeps the referrer
// list, recomputes the giving summary when the pledge changed and adds the
// names in use to the connection's value lists. It asks before it changes a
// region association and before a contact is deleted, and it is the
// IContactTable through which the contact-format engine and the contact
// displays see a contact, and the IOrgCopyContactTable through which the
// displays see the organisation's copy of it.
//
// Invariants:
//  - While open, the five views of the contact-format engine exist and are
//    bound to this table's fields; while closed there are none.
//  - The pre-edit values are those of the row as it entered edit or insert
//    mode, and stay valid until it is posted or cancelled.
//  - A rule that would change a value the user changed in this edit asks
//    first; Cancel leaves the row in edit mode with the silent abort.
#pragma once

#include "OrvCoreContactTable.h"
#include "OrvKivDatabase.h"

#include <memory>

class TNameInfoHelper;
class TAddressInfoHelper;
class TPhoneInfoHelper;
class TEmailInfoHelper;
class TWebInfo;
class TOrvCoreGiftTable;
class TOrvRegionTable;
class TOrvRegionLocationTable;

// The partner phases the rules set.
inline constexpr Integer zpPartnerFinancial = 60;
inline constexpr Integer zpPartnerSpecial = 70;
inline constexpr Integer zpPartnerPray = 80;
inline constexpr Integer zpNeverAsk90 = 90;
inline constexpr Integer zpNeverAsk = 100;

class TOrvContactTable : public TOrvCoreContactTable, public IContactTable, public IOrgCopyContactTable {
public:
    explicit TOrvContactTable(TComponent* AOwner);
    ~TOrvContactTable() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Also binds the companion region tables.
    void SetConnection(TADOConnection* Value) override;

    // ---- IContactTable ----
    Integer GetContactCountryID() override;
    TNameInfo* GetNameInfo() override;
    TAddressInfo* GetAddressInfo() override;
    TPhoneInfo* GetPhoneInfo() override;
    TEmailInfo* GetEmailInfo() override;
    TWebInfo* GetWebInfo() override;
    IKivDatabase* GetKivDatabase() override;
    bool GetCheckForDuplicates() override { return FCheckForDuplicates; }
    void SetCheckForDuplicates(bool Value) override { FCheckForDuplicates = Value; }

    // ---- IOrgCopyContactTable ----
    bool GetQOrgAddressOutOfSync() const override { return TOrvCoreContactTable::GetQOrgAddressOutOfSync(); }
    bool GetQOrgPhoneOutOfSync() const override { return TOrvCoreContactTable::GetQOrgPhoneOutOfSync(); }
    // The database setting OrgAbbrev.
    WideString GetOrgAbbrev() override;

    // Deletes without the confirmation (the caller has asked already).
    bool DeleteWithoutAsking() const { return FDeleteWithoutAsking; }
    void SetDeleteWithoutAsking(bool Value) { FDeleteWithoutAsking = Value; }

    // Runs the before-post rules on the current row as if it had been
    // edited, and posts when they changed anything.
    void RecalculateFields();
    // Recomputes the current contact's giving summary; the table enters edit
    // mode only when a value changes, and the caller posts.
    void SetContactGiftData();
    // The same, also giving the paid-up date as it was before: the stored
    // GoodUntil capped at today plus five years, or the new one when none
    // was stored.
    void SetContactGiftData(TOrvDate& OldGoodUntil);

    // The contact's FullName, or "Not Found".
    WideString FullNameForID(Integer ID);
    // Lets the user edit ReferredByList (one name per line) in the pick
    // dialog over the names in use; the trimmed result is stored.
    void PickReferrer();
    // Opens a mail to the contact's Email.
    void SendEmail();
    // Appends ID to RejectedDuplicateContactIDs unless listed, and posts.
    void ScanAndAddRejectedDuplicateID(Integer ID);
    // A ForEachID callback: the field's value is the phase to set.
    static void SetZelPhase(void* Data, TOrvTable* Table, TField* Field);
    // Column names with their fields as objects, the most used first.
    void GetExportFields(TOrvStrings* List);
    // Makes sure every entry of OrgAccountIDs has its donor-account row.
    void AssertOrgAccountIDs();

    // The contact columns' own value lists: the shared church and status
    // lists, the connection's value lists, and the keyed lists as columns.
    void InitializeLookupComboItems(TField* Field, TOrvStrings* Items, TComboBoxStyle& Style,
                                    TOrvComboQVItems* ColumnItems) override;

    TOrvRegionLocationTable* RegionLocationTable() const { return FRegionLocations; }
    TOrvRegionTable* RegionTable() const { return FRegions; }

protected:
    void DoAfterOpen() override;
    void InternalClose() override;
    void DoAfterInsert() override;
    void DoAfterEdit() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;

private:
    struct TPreEditValues;

    void CapturePreEditValues();
    // The before-post steps after the key check and the framework's own.
    void RunBeforePostRules();
    void CopyMainAddressPhoneAndEmail();
    WideString FindExpectedRegion();
    void CheckExpectedRegion();
    void ConfirmRule(bool UserChangedColumn, const WideString& Message);
    WideString PhaseName(Integer PhaseID, const WideString& SeededName);
    void CheckPhaseAndPledgeRules();
    void CheckReferrer();
    void CheckPledgeChange();
    void AddToValueLists();
    void CheckRegionAssociation(const WideString& ExpectedRegion);
    void RestoreExpectedRegion(const WideString& ExpectedRegion);
    void MoveLocationToRegion(Integer LocationID, const WideString& Region);

    TOrvRegionLocationTable* FRegionLocations = nullptr;
    TOrvRegionTable* FRegions = nullptr;
    TNameInfoHelper* FNameInfo = nullptr;
    TAddressInfoHelper* FAddressInfo = nullptr;
    TPhoneInfoHelper* FPhoneInfo = nullptr;
    TEmailInfoHelper* FEmailInfo = nullptr;
    TWebInfo* FWebInfo = nullptr;
    TOrvCoreGiftTable* FCalcGiftTable = nullptr;
    std::unique_ptr<TPreEditValues> FPreEdit;
    WideString FExpectedRegion;
    bool FCheckForDuplicates = true;
    bool FDeleteWithoutAsking = false;
};
