/*
 * Gives grid fields their texts, number formats and column widths, and copies one record's values
 * to another data set. The functions keep no state of their own and act directly on the fields
 * they are given. Only the width measurement walks the records, so it is the one that moves the
 * cursor.
 */
#include "OrvDataSetUtils.h"

#include "DB.h"
#include "FormatSettings.h"
#include "OrvDB.h"
#include "OrvQVUtils.h"
#include "SysUtils.h"
#include "Variants.h"

#include <algorithm>
#include <vector>

WideString GetWideStringFieldPrettyText(TField* Field)
{
    // Converting first turns an RTF \par into a line break, which the loop then marks like any
    // other.
    const WideString Plain = RTFToPlainText(GetAsWideString(Field));
    WideString Result;
    for (std::size_t I = 0; I < Plain.size(); ++I) {
        if (Plain[I] == u'\r' || Plain[I] == u'\n') {
            Result += u" \u00B6 ";
            // Skipping the LF gives a CR LF pair one mark; LF followed by CR is no pair and gets
            // two.
            if (Plain[I] == u'\r' && I + 1 < Plain.size() && Plain[I + 1] == u'\n')
                ++I;
        } else {
            Result += Plain[I];
        }
    }
    return Result;
}

void SetAllWideStringFields_OnGetText(TDataSet* DataSet, const TFieldGetTextEvent& Handler)
{
    for (int I = 0; I < DataSet->FieldCount(); ++I)
        if (dynamic_cast<TWideStringField*>(DataSet->Fields()[I]) != nullptr)
            DataSet->Fields()[I]->OnGetText = Handler;
}

void CopyFields(TDataSet* Source, TDataSet* Target)
{
    for (int I = 0; I < Source->FieldCount(); ++I) {
        const Variant Value = Source->Fields()[I]->GetAsVariant();
        TField* To = Target->Fields()[I];
        // Assigning equal values too would mark an unchanged target record as modified.
        if (!VarSameValue(Value, To->GetAsVariant()))
            To->SetAsVariant(Value);
    }
}

void PrepDataSetNumericFields(TDataSet* DataSet)
{
    // With three currency decimals this is "#.000", which shows 2.5 as 2.500.
    const WideString Format = u"#." + WideString(FormatSettings.CurrencyDecimals, u'0');
    for (int I = 0; I < DataSet->FieldCount(); ++I) {
        TField* Field = DataSet->Fields()[I];
        if (auto* Float = dynamic_cast<TFloatField*>(Field))
            Float->SetDisplayFormat(Format);
        else if (auto* Bcd = dynamic_cast<TBCDField*>(Field))
            Bcd->SetDisplayFormat(Format);
    }
}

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
        // The handlers must be in place by now, because DisplayText() below measures what they
        // return.
        DataSet->First();
        for (int Row = 0; Row < RecordCount && !DataSet->Eof(); ++Row, DataSet->Next())
            for (int I = 0; I < FieldCount; ++I)
                Widths[I] = std::max<int>(Widths[I], Trim(DataSet->Fields()[I]->DisplayText()).size());
        for (int I = 0; I < FieldCount; ++I)
            DataSet->Fields()[I]->SetDisplayWidth(Widths[I]);
        DataSet->First();
    } catch (...) {
        // Each DisableControls() needs its EnableControls(), or the controls would stay frozen
        // after an exception.
        DataSet->EnableControls();
        throw;
    }
    DataSet->EnableControls();
}
