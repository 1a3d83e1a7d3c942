/*
 * Lets the user tick fields of a table and runs the group's query with them. The export function
 * opens the dialog through GetExportFieldList, which fills the list, waits for OK and joins the
 * ticked names; the caller's callback then makes the SQL and the exporter runs it. The list shows
 * display names, which are mapped back to field names through the table, so this relies on display
 * names being distinct. Prepare has to come before reading the choice or saving a default, because
 * it sets the table and the callback both depend on.
 */
#include "ExportCurrentGroupForm.h"

#include "DBFields.h"
#include "OrvAccessLink.h"
#include "OrvClasses.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "OrvTable.h"

#include <memory>

ORV_RESOURCESTRING(ExportCurrentGroupForm, SExportCurrentGroup, "Export Current Group");

TExportCurrentGroupForm::TExportCurrentGroupForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    // Done once, at the first construction, and ahead of ConstructBaseClassForm, which needs the
    // control classes registered.
    static const bool Registered =
        (RegisterOrvStdControlClasses(), RegisterOrvCheckListClasses(), RegisterOrvMenuClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // The control pointers are null until ConstructBaseClassForm has filled them, so this cannot
    // move up.
    DisplayFieldListBox->SetPopupMenu(ChoosePopup);
}

const TClassInfo& TExportCurrentGroupForm::StaticClassInfo()
{
    using F = TExportCurrentGroupForm;
    static const TClassInfo Info =
        TClassInfoBuilder<F>(u"TExportCurrentGroupForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"DisplayFieldListBox", &F::DisplayFieldListBox)
            .Field(u"OkBtn", &F::OkBtn)
            .Field(u"CancelBtn", &F::CancelBtn)
            .Field(u"SaveDefaultBtn", &F::SaveDefaultBtn)
            .Field(u"ChoosePopup", &F::ChoosePopup)
            .Method(u"SaveDefaultBtnClick", &F::SaveDefaultBtnClick)
            .Method(u"ChooseAllItemClick", &F::ChooseAllItemClick)
            .Build();
    return Info;
}

void TExportCurrentGroupForm::Prepare(TOrvTable* Table, const WideString& StartList,
                                      const TSaveDefaultFields& SaveDefaultFields)
{
    // Kept as a plain pointer: the table must outlive the form's use of it.
    FTable = Table;
    FSaveDefaultFields = SaveDefaultFields;
    // Without a callback there is nothing to save to, so the button is greyed out.
    SaveDefaultBtn->SetEnabled(static_cast<bool>(SaveDefaultFields));
    TOrvStrings* items = DisplayFieldListBox->Items();
    items->Clear();
    for (int i = 0; i < Table->FieldCount(); ++i)
        items->Add(Table->Fields().Fields(i)->DisplayName());
    TOrvStringList start;
    start.SetCommaText(StartList);
    // A name the table does not have is skipped: "Phone,Nonsense,FileAs" ticks two items. The
    // items stay in the table's field order, whatever the order of StartList.
    for (int i = 0; i < start.GetCount(); ++i)
        if (TField* field = Table->FindField(start.Get(i))) {
            const int index = items->IndexOf(field->DisplayName());
            if (index >= 0)
                DisplayFieldListBox->SetChecked(index, true);
        }
}

std::vector<WideString> TExportCurrentGroupForm::CheckedFieldNames()
{
    std::vector<WideString> names;
    TOrvStrings* items = DisplayFieldListBox->Items();
    for (int i = 0; i < items->GetCount(); ++i)
        if (DisplayFieldListBox->Checked(i))
            names.push_back(FTable->FieldByDisplayName(items->Get(i))->FieldName());
    return names;
}

// Hands the ticked names to the callback and leaves the dialog open. The check covers a direct
// call, as the button is disabled without a callback.
void TExportCurrentGroupForm::SaveDefaultBtnClick(TObject*)
{
    if (!FSaveDefaultFields)
        throw EOrvInternalError(u"FSaveDefaultFields is not assigned.");
    TOrvStringList names;
    for (const WideString& name : CheckedFieldNames())
        names.Add(name);
    FSaveDefaultFields(names.CommaText());
}

void TExportCurrentGroupForm::ChooseAllItemClick(TObject*)
{
    for (int i = 0; i < DisplayFieldListBox->Items()->GetCount(); ++i)
        DisplayFieldListBox->SetChecked(i, true);
}

WideString JoinExportFieldNames(const std::vector<WideString>& Names)
{
    WideString joined;
    for (const WideString& name : Names)
        joined += (joined.empty() ? u"" : u", ") + name;
    return joined;
}

bool GetExportFieldList(TOrvTable* Table, const WideString& StartList, WideString& Chosen,
                        const TSaveDefaultFields& SaveDefaultFields)
{
    // Cleared first, so a reused variable does not keep an old list after Cancel. OK with nothing
    // ticked still returns true, with Chosen empty.
    Chosen.clear();
    std::unique_ptr<TExportCurrentGroupForm> form(new TExportCurrentGroupForm(nullptr));
    form->Prepare(Table, StartList, SaveDefaultFields);
    if (form->ShowModal() != mrOk)
        return false;
    Chosen = JoinExportFieldNames(form->CheckedFieldNames());
    return true;
}

void PromptToExportCurrentGroup(const WideString& Condition, const WideString& OrderBy, const WideString& StartList,
                                const TGetSQLForTable& GetSQLForTable, TOrvCustomSQLExporter* Exporter,
                                const TSaveDefaultFields& SaveDefaultFields, TOrvTable* Table)
{
    // Checked before the dialog opens, so that the user does not choose fields in vain.
    if (!GetSQLForTable)
        throw EOrvInternalError(u"GetSQLForTable is not assigned.");
    WideString chosen;
    if (!GetExportFieldList(Table, StartList, chosen, SaveDefaultFields))
        return;
    WideString select;
    // Puts a line break after each comma: "FileAs, Phone" becomes "FileAs," and, on the next line,
    // " Phone". The blank stays, which SQL ignores.
    for (const WideChar c : chosen) {
        select += c;
        if (c == u',')
            select += u"\r\n";
    }
    Exporter->RunThisSQL(WideLoadResString(&SExportCurrentGroup), GetSQLForTable(select, Condition, OrderBy), Table);
}
