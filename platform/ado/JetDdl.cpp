/*
 * Reads one DDL statement by recursive descent and applies it to the engine's catalog. The
 * constructor turns the text into a token list without white space, and Run chooses the statement
 * from its leading words. CREATE TABLE fills a new model, while the index statements and ALTER
 * TABLE edit a copy of the engine's model and pass it to AlterTable, which works out what has to
 * change in the file. CREATE TABLE, CREATE INDEX and ALTER TABLE reach the engine after the
 * statement has been read to its end, so a syntax error in them leaves the catalog as it was.
 */
#include "JetDdl.h"

#include "JetEngine.h"

#include <charconv>
#include <optional>
#include <string>

namespace {

// Serves a single statement: FPos moves forward and nothing sets it back. The reader keeps a view
// of the statement's text, so that text must outlive it.
class TDdlReader {
public:
    // White space is dropped from the token list but remembered per token in FSpaceBefore, under
    // the same index, because DefaultText has to put it back.
    TDdlReader(TJetEngine& engine, WideStringView sql) : FEngine(engine), FSql(sql)
    {
        bool space = false;
        for (auto& t : JetTokenize(sql)) {
            if (t.Kind == TJetTokenKind::Space) {
                space = true;
                continue;
            }
            FSpaceBefore.push_back(space);
            FTokens.push_back(std::move(t));
            space = false;
        }
        // Closing semicolons go, so that AtEnd holds after the last clause: "DROP TABLE t ;"
        // leaves three tokens. FSpaceBefore keeps its extra entries at the back, which does not
        // disturb the shared index.
        while (!FTokens.empty() && FTokens.back().Kind == TJetTokenKind::Symbol && FTokens.back().Source == u";")
            FTokens.pop_back();
    }

    bool Run();

private:
    // "(n)" after a type name: the field size, a whole number an int holds.
    std::optional<int> FieldSize()
    {
        // A missing parenthesis is no error: the empty result tells the caller to leave the
        // column's size alone.
        if (!AcceptSymbol(u"("))
            return std::nullopt;
        const std::string digits(Peek().Source.begin(), Peek().Source.end());
        int size = 0;
        // The number must use up the whole token. "50" gives 50; "2.5" stops at the point, so end
        // falls short, and 99999999999 reports a range error; both raise.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
        if (Peek().Kind != TJetTokenKind::Number || error != std::errc() || end != digits.data() + digits.size())
            Fail("field definition");
        ++FPos;
        ExpectSymbol(u")", "field definition");
        return size;
    }
    bool AtEnd() const { return FPos >= FTokens.size(); }
    // Past the end this gives an empty token of kind Space. That kind never enters FTokens, so it
    // fails the kind tests for symbols, names and numbers, and callers need no bounds check. The
    // token list does not change after the constructor, so the returned reference stays valid when
    // FPos moves on.
    const TJetToken& Peek(std::size_t ahead = 0) const
    {
        static const TJetToken none{TJetTokenKind::Space, {}, {}};
        return FPos + ahead < FTokens.size() ? FTokens[FPos + ahead] : none;
    }
    // Moves on when the word matches and leaves FPos alone otherwise, so alternatives can be tried
    // one after another in an if-else chain.
    bool Accept(const char* word)
    {
        if (IsJetWord(Peek(), word)) {
            ++FPos;
            return true;
        }
        return false;
    }
    bool AcceptSymbol(const char16_t* s)
    {
        if (Peek().Kind == TJetTokenKind::Symbol && Peek().Source == s) {
            ++FPos;
            return true;
        }
        return false;
    }
    // Does not return, which lets callers go on as if their condition held, for instance reading
    // an optional type right after testing it.
    [[noreturn]] void Fail(const char* clause) const
    {
        throw EJetSyntaxError(u"Syntax error in " + AsciiToWideText(clause) + u".");
    }
    // Widens character by character, which is right for ASCII alone; the clause names passed in
    // are plain literals.
    static WideString AsciiToWideText(const char* s) { return WideString(s, s + std::char_traits<char>::length(s)); }
    void Expect(const char* word, const char* clause)
    {
        if (!Accept(word))
            Fail(clause);
    }
    void ExpectSymbol(const char16_t* s, const char* clause)
    {
        if (!AcceptSymbol(s))
            Fail(clause);
    }
    // Takes a bare word as it is written, or the Value of a Name token. No list of reserved words
    // is consulted, so a keyword in this position is read as a name.
    WideString Name(const char* clause)
    {
        const TJetToken& t = Peek();
        if (t.Kind != TJetTokenKind::Word && t.Kind != TJetTokenKind::Name)
            Fail(clause);
        ++FPos;
        return t.Kind == TJetTokenKind::Name ? t.Value : t.Source;
    }
    // Reads a parenthesised list with at least one name. "(a, b DESC)" gives the names a and b
    // and, when asked for, the flags false and true. Key lists pass no vector: a direction is then
    // accepted and dropped.
    std::vector<WideString> NameList(const char* clause, std::vector<bool>* descending = nullptr)
    {
        ExpectSymbol(u"(", clause);
        std::vector<WideString> names;
        do {
            names.push_back(Name(clause));
            bool desc = false;
            if (Accept("DESC"))
                desc = true;
            else
                Accept("ASC");
            if (descending)
                descending->push_back(desc);
        } while (AcceptSymbol(u","));
        ExpectSymbol(u")", clause);
        return names;
    }
    // Copies the engine's model into FTable and returns the copy, so edits stay private until
    // AlterTable receives them and an exception halfway simply discards them. A second call would
    // overwrite the first table's copy.
    TJetTable& Table(const WideString& name)
    {
        const TJetTable* t = FEngine.FindTable(name);
        if (!t)
            throw EOleException(u"The Microsoft Jet database engine cannot find the input table or query '" + name +
                                u"'.  Make sure it exists and that its name is spelled correctly.");
        FTable = *t;
        return FTable;
    }
    WideString DefaultText();
    void ColumnAttributes(TJetColumn& column);
    TJetColumn ColumnDefinition(TJetTable& table);
    bool Constraint(TJetTable& table, WideString name);
    void CreateTable();
    void CreateIndex(bool unique);
    void AlterTable();
    void CreateQuery();
    WideString RestOfStatement() const;

