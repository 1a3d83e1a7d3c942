#include "UpgradeSql.h"

#include "JetEngine.h"
#include "ZelConnection.h"

std::vector<TUpgradeRow> UpgradeRows(TOrvZelConnection* Connection, const WideString& JetSql,
                                     const std::vector<Variant>& Values)
{
    std::vector<TUpgradeRow> rows;
    TJetStatement statement(*Connection->CheckEngine(), JetSql);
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
    statement.Step();
    return statement.Changes();
}

void UpgradeSql(TOrvZelConnection* Connection, std::initializer_list<const char16_t*> Statements)
{
    for (const char16_t* sql : Statements)
        Connection->Execute(sql);
}

WideString RowText(const TUpgradeRow& Row, int Column) { return VarToWideStr(Row.at(static_cast<std::size_t>(Column))); }
