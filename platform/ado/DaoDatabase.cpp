/*
 * Maps DAO's calls for saved queries and field positions onto a shared Jet engine. Lookups read
 * the engine's model directly and raise DAO's own error numbers when a name is missing, while
 * changes go back through the engine's SaveQuery and AlterTable. Close drops the engine, so the
 * other calls have to come before it.
 */
#include "DaoDatabase.h"

#include "AdoConnectionString.h"

#include <algorithm>

namespace {

const TJetTable& CheckTable(const TJetEngine& engine, WideStringView name)
{
    const TJetTable* table = engine.FindTable(name);
    if (!table)
        throw EOleException(u"Item not found in this collection.", u"DAO.TableDefs", 3265);
    return *table;
}

} // namespace

std::unique_ptr<TDaoDatabase> TDaoDatabase::OpenDatabase(const WideString& Name, bool Exclusive, bool ReadOnly,
                                                         const WideString& Connect)
{
    (void)ReadOnly;
    return std::make_unique<TDaoDatabase>(TJetEngine::Open(Name, ConnectionStringValue(Connect, u"pwd"), Exclusive));
}

void TDaoDatabase::CreateQueryDef(const WideString& Name, const WideString& Sql)
{
    // Queries and tables share one set of names, since a statement can select from either by name
    // alone.
    if (FEngine->FindQuery(Name) || FEngine->FindTable(Name))
        throw EOleException(u"Object '" + Name + u"' already exists.", u"DAO.Database", 3012);
    FEngine->SaveQuery(Name, Sql);
}

std::vector<WideString> TDaoDatabase::QueryDefNames() const
{
    std::vector<WideString> names;
    for (const auto& q : FEngine->Queries())
        names.push_back(q.Name);
    return names;
}

WideString TDaoDatabase::QueryDefSql(WideStringView Name) const
{
    const TJetQueryDef* q = FEngine->FindQuery(Name);
    if (!q)
        throw EOleException(u"Item not found in this collection.", u"DAO.QueryDefs", 3265);
    return q->JetText;
}

int TDaoDatabase::OrdinalPosition(WideStringView Table, WideStringView Field) const
{
    const TJetTable& table = CheckTable(*FEngine, Table);
    for (std::size_t i = 0; i < table.Columns.size(); ++i)
        if (JetSameName(table.Columns[i].Name, Field))
            return static_cast<int>(i);
    throw EOleException(u"Item not found in this collection.", u"DAO.Fields", 3265);
}

void TDaoDatabase::SetOrdinalPositions(WideStringView Table, const std::vector<std::pair<WideString, int>>& Positions)
{
    // Works on a copy, so the engine's own model stays untouched until AlterTable accepts the new
    // order.
    TJetTable table = CheckTable(*FEngine, Table);
    std::vector<std::pair<int, std::size_t>> keys; // (position, current index)
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        int position = static_cast<int>(i);
        // A position is a sort key, not a slot. Columns not named use their current index, names
        // that match no column are ignored, and the last entry wins if a name is given twice.
        for (const auto& [name, pos] : Positions)
            if (JetSameName(name, table.Columns[i].Name))
                position = pos;
        keys.push_back({position, i});
    }
    // The sort must be stable, so that columns with equal positions keep their order. For columns
    // A, B, C with C set to 0 and A to 1, the keys are A 1, B 1, C 0, which gives C, A, B.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TJetColumn> ordered;
    for (const auto& k : keys)
        ordered.push_back(table.Columns[k.second]);
    table.Columns = std::move(ordered);
    FEngine->AlterTable(table);
}
