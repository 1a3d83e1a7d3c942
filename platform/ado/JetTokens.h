// The tokenizer of the Jet SQL dialect, shared by the statement translator,
// the DDL reader and the ADO filter and find criteria.
//
// Tokens keep their source text; literals also carry their value: a quoted
// text ('...' or "...", the quote doubled inside) its text without quotes, a
// bracketed name its name, a #...# literal the text between the hashes.
// Invariant: joining the Source of every token gives back the input.
#pragma once

#include "SysUtils.h"

#include <vector>

enum class TJetTokenKind {
    Space,   // blanks, tabs and line breaks
    Word,    // a bare name or keyword
    Name,    // [a bracketed name]
    Text,    // 'quoted' or "double-quoted" text
    Number,  // 12, 1.5, 2E3
    Hash,    // #a date, or in criteria any hash-delimited value#
    Symbol,  // operators and punctuation: ( ) , . ; = <> <= >= < > + - * / & \ ^ ?
};

struct TJetToken {
    TJetTokenKind Kind;
    WideString Source; // the text as written
    WideString Value;  // the name, text or hash contents without delimiters
};

// Raised for text that is not well-formed Jet SQL, with the engine's message.
class EJetSyntaxError : public Exception {
public:
    using Exception::Exception;
};

// Splits the text into tokens. An unterminated quote, bracket or hash raises
// EJetSyntaxError.
std::vector<TJetToken> JetTokenize(WideStringView Sql);

// Whether a word token is the keyword (ASCII, without regard to case).
bool IsJetWord(const TJetToken& Token, const char* Keyword);
// ASCII upper case of a word, for keyword comparisons.
WideString JetUpper(WideStringView Text);
// The name in brackets, a closing bracket in it doubled: a name the statement
// text cannot take for anything else.
WideString JetBracketName(WideStringView Name);
