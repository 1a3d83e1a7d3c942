/*
 * Fills a memo with the system report while the dialog is being built, and copies the whole report
 * to the clipboard on request. The memo pointer is null until the base class form has been
 * constructed, so the report is written only after that step.
 */
#include "SysInfoForm.h"

#include "OrvQVForms.h"
#include "OrvQVNeededComps.h"
#include "OrvStdCtrls.h"

TSysInfoForm::TSysInfoForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    GetSysInfo(InfoMemo->Lines());
    // The report is read from its beginning.
    InfoMemo->SetSelStart(0);
}

const TClassInfo& TSysInfoForm::StaticClassInfo()
{
    using F = TSysInfoForm;
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TSysInfoForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"InfoMemo", &F::InfoMemo)
                                       .Field(u"OKBtn", &F::OKBtn)
                                       .Field(u"CopyBtn", &F::CopyBtn)
                                       .Method(u"CopyBtnClick", &F::CopyBtnClick)
                                       .Build();
    return Info;
}

void TSysInfoForm::CopyBtnClick(TObject*)
{
    // The copy takes what is selected, so all of it is selected first; afterwards the selection is
    // dropped and the caret goes back to the start.
    InfoMemo->SelectAll();
    InfoMemo->CopyToClipboard();
    InfoMemo->SetSelLength(0);
    InfoMemo->SetSelStart(0);
    InfoMemo->SetFocus();
}

void ShowSystemInfoDlg() { ShowModalAndFree<TSysInfoForm>(); }
