/*
 * Runs an SQL statement and shows its rows in a grid, with their count and two ways to export
 * them. RunQueryResults builds the form, lets RunQuery open the data set and size the columns,
 * then shows the form and leaves it to free itself on closing. Rows pass from FQuery through
 * FSource to the grid. Handlers on the text fields squeeze their values into one line for display,
 * and the exports switch them off while they work.
 */
#include "OrvSqlQueryResultsForm.h"

#include "ClassRegistry.h"
#include "DBLinks.h"
#include "IntegerText.h"
#include "AdoRecordset.h"
#include "OrvCSVDialogs.h"
#include "OrvClientTable.h"
#include "OrvDataSetUtils.h"
#include "OrvDB.h"
#include "OrvExcelExport.h"
#include "OrvQVFlashMsg.h"
#include "OrvQVUtils.h"
#include "OrvSystem.h"
#include "OrvTable.h"

#include <algorithm>

namespace {
ORV_RESOURCESTRING(OrvSqlQueryResultsForm, SExecuting, "Executing Query...");

// Widest a text column starts out, in characters.
constexpr int MaxShownWidth = 60;

} // namespace

TOrvSqlQueryResultsForm::TOrvSqlQueryResultsForm(TComponent* AOwner)
    : TOrvVynForm(AOwner), FQuery(std::make_unique<TOrvClientTable>(nullptr)), FSource(std::make_unique<TDataSource>(nullptr))
{
    // The static makes the registration run once. It must precede ConstructBaseClassForm, which
    // needs the control classes to build the form.
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvClientAdoGridClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
    // A static cursor can go back to the first row and count its records, and RunQuery needs both.
    FQuery->SetCursorType(ctStatic);
    // In an asynchronous fetch the count still grows after Open has returned; the event keeps the
    // label in step.
    FQuery->OnRecordCountChange = [this](TObject*) { ShowCount(); };
    FSource->SetDataSet(FQuery.get());
    Grid->SetDataSource(FSource.get());
}

// The grid, an owned component, is gone before the members are.
TOrvSqlQueryResultsForm::~TOrvSqlQueryResultsForm() = default;

const TClassInfo& TOrvSqlQueryResultsForm::StaticClassInfo()
{
    using F = TOrvSqlQueryResultsForm;
    // Controls and handlers are found by these texts, so renaming one here means renaming it in
    // the form description too.
    static const TClassInfo Info = TClassInfoBuilder<F>(u"TOrvSqlQueryResultsForm", &TOrvVynForm::StaticClassInfo())
                                       .Field(u"TotalLabel", &F::TotalLabel)
                                       .Field(u"CountLabel", &F::CountLabel)
                                       .Field(u"Grid", &F::Grid)
                                       .Field(u"CloseButton", &F::CloseButton)
                                       .Field(u"ExportButton", &F::ExportButton)
                                       .Field(u"ExcelButton", &F::ExcelButton)
                                       .Method(u"CloseButtonClick", &F::CloseButtonClick)
                                       .Method(u"ExportButtonClick", &F::ExportButtonClick)
                                       .Method(u"ExcelButtonClick", &F::ExcelButtonClick)
                                       .Build();
    return Info;
}

