// The logins with which the user downloads from an organisation's web site
// (table LoginProfile), the organisation's designations (table Designation)
// and which designations each login may download (LoginProfileDesignation).
//
// Invariants:
//  - The stored password is the scrambler's text of the password under the
//    program-wide password key, so a database moved to another computer
//    reads the same; it is obfuscation and is never called encryption.
//  - An organisation has at most one profile per login, and a profile at
//    most one link per designation.
#pragma once

#include "OrvQVUtils.h"
#include "ZelTable.h"

class TOrvOrgTable;
class TOrvStrings;

// The web password as the user typed it (never the stored text).
struct TWebPassword {
    explicit TWebPassword(WideString Value) : Text(std::move(Value)) {}
    WideString Text;
};
// The day up to which gifts (addresses) were downloaded, 0 for never.
struct TGiftLastSyncDate {
    explicit TGiftLastSyncDate(TOrvDate Value) : Day(Value) {}
    TOrvDate Day;
};
struct TAddressLastSyncDate {
    explicit TAddressLastSyncDate(TOrvDate Value) : Day(Value) {}
    TOrvDate Day;
};

// Logins that the data-file import made for itself.
inline constexpr char16_t ImportLoginPrefix[] = u"Orv.Email.Import.";

class TOrvCoreLoginProfileTable : public TOrvZelTable {
public:
    explicit TOrvCoreLoginProfileTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    Integer GetQOrganizationID() const;
    WideString GetQLogin() const;
    // Unscrambled; a stored text that is not the scrambler's fails there.
    WideString GetQPassword() const;
    void SetQPassword(const WideString& Value);
    TOrvDate GetQGiftLastSyncDate() const;
    TOrvDate GetQAddressLastSyncDate() const;
};

class TOrvLoginProfileTable : public TOrvCoreLoginProfileTable {
public:
    using TOrvCoreLoginProfileTable::TOrvCoreLoginProfileTable;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Stands on the profile of the organisation and login (letter case counts).
    bool FindProfile(Integer OrganizationID, const WideString& Login);
    // The organisation found by code, query-ini or its name, then its profile.
    bool FindProfile(const WideString& Code, const WideString& QueryIni, TOrvOrgTable* OrgTable,
                     const WideString& Login, const WideString& QueryIniName);
    // The profile's key; a new profile takes the two dates, an existing one
    // keeps its dates and takes the password when it changed.
    Integer DeriveLoginProfileID(Integer OrganizationID, const WideString& Login, const TWebPassword& Password,
                                 TGiftLastSyncDate GiftLastSync, TAddressLastSyncDate AddressLastSync);
    // The logins of the organisation in table order; without the import's
    // own when LeaveOutImportLogins.
    void GetLoginsForOrg(Integer OrganizationID, TOrvStrings* List, bool LeaveOutImportLogins);
    // The profile exists and the organisation's code (unless Code is empty),
    // query-ini and its name, the login and the password are the given ones.
    bool LoginProfileVerified(const WideString& Code, const WideString& QueryIni, TOrvOrgTable* OrgTable,
                              const TWebPassword& Password, const WideString& Login, const WideString& QueryIniName);
};

class TOrvDesignationTable : public TOrvZelTable {
public:
    explicit TOrvDesignationTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    bool FindDesigID(Integer OrganizationID, const WideString& OrgDesignationID);
    Integer ForceDesigID(Integer OrganizationID, const WideString& OrgDesignationID);
};

// What GetOrgDesignationsIDs puts beside each designation: nothing, the
// link's key or the designation's key.
enum TDesigIDOption { dioNone = 0, dioLinkID = 1, dioDesignationID = 2 };

// The designations a download reported, as two lists at the same positions.
struct TReportedDesignationNames {
    explicit TReportedDesignationNames(TOrvStrings* Value) : List(Value) {}
    TOrvStrings* List;
};
struct TReportedDesignationIDs {
    explicit TReportedDesignationIDs(TOrvStrings* Value) : List(Value) {}
    TOrvStrings* List;
};

class TOrvLoginProfileDesignationTable : public TOrvZelTable {
public:
    explicit TOrvLoginProfileDesignationTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void AddItem(Integer LoginProfileID, Integer DesignationID);
    void GetOrgDesignationsIDs(Integer LoginProfileID, TOrvDesignationTable* Designations, int Option,
                               TOrvStrings* List);
    Integer GetDesigID(TOrvDesignationTable* Designations, Integer LoginProfileID, const WideString& OrgDesignationID,
                       Integer OrganizationID);
    // Links the profile to every reported designation it lacks, adding the
    // designation (named from the list) to the profile's organisation when
    // needed. The ID list is normalised in place and loses the IDs already
    // linked, as the name list does at the same positions.
    void VerifyLoginDesigs(Integer LoginProfileID, TOrvDesignationTable* Designations, TReportedDesignationNames Names,
                           TReportedDesignationIDs IDs);
};
