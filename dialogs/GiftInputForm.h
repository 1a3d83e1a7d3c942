// The "Gift Input Form": one month of gifts typed into a grid, the partners
// of the last twelve months already listed. "Apply" and "OK" write the
// changes: new rows become gifts, changed rows update their gift, cleared
// rows delete it.
//
// Invariants:
//  - The grid shows the month model row for row; every edit of a cell, typed,
//    pasted or otherwise, reaches the model and marks the month modified.
//  - Changes not applied are discarded only when the user agrees.
#pragma once

#include "ManualGiftMonth.h"
#include "OrvCommonControls.h"
#include "OrvExtCtrls.h"
#include "OrvGrids.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

#include <memory>

class TSelectContactForm;

class TGiftInputForm : public TOrvVynForm {
public:
    explicit TGiftInputForm(TComponent* AOwner);
    ~TGiftInputForm() override;
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    void FormShow(TObject* Sender);
    void MonthBoxChange(TObject* Sender);
    void YearEditChange(TObject* Sender);
    void GiftEntrySelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void GiftEntrySetEditText(TObject* Sender, int ACol, int ARow, const WideString& Value);
    void AnotherGiftBtnClick(TObject* Sender);
    void NewPartnerBtnClick(TObject* Sender);
    void ApplyBtnClick(TObject* Sender);
    void OkBtnClick(TObject* Sender);

    // Loads the chosen month.
    void UpdateDisplay();
    // Selects the first bad day and raises its error.
    void CheckDateEntries();
    void CalcTotal();
    // Writes the changes; nothing when there are none.
    void PostGridToDb();
    // A row for the contact above the separator.
    void AddNewPartner(Integer ContactID);

    TManualGiftMonth& Month() { return FMonth; }
    bool Modified() const { return FModified; }

    TOrvStringGrid* GiftEntry = nullptr;
    TOrvPanel* RightPanel = nullptr;
    TOrvLabel* TotalCaptionLbl = nullptr;
    TOrvLabel* TotalLbl = nullptr;
    TOrvLabel* HintLbl = nullptr;
    TOrvComboBox* MonthBox = nullptr;
    TOrvEdit* YearEdit = nullptr;
    TOrvUpDown* YearSpin = nullptr;
    TOrvCheckBox* NewGiftsOnWeb = nullptr;
    TOrvButton* AnotherGiftBtn = nullptr;
    TOrvButton* NewPartnerBtn = nullptr;
    TOrvButton* ApplyBtn = nullptr;
    TOrvButton* OkBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

protected:
    // Keeps the window's place and the web check box while the controls exist.
    void BeforeDestruction() override;

private:
    void ShowRows();
    void SetModified(bool Value);
    // False when the user keeps unapplied changes.
    bool MayDiscardChanges();
    Word ChosenYear();
    Word ChosenMonth();

    TManualGiftMonth FMonth;
    // Expires with the window, so that a check queued by a cell selection
    // does not outlive it.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    TSelectContactForm* FSelectForm = nullptr;
    bool FModified = false;
    bool FShowing = false;
    // The month shown, to go back to when the user keeps the changes.
    int FShownMonthIndex = 0;
    int FShownYear = 0;
};

void ShowGiftInputForm();
