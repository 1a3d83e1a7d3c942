/*
 * Rewrites the schema and the rows of older databases, one function per version, from 0.1 up to
 * 1.5. A step typically widens or converts old columns by SQL, adds new ones in groups, fills them
 * by UPDATE or row by row, and drops the old columns last, since the filling still reads them.
 * ColumnGroup binds a fresh catalog for each group, so most steps ignore the one they are given.
 * The name rules and the rename tables belong to fixed old versions and are shared between the
 * steps and the helpers that rewrite stored text.
 */
#include "UpgradeOrvZelSteps.h"

#include "AdoxCatalog.h"
#include "AdoxUtils.h"
#include "CountryInfoForm_1_2.h"
#include "DaoDatabase.h"
#include "NewOrvZel.h"
#include "IntegerText.h"
#include "OrvClasses.h"
#include "OrvQVDBUtils.h"
#include "OrvSystem.h"
#include "OrvCountryTable.h"
#include "OrvKivCountryLookup.h"
#include "OrvKivCountryUpdate.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "SysUtils.h"
#include "UpgradeSql.h"
#include "ZelConnection.h"

#include <utility>

namespace {

// Holds the current prompt and returns it by reference, so SetCountryIDsPrompt_1_2 can exchange
// it. Until then it is PromptForCountryIDs_1_2.
TCountryIDsPrompt_1_2& CountryIDsPrompt()
{
    static TCountryIDsPrompt_1_2 prompt = PromptForCountryIDs_1_2;
    return prompt;
}

// A group of column additions, then the queued defaults; the queue is run
// also when the group fails, so it is empty for whatever comes next. The
// group gets a catalog of its own: one bound earlier would still describe
// the tables as they were before the SQL that ran since.
template <class F>
void ColumnGroup(TOrvZelConnection* Connection, F&& AddColumns)
{
    // The queue must be empty at the start, or commands left by earlier work would run as part of
    // this group.
    VerifyNoCommands();
    try {
        TAdoxCatalog catalog(Connection->CheckEngine());
        AddColumns(catalog);
    } catch (...) {
        try {
            PerformCommands(Connection);
        } catch (...) {
            // The group's own error is the one that tells what went wrong.
        }
        throw;
    }
    // Outside the try block, so an error raised by the queue itself goes straight to the caller
    // and the queue is not run a second time.
    PerformCommands(Connection);
}

// "John" and "Mary" give "John and Mary". With one part empty the other is returned alone, and two
// empty parts give an empty text.
WideString Combined(const WideString& A, const WideString& B)
{
    if (!A.empty() && !B.empty())
        return A + u" and " + B;
    return A.empty() ? B : A;
}

// Works on a copy and trims each text that the name rules read. The rules choose by testing for
// empty texts, so a field holding only blanks has to become empty first.
TOldNameParts Trimmed(TOldNameParts p)
{
    for (WideString* s : {&p.Title, &p.FirstName, &p.MiddleName, &p.LastName, &p.Suffix, &p.Spouse,
                          &p.SpouseMiddleName, &p.CompanyName})
        *s = Trim(*s);
    return p;
}

void WriteOldSetting(TOrvZelConnection* Connection, const WideString& Name, const WideString& Value)
{
    // Deleting first makes this work both for a new setting and for one that exists, and leaves a
    // single row under the name.
    UpgradeExec(Connection, u"DELETE FROM Property WHERE PropName = ?", {Name});
    Integer id = 0;
    // Zero and -1 are not accepted as keys. Starting from 0 makes the loop draw at least once.
    while (id == 0 || id == -1)
        id = RandomInteger();
    UpgradeExec(Connection, u"INSERT INTO Property (PropertyID, PropName, PropValue) VALUES (?, ?, ?)",
                {id, Name, Value});
}

// ---- 1.2 ------------------------------------------------------------------------

TCountryChoices_1_2 AskCountryChoices(TOrvZelConnection* Connection, TKivCountryUpdateTable& Countries)
{
    TCountryChoices_1_2 choices;
    const WideString old = Orv_WideUpperCase(OldSetting(Connection, u"DefaultCountry"));
    // The old setting is a country name. It is compared without regard to case, and a match
    // preselects that country for all three choices. Without a match the prompt opens with the
    // choices as they were constructed.
    if (!old.empty())
        for (Countries.First(); !Countries.Eof(); Countries.Next())
            if (Orv_WideUpperCase(Countries.GetDescription()) == old) {
                choices.Unknown = choices.Default = choices.MailingFrom = Countries.GetCountryID();
                break;
            }
    // A missing prompt or a refusal by the user ends the upgrade here, before this step has
    // written anything. The exception from Abort leads the driver to restore the file.
    if (!CountryIDsPrompt() || !CountryIDsPrompt()(&Countries, choices))
        Abort();
    // The name setting gives way to two ID settings only after the choices have been confirmed.
    UpgradeSql(Connection, {u"DELETE FROM Property WHERE PropName = 'DefaultCountry'"});
    WriteOldSetting(Connection, u"DefaultCountryID", IntToStr(choices.Default));
    WriteOldSetting(Connection, u"MailingFromCountryID", IntToStr(choices.MailingFrom));
    return choices;
}

// Each column becomes an old-kind memo (nullable, no default, the empty text
// allowed) holding its values, placed after the table's other columns in
// the order given: what copying it to a temporary memo, dropping it, adding
// it again and copying back does column by column, in one rebuild of the
// table.
void ConvertFieldsToMemo(TOrvZelConnection* Connection, const WideString& Table,
                         std::initializer_list<const char16_t*> Columns)
{
    const auto& engine = Connection->CheckEngine();
    // The changes are made to a copy of the table's description, and the engine sees them only in
    // AlterTable. A column that is not found therefore throws before the table is touched.
    TJetTable changed = *engine->FindTable(Table);
    for (const char16_t* name : Columns) {
        const TJetColumn* column = changed.FindColumn(name);
        if (!column)
            throw EOleException(u"Field '" + WideString(name) + u"' doesn't exist in destination table '" + Table + u"'.");
        // Copied by value because the erase below removes the element that the pointer refers to.
        TJetColumn memo = *column;
        memo.Type = TJetType::Memo;
        memo.Size = 0;
        memo.Nullable = true;
        memo.Default.clear();
        memo.AllowZeroLength = true;
        // Removing a column and appending it moves it to the end. With columns A, B, C, D and the
        // list B, A the result is C, D, B, A.
        std::erase_if(changed.Columns, [&](const TJetColumn& c) { return JetSameName(c.Name, name); });
        changed.Columns.push_back(memo);
    }
    engine->AlterTable(changed);
}

void ConvertListTable(TOrvZelConnection* Connection, const WideString& Table, int Size)
{
    // Cuts the texts first, so that none is longer than the width the next statement gives the
    // column.
    Connection->Execute(u"UPDATE " + Table + u" SET Description = LEFT(Description, " + IntToStr(Size) + u")");
    Connection->Execute(u"ALTER TABLE " + Table + u" ALTER COLUMN Description TEXT(" + IntToStr(Size) + u")");
}

// ---- 1.5 ------------------------------------------------------------------------

struct TRenamedColumn {
    // The pairs serve three purposes in the 1.5 step: copying the values, dropping the old
    // columns, and replacing names inside stored filters. Each new name must be a column that the
    // step has already added.
    const char16_t* Old;
    const char16_t* New;
};

const TRenamedColumn ContactRenames_1_5[] = {
    {u"BrevaneName", u"OrgAccountName"},
    {u"BrevaneAccountIDs", u"OrgAccountIDs"},
    {u"BrevaneLastAddressSync", u"OrgAccountAddressSyncDate"},
    {u"BrevaneLastPhoneSync", u"OrgAccountPhoneSyncDate"},
    {u"BRVAddress", u"OrgAccountStreetAddress"},
    {u"BRVCity", u"OrgAccountCity"},
    {u"BRVState", u"OrgAccountState"},
    {u"BRVZip", u"OrgAccountZip"},
    {u"BRVAddressLastUpdate", u"OrgAccountAddressLastUpdate"},
    {u"BRVPhone", u"OrgAccountPhone"},
    {u"BRVPhoneLastUpdate", u"OrgAccountPhoneLastUpdate"},
    {u"SendPrayerLetter", u"SendNewsletter"},
    {u"Lantrove", u"Magazine"},
};
// BrevaneName also stands in the Contact list, with the same new name. UpdateFieldNames relies on
// this, since it cannot tell which table a word belongs to.
const TRenamedColumn GiftRenames_1_5[] = {
    {u"BrevaneDonationID", u"OrgDonationID"},
    {u"BrevanePeopleID", u"OrgAccountID"},
    {u"BrevaneName", u"OrgAccountName"},
};

// The query-settings file of the organisation whose web settings the 1.5
// users already had: a value of this installation, not of the schema.
constexpr const char16_t* KalmoraQueryIniName = u"Kalmora - USA";
constexpr const char16_t* KalmoraQueryIni = u"https://www.kalmora.example/OrvZel/OrvQuery_USA.ini";

bool IsNameChar(char16_t c)
{
    // Every character above 0x7F counts as part of a name, so an accented letter does not split a
    // word in two.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c > 0x7F;
}

// The Contact columns of 1.5 in their order: the current order with the
// account columns that 1.6 moved out of the contact in place of the ones
// 1.6 brought.
std::vector<WideString> ContactFieldList_1_5()
{
    std::vector<WideString> list;
    // Derived from the current column list, so a column added to or moved within Contact there
    // also changes the order that the 1.5 step asks for.
    for (const WideString& name : OrvZelColumnNames(u"Contact")) {
        if (name == u"OrgAddressOutOfSync" || name == u"OrgPhoneOutOfSync")
            continue;
        // One current column stands for twelve old ones. OrgAccountIDs is itself among the twelve
        // and so stays in the list.
        if (name == u"OrgAccountIDs") {
            for (const char16_t* old :
                 {u"OrgAccountName", u"OrgAccountIDs", u"OrgAccountAddressSyncDate", u"OrgAccountPhoneSyncDate",
                  u"OrgAccountStreetAddress", u"OrgAccountCity", u"OrgAccountState", u"OrgAccountZip",
                  u"OrgAccountCountryID", u"OrgAccountAddressLastUpdate", u"OrgAccountPhone",
                  u"OrgAccountPhoneLastUpdate"})
                list.push_back(old);
            continue;
        }
        list.push_back(name);
    }
    return list;
}

void OrderContactFields(TOrvZelConnection* Connection)
{
    TDaoDatabase dao(Connection->CheckEngine());
    std::vector<std::pair<WideString, int>> positions;
    const std::vector<WideString> list = ContactFieldList_1_5();
    // The position is the index in the list, starting at 0.
    for (std::size_t i = 0; i < list.size(); ++i)
        positions.emplace_back(list[i], static_cast<int>(i));
    dao.SetOrdinalPositions(u"Contact", positions);
}

} // namespace

