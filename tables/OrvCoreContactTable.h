// The column layer of table Contact: the columns bound by name, their
// display labels, the merge fields, the columns imports leave alone, and
// typed access to the columns the contact rules, the giving summary and the
// regions read and write. No business rule runs here; TOrvContactTable adds
// them, so a core table can walk and write contacts without them (the
// region recomputation and the giving summary's own tables do).
//
// Invariant: while open, every column named below is bound; an open over a
// table that lacks one fails with the data set's field-not-found error.
#pragma once

#include "OrvQVUtils.h"
#include "ZelTable.h"

class TBooleanField;

// The text columns reachable by a generic index (GetWideStringValue).
enum TContactTextIndex {
    ctMailingAddress,
    ctMailingCity,
    ctMailingState,
    ctMailingZip,
    ctMailingCountry,
    ctMailingAddressBlock,
    ctPhone,
    ctEmail,
    ctProfession,
    ctManagerName,
    ctAssistantName,
    ctDepartment,
    ctJobTitle,
    ctOfficeLocation,
    ctReferredBy,
    ctOrgAccountIDs,
    ctNotes,
    ctHobby,
    ctChildren,
    ctNickName,
    ctCategories,
    ctUser1,
    ctUser2,
    ctUser3,
    ctUser4,
    ctRejectedDuplicateContactIDs,
    ctReferredByList,
    ctChurchName,
    ctUserStatus,
    ctRegion,
    ctSpouseCompanyName,
    ctSpouseProfession,
    ctSpouseHobby,
    ctSpouseNickName,
};
inline constexpr int ContactTextFieldCount = ctSpouseNickName + 1;

// The column behind a generic text index.
WideString ContactTextFieldName(int Index);

// The display label of a contact column: its name with a blank before every
// capital that follows a lower-case letter, but for the columns whose label
// is its own ("Spouse" is "Spouse First Name").
WideString ContactFieldDisplayLabel(const WideString& FieldName);

class TOrvCoreContactTable : public TOrvZelTable {
public:
    explicit TOrvCoreContactTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // ---- generic text columns ----
    WideString GetWideStringValue(int Index) const;
    void SetWideStringValue(int Index, const WideString& Value);

    // ---- typed columns ----
    // Dates are whole day numbers (0 for none), amounts currency (a Null
    // amount reads as 0). Setters write the field as it is; the caller puts
    // the table in edit mode (or uses the change-only setters of TOrvTable).
    Integer GetQFamilyLevel() const;
    Integer GetQFamilySide() const;
    bool GetQPledgeReceived() const;
    void SetQPledgeReceived(bool Value);
    bool GetQOrgAddressOutOfSync() const;
    bool GetQOrgPhoneOutOfSync() const;
    Currency GetQPledgeAmount() const;
    Integer GetQPledgeFrequency() const;
    void SetQPledgeFrequency(Integer Value);
    Currency GetQAveMonthlyGift() const;
    TOrvDate GetQGoodUntil() const;
    Currency GetQMonthlyPledge() const;
    TOrvDate GetQLastGiftDate() const;
    Integer GetQZelPhaseID() const;
    void SetQZelPhaseID(Integer Value);
    bool GetQDeceased() const;
    // NextAsk is a date and time; 0 for none (stored as Null).
    TDateTime GetQNextAsk() const;
    void SetQNextAsk(TDateTime Value);
    bool GetQNeverAsk() const;
    void SetQNeverAsk(bool Value);
    Integer GetQAppealsSinceLastGift() const;
    TOrvDate GetQPledgeStartDate() const;
    void SetQPledgeStartDate(TOrvDate Value);
    bool GetQMailingAddressIsDeliverable() const;
    void SetQMailingAddressIsDeliverable(bool Value);
    bool GetQPhoneIsOperational() const;
    void SetQPhoneIsOperational(bool Value);
    bool GetQEmailIsOperational() const;
    void SetQEmailIsOperational(bool Value);

    // The contact's FileAs.
    WideString SyncItemDescription() override;

protected:
    void BindQuickFields() override;
    void DoAfterOpen() override;

private:
    TField* FTextFields[ContactTextFieldCount] = {};
    TField* FFamilyLevel = nullptr;
    TField* FFamilySide = nullptr;
    TField* FPledgeReceived = nullptr;
    TField* FOrgAddressOutOfSync = nullptr;
    TField* FOrgPhoneOutOfSync = nullptr;
    TField* FPledgeAmount = nullptr;
    TField* FPledgeFrequency = nullptr;
    TField* FAveMonthlyGift = nullptr;
    TField* FGoodUntil = nullptr;
    TField* FMonthlyPledge = nullptr;
    TField* FLastGiftDate = nullptr;
    TField* FZelPhaseID = nullptr;
    TField* FDeceased = nullptr;
    TField* FNextAsk = nullptr;
    TField* FNeverAsk = nullptr;
    TField* FAppealsSinceLastGift = nullptr;
    TField* FPledgeStartDate = nullptr;
    TField* FMailingAddressIsDeliverable = nullptr;
    TField* FPhoneIsOperational = nullptr;
    TField* FEmailIsOperational = nullptr;
    TField* FFileAs = nullptr;
};
