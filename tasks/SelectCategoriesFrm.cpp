/*
 * Shows a list of texts with check boxes and gives back the ticked ones. A click on a box and the
 * two menu commands all end in CheckListBox1ClickCheck, which passes the change on through
 * OnCheckClick. SelectCategories wraps the form in one modal call and writes to the caller's list
 * only after OK.
 */
#include "SelectCategoriesFrm.h"

#include "OrvQVUtils.h"

TSelectCategoriesForm::TSelectCategoriesForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The control classes have to be registered before ConstructBaseClassForm creates the
    // controls. The static's initializer runs the three calls once, when the first form is made.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvCheckListClasses(), RegisterOrvMenuClasses(), true);
    (void)Registered;
    // Fills the control fields, which are null until then, so the menu can be attached only
    // afterwards.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // The pop-up menu is not among the properties a form description sets.
    CheckListBox1->SetPopupMenu(PopupMenu1);
}

const TClassInfo& TSelectCategoriesForm::StaticClassInfo()
{
    using F = TSelectCategoriesForm;
    // The texts tie the names in the form description to members and handlers; a renamed control
    // or handler must be changed in both places.
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TSelectCategoriesForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"CheckListBox1", &F::CheckListBox1)
                                       .Field(u"OKBtn", &F::OKBtn)
                                       .Field(u"CancelBtn", &F::CancelBtn)
                                       .Field(u"PopupMenu1", &F::PopupMenu1)
                                       .Field(u"CheckAll1", &F::CheckAll1)
                                       .Field(u"UncheckAll1", &F::UncheckAll1)
                                       .Method(u"CheckListBox1ClickCheck", &F::CheckListBox1ClickCheck)
                                       .Method(u"CheckAll1Click", &F::CheckAll1Click)
                                       .Method(u"UncheckAll1Click", &F::UncheckAll1Click)
                                       .Build();
    return Info;
}

void TSelectCategoriesForm::CheckListBox1ClickCheck(TObject*)
{
    // Without a handler the change is simply not reported. The handler receives the form, not the
    // list, as its sender.
    if (OnCheckClick)
        OnCheckClick(this);
}

void TSelectCategoriesForm::CheckAll1Click(TObject*) { CheckEvery(true); }

void TSelectCategoriesForm::UncheckAll1Click(TObject*) { CheckEvery(false); }

void TSelectCategoriesForm::CheckEvery(bool Value)
{
    // SetChecked does not raise the click event, hence the explicit call after the loop.
    for (int i = 0; i < CheckListBox1->Items()->Count(); ++i)
        CheckListBox1->SetChecked(i, Value);
    // One report for the whole change: a caller's view updates once.
    CheckListBox1ClickCheck(CheckListBox1);
}

void TSelectCategoriesForm::GetChecked(TOrvStrings* Checked) const
{
    // Emptied first, so a list can be reused from call to call.
    Checked->Clear();
    for (int i = 0; i < CheckListBox1->Items()->Count(); ++i)
        if (CheckListBox1->Checked(i))
            Checked->Add(CheckListBox1->Items()->Strings(i));
}

bool SelectCategories(TOrvStrings* Categories)
{
    ForceAssigned(Categories, u"Categories");
    TSelectCategoriesForm Form(nullptr);
    Form.CheckListBox1->Items()->Assign(Categories);
    if (Form.ShowModal() != mrOk)
        return false;
    // The form holds its own copy of the texts, so Categories can be cleared and refilled here:
    // Family, Church, Work with the first and last ticked becomes Family, Work.
    Form.GetChecked(Categories);
    return true;
}
