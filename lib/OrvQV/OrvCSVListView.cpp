/*
 * Turns a list view into quoted CSV lines, captions first.
 */
#include "OrvCSVListView.h"

#include "OrvCSV.h"
#include "OrvQVUtils.h"

void ExportListViewToCSVStrings(TOrvCustomListView* ListView, TOrvStrings* Lines, bool SelectedOnly)
{
    ForceAssigned(ListView, u"ListView");
    ForceAssigned(Lines, u"Lines");
    TUpdateGuard<TOrvStrings> Update(Lines);
    Lines->Clear();
    WideString Header;
    for (int I = 0; I < ListView->Columns()->Count(); ++I)
        Csv_AddValue(Header, ListView->Columns()->Items(I)->Caption());
    // Added before the items are looked at, so an empty view or selection still gives the header
    // line.
    Lines->Add(Header);
    for (int I = 0; I < ListView->Items()->Count(); ++I) {
        TOrvListItem* Item = ListView->Items()->Item(I);
        if (SelectedOnly && !Item->Selected())
            continue;
        WideString Line;
        Csv_AddValue(Line, Item->Caption());
        // Short items are not padded: one without sub-items gives a line of one cell, whatever the
        // number of columns.
        for (int S = 0; S < Item->SubItems()->Count(); ++S)
            Csv_AddValue(Line, Item->SubItems()->Strings(S));
        Lines->Add(Line);
    }
}