TCountryIDsPrompt_1_2 SetCountryIDsPrompt_1_2(TCountryIDsPrompt_1_2 Prompt)
{
    // The swap leaves the former prompt in the parameter, so a caller can put it back later.
    std::swap(CountryIDsPrompt(), Prompt);
    return Prompt;
}

std::pair<WideString, WideString> SplitCoupleText(const WideString& Text)
{
    // The separators are tried in this order, not by where they stand in the text: "Ann and Bob &
    // Carl" splits at " & " into "Ann and Bob" and "Carl". The blanks on both sides keep a name
    // such as "Sandy" whole, and the search is case-sensitive.
    for (const char16_t* separator : {u" & ", u" and ", u" @ "}) {
        const auto at = Text.find(separator);
        if (at != WideString::npos)
            return {Text.substr(0, at), Text.substr(at + WideStringView(separator).size())};
    }
    // Without a separator the whole text is the first part and the second is empty.
    return {Text, {}};
}

// Builds the four display names as version 1.1 stored them. First name John, middle name Q., last
// name Smith and spouse Mary give the greeting "John and Mary", the full name "John Q. and Mary
// Smith", the short name "John and Mary Smith" and the file-as name "Smith, John and Mary".
TOldNames OldNameRules_1_1(const TOldNameParts& Parts)
{
    const TOldNameParts p = Trimmed(Parts);
    TOldNames names;
    const WideString couple = Combined(p.FirstName, p.Spouse);
    names.Greeting = couple.empty() ? p.LastName : couple;
    const WideString firstMiddle = Trim(p.FirstName + u" " + p.MiddleName);
    // A title leaves the spouse out of the full name: with "Dr." the result is "Dr. John Q.
    // Smith". The outer Trim removes the blank left by a missing part.
    WideString full = p.Title.empty() ? Combined(firstMiddle, p.Spouse) : Trim(p.Title + u" " + firstMiddle);
    full = Trim(full + u" " + p.LastName);
    names.FullName = Trim(full + u" " + p.Suffix);
    names.ShortName = Trim(couple + u" " + p.LastName);
    // The comma is written only between two parts that exist; otherwise the one present stands
    // alone.
    if (!p.LastName.empty() && !couple.empty())
        names.FileAs = p.LastName + u", " + couple;
    else
        names.FileAs = p.LastName.empty() ? couple : p.LastName;
    return names;
}

