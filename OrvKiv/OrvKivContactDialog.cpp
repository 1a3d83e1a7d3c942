/*
 * Turns a dialog's save into one edit or append on the contact table and reports failure as False
 * instead of letting the exception out. SaveContactDialog and AppendContactDialog differ only in
 * the flag they hand to PostContactDialog, and ShowContactDialog repeats the save for as long as
 * the user presses OK. An edit goes to the table's current row, so the table has to stay on the
 * contact while its dialog is open.
 */
#include "OrvKivContactDialog.h"

#include "DB.h"
#include "Forms.h"
#include "Graphics.h"
#include "OrvKivDatabase.h"
#include "OrvKivNameInfo.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvTable.h"

IOrvTable* ContactRows(IContactTable* ContactTable)
{
    return ForceGetInterface<IOrvTable>(ContactTable, u"ContactTable", u"IOrvTable");
}

WideString ContactDialogCaption(IContactTable* ContactTable)
{
    return ContactTable->GetNameInfo()->GetWideStringValue(niShortName);
}

namespace {

bool PostContactDialog(TCustomForm* Form, IContactTable* ContactTable, bool Append,
                       const std::function<void()>& Write)
{
    IOrvTable* rows = ContactRows(ContactTable);
    auto* dataSet = dynamic_cast<TDataSet*>(ContactTable);
    try {
        if (Append)
            rows->Append();
        else
            rows->Edit();
        Write();
        rows->Post();
        return true;
    } catch (...) {
        // When Edit or Append itself throws, the table may still be browsing and there is nothing
        // to cancel. If the table is no TDataSet its state can't be read, so Cancel is called
        // regardless.
        if (dataSet == nullptr || dataSet->State() == dsEdit || dataSet->State() == dsInsert)
            rows->Cancel();
        Application()->HandleException(Form);
        return false;
    }
}

} // namespace

bool SaveContactDialog(TCustomForm* Form, IContactTable* ContactTable, const std::function<void()>& Write)
{
    return PostContactDialog(Form, ContactTable, false, Write);
}

bool AppendContactDialog(TCustomForm* Form, IContactTable* ContactTable, const std::function<void()>& Write)
{
    return PostContactDialog(Form, ContactTable, true, Write);
}

bool ShowContactDialog(TCustomForm& Form, IContactTable* ContactTable, const std::function<void()>& Write)
{
    while (Form.ShowModal() == mrOk)
        if (SaveContactDialog(&Form, ContactTable, Write))
            return true;
    return false;
}

void FollowOperationalMark(TOrvEdit* Edit, TOrvCheckBox* Box, TObject* Sender)
{
    // Emptiness is tested first, so clearing the entry unchecks the box even though Sender is the
    // entry.
    if (Edit->Text().empty())
        Box->SetChecked(false);
    else if (Sender == Edit)
        Box->SetChecked(true);
    Edit->Font()->SetStyle(Box->Checked() ? 0 : FontStyle(fsStrikeOut));
}
