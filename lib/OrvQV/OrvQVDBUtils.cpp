/*
 * Turns dates, times, names and texts into the forms SQL needs, reads US date texts back, and runs
 * small queries whose results end up in a variant or a string list. The literal makers take their
 * delimiter from the connection's provider and their text from the US formatters. The query
 * overloads for a TADOConnection check it for null and pass its engine on to the overloads that do
 * the work. Value lists are collected as raw texts first and go through one shared step that sorts
 * them and drops doubles. Two-digit years are read against the current date, so the same text can
 * give another year as time passes.
 */
#include "OrvQVDBUtils.h"

#include "AdoConnectionString.h"
#include "Clock.h"
#include "DateUtils.h"
#include "IntegerText.h"
#include "JetText.h"
#include "JetTokens.h"
#include "OrvClasses.h"
#include "OrvStringListBatch.h"
#include "OrvQVUtils.h"
#include "SysUtils.h"
#include "UnicodeText.h"

#include <algorithm>
#include <climits>
#include <unordered_set>
#include <cmath>

namespace {

// Sought must be written in capitals, because only Text is raised. Raising just a to z keeps the
// result independent of the locale.
bool ContainsNoCase(const WideString& Text, const char16_t* Sought)
{
    WideString upper = Text;
    for (auto& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<WideChar>(c - 32);
    return upper.find(Sought) != WideString::npos;
}

} // namespace

// ---- connection strings and providers ----

WideString MakeMDBConnectString(const WideString& FileName, const WideString& Password, bool Exclusive)
{
    if (FileName.empty())
        return {};
    WideString result = Format(u"Provider=%s;Data Source=%s;Jet OLEDB:Database Password=%s",
                               {u"Microsoft.Jet.OLEDB.4.0", QuoteConnectionStringValue(FileName), QuoteConnectionStringValue(Password)});
    if (Exclusive)
        result += u";Mode=Share Exclusive";
    return result;
}

bool IsMsJet(const WideString& ConnectionString) { return ContainsNoCase(ConnectionString, u"PROVIDER=MICROSOFT.JET.OLEDB"); }

// A null connection counts as not Jet, so SQLDateSep gives the apostrophe for it.
bool IsMsJet(const TADOConnection* Connection) { return Connection && IsMsJet(Connection->ConnectionString()); }

bool IsMSSqlServer(const WideString& ConnectionString) { return ContainsNoCase(ConnectionString, u"PROVIDER=SQLOLEDB"); }

// ---- US date and time texts ----

WideString DateToUSDateStr(TDateTime Date)
{
    Word y, m, d;
    DecodeDate(Date, y, m, d);
    return Format(u"%d/%d/%d", {m, d, y});
}

WideString TimeToUSTimeStr(TDateTime Time)
{
    Word h, m, s, ms;
    DecodeTime(Time, h, m, s, ms);
    // The half of the day is settled before the hour is reduced, or 13 would turn into 1 AM. Hour
    // 12 stays 12 PM and hour 0 stays 0, so half past midnight reads 0:30:00 AM. Milliseconds are
    // dropped, not rounded.
    const bool pm = h >= 12;
    if (h > 12)
        h = static_cast<Word>(h - 12);
    return Format(u"%d:%.2d:%.2d %s", {h, m, s, pm ? u"PM" : u"AM"});
}

WideString DateTimeToUSDateTimeStr(TDateTime DateTime)
{
    return DateToUSDateStr(GetOrvDate(DateTime)) + u" " + TimeToUSTimeStr(DateTime);
}

Word EnsureProperYear(Word Year)
{
    // 100 itself still goes through the window below: with 2006 as the current year it becomes
    // 2100 and then 2000.
    if (Year > 100)
        return Year;
    Word current, month, day;
    DecodeDate(::Date(), current, month, day);
    // The year is put into the current century and then moved into the hundred years from current
    // - 75 to current + 24. In 2006, 30 stays 2030, while 31 gives 2031, which reaches the limit
    // and becomes 1931. In 2080, 4 gives 2004, which is below 2005 and becomes 2104.
    int year = (current / 100) * 100 + Year;
    if (year >= current + 25)
        year -= 100;
    else if (year < current - 75)
        year += 100;
    return static_cast<Word>(year);
}

TDateTime USDateStrToDate(const WideString& Text)
{
    try {
        WideString rest = Trim(Text);
        // GrabTil takes the part before the separator off the front of rest, so the order of these
        // calls is the order month, day, year, and what remains at the end is the year.
        const Integer month = StrToInt(GrabTil(rest, u"/", u"month"));
        const Integer day = StrToInt(GrabTil(rest, u"/", u"day"));
        Integer year = StrToInt(rest);
        // The check has to come before the casts to Word, which would wrap a number such as 65537
        // to 1 and make it look valid.
        if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || year > 9999)
            throw EConvertError(u"date out of range");
        if (year <= 100)
            year = EnsureProperYear(static_cast<Word>(year));
        // A day past the end of its month gives the month's last day: 2/30/05 is read as 28
        // February 2005.
        return SafeEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day));
    } catch (const Exception&) {
        // Whatever failed above, a missing slash, a bad number or the range check, reaches the
        // caller as this one error with the text as it was passed in.
        throw EOrvInternalError(Format(u"Internal Error: Unexpected date: %s\r\nExpected format mm/dd/yyyy", {Text}));
    }
}

