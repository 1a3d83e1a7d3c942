/*
 * Lets callers read and change a database's tables, columns, keys, indexes, links and stored
 * queries through ADOX-style objects on top of TJetEngine. A table object edits its own model
 * first; once it belongs to a catalog, Changed hands the whole model to the engine, and a refusal
 * makes Rebind take the engine's state back. A table without a catalog only collects its edits
 * until AppendTable creates it. Columns point back to their table and tables to their catalog, so
 * the catalog must outlive the tables attached to it. Queries are not cached here but go to the
 * engine on each call.
 */
#include "AdoxCatalog.h"

#include "AdoConnectionString.h"
#include "JetText.h"

namespace {

// Being noreturn, it can end the Property functions, which have no value to return for an unknown
// name.
[[noreturn]] void RaiseNotInCollection()
{
    throw EOleException(u"Item cannot be found in the collection corresponding to the requested name or ordinal.",
                        u"ADOX.Catalog", -2146825023);
}

bool Is(WideStringView a, const char16_t* b) { return JetCompareText(a, b) == 0; }

} // namespace

// ---- columns ----

TAdoxColumn::TAdoxColumn(WideString Name, TJetType Type, int DefinedSize)
{
    FColumn.Name = std::move(Name);
    FColumn.Type = Type;
    // Only text has a size: Text with 0 becomes 255, Text with 30 stays 30, and another type gets
    // 0 whatever was passed.
    FColumn.Size = Type == TJetType::Text ? (DefinedSize > 0 ? DefinedSize : 255) : 0;
}

void TAdoxColumn::SetProperty(WideStringView Name, const Variant& Value)
{
    // A bound column is changed in its table's model, since that is what Changed sends to the
    // engine; a free one changes only itself.
    TJetColumn* target = &FColumn;
    if (FTable)
        target = FTable->FModel.FindColumn(FColumn.Name);
    if (Is(Name, u"Nullable"))
        target->Nullable = Value.AsBoolean();
    else if (Is(Name, u"Jet OLEDB:Allow Zero Length"))
        target->AllowZeroLength = Value.AsBoolean();
    else if (Is(Name, u"AutoIncrement"))
        target->AutoIncrement = Value.AsBoolean();
    else if (Is(Name, u"Default"))
        target->Default = Value.IsNull() || Value.IsEmpty() ? WideString() : Value.AsWideString();
    else
        RaiseNotInCollection();
    // Property reads FColumn, so the copy has to follow the model. Changed comes last because a
    // refusal makes Rebind replace the table's column objects, this one included; nothing may
    // touch the members after it.
    FColumn = *target;
    if (FTable)
        FTable->Changed();
}

Variant TAdoxColumn::Property(WideStringView Name) const
{
    if (Is(Name, u"Nullable"))
        return Variant(FColumn.Nullable);
    if (Is(Name, u"Jet OLEDB:Allow Zero Length"))
        return Variant(FColumn.AllowZeroLength);
    if (Is(Name, u"AutoIncrement"))
        return Variant(FColumn.AutoIncrement);
    // An empty default stands for none and reads as Null, the counterpart of SetProperty storing
    // Null or Empty as an empty string.
    if (Is(Name, u"Default"))
        return FColumn.Default.empty() ? Null() : Variant(FColumn.Default);
    RaiseNotInCollection();
}

// ---- tables ----

TAdoxTable::TAdoxTable(WideString Name) { FModel.Name = std::move(Name); }

void TAdoxTable::Changed()
{
    if (!FCatalog)
        return;
    try {
        FCatalog->Engine()->AlterTable(FModel);
    } catch (...) {
        // Without this the refused edit would stay in the model and be sent again with the next
        // change. The exception still reaches the caller.
        Rebind();
        throw;
    }
}

