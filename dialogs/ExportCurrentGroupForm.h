// The "Choose Fields to Export..." dialog and the export of the current
// contact group with the chosen fields.
//
// Field lists travel as text: the starting list and a saved default are
// comma text of field names; the chosen list is the names joined by ", ".
#pragma once

#include "OrvCheckLst.h"
#include "OrvMenus.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <functional>
#include <vector>

class TOrvCustomSQLExporter;
class TOrvTable;

// Stores the comma text of field names as the new default.
using TSaveDefaultFields = std::function<void(const WideString& CommaText)>;
// The query of the chosen fields, the group's condition and order.
using TGetSQLForTable = std::function<WideString(const WideString& Select, const WideString& Where,
                                                 const WideString& OrderBy)>;

class TExportCurrentGroupForm : public TOrvVynForm {
public:
    explicit TExportCurrentGroupForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // One item per field of Table, those of StartList (comma text) checked.
    void Prepare(TOrvTable* Table, const WideString& StartList, const TSaveDefaultFields& SaveDefaultFields);
    // The names of the checked fields in list order.
    std::vector<WideString> CheckedFieldNames();

    void SaveDefaultBtnClick(TObject* Sender);
    void ChooseAllItemClick(TObject* Sender);

    TOrvCheckListBox* DisplayFieldListBox = nullptr;
    TOrvButton* OkBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;
    TOrvButton* SaveDefaultBtn = nullptr;
    TOrvPopupMenu* ChoosePopup = nullptr;

private:
    TOrvTable* FTable = nullptr;
    TSaveDefaultFields FSaveDefaultFields;
};

// Joins the names with ", ".
WideString JoinExportFieldNames(const std::vector<WideString>& Names);
// True with the chosen names joined by ", " on OK; false with an empty list
// on Cancel.
bool GetExportFieldList(TOrvTable* Table, const WideString& StartList, WideString& Chosen,
                        const TSaveDefaultFields& SaveDefaultFields);
// Lets the user choose the fields, then runs the group's query with them in
// the query results window, titled "Export Current Group".
void PromptToExportCurrentGroup(const WideString& Condition, const WideString& OrderBy, const WideString& StartList,
                                const TGetSQLForTable& GetSQLForTable, TOrvCustomSQLExporter* Exporter,
                                const TSaveDefaultFields& SaveDefaultFields, TOrvTable* Table);