// Unlike USDateStrToDate, this lets errors through as they arise: a missing colon raises
// EOrvInternalError, an hour of 25 raises EConvertError.
TDateTime USTimeStrToTime(const WideString& Text)
{
    WideString rest = Trim(Text);
    Integer hour = StrToInt(Trim(GrabTil(rest, u":", u"hour")));
    const Integer minute = StrToInt(Trim(GrabTil(rest, u":", u"minute")));
    WideString marker;
    Integer second;
    // A blank after the seconds means that a marker follows. Without one the marker stays empty
    // and the hour is taken as a 24-hour value.
    if (rest.find(u' ') != WideString::npos) {
        second = StrToInt(GrabTil(rest, u" ", u"second"));
        marker = Trim(rest);
    } else {
        second = StrToInt(rest);
    }
    // 1 PM becomes 13 and 12 AM becomes 0, while 12 PM and 0 AM are left as they are. This reads
    // back both the 0:05:09 AM that TimeToUSTimeStr writes and the usual 12:05:09 AM.
    if (JetCompareText(marker, u"PM") == 0 && hour < 12)
        hour += 12;
    else if (JetCompareText(marker, u"AM") == 0 && hour == 12)
        hour = 0;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw EConvertError(Format(u"'%s' is not a valid time", {Text}));
    return EncodeTime(static_cast<Word>(hour), static_cast<Word>(minute), static_cast<Word>(second), 0);
}

TDateTime USDateTimeStrToDateTime(const WideString& Text)
{
    if (Text.empty())
        throw EOrvInternalError(u"Internal Error: USDateTimeStrToDateTime needs a text.");
    const WideString trimmed = Trim(Text);
    const std::size_t blank = trimmed.find(u' ');
    const WideString datePart = blank == WideString::npos ? trimmed : trimmed.substr(0, blank);
    const WideString timePart = blank == WideString::npos ? WideString() : Trim(trimmed.substr(blank + 1));
    // Without a slash the text is a time alone. The whole trimmed text is passed on, because the
    // cut at the first blank would have parted "2:05:09" from its "PM".
    if (datePart.find(u'/') == WideString::npos)
        return USTimeStrToTime(trimmed);
    TDateTime result = USDateStrToDate(datePart);
    // A TDateTime holds days with the time as a fraction, so date and time can be added.
    if (!timePart.empty())
        result += USTimeStrToTime(timePart);
    return result;
}

// ---- SQL literals and names ----

WideString SQLDateSep(const TADOConnection* Connection) { return IsMsJet(Connection) ? u"#" : u"'"; }