void TOrvSqlQueryResultsForm::RunQuery(TADOConnection* Connection, const WideString& SQL, bool AsyncFetch,
                                       TDataSet* ReferenceDataSet)
{
    // Keeps the grid from following while rows are walked for measuring. Both ways out must enable
    // the controls again, or the grid would stay frozen.
    FQuery->DisableControls();
    try {
        FQuery->Close();
        FQuery->SetConnection(Connection);
        FQuery->SetAsyncFetch(AsyncFetch);
        FQuery->SetCommandText(SQL);
        FQuery->Open();
        // Fields with a namesake in the reference data set take over its title; the others keep
        // their own. This comes before the sizing, which counts the title's length.
        if (ReferenceDataSet)
            for (int I = 0; I < FQuery->FieldCount(); ++I)
                if (TField* Same = ReferenceDataSet->FindField(FQuery->Fields()[I]->FieldName()))
                    FQuery->Fields()[I]->SetDisplayLabel(Same->DisplayName());
        std::vector<int> Widths(static_cast<std::size_t>(FQuery->FieldCount()), 0);
        // Only rows of the first chunk: measuring must not wait for the rest.
        const int MeasuredRows = std::max(FQuery->Recordset()->InitialFetchSize / 2, 1);
        // With an initial fetch size of 50 at most 25 rows are measured; a size of 0 or 1 still
        // gives one row.
        int Row = 0;
        for (FQuery->First(); !FQuery->Eof() && Row < MeasuredRows; FQuery->Next(), ++Row)
            for (int I = 0; I < FQuery->FieldCount(); ++I)
                Widths[static_cast<std::size_t>(I)] = std::max(
                    Widths[static_cast<std::size_t>(I)], static_cast<int>(GetWideStringFieldPrettyText(FQuery->Fields()[I]).size()));
        // Only text columns are sized. A title of 6 characters asks for 11, so values up to 8 long
        // give 11, while values 200 long are held at 60.
        for (int I = 0; I < FQuery->FieldCount(); ++I) {
            TField* Field = FQuery->Fields()[I];
            if (Field->DataType() == ftWideString || Field->DataType() == ftString || Field->DataType() == ftMemo)
                Field->SetDisplayWidth(std::clamp(
                    std::max(Widths[static_cast<std::size_t>(I)], static_cast<int>(Field->DisplayName().size()) + 5), 1, MaxShownWidth));
        }
        PrepDataSetNumericFields(FQuery.get());
        // Measuring has moved the data set away from its first row.
        FQuery->First();
        SetOneLineTexts(true);
    } catch (...) {
        FQuery->EnableControls();
        throw;
    }
    FQuery->EnableControls();
    ShowCount();
}

void TOrvSqlQueryResultsForm::ShowCount()
{
    CountLabel->SetCaption(IntToStr(FQuery->RecordCount()));
}

// Without a handler a field gives its own text again, which is what the exports are meant to get.
// Fields of other types are left alone.
void TOrvSqlQueryResultsForm::SetOneLineTexts(bool OneLineTexts)
{
    for (int I = 0; I < FQuery->FieldCount(); ++I) {
        TField* Field = FQuery->Fields()[I];
        if (Field->DataType() != ftWideString && Field->DataType() != ftString && Field->DataType() != ftMemo)
            continue;
        if (OneLineTexts)
            Field->OnGetText = [](TField* Sender, WideString& Text, bool) { Text = GetWideStringFieldPrettyText(Sender); };
        else
            Field->OnGetText = nullptr;
    }
}

void TOrvSqlQueryResultsForm::CloseButtonClick(TObject*)
{
    Close();
}

void TOrvSqlQueryResultsForm::ExportButtonClick(TObject*)
{
    // Restored on both ways out, because the grid stays open after the export and would otherwise
    // show the raw texts.
    SetOneLineTexts(false);
    try {
        PromptToExportDataSet(FQuery.get(), true);
    } catch (...) {
        SetOneLineTexts(true);
        throw;
    }
    SetOneLineTexts(true);
}

void TOrvSqlQueryResultsForm::ExcelButtonClick(TObject*)
{
    SetOneLineTexts(false);
    try {
        SendDataSetToExcel(FQuery.get(), true);
    } catch (...) {
        SetOneLineTexts(true);
        throw;
    }
    SetOneLineTexts(true);
}

void TOrvSqlQueryResultsForm::DoClose(TCloseAction& Action)
{
    TOrvVynForm::DoClose(Action);
    // Set after the inherited call so that it has the last word. The form then frees itself, which
    // is why RunQueryResults can give up ownership.
    Action = caFree;
}

TOrvSqlQueryResultsForm* RunQueryResults(const WideString& Caption, TADOConnection* Connection, const WideString& SQL,
                                         bool AsyncFetch, TDataSet* ReferenceDataSet)
{
    std::unique_ptr<TOrvFlashForm> Flash(FlashMessage(WideLoadResString(&SExecuting)));
    BeginCursor(crHourGlass);
    // Held by the pointer until it is shown, so a failing query destroys the form instead of
    // leaving it with Application.
    auto Form = std::make_unique<TOrvSqlQueryResultsForm>(Application());
    try {
        Form->SetCaption(Caption);
        Form->RunQuery(Connection, SQL, AsyncFetch, ReferenceDataSet);
    } catch (...) {
        EndCursor();
        throw;
    }
    EndCursor();
    // Takes the message down before the results appear.
    Flash.reset();
    Form->Show();
    // From here Application owns the form and closing frees it, so the caller must not use the
    // pointer after that.
    return Form.release();
}
