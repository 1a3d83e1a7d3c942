/*
 * Translates Jet SQL into the engine's SQL. The statement is cut into tokens, BuildTree nests them
 * by parentheses, and TTranslator rewrites each level: TranslateList handles whole clauses such as
 * TOP, DISTINCT and joined updates, and TranslateRange handles expressions, calling TranslateList
 * again for each group. Nodes point into the token vector, and the translator refers to the same
 * vector, so it must outlive both. Tables named in the statement are collected before translation,
 * because some rewrites depend on column types and keys. What can't be carried over raises
 * EJetSyntaxError. Parsing of date literals and writing of numbers are here as well.
 */
#include "JetSql.h"

#include "DateUtils.h"
#include "JetText.h"
#include "UnicodeText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// The Jet functions and the names under which the engine knows them.
struct TFunctionName {
    const char* Jet;
    const char* Engine;
};
// FunctionName searches this table before the aggregates and keywords. The jet_ names keep these
// calls apart from the engine's own functions, such as its round or trim.
constexpr TFunctionName FunctionNames[] = {
    {"NOW", "jet_now"},     {"DATE", "jet_date"},   {"YEAR", "jet_year"},   {"MONTH", "jet_month"},
    {"DAY", "jet_day"},     {"IIF", "jet_iif"},     {"NZ", "jet_nz"},       {"LEFT", "jet_left"},
    {"MID", "jet_mid"},     {"RIGHT", "jet_right"}, {"LEN", "jet_len"},     {"STR", "jet_str"},
    {"INT", "jet_int"},     {"VAL", "jet_val"},     {"UCASE", "jet_ucase"}, {"LCASE", "jet_lcase"},
    {"TRIM", "jet_trim"},   {"INSTR", "jet_instr"}, {"FORMAT", "jet_format"}, {"FIX", "jet_fix"},
    {"CSTR", "jet_cstr"},   {"CLNG", "jet_clng"},   {"CINT", "jet_cint"},   {"CDBL", "jet_cdbl"},
    {"CCUR", "jet_ccur"},   {"CDATE", "jet_cdate"}, {"DATEADD", "jet_dateadd"}, {"DATEDIFF", "jet_datediff"},
    {"DATEPART", "jet_datepart"}, {"DATESERIAL", "jet_dateserial"}, {"SWITCH", "jet_switch"}, {"CHOOSE", "jet_choose"},
    {"ROUND", "jet_round"}, {"HEX", "jet_hex"},     {"TIME", "jet_time"},   {"CHR", "jet_chr"},
    {"CHRW", "jet_chrw"},   {"ASC", "jet_asc"},     {"ASCW", "jet_ascw"},   {"STRCOMP", "jet_strcomp"},
};

// The aggregates the engine computes as Jet does (Sum and Avg of a Currency
// column excepted, see CurrencyAggregates): each takes one argument.
constexpr const char* EngineAggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
// Used in place of the plain aggregate only when the argument is a direct reference to a column
// known to be Currency.
constexpr TFunctionName CurrencyAggregates[] = {{"SUM", "jet_sumcur"}, {"AVG", "jet_avgcur"}};

// Jet functions this engine does not have: refused by name, so a statement
// never runs the engine's function of the same name with another meaning.
constexpr const char* MissingJetFunctions[] = {
    "ABS",      "ATN",     "CBOOL",   "CBYTE",     "COS",      "CSNG",    "CVAR",      "CVDATE",  "DATEVALUE",
    "EXP",      "FIRST",   "HOUR",    "INSTRREV",  "ISDATE",   "ISNULL",  "ISNUMERIC", "LAST",    "LOG",
    "LTRIM",    "MINUTE",  "MONTHNAME", "OCT",     "REPLACE",  "RND",     "RTRIM",     "SECOND",  "SGN",
    "SIN",      "SPACE",   "SQR",     "STDEV",     "STDEVP",   "STRCONV", "STRING",    "STRREVERSE", "TAN",
    "TIMER",    "TIMESERIAL", "TIMEVALUE", "VAR",  "VARP",     "WEEKDAY", "WEEKDAYNAME",
};

// The engine's own functions that the data sets call to find the row they
// inserted again; no Jet function has their names.
constexpr const char* EngineRowFunctions[] = {"LAST_INSERT_ROWID"};

// Words that may stand before a parenthesis without being a function.
constexpr const char* WordsBeforeGroups[] = {"MOD", "XOR", "EQV", "IMP", "ANY", "SOME", "PIVOT"};

// Words at which an operand of + or & ends.
constexpr const char* BoundaryWords[] = {
    "SELECT", "FROM",  "WHERE", "AND",    "OR",     "NOT",   "XOR",   "ON",    "AS",     "SET",
    "BY",     "GROUP", "ORDER", "HAVING", "IN",     "IS",    "LIKE",  "BETWEEN", "VALUES", "INTO",
    "JOIN",   "INNER", "LEFT",  "RIGHT",  "OUTER",  "UNION", "ALL",   "DISTINCT", "ASC", "DESC",
    "UPDATE", "DELETE", "INSERT", "EXISTS", "LIMIT", "WHEN", "THEN", "ELSE", "END", "CASE",
};

// Pass beforeGroup when a parenthesis follows the word. LEFT then counts as a boundary in LEFT
// JOIN, but as an operand in Left(Name, 2). Other words, such as IN or EXISTS, remain boundaries
// before a parenthesis too.
bool IsBoundaryWord(const TJetToken& t, bool beforeGroup = false)
{
    // Left( and Right( are the functions, not the joins.
    if (beforeGroup && (IsJetWord(t, "LEFT") || IsJetWord(t, "RIGHT")))
        return false;
    for (const char* w : BoundaryWords)
        if (IsJetWord(t, w))
            return true;
    return false;
}

// The token list as a tree: a node is a token, or a parenthesised group.
struct TNode {
    // Not owned: it points into the vector of tokens, which must stay in place as long as the tree
    // is used.
    const TJetToken* Token = nullptr; // null for a group
    std::vector<TNode> Children;      // the group's contents
    bool IsGroup() const { return Token == nullptr; }
};

[[noreturn]] void FailSyntax(WideStringView sql)
{
    throw EJetSyntaxError(u"Syntax error in query expression '" + WideString(sql) + u"'.");
}

// Reads one nesting level and returns at its closing parenthesis. pos is shared with the recursive
// calls, so the outer level goes on where the inner one stopped. For a + (b * c) the result is
// three nodes, the last a group with three children. Blanks are dropped here, so later code can
// look at direct neighbours.
std::vector<TNode> BuildTree(const std::vector<TJetToken>& tokens, std::size_t& pos, bool inGroup, WideStringView sql)
{
    std::vector<TNode> nodes;
    while (pos < tokens.size()) {
        const TJetToken& t = tokens[pos];
        if (t.Kind == TJetTokenKind::Symbol && t.Source == u"(") {
            ++pos;
            TNode group;
            group.Children = BuildTree(tokens, pos, true, sql);
            nodes.push_back(std::move(group));
            // The recursive call has already stepped past the closing parenthesis; advancing again
            // would lose a token.
            continue;
        }
        if (t.Kind == TJetTokenKind::Symbol && t.Source == u")") {
            // A closing parenthesis at the top level has no partner. The opposite case, text that
            // ends inside a group, fails after the loop.
            if (!inGroup)
                FailSyntax(sql);
            ++pos;
            return nodes;
        }
        if (t.Kind != TJetTokenKind::Space)
            nodes.push_back(TNode{&t, {}});
        ++pos;
    }
    if (inGroup)
        FailSyntax(sql);
    return nodes;
}

