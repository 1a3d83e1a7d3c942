// The organisations the user downloads from (table Organization) and the
// sending organisation's records of the user's donors (table DonorAccount):
// one account per donor number, linked to a contact, holding the downloaded
// name, address and phone beside the contact's own data, each with the date
// of its last change at the organisation and the date the user last accepted.
//
// Invariants:
//  - A contact's OrgAccountIDs is the sorted comma text of its accounts'
//    numbers; OrgAddressOutOfSync (OrgPhoneOutOfSync) is true exactly when
//    one of its accounts has an address (phone) whose last update is set and
//    differs from its last sync. Every post and delete of an account keeps
//    them so, except the bulk path of ApplyRecord, whose caller recomputes.
//  - A gift of an account belongs to the account's organisation and contact.
//  - Values from a download reach SQL only as quoted literals.
#pragma once

#include "OrvListTable.h"
#include "OrvQVUtils.h"

#include <vector>

class TOrvContactTable;
class TOrvStringList;
class TOrvStrings;
class TImage;
class TStream;

// Trimmed; a text of digits only loses its leading zeros while more than one
// character remains (007 gives 7, 000 gives 0).
WideString CleanOrgID(const WideString& Text);

class TOrvCoreOrgTable : public TOrvListTable {
public:
    explicit TOrvCoreOrgTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString GetQCode() const;
    WideString GetQQueryIni() const;
    WideString GetQQueryIniName() const;
    WideString GetQAbbreviation() const;
    WideString GetQJPEGLogoURL() const;
};

class TOrvOrgTable : public TOrvCoreOrgTable {
public:
    using TOrvCoreOrgTable::TOrvCoreOrgTable;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // By Code, else QueryIni, else QueryIniName: each exact (letter case
    // counts) and only when not empty.
    bool FindOrg(const WideString& Code, const WideString& QueryIni, const WideString& QueryIniName);
    // The organisation's key, the row found (updated as needed) or appended;
    // the table stands on it. QueryIni and QueryIniName are replaced only
    // with ReplaceQueryIni.
    Integer DeriveOrganizationID_NoJPEG(const WideString& Code, const WideString& QueryIni, bool ReplaceQueryIni,
                                        const WideString& Abbreviation, const WideString& Description,
                                        const WideString& QueryIniName);
    Integer DeriveOrganizationID(const WideString& Code, const WideString& QueryIni, bool ReplaceQueryIni,
                                 TStream* Logo, const WideString& LogoURL, const WideString& Abbreviation,
                                 const WideString& Description, const WideString& QueryIniName);
    // Stores the logo (from the stream's start) when the URL is a new one.
    void SaveImageToTable(const WideString& LogoURL, TStream* Logo);
    // Shows the current row's stored logo in Image (an empty picture without one).
    void SaveLogoToImage(TImage* Image);
};

// One donor as the organisation sent it.
struct TOrgAddress {
    Integer DonorAccountID = 0;
    Integer OrganizationID = 0;
    Integer ContactID = 0;
    WideString OrgAccountID;
    WideString OrgAccountName;
    bool IsOrganization = false;
    WideString OrganizationName;
    WideString PrimaryTitle;
    WideString PrimaryGivenName;
    WideString PrimaryMiddleName;
    WideString PrimaryFamilyName;
    WideString PrimarySuffix;
    WideString SpouseTitle;
    WideString SpouseGivenName;
    WideString SpouseMiddleName;
    WideString SpouseFamilyName;
    WideString StreetAddress;
    WideString City;
    WideString StateProvince;
    WideString PostalCode;
    Integer CountryID = 0;
    TOrvDate AddressLastUpdate = 0; // day number, 0 for none
    WideString Phone;
    TOrvDate PhoneLastUpdate = 0;
};
using TOrgAddressArray = std::vector<TOrgAddress>;

// Whether ApplyRecord keeps the contact's out-of-sync flags up to date at
// once, or leaves them to the caller of a bulk download.
enum class TApplyMode { Single, Bulk };

class TOrvCoreDonorAccountTable : public TOrvZelTable {
public:
    explicit TOrvCoreDonorAccountTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    Integer GetQContactID() const;
    Integer GetQOrganizationID() const;
    WideString GetText(const char16_t* Column) const;
    TOrvDate GetDate(const char16_t* Column) const;
};

class TOrvDonorAccountTable : public TOrvCoreDonorAccountTable {
public:
    using TOrvCoreDonorAccountTable::TOrvCoreDonorAccountTable;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The account row of Record.DonorAccountID and the contact of
    // Record.ContactID must exist. Writes the record into the account, then
    // accepts what can be accepted without asking: the name of a contact
    // that was taken for an organisation, an address or phone where the
    // contact has none, and marks in sync what the contact already holds.
    void ApplyRecord(const TOrgAddress& Record, TOrvContactTable* ContactTable, TApplyMode Mode);
    // The account's address (phone) becomes the contact's mailing address
    // (main phone) and counts as accepted.
    void AcceptOrgAddress(TOrvContactTable* ContactTable, Integer DonorAccountID);
    void AcceptOrgPhone(TOrvContactTable* ContactTable, Integer DonorAccountID);
    // For the current account: its contact's OrgAccountIDs, its gifts and
    // the two out-of-sync flags.
    void CalculateAccountData();
    void GetContactAccounts(TOrvStrings* List, Integer ContactID, bool WithIDs);

protected:
    void DoAfterInsert() override;
    void DoAfterEdit() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;

private:
    struct TPreEdit {
        Integer ContactID = 0;
        Integer OrganizationID = 0;
        TOrvDate AddressLastUpdate = 0, AddressLastSync = 0, PhoneLastUpdate = 0, PhoneLastSync = 0;
    };
    void CapturePreEdit();
    void UpdateOrgAccountIDs(Integer ContactID);
    void UpdateOutOfSync(Integer ContactID, bool Address);
    void MoveGifts(Integer PreviousContactID);
    // The two mailing-address and phone acceptance rules of ApplyRecord.
    void MarkAddressInSyncWhenKnown(TOrvContactTable* ContactTable);
    void MarkPhoneInSyncWhenKnown(TOrvContactTable* ContactTable);

    TPreEdit FPreEdit;
    bool FInserting = false;
    Integer FDeletedContactID = 0;
    bool FBulk = false;
};

// The contact's organisation flag and its ten name parts become the record's;
// the contact must be in edit or insert mode.
void CopyAddrRecNameFieldsToContactTable(TOrvContactTable* ContactTable, const TOrgAddress& Record);

// The accounts of one organisation (then those of none) by their number, as
// a download looks them up.
class TDonorAccountIndex : public TComponent {
public:
    explicit TDonorAccountIndex(TComponent* AOwner);
    ~TDonorAccountIndex() override;

    void StartIndex(TOrvDonorAccountTable* DonorAccountTable, Integer OrganizationID);
    // -1 when none. A found account moves to the index's organisation and
    // takes the number as given and the name.
    Integer FindDonorAccountID(const WideString& OrgAccountID, const WideString& OrgAccountName);
    // The same without touching the account: -1 when none.
    Integer LookupDonorAccountID(const WideString& OrgAccountID) const;
    void SaveAccount(const WideString& OrgAccountID, Integer DonorAccountID);

private:
    TOrvDonorAccountTable* FTable = nullptr;
    Integer FOrganizationID = 0;
    std::unique_ptr<TOrvStringList> FIDs;
};
