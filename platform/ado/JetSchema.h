// The Jet view of a database's tables: columns with their Jet types and
// attributes, keys, indexes and relations, as the catalog and the schema
// rowsets show them, and their physical form in the engine.
//
// Invariants: a table's model is stored in the metadata table MSysOrvTables
// and always matches the engine's table, its indexes and its triggers; Jet
// names of indexes and keys are per table, so their physical names are
// "table.name"; required columns, zero-length and length rules are checked by
// triggers that raise the Jet engine's texts, so a schema change never
// re-checks rows that were stored before it (as Jet does); Booleans are
// stored as -1 and 0 whatever a statement computes, and a Null written to a
// Boolean is stored as 0 (a Jet Yes/No column never holds Null).
#pragma once

#include "SysTypes.h"

#include <optional>
#include <string>
#include <vector>

// The column types of Jet 4.0 with the ADO type numbers the catalog uses.
enum class TJetType {
    Text = 202,     // adVarWChar, TEXT(n)
    Memo = 203,     // adLongVarWChar, MEMO
    Long = 3,       // adInteger
    Integer = 2,    // adSmallInt
    Byte = 17,      // adUnsignedTinyInt
    Boolean = 11,   // adBoolean, Yes/No
    Currency = 6,   // adCurrency
    Double = 5,     // adDouble
    DateTime = 7,   // adDate
    Binary = 205,   // adLongVarBinary
};

struct TJetColumn {
    WideString Name;
    TJetType Type = TJetType::Text;
    int Size = 255;               // characters, for Text
    bool Nullable = true;
    bool AllowZeroLength = false; // for Text and Memo
    WideString Default;           // the Jet default expression, empty for none
    bool AutoIncrement = false;
};

inline constexpr int jkPrimary = 1;
inline constexpr int jkForeign = 2;
inline constexpr int jkUnique = 3;
inline constexpr int jrNone = 0;
inline constexpr int jrCascade = 1;

struct TJetKey {
    WideString Name;
    int Type = jkPrimary;
    std::vector<WideString> Columns;
    WideString RelatedTable;            // foreign keys
    std::vector<WideString> RelatedColumns;
    int DeleteRule = jrNone;
    int UpdateRule = jrNone;
};

struct TJetIndex {
    WideString Name;
    std::vector<WideString> Columns;
    std::vector<bool> Descending; // per column
    bool Unique = false;
    bool NullsDisallowed = false; // rows with a null in the key are refused
};

struct TJetTable {
    WideString Name;
    std::vector<TJetColumn> Columns;
    std::vector<TJetKey> Keys;
    std::vector<TJetIndex> Indexes;

    TJetColumn* FindColumn(WideStringView Name);
    const TJetColumn* FindColumn(WideStringView Name) const;
    TJetKey* FindKey(WideStringView Name);
    const TJetKey* FindKey(WideStringView Name) const;
    TJetIndex* FindIndex(WideStringView Name);
    const TJetIndex* FindIndex(WideStringView Name) const;
    const TJetKey* PrimaryKey() const;
};

// The type of a Jet type name as DDL writes it (TEXT, VARCHAR, MEMO, LONG,
// SHORT, BYTE, BIT, LOGICAL, YESNO, CURRENCY, MONEY, DOUBLE, DATETIME, ...).
std::optional<TJetType> JetTypeFromName(WideStringView Name);
// The declared type written into the engine's DDL; it gives the right storage
// affinity and names the Jet type for JetTypeFromDeclared.
std::string JetDeclaredType(const TJetColumn& Column);
// The Jet type of an engine column's declared type (empty: none known).
std::optional<TJetType> JetTypeFromDeclared(std::string_view Declared, int* Size = nullptr);

// Names compare without regard to case.
bool JetSameName(WideStringView A, WideStringView B);
// A name quoted for the engine.
std::string EngineName(WideStringView Name);
// The physical name of a table's index or unique key.
std::string PhysicalIndexName(const TJetTable& Table, const TJetIndex& Index);

// The engine's DDL for the table (CREATE TABLE under the given name);
// without defaults, what changes of defaults leave as it is.
std::string CreateTableSql(const TJetTable& Table, WideStringView PhysicalName, bool WithDefaults = true);
// CREATE INDEX statements for the table's indexes and unique keys.
std::vector<std::string> CreateIndexSql(const TJetTable& Table);
std::string CreateIndexSql(const TJetTable& Table, const TJetIndex& Index);
// The triggers that keep the Jet rules (required, zero length, length, index
// nulls, Booleans as -1).
std::vector<std::string> CreateTriggerSql(const TJetTable& Table);
std::vector<std::string> DropTriggerSql(const TJetTable& Table);

// The engine's default expression for a Jet default, or empty.
std::string EngineDefault(const TJetColumn& Column);

// The model as one text (MSysOrvTables.Definition) and back.
std::string SerializeJetTable(const TJetTable& Table);
TJetTable ParseJetTable(WideStringView Name, std::string_view Text);
