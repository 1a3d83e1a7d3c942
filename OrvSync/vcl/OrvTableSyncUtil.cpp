/*
 * Feeds a list of sync items from a database table and carries out the record changes that bring
 * two tables together. Loading checks the table's shape, then walks its rows and stamps one side
 * of the matching items. The record routines position their tables by key and make their edits
 * through PostChange, so a failed edit is not left pending. Copies, merges and comparisons pair
 * fields by position, which is why VerifyMatchingFields has to put the remote fields in local
 * order first.
 */
#include "OrvTableSyncUtil.h"

#include "AdoConnection.h"
#include "Clock.h"
#include "JetEngine.h"
#include "DB.h"
#include "OrvSysUtils.h"
#include "OrvDataSetUtils.h"
#include "OrvTable.h"
#include "SyncItemList.h"

void CheckTable(TDataSet* DataSet)
{
    if (!DataSet->Active())
        throw EOrvInternalError(u"Table not active.");
    // The count is tested first, since Fields()[0] needs at least one field.
    if (DataSet->FieldCount() == 0 || DataSet->Fields()[0]->DataType() != ftInteger)
        throw EOrvInternalError(u"Table's 1st field should be Integer type.");
    TField* LastEdit = DataSet->FindField(u"LastEdit");
    if (LastEdit == nullptr)
        throw EOrvInternalError(u"Table Has no \"LastEdit\" field");
    if (LastEdit->DataType() != ftDateTime)
        throw EOrvInternalError(u"Table \"LastEdit\" field not DateTime type.");
}

void UpdateSyncroFromOrvTable(TSyncItemList* List, TSyncSide Side, const WideString& Label, TOrvSyncableTable* Table)
{
    CheckTable(Table);
    // Stands outside the try: the bar is ended only once it has begun, and then exactly once, on
    // success or on error.
    List->DoBeginBar(u"Analyzing [" + Table->GetTableTypeStr(true) + u"] " + Label, Table->RecordCount());
    try {
        // Items known before this pass must be found by their keys.
        List->SortByNumberID();
        TField* Key = Table->Fields()[0];
        for (Table->First(); !Table->Eof(); Table->Next()) {
            List->DoStepBar();
            // The stamp is posted to the table and not just given to the item, so a later pass
            // reads the same time instead of a newer one.
            if (Table->LastEditField()->IsNull()) {
                Table->Edit();
                Table->SetQLastEdit(Now());
                Table->Post();
            }
            // Gives the index of the item with this key, whether it was known or has just been
            // appended.
            const int Index = List->UpdateTimeStampForNumberID(Side, Key->GetAsInteger(), Table->GetQLastEdit());
            TSyncItem* Item = List->GetSyncItem(Index);
            // The first description stays: when the other side is loaded later, its text does not
            // replace this one.
            if (Item->Description.empty())
                Item->Description = Table->SyncItemDescription();
        }
    } catch (...) {
        List->DoEndBar();
        throw;
    }
    List->DoEndBar();
}

// ---- record routines ----

namespace {

// A text of zero length counts as empty just as a null does, so a merge fills both.
bool FieldIsEmpty(const TField* Field) { return Field->IsNull() || Field->GetAsString().empty(); }

WideString CommandTextOf(TDataSet* DataSet)
{
    if (auto* Table = dynamic_cast<TOrvTable*>(DataSet))
        return Table->GetCommandText();
    return DataSet->Name();
}

} // namespace

// LastEdit gets no special treatment: Target keeps its own stamp if it has one. With Target
// ("Ann", null) and Source ("Bob", 5) after the key, Target becomes ("Ann", 5).
void CopyFieldsNoOverwrite(TDataSet* Source, TDataSet* Target)
{
    for (int I = 1; I < Source->FieldCount(); ++I) {
        TField* From = Source->Fields()[I];
        TField* To = Target->Fields()[I];
        if (FieldIsEmpty(To) && !FieldIsEmpty(From))
            To->SetAsVariant(From->GetAsVariant());
    }
}

// The caller calls Edit or Append first. Post is inside the try because it can fail as well, for
// instance on a constraint, and the record would then stay in edit state.
void PostChange(TDataSet* Table, const std::function<void()>& Change)
{
    try {
        Change();
        Table->Post();
    } catch (...) {
        Table->Cancel();
        throw;
    }
}

void CreateRecord(TOrvTable* Source, TOrvTable* Target, Integer ID)
{
    // Raises for a missing ID before Append, so no empty record is begun in Target.
    Source->ForceID(ID);
    Target->Append();
    PostChange(Target, [&] { CopyFields(Source, Target); });
}