// Takes the model back from the engine (after a refused change).
void TAdoxTable::Rebind()
{
    // If the engine does not know the table, the model stays as it is and only the column objects
    // are rebuilt from it. Needs FCatalog to be set.
    if (const TJetTable* table = FCatalog->Engine()->FindTable(FModel.Name))
        FModel = *table;
    // Destroys the old column objects: pointers and references from Column or AppendColumn are
    // invalid from here on.
    FColumns.clear();
    for (const auto& c : FModel.Columns) {
        auto column = std::make_unique<TAdoxColumn>(c.Name, c.Type, c.Size);
        column->FColumn = c;
        column->FTable = this;
        FColumns.push_back(std::move(column));
    }
}

// The table keeps a copy, in the model and in FColumns alike. The caller's Column stays unbound,
// so later changes must go through the returned reference. When the engine refuses the column,
// Changed has already restored both lists before the exception arrives here.
TAdoxColumn& TAdoxTable::AppendColumn(const TAdoxColumn& Column)
{
    if (FModel.FindColumn(Column.Name()))
        throw EOleException(u"Object '" + Column.Name() + u"' is already in the collection. Cannot append.", u"ADOX.Columns");
    FModel.Columns.push_back(Column.FColumn);
    auto bound = std::make_unique<TAdoxColumn>(Column);
    bound->FTable = this;
    FColumns.push_back(std::move(bound));
    try {
        Changed();
    } catch (...) {
        if (!FCatalog) {
            FModel.Columns.pop_back();
            FColumns.pop_back();
        }
        throw;
    }
    return *FColumns.back();
}

// The table owns the result, which is null when no column has the name.
TAdoxColumn* TAdoxTable::Column(WideStringView Name)
{
    for (auto& c : FColumns)
        if (JetSameName(c->Name(), Name))
            return c.get();
    return nullptr;
}

void TAdoxTable::DeleteColumn(WideStringView Name)
{
    if (!FModel.FindColumn(Name))
        RaiseNotInCollection();
    std::erase_if(FModel.Columns, [&](const TJetColumn& c) { return JetSameName(c.Name, Name); });
    std::erase_if(FColumns, [&](const auto& c) { return JetSameName(c->Name(), Name); });
    Changed();
}

void TAdoxTable::AppendKey(const TAdoxKey& Key)
{
    if (Key.Columns.empty())
        throw EOleException(u"Internal Error: A key needs at least one column.");
    TJetKey key{Key.Name, Key.Type, Key.Columns, Key.RelatedTable, Key.RelatedColumns, Key.DeleteRule, Key.UpdateRule};
    // Keys and indexes share one set of names, so both lists are searched; AppendIndex does the
    // same. All checks run before the model is touched.
    if (FModel.FindKey(key.Name) || FModel.FindIndex(key.Name))
        throw EOleException(u"Index already exists.");
    if (key.Type == jkPrimary && FModel.PrimaryKey())
        throw EOleException(u"Primary key already exists.");
    FModel.Keys.push_back(std::move(key));
    try {
        Changed();
    } catch (...) {
        if (!FCatalog)
            FModel.Keys.pop_back();
        throw;
    }
}

void TAdoxTable::DeleteKey(WideStringView Name)
{
    if (!std::erase_if(FModel.Keys, [&](const TJetKey& k) { return JetSameName(k.Name, Name); }))
        RaiseNotInCollection();
    Changed();
}

void TAdoxTable::AppendIndex(const TAdoxIndex& Index)
{
    if (Index.Columns.empty())
        throw EOleException(u"Internal Error: An index needs at least one column.");
    if (FModel.FindKey(Index.Name) || FModel.FindIndex(Index.Name))
        throw EOleException(u"Index already exists.");
    // A primary index is stored as a key, not among Indexes, and so goes through AppendKey's check
    // for a second primary key.
    if (Index.PrimaryKey) {
        AppendKey(TAdoxKey{Index.Name, adKeyPrimary, Index.Columns, {}, {}, adRINone, adRINone});
        return;
    }
    TJetIndex index{Index.Name, Index.Columns, {}, Index.Unique, Index.IndexNulls == adIndexNullsDisallow};
    // SortOrders may be shorter than Columns; columns without an entry ascend. Three columns with
    // one entry, descending, give true, false, false.
    for (std::size_t i = 0; i < Index.Columns.size(); ++i)
        index.Descending.push_back(i < Index.SortOrders.size() && Index.SortOrders[i] == adSortDescending);
    FModel.Indexes.push_back(std::move(index));
    try {
        Changed();
    } catch (...) {
        if (!FCatalog)
            FModel.Indexes.pop_back();
        throw;
    }
}

