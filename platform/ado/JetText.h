// Text comparison the Jet way, shared by the engine's collation on every text
// column and the recordset's sorting, filtering and finding, so a query and a
// client-side filter agree on what is equal and on what comes first.
//
// Equality: two texts are equal when they are the same after Unicode simple
// case folding ("Ärger" = "äRGER"; "straße" <> "STRASSE").
// Order: the Unicode collation algorithm with ICU's root order on the folded
// texts, so accented letters sort beside their base letter ("Élise" right
// after "Elise", "Ärger" before "Zed"); texts the collation calls equal but
// that fold differently are ordered by their folded code units. Folding before
// collating makes equal texts always compare 0, so the order is total and
// consistent with equality (an index built on it stays valid).
#pragma once

#include "SysTypes.h"

#include <string>

// <0, 0 or >0.
int JetCompareText(WideStringView A, WideStringView B);
// The same on UTF-8 texts (the engine's own form).
int JetCompareUtf8(std::string_view A, std::string_view B);
// A byte string whose order (as unsigned bytes) is JetCompareText's order
// of the texts: made once per row, it spares a sort the folding and
// collating of every comparison.
std::string JetTextSortKey(WideStringView Text);
// JetCompareText(A, B) == 0, without collating.
bool JetSameText(WideStringView A, WideStringView B);

// UCase and LCase: each character mapped by Unicode's simple case mapping,
// the same whatever the process's locale ("ä" <-> "Ä"; "ß" stays).
WideString JetChangeCase(WideStringView Text, bool Upper);

// Names the order JetCompareText gives, with the version of the collation
// data behind it: an index built under another stamp must be rebuilt.
std::string JetTextOrderStamp();

// What a LIKE pattern may hold besides * % ? _ and [classes].
enum class TJetLikeSyntax {
    Criteria, // the recordset's filter and find criteria
    Sql,      // Jet SQL: # also stands for one digit 0-9
};

// The Jet LIKE: * and % match any run of characters, ? and _ one character,
// [abc], [a-z] and [!a-z] one character of (or not of) a class; [*], [#] and
// [-] stand for the character itself. Without regard to case.
bool JetLikeMatch(WideStringView Pattern, WideStringView Text, TJetLikeSyntax Syntax = TJetLikeSyntax::Sql);
