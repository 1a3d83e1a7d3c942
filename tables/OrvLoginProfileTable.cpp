/*
 * Stores the login profiles of organisations, their designations, and the links that join the two.
 * Profiles and designations are both found by organisation plus a text, through one lookup that
 * insists on the exact letter case. The methods work on the current row: a successful search
 * leaves the table on the row that the getters, Edit or GetQID use next, so the search has to come
 * first. Higher-level methods build on this to find or add a row, and VerifyLoginDesigs combines
 * all the steps to link newly reported designations to a profile.
 */
#include "OrvLoginProfileTable.h"

#include "AdoRecordset.h"
#include "DBFields.h"
#include "Format.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvDB.h"
#include "OrvOrgTable.h"
#include "OrvQVDBUtils.h"
#include "OrvQVListObjects.h"
#include "OrvSysUtils.h"
#include "OrvUtils.h"
#include "ZelConnection.h"

#include <cstdint>

namespace {

// Locates the row with the integer and the text, the text matching exactly
// (the database compares texts without regard to case).
bool LocateIntegerAndText(TOrvZelTable* Table, const WideString& IntegerField, Integer N, const WideString& TextField,
                          const WideString& Text)
{
    // Option 0 asks for neither partial nor case-blind matching, yet the row found may still
    // differ in case, so its text is compared again.
    if (!Table->Locate(IntegerField + u";" + TextField, VarArrayOf({Variant(N), Variant(Text)}), 0))
        return false;
    if (GetAsWideString(Table->FieldByName(TextField)) == Text)
        return true;
    // A row that differs only in letter case came first: look on among the
    // organisation's rows.
    TAdoRecordset rows;
    // The text is compared in the loop and not in the WHERE clause, which would ignore case just
    // as Locate did. With "ABC" and "abc" both stored, Locate may stop at "ABC"; a search for
    // "abc" then finds its key here and moves the table to it. The separate recordset leaves the
    // table's own position alone until then.
    rows.Open(Table->GetConnection()->CheckEngine(),
              WideFormat(u"SELECT %s, %s FROM %s WHERE %s = %d",
                         {Table->IDField()->FieldName(), TextField, Table->GetTableTypeStr(true), IntegerField, N}),
              cmdText);
    for (; !rows.Eof(); rows.MoveNext())
        if (rows.Value(1).AsWideString() == Text)
            return Table->GotoID(rows.Value(0).AsInteger());
    // The table still stands on the row that differs in case, so a caller must not use the current
    // row after false.
    return false;
}

} // namespace

// ---- login profiles ----

TOrvCoreLoginProfileTable::TOrvCoreLoginProfileTable(TComponent* AOwner) : TOrvZelTable(AOwner, scLoginProfile)
{
    // The same pair that FindProfile searches by: a login identifies a profile only together with
    // its organisation.
    GetMergeFields()->Add(u"OrganizationID");
    GetMergeFields()->Add(u"Login");
}

const TClassInfo& TOrvCoreLoginProfileTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCoreLoginProfileTable>(u"TOrvCoreLoginProfileTable", &TOrvZelTable::StaticClassInfo())
            .Build();
    return Info;
}

Integer TOrvCoreLoginProfileTable::GetQOrganizationID() const { return FieldByName(u"OrganizationID")->GetAsInteger(); }
WideString TOrvCoreLoginProfileTable::GetQLogin() const { return GetAsWideString(FieldByName(u"Login")); }

WideString TOrvCoreLoginProfileTable::GetQPassword() const
{
    // SetQPassword encrypts with the same setting, so changing PasswordKey would leave stored
    // passwords that no longer decrypt to what was entered.
    return Decrypt(GetAsWideString(FieldByName(u"Password")), ScramblerSettings().PasswordKey);
}

void TOrvCoreLoginProfileTable::SetQPassword(const WideString& Value)
{
    SetAsWideString(FieldByName(u"Password"), Encrypt(Value, ScramblerSettings().PasswordKey));
}

TOrvDate TOrvCoreLoginProfileTable::GetQGiftLastSyncDate() const
{
    const TField* field = FieldByName(u"GiftLastSyncDate");
    // A missing date comes back as 0, so callers must read 0 as "no date" and not as a day.
    return field->IsNull() ? 0 : GetOrvDate(field->GetAsDateTime());
}

