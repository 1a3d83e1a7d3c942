// DAO's database object over the Jet engine stand-in: saved query
// definitions and the ordinal positions of a table's fields.
#pragma once

#include "JetEngine.h"

class TDaoDatabase {
public:
    // DAO's OpenDatabase: Connect is ";pwd=" followed by the password.
    // ReadOnly and Exclusive are kept for the caller; the file is opened
    // shared for reading and writing either way unless Exclusive.
    static std::unique_ptr<TDaoDatabase> OpenDatabase(const WideString& Name, bool Exclusive, bool ReadOnly,
                                                      const WideString& Connect);
    explicit TDaoDatabase(std::shared_ptr<TJetEngine> Engine) : FEngine(std::move(Engine)) {}

    // A new saved query; an existing name raises "Object 'x' already exists.".
    void CreateQueryDef(const WideString& Name, const WideString& Sql);
    std::vector<WideString> QueryDefNames() const;
    WideString QueryDefSql(WideStringView Name) const;

    // The 0-based position of the field in its table.
    int OrdinalPosition(WideStringView Table, WideStringView Field) const;
    // Gives the fields their positions (0-based) in one change; fields not
    // named keep their order after the named ones of lower position.
    void SetOrdinalPositions(WideStringView Table, const std::vector<std::pair<WideString, int>>& Positions);

    void Close() { FEngine.reset(); }
    const std::shared_ptr<TJetEngine>& Engine() const { return FEngine; }

private:
    std::shared_ptr<TJetEngine> FEngine;
};