// Differs from the 1.1 rules in two ways: the spouse's middle name enters the full name, and the
// company name replaces a name that would be empty. A contact with only the company name "Grace
// Church" gets that text for all four names. The 1.2 step compares the stored names with this
// result, so a change here changes which names count as custom.
TOldNames OldNameRules_1_2(const TOldNameParts& Parts)
{
    const TOldNameParts p = Trimmed(Parts);
    TOldNames names;
    const WideString couple = Combined(p.FirstName, p.Spouse);
    // The first text that is not empty wins: the couple, then the last name, then the company.
    names.Greeting = !couple.empty() ? couple : !p.LastName.empty() ? p.LastName : p.CompanyName;
    const WideString firstMiddle = Trim(p.FirstName + u" " + p.MiddleName);
    const WideString spouse = Trim(p.Spouse + u" " + p.SpouseMiddleName);
    WideString full = p.Title.empty() ? Combined(firstMiddle, spouse) : Trim(p.Title + u" " + firstMiddle);
    full = Trim(full + u" " + p.LastName);
    full = Trim(full + u" " + p.Suffix);
    names.FullName = full.empty() ? p.CompanyName : full;
    const WideString shortName = Trim(couple + u" " + p.LastName);
    names.ShortName = shortName.empty() ? p.CompanyName : shortName;
    if (!p.LastName.empty() && !couple.empty())
        names.FileAs = p.LastName + u", " + couple;
    else
        names.FileAs = p.LastName.empty() ? couple : p.LastName;
    if (names.FileAs.empty())
        names.FileAs = p.CompanyName;
    return names;
}

// Replaces old column names in a filter or sort text, whole words only. "[BRVCity] = 'Lyon'"
// becomes "[OrgAccountCity] = 'Lyon'", while "BRVCityOld" stays as it is.
WideString UpdateFieldNames(const WideString& Text)
{
    WideString result;
    std::size_t i = 0;
    while (i < Text.size()) {
        // Brackets, blanks, quotes and operators are copied one by one and also mark where a word
        // ends.
        if (!IsNameChar(Text[i])) {
            result += Text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < Text.size() && IsNameChar(Text[end]))
            ++end;
        const WideString word = Text.substr(i, end - i);
        // Both loops compare the word as it was read, not its replacement, so a new name is not
        // renamed a second time. A word that matches nothing keeps its own spelling and case.
        const WideString upper = Orv_WideUpperCase(word);
        WideString replacement = word;
        for (const TRenamedColumn& r : ContactRenames_1_5)
            if (upper == Orv_WideUpperCase(r.Old))
                replacement = r.New;
        for (const TRenamedColumn& r : GiftRenames_1_5)
                if (upper == Orv_WideUpperCase(r.Old))
                    replacement = r.New;
        result += replacement;
        i = end;
    }
    return result;
}

