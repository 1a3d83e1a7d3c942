// Row work of the upgrade steps on the engine: whole result sets read before
// any row is changed (a half-read statement would hold the file's lock
// against the updates), and statements whose values travel as parameters.
#pragma once

#include "SysTypes.h"
#include "Variants.h"

#include <vector>

class TOrvZelConnection;

using TUpgradeRow = std::vector<Variant>;

// Values are bound to the statement's "?" parameters, in order.
std::vector<TUpgradeRow> UpgradeRows(TOrvZelConnection* Connection, const WideString& JetSql,
                                     const std::vector<Variant>& Values = {});
// Runs the statement with Values bound to its "?" parameters, in order;
// returns the number of rows changed.
int UpgradeExec(TOrvZelConnection* Connection, const WideString& JetSql, const std::vector<Variant>& Values);
// The statements in order, each as written.
void UpgradeSql(TOrvZelConnection* Connection, std::initializer_list<const char16_t*> Statements);
// A text column's value; Null gives the empty text.
WideString RowText(const TUpgradeRow& Row, int Column);
