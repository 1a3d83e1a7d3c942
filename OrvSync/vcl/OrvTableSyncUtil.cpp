#include "OrvTableSyncUtil.h"

#include "Clock.h"
#include "DB.h"
#include "OrvSysUtils.h"
#include "OrvTable.h"
#include "SyncItemList.h"

void CheckTable(TDataSet* DataSet)
{
    if (!DataSet->Active())
        throw EOrvInternalError(u"Table not active.");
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
    List->DoBeginBar(u"Analyzing [" + Table->GetTableTypeStr(true) + u"] " + Label, Table->RecordCount());
    try {
        // Items known before this pass must be found by their keys.
        List->SortByNumberID();
        TField* Key = Table->Fields()[0];
        for (Table->First(); !Table->Eof(); Table->Next()) {
            List->DoStepBar();
            if (Table->LastEditField()->IsNull()) {
                Table->Edit();
                Table->SetQLastEdit(Now());
                Table->Post();
            }
            const int Index = List->UpdateTimeStampForNumberID(Side, Key->GetAsInteger(), Table->GetQLastEdit());
            TSyncItem* Item = List->GetSyncItem(Index);
            if (Item->Description.empty())
                Item->Description = Table->SyncItemDescription();
        }
    } catch (...) {
        List->DoEndBar();
        throw;
    }
    List->DoEndBar();
}