TOrvDate TOrvCoreLoginProfileTable::GetQAddressLastSyncDate() const
{
    const TField* field = FieldByName(u"AddressLastSyncDate");
    return field->IsNull() ? 0 : GetOrvDate(field->GetAsDateTime());
}

const TClassInfo& TOrvLoginProfileTable::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvLoginProfileTable>(
                                       u"TOrvLoginProfileTable", &TOrvCoreLoginProfileTable::StaticClassInfo())
                                       .Build();
    return Info;
}

bool TOrvLoginProfileTable::FindProfile(Integer OrganizationID, const WideString& Login)
{
    Force(!Login.empty(), u"Internal Error: FindProfile required parameter: Login");
    return LocateIntegerAndText(this, u"OrganizationID", OrganizationID, u"Login", Login);
}

bool TOrvLoginProfileTable::FindProfile(const WideString& Code, const WideString& QueryIni, TOrvOrgTable* OrgTable,
                                        const WideString& Login, const WideString& QueryIniName)
{
    ForceAssigned(OrgTable, u"OrgTable");
    // The order matters: FindOrg puts OrgTable on the organisation whose key the second search
    // needs. If only the login is missing, the result is false but OrgTable stays on that
    // organisation.
    return OrgTable->FindOrg(Code, QueryIni, QueryIniName) && FindProfile(OrgTable->GetQID(), Login);
}

// Returns the key of the login's profile, adding or updating the row as needed. The two sync dates
// are written only to a new profile; an existing one keeps the dates it has.
Integer TOrvLoginProfileTable::DeriveLoginProfileID(Integer OrganizationID, const WideString& Login,
                                                    const TWebPassword& Password, TGiftLastSyncDate GiftLastSync,
                                                    TAddressLastSyncDate AddressLastSync)
{
    Force(!Login.empty(), u"Internal Error: DeriveLoginProfileID required parameter: Login");
    // The database holds one profile per login whatever its letter case, so
    // a login typed in another case is that profile's, and takes the new case.
    if (!FindProfile(OrganizationID, Login) &&
        !Locate(u"OrganizationID;Login", VarArrayOf({Variant(OrganizationID), Variant(Login)}), loCaseInsensitive)) {
        // Reached only when the exact and the case-blind search both failed. Otherwise the table
        // stands on the row that one of them found, and the code after this block works on that
        // row.
        Append();
        SetIntegerFieldTo(FieldByName(u"OrganizationID"), OrganizationID);
        SetAsWideString(FieldByName(u"Login"), Login);
        SetQPassword(Password.Text);
        SetDateFieldTo(FieldByName(u"GiftLastSyncDate"), GiftLastSync.Day);
        SetDateFieldTo(FieldByName(u"AddressLastSyncDate"), AddressLastSync.Day);
        SafePost();
        return GetQID();
    }
    // Nothing is written when both values already agree. The comparison minds letter case, so a
    // stored "USER1" against a given "user1" goes on to the edit and takes the new spelling.
    if (GetQLogin() == Login && GetQPassword() == Password.Text)
        return GetQID();
    Edit();
    SetAsWideString(FieldByName(u"Login"), Login);
    SetQPassword(Password.Text);
    SafePost();
    return GetQID();
}

void TOrvLoginProfileTable::GetLoginsForOrg(Integer OrganizationID, TOrvStrings* List, bool LeaveOutImportLogins)
{
    List->Clear();
    // Reading through a recordset of its own keeps this table on its current row.
    TAdoRecordset rows;
    rows.Open(GetConnection()->CheckEngine(),
              u"SELECT Login FROM LoginProfile WHERE OrganizationID = " + IntToStr(OrganizationID) +
                  u" ORDER BY LoginProfileID",
              cmdText);
    const WideString prefix = ImportLoginPrefix;
    for (; !rows.Eof(); rows.MoveNext()) {
        const WideString login = rows.Value(0).AsWideString();
        // The comparison covers the first prefix.size() characters and gives 0 only if the login
        // begins with the prefix in the same case. A login shorter than the prefix is unequal and
        // stays in the list.
        if (!LeaveOutImportLogins || login.compare(0, prefix.size(), prefix) != 0)
            List->Add(login);
    }
}

