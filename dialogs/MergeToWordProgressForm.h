// The window shown while the merge data file is written and the word
// processor is driven: a picture, what is being done, and a progress bar.
#pragma once

#include "OrvComCtrls.h"
#include "OrvExtCtrls.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TMergeToWordProgressForm : public TOrvVynForm {
public:
    explicit TMergeToWordProgressForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Shows Text at once, painting the window before the work goes on.
    void SetStatus(const WideString& Text);

    TOrvImage* Image = nullptr;
    TOrvLabel* StatusLabel = nullptr;
    TOrvProgressBar* ProgressBar = nullptr;
};