// 7 March 2005 gives #3/7/2005# for Jet and '3/7/2005' for other providers.
WideString DateToSQL(const TADOConnection* Connection, TDateTime Date)
{
    const WideString sep = SQLDateSep(Connection);
    return sep + DateToUSDateStr(Date) + sep;
}

WideString TimeToSQL(const TADOConnection* Connection, TDateTime Time)
{
    const WideString sep = SQLDateSep(Connection);
    return sep + TimeToUSTimeStr(Time) + sep;
}

WideString DateTimeToSQL(const TADOConnection* Connection, TDateTime DateTime)
{
    const WideString sep = SQLDateSep(Connection);
    return sep + DateTimeToUSDateTimeStr(DateTime) + sep;
}

WideString GetSQLName(const WideString& Name)
{
    const WideString trimmed = Trim(Name);
    // An empty name counts as plain and comes back empty, not as a pair of brackets.
    bool plain = true;
    for (WideChar c : trimmed)
        plain = plain && (IsWideCharAlphaNumeric(c) || c == u'_');
    if (plain)
        return trimmed;
    WideString out = u"[";
    for (WideChar c : trimmed) {
        out += c;
        if (c == u']')
            out += u']'; // a "]" inside the name must not end the brackets
    }
    return out + u"]";
}

WideString FixSQLText(const WideString& Text)
{
    WideString out;
    for (WideChar c : Text) {
        out += c;
        if (c == u'\'')
            out += u'\'';
    }
    return out;
}

WideString FixSQLLikeText(const WideString& Text)
{
    WideString out;
    // The quotes are doubled first, and then each character is looked at once, so the brackets
    // added here are not wrapped again. A lone "]" opens no class and stays as it is: "[x]"
    // becomes "[[]x]".
    for (WideChar c : FixSQLText(Text)) {
        if (c == u'[' || c == u'-' || c == u'*' || c == u'?' || c == u'#' || c == u'%' || c == u'_') {
            out += u'[';
            out += c;
            out += u']';
        } else {
            out += c;
        }
    }
    return out;
}

bool TreatFieldAsText(const TField* Field)
{
    const TFieldType type = Field->DataType();
    return type == ftString || type == ftMemo || type == ftWideString;
}

// ---- data sets and queries ----

void SafePost(TDataSet* DataSet)
{
    try {
        DataSet->Post();
    } catch (...) {
        // Cancelling takes the data set out of its edit state, so a refused record does not block
        // what the caller does next. The bare throw then passes the original error on with its own
        // class.
        DataSet->Cancel();
        throw;
    }
}

void GetSqlResult(const std::shared_ptr<TJetEngine>& Connection, const WideString& SQL, int& RecordCount, Variant& Value)
{
    TAdoRecordset rs;
    // The row count decides what Value gets, and in ADO a client-side static cursor knows that
    // count, which a forward-only one need not.
    rs.CursorLocation = clUseClient;
    rs.CursorType = ctStatic;
    rs.LockType = ltReadOnly;
    rs.Open(Connection, SQL, cmdText);
    RecordCount = rs.RecordCount();
    // No row, several rows and a single row holding Null all give Null; RecordCount tells them
    // apart.
    Value = RecordCount == 1 ? rs.Value(0) : Null();
    rs.Close();
}

void GetSqlResult(const std::shared_ptr<TJetEngine>& Connection, const WideString& SQL, Variant& Value)
{
    int count = 0;
    GetSqlResult(Connection, SQL, count, Value);
}

void GetSqlResult(TADOConnection* Connection, const WideString& SQL, int& RecordCount, Variant& Value)
{
    ForceAssigned(Connection, u"Connection");
    GetSqlResult(Connection->CheckEngine(), SQL, RecordCount, Value);
}

void GetSqlResult(TADOConnection* Connection, const WideString& SQL, Variant& Value)
{
    int count = 0;
    GetSqlResult(Connection, SQL, count, Value);
}

void GetSqlResultDef(const std::shared_ptr<TJetEngine>& Connection, const WideString& SQL, const Variant& Default, Variant& Value)
{
    GetSqlResult(Connection, SQL, Value);
    // The default therefore also replaces the Null that stands for no row or for more than one.
    if (Value.IsNull())
        Value = Default;
}

