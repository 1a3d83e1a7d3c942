#include "OrvClientAdoGrid.h"

#include "ADODataSet.h"
#include "DBFields.h"
#include "OrvDB.h"

namespace {

// Runs Change, then moves back to the record that was current when it still shows.
template <class TChange>
void KeepingRecord(TCustomADODataSet* DataSet, TChange Change)
{
    const bool HadRecord = !(DataSet->Eof() && DataSet->Bof());
    const TBookmark Current = HadRecord ? DataSet->GetBookmark() : TBookmark();
    Change();
    if (!HadRecord || !DataSet->BookmarkValid(Current))
        return;
    try {
        DataSet->GotoBookmark(Current);
    } catch (const Exception&) {
        // The record no longer shows under the new filter: the data set stays
        // where the change left it.
    }
}

void SetFilter(TCustomADODataSet* DataSet, const WideString& Filter)
{
    KeepingRecord(DataSet, [&] {
        DataSet->SetFilterText(Filter);
        DataSet->SetFiltered(true);
    });
}

} // namespace

WideString QuotedFilterValue(const WideString& Value)
{
    WideString Quoted = u"'";
    for (WideChar C : Value) {
        Quoted += C;
        if (C == u'\'')
            Quoted += C;
    }
    return Quoted + u"'";
}

void SortClientDataSet(TCustomADODataSet* DataSet, TField* Field, bool Descending)
{
    if (!Field)
        return;
    KeepingRecord(DataSet, [&] { DataSet->SetSort(Field->FieldName() + (Descending ? u" DESC" : u" ASC")); });
}

void FilterBySelection(TCustomADODataSet* DataSet, TField* Field, bool Excluding)
{
    if (!Field)
        return;
    const WideString Condition =
        u"(" + Field->FieldName() + (Excluding ? u" <> " : u" = ") + QuotedFilterValue(GetWideDisplayText(Field)) + u")";
    const WideString& Former = DataSet->Filter();
    SetFilter(DataSet, Former.empty() ? Condition : Former + u" AND " + Condition);
}

void FilterByValue(TCustomADODataSet* DataSet, TField* Field, const WideString& Value)
{
    if (Field)
        SetFilter(DataSet, Field->FieldName() + u" = " + QuotedFilterValue(Value));
}

void RemoveFilterSort(TCustomADODataSet* DataSet)
{
    KeepingRecord(DataSet, [&] {
        DataSet->SetSort(u"");
        DataSet->SetFilterText(u"");
        DataSet->SetFiltered(false);
    });
}

void CustomizeFilter(TCustomADODataSet* DataSet, const WideString& Filter)
{
    const WideString Former = DataSet->Filter();
    const bool WasFiltered = DataSet->Filtered();
    try {
        SetFilter(DataSet, Filter);
    } catch (...) {
        DataSet->SetFilterText(Former);
        DataSet->SetFiltered(WasFiltered);
        throw;
    }
}
