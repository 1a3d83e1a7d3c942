// Jet DDL statements (CREATE/ALTER/DROP TABLE, CREATE/DROP INDEX, CREATE/DROP
// VIEW and PROCEDURE) carried out on the engine's catalog model.
#pragma once

#include "JetTokens.h"

class TJetEngine;

// True when the statement is DDL and was carried out; false for any other
// statement. Raises EJetSyntaxError or EOleException with the engine's texts.
bool ExecuteJetDdl(TJetEngine& Engine, WideStringView Sql);
