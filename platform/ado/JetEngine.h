// The Jet database engine stand-in: one open database file, with the Jet
// dialect translated, the Jet functions registered, the catalog model kept and
// errors raised with the Jet engine's texts.
//
// Invariants: foreign keys are enforced on every connection; the journal is
// a plain rollback file beside the database (one file to copy when closed);
// a database made by this engine holds the metadata tables MSysOrvTables,
// MSysOrvQueries and MSysOrvSettings; the catalog model of every table
// matches the physical table (see JetSchema.h), except for the declaration
// changes of an open schema batch, which are written before anything else
// reads or writes the file; a structural change that the
// engine cannot make in place rebuilds the table in one transaction and
// checks the foreign keys before it commits, so a failure leaves the old table.
#pragma once

#include "AdoErrors.h"
#include "JetSchema.h"
#include "JetSql.h"
#include "Variants.h"

#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class TJetEngine;

// What a result column is: its Jet type (from the column's declaration, or
// from its first value for an expression) and the table column behind it.
struct TJetFieldInfo {
    WideString Name;
    TJetType Type = TJetType::Text;
    int Size = 255;
    WideString BaseTable;  // empty for an expression
    WideString BaseColumn;
    bool Nullable = true;
    bool HasDefault = false;
};

// A column of the statement's current row as the engine holds it, valid
// until the next Step or Reset: what Value gives, without making a Variant.
// VType is the Variant type Value would have; Int holds Booleans (0 or 1),
// integers and currency (in ten-thousandths), Double holds doubles and dates,
// Bytes a text (varOleStr, in UTF-8) or a binary value (varString).
struct TJetCell {
    Word VType = varNull;
    Int64 Int = 0;
    double Double = 0;
    std::string_view Bytes;
};

// A text cell's UTF-8 bytes as the UTF-16 text, and as the Variant, that
// Value gives for it. The text is written into Text, whose storage a reader
// of many cells reuses.
void AssignJetCellText(WideString& Text, std::string_view Utf8);
Variant JetCellTextVariant(std::string_view Utf8);

// One prepared statement. Values are read as Variants of the column's Jet
// type: Booleans as bool, dates as dates, currency as Currency (rounded to
// ten-thousandths), texts as UTF-16, binary as byte text.
class TJetStatement {
public:
    TJetStatement(TJetEngine& Engine, WideStringView JetSql);
    ~TJetStatement();
    TJetStatement(const TJetStatement&) = delete;
    TJetStatement& operator=(const TJetStatement&) = delete;

    // Binds a value to the 1-based parameter (the engine's ? placeholders).
    void Bind(int Index, const Variant& Value);
    // Moves to the next row; false at the end.
    bool Step();
    void Reset();
    int ColumnCount() const;
    // Field descriptions; types of expressions are known after the first Step.
    const std::vector<TJetFieldInfo>& Fields() const { return FFields; }
    Variant Value(int Column) const;
    TJetCell Cell(int Column) const;
    // The first Count columns' cells at once, into Out.
    void Cells(TJetCell* Out, int Count) const;
    // Rows changed by the last data-changing run.
    int Changes() const;

private:
    TJetEngine& FEngine;
    sqlite3_stmt* FStmt = nullptr;
    std::vector<TJetFieldInfo> FFields;
    std::vector<bool> FTypeKnown;
    int FTypesUnknown = 0; // columns whose type a row has still to show
    WideString FSql;
};

// A row whose foreign key finds no parent: its table, row and the parent table.
struct TJetKeyViolation {
    WideString Table;
    Int64 Row = 0;
    WideString Parent;
    bool operator==(const TJetKeyViolation&) const = default;
};

// A linked table: a table of another Jet file, reached under a local name.
struct TJetLink {
    WideString Name;
    WideString DataSource;     // the other file
    WideString RemoteTable;    // the table's name there
    WideString ProviderString; // "MS Access;PWD=..." when that file has a password
};

struct TJetQueryDef {
    WideString Name;
    WideString JetText;
    bool IsView = true; // a select query; otherwise an action query (a procedure)
};