bool IsWord(const TNode& n, const char* w) { return !n.IsGroup() && IsJetWord(*n.Token, w); }
bool IsSymbol(const TNode& n, const char16_t* s) { return !n.IsGroup() && n.Token->Kind == TJetTokenKind::Symbol && n.Token->Source == s; }

// Quotes a bracketed name for the engine, doubling quotes inside it, so [Order Date] becomes
// "Order Date" and keeps its blank.
std::string QuoteName(WideStringView name)
{
    std::string out = "\"";
    for (char c : Utf16ToUtf8(name)) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Writes the text with single quotes and doubles those inside: O'Brien becomes 'O''Brien'.
std::string QuoteText(WideStringView text)
{
    std::string out = "'";
    for (char c : Utf16ToUtf8(text)) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

// A name as written: a bracketed name without its brackets.
WideString NodeName(const TNode& n) { return n.Token->Kind == TJetTokenKind::Name ? n.Token->Value : n.Token->Source; }

// A bracketed name counts even when it spells a keyword, so [Order] can be a table while a bare
// ORDER can't.
bool IsNameNode(const TNode& n)
{
    return !n.IsGroup() && (n.Token->Kind == TJetTokenKind::Name ||
                            (n.Token->Kind == TJetTokenKind::Word && !IsBoundaryWord(*n.Token)));
}

// A column reference: name, or qualifier.name.
bool IsColumnReference(const std::vector<TNode>& nodes, std::size_t from, std::size_t to)
{
    // The range must hold exactly the reference: Price is one node, Orders.Price is three.
    // Anything longer is an expression.
    return (to - from == 1 && IsNameNode(nodes[from])) ||
           (to - from == 3 && IsNameNode(nodes[from]) && IsSymbol(nodes[from + 1], u".") && IsNameNode(nodes[from + 2]));
}

// The ranges between the commas of nodes[from, to).
std::vector<std::pair<std::size_t, std::size_t>> SplitOnCommas(const std::vector<TNode>& nodes, std::size_t from, std::size_t to)
{
    // The ranges are half-open and leave the commas out. Reaching the end closes the last range,
    // and that test comes first so nodes[to] is not read. An empty input still gives one empty
    // range. Commas inside parentheses are hidden in their group and don't split.
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::size_t start = from;
    for (std::size_t i = from; i <= to; ++i)
        if (i == to || IsSymbol(nodes[i], u",")) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    return parts;
}

// The test for an empty group is needed because splitting nothing still yields one part: COUNT()
// has 0 arguments, COUNT(*) has 1.
std::size_t ArgumentCount(const TNode& group)
{
    return group.Children.empty() ? 0 : SplitOnCommas(group.Children, 0, group.Children.size()).size();
}

// An expression in a form in which two ways of writing it compare equal:
// names without brackets and keywords in upper case, blanks ignored.
WideString NormalText(const std::vector<TNode>& nodes, std::size_t from, std::size_t to)
{
    // Puts a blank before each node, so [Name] and name both give the same text with NAME in upper
    // case. Numbers and text literals keep their source, so literals that differ in case stay
    // different.
    WideString out;
    for (std::size_t i = from; i < to; ++i) {
        const TNode& n = nodes[i];
        out += u' ';
        if (n.IsGroup())
            out += u"(" + NormalText(n.Children, 0, n.Children.size()) + u")";
        else if (n.Token->Kind == TJetTokenKind::Name || n.Token->Kind == TJetTokenKind::Word)
            out += JetUpper(NodeName(n));
        else
            out += n.Token->Source;
    }
    return out;
}

// An expression as the user wrote it, for messages.
WideString ShownText(const std::vector<TNode>& nodes, std::size_t from, std::size_t to)
{
    // Blanks were dropped when the tree was built, so one is put back only between two neighbours
    // that are not symbols: a + b is shown as a+b, while x Is Null keeps its blanks.
    WideString out;
    bool lastWasWord = false;
    for (std::size_t i = from; i < to; ++i) {
        const TNode& n = nodes[i];
        const bool word = !n.IsGroup() && n.Token->Kind != TJetTokenKind::Symbol;
        if (word && lastWasWord)
            out += u' ';
        out += n.IsGroup() ? u"(" + ShownText(n.Children, 0, n.Children.size()) + u")" : n.Token->Source;
        lastWasWord = word;
    }
    return out;
}

// ASCII comparison without regard to case, for keywords in translated text.
bool SameWord(const std::string& text, const char* word)
{
    // Setting bit 0x20 folds ASCII letters to lower case. It folds some punctuation as well, so
    // word should consist of letters. Both strings must end together, or IN would match INTO.
    std::size_t i = 0;
    for (; i < text.size() && word[i]; ++i)
        if ((text[i] | 0x20) != (word[i] | 0x20))
            return false;
    return i == text.size() && !word[i];
}

// The kinds steer the second half of TranslateRange: operands and operators between two boundaries
// form one expression to rewrite, and a boundary is written out as it is.
enum class TUnitKind { Operand, Operator, Boundary };
struct TUnit {
    TUnitKind Kind;
    std::string Text;
};

// TOP n [PERCENT] of a SELECT.
struct TTopClause {
    // Kept as written and copied into the LIMIT. TranslateList has by then checked that it
    // consists of digits and, for PERCENT, dots.
    std::string Count;
    bool Percent = false;
};

// Translates one statement. It holds references to the SQL text and the tokens, not copies, so it
// must not outlive them.
class TTranslator {
public:
    TTranslator(WideStringView sql, const std::vector<TJetToken>& tokens, const TJetTableLookup& tables)
        : FSql(sql), FTokens(tokens)
    {
        // Builds a list parallel to the tokens: each ? gets the next number from 1 and other
        // tokens get 0. Numbering by position in the source makes a ? that is translated twice
        // come out the same both times.
        int count = 0;
        for (const auto& t : tokens)
            FParameterNumbers.push_back(t.Kind == TJetTokenKind::Symbol && t.Source == u"?" ? ++count : 0);
        // Must run before any translation, since aggregates and joined updates look up their
        // columns in the collected tables.
        CollectTables(tables);
    }
    std::string Translate(std::vector<TNode> nodes);

private:
    // A table the statement names, under its alias (or its own name).
    struct TNamedTable {
        WideString Alias;
        WideString Name;
        // Not owned; it is whatever the lookup returned and must stay valid while the translator
        // works.
        const TJetTable* Table; // null when the catalog has none
    };
    void CollectTables(const TJetTableLookup& tables);
    const TNamedTable* FindNamedTable(WideStringView aliasOrName) const;
    const TJetColumn* ResolveColumn(const std::vector<TNode>& reference, const TNamedTable** owner = nullptr) const;
    std::string FunctionName(const TJetToken& t, const TNode* prev, const TNode& arguments) const;
    void CheckDistinctOrder(const std::vector<TNode>& nodes, std::size_t listStart) const;
    std::string TranslateUpdateJoin(const std::vector<TNode>& nodes, std::size_t setPos);

    std::string TranslateList(std::vector<TNode> nodes);
    // aliasPos is the index of a node that needs the word AS written before it; the default
    // SIZE_MAX matches no node.
    std::string TranslateRange(const std::vector<TNode>& nodes, std::size_t from, std::size_t to,
                               std::size_t aliasPos = SIZE_MAX);
    std::string TranslateTop(const std::vector<TNode>& nodes, std::size_t selectPos, bool distinct, const TTopClause& top);
    std::string TokenText(const TJetToken& t, const TNode* prev, const TNode* next);
    static std::string JoinUnits(const std::vector<TUnit>& units, std::size_t from, std::size_t to);
    static std::string RewriteTerm(const std::vector<TUnit>& units, std::size_t from, std::size_t to);
    static std::string RewritePlus(const std::vector<TUnit>& units, std::size_t from, std::size_t to);
    static std::string RewriteSegment(const std::vector<TUnit>& units, std::size_t from, std::size_t to);
    [[noreturn]] void FailTop(const char16_t* why) const;

    WideStringView FSql;
    const std::vector<TJetToken>& FTokens;
    // Each ? is written with its number (?1, ?2...): a TOP statement repeats
    // its clauses in the subquery that counts its rows, and a repeated
    // parameter must stay the same parameter.
    std::vector<int> FParameterNumbers;
    // One flat list for the whole statement in source order, subqueries included; it does not
    // record which subquery a table belongs to.
    std::vector<TNamedTable> FNamedTables;
};

std::string TTranslator::Translate(std::vector<TNode> nodes)
{
    if (!nodes.empty() && IsWord(nodes[0], "TRANSFORM"))
        throw EJetSyntaxError(u"Crosstab queries (TRANSFORM ... PIVOT) are not supported.");
    // Drops semicolons at the end, so that a LIMIT can still be appended to the statement.
    while (!nodes.empty() && IsSymbol(nodes.back(), u";"))
        nodes.pop_back();
    return TranslateList(std::move(nodes));
}

// Writes one token in the engine's spelling. The neighbours decide what a word means: a constant,
// a function name, or part of a qualified name.
std::string TTranslator::TokenText(const TJetToken& t, const TNode* prev, const TNode* next)
{
    switch (t.Kind) {
    case TJetTokenKind::Name:
        return QuoteName(t.Value);
    case TJetTokenKind::Text:
        return QuoteText(t.Value);
    // Dates are stored as numbers, so the literal becomes its day number with the time as a
    // fraction; one holding only a time, such as #6:00 AM#, becomes 0.25. Text that is no valid
    // date raises an error.
    case TJetTokenKind::Hash: {
        TDateTime value;
        if (!TryParseJetDate(t.Value, value))
            throw EJetSyntaxError(u"Syntax error in date in query expression '" + t.Source + u"'.");
        return JetNumberText(value);
    }
    case TJetTokenKind::Word: {
        // Next to a dot the word is part of a name, so T.Yes stays a column and is not turned into
        // -1.
        const bool qualified = (prev && IsSymbol(*prev, u".")) || (next && IsSymbol(*next, u"."));
        if (!qualified && !(next && next->IsGroup())) {
            if (IsJetWord(t, "TRUE") || IsJetWord(t, "YES"))
                return "-1";
            if (IsJetWord(t, "FALSE") || IsJetWord(t, "NO"))
                return "0";
        }
        if (next && next->IsGroup() && !qualified)
            return FunctionName(t, prev, *next);
        return Utf16ToUtf8(t.Source);
    }
    case TJetTokenKind::Symbol:
        // The token's index is found by its distance from the start of FTokens, so t has to be an
        // element of that vector and not a copy.
        if (const int number = FParameterNumbers[static_cast<std::size_t>(&t - FTokens.data())])
            return "?" + std::to_string(number);
        return Utf16ToUtf8(t.Source);
    default:
        return Utf16ToUtf8(t.Source);
    }
}

void TTranslator::CollectTables(const TJetTableLookup& tables)
{
    // Works on a flat list rather than the tree, so that tables in nested joins and subqueries are
    // found in one pass.
    std::vector<TNode> words; // the tokens without blanks, groups not formed
    for (const auto& t : FTokens)
        if (t.Kind != TJetTokenKind::Space)
            words.push_back(TNode{&t, {}});
    for (std::size_t i = 0; i < words.size(); ++i) {
        // FROM, JOIN or the first UPDATE, and the opening parentheses of nested joins after them.
        std::size_t keyword = i;
        // Steps back over opening parentheses to the word before them. In FROM ((a INNER JOIN b
        // the name a follows the second parenthesis, and stepping back from there reaches FROM.
        while (keyword > 0 && IsSymbol(words[keyword], u"("))
            --keyword;
        if (!IsWord(words[keyword], "FROM") && !IsWord(words[keyword], "JOIN") && !(keyword == 0 && IsWord(words[0], "UPDATE")))
            continue;
        // name [[AS] alias] [, name [[AS] alias]]...
        for (std::size_t j = i + 1; j < words.size() && IsNameNode(words[j]);) {
            const WideString name = NodeName(words[j++]);
            // Without an alias the table answers to its own name, so FindNamedTable needs to
            // compare one field only.
            WideString alias = name;
            if (j + 1 < words.size() && IsWord(words[j], "AS") && IsNameNode(words[j + 1])) {
                alias = NodeName(words[j + 1]);
                j += 2;
            } else if (j < words.size() && IsNameNode(words[j])) {
                // An alias without AS is any name directly after the table. Words such as WHERE or
                // INNER are boundary words and so are not taken for one.
                alias = NodeName(words[j++]);
            }
            FNamedTables.push_back({alias, name, tables ? tables(name) : nullptr});
            if (j >= words.size() || !IsSymbol(words[j], u","))
                break;
            ++j;
        }
    }
}

const TTranslator::TNamedTable* TTranslator::FindNamedTable(WideStringView aliasOrName) const
{
    // Once a table has an alias, its own name no longer finds it: after FROM Orders AS o only o
    // matches.
    for (const auto& t : FNamedTables)
        if (JetSameText(t.Alias, aliasOrName))
            return &t;
    return nullptr;
}

// The column a reference names, from the tables of the statement; null when
// it names none of them (or no catalog was given).
const TJetColumn* TTranslator::ResolveColumn(const std::vector<TNode>& reference, const TNamedTable** owner) const
{
    if (!IsColumnReference(reference, 0, reference.size()))
        return nullptr;
    const WideString column = NodeName(reference.back());
    // An unqualified column goes to the first table in the statement that has it; a qualified one
    // needs a matching alias. Tables unknown to the catalog are passed over.
    for (const auto& t : FNamedTables) {
        if (reference.size() == 3 && !JetSameText(t.Alias, NodeName(reference[0])))
            continue;
        if (const TJetColumn* c = t.Table ? t.Table->FindColumn(column) : nullptr) {
            if (owner)
                *owner = &t;
            return c;
        }
    }
    return nullptr;
}

// Decides by order: Jet functions first, then aggregates, then words that merely stand before a
// parenthesis, and at last an error. An unknown name is thus refused here and not left for the
// engine to interpret.
std::string TTranslator::FunctionName(const TJetToken& t, const TNode* prev, const TNode& arguments) const
{
    for (const auto& f : FunctionNames)
        if (IsJetWord(t, f.Jet))
            return f.Engine;
    for (const char* aggregate : EngineAggregates) {
        if (!IsJetWord(t, aggregate))
            continue;
        // With several arguments the engine's MIN and MAX are ordinary functions that compare
        // values within a row, so a count other than one has to be refused.
        if (ArgumentCount(arguments) != 1)
            throw EJetSyntaxError(u"Wrong number of arguments used with function in query expression '" + WideString(FSql) + u"'.");
        // Gives null for anything but a plain column reference, so SUM(Price) on a Currency column
        // becomes jet_sumcur, while SUM(Price * 2) keeps the engine's SUM.
        const TJetColumn* column = ResolveColumn(arguments.Children);
        for (const auto& f : CurrencyAggregates)
            if (IsJetWord(t, f.Jet) && column && column->Type == TJetType::Currency)
                return f.Engine;
        return Utf16ToUtf8(t.Source);
    }
    // A keyword before a subquery or a list, a table before its column list.
    bool keyword = IsBoundaryWord(t, true) || (prev && (IsWord(*prev, "INTO") || IsWord(*prev, "TABLE")));
    for (const char* w : WordsBeforeGroups)
        keyword = keyword || IsJetWord(t, w);
    for (const char* f : EngineRowFunctions)
        keyword = keyword || IsJetWord(t, f);
    // These words are written unchanged. They include table names after INTO or TABLE, whose
    // parenthesis opens a column list and not arguments.
    if (keyword)
        return Utf16ToUtf8(t.Source);
    // Both this and the next error stop the statement; the list only gives known Jet functions a
    // clearer message than a misspelled name gets.
    for (const char* missing : MissingJetFunctions)
        if (IsJetWord(t, missing))
            throw EJetSyntaxError(u"The function '" + t.Source + u"' is not supported in queries.");
    throw EJetSyntaxError(u"Undefined function '" + t.Source + u"' in expression.");
}

// Jet sorts the rows of a DISTINCT query by what it selects only.
void TTranslator::CheckDistinctOrder(const std::vector<TNode>& nodes, std::size_t listStart) const
{
    // Finds the end of the select list and the ORDER BY of this level. Those of subqueries lie
    // inside groups and are not seen. A UNION or a missing ORDER BY ends the check without an
    // error.
    std::size_t fromPos = listStart, orderPos = nodes.size();
    while (fromPos < nodes.size() && !IsWord(nodes[fromPos], "FROM"))
        ++fromPos;
    for (std::size_t i = listStart; i + 1 < nodes.size(); ++i) {
        if (IsWord(nodes[i], "UNION"))
            return;
        if (IsWord(nodes[i], "ORDER") && IsWord(nodes[i + 1], "BY"))
            orderPos = i;
    }
    if (orderPos == nodes.size() || fromPos > orderPos)
        return;
    struct TItem {
        WideString Text, Alias, Column; // Column: the name of a column reference
    };
    std::vector<TItem> items;
    for (auto [from, to] : SplitOnCommas(nodes, listStart, fromPos)) {
        TItem item;
        // The alias is kept apart from the expression, so that either of them can match a sort
        // term.
        if (to - from >= 2 && IsWord(nodes[to - 2], "AS") && !nodes[to - 1].IsGroup()) {
            item.Alias = JetUpper(NodeName(nodes[to - 1]));
            to -= 2;
        }
        if (to > from && IsSymbol(nodes[to - 1], u"*"))
            return; // every column is selected
        item.Text = NormalText(nodes, from, to);
        if (IsColumnReference(nodes, from, to))
            item.Column = JetUpper(NodeName(nodes[to - 1]));
        items.push_back(std::move(item));
    }
    for (auto [from, to] : SplitOnCommas(nodes, orderPos + 2, nodes.size())) {
        // Cuts off ASC or DESC, which says nothing about whether the term was selected.
        const std::size_t end = to > from && (IsWord(nodes[to - 1], "ASC") || IsWord(nodes[to - 1], "DESC")) ? to - 1 : to;
        // A number stands for a position in the select list, so there is nothing to compare.
        if (end - from == 1 && !nodes[from].IsGroup() && nodes[from].Token->Kind == TJetTokenKind::Number)
            continue;
        const WideString text = NormalText(nodes, from, end);
        const bool reference = IsColumnReference(nodes, from, end);
        const WideString column = reference ? JetUpper(NodeName(nodes[end - 1])) : WideString();
        // Only a single unqualified name may refer to an alias of the select list; for T.n this
        // stays empty.
        const WideString alias = reference && end - from == 1 ? column : WideString();
        // For SELECT DISTINCT a.Name AS n, the terms a.Name, n and Name all pass: by equal text,
        // by alias and by column name. City would fail.
        const bool selected = std::any_of(items.begin(), items.end(), [&](const TItem& item) {
            return item.Text == text || (!alias.empty() && item.Alias == alias) || (!column.empty() && item.Column == column);
        });
        if (!selected)
            throw EJetSyntaxError(u"ORDER BY clause (" + ShownText(nodes, from, end) + u") conflicts with DISTINCT.");
    }
}

// UPDATE a INNER JOIN b ON ... SET a.x = b.y WHERE ... sets columns of one of
// the joined tables: that table is updated FROM the whole join, each of its
// rows matched to the join's rows by its primary key, so the expressions keep
// the join's names.
std::string TTranslator::TranslateUpdateJoin(const std::vector<TNode>& nodes, std::size_t setPos)
{
    std::size_t wherePos = setPos + 1;
    while (wherePos < nodes.size() && !IsWord(nodes[wherePos], "WHERE"))
        ++wherePos;
    const TNamedTable* target = nullptr;
    std::string assignments;
    for (auto [from, to] : SplitOnCommas(nodes, setPos + 1, wherePos)) {
        // The first = of the assignment separates column and value; later ones belong to the
        // value, so SET a.x = (b.y = 1) and SET a.x = b.y = 1 both split after x.
        std::size_t eq = from;
        while (eq < to && !IsSymbol(nodes[eq], u"="))
            ++eq;
        if (eq == to || eq + 1 == to || !IsColumnReference(nodes, from, eq))
            FailSyntax(FSql);
        const WideString column = NodeName(nodes[eq - 1]);
        const TNamedTable* owner = nullptr;
        // A qualified column names its table directly. An unqualified one is searched in all known
        // tables of the statement, and a second hit is an error, because the choice would be
        // arbitrary.
        if (eq - from == 3) {
            owner = FindNamedTable(NodeName(nodes[from]));
        } else {
            for (const auto& t : FNamedTables)
                if (t.Table && t.Table->FindColumn(column)) {
                    if (owner)
                        throw EJetSyntaxError(u"The specified field '" + column +
                                              u"' could refer to more than one table listed in the FROM clause of your SQL statement.");
                    owner = &t;
                }
        }
        if (!owner)
            throw EJetSyntaxError(u"The field '" + column + u"' set by an UPDATE of joined tables names no table of the join.");
        // Compares aliases and not table names, so a table joined to itself counts as two, and
        // both can't be set at once.
        if (target && !JetSameText(target->Alias, owner->Alias))
            throw EJetSyntaxError(u"An UPDATE of joined tables can change the columns of one table only.");
        target = owner;
        // The column is written without its qualifier, since the engine's SET takes bare column
        // names. The value keeps its qualifiers, which refer to the join in FROM.
        assignments += (assignments.empty() ? "" : ", ") + QuoteName(column) + " = " + TranslateRange(nodes, eq + 1, to);
    }
    if (!target)
        FailSyntax(FSql);
    // The rows of the table are matched to the join's rows by its primary key.
    const TJetKey* primary = nullptr;
    // Without a primary key, or with a table the catalog doesn't know, there is no way to tell
    // which stored row belongs to a row of the join, so the update is refused.
    if (target->Table)
        for (const auto& k : target->Table->Keys)
            if (k.Type == jkPrimary)
                primary = &k;
    if (!primary)
        throw EJetSyntaxError(u"Operation must use an updateable query.");
    // The updated table occurs twice, as jet_target and inside the join under its alias. For alias
    // o with the key Id and Line, both jet_target."Id" = "o"."Id" and the same test for Line must
    // hold.
    std::string match;
    for (const auto& column : primary->Columns)
        match += (match.empty() ? "" : " AND ") + std::string("jet_target.") + QuoteName(column) + " = " +
                 QuoteName(target->Alias) + "." + QuoteName(column);
    std::string out = "UPDATE " + QuoteName(target->Name) + " AS jet_target SET " + assignments + " FROM " +
                      TranslateRange(nodes, 1, setPos) + " WHERE " + match;
    // The parentheses keep an OR in the user's condition from getting around the key match,
    // because AND binds tighter than OR.
    if (wherePos < nodes.size())
        out += " AND (" + TranslateRange(nodes, wherePos + 1, nodes.size()) + ")";
    return out;
}

std::string TTranslator::JoinUnits(const std::vector<TUnit>& units, std::size_t from, std::size_t to)
{
    // Puts one blank between units but none next to a dot, so that a qualified name stays in one
    // piece.
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (!out.empty() && units[i].Text != "." && out.back() != '.')
            out += ' ';
        out += units[i].Text;
    }
    return out;
}

// Rewrites a run of units between binary + and - by Jet's precedence:
// * and / bind tighter than \, which binds tighter than Mod. / always divides
// in floating point, \ and Mod round their operands to whole numbers first;
// all three raise "Division by zero" (see JetFunctions). A run that is not a
// plain chain of operands and these operators is left as written.
std::string TTranslator::RewriteTerm(const std::vector<TUnit>& units, std::size_t from, std::size_t to)
{
    // In a plain chain there is always one more operand than there are operators, and operators[k]
    // stands between operands k and k + 1. The lambdas below rely on that.
    std::vector<std::string> operands, operators;
    std::size_t i = from;
    // Signs in front of an operand become part of it, so a / -b is read as two operands. Returns
    // false when no operand follows, which makes the run not plain.
    auto readOperand = [&]() {
        std::string prefix;
        while (i < to && units[i].Kind == TUnitKind::Operator && (units[i].Text == "-" || units[i].Text == "+"))
            prefix += units[i++].Text + " ";
        if (i >= to || units[i].Kind != TUnitKind::Operand)
            return false;
        operands.push_back(prefix + units[i++].Text);
        return true;
    };
    bool plain = readOperand();
    bool arithmetic = false;
    while (plain && i < to) {
        const std::string& op = units[i].Text;
        if (units[i].Kind != TUnitKind::Operator || (op != "*" && op != "/" && op != "\\" && op != "MOD")) {
            plain = false;
            break;
        }
        // A chain of * alone means the same in the engine, so it is left as written; any of the
        // other three needs a function.
        arithmetic = arithmetic || op != "*";
        operators.push_back(op);
        ++i;
        plain = readOperand();
    }
    if (!plain || !arithmetic)
        return JoinUnits(units, from, to);
    // Lowest first: Mod, then \, then * and / from left to right.
    auto products = [&](std::size_t first, std::size_t last) { // operands first..last
        // Builds from left to right: a * b / c gives jet_div(a * b, c), and a / b * c gives
        // jet_div(a, b) * c.
        std::string acc = operands[first];
        for (std::size_t k = first; k < last; ++k)
            acc = operators[k] == "/" ? "jet_div(" + acc + ", " + operands[k + 1] + ")" : acc + " * " + operands[k + 1];
        return acc;
    };
    auto level = [&](std::size_t first, std::size_t last, const char* op, const char* function, auto&& lower) {
        std::string acc;
        std::size_t start = first;
        // k runs up to last so that the final piece is written too. The test k < last comes first
        // because the operator at last, if there is one, belongs to the level above.
        for (std::size_t k = first; k <= last; ++k) {
            if (k < last && operators[k] != op)
                continue;
            const std::string part = lower(start, k);
            acc = acc.empty() ? part : std::string(function) + "(" + acc + ", " + part + ")";
            start = k + 1;
        }
        return acc;
    };
    auto intDivisions = [&](std::size_t first, std::size_t last) { return level(first, last, "\\", "jet_intdiv", products); };
    return level(0, operands.size() - 1, "MOD", "jet_mod", intDivisions);
}

// Rewrites a run of units without "&": binary + becomes jet_add, which joins
// texts and adds numbers the way Jet does.
std::string TTranslator::RewritePlus(const std::vector<TUnit>& units, std::size_t from, std::size_t to)
{
    // A + or - is binary only directly after an operand; otherwise it is a sign and stays with its
    // term, as in a * -b.
    std::vector<std::size_t> cuts; // positions of binary + and -
    bool hasPlus = false;
    for (std::size_t i = from; i < to; ++i) {
        const auto& u = units[i];
        if (u.Kind == TUnitKind::Operator && (u.Text == "+" || u.Text == "-") && i > from &&
            units[i - 1].Kind == TUnitKind::Operand) {
            cuts.push_back(i);
            // Has to be known for the whole run before writing starts, as it decides whether
            // subtractions get parentheses.
            hasPlus = hasPlus || u.Text == "+";
        }
    }
    if (cuts.empty())
        return RewriteTerm(units, from, to);
    // Folds the terms from left to right: a - b + c becomes jet_add((a - b), c), and a + b - c
    // becomes (jet_add(a, b) - c). A run with only minus signs needs no function and stays a plain
    // chain.
    std::string acc = RewriteTerm(units, from, cuts[0]);
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        const std::size_t end = k + 1 < cuts.size() ? cuts[k + 1] : to;
        const std::string term = RewriteTerm(units, cuts[k] + 1, end);
        if (units[cuts[k]].Text == "+")
            acc = "jet_add(" + acc + ", " + term + ")";
        else if (hasPlus)
            acc = "(" + acc + " - " + term + ")";
        else
            acc += " - " + term;
    }
    return acc;
}

