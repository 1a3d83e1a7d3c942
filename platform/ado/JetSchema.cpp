/*
 * Turns the in-memory model of a Jet table into statements for the engine, and into a line-based
 * text that can be stored and read back. CreateTableSql writes columns, primary key and foreign
 * keys; unique keys and indexes follow as separate CREATE INDEX statements. Rules the declared
 * types don't enforce, such as text length or required fields, become triggers built by
 * CreateTriggerSql. SerializeJetTable and ParseJetTable mirror one another field by field, so a
 * change to one needs the same change in the other. Lookups hand out pointers into the table's own
 * vectors.
 */
#include "JetSchema.h"

#include "JetSql.h"
#include "JetText.h"
#include "UnicodeText.h"

#include <charconv>

namespace {

// Doubles each single quote, so a message such as The field 'T.A' stays one literal inside the
// trigger text instead of ending at its first inner quote.
std::string QuoteLiteral(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

bool IsText(TJetType t) { return t == TJetType::Text || t == TJetType::Memo; }

// Changes ASCII letters only. The bytes of a multi-byte UTF-8 character all lie above 0x7F, so
// other text passes through unchanged.
std::string Upper(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return out;
}

} // namespace

// Returns the first match or null. The pointer leads into Columns, so adding or removing columns
// can invalidate it.
TJetColumn* TJetTable::FindColumn(WideStringView Name)
{
    for (auto& c : Columns)
        if (JetSameName(c.Name, Name))
            return &c;
    return nullptr;
}

const TJetColumn* TJetTable::FindColumn(WideStringView Name) const
{
    // Casting const away is sound because the non-const overload changes nothing; it merely
    // returns a pointer, which becomes const again here. The const FindKey and FindIndex do the
    // same.
    return const_cast<TJetTable*>(this)->FindColumn(Name);
}

// Searches primary, foreign and unique keys alike; a caller that needs one kind must check Type
// itself.
TJetKey* TJetTable::FindKey(WideStringView Name)
{
    for (auto& k : Keys)
        if (JetSameName(k.Name, Name))
            return &k;
    return nullptr;
}

TJetIndex* TJetTable::FindIndex(WideStringView Name)
{
    for (auto& i : Indexes)
        if (JetSameName(i.Name, Name))
            return &i;
    return nullptr;
}

const TJetKey* TJetTable::FindKey(WideStringView Name) const { return const_cast<TJetTable*>(this)->FindKey(Name); }

const TJetIndex* TJetTable::FindIndex(WideStringView Name) const { return const_cast<TJetTable*>(this)->FindIndex(Name); }

// Returns null for a table without a primary key, which callers must test before they read the
// key's columns.
const TJetKey* TJetTable::PrimaryKey() const
{
    for (const auto& k : Keys)
        if (k.Type == jkPrimary)
            return &k;
    return nullptr;
}

bool JetSameName(WideStringView A, WideStringView B) { return JetSameText(A, B); }

// The quotes let a name hold blanks, dots or keywords. A quote inside the name is doubled: a"b
// becomes "a""b".
std::string EngineName(WideStringView Name)
{
    std::string out = "\"";
    for (char c : Utf16ToUtf8(Name)) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Joins both names before quoting, so table Orders with index ByDate gives the single name
// "Orders.ByDate". Quoting the parts separately would make the engine read the dot as a qualifier.
std::string PhysicalIndexName(const TJetTable& Table, const TJetIndex& Index)
{
    return EngineName(Table.Name + u"." + Index.Name);
}

// COUNTER and AUTOINCREMENT yield plain Long; that the column counts by itself is not part of the
// result and must be recorded in AutoIncrement by the caller. INTEGER also means Long here, while
// the enum's Integer is reached through SHORT, SMALLINT or INTEGER2.
std::optional<TJetType> JetTypeFromName(WideStringView Name)
{
    const std::string n = Upper(Utf16ToUtf8(Name));
    if (n == "TEXT" || n == "VARCHAR" || n == "CHAR" || n == "NVARCHAR" || n == "STRING" || n == "ALPHANUMERIC")
        return TJetType::Text;
    if (n == "MEMO" || n == "LONGTEXT" || n == "NOTE" || n == "LONGCHAR" || n == "NTEXT")
        return TJetType::Memo;
    if (n == "LONG" || n == "INT" || n == "INTEGER" || n == "INTEGER4" || n == "COUNTER" || n == "AUTOINCREMENT")
        return TJetType::Long;
    if (n == "SHORT" || n == "SMALLINT" || n == "INTEGER2")
        return TJetType::Integer;
    if (n == "BYTE" || n == "TINYINT" || n == "INTEGER1")
        return TJetType::Byte;
    if (n == "BIT" || n == "LOGICAL" || n == "LOGICAL1" || n == "YESNO" || n == "BOOLEAN")
        return TJetType::Boolean;
    if (n == "CURRENCY" || n == "MONEY")
        return TJetType::Currency;
    if (n == "DOUBLE" || n == "FLOAT" || n == "FLOAT8" || n == "NUMBER" || n == "REAL" || n == "NUMERIC")
        return TJetType::Double;
    if (n == "DATETIME" || n == "DATE" || n == "TIME" || n == "TIMESTAMP")
        return TJetType::DateTime;
    if (n == "LONGBINARY" || n == "OLEOBJECT" || n == "GENERAL" || n == "IMAGE" || n == "BINARY" || n == "VARBINARY")
        return TJetType::Binary;
    return std::nullopt;
}

// Each name returned from the switch is one that JetTypeFromName maps back to the same type. Keep
// that pairing when changing a name, or a column read back from the engine changes its Jet type.
std::string JetDeclaredType(const TJetColumn& Column)
{
    switch (Column.Type) {
    case TJetType::Text:
        return "TEXT(" + std::to_string(Column.Size) + ")";
    case TJetType::Memo:
        return "LONGTEXT";
    case TJetType::Long:
        return "INT"; // not INTEGER: a key must never become the row id
    case TJetType::Integer:
        return "SMALLINT";
    case TJetType::Byte:
        return "TINYINT";
    case TJetType::Boolean:
        return "BIT";
    case TJetType::Currency:
        return "CURRENCY";
    case TJetType::Double:
        return "DOUBLE";
    case TJetType::DateTime:
        return "DATETIME";
    case TJetType::Binary:
        return "LONGBINARY";
    }
    // Reached when Type holds a number outside the enum, which ParseJetTable can produce because
    // it casts the stored number unchecked.
    return "TEXT";
}

// Splits a declaration such as varchar(50) into VARCHAR and 50, then looks the name up. Size is
// left untouched when there is no parenthesis, so the caller should preset it.
std::optional<TJetType> JetTypeFromDeclared(std::string_view Declared, int* Size)
{
    std::string d = Upper(Declared);
    const auto paren = d.find('(');
    if (paren != std::string::npos) {
        int size = 0;
        // Reads the digits right after the parenthesis and stops at the first other character;
        // without digits there the size stays 0.
        std::from_chars(d.data() + paren + 1, d.data() + d.size(), size);
        if (Size)
            *Size = size;
        d.resize(paren);
    }
    // In TEXT (50) the cut at the parenthesis leaves a blank behind the name, which would keep the
    // lookup from matching.
    while (!d.empty() && d.back() == ' ')
        d.pop_back();
    if (d.empty())
        return std::nullopt;
    return JetTypeFromName(AsciiToWide(d));
}

// Translates without a table lookup. A default that is not valid Jet syntax raises EJetSyntaxError
// here, and thus also out of CreateTableSql when defaults are wanted.
std::string EngineDefault(const TJetColumn& Column)
{
    if (Column.Default.empty())
        return {};
    return TranslateJetSql(Column.Default);
}

// Only the new table's own name comes from PhysicalName; foreign keys still refer to the related
// tables by their model names. That lets a caller build the same table under another name.
std::string CreateTableSql(const TJetTable& Table, WideStringView PhysicalName, bool WithDefaults)
{
    std::string sql = "CREATE TABLE " + EngineName(PhysicalName) + " (";
    const TJetKey* pk = Table.PrimaryKey();
    bool first = true;
    bool pkInline = false;
    for (const auto& c : Table.Columns) {
        if (!first)
            sql += ", ";
        first = false;
        sql += EngineName(c.Name) + " ";
        // The engine accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, so a
        // counter that is the whole primary key is written in that form. pkInline then keeps the
        // key loop below from writing a second primary key.
        if (c.AutoIncrement && pk && pk->Columns.size() == 1 && JetSameName(pk->Columns[0], c.Name)) {
            sql += "INTEGER PRIMARY KEY AUTOINCREMENT";
            pkInline = true;
            continue;
        }
        sql += JetDeclaredType(c);
        const std::string def = WithDefaults ? EngineDefault(c) : std::string();
        // The engine requires parentheses around a default that is an expression, such as a
        // function call.
        if (!def.empty())
            sql += " DEFAULT (" + def + ")";
        // The collation belongs to the column, so comparisons, sorting and indexes on it ignore
        // case without being told to. The SQL translator counts on this and adds a collation only
        // where no column brings one.
        if (IsText(c.Type))
            sql += " COLLATE JETTEXT";
    }
    // Unique keys fall through both branches on purpose: CreateIndexSql turns them into unique
    // indexes.
    for (const auto& k : Table.Keys) {
        if (k.Type == jkPrimary && !pkInline) {
            sql += ", CONSTRAINT " + EngineName(k.Name) + " PRIMARY KEY (";
            for (std::size_t i = 0; i < k.Columns.size(); ++i)
                sql += (i ? ", " : "") + EngineName(k.Columns[i]);
            sql += ")";
        } else if (k.Type == jkForeign) {
            sql += ", CONSTRAINT " + EngineName(k.Name) + " FOREIGN KEY (";
            for (std::size_t i = 0; i < k.Columns.size(); ++i)
                sql += (i ? ", " : "") + EngineName(k.Columns[i]);
            sql += ") REFERENCES " + EngineName(k.RelatedTable) + " (";
            for (std::size_t i = 0; i < k.RelatedColumns.size(); ++i)
                sql += (i ? ", " : "") + EngineName(k.RelatedColumns[i]);
            sql += ")";
            // A rule other than jrCascade is written as RESTRICT, so a referenced row can't be
            // deleted or have its key changed while rows still refer to it.
            sql += k.DeleteRule == jrCascade ? " ON DELETE CASCADE" : " ON DELETE RESTRICT";
            sql += k.UpdateRule == jrCascade ? " ON UPDATE CASCADE" : " ON UPDATE RESTRICT";
        }
    }
    return sql + ")";
}

std::string CreateIndexSql(const TJetTable& Table, const TJetIndex& Index)
{
    std::string sql = std::string(Index.Unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                      PhysicalIndexName(Table, Index) + " ON " + EngineName(Table.Name) + " (";
    for (std::size_t i = 0; i < Index.Columns.size(); ++i) {
        sql += (i ? ", " : "") + EngineName(Index.Columns[i]);
        // Descending may be shorter than Columns, even empty; columns without an entry sort
        // ascending.
        if (i < Index.Descending.size() && Index.Descending[i])
            sql += " DESC";
    }
    return sql + ")";
}

std::vector<std::string> CreateIndexSql(const TJetTable& Table)
{
    std::vector<std::string> out;
    // A unique key is passed on as a temporary index with no Descending entries. The initializer
    // is positional, so it depends on the order of the fields in TJetIndex.
    for (const auto& k : Table.Keys)
        if (k.Type == jkUnique)
            out.push_back(CreateIndexSql(Table, TJetIndex{k.Name, k.Columns, {}, true, false}));
    for (const auto& i : Table.Indexes)
        out.push_back(CreateIndexSql(Table, i));
    return out;
}

// The four suffixes must match the names CreateTriggerSql gives. IF EXISTS is needed because that
// method writes a pair of triggers only when the table has rules or Boolean columns for it.
std::vector<std::string> DropTriggerSql(const TJetTable& Table)
{
    std::vector<std::string> out;
    for (const char* suffix : {".rules.insert", ".rules.update", ".bool.insert", ".bool.update"})
        out.push_back("DROP TRIGGER IF EXISTS " + EngineName(Table.Name + AsciiToWide(suffix)));
    return out;
}

// Gathers the conditions of all columns and indexes first, then writes them as one BEFORE trigger
// for inserts and one for updates. Booleans get separate AFTER triggers, because they correct the
// stored row instead of refusing it.
std::vector<std::string> CreateTriggerSql(const TJetTable& Table)
{
    const std::string table = Utf16ToUtf8(Table.Name);
    std::string checks, updateChecks;
    // Adds a rule that holds on insert and update alike. A condition that evaluates to Null
    // selects no row and so raises nothing, which lets Null pass the length and zero-length rules.
    auto check = [&](const std::string& condition, const std::string& message) {
        checks += "SELECT RAISE(ABORT, " + QuoteLiteral(message) + ") WHERE " + condition + "; ";
        updateChecks += "SELECT RAISE(ABORT, " + QuoteLiteral(message) + ") WHERE " + condition + "; ";
    };
    // As in Jet, a row stored before a required column came keeps its Null
    // through updates of its other columns; writing Null over a value fails.
    auto checkRequired = [&](const std::string& column, const std::string& message) {
        checks += "SELECT RAISE(ABORT, " + QuoteLiteral(message) + ") WHERE NEW." + column + " IS NULL; ";
        updateChecks += "SELECT RAISE(ABORT, " + QuoteLiteral(message) + ") WHERE NEW." + column + " IS NULL AND OLD." +
                        column + " IS NOT NULL; ";
    };
    const TJetKey* pk = Table.PrimaryKey();
    for (const auto& c : Table.Columns) {
        const std::string col = "NEW." + EngineName(c.Name);
        const std::string name = Utf16ToUtf8(c.Name);
        bool inKey = false;
        if (pk)
            for (const auto& k : pk->Columns)
                inKey = inKey || JetSameName(k, c.Name);
        // The engine by itself allows Null in a primary key that is not its row id, hence the
        // explicit check. Counters are left out because the engine supplies their number. Booleans
        // are left out of the required check below because the later triggers turn their Null into
        // 0.
        if (inKey && !c.AutoIncrement)
            check(col + " IS NULL", "Index or primary key cannot contain a Null value.");
        else if (!c.Nullable && !c.AutoIncrement && c.Type != TJetType::Boolean)
            checkRequired(EngineName(c.Name), "The field '" + table + "." + name +
                                        "' cannot contain a Null value because the Required property for this field "
                                        "is set to True.  Enter a value in this field.");
        if (IsText(c.Type) && !c.AllowZeroLength)
            check(col + " = ''", "Field '" + table + "." + name + "' cannot be a zero-length string.");
        // The engine ignores the length in TEXT(n), so it is checked here: with Size 10, a value
        // of 11 characters is refused.
        if (c.Type == TJetType::Text)
            check("length(" + col + ") > " + std::to_string(c.Size),
                  "The field is too small to accept the amount of data you attempted to add.  Try inserting or "
                  "pasting less data.");
    }
    // One Null among the index columns is enough to refuse the row, so the tests are joined with
    // OR.
    for (const auto& i : Table.Indexes) {
        if (!i.NullsDisallowed)
            continue;
        std::string cond;
        for (const auto& c : i.Columns)
            cond += (cond.empty() ? "" : " OR ") + ("NEW." + EngineName(c)) + " IS NULL";
        check("(" + cond + ")", "Index or primary key cannot contain a Null value.");
    }
    std::vector<std::string> out;
    // Both rule lists are always extended together, so testing one of them covers both.
    if (!checks.empty()) {
        out.push_back("CREATE TRIGGER " + EngineName(Table.Name + u".rules.insert") + " BEFORE INSERT ON " +
                      EngineName(Table.Name) + " BEGIN " + checks + "END");
        out.push_back("CREATE TRIGGER " + EngineName(Table.Name + u".rules.update") + " BEFORE UPDATE ON " +
                      EngineName(Table.Name) + " BEGIN " + updateChecks + "END");
    }
    // Builds one condition and one SET list over all Boolean columns, so a single update puts the
    // row right.
    std::string when, set;
    for (const auto& c : Table.Columns) {
        if (c.Type != TJetType::Boolean)
            continue;
        const std::string n = EngineName(c.Name);
        when += (when.empty() ? "" : " OR ") + ("NEW." + n + " > 0 OR NEW." + n + " IS NULL");
        // A comparison yields 1 or 0 in the engine and the minus makes that Jet's value: 1 becomes
        // -1, and Null becomes 0 through COALESCE.
        set += (set.empty() ? "" : ", ") + n + " = -(COALESCE(" + n + ", 0) <> 0)";
    }
    if (!when.empty()) {
        // The correction has to run AFTER the write, since a trigger can't assign to NEW. Once it
        // has run the columns hold -1 or 0, so the WHEN condition is false for the corrected row
        // and the update does not set itself off again.
        for (const char* kind : {"insert", "update"}) {
            out.push_back("CREATE TRIGGER " + EngineName(Table.Name + u".bool." + AsciiToWide(kind)) + " AFTER " +
                          (std::string(kind) == "insert" ? "INSERT" : "UPDATE") + " ON " + EngineName(Table.Name) +
                          " WHEN " + when + " BEGIN UPDATE " + EngineName(Table.Name) + " SET " + set +
                          " WHERE rowid = NEW.rowid; END");
        }
    }
    return out;
}

// Serialized form: one line per item, fields separated by tabs, with tab,
// line feed and backslash escaped.
namespace {

// Backslash must be escaped too, or a name containing a backslash followed by t would come back
// with a tab.
std::string Escape(WideStringView text)
{
    std::string out;
    for (char c : Utf16ToUtf8(text)) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Consumes escapes in pairs from left to right, so an escaped backslash followed by n gives a
// backslash and an n, not a line feed. A single backslash at the end of the text is kept.
WideString Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n;
        } else {
            out += text[i];
        }
    }
    return Utf8ToUtf16(out);
}

// Packs a list of names into one field, separated by the control character 0x1F, since tab already
// separates the fields.
std::string JoinNames(const std::vector<WideString>& names)
{
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : "\x1f") + Escape(n);
    return out;
}

std::vector<WideString> SplitNames(std::string_view text)
{
    std::vector<WideString> out;
    // Without this test an empty field would come back as a list with one empty name instead of an
    // empty list.
    if (text.empty())
        return out;
    std::size_t start = 0;
    for (;;) {
        const auto p = text.find('\x1f', start);
        out.push_back(Unescape(text.substr(start, p == std::string::npos ? std::string::npos : p - start)));
        if (p == std::string::npos)
            break;
        start = p + 1;
    }
    return out;
}

// Returns at least one field, so ParseJetTable may read f[0] even for an empty line. Empty fields
// are kept, also at the end, where a column without a default has one. The views point into the
// line's text.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const auto p = line.find('\t', start);
        out.push_back(line.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            return out;
        start = p + 1;
    }
}