bool TOrvLoginProfileTable::LoginProfileVerified(const WideString& Code, const WideString& QueryIni,
                                                 TOrvOrgTable* OrgTable, const TWebPassword& Password,
                                                 const WideString& Login, const WideString& QueryIniName)
{
    // The search comes first because the getters read the rows it leaves current in both tables.
    // Each value is then compared exactly, the password in its decrypted form. An empty Code is
    // not compared, so the organisation found may have any code.
    return FindProfile(Code, QueryIni, OrgTable, Login, QueryIniName) &&
           (Code.empty() || OrgTable->GetQCode() == Code) && OrgTable->GetQQueryIni() == QueryIni &&
           OrgTable->GetQQueryIniName() == QueryIniName && GetQLogin() == Login && GetQPassword() == Password.Text;
}

// ---- designations ----

TOrvDesignationTable::TOrvDesignationTable(TComponent* AOwner) : TOrvZelTable(AOwner, scDesignation)
{
    GetMergeFields()->Add(u"OrganizationID");
    GetMergeFields()->Add(u"OrgDesignationID");
}

const TClassInfo& TOrvDesignationTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvDesignationTable>(u"TOrvDesignationTable", &TOrvZelTable::StaticClassInfo()).Build();
    return Info;
}

bool TOrvDesignationTable::FindDesigID(Integer OrganizationID, const WideString& OrgDesignationID)
{
    // Trying the current row first saves a search when the same designation is asked for
    // repeatedly. IsEmpty is tested before the fields because an empty table has no current row to
    // read.
    if (!IsEmpty() && FieldByName(u"OrganizationID")->GetAsInteger() == OrganizationID &&
        GetAsWideString(FieldByName(u"OrgDesignationID")) == OrgDesignationID)
        return true;
    return LocateIntegerAndText(this, u"OrganizationID", OrganizationID, u"OrgDesignationID", OrgDesignationID);
}

Integer TOrvDesignationTable::ForceDesigID(Integer OrganizationID, const WideString& OrgDesignationID)
{
    if (!FindDesigID(OrganizationID, OrgDesignationID)) {
        Append();
        SetIntegerFieldTo(FieldByName(u"OrganizationID"), OrganizationID);
        SetAsWideString(FieldByName(u"OrgDesignationID"), OrgDesignationID);
        SafePost();
    }
    // Right for both paths: the search leaves the table on the row it found, and posting leaves it
    // on the one just added.
    return GetQID();
}

// ---- links ----

TOrvLoginProfileDesignationTable::TOrvLoginProfileDesignationTable(TComponent* AOwner)
    : TOrvZelTable(AOwner, scLoginProfileDesignation)
{
    GetMergeFields()->Add(u"LoginProfileID");
    GetMergeFields()->Add(u"DesignationID");
}

const TClassInfo& TOrvLoginProfileDesignationTable::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvLoginProfileDesignationTable>(
                                       u"TOrvLoginProfileDesignationTable", &TOrvZelTable::StaticClassInfo())
                                       .Build();
    return Info;
}

// Adds the link without looking for an existing one, which is why GetDesigID counts the links
// before calling it.
void TOrvLoginProfileDesignationTable::AddItem(Integer LoginProfileID, Integer DesignationID)
{
    Append();
    SetIntegerFieldTo(FieldByName(u"LoginProfileID"), LoginProfileID);
    SetIntegerFieldTo(FieldByName(u"DesignationID"), DesignationID);
    SafePost();
}

void TOrvLoginProfileDesignationTable::GetOrgDesignationsIDs(Integer LoginProfileID, TOrvDesignationTable* Designations,
                                                             int Option, TOrvStrings* List)
{
    // Both arguments are checked before the list is cleared, so a wrong call leaves the caller's
    // list as it was.
    if (Option != dioNone && Option != dioLinkID && Option != dioDesignationID)
        throw EOrvInternalError(u"Internal Error: Unexpected IDOption");
    ForceAssigned(Designations, u"DesignationTable");
    List->Clear();
    TAdoRecordset links;
    links.Open(GetConnection()->CheckEngine(),
               u"SELECT LoginProfileDesignationID, DesignationID FROM LoginProfileDesignation WHERE LoginProfileID = " +
                   IntToStr(LoginProfileID) + u" ORDER BY LoginProfileDesignationID",
               cmdText);
    for (; !links.Eof(); links.MoveNext()) {
        const Integer designationID = links.Value(1).AsInteger();
        // This moves the caller's designation table, whose earlier position is lost. A link whose
        // designation cannot be found is left out of the list.
        if (!Designations->GotoID(designationID))
            continue;
        const WideString id = GetAsWideString(Designations->FieldByName(u"OrgDesignationID"));
        // If link 7 points to designation 42, dioLinkID attaches 7 to the text, dioDesignationID
        // attaches 42, and dioNone attaches nothing.
        if (Option == dioNone)
            List->Add(id);
        else
            List->AddObject(id, IDAsObject(Option == dioLinkID ? links.Value(0).AsInteger() : designationID));
    }
}

