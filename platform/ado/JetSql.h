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
// numbered. LIKE keeps its place: the engine's like() is the Jet pattern
// matcher. A trailing ";" is dropped. Everything else passes through, so the engine reports what
// it cannot run.
#pragma once

#include "JetTokens.h"

#include <string>

// The statement in the engine's SQL, UTF-8. Raises EJetSyntaxError for text
// that cannot be tokenized, unbalanced parentheses or a bad date literal.
std::string TranslateJetSql(WideStringView Sql);

// Reads the text between the hashes of a Jet date literal: m/d/yyyy, yyyy-m-d
// or either with a time h:mm[:ss] [AM|PM], or a time alone (on day 0).
bool TryParseJetDate(WideStringView Text, TDateTime& Result);

// The shortest text that reads back as the same double.
std::string JetNumberText(double Value);
