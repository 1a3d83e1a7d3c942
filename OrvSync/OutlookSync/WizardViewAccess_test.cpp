// Helpers of the wizard's tests (see WizardViewAccess.h).
#include "WizardViewAccess.h"

#include "OrvComCtrls.h"
#include "OrvCommonControls.h"
#include "OrvListViews.h"

int ViewRowCount(TOrvListView* View) { return View->Items()->Count(); }

WideString ViewRowCaption(TOrvListView* View, int Row) { return View->Items()->Item(Row)->Caption(); }

// Reads the first sub-item, the text after the caption; the row must have one.
WideString ViewRowSubItem(TOrvListView* View, int Row) { return View->Items()->Item(Row)->SubItems()->Get(0); }

// Checks every row with this caption, as the loop does not stop at the first. With no such row
// nothing happens and no error is raised.
void CheckViewRow(TOrvListView* View, const WideString& Caption)
{
    for (int I = 0; I < View->Items()->Count(); ++I)
        if (View->Items()->Item(I)->Caption() == Caption)
            View->Items()->Item(I)->SetChecked(true);
}

bool ViewRowChecked(TOrvListView* View, const WideString& Caption)
{
    // The first row with the caption decides, even when later rows share it.
    for (int I = 0; I < View->Items()->Count(); ++I)
        if (View->Items()->Item(I)->Caption() == Caption)
            return View->Items()->Item(I)->Checked();
    return false;
}

int ActivePageOf(TOrvPageControl* Notebook) { return Notebook->ActivePageIndex(); }