std::string TTranslator::RewriteSegment(const std::vector<TUnit>& units, std::size_t from, std::size_t to)
{
    // & binds loosest of the operators rewritten here, so the run is split at it first and the
    // parts go to RewritePlus: a & b + c becomes jet_concat(a, jet_add(b, c)). Several & nest to
    // the left.
    std::vector<std::size_t> amps;
    for (std::size_t i = from; i < to; ++i)
        if (units[i].Kind == TUnitKind::Operator && units[i].Text == "&")
            amps.push_back(i);
    if (amps.empty())
        return RewritePlus(units, from, to);
    std::string acc = RewritePlus(units, from, amps[0]);
    for (std::size_t k = 0; k < amps.size(); ++k) {
        const std::size_t end = k + 1 < amps.size() ? amps[k + 1] : to;
        acc = "jet_concat(" + acc + ", " + RewritePlus(units, amps[k] + 1, end) + ")";
    }
    return acc;
}

void TTranslator::FailTop(const char16_t* why) const
{
    throw EJetSyntaxError(WideString(why) + u" in query expression '" + WideString(FSql) + u"'.");
}

// Runs for the whole statement and again for the contents of each group, so a subquery gets its
// own TOP and DISTINCT handling. It takes the nodes by value because it erases words that the
// engine doesn't know.
std::string TTranslator::TranslateList(std::vector<TNode> nodes)
{
    // TOP n [PERCENT] and DISTINCTROW right after SELECT.
    if (!nodes.empty() && IsWord(nodes[0], "UPDATE")) {
        // Only a JOIN between UPDATE and SET calls for the rewrite; one inside a subquery further
        // on is not looked at here.
        std::size_t setPos = 1;
        while (setPos < nodes.size() && !IsWord(nodes[setPos], "SET"))
            ++setPos;
        for (std::size_t i = 1; i < setPos; ++i)
            if (IsWord(nodes[i], "JOIN"))
                return TranslateUpdateJoin(nodes, setPos);
    }
    std::optional<TTopClause> top;
    std::size_t selectPos = 0, listStart = 0;
    bool distinct = false;
    // Searches for the first SELECT instead of expecting it at the start, so that INSERT INTO ...
    // SELECT TOP is handled as well. The break below leaves later SELECTs of this level alone.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!IsWord(nodes[i], "SELECT"))
            continue;
        selectPos = i;
        std::size_t j = i + 1;
        if (j < nodes.size() && IsWord(nodes[j], "DISTINCTROW")) {
            nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(j));
        } else if (j < nodes.size() && (IsWord(nodes[j], "DISTINCT") || IsWord(nodes[j], "ALL"))) {
            distinct = IsWord(nodes[j], "DISTINCT");
            ++j;
        }
        listStart = j;
        // TOP counts as the clause only with a number after it, so a column named Top can still be
        // selected.
        if (j + 1 < nodes.size() && IsWord(nodes[j], "TOP") && !nodes[j + 1].IsGroup() &&
            nodes[j + 1].Token->Kind == TJetTokenKind::Number) {
            TTopClause clause;
            clause.Count = Utf16ToUtf8(nodes[j + 1].Token->Source);
            std::size_t end = j + 2;
            if (end < nodes.size() && IsWord(nodes[end], "PERCENT")) {
                clause.Percent = true;
                ++end;
            }
            // PERCENT allows fractions up to 100, a plain count has to be whole: TOP 12.5 PERCENT
            // passes, TOP 2.5 is refused. The character test also rejects exponents, which strtod
            // would accept.
            const double count = std::strtod(clause.Count.c_str(), nullptr);
            if (clause.Count.find_first_not_of("0123456789.") != std::string::npos || count < 0 ||
                (clause.Percent ? count > 100 : clause.Count.find('.') != std::string::npos))
                FailTop(u"Invalid TOP count");
            top = clause;
            // With the clause erased, listStart points at the first selected item, and the
            // statement can be translated like any other SELECT.
            nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(j), nodes.begin() + static_cast<std::ptrdiff_t>(end));
        }
        break;
    }
    if (distinct)
        CheckDistinctOrder(nodes, listStart);
    if (top) {
        // A LIMIT at the end would cut the result of the whole union and not that of the one
        // SELECT holding the TOP.
        for (const auto& n : nodes)
            if (IsWord(n, "UNION"))
                FailTop(u"TOP is not supported in a union query");
        // With an ORDER BY the ties must be counted, and PERCENT needs the total number of rows,
        // so both go to TranslateTop. A plain count without an order just gets a LIMIT at the end.
        for (std::size_t i = selectPos; i + 1 < nodes.size(); ++i)
            if (IsWord(nodes[i], "ORDER") && IsWord(nodes[i + 1], "BY"))
                return TranslateTop(nodes, selectPos, distinct, *top);
        if (top->Percent)
            return TranslateTop(nodes, selectPos, distinct, *top);
    }
    // DELETE * FROM T A / DELETE T.* FROM T: no column list, and AS before an alias.
    std::size_t aliasPos = SIZE_MAX;
    if (!nodes.empty() && IsWord(nodes[0], "DELETE")) {
        std::size_t from = 1;
        while (from < nodes.size() && !IsWord(nodes[from], "FROM"))
            ++from;
        if (from < nodes.size()) {
            // Removes what stands between DELETE and FROM. Afterwards the nodes are DELETE, FROM,
            // the table and perhaps an alias, which is why the alias is looked for at index 3.
            nodes.erase(nodes.begin() + 1, nodes.begin() + static_cast<std::ptrdiff_t>(from));
            // DELETE FROM name [alias]
            std::size_t p = 3;
            if (nodes.size() > p && !nodes[p].IsGroup() &&
                (nodes[p].Token->Kind == TJetTokenKind::Word || nodes[p].Token->Kind == TJetTokenKind::Name) &&
                !IsWord(nodes[p], "WHERE") && !IsWord(nodes[p], "AS"))
                aliasPos = p;
        }
    }
    std::string out = TranslateRange(nodes, 0, nodes.size(), aliasPos);
    if (top)
        out += " LIMIT " + top->Count;
    return out;
}