class TJetEngine {
public:
    // Opens an existing file. Raises "Could not find file '%s'." when it is
    // missing, "Not a valid password." when the password does not match the
    // one the file was made with, "Could not use '%s'; file already in use."
    // when another connection holds it exclusively.
    static std::shared_ptr<TJetEngine> Open(const WideString& FileName, const WideString& Password, bool Exclusive);
    // Makes a new, empty database; an existing file raises "Database already exists.".
    static void Create(const WideString& FileName, const WideString& Password);
    ~TJetEngine();

    const WideString& FileName() const { return FFileName; }
    sqlite3* Handle() const { return FDb; }

    // Runs one Jet statement (query, data change or DDL); the rows changed.
    int Execute(WideStringView JetSql);

    // Transactions nest, as Jet's do; the level after the call.
    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int TransactionLevel() const { return FTransLevel; }
    // Every row whose foreign key finds no parent.
    std::vector<TJetKeyViolation> ForeignKeyViolations();
    // Raises "Data in table '%s' violates referential integrity rules with
    // table '%s'." for the first such row that is not one of Known.
    void CheckForeignKeys(const std::vector<TJetKeyViolation>& Known = {});

    // ---- catalog ----
    std::vector<WideString> TableNames() const; // user tables in creation order
    const TJetTable* FindTable(WideStringView Name) const;
    // FindTable for the statement translator.
    TJetTableLookup TableLookup() const
    {
        return [this](WideStringView Name) { return FindTable(Name); };
    }
    void CreateTable(const TJetTable& Table);
    // Replaces a table's definition; columns keep their values by name, new
    // ones start with their default (or Null: stored rows are not checked
    // against rules that came after them).
    void AlterTable(const TJetTable& NewDefinition);
    void DropTable(WideStringView Name);

    // ---- batches of declaration changes ----
    // Between BeginSchemaBatch and EndSchemaBatch a change that touches only
    // a table's declaration (column defaults, required or zero-length rules)
    // is checked at once and taken into the catalog model, but written to the
    // file once per table: when the outermost batch ends, at a BeginTrans or
    // CommitTrans, and before anything else reaches the file (a statement or
    // another kind of change). A rollback drops unwritten changes with the
    // rest of its transaction. Batches nest.
    void BeginSchemaBatch();
    void EndSchemaBatch();
    // Writes the batched changes now; nothing when there are none.
    void WriteBatchedChanges();

    // ---- linked tables ----
    std::vector<TJetLink> Links() const { return FLinks; }
    const TJetLink* FindLink(WideStringView Name) const;
    // Creates or re-points a link; the other file is reached when it exists
    // (a link to a missing file names no table until it is there).
    void SaveLink(const TJetLink& Link);
    void DropLink(WideStringView Name);

    // ---- saved queries ----
    std::vector<TJetQueryDef> Queries() const;
    const TJetQueryDef* FindQuery(WideStringView Name) const;
    // Creates or replaces a saved query; a select query gets a view.
    void SaveQuery(const WideString& Name, const WideString& JetText);
    void DeleteQuery(WideStringView Name);

    // Raises the engine's error for a failed call, in Jet's words. Context is
    // the statement that failed (for the table names of key violations).
    [[noreturn]] void RaiseError(int Code, WideStringView Context = {}) const;
    // Runs engine SQL that is known to be right (schema and metadata work).
    void Exec(const std::string& Sql);

private:
    TJetEngine() = default;
    void LoadCatalog();
    void SaveTableModel(const TJetTable& Table);
    void RebuildTable(const TJetTable& Old, const TJetTable& New);
    void WriteDeclarations(const std::vector<std::pair<TJetTable, TJetTable>>& Changes);
    void SyncIndexesAndTriggers(const TJetTable& Old, const TJetTable& New);
    void CheckDefaults(const TJetTable& Old, const TJetTable& New);
    void CheckDeclaration(const std::string& CreateTable);
    void AttachLinks();
    void CreateQueryView(const WideString& Name, const std::string& Translated);
    void CreateConnectionViews();
    void TransactionEnded();

    sqlite3* FDb = nullptr;
    WideString FFileName;
    int FTransLevel = 0;
    std::vector<TJetTable> FTables;
    std::vector<TJetQueryDef> FQueries;
    std::vector<TJetLink> FLinks;
    int FSchemaBatch = 0;
    std::vector<TJetTable> FUnwritten; // as the file has them, the tables with batched changes
    std::vector<WideString> FAttached; // files attached for links, in schema order link1, link2...
};
