// The progress of one file copy, shown only when the copy takes more than a
// second: the file's name, a bar and "Cancel". While it shows, the program's
// other windows are disabled; they come back when the copy ends in any way.
#pragma once

#include "OrvComCtrls.h"
#include "OrvVynForms.h"
#include "OrvStdCtrls.h"
#include "VerifiedCopy.h"

#include <memory>

class TCopyProgressForm : public TOrvVynForm, public TCopyProgress {
public:
    explicit TCopyProgressForm(TComponent* AOwner);
    ~TCopyProgressForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvLabel* Label() const { return Label1; }
    void CancelBtnClick(TObject*);

    // TCopyProgress: the form appears once the copy turns out to be slow.
    void Show() override { ShowCancelButton(); }
    void ProcessMessages() override;
    bool Cancelled() override { return FCancelled; }
    void SetPosition(int Percent) override { ProgressBar1->SetPosition(Percent); }
    bool HasShow() const override { return true; }
    void ShowCancelButton();

private:
    TOrvLabel* Label1 = nullptr;
    TOrvProgressBar* ProgressBar1 = nullptr;
    TOrvButton* CancelBtn = nullptr;
    bool FCancelled = false;
    bool FShown = false;
};

// The progress of one copy as a dialog captioned Caption, made only when
// Show is called (by a copy that turns out to be slow).
std::unique_ptr<TCopyProgress> NewDelayedCopyDialog(const WideString& Caption);
// The copy with its dialog captioned Caption (the source's file name when empty).
void CopyFileWithProgressDlgEx(const WideString& Source, const WideString& Dest, bool FailIfExists,
                               const WideString& Caption, const TCopyTargetState* Expected = nullptr);
