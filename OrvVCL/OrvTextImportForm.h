// The window of a text import: the source columns in a grid beside the
// fields they go to, the fields not yet used in a list, the duplicate-matching
// check box and the row counter (OrvTextImportForm.form). The mapping logic
// is TOrvTextImport's; the window shows it and passes the user's moves on.
//
// Mapping by hand: double-clicking a grid row unmaps it; double-clicking a
// field maps it to the current grid row and moves to the next row. A field
// dragged from the list onto a grid row maps it there; a mapped row dragged
// onto another row moves its field there, dragged onto the list unmaps it.
// Control and a right click on the list offer its fields for export.
#pragma once

#include "OrvCommonControls.h"
#include "OrvGrids.h"
#include "OrvMenus.h"
#include "OrvStdCtrls.h"
#include "OrvTextImport.h"
#include "OrvVynForms.h"

class TOrvTable;

class TOrvTextImportForm : public TOrvVynForm {
public:
    explicit TOrvTextImportForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void SetupForm(const WideString& SourceFile, TOrvTable* Table);
    // The switch's value at start and how to set it; the caller's delete routine.
    void SetDuplicateMatching(bool Value, TSetDuplicateMatching Setter);
    void SetDeleteRoutine(TDeleteImportedIDs Delete) { FDeleteIDs = std::move(Delete); }

    void SaveFieldMappings() { FImport.SaveFieldMappings(); }
    void DeleteImportedRecordIDs(const std::vector<Integer>& IDs);
    void ConvertButtonClick(TObject* Sender);
    // The grid's row unmapped; a field mapped to the current row.
    void GridRowDoubleClicked(int Row);
    void TargetDoubleClicked(int Index);
    void MapGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MapGridDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void MapGridDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void TargetListDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void TargetListDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void TargetListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Saves the fields not mapped, one a line, to a file the user chooses.
    void ExportFieldNamesClick(TObject* Sender);

    TOrvTextImport& Import() { return FImport; }

    TOrvLabel* DataLabel = nullptr;
    TOrvStringGrid* MapGrid = nullptr;
    TOrvLabel* FieldsLabel = nullptr;
    TOrvListBox* TargetList = nullptr;
    TOrvCheckBox* MatchCheck = nullptr;
    TOrvButton* ImportButton = nullptr;
    TOrvButton* CancelButton = nullptr;
    TOrvStatusBar* StatusBar = nullptr;
    TOrvPopupMenu* ExportMenu = nullptr;
    TOrvMenuItem* ExportFieldNames1 = nullptr;

private:
    void ShowMapping();
    // The source column of the grid row at (X, Y); -1 where there is none.
    int ColumnAt(int X, int Y) const;
    // Whether the grid row being dragged still has a field.
    bool DraggingMappedRow(TObject* Source) const;

    TOrvTextImport FImport;
    bool FInitialMatching = true;
    // The grid row a drag from the grid started on.
    int FDragRow = -1;
    TSetDuplicateMatching FSetMatching;
    TDeleteImportedIDs FDeleteIDs;
};

// Asks for a comma-separated file ("Import Text File") and imports it into
// Table in the import window; the mapping is saved however the window closes.
// Without a table: EOrvInternalError.
void PromptToImportText(TOrvTable* Table, bool DuplicateMatching, const TSetDuplicateMatching& SetMatching,
                        const TDeleteImportedIDs& DeleteIDs);
