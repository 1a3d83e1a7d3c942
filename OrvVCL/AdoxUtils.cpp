/*
 * Builds table definitions in memory and holds back, as SQL text, the settings that can be applied
 * only once the table is in the database. The column routines go through AddColumn, which appends
 * the column and may queue a default; the key and index routines fill in a description and append
 * it to the table. The caller then appends the table to a catalog and calls PerformCommands, in
 * that order, because the queued ALTER TABLE statements name the table. All commands wait in the
 * one static list behind SQLCommands, so tables built before a run pile up their commands there.
 */
#include "AdoxUtils.h"

#include "AdoConnection.h"
#include "JetEngine.h"
#include "Format.h"
#include "OrvClasses.h"
#include "OrvSysUtils.h"

namespace {

[[noreturn]] void AssertionFailed(const WideString& Message) { throw EOrvInternalError(Message); }

void SetAllowZeroLength(TAdoxColumn& Column, bool Allow) { Column.SetProperty(u"Jet OLEDB:Allow Zero Length", Allow); }

} // namespace

// ---- columns -----------------------------------------------------------------

TAdoxColumn& AddColumn(TAdoxTable& Table, const WideString& Name, TJetType DataType, int DefinedSize, bool Nullable,
                       const WideString& DefaultSQL)
{
    // This local column is only a draft. The reference returned is the one AppendColumn hands
    // back, and callers go on setting properties through it, as StartIDTable does for
    // AutoIncrement.
    TAdoxColumn column(Name, DataType, DefinedSize);
    // An empty string means no default at all. A default of empty text is passed as two quote
    // characters, so it is not empty here and gives SET DEFAULT "".
    if (!DefaultSQL.empty())
        AddDefaultSQL(Table, Name, DefaultSQL);
    column.SetProperty(u"Nullable", Nullable);
    return Table.AppendColumn(column);
}

void AddStandard_String(TAdoxTable& Table, const WideString& Name, int Size)
{
    // The default and the permission belong together: a column that refuses empty text could not
    // take the empty text as its default.
    SetAllowZeroLength(AddColumn(Table, Name, TJetType::Text, Size, false, u"\"\""), true);
}

void AddRequired_String(TAdoxTable& Table, const WideString& Name, int Size)
{
    // With no default, and neither null nor empty text accepted, each new row has to supply a
    // value.
    SetAllowZeroLength(AddColumn(Table, Name, TJetType::Text, Size, false, {}), false);
}

void AddStandard_Memo(TAdoxTable& Table, const WideString& Name)
{
    SetAllowZeroLength(AddColumn(Table, Name, TJetType::Memo, 0, false, u"\"\""), true);
}

void AddRequired_Memo(TAdoxTable& Table, const WideString& Name)
{
    SetAllowZeroLength(AddColumn(Table, Name, TJetType::Memo, 0, false, {}), false);
}

void AddStandard_Memo_Old(TAdoxTable& Table, const WideString& Name)
{
    SetAllowZeroLength(AddColumn(Table, Name, TJetType::Memo, 0, true, {}), true);
}

void Add_Blob_Column(TAdoxTable& Table, const WideString& Name) { AddColumn(Table, Name, TJetType::Binary, 0, true, {}); }

void AddDateColumn(TAdoxTable& Table, const WideString& Name, bool Nullable, const WideString& DefaultSQL)
{
    AddColumn(Table, Name, TJetType::DateTime, 0, Nullable, DefaultSQL);
}

void AddBooleanColumn(TAdoxTable& Table, const WideString& Name, bool Nullable, const WideString& DefaultSQL)
{
    AddColumn(Table, Name, TJetType::Boolean, 2, Nullable, DefaultSQL);
    // The catalog cannot make a Yes/No column required; Jet's DDL can.
    if (!Nullable)
        SQLCommands().Add(Format(u"ALTER TABLE [%s] ALTER [%s] LOGICAL NOT NULL", {Table.Name(), Name}));
}

void AddIntegerColumn(TAdoxTable& Table, const WideString& Name, bool Nullable, const WideString& DefaultSQL)
{
    AddColumn(Table, Name, TJetType::Long, 0, Nullable, DefaultSQL);
}

void AddSmallIntColumn(TAdoxTable& Table, const WideString& Name, bool Nullable, const WideString& DefaultSQL)
{
    AddColumn(Table, Name, TJetType::Integer, 0, Nullable, DefaultSQL);
}

void AddCurrencyColumn(TAdoxTable& Table, const WideString& Name, bool Nullable, const WideString& DefaultSQL)
{
    AddColumn(Table, Name, TJetType::Currency, 0, Nullable, DefaultSQL);
}

// ---- keys, indexes, relations --------------------------------------------------

void AddUniqueKey(TAdoxTable& Table, const WideString& KeyName, const std::vector<WideString>& Columns)
{
    // Checked before anything is built, so a refused call leaves the table as it was.
    if (Columns.empty())
        AssertionFailed(u"Internal Error: AddUniqueKey needs at least one column.");
    TAdoxKey key;
    key.Name = KeyName;
    key.Type = adKeyUnique;
    key.Columns = Columns;
    Table.AppendKey(key);
}

void AddIndex(TAdoxTable& Table, const WideString& IndexName, const std::vector<WideString>& Columns,
              const std::vector<int>& SortOrders, bool Unique, int IndexNulls)
{
    if (Columns.empty())
        AssertionFailed(u"Internal Error: AddIndex needs at least one column.");
    TAdoxIndex index;
    index.Name = IndexName;
    index.Columns = Columns;
    // The shorter list sets the number of steps. With the columns WhenArchived and ContactID and
    // one sort order, only index 0 is pushed; with more orders than columns, the surplus is
    // ignored.
    for (std::size_t i = 0; i < SortOrders.size() && i < Columns.size(); ++i)
        index.SortOrders.push_back(SortOrders[i]);
    index.Unique = Unique;
    index.IndexNulls = IndexNulls;
    Table.AppendIndex(index);
}