// Text without leading digits, or a number too large for int, gives 0 rather than an error.
int ToInt(std::string_view s)
{
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

} // namespace

// The table's name is not part of the text; ParseJetTable receives it separately. A nullable
// 50-character text column City becomes the fields C, City, 202, 50, 1, 0, 0 and an empty default.
std::string SerializeJetTable(const TJetTable& Table)
{
    std::string out;
    for (const auto& c : Table.Columns)
        out += "C\t" + Escape(c.Name) + "\t" + std::to_string(static_cast<int>(c.Type)) + "\t" +
               std::to_string(c.Size) + "\t" + (c.Nullable ? "1" : "0") + "\t" + (c.AllowZeroLength ? "1" : "0") +
               "\t" + (c.AutoIncrement ? "1" : "0") + "\t" + Escape(c.Default) + "\n";
    for (const auto& k : Table.Keys)
        out += "K\t" + Escape(k.Name) + "\t" + std::to_string(k.Type) + "\t" + JoinNames(k.Columns) + "\t" +
               Escape(k.RelatedTable) + "\t" + JoinNames(k.RelatedColumns) + "\t" + std::to_string(k.DeleteRule) +
               "\t" + std::to_string(k.UpdateRule) + "\n";
    for (const auto& i : Table.Indexes) {
        std::string desc;
        for (bool d : i.Descending)
            desc += d ? '1' : '0';
        out += "I\t" + Escape(i.Name) + "\t" + JoinNames(i.Columns) + "\t" + desc + "\t" + (i.Unique ? "1" : "0") +
               "\t" + (i.NullsDisallowed ? "1" : "0") + "\n";
    }
    return out;
}

