// The language picker: a list of language names; OK is offered once one is
// selected.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TSelectLangForm : public TOrvVynForm {
public:
    explicit TSelectLangForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvLabel* PromptLabel = nullptr;
    TOrvListBox* LangBox = nullptr;
    TOrvButton* OkBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

    void LangBoxClick(TObject* Sender);
};
