/*
 * Edits the saved queries of an Access database: a list of them, and a memo with the SQL of the
 * selected one. A save, creation, deletion or rename goes to the file by name; QueriesChanged then
 * reopens the connection if it was open, refills the list, selects a row and reloads the memo. The
 * kind stored with each row decides which routines apply and which actions are enabled. FModified
 * tells whether the memo has changed since it was loaded. The field lookup window writes into the
 * same memo.
 */
#include "OrvSqlQueryEditorForm.h"

#include "ClassRegistry.h"
#include "IntegerText.h"
#include "OrvADOConnection.h"
#include "OrvClasses.h"
#include "OrvMsgDialogs.h"
#include "OrvSqlFieldsLookupForm.h"
#include "OrvSqlQueryMDBUtils.h"
#include "OrvSqlQueryResultsForm.h"
#include "OrvSystem.h"

#include <algorithm>
#include <cstdint>

namespace {
ORV_RESOURCESTRING(OrvSqlQueryEditorForm, SNewQueryCaption, "New Query");
ORV_RESOURCESTRING(OrvSqlQueryEditorForm, SNewQueryPrompt, "Please enter the name of the new query:");
ORV_RESOURCESTRING(OrvSqlQueryEditorForm, SRenameCaption, "Rename Query");
ORV_RESOURCESTRING(OrvSqlQueryEditorForm, SRenamePrompt, "Please rename the query:");
ORV_RESOURCESTRING(OrvSqlQueryEditorForm, SConfirmDelete, "Are you sure you want to delete");

// The object slot of a row carries a small number, the row's kind, and not a real object. It must
// not be dereferenced or freed.
int ItemKind(TOrvStrings* Items, int Index)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(Items->Objects(Index)));
}
} // namespace

TOrvSqlQueryEditorForm::TOrvSqlQueryEditorForm(TComponent* AOwner, TOrvMdbConnection* Connection)
    : TOrvVynForm(AOwner), FConnection(Connection)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvActionClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // Needs ListBox1 and Memo1, which are there only after the form has been loaded.
    RefreshQueryList();
}

const TClassInfo& TOrvSqlQueryEditorForm::StaticClassInfo()
{
    using F = TOrvSqlQueryEditorForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvSqlQueryEditorForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"QueriesLabel", &F::QueriesLabel)
                                       .Field(u"ListBox1", &F::ListBox1)
                                       .Field(u"SQLLabel", &F::SQLLabel)
                                       .Field(u"Memo1", &F::Memo1)
                                       .Field(u"FieldsButton", &F::FieldsButton)
                                       .Field(u"SaveButton", &F::SaveButton)
                                       .Field(u"NewButton", &F::NewButton)
                                       .Field(u"DeleteButton", &F::DeleteButton)
                                       .Field(u"RenameButton", &F::RenameButton)
                                       .Field(u"RunButton", &F::RunButton)
                                       .Field(u"CloseButton", &F::CloseButton)
                                       .Field(u"FieldsAction", &F::FieldsAction)
                                       .Field(u"SaveAction", &F::SaveAction)
                                       .Field(u"NewAction", &F::NewAction)
                                       .Field(u"DeleteAction", &F::DeleteAction)
                                       .Field(u"RenameAction", &F::RenameAction)
                                       .Field(u"RunAction", &F::RunAction)
                                       .Method(u"ListBox1Click", &F::ListBox1Click)
                                       .Method(u"ListBox1MouseDown", &F::ListBox1MouseDown)
                                       .Method(u"Memo1Change", &F::Memo1Change)
                                       .Method(u"Memo1DragOver", &F::Memo1DragOver)
                                       .Method(u"Memo1DragDrop", &F::Memo1DragDrop)
                                       .Method(u"QueryActionUpdate", &F::QueryActionUpdate)
                                       .Method(u"FieldsActionExecute", &F::FieldsActionExecute)
                                       .Method(u"SaveActionExecute", &F::SaveActionExecute)
                                       .Method(u"NewActionExecute", &F::NewActionExecute)
                                       .Method(u"DeleteActionExecute", &F::DeleteActionExecute)
                                       .Method(u"RenameActionExecute", &F::RenameActionExecute)
                                       .Method(u"RunActionExecute", &F::RunActionExecute)
                                       .Method(u"CloseButtonClick", &F::CloseButtonClick)
                                       .Build();
    return Info;
}

WideString TOrvSqlQueryEditorForm::FileName() const { return FConnection->MdbFileName(); }