// ---- the steps ------------------------------------------------------------------

void UpgradeDb_0_1_To_1_0(TOrvZelConnection* Connection, TAdoxCatalog&)
{
    TableColumnGroup(Connection, u"Contact", [&](TAdoxTable& contact) {
        for (const char16_t* name : {u"AddressUnknown", u"PhoneUnknown", u"NeverAsk"})
            AddBooleanColumn(contact, name, Req, u"False");
    });
    // Task type 40 becomes "Support Letter"; the user's tasks and history of
    // that type keep it (they are the user's records, not seed rows).
    const int changed = UpgradeExec(Connection,
                                    u"UPDATE TaskType SET LastEdit = Now(), Description = 'Support Letter', "
                                    u"HistoryTypeID = 3 WHERE TaskTypeID = 40",
                                    {});
    // No row changed means that the database has no task type 40, so it is inserted. Either way
    // the type exists afterwards with the new description.
    if (changed == 0)
        Connection->Execute(u"INSERT INTO TaskType (TaskTypeID, LastEdit, Description, HistoryTypeID)\r\n"
                            u"VALUES (40, Now(), 'Support Letter', 3)");
    UpgradeSql(Connection, {u"UPDATE TaskType SET Description = 'Pre Call Letter' WHERE TaskTypeID = 70",
                            u"UPDATE ZelPhase SET Description = 'Pending-Never Ask' WHERE ZelPhaseID = 100"});
}

void UpgradeDb_1_0_To_1_1(TOrvZelConnection* Connection, TAdoxCatalog&)
{
    // The widths are set before the rows are rewritten, because Spouse may then receive the second
    // half of a split first name.
    UpgradeSql(Connection, {u"ALTER TABLE Contact ALTER COLUMN Title    TEXT(20)",
                            u"ALTER TABLE Contact ALTER COLUMN LastName TEXT(50)",
                            u"ALTER TABLE Contact ALTER COLUMN Spouse TEXT(25)"});
    TableColumnGroup(Connection, u"Contact", [&](TAdoxTable& t) {
        AddStandard_String(t, u"SpouseMiddleName", 25);
        AddStandard_String(t, u"SpouseCompanyName", 50);
        AddStandard_String(t, u"SpouseProfession", 50);
        AddStandard_Memo_Old(t, u"SpouseHobby");
        AddStandard_String(t, u"SpouseNickName", 50);
        AddStandard_String(t, u"Greeting", 50);
        AddStandard_String(t, u"FullName", 75);
        AddStandard_String(t, u"ShortName", 75);
        AddStandard_String(t, u"FileAs", 75);
    });
    // The transaction covers only the row updates. The design changes stay before and after it,
    // since the engine allows none inside a transaction.
    RowsInTransaction(Connection, [Connection] {
    for (const TUpgradeRow& row :
         UpgradeRows(Connection, u"SELECT ContactID, Title, FirstName, MiddleName, LastName, Suffix, Spouse FROM Contact")) {
        // RowText takes the position in the SELECT list: 0 is ContactID, and the name parts follow
        // from 1.
        TOldNameParts p;
        p.Title = RowText(row, 1);
        p.FirstName = RowText(row, 2);
        p.MiddleName = RowText(row, 3);
        p.LastName = RowText(row, 4);
        p.Suffix = RowText(row, 5);
        p.Spouse = RowText(row, 6);
        // A first name is split only when no spouse is recorded, so an existing spouse is not
        // overwritten. "John & Mary" becomes the first name "John" and the spouse "Mary".
        if (p.Spouse.empty()) {
            const auto [first, spouse] = SplitCoupleText(p.FirstName);
            // The second test covers a separator with nothing after it: "Ann & " yields an empty
            // spouse, but the first name still has to be shortened to "Ann".
            if (!spouse.empty() || first != p.FirstName) {
                p.FirstName = first;
                p.Spouse = spouse;
            }
        }
        const TOldNames names = OldNameRules_1_1(p);
        // The new text columns listed here get the empty text in place of Null. The display names
        // are built from the parts after the split, so they agree with the first name and spouse
        // stored with them.
        UpgradeExec(Connection,
                    u"UPDATE Contact SET FirstName = ?, Spouse = ?, SpouseMiddleName = '', SpouseCompanyName = '', "
                    u"SpouseProfession = '', SpouseNickName = '', Greeting = ?, FullName = ?, ShortName = ?, "
                    u"FileAs = ? WHERE ContactID = ?",
                    {p.FirstName, p.Spouse, names.Greeting, names.FullName, names.ShortName, names.FileAs, row[0]});
    }
    });
    ColumnGroup(Connection, [&](TAdoxCatalog& Catalog) {
        TAdoxTable& t = Catalog.Table(u"Contact");
        // This index refuses Null keys, so it can be built only after the loop above has given
        // each contact a FileAs text.
        AddIndex(t, u"FileAs", {u"FileAs"}, {}, false, adIndexNullsDisallow);
        t.DeleteIndex(u"LastName_FirstName");
    });
}

