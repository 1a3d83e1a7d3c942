/*
 * Runs Jet SQL on an SQLite file and keeps a catalog model of tables, queries and links beside it.
 * TJetStatement translates a statement, binds its values and reads typed cells; Execute tries DDL
 * first. The model is loaded from the MSysOrv tables at opening, and schema changes update the
 * SQLite schema, those tables and the model in memory. Inside a schema batch, changes of
 * declaration alone wait in FUnwritten, so operations that depend on the file's schema call
 * WriteBatchedChanges first. SQLite failures pass through RaiseError, which turns them into Jet's
 * texts.
 */
#include "JetEngine.h"

#include "AdoConnectionString.h"
#include "JetDdl.h"
#include "JetFunctions.h"
#include "JetPassword.h"
#include "JetSql.h"
#include "JetText.h"
#include "UnicodeText.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// JETTEXT is not one of SQLite's own collations, so these tables need a connection that OpenFile
// has prepared. Position keeps the order in which objects were made. The table for links is not
// here: SaveLink makes it with the first link.
const char* const MetadataSql =
    "CREATE TABLE MSysOrvTables (Name TEXT PRIMARY KEY COLLATE JETTEXT, Position INTEGER, Definition TEXT);"
    "CREATE TABLE MSysOrvQueries (Name TEXT PRIMARY KEY COLLATE JETTEXT, Position INTEGER, IsView INTEGER, JetText TEXT);"
    "CREATE TABLE MSysOrvSettings (Name TEXT PRIMARY KEY, Value TEXT);";

std::string Utf8(WideStringView s) { return Utf16ToUtf8(s); }

// The text is fetched before its length, because sqlite3_column_bytes then counts the UTF-8 form
// just produced. A Null reads as an empty text.
WideString ColumnText(sqlite3_stmt* stmt, int i)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return Utf8ToUtf16(std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
}

// The statement's kind and target table, for the names in key-violation texts.
void StatementTarget(WideStringView sql, WideString& verb, WideString& table)
{
    // Runs while another error is being reported, so a text that cannot be split leaves both names
    // empty instead of raising an error that would hide the first.
    std::vector<TJetToken> tokens;
    try {
        tokens = JetTokenize(sql);
    } catch (const EJetSyntaxError&) {
        return;
    }
    std::vector<const TJetToken*> words;
    for (const auto& t : tokens)
        if (t.Kind != TJetTokenKind::Space)
            words.push_back(&t);
    if (words.empty())
        return;
    verb = JetUpper(words[0]->Source);
    // "DELETE * FROM Gifts" gives the verb DELETE and the table Gifts, the word after FROM. UPDATE
    // has no such keyword, so its table is the second word. For other verbs the table stays empty.
    const char* before = verb == u"INSERT" ? "INTO" : verb == u"DELETE" ? "FROM" : nullptr;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if ((before && IsJetWord(*words[i], before)) || (verb == u"UPDATE" && i == 0)) {
            table = words[i + 1]->Kind == TJetTokenKind::Name ? words[i + 1]->Value : words[i + 1]->Source;
            return;
        }
    }
}

} // namespace

namespace {

// Four bytes (the low half of Word) as four UTF-16 units, each byte in the
// low half of its unit, in memory order on a little-endian machine.
inline std::uint64_t WidenFourBytes(std::uint64_t Word)
{
    // The upper half of Word must be zero. "ABCD" arrives as 0x44434241; the first step spreads it
    // to 0x0000444300004241 and the second to 0x0044004300420041, one character per unit.
    Word = (Word | (Word << 16)) & 0x0000FFFF0000FFFFu;
    return (Word | (Word << 8)) & 0x00FF00FF00FF00FFu;
}

} // namespace

// Texts are stored as UTF-8. The usual plain ASCII text is widened straight
// into the text, eight bytes at a time while it is checked; another is
// converted again.
void AssignJetCellText(WideString& Text, std::string_view Utf8)
{
    // One unit per byte is exactly right for ASCII and never too small for the widening loops,
    // which write as many units as there are bytes.
    const std::size_t size = Utf8.size();
    Text.resize(size);
    const char* in = Utf8.data();
    WideChar* out = Text.data();
    std::uint64_t high = 0;
    std::size_t k = 0;
    // On a big-endian machine the widened units would come out in the wrong order, so there the
    // byte loop below does all the work.
    if constexpr (std::endian::native == std::endian::little) {
        for (; k + 8 <= size; k += 8) {
            std::uint64_t word;
            std::memcpy(&word, in + k, 8);
            // Bits are collected from every byte and tested once after the loops, which spares a
            // branch in each round.
            high |= word;
            const std::uint64_t low = WidenFourBytes(word & 0xFFFFFFFFu), upper = WidenFourBytes(word >> 32);
            std::memcpy(out + k, &low, sizeof low);
            std::memcpy(out + k + 4, &upper, sizeof upper);
        }
    }
    for (; k < size; ++k) {
        const auto byte = static_cast<unsigned char>(in[k]);
        high |= byte;
        out[k] = byte;
    }
    // A byte with its top bit set is not ASCII, and what was widened is thrown away. The two bytes
    // C3 A9 leave 0xEB in high, which contains 0x80, so the text is converted and becomes the
    // single unit for é.
    if ((high & 0x8080808080808080u) != 0)
        Text = Utf8ToUtf16(Utf8);
}

// The usual short ASCII text is widened on the stack and copied once into
// the Variant, with no conversion buffer of the engine's own.
Variant JetCellTextVariant(std::string_view Utf8)
{
    // Texts of up to 128 bytes take the short way. An empty one passes the loop at once and gives
    // an empty text, not Null; the first byte outside ASCII ends the loop and sends the whole text
    // to the full conversion.
    WideChar wide[128];
    if (Utf8.size() <= std::size(wide)) {
        std::size_t k = 0;
        while (k < Utf8.size() && static_cast<unsigned char>(Utf8[k]) < 0x80) {
            wide[k] = static_cast<WideChar>(Utf8[k]);
            ++k;
        }
        if (k == Utf8.size())
            return Variant(WideStringView(wide, Utf8.size()));
    }
    return Variant(Utf8ToUtf16(Utf8));
}

void RaiseJetError(std::string_view Utf8Message) { throw EOleException(Utf8ToUtf16(Utf8Message)); }

// ---- statements ----

TJetStatement::TJetStatement(TJetEngine& Engine, WideStringView JetSql) : FEngine(Engine), FSql(JetSql)
{
    // The statement must be prepared against the schema the model describes; a default still
    // waiting in a batch would otherwise be missing from an INSERT.
    Engine.WriteBatchedChanges();
    const std::string sql = TranslateJetSql(JetSql, Engine.TableLookup());
    if (sqlite3_prepare_v2(Engine.Handle(), sql.c_str(), static_cast<int>(sql.size()), &FStmt, nullptr) != SQLITE_OK) {
        // The destructor does not run when a constructor throws, so the statement is released
        // here. The code is fetched before any further call on the connection can replace it.
        const int rc = sqlite3_errcode(Engine.Handle());
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        Engine.RaiseError(rc, JetSql);
    }
    const int n = sqlite3_column_count(FStmt);
    FFields.resize(static_cast<std::size_t>(n));
    FTypeKnown.assign(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        auto& f = FFields[static_cast<std::size_t>(i)];
        f.Name = Utf8ToUtf16(sqlite3_column_name(FStmt, i));
        // SQLite gives no table or origin name for a computed column, whose base names then stay
        // empty.
        if (const char* t = sqlite3_column_table_name(FStmt, i))
            f.BaseTable = Utf8ToUtf16(t);
        if (const char* c = sqlite3_column_origin_name(FStmt, i))
            f.BaseColumn = Utf8ToUtf16(c);
        // A computed column has no declared type either. It is counted in FTypesUnknown, and Step
        // takes its type from the first value that is not Null.
        if (const char* d = sqlite3_column_decltype(FStmt, i)) {
            int size = 0;
            if (auto type = JetTypeFromDeclared(d, &size)) {
                f.Type = *type;
                if (size > 0)
                    f.Size = size;
                FTypeKnown[static_cast<std::size_t>(i)] = true;
            }
        }
        if (!FTypeKnown[static_cast<std::size_t>(i)])
            ++FTypesUnknown;
        // The catalog supplies what SQLite's column data lacks here, and its spelling of the names
        // replaces the one from the prepared statement.
        if (!f.BaseTable.empty())
            if (const TJetTable* table = Engine.FindTable(f.BaseTable))
                if (const TJetColumn* column = table->FindColumn(f.BaseColumn)) {
                    f.Nullable = column->Nullable;
                    f.HasDefault = !column->Default.empty();
                    f.BaseTable = table->Name;
                    f.BaseColumn = column->Name;
                }
    }
}