// Lines with an unknown first letter or too few fields are skipped, and surplus fields are
// ignored. Escaping guarantees that a line feed in the text is the end of an item.
TJetTable ParseJetTable(WideStringView Name, std::string_view Text)
{
    TJetTable table;
    table.Name = WideString(Name);
    std::size_t start = 0;
    while (start < Text.size()) {
        auto end = Text.find('\n', start);
        if (end == std::string::npos)
            end = Text.size();
        const auto f = SplitFields(Text.substr(start, end - start));
        start = end + 1;
        if (f[0] == "C" && f.size() >= 8) {
            TJetColumn c;
            c.Name = Unescape(f[1]);
            // The enum's number is the stored form, so renumbering TJetType would change the
            // meaning of models already saved.
            c.Type = static_cast<TJetType>(ToInt(f[2]));
            c.Size = ToInt(f[3]);
            c.Nullable = f[4] == "1";
            c.AllowZeroLength = f[5] == "1";
            c.AutoIncrement = f[6] == "1";
            c.Default = Unescape(f[7]);
            table.Columns.push_back(std::move(c));
        } else if (f[0] == "K" && f.size() >= 8) {
            TJetKey k;
            k.Name = Unescape(f[1]);
            k.Type = ToInt(f[2]);
            k.Columns = SplitNames(f[3]);
            k.RelatedTable = Unescape(f[4]);
            k.RelatedColumns = SplitNames(f[5]);
            k.DeleteRule = ToInt(f[6]);
            k.UpdateRule = ToInt(f[7]);
            table.Keys.push_back(std::move(k));
        } else if (f[0] == "I" && f.size() >= 6) {
            TJetIndex i;
            i.Name = Unescape(f[1]);
            i.Columns = SplitNames(f[2]);
            for (char d : f[3])
                i.Descending.push_back(d == '1');
            i.Unique = f[4] == "1";
            i.NullsDisallowed = f[5] == "1";
            table.Indexes.push_back(std::move(i));
        }
    }
    return table;
}
