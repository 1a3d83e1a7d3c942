/*
 * Helpers through which upgrade steps run SQL and change table designs on a connection.
 * Parameterised reads and writes each prepare one statement on the connection's engine, bind the
 * values and step it, while fixed statement lists go through the connection's own Execute. Design
 * additions are first collected on an unbound table and then merged into a copy of the engine's
 * model of the real one.
 */
#include "UpgradeSql.h"

#include "AdoxCatalog.h"
#include "AdoxUtils.h"
#include "JetEngine.h"
#include "OrvClasses.h"
#include "ZelConnection.h"

std::vector<TUpgradeRow> UpgradeRows(TOrvZelConnection* Connection, const WideString& JetSql,
                                     const std::vector<Variant>& Values)
{
    std::vector<TUpgradeRow> rows;
    TJetStatement statement(*Connection->CheckEngine(), JetSql);
    // Parameter positions count from 1 and the vector from 0, so Values[0] goes to position 1.
    for (std::size_t i = 0; i < Values.size(); ++i)
        statement.Bind(static_cast<int>(i) + 1, Values[i]);
    while (statement.Step()) {
        TUpgradeRow row;
        for (int i = 0; i < statement.ColumnCount(); ++i)
            row.push_back(statement.Value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

int UpgradeExec(TOrvZelConnection* Connection, const WideString& JetSql, const std::vector<Variant>& Values)
{
    TJetStatement statement(*Connection->CheckEngine(), JetSql);
    for (std::size_t i = 0; i < Values.size(); ++i)
        statement.Bind(static_cast<int>(i) + 1, Values[i]);
    // One step runs the statement; a row it might return is dropped.
    statement.Step();
    return statement.Changes();
}

void UpgradeSql(TOrvZelConnection* Connection, std::initializer_list<const char16_t*> Statements)
{
    for (const char16_t* sql : Statements)
        Connection->Execute(sql);
}

// at() throws for a column the row does not have. A negative Column turns into a huge index and
// throws as well.
WideString RowText(const TUpgradeRow& Row, int Column) { return VarToWideStr(Row.at(static_cast<std::size_t>(Column))); }

void TableColumnGroup(TOrvZelConnection* Connection, const WideString& Table,
                      const std::function<void(TAdoxTable& Additions)>& AddColumns)
{
    // Stands before the try, so an error raised here leaves the queue as it was found.
    VerifyNoCommands();
    try {
        TAdoxTable additions(Table);
        AddColumns(additions);
        const auto& engine = Connection->CheckEngine();
        const TJetTable* current = engine->FindTable(Table);
        if (!current)
            throw EOrvInternalError(u"Internal Error: No table " + Table + u".");
        // The additions go into a copy; the engine's own model stays as it is until AlterTable
        // receives the complete new design.
        TJetTable changed = *current;
        const TJetTable& added = additions.Model();
        changed.Columns.insert(changed.Columns.end(), added.Columns.begin(), added.Columns.end());
        changed.Keys.insert(changed.Keys.end(), added.Keys.begin(), added.Keys.end());
        changed.Indexes.insert(changed.Indexes.end(), added.Indexes.begin(), added.Indexes.end());
        engine->AlterTable(changed);
    } catch (...) {
        try {
            PerformCommands(Connection);
        } catch (...) {
            // The additions' own error is the one that tells what went wrong.
        }
        // The inner exception is finished by now, so this rethrows the outer one.
        throw;
    }
    PerformCommands(Connection);
}


void RowsInTransaction(TOrvZelConnection* Connection, const std::function<void()>& Work)
{
    Connection->BeginTrans();
    try {
        Work();
    } catch (...) {
        Connection->RollbackTrans();
        throw;
    }
    // Reached only when Work returned normally.
    Connection->CommitTrans();
}

WideString OldSetting(TOrvZelConnection* Connection, const WideString& Name, Variant* Blob)
{
    // Versions before 1.5 have no PropBlob column.
    const auto rows = UpgradeRows(Connection,
                                  Blob ? u"SELECT PropValue, PropBlob FROM Property WHERE PropName = ?"
                                       : u"SELECT PropValue FROM Property WHERE PropName = ?",
                                  {Name});
    if (rows.empty())
        return {};
    // Written only when a row was found; otherwise the caller's Blob keeps its old content. Column
    // 1 exists because the same test chose the query.
    if (Blob)
        *Blob = rows[0][1];
    const WideString value = RowText(rows[0], 0);
    // A value that begins with the marker gives the same empty text as a missing row, but Blob has
    // been set by then.
    return value.starts_with(u"DEFAULT__{") ? WideString() : value;
}