// Jet's TOP keeps every row that ties with the last one in the ORDER BY, and
// TOP n PERCENT keeps n percent of the rows, rounded up (ties again kept).
// The statement keeps its own ORDER BY and gets a LIMIT counted by a
// subquery that ranks the same rows by the same keys: the rows ranked within
// the count are exactly the first rows in that order, whatever the order
// among tied rows.
std::string TTranslator::TranslateTop(const std::vector<TNode>& nodes, std::size_t selectPos, bool distinct,
                                      const TTopClause& top)
{
    // Expects the TOP clause to be gone already; TranslateList has erased it.
    std::size_t listStart = selectPos + 1;
    if (listStart < nodes.size() && (IsWord(nodes[listStart], "DISTINCT") || IsWord(nodes[listStart], "ALL")))
        ++listStart;
    std::size_t fromPos = listStart, orderPos = nodes.size();
    while (fromPos < nodes.size() && !IsWord(nodes[fromPos], "FROM"))
        ++fromPos;
    for (std::size_t i = listStart; i + 1 < nodes.size(); ++i)
        if (IsWord(nodes[i], "ORDER") && IsWord(nodes[i + 1], "BY"))
            orderPos = i;
    // In a SELECT without FROM the search runs past the ORDER BY. Pulling it back makes the list
    // end there and the FROM part empty.
    if (fromPos > orderPos)
        fromPos = orderPos;

    std::string keys, rankOrder;
    int keyCount = 0;
    // Each ORDER BY term is added to the inner SELECT as a column jet_top_key1, jet_top_key2 and
    // so on, and the ranking sorts by those names. Without an ORDER BY the start lies beyond the
    // end, so the loop is skipped and rankOrder stays empty.
    for (std::size_t start = orderPos + 2; start < nodes.size();) {
        std::size_t end = start;
        while (end < nodes.size() && !IsSymbol(nodes[end], u","))
            ++end;
        std::size_t exprEnd = end;
        std::string direction;
        // The decrement drops the direction word from the expression while reading it. ASC is the
        // default and is not written.
        if (exprEnd > start && (IsWord(nodes[exprEnd - 1], "DESC") || IsWord(nodes[exprEnd - 1], "ASC")))
            direction = IsWord(nodes[--exprEnd], "DESC") ? " DESC" : "";
        if (exprEnd == start)
            FailTop(u"Syntax error in ORDER BY clause");
        const std::string key = "jet_top_key" + std::to_string(++keyCount);
        keys += ", " + TranslateRange(nodes, start, exprEnd) + " AS " + key;
        // An expression sorts as text the Jet way, as in the statement's own ORDER BY.
        const bool expression = exprEnd - start > 1 || nodes[start].IsGroup() || nodes[start].Token->Kind == TJetTokenKind::Text;
        rankOrder += (rankOrder.empty() ? "" : ", ") + key + (expression ? " COLLATE JETTEXT" : "") + direction;
        start = end + 1;
    }
    const std::string inner = std::string("SELECT ") + (distinct ? "DISTINCT " : "") +
                              TranslateRange(nodes, listStart, fromPos) + keys + " " +
                              TranslateRange(nodes, fromPos, orderPos);
    // RANK gives tied rows the same number. For TOP 2 over 10, 20, 20, 30 the ranks are 1, 2, 2,
    // 4; three rows have a rank of at most 2, so the LIMIT is 3. For 25 PERCENT of 10 untied rows,
    // ranks 1 to 3 satisfy (rank - 1) * 100 < 250, which gives 3 rows.
    const std::string ranked = std::string("SELECT ") +
                               (rankOrder.empty() ? "ROW_NUMBER() OVER ()" : "RANK() OVER (ORDER BY " + rankOrder + ")") +
                               " AS jet_top_rank" + (top.Percent ? ", COUNT(*) OVER () AS jet_top_total" : "") +
                               " FROM (" + inner + ")";
    // rank <= ceil(total * n / 100) is rank - 1 < total * n / 100 for a whole rank.
    const std::string kept = top.Percent ? "(jet_top_rank - 1) * 100.0 < jet_top_total * " + top.Count
                                         : "jet_top_rank <= " + top.Count;
    return TranslateRange(nodes, 0, nodes.size()) + " LIMIT (SELECT COUNT(*) FROM (" + ranked + ") WHERE " + kept + ")";
}