TJetStatement::~TJetStatement() { sqlite3_finalize(FStmt); }

// Index counts from 1, as SQLite's parameters do. Text and bytes are passed as SQLITE_TRANSIENT
// because the local buffers are gone when the call returns, before the statement runs.
void TJetStatement::Bind(int Index, const Variant& Value)
{
    int rc = SQLITE_OK;
    switch (Value.VType()) {
    case varEmpty:
    case varNull:
        rc = sqlite3_bind_null(FStmt, Index);
        break;
    case varBoolean:
        // True is stored as -1, Jet's value for Yes; RebuildTable converts columns to the same
        // value.
        rc = sqlite3_bind_int(FStmt, Index, Value.AsBoolean() ? -1 : 0);
        break;
    case varSmallint:
    case varInteger:
    case varWord:
    case varInt64:
        rc = sqlite3_bind_int64(FStmt, Index, Value.AsInt64());
        break;
    case varDouble:
    case varDate:
        rc = sqlite3_bind_double(FStmt, Index, Value.AsDouble());
        break;
    case varCurrency:
        // Currency travels as a floating-point number; ReadCell turns it back into the fixed-point
        // form.
        rc = sqlite3_bind_double(FStmt, Index, Value.AsCurrency().ToDouble());
        break;
    case varString: {
        const AnsiString bytes = Value.AsAnsiString();
        // An AnsiString holds raw bytes and is bound as a blob, so that SQLite does not take it
        // for UTF-8 text.
        rc = sqlite3_bind_blob(FStmt, Index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const std::string text = Utf8(Value.AsWideString());
        rc = sqlite3_bind_text(FStmt, Index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    }
    if (rc != SQLITE_OK)
        FEngine.RaiseError(rc, FSql);
}

// True when a row is ready, false at the end of the result; any other outcome raises.
bool TJetStatement::Step()
{
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) {
        // Settles the types of computed columns from real values. The loop costs nothing once
        // FTypesUnknown is zero. A column that is Null in this row is tried again at the next, so
        // its type may change after the first row has been read.
        for (std::size_t i = 0; i < FFields.size() && FTypesUnknown > 0; ++i) {
            if (FTypeKnown[i])
                continue;
            switch (sqlite3_column_type(FStmt, static_cast<int>(i))) {
            case SQLITE_INTEGER:
                FFields[i].Type = TJetType::Long;
                break;
            case SQLITE_FLOAT:
                FFields[i].Type = TJetType::Double;
                break;
            case SQLITE_BLOB:
                FFields[i].Type = TJetType::Binary;
                break;
            case SQLITE_TEXT:
                FFields[i].Type = TJetType::Memo;
                break;
            default:
                continue; // Null: look again at the next row
            }
            FTypeKnown[i] = true;
            --FTypesUnknown;
        }
        return true;
    }
    if (rc == SQLITE_DONE)
        return false;
    // The failed statement is reset before the error is raised, so it can be run again and does
    // not stay active on the connection.
    sqlite3_reset(FStmt);
    FEngine.RaiseError(rc, FSql);
}

// sqlite3_reset keeps the bound values, so they are cleared separately; a parameter not bound
// again is then Null instead of holding its previous value.
void TJetStatement::Reset()
{
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

int TJetStatement::ColumnCount() const { return static_cast<int>(FFields.size()); }

// SQLite counts changes per connection, not per statement, so this must be read before another
// statement changes rows.
int TJetStatement::Changes() const { return sqlite3_changes(FEngine.Handle()); }

namespace {

// A column's value as the engine holds it, as a cell of the column's type.
// The value's own readers are safe here: the connection is used on one
// thread only, and they spare the statement's per-call checks.
inline void ReadCell(sqlite3_value* value, TJetType type, TJetCell& cell)
{
    // Starts from a fresh cell, so a Null simply returns it. Text and bytes are views into
    // SQLite's memory and last until the statement is stepped, reset or finalized.
    cell = TJetCell();
    if (type == TJetType::Text || type == TJetType::Memo) {
        // Whatever a text column holds reads as text, and only Null reads as
        // no text at all: the type need not be asked.
        if (const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value))) {
            cell.VType = varOleStr;
            cell.Bytes = std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(value)));
        }
        return;
    }
    // The kind is asked before a reader converts the value, because SQLite leaves the type
    // undefined after a conversion.
    const int kind = sqlite3_value_type(value);
    if (kind == SQLITE_NULL)
        return;
    const auto text = [&] {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        cell.VType = varOleStr;
        cell.Bytes = p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
    };
    switch (type) {
    case TJetType::Boolean:
        cell.VType = varBoolean;
        // Anything but zero is Yes, so both -1 and 1 read as true.
        cell.Int = sqlite3_value_int64(value) != 0;
        return;
    case TJetType::Long:
    case TJetType::Integer:
    case TJetType::Byte:
        // SQLite may hold any kind of value whatever the column's declaration, so the stored kind
        // decides. 3000000000 is above INT32_MAX and becomes varInt64; a fraction stays a Double
        // and a text stays a text instead of being cut to a number.
        if (kind == SQLITE_INTEGER) {
            cell.Int = sqlite3_value_int64(value);
            cell.VType = cell.Int >= INT32_MIN && cell.Int <= INT32_MAX ? varInteger : varInt64;
        } else if (kind == SQLITE_FLOAT) {
            cell.VType = varDouble;
            cell.Double = sqlite3_value_double(value);
        } else {
            text();
        }
        return;
    case TJetType::Currency:
        cell.VType = varCurrency;
        cell.Int = Currency::FromDouble(sqlite3_value_double(value)).Raw();
        return;
    case TJetType::Double:
    case TJetType::DateTime:
        // Text in a number or date column is handed over as text; SQLite would read text that is
        // no number as 0.
        if (kind == SQLITE_TEXT) {
            text();
            return;
        }
        cell.VType = type == TJetType::Double ? varDouble : varDate;
        cell.Double = sqlite3_value_double(value);
        return;
    case TJetType::Binary: {
        // SQLite returns a null pointer for an empty blob, which becomes an empty view.
        const auto* p = static_cast<const char*>(sqlite3_value_blob(value));
        cell.VType = varString;
        cell.Bytes = p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
        return;
    }
    default:
        text();
    }
}

} // namespace

// Column counts from 0, unlike the index of Bind, and is not checked. The cell's text has to be
// used or copied before the next Step.
TJetCell TJetStatement::Cell(int Column) const
{
    TJetCell cell;
    ReadCell(sqlite3_column_value(FStmt, Column), FFields[static_cast<std::size_t>(Column)].Type, cell);
    return cell;
}

// Out needs room for Count cells, and Count must not exceed ColumnCount.
void TJetStatement::Cells(TJetCell* Out, int Count) const
{
    for (int i = 0; i < Count; ++i)
        ReadCell(sqlite3_column_value(FStmt, i), FFields[static_cast<std::size_t>(i)].Type, Out[i]);
}