void UpgradeDb_1_1_To_1_2(TOrvZelConnection* Connection, TAdoxCatalog&)
{
    // The list comes from the program's resources because the database has no Country table yet.
    // The same object serves the prompt and the lookups in the row loop further down.
    TKivCountryUpdateTable countries(nullptr);
    countries.OpenFromResource();
    // Asked before any table is altered, so a user who declines does so before the long work
    // begins.
    const TCountryChoices_1_2 choices = AskCountryChoices(Connection, countries);

    UpgradeSql(Connection, {u"ALTER TABLE Contact ALTER COLUMN Title             TEXT(25)",
                            u"ALTER TABLE Contact ALTER COLUMN Suffix            TEXT(25)",
                            u"ALTER TABLE Contact ALTER COLUMN Greeting          TEXT(75)"});

    // Each name must exist in the table, or the call throws. The three spouse columns in the list
    // were added as short texts by the step to 1.1.
    ConvertFieldsToMemo(Connection, u"Contact",
         {u"BrevaneAccountIDs", u"Profession", u"ManagerName", u"AssistantName", u"Department", u"JobTitle",
          u"OfficeLocation", u"NickName", u"ReferredBy", u"SpouseCompanyName", u"SpouseProfession", u"SpouseNickName",
          u"BRVCity", u"BRVState", u"BRVZip", u"BRVPhone", u"User1", u"User2", u"User3", u"User4", u"HomePhone",
          u"HomePhone2", u"HomeFax", u"BusinessPhone", u"BusinessPhone2", u"BusinessFax", u"CompanyMainPhone",
          u"AssistantPhone", u"OtherPhone", u"OtherFax", u"CarPhone", u"MobilePhone", u"PagerNumber",
          u"CallbackPhone", u"ISDNPhone", u"PrimaryPhone", u"RadioPhone", u"TelexPhone", u"TTYTTDPhone"});

    for (const char16_t* table : {u"TimeFrame", u"FamilyLevel", u"FamilySide", u"ZelPhase", u"LikelyToGive",
                                  u"HistoryResult", u"HistoryType", u"TaskType"})
        ConvertListTable(Connection, table, 50);
    ConvertListTable(Connection, u"TaskReason", 75);
    for (const char16_t* table : {u"LookupFavorite", u"MergeFavorite", u"Region"})
        ConvertListTable(Connection, table, 50);
    // A contact stores its region as text. It is cut to the same 50 characters as the Region
    // table's descriptions, so texts that were equal before stay equal.
    UpgradeSql(Connection, {u"UPDATE Contact SET Region = LEFT(Region, 50)",
                            u"ALTER TABLE Contact ALTER COLUMN Region TEXT(50)"});

    // The table must exist and be filled before the contacts get their foreign keys to it and
    // their country IDs.
    ColumnGroup(Connection, [&](TAdoxCatalog& Catalog) { AddOrvZelTable(Catalog, u"Country"); });
    RowsInTransaction(Connection, [Connection] {
        TOrvCountryTable table(nullptr);
        table.SetConnection(Connection);
        table.Open();
        UpdateNewCountryTableWithDefaults(&table);
    });

    TableColumnGroup(Connection, u"Contact", [&](TAdoxTable& t) {
        AddBooleanColumn(t, u"IsOrganization", Req, u"False");
        AddStandard_String(t, u"SpouseTitle", 25);
        AddStandard_String(t, u"SpouseLastName", 25);
        for (const char16_t* name : {u"FileAsIsCustom", u"ShortNameIsCustom", u"GreetingIsCustom", u"FullNameIsCustom"})
            AddBooleanColumn(t, name, Req, u"False");
        // Required without a default: the rows present stay Null here (the
        // rule holds for new and changed rows) until their countries are set.
        for (const char16_t* name : {u"HomeCountryID", u"BusinessCountryID", u"OtherCountryID"})
            AddIntegerColumn(t, name, Req, NoSqlDefault);
        for (const char16_t* name : {u"MailingAddressIsDeliverable", u"HomeAddressIsDeliverable",
                                     u"BusinessAddressIsDeliverable", u"OtherAddressIsDeliverable"})
            AddBooleanColumn(t, name, Req, u"True");
        AddStandard_Memo_Old(t, u"MailingAddressBlock");
        AddStandard_Memo_Old(t, u"HomeAddressBlock");
        AddBooleanColumn(t, u"HomeAddressBlockIsCustom", Req, u"False");
        AddStandard_Memo_Old(t, u"BusinessAddressBlock");
        AddBooleanColumn(t, u"BusinessAddressBlockIsCustom", Req, u"False");
        AddStandard_Memo_Old(t, u"OtherAddressBlock");
        AddBooleanColumn(t, u"OtherAddressBlockIsCustom", Req, u"False");
        AddIntegerColumn(t, u"MainPhoneType", Req, u"0");
        AddStandard_Memo_Old(t, u"Phone");
        AddBooleanColumn(t, u"PhoneIsOperational", Req, u"True");
        AddStandard_Memo_Old(t, u"TTYTDDPhone");
        // 524287 is 2^19 - 1, a mask with its nineteen lowest bits set.
        AddIntegerColumn(t, u"PhoneIsOperationalMask", Req, u"524287");
        AddStandard_Memo_Old(t, u"PhoneCountryIDs");
        AddIntegerColumn(t, u"MainEmailType", Req, u"1");
        AddStandard_Memo_Old(t, u"Email1");
        for (const char16_t* name :
             {u"EmailIsOperational", u"Email1IsOperational", u"Email2IsOperational", u"Email3IsOperational"})
            AddBooleanColumn(t, name, Req, u"True");
        AddBooleanColumn(t, u"Deceased", Req, u"False");
        // The keys can be added while the new columns are still Null, since a Null needs no
        // matching row. From then on, an ID written to them must exist in Country.
        AddForeignKey(t, u"HomeCountryContact", u"HomeCountryID", u"Country", u"CountryID", adRINone, adRINone);
        AddForeignKey(t, u"BusinessCountryContact", u"BusinessCountryID", u"Country", u"CountryID", adRINone, adRINone);
        AddForeignKey(t, u"OtherCountryContact", u"OtherCountryID", u"Country", u"CountryID", adRINone, adRINone);
    });

    // Gives the existing rows their values, partly from old columns: the four deliverable flags
    // are the opposite of AddressUnknown, and the main phone type comes from PreferredPhoneType.
    // The TRUE set for three of the custom flags and the FALSE for FileAsIsCustom are provisional,
    // because the row loop below writes all four again.
    UpgradeSql(Connection,
               {u"UPDATE Contact SET IsOrganization    = FALSE", u"UPDATE Contact SET SpouseLastName    = ''",
                u"UPDATE Contact SET FileAsIsCustom    = FALSE", u"UPDATE Contact SET ShortNameIsCustom = TRUE",
                u"UPDATE Contact SET GreetingIsCustom  = TRUE", u"UPDATE Contact SET FullNameIsCustom  = TRUE",
                u"UPDATE Contact SET MailingAddressIsDeliverable  = (NOT AddressUnknown)",
                u"UPDATE Contact SET HomeAddressIsDeliverable     = (NOT AddressUnknown)",
                u"UPDATE Contact SET BusinessAddressIsDeliverable = (NOT AddressUnknown)",
                u"UPDATE Contact SET OtherAddressIsDeliverable    = (NOT AddressUnknown)",
                u"UPDATE Contact SET MailingAddressBlock  = ''", u"UPDATE Contact SET HomeAddressBlock     = ''",
                u"UPDATE Contact SET BusinessAddressBlock = ''", u"UPDATE Contact SET OtherAddressBlock    = ''",
                u"UPDATE Contact SET HomeAddressBlockIsCustom     = FALSE",
                u"UPDATE Contact SET BusinessAddressBlockIsCustom = FALSE",
                u"UPDATE Contact SET OtherAddressBlockIsCustom    = FALSE",
                u"UPDATE Contact SET MainPhoneType      = PreferredPhoneType",
                u"UPDATE Contact SET Phone              = ''", u"UPDATE Contact SET PhoneIsOperational = TRUE",
                u"UPDATE Contact SET TTYTDDPhone        = TTYTTDPhone"});
    // Contacts whose phone was not marked unknown get the full mask, and the statement after this
    // one gives the others 0.
    Connection->Execute(u"UPDATE Contact SET PhoneIsOperationalMask = " + IntToStr(524287) +
                        u" WHERE PhoneUnknown = FALSE");
    UpgradeSql(Connection,
               {u"UPDATE Contact SET PhoneIsOperationalMask = 0 WHERE PhoneUnknown = TRUE",
                u"UPDATE Contact SET PhoneCountryIDs = ''", u"UPDATE Contact SET MainEmailType = 1",
                u"UPDATE Contact SET Email1 = Email", u"UPDATE Contact SET EmailIsOperational = TRUE",
                u"UPDATE Contact SET Email1IsOperational = TRUE", u"UPDATE Contact SET Email2IsOperational = TRUE",
                u"UPDATE Contact SET Email3IsOperational = TRUE", u"UPDATE Contact SET Deceased = FALSE"});

    RowsInTransaction(Connection, [&] {
    for (const TUpgradeRow& row : UpgradeRows(
             Connection, u"SELECT ContactID, HomeCountry, BusinessCountry, OtherCountry, Title, FirstName, MiddleName, "
                         u"LastName, Suffix, Spouse, SpouseMiddleName, CompanyName, FileAs, ShortName, Greeting, "
                         u"FullName FROM Contact")) {
        TOldNameParts p;
        p.Title = RowText(row, 4);
        p.FirstName = RowText(row, 5);
        p.MiddleName = RowText(row, 6);
        p.LastName = RowText(row, 7);
        p.Suffix = RowText(row, 8);
        p.Spouse = RowText(row, 9);
        p.SpouseMiddleName = RowText(row, 10);
        p.CompanyName = RowText(row, 11);
        // The rules get the title as stored, before it is split below, because the stored full
        // name was built from the undivided title.
        const TOldNames rule = OldNameRules_1_2(p);
        // "Mr. & Mrs." becomes the title "Mr." and the spouse title "Mrs.". A title without a
        // separator stays whole, and the spouse title is then empty.
        const auto [title, spouseTitle] = SplitCoupleText(p.Title);
        // The values bind by position, so their order must follow the SET list. A name counts as
        // custom when the stored text differs from what the rules produce, which keeps a text the
        // user typed from being taken for a generated one. The user's choice for unknown countries
        // goes into each country lookup.
        UpgradeExec(Connection,
                    u"UPDATE Contact SET HomeCountryID = ?, BusinessCountryID = ?, OtherCountryID = ?, "
                    u"FileAsIsCustom = ?, ShortNameIsCustom = ?, GreetingIsCustom = ?, FullNameIsCustom = ?, "
                    u"SpouseTitle = ?, Title = ? WHERE ContactID = ?",
                    {LookupCountryID(&countries, RowText(row, 1), choices.Unknown),
                     LookupCountryID(&countries, RowText(row, 2), choices.Unknown),
                     LookupCountryID(&countries, RowText(row, 3), choices.Unknown), RowText(row, 12) != rule.FileAs,
                     RowText(row, 13) != rule.ShortName, RowText(row, 14) != rule.Greeting,
                     RowText(row, 15) != rule.FullName, spouseTitle, title, row[0]});
    }
    });

    // "Pending-" has eight characters, so the text from the ninth on is kept: "Pending-Never Ask"
    // becomes "Never Ask". The brackets in the pattern make the hyphen a literal one. The columns
    // are dropped last because the updates above still read them.
    UpgradeSql(Connection, {u"UPDATE ZelPhase SET [Description] = Mid([Description],9)\r\n"
                            u" WHERE ([Description] Like 'Pending[-]%')",
                            u"ALTER TABLE Contact DROP COLUMN AddressUnknown",
                            u"ALTER TABLE Contact DROP COLUMN PreferredPhone",
                            u"ALTER TABLE Contact DROP COLUMN PreferredPhoneType",
                            u"ALTER TABLE Contact DROP COLUMN PhoneUnknown",
                            u"ALTER TABLE Contact DROP COLUMN TTYTTDPhone"});
}