// Works in two passes. The first turns nodes into units of translated text; the second rewrites
// the runs between boundaries and adds collations and Jet's logical values where they are needed.
std::string TTranslator::TranslateRange(const std::vector<TNode>& nodes, std::size_t from, std::size_t to, std::size_t aliasPos)
{
    std::vector<TUnit> units;
    for (std::size_t i = from; i < to; ++i) {
        const TNode& node = nodes[i];
        // The neighbours are taken from the whole node list and not just from the range, so a word
        // at its edge is still judged in its context.
        const TNode* prev = i > 0 ? &nodes[i - 1] : nullptr;
        const TNode* next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
        if (i == aliasPos)
            units.push_back({TUnitKind::Boundary, "AS"});
        if (node.IsGroup()) {
            // Translates the contents as a list of their own, so a group holding a SELECT gets the
            // full treatment of a statement.
            std::string inner = "(" + TranslateList(node.Children) + ")";
            // A function call: the name and its arguments are one operand.
            if (!units.empty() && prev && !prev->IsGroup() && prev->Token->Kind == TJetTokenKind::Word &&
                !IsBoundaryWord(*prev->Token, true) && units.back().Kind == TUnitKind::Operand) {
                // Name and arguments become one unit, so in Left(a, 2) + b the operator rewriting
                // sees a single operand before the +.
                units.back().Text += inner;
                continue;
            }
            units.push_back({TUnitKind::Operand, inner});
            continue;
        }
        const TJetToken& t = *node.Token;
        std::string text = TokenText(t, prev, next);
        if (t.Kind == TJetTokenKind::Symbol) {
            const WideString& s = t.Source;
            // A dot is glued to the unit before it; the next name or * finds it there and is
            // appended, which makes T.Name a single operand.
            if (s == u".") {
                if (!units.empty())
                    units.back().Text += ".";
                continue;
            }
            // Tells the two meanings of * apart: after an operand it multiplies, otherwise it
            // stands for all columns.
            const bool afterOperand = !units.empty() && units.back().Kind == TUnitKind::Operand;
            if (s == u"," || s == u"=" || s == u"<>" || s == u"<" || s == u">" || s == u"<=" || s == u">=" || s == u";")
                units.push_back({TUnitKind::Boundary, text});
            else if (s == u"*" && afterOperand && units.back().Text.back() == '.')
                units.back().Text += text; // T.*
            else if ((s == u"*" && !afterOperand) || s == u"?")
                units.push_back({TUnitKind::Operand, text}); // SELECT *, COUNT(*) and parameters
            else
                units.push_back({TUnitKind::Operator, text});
            continue;
        }
        if (t.Kind == TJetTokenKind::Word && IsJetWord(t, "MOD")) {
            // Written in upper case whatever the source had, because RewriteTerm compares operator
            // texts exactly.
            units.push_back({TUnitKind::Operator, "MOD"});
            continue;
        }
        if (t.Kind == TJetTokenKind::Word && IsBoundaryWord(t, next && next->IsGroup())) {
            units.push_back({TUnitKind::Boundary, text});
            continue;
        }
        // The part after a dot continues a qualified name.
        if (prev && IsSymbol(*prev, u".") && !units.empty() && !units.back().Text.empty() && units.back().Text.back() == '.') {
            units.back().Text += text;
            continue;
        }
        units.push_back({TUnitKind::Operand, text});
    }

    // Jet compares and sorts every text without regard to case. A column
    // brings the text collation along; the result of an expression has none,
    // so an ORDER BY or GROUP BY term, or a comparison with no column on
    // either side, that is an expression or a text literal gets it here.
    // Bare names and numbers (ORDER BY 1 names a column) stay as written, so
    // indexes keep serving them.
    auto needsCollation = [&](std::size_t from, std::size_t to) {
        // True for several units, for one that contains a parenthesis, and for a text literal. An
        // empty range gives false, so units[from] is read only when it exists.
        return to - from > 1 ||
               (to - from == 1 && (units[from].Text.find('(') != std::string::npos || units[from].Text[0] == '\''));
    };
    auto isComparison = [](const std::string& t) { return t == "=" || t == "<>" || t == "<" || t == ">" || t == "<=" || t == ">="; };
    std::vector<std::size_t> boundaries;
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i].Kind == TUnitKind::Boundary)
            boundaries.push_back(i);
    // The end of the units serves as a last boundary, so the final run is written by the same
    // loop.
    boundaries.push_back(units.size());

    std::string out;
    std::size_t segStart = 0;
    bool inSortList = false; // the terms of ORDER BY or GROUP BY
    // A logical result in a select list is Jet's True (-1) or False (0): the
    // engine's 1 is negated. The conditions of WHERE, ON and HAVING stay as
    // they are (any value but 0 is true there, and their indexes serve them).
    bool inSelectList = false, itemLogical = false, itemNamed = false;
    std::size_t itemStart = 0; // where the current item begins in out
    // Puts a finished logical item into -( ): SELECT a > 1 AS b becomes SELECT -(a > 1) AS b. It
    // must run before the text that ends the item is added to out, since it rewrites everything
    // from itemStart on.
    auto closeItem = [&] {
        const std::size_t first = inSelectList && itemLogical && !itemNamed && itemStart < out.size()
                                      ? out.find_first_not_of(' ', itemStart)
                                      : std::string::npos;
        if (first != std::string::npos) {
            const std::string expression = out.substr(first);
            out.resize(itemStart);
            out += " -(" + expression + ")";
        }
        itemLogical = false;
    };
    for (std::size_t k = 0; k < boundaries.size(); ++k) {
        const std::size_t i = boundaries[k];
        const std::string* boundary = i < units.size() ? &units[i].Text : nullptr;
        if (i > segStart) {
            std::string segment = RewriteSegment(units, segStart, i);
            bool collate = false;
            if (inSortList)
                collate = needsCollation(segStart, i);
            else if (boundary && isComparison(*boundary)) {
                // Both sides must lack a column, as a column would bring its own collation. The
                // collation goes on the left side, which is enough for the whole comparison:
                // UCase(Name) = 'SMITH' becomes (jet_ucase(Name)) COLLATE JETTEXT = 'SMITH'.
                const std::size_t rightEnd = k + 1 < boundaries.size() ? boundaries[k + 1] : units.size();
                collate = needsCollation(segStart, i) && needsCollation(i + 1, rightEnd);
            }
            if (!out.empty())
                out += ' ';
            out += collate ? "(" + segment + ") COLLATE JETTEXT" : segment;
        }
        if (!boundary) {
            closeItem();
            break;
        }
        if (inSelectList) {
            const bool startOfItem = itemStart == out.size();
            bool endOfList = false;
            for (const char* word : {"FROM", "INTO", "UNION", "WHERE", "GROUP", "HAVING", "ORDER"})
                endOfList = endOfList || SameWord(*boundary, word);
            // A comma, AS or the start of the next clause ends the expression. After AS only the
            // alias follows, and itemNamed keeps that from being taken for an expression to
            // negate.
            if (*boundary == "," || SameWord(*boundary, "AS") || endOfList) {
                closeItem();
                itemNamed = SameWord(*boundary, "AS");
                inSelectList = !endOfList;
            } else if (isComparison(*boundary) || SameWord(*boundary, "AND") || SameWord(*boundary, "OR") ||
                       SameWord(*boundary, "NOT") || SameWord(*boundary, "XOR") || SameWord(*boundary, "LIKE") ||
                       SameWord(*boundary, "IS") || SameWord(*boundary, "BETWEEN") || SameWord(*boundary, "IN") ||
                       SameWord(*boundary, "EXISTS")) {
                itemLogical = true;
            }
            // Moves the start of the item behind DISTINCT, so the result is SELECT DISTINCT -(a >
            // 1) and the word does not end up inside the parentheses. SIZE_MAX marks the start as
            // open until the word has been written.
            if (startOfItem && (SameWord(*boundary, "DISTINCT") || SameWord(*boundary, "ALL")))
                itemStart = SIZE_MAX; // set again after the word
        }
        // Commas and directions belong to the sort list; another boundary, such as HAVING, ends
        // it.
        if (inSortList && *boundary != "," && !SameWord(*boundary, "ASC") && !SameWord(*boundary, "DESC"))
            inSortList = false;
        // Set after the test above, since BY is itself a boundary that would end the list at once.
        if (SameWord(*boundary, "BY") && i > 0 && (SameWord(units[i - 1].Text, "ORDER") || SameWord(units[i - 1].Text, "GROUP")))
            inSortList = true;
        if (!out.empty() && *boundary != ",")
            out += ' ';
        out += *boundary;
        segStart = i + 1;
        if (SameWord(*boundary, "SELECT"))
            inSelectList = true, itemNamed = false, itemLogical = false;
        // The start is taken after the boundary has been added to out, so that closeItem leaves
        // SELECT or the comma in place.
        if (inSelectList && (*boundary == "," || SameWord(*boundary, "SELECT") || itemStart == SIZE_MAX)) {
            itemStart = out.size();
            itemNamed = false;
        }
    }
    return out;
}

