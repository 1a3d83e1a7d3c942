#include "OrvKivContactDialog.h"

#include "DB.h"
#include "Forms.h"
#include "OrvKivDatabase.h"
#include "OrvKivNameInfo.h"
#include "OrvQVUtils.h"
#include "OrvTable.h"

IOrvTable* ContactRows(IContactTable* ContactTable)
{
    return ForceGetInterface<IOrvTable>(ContactTable, u"ContactTable", u"IOrvTable");
}

WideString ContactDialogCaption(IContactTable* ContactTable)
{
    return ContactTable->GetNameInfo()->GetWideStringValue(niShortName);
}

bool SaveContactDialog(TCustomForm* Form, IContactTable* ContactTable, const std::function<void()>& Write)
{
    IOrvTable* rows = ContactRows(ContactTable);
    auto* dataSet = dynamic_cast<TDataSet*>(ContactTable);
    try {
        rows->Edit();
        Write();
        rows->Post();
        return true;
    } catch (...) {
        if (dataSet == nullptr || dataSet->State() == dsEdit || dataSet->State() == dsInsert)
            rows->Cancel();
        Application()->HandleException(Form);
        return false;
    }
}

bool ShowContactDialog(TCustomForm& Form, IContactTable* ContactTable, const std::function<void()>& Write)
{
    while (Form.ShowModal() == mrOk)
        if (SaveContactDialog(&Form, ContactTable, Write))
            return true;
    return false;
}
