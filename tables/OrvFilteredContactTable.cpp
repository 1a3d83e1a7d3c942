/*
 * Turns a filter request into a group of contacts and keeps the table showing it. Field filters,
 * key lists and custom conditions all end in InternalFilterTheseContacts, which combines the
 * condition with the current one, reads the matching keys with a separate query, filters the table
 * on them and numbers them. FGroupIDs holds the keys of a filtered group and is empty for the
 * index-ordered view of everyone; FPositions maps keys to row numbers in both cases. Changes made
 * under a lock are noted and announced at the last unlock, after the new state is complete.
 */
#include "OrvFilteredContactTable.h"

#include "AdoRecordset.h"
#include "DBFields.h"
#include "IntegerText.h"
#include "JetTokens.h"
#include "OrvDB.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "OrvSysUtils.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <algorithm>

namespace {

// Stored as the group's condition when nothing is filtered, so that later filters can combine with
// it: taking a group away from everyone starts with "(TRUE) AND (".
const WideString EveryoneCondition = u"TRUE";
const WideString FileAsOrder = u"FileAs";

bool SameText(const WideString& A, const WideString& B)
{
    return Orv_WideUpperCase(A) == Orv_WideUpperCase(B);
}

// Values for these types go into the SQL without quotes, so FilterLiteral lets them through only
// after IsPlainNumber accepts them.
bool IsNumericField(const TField* Field)
{
    switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

// An optional sign, digits and an optional decimal point: the only numbers
// that may stand unquoted in the SQL.
bool IsPlainNumber(const WideString& Text)
{
    // "-60." passes: one sign, digits, one point. "1 OR 1=1" fails at the first space, "1.2.3" at
    // the second point, and "-" or "." at the end because no digit was seen.
    std::size_t n = 0;
    if (n < Text.size() && (Text[n] == u'-' || Text[n] == u'+'))
        ++n;
    bool digits = false;
    bool point = false;
    for (; n < Text.size(); ++n) {
        if (Text[n] >= u'0' && Text[n] <= u'9')
            digits = true;
        else if (Text[n] == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// Gives the value as SQL text of the column's type, or an empty text for an empty value, which
// GetFilterSQL handles separately. A value that doesn't convert throws here, before a condition is
// built.
WideString FilterLiteral(TOrvADODataSetQV* Table, const TField* Field, const WideString& Value)
{
    if (Value.empty())
        return {};
    if (IsNumericField(Field)) {
        if (!IsPlainNumber(Value))
            throw EConvertError(u"'" + Value + u"' is not a valid number");
        return Value;
    }
    switch (Field->DataType()) {
    case ftDate:
        return DateToSQL(Table->Connection(), USDateStrToDate(Value));
    case ftTime:
        return TimeToSQL(Table->Connection(), USTimeStrToTime(Value));
    case ftDateTime:
        return DateTimeToSQL(Table->Connection(), USDateTimeStrToDateTime(Value));
    case ftBoolean:
        // Written back from the parsed integer, so the typed text itself never enters the SQL.
        return IntToStr(StrToInt(Value));
    default:
        return u"'" + FixSQLText(Value) + u"'";
    }
}

// A group's condition and order come from the user or from a stored
// favourite and may name any field, but they are spliced into the one
// SELECT that reads the group: a ";" would end that statement and start
// another, so it is refused before anything runs. Without it the text is a
// single SELECT, which only reads.
void CheckSingleReadingStatement(const WideString& Where, const WideString& OrderBy)
{
    // Tokens are examined instead of characters: a ";" counts when it is a symbol of its own, not
    // when it is part of another kind of token.
    for (const WideString* Part : {&Where, &OrderBy})
        for (const TJetToken& Token : JetTokenize(*Part))
            if (Token.Kind == TJetTokenKind::Symbol && Token.Source == u";")
                throw EOrvUserError(u"A lookup can only read contacts: its condition and its order must be one "
                                    u"statement, without \";\".");
}

} // namespace

// ---- free routines ----

WideString GetSQLForContact(const WideString& Select, const WideString& Where, const WideString& OrderBy)
{
    WideString sql = u"SELECT " + Select + u" FROM CONTACT";
    if (!Where.empty())
        sql += u"\r\nWHERE " + Where;
    if (!OrderBy.empty())
        sql += u"\r\nORDER BY " + OrderBy;
    return sql;
}

int CountContactsIDs(TADOConnection* Connection, const WideString& Where, const WideString& OrderBy,
                     std::vector<Integer>& IDs)
{
    ForceAssigned(Connection, u"Connection");
    // Emptied before the check and the query, so a caller that catches a failure doesn't find the
    // keys of an earlier call.
    IDs.clear();
    CheckSingleReadingStatement(Where, OrderBy);
    // The keys are read once from front to back, so a forward-only cursor is enough; their
    // sequence becomes the row numbering of the group.
    TAdoRecordset rows;
    rows.CursorLocation = clUseServer;
    rows.CursorType = ctOpenForwardOnly;
    rows.LockType = ltReadOnly;
    rows.Open(Connection->CheckEngine(), GetSQLForContact(u"ContactID", Where, OrderBy), cmdText);
    for (; !rows.Eof(); rows.MoveNext())
        IDs.push_back(rows.Value(0).AsInteger());
    return static_cast<int>(IDs.size());
}

void GetFilterSQL(TOrvADODataSetQV* Table, TField* Field, int CompareOp, WideString& SQL, const WideString& Value)
{
    Force(Table && Table->Active(), u"Lookup table is not active.");
    WideString table;
    WideString column;
    Table->GetFieldBaseInfo(Field, table, column);
    // Built from the base table and column behind the field, because the condition runs in a query
    // of its own against the database, not against the open data set.
    const WideString name = GetSQLName(table) + u"." + GetSQLName(column);
    const WideString literal = FilterLiteral(Table, Field, Value);
    // Nothing counts as lower than every value. "Less than" or "at most" nothing therefore means
    // blank, and "greater than" nothing means not blank: ZelPhaseID greater than "" becomes
    // "(Contact.ZelPhaseID is not null)".
    if (Value.empty()) {
        if (CompareOp == fcIsLessThan || CompareOp == fcIsAtMost)
            CompareOp = fcIsExactly;
        else if (CompareOp == fcIsGreaterThan)
            CompareOp = fcIsNot;
    }
    switch (CompareOp) {
    case fcBeginsWith:
        // The value's own wildcards are escaped before the pattern's "%" is added: "Smith_" gives
        // LIKE 'Smith[_]%', which finds Smith_x but not Smith.
        SQL = name + u" LIKE '" + FixSQLLikeText(Value) + u"%'";
        break;
    case fcContains:
        SQL = name + u" LIKE '%" + FixSQLLikeText(Value) + u"%'";
        break;
    case fcIsExactly:
        // A text column can be blank in two ways, Null or an empty string, so both are tested;
        // other types have just Null.
        if (!Value.empty())
            SQL = name + u" = " + literal;
        else if (TreatFieldAsText(Field))
            SQL = u"((" + name + u" is null) or (" + name + u" = ''))";
        else
            SQL = name + u" is null";
        break;
    case fcIsNot:
        if (!Value.empty())
            SQL = name + u" <> " + literal;
        else if (TreatFieldAsText(Field))
            SQL = u"((" + name + u" is not null) and (" + name + u" <> ''))";
        else
            SQL = u"(" + name + u" is not null)";
        break;
    case fcIsLessThan:
        // A comparison with Null is unknown and would drop the row, so blank columns, which count
        // as lowest, are asked for explicitly. "At most" does the same.
        SQL = u"((" + name + u" < " + literal + u") or (" + name + u" is null))";
        break;
    case fcIsGreaterThan:
        SQL = name + u" > " + literal;
        break;
    case fcIsAtLeast:
        // Every row is at least nothing, so there is no condition to set.
        SQL = Value.empty() ? WideString() : name + u" >= " + literal;
        break;
    case fcIsAtMost:
        SQL = u"((" + name + u" <= " + literal + u") or (" + name + u" is null))";
        break;
    default:
        throw EOrvInternalError(u"Internal Error: Unexpected CompareOp");
    }
}

WideString CombineGroupCondition(const WideString& Current, const WideString& Where, TFilterOp Op)
{
    // The current condition is blank while the table opens, as DoAfterOpen clears it; otherwise it
    // is at least "TRUE".
    if (Trim(Current).empty())
        return Where;
    // A filter without a condition ("is at least" nothing) adds nothing to
    // the group, takes nothing from it and narrows it to nothing.
    if (Trim(Where).empty() && Op != foReplace)
        return Current;
    switch (Op) {
    case foWithin:
        // Both sides are put in parentheses because either may hold an OR. Without them, "a OR b"
        // narrowed by c would read as a OR (b AND c).
        return u"(" + Current + u") AND (" + Where + u")";
    case foAddTo:
        return u"(" + Current + u") OR (" + Where + u")";
    case foTakeAway:
        // NOT of an unknown comparison is unknown, which would also drop the
        // contacts for which the new condition is not true (a Null column):
        // only the rows it selects are taken away.
        return u"(" + Current + u") AND ((NOT (" + Where + u")) OR ((" + Where + u") IS NULL))";
    case foReplace:
        break;
    }
    return Where;
}

// ---- TOrvFilteredContactTable ----

TOrvFilteredContactTable::TOrvFilteredContactTable(TComponent* AOwner) : TOrvContactTable(AOwner) {}

TOrvFilteredContactTable::~TOrvFilteredContactTable() = default;

const TClassInfo& TOrvFilteredContactTable::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TOrvFilteredContactTable>(
                                       u"TOrvFilteredContactTable", &TOrvContactTable::StaticClassInfo())
                                       .Build();
    return Info;
}

void TOrvFilteredContactTable::UnFilterContact()
{
    // A blank condition that replaces the group, together with FileAs order, is the one
    // combination that shows the table unfiltered.
    InternalFilterTheseContacts(u"Everyone", {}, foReplace, {}, FileAsOrder);
}

void TOrvFilteredContactTable::FilterContactsWith(const WideString& Description, const WideString& FieldName,
                                                  TFilterOp FilterOp, int CompareOp, const WideString& Value)
{
    TField* field = FieldByName(Trim(FieldName));
    WideString where;
    GetFilterSQL(this, field, CompareOp, where, Trim(Value));
    WideString orderBy;
    // Sorts by the filtered field, with a second field to settle ties. For MailingCity the order
    // is "MailingCity, FileAs", so contacts of one city come by FileAs.
    if (SameText(field->FieldName(), u"FirstName"))
        orderBy = u"FirstName, LastName";
    else if (SameText(field->FieldName(), u"LastName"))
        orderBy = FileAsOrder;
    else
        orderBy = GetSQLName(field->FieldName()) + u", FileAs";
    InternalFilterTheseContacts(Description, where, FilterOp, {}, orderBy);
}

void TOrvFilteredContactTable::CustomFilterContacts(const WideString& Description, const WideString& Where,
                                                    const WideString& OrderBy, TFilterOp FilterOp)
{
    InternalFilterTheseContacts(Description, Where, FilterOp, {}, OrderBy);
}

void TOrvFilteredContactTable::FilterTheseContactIDs(const WideString& Description, const std::vector<Integer>& IDs,
                                                     TFilterOp FilterOp)
{
    // An empty list would produce "in ()", which is not valid SQL.
    Force(!IDs.empty(), u"No contactids to filter on.");
    WideString list;
    for (Integer id : IDs) {
        if (!list.empty())
            list += u',';
        list += IntToStr(id);
    }
    // The condition lets the list combine with later filters, while IDs is passed along because
    // "in (7,3,9)" says nothing about order.
    InternalFilterTheseContacts(Description, u"Contact.ContactID in (" + list + u")", FilterOp, IDs, {});
}

void TOrvFilteredContactTable::InternalFilterTheseContacts(const WideString& Description, const WideString& Where,
                                                           TFilterOp FilterOp, const std::vector<Integer>& IDs,
                                                           const WideString& OrderBy)
{
    if (!Active())
        throw EOrvInternalError(u"Contact is not active.");
    // Comes before the condition is combined. The key query reads the database and would miss
    // unposted changes, and posting a new contact resets the group to everyone through
    // DoAfterPost, which changes FGroupSQL.
    if (InEditMode())
        Post();
    const WideString condition = CombineGroupCondition(FGroupSQL, Where, FilterOp);
    WideString order = OrderBy;
    LockUpdate();
    try {
        SavePosition();
        // Everyone in an order other than FileAs also takes this branch and is shown through a key
        // list.
        if (!Trim(condition).empty() || !SameText(order, FileAsOrder)) {
            // With a key list the order stays blank, so FileAs order isn't imposed on the caller's
            // sequence.
            if (order.empty() && IDs.empty())
                order = FileAsOrder;
            // Read into a local list before the filter, the index or a member changes. When nobody
            // matches, the throw leaves the shown rows and the stored group as they were.
            std::vector<Integer> groupIDs;
            if (CountContactsIDs(Connection(), condition, order, groupIDs) == 0)
                throw ENoContacts(u"No contact for this filter: '" + condition + u"'");
            SetFiltered(false);
            SetIndexName(u"ContactID");
            // The query ran without an ORDER BY here, so the caller's own list supplies the
            // sequence. When a key list is combined with the current group, the query's result is
            // kept, since it alone reflects both conditions.
            if (FilterOp == foReplace && !IDs.empty())
                groupIDs = IDs;
            FGroupIDs = std::move(groupIDs);
            FilterOnIDs(FGroupIDs);
            NumberPositions(FGroupIDs);
        } else {
            SetFiltered(false);
            SetIndexName(FileAsOrder);
            // Must follow the index change, because the keys are read in the order the table has
            // at this moment.
            NumberPositions(IDsInShownOrder());
            FGroupIDs.clear();
        }
        RestorePosition();
        FGroupSQL = Trim(condition).empty() ? EveryoneCondition : condition;
        // The record count equals the number of contacts only when no filter is on, so a filtered
        // group leaves the total alone.
        if (Trim(condition).empty())
            FTotal = GetRecordCount();
        // A blank order at this point comes from a key list, whose sequence no field describes.
        if (!order.empty())
            FGroupOrderBy = order;
        else if (!IDs.empty())
            FGroupOrderBy.clear();
        FGroupDescription = Description;
        GroupChanged();
    } catch (...) {
        // Balances the lock before the error travels on; otherwise later group changes would stay
        // held back.
        UnlockUpdate();
        throw;
    }
    UnlockUpdate();
}

// A grid reaches the group's rows by number, so the numbers follow the
// group's order, whatever order the filtered data set keeps its rows in.
void TOrvFilteredContactTable::NumberPositions(const std::vector<Integer>& IDs)
{
    // Row numbers start at 1. emplace keeps the first entry of a repeated key, so {7, 3, 7} gives
    // 7 the number 1 and 3 the number 2.
    FPositions.clear();
    FPositions.reserve(IDs.size());
    for (std::size_t n = 0; n < IDs.size(); ++n)
        FPositions.emplace(IDs[n], static_cast<int>(n) + 1);
}

// Read on a clone, which keeps the order and shows every row: the keys come
// from the rows already held, without a query.
std::vector<Integer> TOrvFilteredContactTable::IDsInShownOrder() const
{
    std::vector<Integer> ids;
    const std::unique_ptr<TAdoRecordset> rows = Recordset()->Clone(true);
    const int id = rows->FieldIndex(IDField()->FieldName());
    ids.reserve(static_cast<std::size_t>(rows->RecordCount()));
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext())
        ids.push_back(rows->Value(id).AsInteger());
    return ids;
}

void TOrvFilteredContactTable::GroupChanged()
{
    // Several changes under one lock collapse into this single flag, which UnlockUpdate turns into
    // one announcement.
    if (FGroupChangeSuspended) {
        FGroupChangePending = true;
        return;
    }
    if (OnGroupChange)
        OnGroupChange(this);
    SendGroupLinkEvent(&TOrvFilteredContactLink::OnGroupChange);
}

void TOrvFilteredContactTable::SendGroupLinkEvent(TNotifyEvent TOrvFilteredContactLink::*Event)
{
    // A handler may detach links, so the list is re-read at every step.
    for (std::size_t n = Links().size(); n-- > 0;) {
        // A handler may remove several links at once. If the last of five removes three, two are
        // left: positions 3 and 2 are skipped and the walk goes on at 1.
        if (n >= Links().size())
            continue;
        auto* link = dynamic_cast<TOrvFilteredContactLink*>(Links()[n]);
        if (link && link->*Event)
            (link->*Event)(this);
    }
}

void TOrvFilteredContactTable::LockUpdate()
{
    // Asked before the inherited call, after which the notifier is locked in any case. A nested
    // lock must not clear the flag, or a change noted under the outer lock would be lost.
    const bool first = !Notifier()->IsLocked();
    TOrvContactTable::LockUpdate();
    if (first) {
        FGroupChangeSuspended = true;
        FGroupChangePending = false;
    }
}

void TOrvFilteredContactTable::UnlockUpdate()
{
    // The inherited unlock comes first so that the test below sees whether an outer lock remains.
    // Suspension must end before GroupChanged runs, or that call would merely set the pending flag
    // again.
    TOrvContactTable::UnlockUpdate();
    if (Notifier()->IsLocked())
        return;
    FGroupChangeSuspended = false;
    if (FGroupChangePending) {
        FGroupChangePending = false;
        GroupChanged();
    }
}

void TOrvFilteredContactTable::RequeryPreservePosition()
{
    LockUpdate();
    try {
        if (Active()) {
            SavePosition();
            Requery();
            FTotal = GetRecordCount();
            // Applies the stored keys again without running the group's condition. A contact that
            // meets the condition since the last filtering doesn't join until the group is set
            // anew.
            if (!FGroupIDs.empty())
                FilterOnIDs(FGroupIDs);
            GroupChanged();
            RestorePosition();
        }
    } catch (...) {
        UnlockUpdate();
        throw;
    }
    UnlockUpdate();
}

int TOrvFilteredContactTable::GetRecNo() const
{
    // The map is used while browsing; a row being inserted or edited, or a key without an entry,
    // gets the inherited number.
    if (!FPositions.empty() && IDField() && !IsEmpty() && State() == dsBrowse) {
        const auto found = FPositions.find(GetQID());
        if (found != FPositions.end())
            return found->second;
    }
    return TOrvContactTable::GetRecNo();
}

void TOrvFilteredContactTable::SetRecNo(int Value)
{
    // For everyone there is no key list, so the position map is searched for the number, and a
    // number outside it moves nowhere.
    if (FGroupIDs.empty()) {
        for (const auto& [id, position] : FPositions)
            if (position == Value) {
                GotoID(id);
                return;
            }
        return;
    }
    // A filtered group clamps instead: in a group of three, 10 leads to the third contact and 0 to
    // the first.
    const int index = std::clamp(Value, 1, static_cast<int>(FGroupIDs.size())) - 1;
    GotoID(FGroupIDs[static_cast<std::size_t>(index)]);
}

void TOrvFilteredContactTable::DoAfterOpen()
{
    TOrvContactTable::DoAfterOpen();
    FGroupSQL.clear();
    UnFilterContact();
    // Comes last because UnFilterContact ends by restoring the position it found.
    GotoID(1);
}

void TOrvFilteredContactTable::DoBeforePost()
{
    TOrvContactTable::DoBeforePost();
    // Kept for DoAfterPost, which must tell a new contact from an edited one after the post has
    // ended that state.
    FStateAtPost = State();
}

void TOrvFilteredContactTable::DoAfterEdit()
{
    TOrvContactTable::DoAfterEdit();
    FFileAsAtEdit = GetAsWideString(FieldByName(u"FileAs"));
}

void TOrvFilteredContactTable::DoAfterPost()
{
    TOrvContactTable::DoAfterPost();
    // A new contact isn't in the key list of a filtered group and would be hidden, so everyone is
    // shown. An edit is announced to the links only if FileAs differs from the text kept when
    // editing began.
    if (FStateAtPost == dsInsert)
        UnFilterContact();
    else if (FStateAtPost == dsEdit && GetAsWideString(FieldByName(u"FileAs")) != FFileAsAtEdit)
        SendGroupLinkEvent(&TOrvFilteredContactLink::OnContactFileAsChange);
}

void TOrvFilteredContactTable::DoAfterDelete()
{
    // Empty means the group's last contact is gone. UnFilterContact then counts the total afresh,
    // so the decrement belongs to the other branch alone.
    if (IsEmpty()) {
        UnFilterContact();
    } else {
        --FTotal;
        GroupChanged();
    }
    TOrvContactTable::DoAfterDelete();
}

// ---- TOrvFilteredContactLink ----

const TClassInfo& TOrvFilteredContactLink::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvFilteredContactLink>(u"TOrvFilteredContactLink", &TOrvTableLink::StaticClassInfo())
            .Build();
    return Info;
}