void TAdoxTable::DeleteIndex(WideStringView Name)
{
    // The counts are added rather than joined with ||, so both lists are always searched. Primary
    // and other non-foreign keys can be removed as indexes; a foreign key takes DeleteKey.
    const bool gone = std::erase_if(FModel.Indexes, [&](const TJetIndex& i) { return JetSameName(i.Name, Name); }) +
                      std::erase_if(FModel.Keys, [&](const TJetKey& k) { return k.Type != jkForeign && JetSameName(k.Name, Name); });
    if (!gone)
        RaiseNotInCollection();
    Changed();
}

// Puts the named columns first and the rest behind them in their former order, passing over
// unknown names: A, B, C, D with the names D, X, B becomes D, B, A, C. Each name should be listed
// once, as every mention adds its column.
void TAdoxTable::SetColumnOrder(const std::vector<WideString>& Names)
{
    std::vector<TJetColumn> ordered;
    for (const auto& n : Names)
        if (const TJetColumn* c = FModel.FindColumn(n))
            ordered.push_back(*c);
    for (const auto& c : FModel.Columns) {
        bool listed = false;
        for (const auto& n : Names)
            listed = listed || JetSameName(n, c.Name);
        if (!listed)
            ordered.push_back(c);
    }
    FModel.Columns = std::move(ordered);
    Changed();
    // A successful Changed leaves FColumns in the old order, so it is rebuilt from the engine's
    // table. Column references taken earlier end here.
    if (FCatalog)
        Rebind();
}

void TAdoxTable::SetProperty(WideStringView Name, const Variant& Value)
{
    if (Is(Name, u"Jet OLEDB:Create Link"))
        FIsLink = Value.AsBoolean();
    else if (Is(Name, u"Jet OLEDB:Link Datasource"))
        FLink.DataSource = Value.AsWideString();
    else if (Is(Name, u"Jet OLEDB:Remote Table Name"))
        FLink.RemoteTable = Value.AsWideString();
    else if (Is(Name, u"Jet OLEDB:Link Provider String"))
        FLink.ProviderString = Value.AsWideString();
    else
        RaiseNotInCollection();
    // On an attached link each property set saves the whole link at once. Before that the values
    // wait in FLink for AppendTable.
    if (FCatalog && FIsLink) {
        FLink.Name = FModel.Name;
        FCatalog->Engine()->SaveLink(FLink);
    }
}

Variant TAdoxTable::Property(WideStringView Name) const
{
    if (Is(Name, u"Jet OLEDB:Create Link"))
        return Variant(FIsLink);
    if (Is(Name, u"Jet OLEDB:Link Datasource"))
        return Variant(FLink.DataSource);
    if (Is(Name, u"Jet OLEDB:Remote Table Name"))
        return Variant(FLink.RemoteTable);
    if (Is(Name, u"Jet OLEDB:Link Provider String"))
        return Variant(FLink.ProviderString);
    RaiseNotInCollection();
}

// ---- catalog ----

void TAdoxCatalog::Create(const WideString& ConnectionString)
{
    // Only the data source and the password of the string are used, and no engine is kept.
    const TJetConnectionSettings settings = ParseJetConnectionString(ConnectionString);
    TJetEngine::Create(settings.DataSource, settings.Password);
}

TAdoxCatalog::TAdoxCatalog(std::shared_ptr<TJetEngine> ActiveConnection) : FEngine(std::move(ActiveConnection))
{
    // Refusing null here lets the other methods use FEngine without a check.
    if (!FEngine)
        throw EOleException(u"Operation is not allowed when the object is closed.", u"ADOX.Catalog", -2146824584);
}

