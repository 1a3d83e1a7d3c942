// "Select categories...": the user ticks some of a list of texts. Every
// change of a box, including "Check All" and "Uncheck All", is reported at
// once through OnCheckClick, so a caller may apply the choice while the
// dialog is still open and undo it on Cancel.
#pragma once

#include "OrvCheckLst.h"
#include "OrvMenus.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TSelectCategoriesForm : public TOrvVynForm {
public:
    explicit TSelectCategoriesForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    TOrvCheckListBox* CheckListBox1 = nullptr;
    TOrvButton* OKBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvPopupMenu* PopupMenu1 = nullptr;
    TOrvMenuItem* CheckAll1 = nullptr;
    TOrvMenuItem* UncheckAll1 = nullptr;

    void CheckListBox1ClickCheck(TObject* Sender);
    void CheckAll1Click(TObject* Sender);
    void UncheckAll1Click(TObject* Sender);

    // The ticked texts, in the list's order.
    void GetChecked(TOrvStrings* Checked) const;

    TNotifyEvent OnCheckClick;

private:
    void CheckEvery(bool Value);
};

// Lets the user tick some of Categories, all unticked at first: true on OK,
// and Categories becomes the ticked ones; false on Cancel, Categories unchanged.
bool SelectCategories(TOrvStrings* Categories);
