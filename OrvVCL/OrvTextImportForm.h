// The window of a text import: the source columns in a grid beside the
// fields they go to, the fields not yet used in a list, the duplicate-matching
// check box and the row counter (OrvTextImportForm.form). The mapping logic
// is TOrvTextImport's; the window shows it and passes the user's moves on.
//
// Mapping by hand: double-clicking a grid row unmaps it; double-clicking a
// field maps it to the current grid row and moves to the next row.
#pragma once

#include "OrvCommonControls.h"
#include "OrvGrids.h"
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

    TOrvTextImport& Import() { return FImport; }

    TOrvLabel* DataLabel = nullptr;
    TOrvStringGrid* MapGrid = nullptr;
    TOrvLabel* FieldsLabel = nullptr;
    TOrvListBox* TargetList = nullptr;
    TOrvCheckBox* MatchCheck = nullptr;
    TOrvButton* ImportButton = nullptr;
    TOrvButton* CancelButton = nullptr;
    TOrvStatusBar* StatusBar = nullptr;

private:
    void ShowMapping();

    TOrvTextImport FImport;
    bool FInitialMatching = true;
    TSetDuplicateMatching FSetMatching;
    TDeleteImportedIDs FDeleteIDs;
};

// Asks for a comma-separated file ("Import Text File") and imports it into
// Table in the import window; the mapping is saved however the window closes.
// Without a table: EOrvInternalError.
void PromptToImportText(TOrvTable* Table, bool DuplicateMatching, const TSetDuplicateMatching& SetMatching,
                        const TDeleteImportedIDs& DeleteIDs);
