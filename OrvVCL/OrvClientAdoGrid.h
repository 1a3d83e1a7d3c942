// The results grid and its context menu, and what the menu does to the fetched rows of an ADO
// data set: sort on a column, filter by the selected cell's value (joining
// conditions with AND), by a typed value or by a typed filter, and remove
// filter and sort. Each keeps the current record where it still shows.
//
// A value reaches the filter between single quotes with its own quotes
// doubled, so "O'Brien" filters for O'Brien instead of breaking the filter.
#pragma once

#include "OrvDbGridQV.h"
#include "OrvMenus.h"
#include "OrvVynForms.h"
#include "SysTypes.h"

class TCustomADODataSet;
class TField;

// 'Value' with inner quotes doubled.
WideString QuotedFilterValue(const WideString& Value);

// The sort becomes the field's name with " ASC" or " DESC".
void SortClientDataSet(TCustomADODataSet* DataSet, TField* Field, bool Descending);
// Joins "(Field = 'text')" (or "<>" when Excluding) for the current cell's
// text to the filter with " AND " and switches filtering on.
void FilterBySelection(TCustomADODataSet* DataSet, TField* Field, bool Excluding);
// The filter becomes "Field = 'Value'" alone.
void FilterByValue(TCustomADODataSet* DataSet, TField* Field, const WideString& Value);
// Empty sort and filter, filtering off.
void RemoveFilterSort(TCustomADODataSet* DataSet);
// The typed filter; when the data set refuses it the former filter is put
// back and the refusal passes on.
void CustomizeFilter(TCustomADODataSet* DataSet, const WideString& Filter);

// The context menu of a results grid (OrvClientAdoGridFrame.form): it
// remembers the data set and the field of the last right-click.
class TOrvClientAdoGridFrame : public TOrvVynFrame {
public:
    explicit TOrvClientAdoGridFrame(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Remembers DataSet and Field (nullptr: none); a click on a column title
    // offers only the sort items.
    void Prepare(TCustomADODataSet* DataSet, TField* Field, bool OnTitle);
    TCustomADODataSet* DataSet() const { return FDataSet; }
    TField* Field() const;

    void SortAscendingClick(TObject* Sender);
    void SortDescendingClick(TObject* Sender);
    void FilterBySelectionClick(TObject* Sender);
    void FilterExcludingSelectionClick(TObject* Sender);
    // Asks for a value in "Filter <field>".
    void FilterByValueClick(TObject* Sender);
    void RemoveFilterSortClick(TObject* Sender);
    // Asks for a filter, offering the current one; a refused filter is
    // undone and its error passes on to be shown.
    void CustomizeFilterClick(TObject* Sender);

    TOrvPopupMenu* PopupMenu1 = nullptr;
    TOrvMenuItem* SortAscending1 = nullptr;
    TOrvMenuItem* SortDescending1 = nullptr;
    TOrvMenuItem* FilterBySelection1 = nullptr;
    TOrvMenuItem* FilterExcludingSelection1 = nullptr;
    TOrvMenuItem* FilterByValue1 = nullptr;
    TOrvMenuItem* RemoveFilterSort1 = nullptr;
    TOrvMenuItem* CustomizeFilter1 = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TCustomADODataSet* FDataSet = nullptr;
    WideString FFieldName;
};

// A read-only view of the rows a query fetched. While its data set is an
// open ADO data set with a client cursor and the grid has no pop-up menu of
// its own, a right-click shows its frame's menu. Dragging the scroll box
// moves through the rows only when it is let go: each move of a fetching
// client cursor may have to wait for rows.
class TOrvClientAdoGrid : public TOrvDbGridQV {
public:
    explicit TOrvClientAdoGrid(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvClientAdoGridFrame* Frame() const { return FFrame; }
    // Readies the frame for a right-click at X, Y (client co-ordinates):
    // false when the frame's menu does not apply there.
    bool PrepareContextMenu(int X, int Y);

protected:
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMVScroll(TMessage& Message) override;

private:
    TOrvClientAdoGridFrame* FFrame;
};

void RegisterOrvClientAdoGridClasses();