Integer TOrvLoginProfileDesignationTable::GetDesigID(TOrvDesignationTable* Designations, Integer LoginProfileID,
                                                     const WideString& OrgDesignationID, Integer OrganizationID)
{
    // The designation is found or added first, since its key is needed to count the links.
    const Integer designationID = Designations->ForceDesigID(OrganizationID, OrgDesignationID);
    Variant links;
    GetSqlResultDef(GetConnection(),
                    WideFormat(u"SELECT COUNT(*) FROM LoginProfileDesignation WHERE LoginProfileID = %d AND "
                               u"DesignationID = %d",
                               {LoginProfileID, designationID}),
                    0, links);
    // A null count is treated like 0. Because the link is added only then, repeating the call with
    // the same values adds no second one.
    if (links.IsNull() || links.AsInteger() == 0)
        AddItem(LoginProfileID, designationID);
    return designationID;
}

// Links the reported designations that the profile lacks and cuts the caller's lists down to
// those. With A and B linked and B and C reported, B leaves the lists, C is linked, and A keeps
// its link although it was not reported. The name list may be null; the ID list must exist.
void TOrvLoginProfileDesignationTable::VerifyLoginDesigs(Integer LoginProfileID, TOrvDesignationTable* Designations,
                                                         TReportedDesignationNames Names, TReportedDesignationIDs IDs)
{
    TOrvStrings* names = Names.List;
    TOrvStrings* ids = IDs.List;
    // The IDs are cleaned in place, so the comparison below, the stored text and the caller's list
    // all use the same form.
    for (int i = 0; i < ids->Count(); ++i)
        ids->Put(i, CleanOrgID(ids->Strings(i)));
    TOrvStringList linked;
    GetOrgDesignationsIDs(LoginProfileID, Designations, dioLinkID, &linked);
    // Runs from the end because a deletion shifts the entries after it. The name at the same index
    // goes too, which keeps names and IDs paired.
    for (int i = ids->Count() - 1; i >= 0; --i) {
        const int at = linked.IndexOf(ids->Strings(i));
        if (at < 0)
            continue;
        ids->Delete(i);
        linked.Delete(at);
        if (names && i < names->Count())
            names->Delete(i);
    }
    if (ids->Count() == 0)
        return;
    Variant organization;
    GetSqlResultDef(GetConnection(),
                    WideFormat(u"SELECT OrganizationID FROM LoginProfile WHERE LoginProfileID = %d", {LoginProfileID}),
                    0, organization);
    const Integer organizationID = organization.IsNull() ? 0 : organization.AsInteger();
    for (int i = 0; i < ids->Count(); ++i) {
        const WideString id = ids->Strings(i);
        // Either branch leaves the table in an editing state, so the name can be set and posted
        // the same way for a known and a new designation.
        if (Designations->FindDesigID(organizationID, id)) {
            Designations->Edit();
        } else {
            Designations->Append();
            Designations->SetIntegerFieldTo(Designations->FieldByName(u"OrganizationID"), organizationID);
            SetAsWideString(Designations->FieldByName(u"OrgDesignationID"), id);
        }
        // With fewer names than IDs the first name fills in: for A, B, C with names X, Y,
        // designation C gets X. Without names a stored name is left untouched.
        if (names && names->Count() > 0)
            SetAsWideString(Designations->FieldByName(u"OrgDesignationName"),
                            i < names->Count() ? names->Strings(i) : names->Strings(0));
        Designations->SafePost();
        // The link is added after posting, once the designation's row is stored and GetQID gives
        // its key.
        AddItem(LoginProfileID, Designations->GetQID());
    }
}