void GetSqlResultDef(TADOConnection* Connection, const WideString& SQL, const Variant& Default, Variant& Value)
{
    ForceAssigned(Connection, u"Connection");
    GetSqlResultDef(Connection->CheckEngine(), SQL, Default, Value);
}

void GetSqlStringListBasedOnFirstField(const std::shared_ptr<TJetEngine>& Connection, const WideString& SQL, TOrvStrings* List)
{
    if (!List)
        throw EOrvInternalError(u"Internal Error: GetSqlStringListBasedOnFirstField needs a list.");
    // The list is emptied before the query opens, so a query that fails leaves it empty and not
    // with its old contents.
    List->Clear();
    TAdoRecordset rs;
    rs.CursorLocation = clUseServer;
    rs.CursorType = ctOpenForwardOnly;
    rs.LockType = ltReadOnly;
    rs.Open(Connection, SQL, cmdText);
    for (; !rs.Eof(); rs.MoveNext()) {
        const Variant v = rs.Value(0);
        // Null becomes an empty entry and is not skipped, so in an unsorted list the positions
        // still match the rows.
        List->Add(v.IsNull() ? WideString() : v.AsWideString());
    }
}

namespace {

// The values in the order of a sorted string list, each once without regard
// to case (the first of those that differ only in case), into List.
void AssignSortedDistinct(std::vector<WideString> Values, TOrvStrings* List)
{
    std::vector<std::pair<WideString, TObject*>> items;
    items.reserve(Values.size());
    for (WideString& value : Values)
        items.emplace_back(std::move(value), nullptr);
    TOrvStringList distinct;
    // In a string list dupIgnore takes effect only while the list is sorted, so both are set
    // before the values go in. Oslo, Rome, oslo come out as Oslo, Rome.
    distinct.SetSorted(true);
    distinct.SetDuplicates(dupIgnore);
    AddObjectsAtOnce(distinct, std::move(items));
    // List is not touched until the full result stands ready, so a read that fails earlier leaves
    // it as it was.
    List->Assign(&distinct);
}

} // namespace

void InitValueList(const std::shared_ptr<TJetEngine>& Connection, const WideString& ColumnExpr, const WideString& TableExpr,
                   int TopCount, TOrvStrings* List)
{
    ForceAssigned(List, u"sList");
    // 0 and INT_MAX both ask for all values. Otherwise the grouped query ranks the values by
    // number of rows; that order merely picks them, since the result is sorted by text at the end.
    const bool top = TopCount != 0 && TopCount != INT_MAX;
    const WideString first = top ? Format(u"SELECT TOP %0:d %1:s, COUNT(*) FROM %2:s GROUP BY %1:s  ORDER BY COUNT(*) DESC",
                                          {TopCount, ColumnExpr, TableExpr})
                                 : Format(u"SELECT distinct %s from %s", {ColumnExpr, TableExpr});
    const WideString plain = top ? Format(u"SELECT TOP %d %s from %s", {TopCount, ColumnExpr, TableExpr})
                                 : Format(u"SELECT %s from %s", {ColumnExpr, TableExpr});
    TAdoRecordset rs;
    rs.CursorLocation = clUseClient;
    rs.LockType = ltReadOnly;
    try {
        rs.Open(Connection, first, cmdText);
    } catch (const Exception&) {
        try {
            // The second attempt does without DISTINCT, grouping and ordering, for columns that do
            // not allow them. Doubles it returns are removed when the list is built.
            rs.Open(Connection, plain, cmdText);
        } catch (Exception& e) {
            // The statement that failed last is put in front of the message. Catching by reference
            // and using a bare throw lets the changed message travel in the original exception.
            e.SetMessage(plain + u"\r\n\r\n" + e.Message());
            throw;
        }
    }
    std::vector<WideString> values;
    for (; !rs.Eof(); rs.MoveNext()) {
        const Variant v = rs.Value(0);
        values.push_back(v.IsNull() ? WideString() : v.AsWideString());
    }
    AssignSortedDistinct(std::move(values), List);
}