void UpgradeDb_1_2_To_1_3(TOrvZelConnection* Connection, TAdoxCatalog&)
{
    TableColumnGroup(Connection, u"Contact",
                     [&](TAdoxTable& t) { AddIntegerColumn(t, u"AppealsSinceLastGift", Req, u"0"); });
    // Appeal has to exist before Gift, Task and History can refer to it by foreign key.
    ColumnGroup(Connection, [&](TAdoxCatalog& Catalog) { AddOrvZelTable(Catalog, u"Appeal"); });
    TableColumnGroup(Connection, u"Gift", [&](TAdoxTable& gift) {
        AddBooleanColumn(gift, u"AvailableOnWeb", Req, u"TRUE");
        AddBooleanColumn(gift, u"PersonallyReceived", Req, u"FALSE");
        // Null is allowed, so a gift that belongs to no appeal needs no placeholder row in Appeal.
        AddIntegerColumn(gift, u"AppealID", NullOK, NoSqlDefault);
        AddCurrencyColumn(gift, u"AppealAmount", Req, u"0");
        AddForeignKey(gift, u"Gift_Appeal", u"AppealID", u"Appeal", u"AppealID", adRINone, adRINone);
    });
    for (const char16_t* name : {u"Task", u"History"})
        TableColumnGroup(Connection, name, [&](TAdoxTable& t) {
            AddIntegerColumn(t, u"AppealID", NullOK, NoSqlDefault);
            // The key is named after its table, giving Task_Appeal and History_Appeal beside the
            // Gift_Appeal above.
            AddForeignKey(t, WideString(name) + u"_Appeal", u"AppealID", u"Appeal", u"AppealID", adRINone, adRINone);
        });
    UpgradeSql(Connection, {u"UPDATE Contact Set AppealsSinceLastGift = 0", u"UPDATE GIFT Set AvailableOnWeb = TRUE",
                            u"UPDATE GIFT Set PersonallyReceived = FALSE", u"UPDATE GIFT Set AppealAmount = 0"});
    TDaoDatabase dao(Connection->CheckEngine());
    for (const TOrvZelSavedQuery& query : OrvZelSavedQueries()) {
        WideString text = query.JetText;
        // All the other queries are created with their current text. This one gets the text of
        // version 1.3, which the step to 1.5 later replaces with the current one.
        if (WideString(query.Name) == u"_AppealGiftInfo")
            text = u"SELECT Appeal.Description AS AppealDescription,\r\n"
                   u"  Count(Gift.GiftID) AS CountOfGiftID, Sum(Gift.Amount) AS SumOfAmount\r\n"
                   u"FROM Appeal LEFT JOIN Gift ON Appeal.AppealID = Gift.AppealID\r\n"
                   u"    GROUP BY Appeal.Description\r\n"
                   u"      ORDER BY Appeal.Description;";
        dao.CreateQueryDef(query.Name, text);
    }
}

