// The schema of a database as plain text, one fact per line, so that two
// schemas (a new database and its recorded form, or an upgraded database and
// a new one) compare line by line and their differences read as a diff.
//
// The order depends only on the schema, never on the history of the file:
// tables, keys, indexes and saved queries by name, columns in their
// ordinal order (which the suite relies on).
#pragma once

#include "SysTypes.h"

class TAdoxCatalog;

// Tables with their columns (type, size of text, nullability, default,
// empty text allowed), keys (primary, unique, and relations with their
// related table, columns and rules), indexes (columns with sort order,
// uniqueness, nulls) and saved queries with their Jet text. Lines end with LF.
WideString DumpZelCatalog(TAdoxCatalog& Catalog);