// Gives -1 when no row is selected. Callers compare with the kinds they handle, so no selection
// ends in the same branch as a header row.
int TOrvSqlQueryEditorForm::SelectedKind() const
{
    const int Index = ListBox1->ItemIndex();
    return Index < 0 ? -1 : ItemKind(ListBox1->Items(), Index);
}

WideString TOrvSqlQueryEditorForm::SelectedName() const
{
    const int Index = ListBox1->ItemIndex();
    return Index < 0 ? WideString() : ListBox1->Items()->Strings(Index);
}

void TOrvSqlQueryEditorForm::RefreshSelecting(const WideString& Name)
{
    TOrvStrings* Items = ListBox1->Items();
    // Read before the list is refilled, as the refill replaces the rows the index refers to.
    const int FormerIndex = ListBox1->ItemIndex();
    ListQueries(FileName(), Items, true);
    int Index = Name.empty() ? -1 : Items->IndexOf(Name);
    // The name is gone, as after a deletion, so the row that moved into its place is taken, or the
    // last one. From a header, A, B and C, deleting B at 2 selects C, now at 2; deleting C at 3
    // gives min(3, 2), which is B. An emptied list gives -1.
    if (Index < 0 && FormerIndex >= 0)
        Index = std::min(FormerIndex, Items->Count() - 1);
    // Nothing was selected before: takes the first row, or the second when the first is a header
    // with rows after it.
    if (Index < 0 && Items->Count() > 0)
        Index = ItemKind(Items, 0) == QueryListHeader && Items->Count() > 1 ? 1 : 0;
    ListBox1->SetItemIndex(Index);
    ShowSelectedQuery();
}

void TOrvSqlQueryEditorForm::RefreshQueryList() { RefreshSelecting(SelectedName()); }

void TOrvSqlQueryEditorForm::QueriesChanged(const WideString& Name)
{
    // The routines change the file through engines of their own; the
    // connection knows the saved queries as they were when it opened, and
    // the field lookup and the queries run here must see the new ones.
    if (FConnection->Connected()) {
        // Copied first, because FileName() reads the name from the very connection that is about
        // to be closed.
        const WideString File = FileName();
        FConnection->Close();
        FConnection->SetMdbFileName(File);
        FConnection->Open();
    }
    RefreshSelecting(Name);
}

void TOrvSqlQueryEditorForm::ShowSelectedQuery()
{
    switch (SelectedKind()) {
    case QueryListView:
        Memo1->SetText(GetQuerySQL(FileName(), SelectedName()));
        break;
    case QueryListProcedure:
        Memo1->SetText(GetProcedureSQL(FileName(), SelectedName()));
        break;
    // A header or no selection has no SQL to show.
    default:
        Memo1->SetText(u"");
    }
    // Must come after the text is set: setting it can fire Memo1Change, which would mark the
    // freshly loaded SQL as modified.
    FModified = false;
}

WideString TOrvSqlQueryEditorForm::ProposeNewQueryName() const
{
    // Takes the lowest free number: with Query1 and Query3 in the list the proposal is Query2. The
    // loop ends because the list is finite.
    for (int Number = 1;; ++Number) {
        const WideString Name = u"Query" + IntToStr(Number);
        if (ListBox1->Items()->IndexOf(Name) < 0)
            return Name;
    }
}

void TOrvSqlQueryEditorForm::ListBox1Click(TObject*) { ShowSelectedQuery(); }

void TOrvSqlQueryEditorForm::ListBox1MouseDown(TObject*, TMouseButton Button, TShiftState Shift, int, int)
{
    if (Button != mbLeft || (Shift & ssDouble) == 0)
        return;
    // Reloads the SQL from the file, so a double click runs the query as saved and drops typing
    // not yet saved. Procedures are shown but not run.
    ShowSelectedQuery();
    if (SelectedKind() == QueryListView)
        RunAction->Execute();
}

void TOrvSqlQueryEditorForm::Memo1Change(TObject*) { FModified = true; }

void TOrvSqlQueryEditorForm::Memo1DragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept)
{
    // The lookup does not exist until the fields action is first used; until then drops are
    // refused.
    Accept = FLookup != nullptr && FLookup->CanDropName(Source);
}

void TOrvSqlQueryEditorForm::Memo1DragDrop(TObject*, TObject* Source, int X, int Y)
{
    if (FLookup != nullptr)
        FLookup->DropName(Source, X, Y);
}

