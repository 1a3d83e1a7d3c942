// Translation of Jet SQL statements (queries and data changes) into the SQL of
// the storage engine.
//
// What changes: [names] become quoted names; "double-quoted" text becomes a
// text literal; #m/d/yyyy [h:mm[:ss] [AM|PM]]# becomes its day number; TRUE,
// YES, FALSE and NO become -1 and 0; & joins texts (Null as empty, Null when
// both are Null) and + adds numbers or joins texts; / divides in floating
// point, \ and Mod divide whole numbers, by Jet's precedence (* and / before
// \ before Mod before + and -); TOP n becomes a LIMIT at the end of its
// SELECT, counted so that rows tied with the last one in the ORDER BY stay
// and TOP n PERCENT keeps n percent rounded up (a TOP in a union query is
// refused); DISTINCTROW is dropped; DELETE * FROM T A and DELETE T.* FROM T
// drop the column list and name the alias; the Jet functions are called by
// their registered names (jet_ and the Jet name, see JetFunctions); a
// logical item of a select list gives -1 for True; texts from expressions
// compare, group and sort with the text collation, as columns do; each ? is
// numbered; Sum and Avg of a Currency column add exactly (jet_sumcur,
// jet_avgcur); UPDATE of joined tables becomes an UPDATE ... FROM of the
// table whose columns it sets. LIKE keeps its place: the engine's like() is
// the Jet pattern matcher. A trailing ";" is dropped.
//
// Refused with EJetSyntaxError, where the engine would silently run something
// else: a function that is not Jet's or that this engine does not have (the
// engine's own functions never run under a Jet name; only last_insert_rowid,
// which the data sets use to read an inserted row again, is let through), an
// aggregate with the wrong number of arguments, crosstab queries
// (TRANSFORM ... PIVOT), DISTINCT with an ORDER BY term that is not selected,
// and an UPDATE of joined tables that sets columns of two tables or of a
// table without a primary key. Everything else passes
// through, so the engine reports what it cannot run.
#pragma once

#include "JetSchema.h"
#include "JetTokens.h"

#include <functional>
#include <string>

// The tables a statement names, for the translations that depend on column
// types and on which table a column belongs to; null for a name that is no
// table.
using TJetTableLookup = std::function<const TJetTable*(WideStringView Name)>;

// The statement in the engine's SQL, UTF-8. Raises EJetSyntaxError for text
// that cannot be tokenized, unbalanced parentheses, a bad date literal or
// what is refused above. Without Tables, no column counts as Currency and an
// UPDATE of joined tables must qualify the columns it sets.
std::string TranslateJetSql(WideStringView Sql, const TJetTableLookup& Tables = {});

// Reads the text between the hashes of a Jet date literal: m/d/yyyy, yyyy-m-d
// or either with a time h:mm[:ss] [AM|PM], or a time alone (on day 0).
bool TryParseJetDate(WideStringView Text, TDateTime& Result);

// The shortest text that reads back as the same double.
std::string JetNumberText(double Value);
