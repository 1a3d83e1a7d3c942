// The catalog (ADOX) over the Jet engine stand-in: tables with their columns,
// keys and indexes, linked tables, and the saved queries as views and
// procedures.
//
// A table object is either new (built up, then appended to the catalog) or
// bound to a table of the catalog; every change to a bound table, its columns
// or its properties is carried out at once (see TJetEngine::AlterTable).
//
// Column properties: "Nullable", "Jet OLEDB:Allow Zero Length",
// "AutoIncrement", "Default" (the Jet default expression). Table properties
// of links: "Jet OLEDB:Create Link", "Jet OLEDB:Link Datasource",
// "Jet OLEDB:Remote Table Name", "Jet OLEDB:Link Provider String".
#pragma once

#include "JetEngine.h"

#include <memory>

class TAdoxTable;

// ADOX's key, rule, index-nulls and sort-order numbers.
inline constexpr int adKeyPrimary = 1;
inline constexpr int adKeyForeign = 2;
inline constexpr int adKeyUnique = 3;
inline constexpr int adRINone = 0;
inline constexpr int adRICascade = 1;
inline constexpr int adIndexNullsAllow = 0;
inline constexpr int adIndexNullsDisallow = 1;
inline constexpr int adSortAscending = 1;
inline constexpr int adSortDescending = 2;

class TAdoxColumn {
public:
    TAdoxColumn(WideString Name, TJetType Type, int DefinedSize = 0);
    const WideString& Name() const { return FColumn.Name; }
    TJetType Type() const { return FColumn.Type; }
    int DefinedSize() const { return FColumn.Size; }
    void SetProperty(WideStringView Name, const Variant& Value);
    Variant Property(WideStringView Name) const;

private:
    friend class TAdoxTable;
    friend class TAdoxCatalog;
    TJetColumn FColumn;
    TAdoxTable* FTable = nullptr; // set once appended
};

struct TAdoxKey {
    WideString Name;
    int Type = adKeyPrimary;
    std::vector<WideString> Columns;
    WideString RelatedTable;
    std::vector<WideString> RelatedColumns;
    int DeleteRule = adRINone;
    int UpdateRule = adRINone;
};

struct TAdoxIndex {
    WideString Name;
    std::vector<WideString> Columns;
    std::vector<int> SortOrders; // per column, as far as given
    bool Unique = false;
    bool PrimaryKey = false;
    int IndexNulls = adIndexNullsAllow;
};

class TAdoxCatalog;

class TAdoxTable {
public:
    explicit TAdoxTable(WideString Name);
    const WideString& Name() const { return FModel.Name; }
    bool IsBound() const { return FCatalog != nullptr; }

    // The column becomes the table's; the returned column stays bound to it.
    TAdoxColumn& AppendColumn(const TAdoxColumn& Column);
    TAdoxColumn* Column(WideStringView Name);
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    TAdoxColumn& Column(int Index) { return *FColumns.at(static_cast<std::size_t>(Index)); }
    void DeleteColumn(WideStringView Name);
    void AppendKey(const TAdoxKey& Key);
    void DeleteKey(WideStringView Name);
    void AppendIndex(const TAdoxIndex& Index);
    void DeleteIndex(WideStringView Name);
    // Gives the named columns these positions (0-based), the others after them.
    void SetColumnOrder(const std::vector<WideString>& Names);

    void SetProperty(WideStringView Name, const Variant& Value);
    Variant Property(WideStringView Name) const;
    bool IsLink() const { return FIsLink; }

    const TJetTable& Model() const { return FModel; }

private:
    friend class TAdoxCatalog;
    friend class TAdoxColumn;
    void Changed();
    void Rebind();

    TJetTable FModel;
    std::vector<std::unique_ptr<TAdoxColumn>> FColumns;
    TAdoxCatalog* FCatalog = nullptr;
    bool FIsLink = false;
    TJetLink FLink;
};

class TAdoxCatalog {
public:
    // Creates a new, empty database from a Jet connection string (its Data
    // Source and Database Password).
    static void Create(const WideString& ConnectionString);

    explicit TAdoxCatalog(std::shared_ptr<TJetEngine> ActiveConnection);
    ~TAdoxCatalog();
    const std::shared_ptr<TJetEngine>& Engine() const { return FEngine; }

    // User tables and links, in creation order.
    std::vector<WideString> TableNames() const;
    int TableCount() const { return static_cast<int>(TableNames().size()); }
    // The bound table; "Item cannot be found in the collection..." when none.
    TAdoxTable& Table(WideStringView Name);
    void AppendTable(TAdoxTable& Table);
    void DeleteTable(WideStringView Name);

    // Saved queries: views are select queries, procedures the others.
    std::vector<WideString> ViewNames() const;
    std::vector<WideString> ProcedureNames() const;
    WideString CommandText(WideStringView QueryName) const;
    void SetCommandText(WideStringView QueryName, const WideString& JetText);
    void AppendQuery(const WideString& Name, const WideString& JetText);
    void DeleteQuery(WideStringView Name);

private:
    friend class TAdoxTable;
    std::shared_ptr<TJetEngine> FEngine;
    std::vector<std::unique_ptr<TAdoxTable>> FBound;
};