void InitValueLists(const std::shared_ptr<TJetEngine>& Connection, const WideString& TableExpr,
                    const std::vector<std::pair<WideString, TOrvStrings*>>& Lists)
{
    WideString columns;
    for (const auto& [column, list] : Lists) {
        // All lists are checked before anything is read, so a null one is reported before another
        // list has been filled.
        ForceAssigned(list, u"sList");
        columns += (columns.empty() ? u"" : u", ") + column;
    }
    // Each column's values, each exact text once.
    std::vector<std::unordered_set<std::string>> seen(Lists.size());
    std::vector<std::vector<WideString>> values(Lists.size());
    try {
        TJetStatement scan(*Connection, u"SELECT " + columns + u" FROM " + TableExpr);
        while (scan.Step())
            for (std::size_t i = 0; i < Lists.size(); ++i) {
                const TJetCell cell = scan.Cell(static_cast<int>(i));
                // Text cells already hold UTF-8 and are used directly; other types go through
                // their wide text. Null becomes the empty text, as in InitValueList.
                const std::string text = cell.VType == varOleStr ? std::string(cell.Bytes)
                                         : cell.VType == varNull ? std::string()
                                                                 : Utf16ToUtf8(scan.Value(static_cast<int>(i)).AsWideString());
                // The set answers whether a text was met before, while the vector keeps the order
                // of arrival, which decides the spelling that survives when Oslo and oslo are
                // merged later.
                if (seen[i].insert(text).second)
                    values[i].push_back(Utf8ToUtf16(text));
            }
    } catch (const Exception&) {
        // Nothing has reached the lists yet, so the partly read values can be dropped and each
        // column started afresh. If one of them fails, the lists before it keep their new values
        // and its error goes to the caller.
        for (const auto& [column, list] : Lists)
            InitValueList(Connection, column, TableExpr, INT_MAX, list);
        return;
    }
    for (std::size_t i = 0; i < Lists.size(); ++i)
        AssignSortedDistinct(std::move(values[i]), Lists[i].second);
}

WideString GetUniqueTableName(const WideString& SQL)
{
    // A text without a blank cannot be a SELECT statement with a table, so it is taken as the
    // table name itself.
    if (SQL.find(u' ') == WideString::npos)
        return SQL;
    std::vector<TJetToken> tokens;
    try {
        // Blanks are left out so that neighbouring tokens are neighbouring words in the checks
        // below.
        for (auto& t : JetTokenize(SQL))
            if (t.Kind != TJetTokenKind::Space)
                tokens.push_back(std::move(t));
    } catch (const EJetSyntaxError&) {
        return {};
    }
    if (tokens.empty() || !IsJetWord(tokens[0], "SELECT"))
        return {};
    std::size_t i = 1;
    while (i < tokens.size() && !IsJetWord(tokens[i], "FROM"))
        ++i;
    // The step moves from FROM to the table, and the test covers both a missing FROM and one with
    // nothing after it.
    if (++i >= tokens.size())
        return {};
    const TJetToken& table = tokens[i];
    if (table.Kind != TJetTokenKind::Word && table.Kind != TJetTokenKind::Name)
        return {};
    ++i;
    while (i < tokens.size() && tokens[i].Kind == TJetTokenKind::Symbol && tokens[i].Source == u";")
        ++i;
    // After the table only the end, WHERE or ORDER BY is accepted. A comma, JOIN, an alias or
    // GROUP BY gives an empty result.
    const bool ends = i >= tokens.size() || IsJetWord(tokens[i], "WHERE") ||
                      (IsJetWord(tokens[i], "ORDER") && i + 1 < tokens.size() && IsJetWord(tokens[i + 1], "BY"));
    if (!ends)
        return {};
    // For a bracketed name Value is the name without its brackets, so [My Table] comes back as My
    // Table.
    return table.Kind == TJetTokenKind::Name ? table.Value : table.Source;
}
