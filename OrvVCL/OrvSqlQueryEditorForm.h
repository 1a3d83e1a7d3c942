// The "Query Editor": the user's saved queries of a query database, their
// SQL in a memo, and the buttons that run, save, add, delete and rename them
// (OrvSqlQueryEditorForm.form). Names and texts are asked through the prompt
// service, so every step can be scripted.
#pragma once

#include "OrvActnList.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TOrvMdbConnection;
class TOrvSqlFieldsLookupForm;

class TOrvSqlQueryEditorForm : public TOrvVynForm {
public:
    TOrvSqlQueryEditorForm(TComponent* AOwner, TOrvMdbConnection* Connection);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Lists the saved queries with their headers, keeping the selection by
    // name (else by place), and shows the selected one.
    void RefreshQueryList();
    // The selected item's kind (QueryListView, ...), -1 without a selection.
    int SelectedKind() const;
    WideString SelectedName() const;
    // "Query" and the first number from 1 not in the list.
    WideString ProposeNewQueryName() const;
    bool Modified() const { return FModified; }
    // The field lookup once the user asked for it.
    TOrvSqlFieldsLookupForm* FieldsLookup() const { return FLookup; }

    void ListBox1Click(TObject* Sender);
    void ListBox1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Memo1Change(TObject* Sender);
    // Names dragged from the field lookup drop into the SQL.
    void Memo1DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void Memo1DragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void QueryActionUpdate(TObject* Sender);
    void FieldsActionExecute(TObject* Sender);
    void SaveActionExecute(TObject* Sender);
    void NewActionExecute(TObject* Sender);
    void DeleteActionExecute(TObject* Sender);
    void RenameActionExecute(TObject* Sender);
    void RunActionExecute(TObject* Sender);
    void CloseButtonClick(TObject* Sender);

    TOrvLabel* QueriesLabel = nullptr;
    TOrvListBox* ListBox1 = nullptr;
    TOrvLabel* SQLLabel = nullptr;
    TOrvMemo* Memo1 = nullptr;
    TOrvButton* FieldsButton = nullptr;
    TOrvButton* SaveButton = nullptr;
    TOrvButton* NewButton = nullptr;
    TOrvButton* DeleteButton = nullptr;
    TOrvButton* RenameButton = nullptr;
    TOrvButton* RunButton = nullptr;
    TOrvButton* CloseButton = nullptr;
    TOrvAction* FieldsAction = nullptr;
    TOrvAction* SaveAction = nullptr;
    TOrvAction* NewAction = nullptr;
    TOrvAction* DeleteAction = nullptr;
    TOrvAction* RenameAction = nullptr;
    TOrvAction* RunAction = nullptr;

private:
    WideString FileName() const;
    void ShowSelectedQuery();
    // RefreshQueryList with Name selected when the list has it.
    void RefreshSelecting(const WideString& Name);
    // After a change to the saved queries: the connection reopened and the
    // list refreshed with Name selected when the list has it.
    void QueriesChanged(const WideString& Name);

    TOrvMdbConnection* FConnection;
    TOrvSqlFieldsLookupForm* FLookup = nullptr;
    bool FModified = false;
};

// The query editor on Connection's query database, modal.
void DoEditQueriesForm(TOrvMdbConnection* Connection);