// Serves several actions and tells them apart by Sender, which must be an action because of the
// cast below. Running and renaming are for views only, and saving also needs a changed memo.
// Actions not named here stay enabled.
void TOrvSqlQueryEditorForm::QueryActionUpdate(TObject* Sender)
{
    const int Kind = SelectedKind();
    const bool SavedQuery = Kind == QueryListView || Kind == QueryListProcedure;
    bool Enabled = true;
    if (Sender == RunAction || Sender == RenameAction)
        Enabled = Kind == QueryListView;
    else if (Sender == SaveAction)
        Enabled = SavedQuery && FModified;
    else if (Sender == DeleteAction)
        Enabled = SavedQuery;
    static_cast<TCustomAction*>(Sender)->SetEnabled(Enabled);
}

void TOrvSqlQueryEditorForm::FieldsActionExecute(TObject*)
{
    // Made on first use and kept for later ones. This form owns it, so it is freed along with the
    // form and cannot outlive the memo it writes to.
    if (!FLookup)
        FLookup = new TOrvSqlFieldsLookupForm(this, FConnection, Memo1);
    FLookup->PlaceBeside(this);
    FLookup->Show();
}

void TOrvSqlQueryEditorForm::SaveActionExecute(TObject*)
{
    const int Kind = SelectedKind();
    if (Kind == QueryListView)
        EditQuery(FileName(), SelectedName(), Memo1->Text());
    else if (Kind == QueryListProcedure)
        EditProcedure(FileName(), SelectedName(), Memo1->Text());
    else
        return;
    // Loads the stored SQL back into the memo, which also clears FModified and so disables saving
    // until the next change.
    QueriesChanged(SelectedName());
}

void TOrvSqlQueryEditorForm::NewActionExecute(TObject*)
{
    // Goes into the prompt as the proposal and comes back as the user's answer. Cancelling or
    // leaving it empty creates nothing.
    WideString Name = ProposeNewQueryName();
    if (!WideInputQuery(WideLoadResString(&SNewQueryCaption), WideLoadResString(&SNewQueryPrompt), Name) ||
        Name.empty())
        return;
    // Takes the SQL the memo holds now, typed changes included, so a shown query can serve as the
    // start of a new one. The query shown before keeps its saved SQL.
    CreateDAOQueryDef(FileName(), u"", Name, Memo1->Text());
    // The memo holds the new query's SQL: the new query is the one shown.
    QueriesChanged(Name);
}

void TOrvSqlQueryEditorForm::DeleteActionExecute(TObject*)
{
    const int Kind = SelectedKind();
    if (Kind != QueryListView && Kind != QueryListProcedure)
        return;
    // Kept because the name is needed after the row is gone. The prompt appends it to the resource
    // text, for example: Are you sure you want to delete "Query1"?
    const WideString Name = SelectedName();
    if (WideMessageDlg(WideLoadResString(&SConfirmDelete) + u" \"" + Name + u"\"?", mtConfirmation, mbYesNoCancel, 0) !=
        mrYes)
        return;
    if (Kind == QueryListView)
        DeleteQuery(FileName(), Name);
    else
        DeleteProcedure(FileName(), Name);
    // The deleted name is no longer found, so RefreshSelecting falls back to the row's former
    // position.
    QueriesChanged(Name);
}

void TOrvSqlQueryEditorForm::RenameActionExecute(TObject*)
{
    if (SelectedKind() != QueryListView)
        return;
    const WideString OldName = SelectedName();
    WideString NewName = OldName;
    if (!WideInputQuery(WideLoadResString(&SRenameCaption), WideLoadResString(&SRenamePrompt), NewName) ||
        NewName.empty() || NewName == OldName)
        return;
    RenameQuery(FileName(), OldName, NewName);
    // SQL typed but not saved yet stays in the memo under the new name.
    const WideString Typed = Memo1->Text();
    // The text and the flag are both taken before QueriesChanged, which reloads the memo from the
    // file and resets the flag.
    const bool WasModified = FModified;
    QueriesChanged(NewName);
    if (WasModified) {
        Memo1->SetText(Typed);
        FModified = true;
    }
}

void TOrvSqlQueryEditorForm::RunActionExecute(TObject*)
{
    // Passes the memo's text, not the saved SQL, so changes can be tried out before they are
    // saved.
    if (SelectedKind() == QueryListView)
        RunQueryResults(SelectedName(), FConnection, Memo1->Text(), true, nullptr);
}

// Setting the modal result is what ends ShowModal in DoEditQueriesForm.
void TOrvSqlQueryEditorForm::CloseButtonClick(TObject*) { SetModalResult(mrCancel); }

void DoEditQueriesForm(TOrvMdbConnection* Connection)
{
    // The form lives on the stack, so it has no owner that would free it too. The connection is
    // only borrowed and must last until ShowModal returns.
    TOrvSqlQueryEditorForm Form(nullptr, Connection);
    Form.ShowModal();
}
