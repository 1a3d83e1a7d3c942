// The question after a file was taken out of a container: open it with the
// program the desktop associates with its type, or save it elsewhere (it
// lies in a temporary folder that goes when the program ends).
//
// Decision: a received program, script or desktop entry is never started by
// "Open"; it is saved instead, so that a sender cannot run code by a click.
#pragma once

#include "OrvDialogs.h"
#include "OrvExtCtrls.h"
#include "OrvQVForms.h"
#include "OrvStdCtrls.h"

class TOrvFileOpenSaveAsForm : public TOrvFormQV {
public:
    explicit TOrvFileOpenSaveAsForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvPaintBox* WarningBox = nullptr;
    TOrvLabel* PromptLbl = nullptr;
    TOrvLabel* QuestionLbl = nullptr;
    TOrvButton* OpenBtn = nullptr;
    TOrvButton* SaveBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvSaveDialog* SaveDialog = nullptr;

    WideString FileName;

    void WarningBoxPaint(TObject*);
    void OpenBtnClick(TObject*);
    // Copies the file where the user says; a cancelled save dialog leaves
    // the form open.
    void SaveBtnClick(TObject*);
};

void DisplayFileOpenSaveAsDialog(const WideString& FileName);

// The file would run code when opened: a program (by its first bytes or its
// executable mode), a script, a desktop entry or another type the desktop
// runs rather than shows.
bool IsProgramOrScript(const WideString& FileName);