// Cell.Int carries four of these types: the truth value, both whole numbers and Currency's raw
// form. VType tells which way to read it; what is left for the default is text.
Variant TJetStatement::Value(int Column) const
{
    const TJetCell cell = Cell(Column);
    switch (cell.VType) {
    case varNull: return Null();
    case varBoolean: return Variant(cell.Int != 0);
    case varInteger: return Variant(static_cast<Integer>(cell.Int));
    case varInt64: return Variant(cell.Int);
    case varDouble: return Variant(cell.Double);
    case varDate: return Variant::FromDateTime(cell.Double);
    case varCurrency: return Variant(Currency::FromRaw(cell.Int));
    case varString: return Variant(cell.Bytes);
    default: return JetCellTextVariant(cell.Bytes);
    }
}

// ---- the engine ----

TJetEngine::~TJetEngine()
{
    // sqlite3_close_v2 postpones the closing while statements are still open, so a TJetStatement
    // that is finalized later does no harm to the connection.
    if (FDb)
        sqlite3_close_v2(FDb);
}

// Sql may hold several statements; SQLite stops at the first that fails. The separate message is
// freed unread because RaiseError asks the connection for it.
void TJetEngine::Exec(const std::string& Sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        RaiseError(rc, Utf8ToUtf16(Sql));
}

namespace {

// The database is touched on the user-interface thread only, so a connection
// needs no locking of its own.
sqlite3* OpenFile(const WideString& fileName, int flags)
{
    // SQLite usually hands out a connection even when opening fails, and that one has to be closed
    // as well; closing a null one does nothing.
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(Utf16ToUtf8(fileName).c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw EOleException(u"Could not use '" + fileName + u"'; file already in use.");
    }
    // RaiseError needs the extended codes to tell a duplicate key from a foreign key or a trigger.
    // Tests for a lock therefore mask the code with 0xFF.
    sqlite3_extended_result_codes(db, 1);
    // A locked file is tried for up to two seconds before SQLite reports it as busy.
    sqlite3_busy_timeout(db, 2000);
    // A transaction that writes rows all over a large table (downloaded gifts
    // get random keys) dirties pages in every index. Each statement keeps the
    // pages it changes again in a statement journal, which the engine moves
    // to a temporary file once it outgrows a small buffer: kept in memory.
    // The page cache grows for transactions only (BeginTrans).
    sqlite3_exec(db, "PRAGMA temp_store=MEMORY;", nullptr, nullptr, nullptr);
    // Registration comes before any use of the MSysOrv tables, whose name columns need the JETTEXT
    // collation.
    RegisterJetFunctions(db);
    return db;
}

} // namespace

// Makes an empty file, lets SQLite fill it and closes it again; the caller opens it separately. If
// any step after the file's creation fails, the file is removed, so a half-made database does not
// remain.
void TJetEngine::Create(const WideString& FileName, const WideString& Password)
{
    // The file is the user's data: made here, only by this call, private to
    // the user (the journal takes the file's mode).
    const std::string path = Utf16ToUtf8(FileName);
    // O_EXCL joins the test for an existing file and the creation in one step, so an existing file
    // is neither opened nor emptied.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            throw EOleException(u"Database already exists.");
        throw EOleException(u"Could not use '" + FileName + u"'; file already in use.");
    }
    ::close(fd);
    // The engine lives inside the try block, so it is destroyed and its connection closed before
    // the handler removes the file.
    try {
        TJetEngine engine;
        engine.FFileName = FileName;
        engine.FDb = OpenFile(FileName, SQLITE_OPEN_READWRITE);
        engine.Exec("PRAGMA journal_mode=DELETE; PRAGMA foreign_keys=ON;");
        // The tables and the password's digest are written in one transaction: a database with the
        // tables but without the digest cannot come about.
        engine.Exec(std::string("BEGIN;") + MetadataSql + "INSERT INTO MSysOrvSettings VALUES ('PasswordDigest', '" +
                    JetPasswordDigest(Password) + "'); COMMIT;");
        if (const int rc = RefreshJetTextOrder(engine.FDb, "main"); rc != SQLITE_OK)
            engine.RaiseError(rc);
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
}

// The steps build on each other: the file is checked, the lock and password are tested, the text
// order is brought up to date, and then the catalog and the links are loaded. If any of them
// raises, the shared pointer goes and the connection is closed with it.
std::shared_ptr<TJetEngine> TJetEngine::Open(const WideString& FileName, const WideString& Password, bool Exclusive)
{
    std::error_code ec;
    const std::string path = Utf16ToUtf8(FileName);
    // The error_code overload does not throw, so a path that cannot be examined is reported as a
    // file not found.
    if (FileName.empty() || !std::filesystem::is_regular_file(path, ec))
        throw EOleException(u"Could not find file '" + FileName + u"'.");
    // Every opening may write (settings, seeds, the journal beside the file):
    // a file that cannot be written, or that is marked read-only (no write
    // permission for its owner, which does not stop the superuser), is
    // refused here, before any of that fails.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || (status.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0 ||
        ::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
        throw EOleException(u"The database '" + FileName + u"' cannot be opened: the file or its folder is read-only.");
    std::shared_ptr<TJetEngine> engine(new TJetEngine);
    engine->FFileName = FileName;
    engine->FDb = OpenFile(FileName, SQLITE_OPEN_READWRITE);
    try {
        // SQLite keeps this setting per connection, not in the file, so every opening has to make
        // it.
        engine->Exec("PRAGMA foreign_keys=ON;");
        if (Exclusive)
            engine->Exec("PRAGMA locking_mode=EXCLUSIVE;");
        // Reading the settings takes the file's lock (and keeps it when exclusive).
        sqlite3_stmt* stmt = nullptr;
        // This is the first read of the file, as sqlite3_open_v2 does not look at its contents. A
        // file that is no database, or lacks the settings table, fails here, and so does one that
        // is locked.
        int rc = sqlite3_prepare_v2(engine->FDb, "SELECT Value FROM MSysOrvSettings WHERE Name = 'PasswordDigest'", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            rc = sqlite3_extended_errcode(engine->FDb);
            if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
                throw EOleException(u"Could not use '" + FileName + u"'; file already in use.");
            throw EOleException(u"Unrecognized database format '" + FileName + u"'.");
        }
        rc = sqlite3_step(stmt);
        // The digest is copied into a string, since the column's memory ends with
        // sqlite3_finalize.
        const std::string stored = rc == SQLITE_ROW && sqlite3_column_text(stmt, 0)
                                       ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                                       : std::string();
        sqlite3_finalize(stmt);
        if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
            throw EOleException(u"Could not use '" + FileName + u"'; file already in use.");
        if (stored != JetPasswordDigest(Password))
            throw EOleException(u"Not a valid password.");
        // In exclusive mode a lock is kept once taken. This empty transaction takes the write lock
        // now, so other users are kept out from the opening on and not just from the first change.
        if (Exclusive)
            engine->Exec("BEGIN EXCLUSIVE; COMMIT;");
        engine->Exec("PRAGMA journal_mode=DELETE;");
        if (const int rc = RefreshJetTextOrder(engine->FDb, "main"); rc != SQLITE_OK) {
            if ((rc & 0xFF) == SQLITE_READONLY)
                throw EOleException(u"The text indexes of '" + FileName +
                                    u"' must be rebuilt once for this version, which needs write access to the file.");
            engine->RaiseError(rc);
        }
        // The catalog comes first because AttachLinks works through the links and saved queries it
        // loads.
        engine->LoadCatalog();
        engine->AttachLinks();
    } catch (const EOleException& e) {
        // RaiseError reports a locked file in the words for an update, which do not suit an
        // opening. The text is compared literally, so it must stay the same as the one in
        // RaiseError.
        if (e.Message() == u"Could not update; currently locked.")
            throw EOleException(u"Could not use '" + FileName + u"'; file already in use.");
        throw;
    }
    return engine;
}

