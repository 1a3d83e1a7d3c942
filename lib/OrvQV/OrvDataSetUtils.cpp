#include "OrvDataSetUtils.h"

#include "DB.h"
#include "SysUtils.h"

#include <algorithm>
#include <vector>

void PrepareDataSetWideStringFields(TDataSet* DataSet, int RecordCount, bool WithNames, int MinWidth,
                                    const TFieldGetTextEvent& Handler)
{
    DataSet->DisableControls();
    try {
        const int FieldCount = DataSet->FieldCount();
        std::vector<int> Widths(FieldCount, MinWidth);
        for (int I = 0; I < FieldCount; ++I) {
            TField* Field = DataSet->Fields()[I];
            if (WithNames) {
                Widths[I] = std::max<int>(Widths[I], Field->DisplayName().size());
                if (Handler && dynamic_cast<TWideStringField*>(Field) != nullptr)
                    Field->OnGetText = Handler;
            }
        }
        DataSet->First();
        for (int Row = 0; Row < RecordCount && !DataSet->Eof(); ++Row, DataSet->Next())
            for (int I = 0; I < FieldCount; ++I)
                Widths[I] = std::max<int>(Widths[I], Trim(DataSet->Fields()[I]->DisplayText()).size());
        for (int I = 0; I < FieldCount; ++I)
            DataSet->Fields()[I]->SetDisplayWidth(Widths[I]);
        DataSet->First();
    } catch (...) {
        DataSet->EnableControls();
        throw;
    }
    DataSet->EnableControls();
}
