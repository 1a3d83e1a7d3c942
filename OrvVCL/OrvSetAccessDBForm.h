// The "Set Access Database" dialog: the user picks, creates or clears the
// query database of a TOrvAccessLink (OrvSetAccessDBForm.form).
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TOrvAccessLink;

class TOrvSetAccessDBForm : public TOrvVynForm {
public:
    TOrvSetAccessDBForm(TComponent* AOwner, TOrvAccessLink* Link);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void BrowseButtonClick(TObject* Sender);
    // A save dialog; a file that exists already is refused, a new one is
    // created empty.
    void NewButtonClick(TObject* Sender);
    void NoneButtonClick(TObject* Sender);
    // Sets the link's query database to the edit's name and closes with OK.
    void OKButtonClick(TObject* Sender);

    TOrvEdit* FileNameEdit = nullptr;
    TOrvButton* BrowseButton = nullptr;
    TOrvButton* NewButton = nullptr;
    TOrvButton* NoneButton = nullptr;
    TOrvButton* OKButton = nullptr;
    TOrvButton* CancelButton = nullptr;

private:
    TOrvAccessLink* FLink;
};