void UpgradeDb_1_3_To_1_4(TOrvZelConnection* Connection, TAdoxCatalog&)
{
    ColumnGroup(Connection, [&](TAdoxCatalog& Catalog) { AddDateColumn(Catalog.Table(u"Contact"), u"PledgeStartDate", NullOK, NoSqlDefault); });
    // A default applies to rows added later, so the flags that the step to 1.2 worked out for
    // existing contacts stay as they are.
    UpgradeSql(Connection, {u"ALTER TABLE Contact ALTER FileAsIsCustom               SET DEFAULT True",
                            u"ALTER TABLE Contact ALTER ShortNameIsCustom            SET DEFAULT True",
                            u"ALTER TABLE Contact ALTER GreetingIsCustom             SET DEFAULT True",
                            u"ALTER TABLE Contact ALTER FullNameIsCustom             SET DEFAULT True",
                            u"ALTER TABLE Contact ALTER HomeAddressBlockIsCustom     SET DEFAULT True",
                            u"ALTER TABLE Contact ALTER BusinessAddressBlockIsCustom SET DEFAULT True",
                            u"ALTER TABLE Contact ALTER OtherAddressBlockIsCustom    SET DEFAULT True",
                            u"DELETE FROM Property WHERE PropName = 'HelpWithPhases'"});
}