TAdoxCatalog::~TAdoxCatalog() = default;

std::vector<WideString> TAdoxCatalog::TableNames() const
{
    std::vector<WideString> names = FEngine->TableNames();
    for (const auto& l : FEngine->Links())
        names.push_back(l.Name);
    return names;
}

TAdoxTable& TAdoxCatalog::Table(WideStringView Name)
{
    // A table asked for before is returned as the same object, with its model as it stands. The
    // catalog owns it, and the reference lasts until DeleteTable, since growing FBound moves only
    // the pointers.
    for (auto& t : FBound)
        if (JetSameName(t->Name(), Name))
            return *t;
    auto table = std::make_unique<TAdoxTable>(WideString(Name));
    // Set before Rebind, which reaches the engine through it.
    table->FCatalog = this;
    // Links are looked up before tables. A link gets its name and link data but no columns.
    if (const TJetLink* link = FEngine->FindLink(Name)) {
        table->FModel.Name = link->Name;
        table->FIsLink = true;
        table->FLink = *link;
    } else if (FEngine->FindTable(Name)) {
        table->Rebind();
    } else {
        RaiseNotInCollection();
    }
    FBound.push_back(std::move(table));
    return *FBound.back();
}

void TAdoxCatalog::AppendTable(TAdoxTable& Table)
{
    if (Table.FCatalog)
        throw EOleException(u"Object is already in collection. Cannot append.", u"ADOX.Tables");
    if (Table.FIsLink) {
        TJetLink link = Table.FLink;
        link.Name = Table.Name();
        FEngine->SaveLink(link);
    } else {
        FEngine->CreateTable(Table.FModel);
    }
    // Set only after the engine has accepted the table, so a refused one stays free and can be
    // appended again. The caller keeps ownership: the object does not enter FBound, and Table
    // would make another one for this name.
    Table.FCatalog = this;
    for (auto& c : Table.FColumns)
        c->FTable = &Table;
}

void TAdoxCatalog::DeleteTable(WideStringView Name)
{
    // Destroys the bound object first, so references from Table end here even when the engine then
    // refuses the drop.
    std::erase_if(FBound, [&](const auto& t) { return JetSameName(t->Name(), Name); });
    if (FEngine->FindLink(Name))
        FEngine->DropLink(Name);
    else
        FEngine->DropTable(Name);
}

std::vector<WideString> TAdoxCatalog::ViewNames() const
{
    std::vector<WideString> names;
    // Views and procedures come from the same list of queries; IsView puts each query in one of
    // the two.
    for (const auto& q : FEngine->Queries())
        if (q.IsView)
            names.push_back(q.Name);
    return names;
}

std::vector<WideString> TAdoxCatalog::ProcedureNames() const
{
    std::vector<WideString> names;
    for (const auto& q : FEngine->Queries())
        if (!q.IsView)
            names.push_back(q.Name);
    return names;
}

WideString TAdoxCatalog::CommandText(WideStringView QueryName) const
{
    const TJetQueryDef* q = FEngine->FindQuery(QueryName);
    if (!q)
        RaiseNotInCollection();
    return q->JetText;
}

void TAdoxCatalog::SetCommandText(WideStringView QueryName, const WideString& JetText)
{
    const TJetQueryDef* q = FEngine->FindQuery(QueryName);
    if (!q)
        RaiseNotInCollection();
    // Saves under the stored name, not the caller's spelling of it.
    FEngine->SaveQuery(q->Name, JetText);
}

void TAdoxCatalog::AppendQuery(const WideString& Name, const WideString& JetText)
{
    // SaveQuery also serves to replace a query's text, so an existing name has to be refused here.
    if (FEngine->FindQuery(Name))
        throw EOleException(u"Object '" + Name + u"' already exists.");
    FEngine->SaveQuery(Name, JetText);
}

void TAdoxCatalog::DeleteQuery(WideStringView Name) { FEngine->DeleteQuery(Name); }