    TJetEngine& FEngine;
    WideStringView FSql;
    std::vector<TJetToken> FTokens;
    std::vector<bool> FSpaceBefore; // per token: written after white space
    std::size_t FPos = 0;
    TJetTable FTable;
};

// The default expression's text: everything up to the next attribute keyword
// or the end of the column definition.
WideString TDdlReader::DefaultText()
{
    WideString text;
    // Inside parentheses commas and keywords belong to the expression. "IIf(a, 1, 0) NOT NULL"
    // yields "IIf(a, 1, 0)": the commas are met at depth 1, and NOT ends the text at depth 0.
    int depth = 0;
    while (!AtEnd()) {
        const TJetToken& t = Peek();
        // A closing parenthesis at depth 0 is the one that ends the column list; stopping there
        // leaves it to the caller and keeps depth from falling below zero.
        if (depth == 0 && (IsJetWord(t, "NOT") || IsJetWord(t, "NULL") || IsJetWord(t, "WITH") ||
                           IsJetWord(t, "CONSTRAINT") || IsJetWord(t, "PRIMARY") || IsJetWord(t, "UNIQUE") ||
                           (t.Kind == TJetTokenKind::Symbol && (t.Source == u"," || t.Source == u")"))))
            break;
        if (t.Kind == TJetTokenKind::Symbol && t.Source == u"(")
            ++depth;
        if (t.Kind == TJetTokenKind::Symbol && t.Source == u")")
            --depth;
        // White space of whatever length between two tokens becomes one space, and none is added
        // where the statement had none.
        if (!text.empty() && FSpaceBefore[FPos])
            text += u' ';
        text += t.Source;
        ++FPos;
    }
    if (text.empty())
        Fail("field definition");
    return text;
}

// Loops until a token is no attribute and leaves that token to the caller. Attributes may
// therefore come in any order, and a repeated one overrides the earlier.
void TDdlReader::ColumnAttributes(TJetColumn& column)
{
    for (;;) {
        if (Accept("NOT")) {
            Expect("NULL", "field definition");
            column.Nullable = false;
        } else if (Accept("NULL")) {
            column.Nullable = true;
        } else if (Accept("WITH")) {
            // The compression option is read for its syntax and leaves no trace in the model.
            if (!Accept("COMPRESSION") && !Accept("COMP"))
                Fail("field definition");
        } else if (Accept("DEFAULT")) {
            column.Default = DefaultText();
        } else {
            return;
        }
    }
}

// Returns the column without adding it to the table, but puts a key declared with it into
// table.Keys at once. For a moment the key names a column the table lacks; the engine checks key
// columns when it gets the finished model.
TJetColumn TDdlReader::ColumnDefinition(TJetTable& table)
{
    TJetColumn column;
    column.Name = Name("field definition");
    const WideString typeName = Name("field definition");
    const auto type = JetTypeFromName(typeName);
    if (!type)
        Fail("field definition");
    column.Type = *type;
    // Looks back at the type name just read, because the type alone does not say that the column
    // numbers itself. Name has moved FPos on, so FPos - 1 is valid.
    if (IsJetWord(FTokens[FPos - 1], "COUNTER") || IsJetWord(FTokens[FPos - 1], "AUTOINCREMENT"))
        column.AutoIncrement = true;
    if (const auto size = FieldSize())
        column.Size = *size;
    ColumnAttributes(column);
    // A constraint on the column itself.
    if (Accept("CONSTRAINT")) {
        const WideString name = Name("CONSTRAINT clause");
        TJetKey key;
        key.Name = name;
        // A constraint written behind a column covers that column alone: "ID COUNTER CONSTRAINT pk
        // PRIMARY KEY" gives the key pk on ID.
        key.Columns = {column.Name};
        if (Accept("PRIMARY")) {
            Expect("KEY", "CONSTRAINT clause");
            key.Type = jkPrimary;
        } else if (Accept("UNIQUE")) {
            key.Type = jkUnique;
        } else if (Accept("REFERENCES")) {
            key.Type = jkForeign;
            key.RelatedTable = Name("CONSTRAINT clause");
            key.RelatedColumns = NameList("CONSTRAINT clause");
        } else {
            Fail("CONSTRAINT clause");
        }
        table.Keys.push_back(std::move(key));
    } else if (Accept("PRIMARY")) {
        Expect("KEY", "field definition");
        // A primary key declared without a name is stored as PrimaryKey, since keys are found and
        // dropped by name.
        table.Keys.push_back(TJetKey{u"PrimaryKey", jkPrimary, {column.Name}, {}, {}, jrNone, jrNone});
    }
    return column;
}

// CONSTRAINT name PRIMARY KEY (..) | UNIQUE (..) | FOREIGN KEY (..) REFERENCES t (..) [ON DELETE|UPDATE CASCADE|NO ACTION]
bool TDdlReader::Constraint(TJetTable& table, WideString name)
{
    // The caller has already read CONSTRAINT and the name. False means that no known kind of
    // constraint follows; both callers turn it into a syntax error.
    TJetKey key;
    key.Name = std::move(name);
    if (Accept("PRIMARY")) {
        Expect("KEY", "CONSTRAINT clause");
        key.Type = jkPrimary;
        key.Columns = NameList("CONSTRAINT clause");
    } else if (Accept("UNIQUE")) {
        key.Type = jkUnique;
        key.Columns = NameList("CONSTRAINT clause");
    } else if (Accept("FOREIGN")) {
        Expect("KEY", "CONSTRAINT clause");
        key.Type = jkForeign;
        key.Columns = NameList("CONSTRAINT clause");
        Expect("REFERENCES", "CONSTRAINT clause");
        key.RelatedTable = Name("CONSTRAINT clause");
        key.RelatedColumns = NameList("CONSTRAINT clause");
        // The two rules may come in either order. "ON DELETE CASCADE ON UPDATE NO ACTION" sets
        // DeleteRule to jrCascade and UpdateRule to jrNone.
        while (Accept("ON")) {
            const bool del = Accept("DELETE");
            if (!del)
                Expect("UPDATE", "CONSTRAINT clause");
            int rule = jrNone;
            if (Accept("CASCADE"))
                rule = jrCascade;
            else if (Accept("NO"))
                Expect("ACTION", "CONSTRAINT clause");
            else
                Fail("CONSTRAINT clause");
            (del ? key.DeleteRule : key.UpdateRule) = rule;
        }
    } else {
        return false;
    }
    // Tested before the new key is added, as PrimaryKey would otherwise find the new one.
    if (key.Type == jkPrimary && table.PrimaryKey())
        throw EOleException(u"Primary key already exists.");
    // Keys and indexes share one set of names, because DROP INDEX and DROP CONSTRAINT look a name
    // up in both lists.
    if (table.FindKey(key.Name) || table.FindIndex(key.Name))
        throw EOleException(u"Index already exists.");
    table.Keys.push_back(std::move(key));
    return true;
}

void TDdlReader::CreateTable()
{
    TJetTable table;
    table.Name = Name("CREATE TABLE statement");
    ExpectSymbol(u"(", "CREATE TABLE statement");
    do {
        if (Accept("CONSTRAINT")) {
            WideString name = Name("CONSTRAINT clause");
            if (!Constraint(table, std::move(name)))
                Fail("CONSTRAINT clause");
        } else {
            table.Columns.push_back(ColumnDefinition(table));
        }
    } while (AcceptSymbol(u","));
    ExpectSymbol(u")", "CREATE TABLE statement");
    if (!AtEnd())
        Fail("CREATE TABLE statement");
    FEngine.CreateTable(table);
}

// Edits the table's copy: an index declared WITH PRIMARY is stored as a primary key, any other
// goes into the index list.
void TDdlReader::CreateIndex(bool unique)
{
    TJetIndex index;
    index.Unique = unique;
    index.Name = Name("CREATE INDEX statement");
    Expect("ON", "CREATE INDEX statement");
    TJetTable& table = Table(Name("CREATE INDEX statement"));
    index.Columns = NameList("CREATE INDEX statement", &index.Descending);
    bool primary = false;
    if (Accept("WITH")) {
        // Options follow one another without separators up to the end of the statement. IGNORE
        // NULL is accepted and has no effect on the model.
        do {
            if (Accept("PRIMARY"))
                primary = true;
            else if (Accept("DISALLOW"))
                Expect("NULL", "CREATE INDEX statement"), index.NullsDisallowed = true;
            else if (Accept("IGNORE"))
                Expect("NULL", "CREATE INDEX statement");
            else
                Fail("CREATE INDEX statement");
        } while (!AtEnd());
    }
    if (!AtEnd())
        Fail("CREATE INDEX statement");
    if (table.FindIndex(index.Name) || table.FindKey(index.Name))
        throw EOleException(u"Index already exists.");
    if (primary) {
        if (table.PrimaryKey())
            throw EOleException(u"Primary key already exists.");
        table.Keys.push_back(TJetKey{index.Name, jkPrimary, index.Columns, {}, {}, jrNone, jrNone});
    } else {
        table.Indexes.push_back(std::move(index));
    }
    FEngine.AlterTable(table);
}

void TDdlReader::AlterTable()
{
    TJetTable& table = Table(Name("ALTER TABLE statement"));
    if (Accept("ADD")) {
        if (Accept("CONSTRAINT")) {
            WideString name = Name("CONSTRAINT clause");
            if (!Constraint(table, std::move(name)))
                Fail("CONSTRAINT clause");
        } else {
            Accept("COLUMN");
            TJetColumn column = ColumnDefinition(table);
            // The name is known only once the definition is read. A key which that definition
            // added lies in the working copy and disappears with the exception.
            if (table.FindColumn(column.Name))
                throw EOleException(u"Field '" + column.Name + u"' already exists in table '" + table.Name + u"'.");
            table.Columns.push_back(std::move(column));
        }
    } else if (Accept("DROP")) {
        if (Accept("CONSTRAINT")) {
            const WideString name = Name("ALTER TABLE statement");
            // The counts are added rather than joined with ||, which would skip the index list as
            // soon as a key had matched.
            const bool gone = std::erase_if(table.Keys, [&](const TJetKey& k) { return JetSameName(k.Name, name); }) +
                              std::erase_if(table.Indexes, [&](const TJetIndex& i) { return JetSameName(i.Name, name); });
            if (!gone)
                throw EOleException(u"CHECK constraint '" + name + u"' does not exist.");
        } else {
            Accept("COLUMN");
            const WideString name = Name("ALTER TABLE statement");
            if (!table.FindColumn(name))
                throw EOleException(u"Field '" + name + u"' doesn't exist in destination table '" + table.Name + u"'.");
            // Keys and indexes refer to columns by name, so a column one of them uses has to stay
            // until that key or index is dropped.
            for (const auto& k : table.Keys)
                for (const auto& c : k.Columns)
                    if (JetSameName(c, name))
                        throw EOleException(u"Cannot delete a field that is part of an index or is needed by the system.");
            for (const auto& i : table.Indexes)
                for (const auto& c : i.Columns)
                    if (JetSameName(c, name))
                        throw EOleException(u"Cannot delete a field that is part of an index or is needed by the system.");
            std::erase_if(table.Columns, [&](const TJetColumn& c) { return JetSameName(c.Name, name); });
        }
    } else if (Accept("ALTER")) {
        Accept("COLUMN");
        const WideString name = Name("ALTER TABLE statement");
        // Points into the working copy; it stays valid because this branch neither adds nor
        // removes columns.
        TJetColumn* column = table.FindColumn(name);
        if (!column)
            throw EOleException(u"Field '" + name + u"' doesn't exist in destination table '" + table.Name + u"'.");
        if (Accept("SET")) {
            Expect("DEFAULT", "ALTER TABLE statement");
            column->Default = DefaultText();
        } else if (Accept("DROP")) {
            Expect("DEFAULT", "ALTER TABLE statement");
            column->Default.clear();
        } else if (Accept("LOGICAL")) {
            // Jet's way of saying a Yes/No column is required.
            Expect("NOT", "ALTER TABLE statement");
            Expect("NULL", "ALTER TABLE statement");
            column->Nullable = false;
        } else {
            // A new type; the other attributes stay unless the clause names them.
            const WideString typeName = Name("field definition");
            const auto type = JetTypeFromName(typeName);
            if (!type)
                Fail("field definition");
            column->Type = *type;
            // Without a size the old one stays: changing a Text(50) column to plain Text keeps 50.
            if (const auto size = FieldSize())
                column->Size = *size;
            ColumnAttributes(*column);
        }
    } else {
        Fail("ALTER TABLE statement");
    }
    if (!AtEnd())
        Fail("ALTER TABLE statement");
    FEngine.AlterTable(table);
}

// Splits the original text again, because FTokens has lost its spacing, and adds up token lengths
// until FPos tokens other than space have passed. In "CREATE VIEW v AS SELECT 1" FPos is 4 after
// AS, and the sum is 17, where SELECT starts. This needs the tokens' Source texts to cover the
// statement without gaps.
WideString TDdlReader::RestOfStatement() const
{
    if (AtEnd())
        return {};
    // The text from the current token on, as written.
    std::size_t offset = 0;
    std::size_t count = 0;
    for (const auto& t : JetTokenize(FSql)) {
        if (t.Kind != TJetTokenKind::Space) {
            if (count == FPos)
                break;
            ++count;
        }
        offset += t.Source.size();
    }
    return WideString(FSql.substr(offset));
}

// Stores the query as it was written instead of joining its tokens. The constructor took closing
// semicolons off the token list but not off the text, so they are trimmed here.
void TDdlReader::CreateQuery()
{
    const WideString name = Name("CREATE VIEW statement");
    Expect("AS", "CREATE VIEW statement");
    WideString text = RestOfStatement();
    while (!text.empty() && (text.back() == u';' || text.back() == u' ' || text.back() == u'\r' || text.back() == u'\n'))
        text.pop_back();
    if (text.empty())
        Fail("CREATE VIEW statement");
    FEngine.SaveQuery(name, text);
}

// Gives false with nothing consumed when the first word is not CREATE, DROP or ALTER, so the
// caller can run the text as ordinary SQL. After one of these words the statement is either
// carried out or raises.
bool TDdlReader::Run()
{
    if (Accept("CREATE")) {
        if (Accept("TABLE"))
            CreateTable();
        else if (Accept("UNIQUE")) {
            Expect("INDEX", "CREATE INDEX statement");
            CreateIndex(true);
        } else if (Accept("INDEX"))
            CreateIndex(false);
        else if (Accept("VIEW") || Accept("PROCEDURE") || Accept("PROC"))
            CreateQuery();
        else
            Fail("CREATE TABLE statement");
        return true;
    }
    if (Accept("DROP")) {
        if (Accept("TABLE")) {
            const WideString name = Name("DROP TABLE statement");
            FEngine.DropTable(name);
        } else if (Accept("INDEX")) {
            const WideString name = Name("DROP statement");
            Expect("ON", "DROP statement");
            TJetTable& table = Table(Name("DROP statement"));
            // DROP INDEX also removes a key of that name, since the engine keeps an index for
            // primary and unique keys under the same set of names.
            const bool gone = std::erase_if(table.Indexes, [&](const TJetIndex& i) { return JetSameName(i.Name, name); }) +
                              std::erase_if(table.Keys, [&](const TJetKey& k) { return JetSameName(k.Name, name); });
            if (!gone)
                throw EOleException(u"Index '" + name + u"' not found.");
            FEngine.AlterTable(table);
        } else if (Accept("VIEW") || Accept("PROCEDURE") || Accept("PROC")) {
            FEngine.DeleteQuery(Name("DROP statement"));
        } else {
            Fail("DROP TABLE or DROP INDEX");
        }
        if (!AtEnd())
            Fail("DROP statement");
        return true;
    }
    if (Accept("ALTER")) {
        Expect("TABLE", "ALTER TABLE statement");
        AlterTable();
        return true;
    }
    return false;
}

} // namespace

bool ExecuteJetDdl(TJetEngine& Engine, WideStringView Sql)
{
    TDdlReader reader(Engine, Sql);
    return reader.Run();
}