void AddForeignKey(TAdoxTable& Table, const WideString& KeyName, const WideString& Column, const WideString& RelatedTable,
                   const WideString& RelatedColumn, int DeleteRule, int UpdateRule)
{
    TAdoxKey key;
    key.Name = KeyName;
    key.Type = adKeyForeign;
    key.RelatedTable = RelatedTable;
    key.Columns.push_back(Column);
    key.RelatedColumns.push_back(RelatedColumn);
    if (DeleteRule != 0)
        key.DeleteRule = DeleteRule;
    if (UpdateRule != 0)
        key.UpdateRule = UpdateRule;
    Table.AppendKey(key);
}

// ---- tables --------------------------------------------------------------------

std::unique_ptr<TAdoxTable> StartIDTable(const WideString& TableName, bool AutoIncrement)
{
    auto table = std::make_unique<TAdoxTable>(TableName);
    const WideString keyColumn = TableName + u"ID";
    TAdoxColumn& column = AddColumn(*table, keyColumn, TJetType::Long, 0, false, {});
    if (AutoIncrement)
        column.SetProperty(u"AutoIncrement", true);
    TAdoxKey key;
    key.Name = keyColumn;
    key.Type = adKeyPrimary;
    key.Columns.push_back(keyColumn);
    table->AppendKey(key);
    return table;
}

std::unique_ptr<TAdoxTable> StartOrvTable(const WideString& TableName)
{
    auto table = StartIDTable(TableName, false);
    // This queues a command at once, so even a table that is built and then dropped leaves an
    // entry in the queue.
    AddDateColumn(*table, u"LastEdit", false, u"Now()");
    return table;
}

std::unique_ptr<TAdoxTable> Start_List_Table(const WideString& TableName, int DescriptionSize)
{
    auto table = StartOrvTable(TableName);
    AddRequired_String(*table, u"Description", DescriptionSize);
    AddUniqueKey(*table, u"Description", {u"Description"});
    return table;
}

// ---- queued SQL ----------------------------------------------------------------

TOrvStringList& SQLCommands()
{
    // Built on the first call, so the list exists whenever a routine needs it, and shared by all
    // callers from then on.
    static TOrvStringList commands;
    return commands;
}

void AddDefaultSQL(const TAdoxTable& Table, const WideString& ColumnName, const WideString& DefaultSQL)
{
    // The brackets let names with spaces or reserved words through. The default is inserted as it
    // stands, so a text value must bring its own quotes.
    SQLCommands().Add(Format(u"ALTER TABLE [%s] ALTER [%s] SET DEFAULT %s", {Table.Name(), ColumnName, DefaultSQL}));
}

void VerifyNoCommands()
{
    // This only looks at the count; the waiting commands are still in the queue after the error.
    if (SQLCommands().Count() > 0)
        throw EOrvInternalError(u"Internal Error: SQLCommands have not been executed. Can't ClearCommands.");
}

void PerformCommands(const WideString& ConnectionString)
{
    TADOConnection connection(nullptr);
    // The try covers only the opening. Once the queue is being run, the overload below empties it
    // itself.
    try {
        connection.SetLoginPrompt(false);
        connection.SetConnectionString(ConnectionString);
        connection.Open();
    } catch (...) {
        // The commands were meant for this database only; once it cannot be
        // reached they must not linger for the next caller.
        SQLCommands().Clear();
        throw;
    }
    PerformCommands(&connection);
}

void PerformCommands(TADOConnection* Connection)
{
    TOrvStringList& commands = SQLCommands();
    // The guard empties the list on each way out, by return or by exception. It stands before
    // CheckEngine and BeginTrans, so a failure in one of those drops the queue too.
    struct TClearAtEnd {
        TOrvStringList& List;
        ~TClearAtEnd() { List.Clear(); }
    } clearAtEnd{commands};
    // The queue runs as one transaction, so the file is written once rather
    // than once per command, and as one schema batch, so the many defaults of
    // a table rewrite its declaration once. A failing command undoes only
    // itself; the ones before it are committed, just as if each had run on
    // its own.
    TJetEngine& engine = *Connection->CheckEngine();
    // Read before BeginTrans, because it decides at the end whether this call may commit. A
    // transaction the caller had open is left open, after a failure as well.
    const bool ownTransaction = !Connection->InTransaction();
    if (ownTransaction)
        Connection->BeginTrans();
    engine.BeginSchemaBatch();
    try {
        for (int i = 0; i < commands.Count(); ++i) {
            const WideString command = commands.Strings(i);
            try {
                Connection->Execute(command);
            } catch (Exception& e) {
                // The exception is changed in place and rethrown, so it keeps its class and
                // callers can still catch it by type. For the third command i is 2, and the text
                // starts with "Command[2] = ".
                e.SetMessage(Format(u"Command[%d] = %s;", {i, command}) + u"\r\n" + e.Message());
                throw;
            }
        }
    } catch (...) {
        // Both ways out close in the reverse order of opening: first the batch, then the
        // transaction if it was begun here.
        engine.EndSchemaBatch();
        if (ownTransaction)
            Connection->CommitTrans();
        throw;
    }
    engine.EndSchemaBatch();
    if (ownTransaction)
        Connection->CommitTrans();
}
