/*
 * Shows a modal list dialog and offers it through three functions. PickFrom and EditPickList copy
 * the caller's list into ListBox1, let the action handlers edit that copy while ShowModal runs,
 * and then copy the items back: PickFrom after any closing, EditPickList only after OK. PickFromDB
 * goes through PickFrom and then writes the field. The handlers work on the list box's items and
 * its current index, so the caller's own list stays as it was while the dialog is open.
 */
#include "OrvPickForm.h"

#include "DBDataSet.h"
#include "OrvDB.h"
#include "OrvMsgDialogs.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"

namespace {
// The texts this module shows the user, translated with the program.
ORV_RESOURCESTRING(OrvPickForm, SAddItemCaption, "Add an item.");
ORV_RESOURCESTRING(OrvPickForm, SAddItemPrompt, "Enter the new item:");
ORV_RESOURCESTRING(OrvPickForm, SConfirmDeleteItem, "Do you want to delete this item?");
} // namespace

TOrvPickForm::TOrvPickForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The classes this form's resource holds.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvActionClasses(), RegisterOrvMenuClasses(), true);
    (void)Registered;
    // The component members are nullptr until the form is built here, so ListBox1 can be used only
    // after this call.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // The pop-up menu is not among the properties a form description sets.
    ListBox1->SetPopupMenu(PopupMenu1);
}

const TClassInfo& TOrvPickForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvPickForm>(u"TOrvPickForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"ListBox1", &TOrvPickForm::ListBox1)
            .Field(u"OKButton", &TOrvPickForm::OKButton)
            .Field(u"CancelButton", &TOrvPickForm::CancelButton)
            .Field(u"AddButton", &TOrvPickForm::AddButton)
            .Field(u"ModifyButton", &TOrvPickForm::ModifyButton)
            .Field(u"DeleteButton", &TOrvPickForm::DeleteButton)
            .Field(u"AddAction", &TOrvPickForm::AddAction)
            .Field(u"ModifyAction", &TOrvPickForm::ModifyAction)
            .Field(u"DeleteAction", &TOrvPickForm::DeleteAction)
            .Field(u"PopupMenu1", &TOrvPickForm::PopupMenu1)
            .Method(u"ListBox1MouseDown", &TOrvPickForm::ListBox1MouseDown)
            .Method(u"AddActionExecute", &TOrvPickForm::AddActionExecute)
            .Method(u"ModifyActionExecute", &TOrvPickForm::ModifyActionExecute)
            .Method(u"DeleteActionExecute", &TOrvPickForm::DeleteActionExecute)
            .Method(u"SelectedItemActionUpdate", &TOrvPickForm::SelectedItemActionUpdate)
            .Build();
    return Info;
}

void TOrvPickForm::ListBox1MouseDown(TObject*, TMouseButton Button, TShiftState Shift, int, int)
{
    // The position is ignored: the entry answered is whichever one ItemIndex holds when the dialog
    // closes.
    if (Button == mbLeft && (Shift & ssDouble) != 0)
        SetModalResult(mrOk);
}

void TOrvPickForm::AddActionExecute(TObject*)
{
    const WideString Text = WideInputBox(WideLoadResString(&SAddItemCaption), WideLoadResString(&SAddItemPrompt), WideString());
    if (Text.empty())
        return;
    // AddObject returns the place the sorted list gave the entry, which need not be the last one.
    ListBox1->SetItemIndex(ListBox1->Items()->AddObject(Text, nullptr));
}

void TOrvPickForm::ModifyActionExecute(TObject*)
{
    const int Index = ListBox1->ItemIndex();
    if (Index < 0)
        return;
    TOrvStrings* Items = ListBox1->Items();
    WideString Text = Items->Strings(Index);
    if (!WideInputQuery(u"Modify an item.", u"Modify this item:", Text))
        return;
    // Read before Delete, which takes the object out of the list along with the text.
    TObject* const Object = Items->Objects(Index);
    // Deleted and added again, so that the sorted list keeps its order.
    Items->Delete(Index);
    ListBox1->SetItemIndex(Items->AddObject(Text, Object));
}

void TOrvPickForm::DeleteActionExecute(TObject*)
{
    const int Index = ListBox1->ItemIndex();
    if (Index < 0)
        return;
    if (WideMessageDlg(WideLoadResString(&SConfirmDeleteItem), mtConfirmation, mbYesNoCancel, 0) == mrYes)
        ListBox1->Items()->Delete(Index);
}

void TOrvPickForm::SelectedItemActionUpdate(TObject* Sender)
{
    // The cast is unchecked, so this handler may be connected only to actions.
    static_cast<TCustomAction*>(Sender)->SetEnabled(ListBox1->ItemIndex() >= 0);
}

void PickFrom(TOrvStrings* List, const WideString& Text, WideString& Chosen)
{
    ForceAssigned(List, u"List");
    TOrvPickForm Form(nullptr);
    TOrvStrings* Items = Form.ListBox1->Items();
    Items->Assign(List);
    // IndexOf gives -1 for a text the list lacks, which leaves nothing selected.
    Form.ListBox1->SetItemIndex(Items->IndexOf(Text));
    const bool Confirmed = Form.ShowModal() == mrOk;
    const int Selected = Form.ListBox1->ItemIndex();
    // With Text "weekly" not in the list and OK pressed at once, Selected is -1 and Chosen becomes
    // "weekly".
    Chosen = Confirmed && Selected >= 0 ? Items->Strings(Selected) : Text;
    // Does not depend on Confirmed: Cancel drops the choice but keeps the edits.
    List->Assign(Items);
}

bool EditPickList(TOrvStrings* List, const WideString& Caption)
{
    ForceAssigned(List, u"List");
    TOrvPickForm Form(nullptr);
    if (!Caption.empty())
        Form.SetCaption(Caption);
    Form.ListBox1->Items()->Assign(List);
    if (Form.ShowModal() != mrOk)
        return false;
    List->Assign(Form.ListBox1->Items());
    return true;
}

void PickFromDB(TOrvStrings* List, TField* Field)
{
    ForceAssigned(Field, u"Field");
    const WideString Text = GetAsWideString(Field);
    WideString Chosen;
    PickFrom(List, Text, Chosen);
    // The edits to List are already copied back here, even though the field stays untouched.
    if (Chosen == Text)
        return;
    TDataSet* DataSet = Field->DataSet();
    // An edit or insert already under way is continued. Nothing is posted here; that is left to
    // the caller.
    if (!IsEditMode(DataSet->State()))
        DataSet->Edit();
    SetAsWideString(Field, Chosen);
}
