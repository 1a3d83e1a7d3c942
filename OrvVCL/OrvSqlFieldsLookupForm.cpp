/*
 * Reads table and column names through a connection and puts them into an edit control of another
 * window. Showing the form fills the table list, and choosing a table refills the field list.
 * Enter, a double click, the button and a drop all end in InsertName, which writes at the target's
 * selection; a drop moves that selection first. The connection and the target are not owned, so
 * both must outlive their use here.
 */
#include "OrvSqlFieldsLookupForm.h"

#include "ADODataSet.h"
#include "ClassRegistry.h"
#include "DBFields.h"
#include "Forms.h"
#include "Messages.h"
#include "OrvADOConnection.h"
#include "OrvClasses.h"
#include "OrvQVDBUtils.h"
#include "RichEditPositions.h"

#include <algorithm>

TOrvSqlFieldsLookupForm::TOrvSqlFieldsLookupForm(TComponent* AOwner, TOrvADOConnection* Connection,
                                                 TCustomEdit* Target)
    : TOrvVynForm(AOwner), FConnection(Connection), FTarget(Target)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TOrvSqlFieldsLookupForm::StaticClassInfo()
{
    using F = TOrvSqlFieldsLookupForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvSqlFieldsLookupForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"TablesLabel", &F::TablesLabel)
                                       .Field(u"TablesList", &F::TablesList)
                                       .Field(u"FieldsLabel", &F::FieldsLabel)
                                       .Field(u"FieldsList", &F::FieldsList)
                                       .Field(u"AddButton", &F::AddButton)
                                       .Field(u"CloseButton", &F::CloseButton)
                                       .Method(u"FormShow", &F::FormShow)
                                       .Method(u"TablesListClick", &F::TablesListClick)
                                       .Method(u"ListKeyDown", &F::ListKeyDown)
                                       .Method(u"FieldsListMouseDown", &F::FieldsListMouseDown)
                                       .Method(u"AddButtonClick", &F::AddButtonClick)
                                       .Method(u"CloseButtonClick", &F::CloseButtonClick)
                                       .Build();
    return Info;
}

void TOrvSqlFieldsLookupForm::FillTables()
{
    FConnection->GetTableNames(TablesList->Items(), tkTable | tkView | tkLink);
    // The fields are filled by an explicit call, not left to a click event. Without tables the
    // index is -1, and FillFields then just empties its list.
    TablesList->SetItemIndex(TablesList->Items()->Count() > 0 ? 0 : -1);
    FillFields();
}

void TOrvSqlFieldsLookupForm::FillFields()
{
    TOrvStrings* Fields = FieldsList->Items();
    // Cleared before the index is tested, so the fields of a former table do not stay behind when
    // none is selected.
    Fields->Clear();
    const int Index = TablesList->ItemIndex();
    if (Index < 0)
        return;
    // No rows are read: only the names of the columns are wanted.
    TADODataSet Table(nullptr);
    Table.SetConnection(FConnection);
    // The condition holds for no row, yet the opened result still describes its columns.
    Table.SetCommandText(u"SELECT * FROM " + GetSQLName(TablesList->Items()->Strings(Index)) + u" WHERE False");
    Table.Open();
    for (int I = 0; I < Table.FieldCount(); ++I)
        Fields->Add(Table.Fields()[I]->FieldName());
    Table.Close();
}

void TOrvSqlFieldsLookupForm::InsertName(const WideString& Name)
{
    // Without a selection the text goes in at the caret. The blanks keep the name from running
    // into its neighbours: City put right after SELECT gives SELECT City, not SELECTCity.
    FTarget->SetSelText(u" " + Name + u" ");
}

WideString TOrvSqlFieldsLookupForm::DraggedName(TObject* Source) const
{
    // Compares by identity, so a drag from another control gives an empty name, which CanDropName
    // and DropName both treat as a refusal.
    TOrvListBox* List = Source == TablesList ? TablesList : Source == FieldsList ? FieldsList : nullptr;
    if (List == nullptr || List->ItemIndex() < 0)
        return {};
    return List->Items()->Strings(List->ItemIndex());
}

bool TOrvSqlFieldsLookupForm::CanDropName(TObject* Source) const
{
    return !DraggedName(Source).empty();
}

void TOrvSqlFieldsLookupForm::DropName(TObject* Source, int X, int Y)
{
    const WideString Name = DraggedName(Source);
    if (Name.empty())
        return;
    // Setting the start also collapses the selection, so text selected before the drop is kept,
    // not replaced.
    FTarget->SetSelStart(static_cast<int>(FTarget->Perform(EM_CHARFROMPOS, 0, PointToLParam(X, Y))));
    InsertName(Name);
}

void TOrvSqlFieldsLookupForm::InsertSelected()
{
    // The field is tried first because a table is usually selected as well: FillTables selects one
    // itself.
    if (FieldsList->ItemIndex() >= 0)
        InsertName(FieldsList->Items()->Strings(FieldsList->ItemIndex()));
    else if (TablesList->ItemIndex() >= 0)
        InsertName(TablesList->Items()->Strings(TablesList->ItemIndex()));
}

void TOrvSqlFieldsLookupForm::PlaceBeside(TCustomForm* Editor)
{
    const int ScreenWidth = Screen()->Width();
    const int ScreenHeight = Screen()->Height();
    // On a screen 1920 wide, a lookup of 300 and an editor of 900 leave 720, so the lookup starts
    // at 360 and the editor at 660. On one 1000 wide the lookup's -100 becomes 0 and the editor
    // moves back from 300 to 100, overlapping it.
    const int LookupLeft = std::max(0, (ScreenWidth - Width() - Editor->Width()) / 2);
    const int EditorLeft = std::min(LookupLeft + Width(), ScreenWidth - Editor->Width());
    SetBounds(LookupLeft, std::max(0, (ScreenHeight - Height()) / 2), Width(), Height());
    Editor->SetBounds(EditorLeft, std::max(0, (ScreenHeight - Editor->Height()) / 2), Editor->Width(),
                      Editor->Height());
}

void TOrvSqlFieldsLookupForm::FormShow(TObject*) { FillTables(); }

void TOrvSqlFieldsLookupForm::TablesListClick(TObject*) { FillFields(); }

void TOrvSqlFieldsLookupForm::ListKeyDown(TObject* Sender, Word& Key, TShiftState)
{
    if (Key != VK_RETURN)
        return;
    // Enter in the table list inserts the table's name even when a field is selected, which
    // InsertSelected would prefer.
    if (Sender == TablesList && TablesList->ItemIndex() >= 0)
        InsertName(TablesList->Items()->Strings(TablesList->ItemIndex()));
    else
        InsertSelected();
    // Zero marks the key as handled, so Enter is not processed further.
    Key = 0;
}

void TOrvSqlFieldsLookupForm::FieldsListMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int, int)
{
    // The second press of a double click arrives as a mouse down with ssDouble set; a single click
    // inserts nothing.
    if (Button == mbLeft && (Shift & ssDouble) != 0)
        InsertSelected();
}

void TOrvSqlFieldsLookupForm::AddButtonClick(TObject*) { InsertSelected(); }

void TOrvSqlFieldsLookupForm::CloseButtonClick(TObject*) { Close(); }