void UpgradeDb_1_4_To_1_5(TOrvZelConnection* Connection, TAdoxCatalog& StepCatalog)
{
    Connection->Execute(u"ALTER TABLE Property ALTER COLUMN PropName TEXT(50)");
    ColumnGroup(Connection, [&](TAdoxCatalog& Catalog) { Add_Blob_Column(Catalog.Table(u"Property"), u"PropBlob"); });
    // The new columns are added beside the old ones, and both exist until the values have been
    // copied. OrgAccountCountryID is the one column here without an old counterpart and is filled
    // separately below.
    TableColumnGroup(Connection, u"Contact", [&](TAdoxTable& t) {
        AddStandard_Memo_Old(t, u"OrgAccountName");
        AddStandard_Memo_Old(t, u"OrgAccountIDs");
        AddDateColumn(t, u"OrgAccountAddressSyncDate", NullOK, NoSqlDefault);
        AddDateColumn(t, u"OrgAccountPhoneSyncDate", NullOK, NoSqlDefault);
        for (const char16_t* name : {u"OrgAccountStreetAddress", u"OrgAccountCity", u"OrgAccountState", u"OrgAccountZip"})
            AddStandard_Memo_Old(t, name);
        AddIntegerColumn(t, u"OrgAccountCountryID", NullOK, NoSqlDefault);
        AddDateColumn(t, u"OrgAccountAddressLastUpdate", NullOK, NoSqlDefault);
        AddStandard_Memo_Old(t, u"OrgAccountPhone");
        AddDateColumn(t, u"OrgAccountPhoneLastUpdate", NullOK, NoSqlDefault);
        AddBooleanColumn(t, u"SendNewsletter", Req, u"False");
        AddBooleanColumn(t, u"Magazine", Req, u"False");
    });
    TableColumnGroup(Connection, u"Gift", [&](TAdoxTable& gift) {
        AddStandard_String(gift, u"OrgDonationID", 10);
        AddStandard_String(gift, u"OrgAccountID", 15);
        AddStandard_String(gift, u"OrgAccountName", 50);
    });
    // Copies column to column for all rows at once. This must follow the additions above and
    // precede the drops below.
    for (const TRenamedColumn& r : ContactRenames_1_5)
        Connection->Execute(Format(u"UPDATE Contact SET %s = %s", {WideString(r.New), WideString(r.Old)}));
    for (const TRenamedColumn& r : GiftRenames_1_5)
        Connection->Execute(Format(u"UPDATE Gift SET %s = %s", {WideString(r.New), WideString(r.Old)}));
    ColumnGroup(Connection, [&](TAdoxCatalog& Catalog) {
        // Null keys are allowed, so gifts without a donation ID can stay in the table.
        AddIndex(Catalog.Table(u"Gift"), u"ContactIDOrgDonationID", {u"ContactID", u"OrgDonationID"}, {}, false,
                 adIndexNullsAllow);
        // The index goes before the columns do, since the engine does not drop a column that an
        // index still uses.
        Connection->Execute(u"DROP INDEX ContactIDBrevaneDonationID ON Gift");
    });
    for (const TRenamedColumn& r : ContactRenames_1_5)
        Connection->Execute(Format(u"ALTER TABLE Contact DROP COLUMN %s", {WideString(r.Old)}));
    for (const TRenamedColumn& r : GiftRenames_1_5)
        Connection->Execute(Format(u"ALTER TABLE Gift DROP COLUMN %s", {WideString(r.Old)}));
    // Only contacts with a dated account address get the default country; the others keep Null.
    // The date column is filled by the copy loop above, so this cannot run earlier.
    Connection->Execute(Format(u"UPDATE Contact SET OrgAccountCountryID  = %d  WHERE OrgAccountAddressLastUpdate IS NOT NULL",
                               {Connection->GetIntProp(skDefaultCountryID)}));
    // Runs after the old columns are gone, so the positions are given to the final set of columns.
    OrderContactFields(Connection);
    for (const TOrvZelSavedQuery& query : OrvZelSavedQueries())
        if (WideString(query.Name) == u"_AppealGiftInfo")
            StepCatalog.SetCommandText(query.Name, query.JetText);
    // Both settings must hold a text; if either is empty or absent, no query file is entered.
    if (!OldSetting(Connection, u"WebAccount").empty() && !OldSetting(Connection, u"WebPassword").empty()) {
        WriteOldSetting(Connection, u"OrgQueryIniName", KalmoraQueryIniName);
        WriteOldSetting(Connection, u"OrgQueryIni", KalmoraQueryIni);
    }
    for (const TUpgradeRow& row :
         UpgradeRows(Connection, u"SELECT LookupFavoriteID, LookupFilter, LookupOrder FROM LookupFavorite")) {
        // Favourites keep column names inside free text, which the renaming of the columns does
        // not reach. Without this, a saved filter would still ask for a column that no longer
        // exists.
        const WideString filter = UpdateFieldNames(RowText(row, 1));
        const WideString order = UpdateFieldNames(RowText(row, 2));
        // Rows whose texts come back unchanged are not written. The key is passed on as it was
        // read.
        if (filter != RowText(row, 1) || order != RowText(row, 2))
            UpgradeExec(Connection, u"UPDATE LookupFavorite SET LookupFilter = ?, LookupOrder = ? WHERE LookupFavoriteID = ?",
                        {filter, order, row[0]});
    }
}
