// The "Appeal Tracking" dialog: per appeal the history entries and gifts
// that refer to it and the gifts' total; a double-click lists an appeal's
// history entries and gifts, and "Lookup" makes their contacts the current
// group.
#pragma once

#include "OrvCommonControls.h"
#include "OrvDBGrids.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <vector>

class TADODataSet;
class TDataSet;
class TDataSource;
class TField;

// The filter that shows the rows of one appeal, the description quoted.
WideString AppealFilter(const WideString& AppealDescription);
// The field of a saved query's rows that holds the contact's key: the one
// named ContactID, else the one read from a ContactID column (the engine
// renames a column of "Table.*" in a saved join, as "ContactID:1").
TField* ContactIDField(TADODataSet* DataSet);
// The ContactID of every row from the first, each once, in row order.
std::vector<Integer> DistinctContactIDs(TADODataSet* DataSet);

class TAppealTrackForm : public TOrvVynForm {
public:
    explicit TAppealTrackForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void SetupBtnClick(TObject* Sender);
    void AppealGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void LookupBtnClick(TObject* Sender);
    void ExportBtnClick(TObject* Sender);
    void ExcelBtnClick(TObject* Sender);

    // Lists the current appeal's history and gifts; shows the History tab
    // for grid column 2, the Gifts tab for 3 and 4.
    void ShowAppealDetails(int GridColumn);
    // The shown tab's data set, else the summary when that one is closed.
    TDataSet* ShownDataSet();

    TADODataSet* AppealInfo() const { return FAppealInfo; }
    TADODataSet* GiftByAppeal() const { return FGiftByAppeal; }
    TADODataSet* HistoryByAppeal() const { return FHistoryByAppeal; }

    TOrvDBGrid* AppealGrid = nullptr;
    TOrvPageControl* DetailPages = nullptr;
    TOrvTabSheet* HistoryTab = nullptr;
    TOrvTabSheet* GiftsTab = nullptr;
    TOrvDBGrid* HistoryGrid = nullptr;
    TOrvDBGrid* GiftGrid = nullptr;
    TOrvButton* SetupBtn = nullptr;
    TOrvButton* LookupBtn = nullptr;
    TOrvButton* ExportBtn = nullptr;
    TOrvButton* ExcelBtn = nullptr;
    TOrvButton* CloseBtn = nullptr;

private:
    TADODataSet* MakeQuery(const WideString& Name, TOrvDBGrid* Grid);

    TADODataSet* FAppealInfo = nullptr;
    TADODataSet* FGiftByAppeal = nullptr;
    TADODataSet* FHistoryByAppeal = nullptr;
};