// Takes at most 6 digits, so the value can't overflow an int. A seventh digit stays in the text,
// where the caller finds it instead of a separator and fails. Returns false when there is no digit
// at pos.
bool ReadNumber(WideStringView text, std::size_t& pos, int& value)
{
    std::size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9' && pos - start < 6)
        value = value * 10 + (text[pos++] - u'0');
    return pos > start;
}

void SkipBlanks(WideStringView text, std::size_t& pos)
{
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t'))
        ++pos;
}

// Reads hour:minute with optional seconds and an optional AM or PM. pos ends behind what was read;
// whether anything may follow is for the caller to check.
bool ReadTime(WideStringView text, std::size_t& pos, TDateTime& result)
{
    int hour, minute, second = 0;
    if (!ReadNumber(text, pos, hour) || pos >= text.size() || text[pos] != u':')
        return false;
    ++pos;
    if (!ReadNumber(text, pos, minute))
        return false;
    if (pos < text.size() && text[pos] == u':') {
        ++pos;
        if (!ReadNumber(text, pos, second))
            return false;
    }
    SkipBlanks(text, pos);
    if (pos + 2 <= text.size()) {
        WideString marker = JetUpper(text.substr(pos, 2));
        if (marker == u"AM" || marker == u"PM") {
            // PM needs an hour from 1 to 12, AM accepts 0 as well. Then 12:30 AM becomes 0:30,
            // 12:30 PM stays, and 1:05 PM becomes 13:05.
            if (hour < 1 && marker == u"PM")
                return false;
            if (hour > 12)
                return false;
            if (marker == u"PM" && hour < 12)
                hour += 12;
            else if (marker == u"AM" && hour == 12)
                hour = 0;
            pos += 2;
        }
    }
    // ReadNumber yields no negative values, so testing the upper limits is enough.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    result = EncodeTime(static_cast<Word>(hour), static_cast<Word>(minute), static_cast<Word>(second), 0);
    return true;
}

} // namespace