void CopyRecord(TOrvTable* Source, TOrvTable* Target, Integer ID)
{
    Source->ForceID(ID);
    Target->ForceID(ID);
    Target->Edit();
    PostChange(Target, [&] { CopyFields(Source, Target); });
}

void DeleteRecord(TOrvTable* Table, Integer ID)
{
    Table->ForceID(ID);
    Table->Delete();
}

// The order matters: Local is filled and posted before it is copied back, otherwise Remote's
// values for Local's empty fields would be lost. Local ("Ann", empty) and Remote ("Anne", "x")
// both end as ("Ann", "x"). If the second step fails, PostChange cancels only Remote's edit;
// Local's is already posted.
void MergeRecordFavorLocal(TOrvTable* Local, TOrvTable* Remote, Integer ID)
{
    Local->ForceID(ID);
    Remote->ForceID(ID);
    Local->Edit();
    PostChange(Local, [&] { CopyFieldsNoOverwrite(Remote, Local); });
    CopyRecord(Local, Remote, ID);
}

void VerifyMatchingFields(TDataSet* Local, TDataSet* Remote)
{
    const WideString Command = CommandTextOf(Local);
    if (Local->FieldCount() != Remote->FieldCount())
        throw EOrvInternalError(u"Field count for " + Command + u" differs.");
    for (int I = 0; I < Local->FieldCount(); ++I) {
        TField* Mine = Local->Fields()[I];
        TField* Theirs = Remote->Fields()[I];
        if (!WideSameText(Theirs->FieldName(), Mine->FieldName())) {
            Theirs = Remote->FindField(Mine->FieldName());
            if (Theirs == nullptr)
                throw EOrvInternalError(
                    WideFormat(u"Couldn't find field (%s.%s) in remote table.", {Command, Mine->FieldName()}));
            Theirs->SetIndex(I);
        }
        if (!WideSameText(Theirs->FieldName(), Mine->FieldName()) || Theirs->DataType() != Mine->DataType())
            throw EOrvInternalError(u"Field name or type differs for " + Command + u"." + Mine->FieldName());
    }
}

// Moves both tables to record ID and leaves them there. Stops at the first difference.
bool RecordIsIdentical(TOrvTable* Local, TOrvTable* Remote, Integer ID)
{
    Local->ForceID(ID);
    Remote->ForceID(ID);
    for (int I = 0; I < Local->FieldCount(); ++I) {
        TField* Mine = Local->Fields()[I];
        if (WideSameText(Mine->FieldName(), u"LastEdit"))
            continue;
        if (!VarSameValue(Mine->GetAsVariant(), Remote->Fields()[I]->GetAsVariant()))
            return false;
    }
    return true;
}

void ReKeyRecord(TOrvTable* Table, Integer From, Integer To)
{
    // A missing From raises here, before any other table has been touched.
    Table->ForceID(From);
    const WideString TableName = Table->GetCommandText();
    const WideString KeyName = Table->IDField()->FieldName();
    TADOConnection* Connection = Table->Connection();
    const TJetEngine& Engine = *Connection->CheckEngine();
    for (const WideString& Name : Engine.TableNames()) {
        const TJetTable* Child = Engine.FindTable(Name);
        // Picks the single-column foreign keys that point at this table's key and do not cascade;
        // updating a cascading one here as well would be needless.
        for (const TJetKey& Key : Child->Keys)
            if (Key.Type == jkForeign && Key.UpdateRule != jrCascade && Key.Columns.size() == 1 &&
                WideSameText(Key.RelatedTable, TableName) && Key.RelatedColumns.size() == 1 &&
                WideSameText(Key.RelatedColumns[0], KeyName)) {
                // Names from the file's own catalog, bracketed: a bracket in one would end the name.
                if (Child->Name.find(u']') != WideString::npos || Key.Columns[0].find(u']') != WideString::npos)
                    throw EOrvInternalError(u"Unexpected name in the relations of " + TableName + u".");
                // Re-keying 7 to 12 sets the referring column to 12 where it is 7. These rows
                // point to a key that does not exist until the Post below, hence the need for
                // deferred foreign keys.
                Connection->Execute(WideFormat(u"UPDATE [%s] SET [%s] = %d WHERE [%s] = %d",
                                               {Child->Name, Key.Columns[0], To, Key.Columns[0], From}));
            }
    }
    // Table still stands on record From; the new key is posted last, and cascading relations
    // follow it then.
    Table->Edit();
    PostChange(Table, [&] { Table->IDField()->SetAsInteger(To); });
}