// Replaces the whole model with what the file holds. Pointers obtained from FindTable, FindQuery
// or FindLink are invalid afterwards.
void TJetEngine::LoadCatalog()
{
    FTables.clear();
    FQueries.clear();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(FDb, "SELECT Name, Definition FROM MSysOrvTables ORDER BY Position", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The pointer belongs to the current row, so the definition is parsed before the next
        // step.
        const auto* def = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        FTables.push_back(ParseJetTable(ColumnText(stmt, 0), def ? def : ""));
    }
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(FDb, "SELECT Name, IsView, JetText FROM MSysOrvQueries ORDER BY Position", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        FQueries.push_back({ColumnText(stmt, 0), ColumnText(stmt, 2), sqlite3_column_int(stmt, 1) != 0});
    sqlite3_finalize(stmt);
    FLinks.clear();
    // A database that never had a link has no MSysOrvLinks table. Preparing then fails, stmt is
    // null and the list stays empty.
    if (sqlite3_prepare_v2(FDb, "SELECT Name, DataSource, RemoteTable, ProviderString FROM MSysOrvLinks ORDER BY rowid", -1,
                           &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            FLinks.push_back({ColumnText(stmt, 0), ColumnText(stmt, 1), ColumnText(stmt, 2), ColumnText(stmt, 3)});
    sqlite3_finalize(stmt);
}

// ---- linked tables ----

const TJetLink* TJetEngine::FindLink(WideStringView Name) const
{
    for (const auto& l : FLinks)
        if (JetSameName(l.Name, Name))
            return &l;
    return nullptr;
}

// Each linked file is attached once; each link is a view of this connection
// on the attached table. A file that is missing or refuses the password
// leaves its links without a view.
void TJetEngine::AttachLinks()
{
    // Views go before the databases they read. The results are not looked at, because a view may
    // not exist, as at the first opening or for a file that could not be attached.
    for (const auto& link : FLinks)
        sqlite3_exec(FDb, ("DROP VIEW IF EXISTS temp." + EngineName(link.Name)).c_str(), nullptr, nullptr, nullptr);
    // Schema names follow the position in FAttached, so entry 0 was attached as link1.
    for (std::size_t i = 0; i < FAttached.size(); ++i)
        sqlite3_exec(FDb, ("DETACH DATABASE link" + std::to_string(i + 1)).c_str(), nullptr, nullptr, nullptr);
    FAttached.clear();
    for (const auto& link : FLinks) {
        // Finds the file among those already attached. Two links to one file and a third to
        // another use link1, link1 and link2. A file that fails to attach is not added, so its
        // schema name is free for the next one.
        std::size_t slot = 0;
        while (slot < FAttached.size() && FAttached[slot] != link.DataSource)
            ++slot;
        const std::string schema = "link" + std::to_string(slot + 1);
        if (slot == FAttached.size()) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(Utf16ToUtf8(link.DataSource), ec))
                continue;
            sqlite3_stmt* stmt = nullptr;
            // ATTACH takes an expression for the file name, so the path is bound and quotes in it
            // need no escaping.
            sqlite3_prepare_v2(FDb, ("ATTACH DATABASE ?1 AS " + schema).c_str(), -1, &stmt, nullptr);
            const std::string file = Utf8(link.DataSource);
            sqlite3_bind_text(stmt, 1, file.data(), static_cast<int>(file.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            if (rc != SQLITE_DONE)
                continue;
            FAttached.push_back(link.DataSource);
        }
        // The password is compared for each link, even when its file is attached already, because
        // every link has its own connection string.
        const WideString password = ConnectionStringValue(link.ProviderString, u"PWD");
        sqlite3_stmt* stmt = nullptr;
        std::string stored;
        if (sqlite3_prepare_v2(FDb, ("SELECT Value FROM " + schema + ".MSysOrvSettings WHERE Name = 'PasswordDigest'").c_str(),
                               -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            stored = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        // A linked file made before the current text order has its indexes
        // rebuilt first; one that cannot be written stays without its views.
        if (stored != JetPasswordDigest(password) || RefreshJetTextOrder(FDb, schema) != SQLITE_OK)
            continue;
        // The view bears the link's name, so statements read the remote table as if it were local.
        // As a temporary view it belongs to this connection and is not stored in the file.
        sqlite3_exec(FDb, ("CREATE TEMP VIEW " + EngineName(link.Name) + " AS SELECT * FROM " + schema + "." +
                           EngineName(link.RemoteTable)).c_str(),
                     nullptr, nullptr, nullptr);
    }
    // Comes last, because saved queries may read the views just made.
    CreateConnectionViews();
}

// The name must not belong to a table or a query; a link of the same name is replaced.
void TJetEngine::SaveLink(const TJetLink& Link)
{
    WriteBatchedChanges();
    if (FindTable(Link.Name) || FindQuery(Link.Name))
        throw EOleException(u"Table '" + Link.Name + u"' already exists.");
    Exec("CREATE TABLE IF NOT EXISTS MSysOrvLinks (Name TEXT PRIMARY KEY COLLATE JETTEXT, DataSource TEXT, "
         "RemoteTable TEXT, ProviderString TEXT)");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(FDb, "INSERT OR REPLACE INTO MSysOrvLinks VALUES (?1, ?2, ?3, ?4)", -1, &stmt, nullptr);
    const std::string values[] = {Utf8(Link.Name), Utf8(Link.DataSource), Utf8(Link.RemoteTable), Utf8(Link.ProviderString)};
    for (int i = 0; i < 4; ++i)
        sqlite3_bind_text(stmt, i + 1, values[i].data(), static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        RaiseError(rc);
    // The model is read again and all links are attached anew, since slots and schema names follow
    // from the order of the list.
    LoadCatalog();
    AttachLinks();
}

void TJetEngine::DropLink(WideStringView Name)
{
    WriteBatchedChanges();
    const TJetLink* link = FindLink(Name);
    if (!link)
        throw EOleException(u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(FDb, "DELETE FROM MSysOrvLinks WHERE Name = ?1", -1, &stmt, nullptr);
    // link points into FLinks, which LoadCatalog empties below. The stored spelling of the name is
    // used for the deletion.
    const std::string name = Utf8(link->Name);
    sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    LoadCatalog();
    AttachLinks();
}

// DDL is carried out on the model and counts as no changed rows. Anything else is stepped to its
// end, because SQLite does the work of a statement while it is being stepped.
int TJetEngine::Execute(WideStringView JetSql)
{
    if (ExecuteJetDdl(*this, JetSql))
        return 0;
    TJetStatement statement(*this, JetSql);
    while (statement.Step()) {
    }
    return statement.Changes();
}

// ---- transactions ----

std::vector<TJetKeyViolation> TJetEngine::ForeignKeyViolations()
{
    // The check reports one row for each broken reference: the table, the row's id and the table
    // referred to, which are the three values kept here.
    sqlite3_stmt* stmt = nullptr;
    if (const int rc = sqlite3_prepare_v2(FDb, "PRAGMA foreign_key_check", -1, &stmt, nullptr); rc != SQLITE_OK)
        RaiseError(rc);
    std::vector<TJetKeyViolation> violations;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        violations.push_back({ColumnText(stmt, 0), sqlite3_column_int64(stmt, 1), ColumnText(stmt, 2)});
    sqlite3_finalize(stmt);
    // The loop also ends on an error, and a list cut short must not pass for a complete one.
    if (rc != SQLITE_DONE)
        RaiseError(rc);
    return violations;
}

// Violations listed in Known are let through, so data that was already inconsistent does not block
// a change that adds nothing to it.
void TJetEngine::CheckForeignKeys(const std::vector<TJetKeyViolation>& Known)
{
    for (const TJetKeyViolation& v : ForeignKeyViolations())
        if (std::find(Known.begin(), Known.end(), v) == Known.end())
            throw EOleException(u"Data in table '" + v.Table + u"' violates referential integrity rules with table '" +
                                v.Parent + u"'.");
}

namespace {

// A transaction's changed pages stay in the cache until it ends (up to this
// many KiB): a writer of rows all over a large table, which dirties pages in
// every index, would otherwise write them to the file while it runs (after
// syncing the journal) and read them back for its next rows. Outside a
// transaction the cache keeps the engine's default size, so that a large
// database read once is not held in memory.
constexpr const char* TransactionCacheSize = "PRAGMA cache_size=-65536";
// A negative cache_size counts KiB instead of pages: -65536 is 64 MiB, and -2000 is about 2 MiB,
// SQLite's usual size.
constexpr const char* IdleCacheSize = "PRAGMA cache_size=-2000";

} // namespace

int TJetEngine::BeginTrans()
{
    // A rollback of the new level must not take changes made before it.
    WriteBatchedChanges();
    // Levels are nested savepoints named jet_1, jet_2 and so on; outside a transaction the first
    // one starts it. FTransLevel rises after the statements have succeeded, so a failed savepoint
    // is not counted.
    Exec("SAVEPOINT jet_" + std::to_string(FTransLevel + 1));
    if (FTransLevel == 0)
        Exec(TransactionCacheSize);
    return ++FTransLevel;
}

// Called once the savepoint is gone; the level then names the next savepoint outwards, and 0 means
// that no transaction is open.
void TJetEngine::TransactionEnded()
{
    --FTransLevel;
    // The pages are clean now: the cache lets go of all beyond its usual size.
    if (FTransLevel == 0)
        Exec(IdleCacheSize);
}

void TJetEngine::CommitTrans()
{
    if (FTransLevel == 0)
        throw EOleException(u"You tried to commit or rollback a transaction without first beginning a transaction.");
    // Changes waiting in a batch belong to this level and must be in the file before its savepoint
    // is released.
    WriteBatchedChanges();
    // Releasing jet_1 commits to the file, while releasing an inner level merges its changes into
    // the one around it. If this raises, FTransLevel is unchanged and the caller can still roll
    // back.
    Exec("RELEASE jet_" + std::to_string(FTransLevel));
    TransactionEnded();
}

void TJetEngine::RollbackTrans()
{
    if (FTransLevel == 0)
        throw EOleException(u"You tried to commit or rollback a transaction without first beginning a transaction.");
    // Dropped without being written: BeginTrans wrote whatever was waiting before this level, so
    // what is listed now was made inside it.
    FUnwritten.clear();
    // ROLLBACK TO undoes the changes but leaves the savepoint in place, so it is released as well.
    Exec("ROLLBACK TO jet_" + std::to_string(FTransLevel) + "; RELEASE jet_" + std::to_string(FTransLevel));
    TransactionEnded();
    LoadCatalog(); // schema changes made inside the transaction are gone too
}

// ---- catalog ----

std::vector<WideString> TJetEngine::TableNames() const
{
    std::vector<WideString> names;
    for (const auto& t : FTables)
        names.push_back(t.Name);
    return names;
}

// Gives a pointer into FTables, which is good until the catalog is loaded again or a table is
// added, replaced or removed. Links are not found here.
const TJetTable* TJetEngine::FindTable(WideStringView Name) const
{
    for (const auto& t : FTables)
        if (JetSameName(t.Name, Name))
            return &t;
    return nullptr;
}

// Updates the definition of a known table, whose position stays, or adds a new one behind the
// last: in an empty list the position is 0 + 1 = 1. The caller provides the transaction that keeps
// this row in step with the schema.
void TJetEngine::SaveTableModel(const TJetTable& Table)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(FDb,
                       "INSERT INTO MSysOrvTables (Name, Position, Definition) VALUES (?1, "
                       "(SELECT COALESCE(MAX(Position), 0) + 1 FROM MSysOrvTables), ?2) "
                       "ON CONFLICT(Name) DO UPDATE SET Definition = excluded.Definition, Name = excluded.Name",
                       -1, &stmt, nullptr);
    const std::string name = Utf8(Table.Name), def = SerializeJetTable(Table);
    sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, def.data(), static_cast<int>(def.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        RaiseError(rc);
}

namespace {

// Checks what the model must satisfy before any SQL is built from it: at least one column, no name
// twice, and keys and indexes on columns that exist. It changes nothing.
void CheckTableDefinition(const TJetTable& table, const TJetEngine& engine)
{
    if (table.Columns.empty())
        throw EOleException(u"Table '" + table.Name + u"' has no fields.");
    // Starting j behind i compares each pair once and no column with itself.
    for (std::size_t i = 0; i < table.Columns.size(); ++i)
        for (std::size_t j = i + 1; j < table.Columns.size(); ++j)
            if (JetSameName(table.Columns[i].Name, table.Columns[j].Name))
                throw EOleException(u"Field '" + table.Columns[j].Name + u"' already exists in table '" + table.Name + u"'.");
    auto checkColumns = [&](const std::vector<WideString>& cols) {
        for (const auto& c : cols)
            if (!table.FindColumn(c))
                throw EOleException(u"Field '" + c + u"' doesn't exist in destination table '" + table.Name + u"'.");
    };
    for (const auto& k : table.Keys) {
        checkColumns(k.Columns);
        if (k.Type == jkForeign) {
            // A table that refers to itself is checked against the new definition, because the
            // engine does not know the table yet or still holds its old form.
            const TJetTable* related = JetSameName(k.RelatedTable, table.Name) ? &table : engine.FindTable(k.RelatedTable);
            if (!related)
                throw EOleException(u"The Microsoft Jet database engine cannot find the input table or query '" +
                                    k.RelatedTable + u"'.  Make sure it exists and that its name is spelled correctly.");
            // The referenced columns must be the related table's primary key or a unique key.
            auto same = [](const std::vector<WideString>& a, const std::vector<WideString>& b) {
                if (a.size() != b.size())
                    return false;
                for (std::size_t i = 0; i < a.size(); ++i)
                    if (!JetSameName(a[i], b[i]))
                        return false;
                return true;
            };
            // The columns must match in number and order: a unique key on (a, b) does not serve a
            // reference to (b, a). A unique index will do as well as a key.
            bool unique = false;
            for (const auto& rk : related->Keys)
                unique = unique || ((rk.Type == jkPrimary || rk.Type == jkUnique) && same(rk.Columns, k.RelatedColumns));
            for (const auto& ri : related->Indexes)
                unique = unique || (ri.Unique && same(ri.Columns, k.RelatedColumns));
            if (!unique || k.Columns.size() != k.RelatedColumns.size())
                throw EOleException(u"No unique index found for the referenced field of the primary table.");
        }
    }
    for (const auto& i : table.Indexes)
        checkColumns(i.Columns);
}

} // namespace

// The name must be free among tables, queries and links alike, because all of them share one set
// of names in SQL.
void TJetEngine::CreateTable(const TJetTable& Table)
{
    WriteBatchedChanges();
    if (FindTable(Table.Name) || FindQuery(Table.Name) || FindLink(Table.Name))
        throw EOleException(u"Table '" + Table.Name + u"' already exists.");
    CheckTableDefinition(Table, *this);
    // SQLite refuses BEGIN inside a transaction, so a savepoint stands in for it there. The same
    // choice is made in WriteDeclarations and SaveQuery.
    const bool own = FTransLevel == 0;
    Exec(own ? "BEGIN" : "SAVEPOINT jet_create");
    try {
        Exec(CreateTableSql(Table, Table.Name));
        for (const auto& sql : CreateIndexSql(Table))
            Exec(sql);
        for (const auto& sql : CreateTriggerSql(Table))
            Exec(sql);
        // Written in the same transaction as the schema, so the stored model and the SQLite table
        // appear together or not at all.
        SaveTableModel(Table);
        Exec(own ? "COMMIT" : "RELEASE jet_create");
    } catch (...) {
        // Runs sqlite3_exec directly, because Exec would raise on a failure here and replace the
        // exception that tells what went wrong.
        sqlite3_exec(FDb, own ? "ROLLBACK" : "ROLLBACK TO jet_create; RELEASE jet_create", nullptr, nullptr, nullptr);
        throw;
    }
    // The model in memory follows the commit, so a failed creation leaves it untouched.
    FTables.push_back(Table);
}

// Compares the SQL that each model would produce and runs just the differences. An index whose
// definition changed appears as one to drop and one to create.
void TJetEngine::SyncIndexesAndTriggers(const TJetTable& Old, const TJetTable& New)
{
    // Most declaration changes (a default, a required Yes/No column) leave
    // the rules the triggers check as they were.
    const auto oldTriggers = CreateTriggerSql(Old), newTriggers = CreateTriggerSql(New);
    const bool triggersChange = oldTriggers != newTriggers;
    // Triggers go before the indexes change and come back afterwards, as a whole set; the old
    // model supplies the names to drop.
    if (triggersChange)
        for (const auto& sql : DropTriggerSql(Old))
            Exec(sql);
    const auto oldIndexes = CreateIndexSql(Old), newIndexes = CreateIndexSql(New);
    auto nameOf = [](const std::string& sql) { return sql.substr(0, sql.find(" ON ")); };
    for (const auto& sql : oldIndexes)
        if (std::find(newIndexes.begin(), newIndexes.end(), sql) == newIndexes.end()) {
            // Cuts the name out of the statement: from CREATE UNIQUE INDEX "x" ON "t" the text
            // before " ON " is taken, and then the part from the first quote, which gives "x" with
            // its quotes.
            std::string n = nameOf(sql);
            Exec("DROP INDEX " + n.substr(n.find('"')));
        }
    for (const auto& sql : newIndexes)
        if (std::find(oldIndexes.begin(), oldIndexes.end(), sql) == oldIndexes.end())
            Exec(sql);
    if (triggersChange)
        for (const auto& sql : newTriggers)
            Exec(sql);
}

// Makes a new table, copies the rows, and gives it the old name, for changes that SQLite cannot
// make in place. It starts its own transaction, so it must not be called inside one.
void TJetEngine::RebuildTable(const TJetTable& Old, const TJetTable& New)
{
    // Columns keep their values by name; a column that is new starts with its
    // default.
    std::string columns, values;
    // Builds two parallel lists for INSERT ... SELECT. With ID kept, Price changed from text to
    // Double and a new column Note without a default, the columns are ID, Price, Note and the
    // values ID, CAST(Price AS REAL), NULL.
    for (const auto& c : New.Columns) {
        columns += (columns.empty() ? "" : ", ") + EngineName(c.Name);
        std::string value;
        if (const TJetColumn* oldColumn = Old.FindColumn(c.Name)) {
            value = EngineName(oldColumn->Name);
            // Values are converted when the type differs and copied as they are otherwise.
            if (oldColumn->Type != c.Type) {
                switch (c.Type) {
                case TJetType::Text:
                case TJetType::Memo:
                    value = "CAST(" + value + " AS TEXT)";
                    break;
                case TJetType::Boolean:
                    // The comparison gives 1 or 0, and the minus turns this into -1 or 0, the
                    // values Bind stores. Null stays Null.
                    value = "-(" + value + " <> 0)";
                    break;
                case TJetType::Long:
                case TJetType::Integer:
                case TJetType::Byte:
                    value = "CAST(" + value + " AS INTEGER)";
                    break;
                case TJetType::Binary:
                    break;
                default:
                    value = "CAST(" + value + " AS REAL)";
                }
            }
        } else {
            // As in Jet, rows stored before a column came are not checked
            // against its rules: without a default they hold Null (which no
            // relation checks) until they are written again. A Yes/No column
            // is the exception: Jet has no Null for it, so they hold No.
            const std::string def = EngineDefault(c);
            value = !def.empty() ? def : c.Type == TJetType::Boolean ? "0" : "NULL";
        }
        values += (values.empty() ? "" : ", ") + value;
    }
    // A shorter text column must still hold every value: nothing is cut.
    for (const auto& c : New.Columns) {
        const TJetColumn* oldColumn = Old.FindColumn(c.Name);
        // A column that was Text with the same or a smaller size needs no look at its rows: 50 to
        // 100 is skipped, while 100 to 50 is tested, and a value of 60 characters raises before
        // anything has changed.
        if (c.Type != TJetType::Text || !oldColumn || (oldColumn->Type == TJetType::Text && oldColumn->Size <= c.Size))
            continue;
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT 1 FROM " + EngineName(Old.Name) + " WHERE length(" + EngineName(oldColumn->Name) +
                                ") > " + std::to_string(c.Size) + " LIMIT 1";
        sqlite3_prepare_v2(FDb, sql.c_str(), -1, &stmt, nullptr);
        const bool tooLong = sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
        if (tooLong)
            throw EOleException(u"The field is too small to accept the amount of data you attempted to add.  Try "
                                u"inserting or pasting less data.");
    }
    const WideString temp = New.Name + u"__rebuild";
    // SQLite ignores foreign_keys inside a transaction, so it is set before BEGIN. Switched off,
    // it lets the old table be dropped without touching rows that refer to it. The legacy rename
    // leaves references in other tables, views and triggers as they are, under the table's final
    // name.
    Exec("PRAGMA foreign_keys=OFF; PRAGMA legacy_alter_table=ON;");
    try {
        Exec("BEGIN");
        try {
            Exec(CreateTableSql(New, temp));
            Exec("INSERT INTO " + EngineName(temp) + " (" + columns + ") SELECT " + values + " FROM " + EngineName(Old.Name));
            // Dropping the table also removes its indexes and triggers, which frees their names
            // for the new ones created below.
            Exec("DROP TABLE " + EngineName(Old.Name));
            Exec("ALTER TABLE " + EngineName(temp) + " RENAME TO " + EngineName(New.Name));
            for (const auto& sql : CreateIndexSql(New))
                Exec(sql);
            for (const auto& sql : CreateTriggerSql(New))
                Exec(sql);
            // With foreign keys off nothing has checked the copied rows, so the references are
            // tested here, while a rollback is still possible.
            CheckForeignKeys();
            SaveTableModel(New);
            Exec("COMMIT");
        } catch (...) {
            // The rollback has its own inner handler because it must come before the outer one,
            // whose foreign_keys setting would have no effect in an open transaction.
            sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (...) {
        sqlite3_exec(FDb, "PRAGMA legacy_alter_table=OFF; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr);
        throw;
    }
    Exec("PRAGMA legacy_alter_table=OFF; PRAGMA foreign_keys=ON;");
}

// A default lives only in the table's declaration, never in its rows, so a
// change of defaults alone rewrites the stored declaration in place instead
// of copying the table (the engine's documented procedure for changes that
// leave the stored rows valid). Each new declaration is first checked as the
// declaration of a temporary table, so a default the engine cannot take
// fails here and never reaches the schema. The declarations of all the
// tables are replaced under one schema version, so the engine reads its
// schema again once, not once per table.
void TJetEngine::WriteDeclarations(const std::vector<std::pair<TJetTable, TJetTable>>& Changes)
{
    // Gathered and checked before the transaction starts, so a refused declaration raises with
    // nothing to undo.
    std::vector<std::pair<std::string, std::string>> declarations; // table name, new declaration
    for (const auto& [old, changed] : Changes) {
        // Both texts are built with the old name, so they differ when the declarations do and not
        // because of the name's spelling.
        const std::string oldSql = CreateTableSql(old, old.Name), newSql = CreateTableSql(changed, old.Name);
        if (oldSql == newSql)
            continue;
        // Cutting off this prefix leaves the column list, which is put behind the temporary name.
        // CreateTableSql must therefore begin with exactly these words and the name.
        const std::string prefix = "CREATE TABLE " + EngineName(old.Name);
        CheckDeclaration("CREATE TEMP TABLE " + EngineName(changed.Name + u"__defaults") + newSql.substr(prefix.size()));
        declarations.emplace_back(Utf8(old.Name), newSql);
    }
    const bool own = FTransLevel == 0;
    Exec(own ? "BEGIN" : "SAVEPOINT jet_declarations");
    try {
        if (!declarations.empty()) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(FDb, "PRAGMA schema_version", -1, &stmt, nullptr);
            const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
            sqlite3_finalize(stmt);
            Exec("PRAGMA writable_schema=ON");
            int failure = SQLITE_OK;
            sqlite3_prepare_v2(FDb, "UPDATE sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = ?2", -1, &stmt, nullptr);
            for (const auto& [name, declaration] : declarations) {
                sqlite3_bind_text(stmt, 1, declaration.data(), static_cast<int>(declaration.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(stmt, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
                const int rc = sqlite3_step(stmt);
                // Each update must hit exactly one row of the schema. An update that finds no row
                // still ends in SQLITE_DONE, so it is given an error code of its own and the whole
                // change is undone.
                if (rc != SQLITE_DONE || sqlite3_changes(FDb) != 1) {
                    failure = rc == SQLITE_DONE ? SQLITE_INTERNAL : rc;
                    break;
                }
                sqlite3_reset(stmt);
            }
            sqlite3_finalize(stmt);
            // A raised schema version makes connections read the schema again instead of keeping
            // the one they hold; without it the rewritten declarations would go unnoticed.
            Exec("PRAGMA schema_version=" + std::to_string(version + 1));
            Exec("PRAGMA writable_schema=OFF");
            // Raised after the statement is finalized and writable_schema is off again, not from
            // within the loop.
            if (failure != SQLITE_OK)
                RaiseError(failure);
        }
        // Runs for every pair, including those whose declaration is unchanged, because indexes,
        // triggers or the stored model may still differ.
        for (const auto& [old, changed] : Changes) {
            SyncIndexesAndTriggers(old, changed);
            SaveTableModel(changed);
        }
        Exec(own ? "COMMIT" : "RELEASE jet_declarations");
    } catch (...) {
        // The exception may have come while the schema was writable, so this is switched off
        // before the changes are undone.
        sqlite3_exec(FDb, "PRAGMA writable_schema=OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(FDb, own ? "ROLLBACK" : "ROLLBACK TO jet_declarations; RELEASE jet_declarations", nullptr, nullptr,
                     nullptr);
        throw;
    }
}

// A default the engine cannot take must fail with the statement that gave
// it, also when the declaration is written later: each new default is
// checked in the declaration of a temporary table of its own column.
void TJetEngine::CheckDefaults(const TJetTable& Old, const TJetTable& New)
{
    // Columns are compared by position, so both models must have the same columns in the same
    // order. AlterTable calls this after finding their declarations equal in that respect.
    for (std::size_t i = 0; i < New.Columns.size(); ++i) {
        const TJetColumn& column = New.Columns[i];
        if (column.Default.empty() || column.Default == Old.Columns[i].Default)
            continue;
        CheckDeclaration("CREATE TEMP TABLE " + EngineName(New.Name + u"__default") + " (" + EngineName(column.Name) +
                         " " + JetDeclaredType(column) + " DEFAULT (" + EngineDefault(column) + "))");
    }
}

// The engine checks a declaration (its defaults among the rest) when it
// reads the statement, so preparing it is enough: nothing is created.
void TJetEngine::CheckDeclaration(const std::string& CreateTable)
{
    sqlite3_stmt* stmt = nullptr;
    // After a failed preparation the statement is null, so finalizing it does not disturb the
    // error code read below.
    const int rc = sqlite3_prepare_v2(FDb, CreateTable.c_str(), static_cast<int>(CreateTable.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        RaiseError(sqlite3_extended_errcode(FDb), Utf8ToUtf16(CreateTable));
}

// Takes one of three ways: inside a batch a mere change of declaration is noted for later; outside
// one it is written in place; anything else rebuilds the table. The model in FTables is replaced
// in all three once the step has succeeded.
void TJetEngine::AlterTable(const TJetTable& NewDefinition)
{
    const TJetTable* current = FindTable(NewDefinition.Name);
    if (!current)
        throw EOleException(u"The Microsoft Jet database engine cannot find the input table or query '" +
                            NewDefinition.Name + u"'.  Make sure it exists and that its name is spelled correctly.");
    // A copy, because current points into FTables, whose entry is replaced below and which
    // WriteBatchedChanges reloads when it fails.
    const TJetTable old = *current;
    const bool declarationOnly =
        CreateTableSql(old, old.Name, false) == CreateTableSql(NewDefinition, old.Name, false);
    // The same declaration and indexes name the same columns and keys as
    // before: the definition needs no new check.
    const bool deferred = declarationOnly && FSchemaBatch > 0 && CreateIndexSql(old) == CreateIndexSql(NewDefinition);
    if (!deferred)
        CheckTableDefinition(NewDefinition, *this);
    if (deferred) {
        CheckDefaults(old, NewDefinition);
        // Just the first old form is kept, as it is the one the file holds. If a default changes
        // from 1 to 2 and then to 3 in one batch, FUnwritten keeps the form with 1, FTables has 3,
        // and one write covers both steps.
        const bool listed = std::any_of(FUnwritten.begin(), FUnwritten.end(),
                                        [&](const TJetTable& t) { return JetSameName(t.Name, old.Name); });
        if (!listed)
            FUnwritten.push_back(old);
    } else {
        // Earlier changes go first, since the steps below take old as the form that is in the
        // file.
        WriteBatchedChanges();
        if (declarationOnly) {
            WriteDeclarations({{old, NewDefinition}});
        } else {
            // The rebuild needs a transaction of its own and a foreign_keys setting that SQLite
            // ignores inside an open one.
            if (FTransLevel > 0)
                throw EOleException(u"Cannot change the design of table '" + old.Name + u"' inside a transaction.");
            RebuildTable(old, NewDefinition);
        }
    }
    for (auto& t : FTables)
        if (JetSameName(t.Name, NewDefinition.Name))
            t = NewDefinition;
}

// Batches may be nested: the count rises here, and the changes are written when the outermost
// batch ends.
void TJetEngine::BeginSchemaBatch() { ++FSchemaBatch; }

void TJetEngine::EndSchemaBatch()
{
    // An end without a beginning leaves the count at zero and writes nothing.
    if (FSchemaBatch > 0 && --FSchemaBatch == 0)
        WriteBatchedChanges();
}

void TJetEngine::WriteBatchedChanges()
{
    if (FUnwritten.empty())
        return;
    std::vector<std::pair<TJetTable, TJetTable>> changes;
    // Pairs the form in the file with the latest model. The table is still in FTables, because
    // DropTable writes all waiting changes before it removes one.
    for (const TJetTable& fileForm : FUnwritten)
        changes.emplace_back(fileForm, *FindTable(fileForm.Name));
    // Emptied before the attempt, so changes that fail are given up and not tried again by the
    // next statement.
    FUnwritten.clear();
    try {
        WriteDeclarations(changes);
    } catch (...) {
        // The models go back to what the file holds.
        LoadCatalog();
        throw;
    }
}

void TJetEngine::DropTable(WideStringView Name)
{
    WriteBatchedChanges();
    const TJetTable* table = FindTable(Name);
    if (!table)
        throw EOleException(u"Table '" + WideString(Name) + u"' does not exist.");
    // A table's reference to itself does not stand in the way; one from another table does.
    for (const auto& other : FTables)
        if (!JetSameName(other.Name, Name))
            for (const auto& k : other.Keys)
                if (k.Type == jkForeign && JetSameName(k.RelatedTable, Name))
                    throw EOleException(u"Cannot delete a table that takes part in one or more relationships.");
    const std::string name = Utf8(table->Name);
    Exec("DROP TABLE " + EngineName(table->Name));
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(FDb, "DELETE FROM MSysOrvTables WHERE Name = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    // Comes last, because table points into FTables and is used up to here.
    std::erase_if(FTables, [&](const TJetTable& t) { return JetSameName(t.Name, Name); });
}

// ---- saved queries ----

std::vector<TJetQueryDef> TJetEngine::Queries() const { return FQueries; }

const TJetQueryDef* TJetEngine::FindQuery(WideStringView Name) const
{
    for (const auto& q : FQueries)
        if (JetSameName(q.Name, Name))
            return &q;
    return nullptr;
}

// A select query becomes a view that others can read from; any other query is kept as text alone.
// Saving under the name of an existing query replaces it.
void TJetEngine::SaveQuery(const WideString& Name, const WideString& JetText)
{
    WriteBatchedChanges();
    if (FindTable(Name))
        throw EOleException(u"Object '" + Name + u"' already exists.");
    std::vector<TJetToken> tokens = JetTokenize(JetText);
    bool isView = false;
    // The first token that is neither space nor an opening parenthesis decides, so "(SELECT ..."
    // counts as a select query.
    for (const auto& t : tokens)
        if (t.Kind != TJetTokenKind::Space && !(t.Kind == TJetTokenKind::Symbol && t.Source == u"(")) {
            isView = IsJetWord(t, "SELECT");
            break;
        }
    // Translated before the transaction begins, so a syntax error raises with nothing to undo.
    const std::string translated = isView ? TranslateJetSql(JetText, TableLookup()) : std::string();
    const bool own = FTransLevel == 0;
    Exec(own ? "BEGIN" : "SAVEPOINT jet_query");
    try {
        const TJetQueryDef* existing = FindQuery(Name);
        // The old view has to go even when the new text is no select query, or the view would
        // outlive it. existing is not used after LoadCatalog, which replaces the list.
        if (existing && existing->IsView)
            Exec("DROP VIEW " + EngineName(existing->Name));
        if (isView)
            CreateQueryView(Name, translated);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(FDb,
                           "INSERT INTO MSysOrvQueries (Name, Position, IsView, JetText) VALUES (?1, "
                           "(SELECT COALESCE(MAX(Position), 0) + 1 FROM MSysOrvQueries), ?2, ?3) "
                           "ON CONFLICT(Name) DO UPDATE SET IsView = excluded.IsView, JetText = excluded.JetText",
                           -1, &stmt, nullptr);
        const std::string name = Utf8(Name), text = Utf8(JetText);
        sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, isView ? 1 : 0);
        sqlite3_bind_text(stmt, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            RaiseError(rc);
        Exec(own ? "COMMIT" : "RELEASE jet_query");
    } catch (...) {
        sqlite3_exec(FDb, own ? "ROLLBACK" : "ROLLBACK TO jet_query; RELEASE jet_query", nullptr, nullptr, nullptr);
        throw;
    }
    LoadCatalog();
}

namespace {

// Preparing a SELECT makes SQLite resolve every table and column behind the view, so this tells
// whether it can be read without fetching a row.
bool CanRead(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

} // namespace

// A saved select query is a view in the file, which every connection to it
// sees. A view in the file cannot read what belongs to one connection (a
// linked table is a view of the connection on another file), so a query
// that reads one is a view of the connection instead, made again at every
// opening (CreateConnectionViews).
void TJetEngine::CreateQueryView(const WideString& Name, const std::string& Translated)
{
    // SQLite accepts a view whose tables do not exist and complains when it is read. So the view
    // is made in the file and tried, then made for the connection and tried, and goes back into
    // the file if neither can be read.
    Exec("CREATE VIEW " + EngineName(Name) + " AS " + Translated);
    if (CanRead(FDb, "SELECT * FROM main." + EngineName(Name)))
        return;
    Exec("DROP VIEW main." + EngineName(Name));
    Exec("CREATE TEMP VIEW " + EngineName(Name) + " AS " + Translated);
    if (CanRead(FDb, "SELECT * FROM temp." + EngineName(Name)))
        return;
    // Reading nothing that exists yet: kept in the file, as any view.
    Exec("DROP VIEW temp." + EngineName(Name));
    Exec("CREATE VIEW " + EngineName(Name) + " AS " + Translated);
}

void TJetEngine::CreateConnectionViews()
{
    for (const auto& q : FQueries) {
        if (!q.IsView)
            continue;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(FDb, "SELECT 1 FROM main.sqlite_schema WHERE type = 'view' AND name = ?1 COLLATE NOCASE", -1, &stmt,
                           nullptr);
        const std::string name = Utf8(q.Name);
        sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        // Queries whose view is in the file need nothing more; the rest are those CreateQueryView
        // made for one connection.
        const bool inFile = sqlite3_step(stmt) == SQLITE_ROW;
        sqlite3_finalize(stmt);
        if (inFile)
            continue;
        try {
            // AttachLinks comes here again whenever the links change, so a view may be there
            // already. The result is not looked at: one query that cannot be made must not stop
            // the opening.
            sqlite3_exec(FDb, ("CREATE TEMP VIEW IF NOT EXISTS " + EngineName(q.Name) + " AS " +
                               TranslateJetSql(q.JetText, TableLookup())).c_str(),
                         nullptr, nullptr, nullptr);
        } catch (const EJetSyntaxError&) {
            // A query this engine refuses stays saved; running it says why.
        }
    }
}

void TJetEngine::DeleteQuery(WideStringView Name)
{
    WriteBatchedChanges();
    const TJetQueryDef* q = FindQuery(Name);
    if (!q)
        throw EOleException(u"Item not found in this collection.");
    // Just select queries have a view to drop; q stays valid until LoadCatalog replaces the list.
    if (q->IsView)
        Exec("DROP VIEW " + EngineName(q->Name));
    sqlite3_stmt* stmt = nullptr;
    const std::string name = Utf8(q->Name);
    sqlite3_prepare_v2(FDb, "DELETE FROM MSysOrvQueries WHERE Name = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    LoadCatalog();
}

// ---- errors ----

void TJetEngine::RaiseError(int Code, WideStringView Context) const
{
    // Read first, before another call on this connection can replace the message. Every path below
    // ends in a throw, which callers such as Step rely on.
    const std::string message = FDb ? sqlite3_errmsg(FDb) : "";
    // The low byte is the general code: SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xFF is 19,
    // SQLITE_CONSTRAINT.
    const int primary = Code & 0xFF;
    // Restricting foreign keys fail as the engine's own triggers.
    const bool foreignKey = Code == SQLITE_CONSTRAINT_FOREIGNKEY || message == "FOREIGN KEY constraint failed";
    // SQLite's own constraint messages contain "constraint failed". One without these words comes
    // from a trigger that supplies its own text, which is passed on as it is.
    if (!foreignKey && (Code == SQLITE_CONSTRAINT_TRIGGER ||
                        (primary == SQLITE_CONSTRAINT && message.find("constraint failed") == std::string::npos)))
        RaiseJetError(message);
    if (Code == SQLITE_CONSTRAINT_UNIQUE || Code == SQLITE_CONSTRAINT_PRIMARYKEY)
        throw EOleException(
            u"The changes you requested to the table were not successful because they would create duplicate values in "
            u"the index, primary key, or relationship.  Change the data in the field or fields that contain duplicate "
            u"data, remove the index, or redefine the index to permit duplicate entries and try again.");
    if (foreignKey) {
        WideString verb, table;
        StatementTarget(Context, verb, table);
        WideString related;
        // On a delete the obstacle is a table that refers to the target. The first one whose key
        // does not cascade is named, because SQLite does not say which key failed.
        if (verb == u"DELETE") {
            for (const auto& other : FTables)
                for (const auto& k : other.Keys)
                    if (related.empty() && k.Type == jkForeign && JetSameName(k.RelatedTable, table) && k.DeleteRule != jrCascade)
                        related = other.Name;
            throw EOleException(u"The record cannot be deleted or changed because table '" + related + u"' includes related records.");
        }
        // Otherwise the changed table itself lacks a related record, and the table of its first
        // foreign key is named. If the statement's table is unknown, the name stays empty.
        if (const TJetTable* t = FindTable(table))
            for (const auto& k : t->Keys)
                if (related.empty() && k.Type == jkForeign)
                    related = k.RelatedTable;
        throw EOleException(u"You cannot add or change a record because a related record is required in table '" + related + u"'.");
    }
    // Open compares this text literally to give a locked file its own message.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw EOleException(u"Could not update; currently locked.");
    // The prefix has 15 characters, so substr(15) leaves the table's name.
    if (message.rfind("no such table: ", 0) == 0)
        throw EOleException(u"The Microsoft Jet database engine cannot find the input table or query '" +
                            Utf8ToUtf16(message.substr(15)) + u"'.  Make sure it exists and that its name is spelled correctly.");
    // Jet takes a name it does not know for a parameter, so an unknown column is reported as a
    // missing value.
    if (message.rfind("no such column: ", 0) == 0)
        throw EOleException(u"No value given for one or more required parameters.");
    RaiseJetError(message);
}
