// The "Field Lookup" tool window beside the query editor: the tables, views
// and links of the query database and the fields of the chosen one, which
// go into the editor's SQL at its caret, or where the user drags them
// (OrvSqlFieldsLookupForm.form).
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TCustomEdit;
class TOrvADOConnection;

class TOrvSqlFieldsLookupForm : public TOrvVynForm {
public:
    // Owner is the editor; names go into Target.
    TOrvSqlFieldsLookupForm(TComponent* AOwner, TOrvADOConnection* Connection, TCustomEdit* Target);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Lists the tables, selects the first and lists its fields.
    void FillTables();
    // The selected table's fields.
    void FillFields();
    // Replaces the target's selection with the selected field's name (the
    // table's without a selected field), a blank on either side.
    void InsertSelected();
    // Places this window and Editor side by side, centred together on the
    // screen: this one on the left, not past the screen's left edge, the
    // editor right of it, not past the screen's right edge.
    void PlaceBeside(TCustomForm* Editor);
    // Whether Source is one of this window's lists with a name chosen: a drag
    // from it may drop on the target.
    bool CanDropName(TObject* Source) const;
    // The name chosen in Source goes in at the target's character under (X, Y)
    // (the target's client coordinates), as InsertSelected puts it.
    void DropName(TObject* Source, int X, int Y);

    void FormShow(TObject* Sender);
    void TablesListClick(TObject* Sender);
    void ListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FieldsListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void AddButtonClick(TObject* Sender);
    void CloseButtonClick(TObject* Sender);

    TOrvLabel* TablesLabel = nullptr;
    TOrvListBox* TablesList = nullptr;
    TOrvLabel* FieldsLabel = nullptr;
    TOrvListBox* FieldsList = nullptr;
    TOrvButton* AddButton = nullptr;
    TOrvButton* CloseButton = nullptr;

private:
    void InsertName(const WideString& Name);
    // The chosen name of the list Source; empty when Source is none of them.
    WideString DraggedName(TObject* Source) const;

    TOrvADOConnection* FConnection;
    TCustomEdit* FTarget;
};