// Accepts a date, a time, or a date followed by a time, with blanks around them. Result is written
// only on success.
bool TryParseJetDate(WideStringView Text, TDateTime& Result)
{
    std::size_t pos = 0;
    SkipBlanks(Text, pos);
    std::size_t save = pos;
    int a, b, c;
    TDateTime day = 0, time = 0;
    bool haveDate = false;
    if (ReadNumber(Text, pos, a) && pos < Text.size() && (Text[pos] == u'/' || Text[pos] == u'-')) {
        const WideChar sep = Text[pos++];
        // Both separators must be the same, so 1/2-2000 is refused.
        if (!ReadNumber(Text, pos, b) || pos >= Text.size() || Text[pos] != sep)
            return false;
        ++pos;
        if (!ReadNumber(Text, pos, c))
            return false;
        int year, month, dayOfMonth;
        // The month comes first by default: 1/2/2000 is January 2. With dashes and a first number
        // above 31 the year comes first, as in 2000-1-2.
        if (sep == u'-' && a > 31) {
            year = a, month = b, dayOfMonth = c;
        } else {
            month = a, dayOfMonth = b, year = c;
        }
        // Two-digit years are split at 30: 29 means 2029 and 30 means 1930.
        if (year < 100)
            year += year < 30 ? 2000 : 1900;
        if (!TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(dayOfMonth), day))
            return false;
        haveDate = true;
        SkipBlanks(Text, pos);
    } else {
        // In 10:30 the 10 was read as a possible month. Going back lets ReadTime read it as the
        // hour.
        pos = save;
    }
    if (pos < Text.size()) {
        if (!ReadTime(Text, pos, time))
            return false;
        SkipBlanks(Text, pos);
    } else if (!haveDate) {
        return false;
    }
    if (pos != Text.size())
        return false;
    // For days before the zero date the time is a fraction counted away from zero, so 6:00 on day
    // -1 is -1.25; adding it would give -0.75, which means another day.
    Result = day < 0 ? day - time : day + time;
    return true;
}

// Writes the shortest digits that read back as the same double, with a point whatever the locale.
// Infinities and NaN have no SQL literal and become NULL.
std::string JetNumberText(double Value)
{
    if (!std::isfinite(Value))
        return "NULL";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // Marks whole numbers as floating point for the engine: 5 becomes 5.0, while 1e+30 is left
    // alone because of its exponent.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

// Throws EJetSyntaxError for unbalanced parentheses and for what the translator refuses. Without a
// table lookup, Currency aggregates are not recognised and joined updates fail for want of a known
// primary key. The tokens are a local that outlives the tree and the translator, as both point
// into it.
std::string TranslateJetSql(WideStringView Sql, const TJetTableLookup& Tables)
{
    const std::vector<TJetToken> tokens = JetTokenize(Sql);
    std::size_t pos = 0;
    std::vector<TNode> tree = BuildTree(tokens, pos, false, Sql);
    return TTranslator(Sql, tokens, Tables).Translate(std::move(tree));
}
