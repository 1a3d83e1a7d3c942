// The window that shows the rows of a query the user runs, with their count,
// and sends them to a CSV file or the spreadsheet (OrvSqlQueryResultsForm.form).
// It belongs to the application and frees itself when closed.
//
// While shown, every text shows on one line (line breaks as " ¶ ", rich text
// as plain text) and numbers with the currency's decimals; the exports take
// the full texts. Rows fetched in the background are counted as they come.
#pragma once

#include "OrvClientAdoGrid.h"
#include "OrvClientTable.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <memory>

class TADOConnection;
class TDataSource;

class TOrvSqlQueryResultsForm : public TOrvVynForm {
public:
    explicit TOrvSqlQueryResultsForm(TComponent* AOwner);
    ~TOrvSqlQueryResultsForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Runs SQL on Connection, its rows fetched in the background with
    // AsyncFetch; ReferenceDataSet, when given, lends its fields' display
    // names to the result fields of the same names.
    void RunQuery(TADOConnection* Connection, const WideString& SQL, bool AsyncFetch, TDataSet* ReferenceDataSet);
    TOrvClientTable* Query1() const { return FQuery.get(); }

    void CloseButtonClick(TObject* Sender);
    void ExportButtonClick(TObject* Sender);
    void ExcelButtonClick(TObject* Sender);

    TOrvLabel* TotalLabel = nullptr;
    TOrvLabel* CountLabel = nullptr;
    TOrvClientAdoGrid* Grid = nullptr;
    TOrvButton* CloseButton = nullptr;
    TOrvButton* ExportButton = nullptr;
    TOrvButton* ExcelButton = nullptr;

protected:
    void DoClose(TCloseAction& Action) override;

private:
    void SetOneLineTexts(bool OneLine);

    void ShowCount();

    std::unique_ptr<TOrvClientTable> FQuery;
    std::unique_ptr<TDataSource> FSource;
};

// Shows the rows of SQL in a new results window captioned Caption, fetching
// them in the background with AsyncFetch. When the query fails the window is
// freed and the failure passes on.
TOrvSqlQueryResultsForm* RunQueryResults(const WideString& Caption, TADOConnection* Connection, const WideString& SQL,
                                         bool AsyncFetch, TDataSet* ReferenceDataSet);
