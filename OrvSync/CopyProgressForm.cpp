// The delayed copy progress dialog.
#include "CopyProgressForm.h"

#include "Forms.h"
#include "OrvSysUtils.h"

#include <memory>

TCopyProgressForm::TCopyProgressForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // The classes this form's resource holds.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvComCtrlClasses(), true);
    (void)Registered;
    // ProgressBar1 is null until this call has built the controls, so its range can be set only
    // afterwards.
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    ProgressBar1->SetMax(100);
}

TCopyProgressForm::~TCopyProgressForm()
{
    // StopModal must match a StartModal, and a form that was created but not shown has had none.
    if (FShown)
        StopModal();
}

const TClassInfo& TCopyProgressForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TCopyProgressForm>(u"TCopyProgressForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"Label1", &TCopyProgressForm::Label1)
            .Field(u"ProgressBar1", &TCopyProgressForm::ProgressBar1)
            .Field(u"CancelBtn", &TCopyProgressForm::CancelBtn)
            .Method(u"CancelBtnClick", &TCopyProgressForm::CancelBtnClick)
            .Build();
    return Info;
}

// Only sets a flag: the click arrives while messages are processed, and the copy stops when it
// next asks Cancelled.
void TCopyProgressForm::CancelBtnClick(TObject*) { FCancelled = true; }

void TCopyProgressForm::ShowCancelButton()
{
    // A second StartModal would have no matching StopModal, since the destructor calls it once.
    if (FShown)
        return;
    StartModal();
    FShown = true;
}

void TCopyProgressForm::ProcessMessages() { Application()->ProcessMessages(); }

namespace {

// Makes the dialog only when the copy turns out to be slow: most copies take
// less than a second and never show it.
class TDelayedCopyDialog : public TCopyProgress {
public:
    explicit TDelayedCopyDialog(WideString Caption) : FCaption(std::move(Caption)) {}
    void Show() override
    {
        FForm = std::make_unique<TCopyProgressForm>(Application());
        FForm->Label()->SetCaption(FCaption);
        // Progress made before the form existed is applied before it appears: a copy already at 40
        // percent opens at 40, not at 0.
        FForm->SetPosition(FPosition);
        FForm->Show();
    }
    void ProcessMessages() override
    {
        if (FForm)
            FForm->ProcessMessages();
    }
    // Without a form there is no button to press, so the answer is false until Show has run.
    bool Cancelled() override { return FForm && FForm->Cancelled(); }
    void SetPosition(int Percent) override
    {
        // Kept even while there is no form, because Show starts the bar from it.
        FPosition = Percent;
        if (FForm)
            FForm->SetPosition(Percent);
    }
    bool HasShow() const override { return true; }

private:
    WideString FCaption;
    int FPosition = 0;
    std::unique_ptr<TCopyProgressForm> FForm;
};

} // namespace

std::unique_ptr<TCopyProgress> NewDelayedCopyDialog(const WideString& Caption)
{
    return std::make_unique<TDelayedCopyDialog>(Caption);
}

void CopyFileWithProgressDlgEx(const WideString& Source, const WideString& Dest, bool FailIfExists,
                               const WideString& Caption, const TCopyTargetState* Expected)
{
    // The dialog lives on the stack, so its form is destroyed, and the modal state ended, also
    // when the copy throws.
    TDelayedCopyDialog Dialog(Caption.empty() ? WideExtractFileName(Source) : Caption);
    CopyFileWithProgressBarEx(Source, Dest, FailIfExists, &Dialog, Expected);
}
