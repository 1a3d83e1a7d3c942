// The "Contact Lookup" dialog: turns one of seven kinds of lookup (a field
// compared with a value, a list of contacts, a condition of the user's own,
// a stored favourite, a financial band, the contacts to call for an
// appointment, the contacts out of sync with the organisation) into a
// description, a condition and an order, and makes the current group of
// them, replacing it or combined with it. The favourites are chosen, edited
// and deleted here as well.
//
// Invariant: the tree's nodes name the pages (a node's text is its page's
// caption); the page tabs stay hidden, so the tree alone chooses the page.
#pragma once

#include "OrvVynForms.h"

class TOrvButton;
class TOrvCheckBox;
class TOrvCheckListBox;
class TOrvComboBox;
class TOrvComboBoxQV;
class TOrvEdit;
class TOrvListBox;
class TOrvMemo;
class TOrvPageControl;
class TOrvRadioButton;
class TOrvTabSheet;
class TOrvTableLink;
class TOrvTreeView;
class TField;
class TTreeNode;

// The pages, by the number PromptForLookup takes.
enum TLookupPage { lpByField, lpByList, lpCustom, lpFinancial, lpFavorites, lpCallForAppts, lpOther };

class TContactLookupForm : public TOrvVynForm {
public:
    explicit TContactLookupForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Fills the pages, selects FieldDisplayName on the By Field page (the
    // display name of FileAs when empty or unknown) and shows Page.
    void Prepare(int Page, const WideString& FieldDisplayName);
    // Applies the active page's lookup to the current group; an error keeps
    // the dialog open and is shown.
    void ApplyLookup();

    void PageTreeChange(TObject* Sender, TTreeNode* Node);
    void FieldBoxChange(TObject* Sender);
    void FieldBoxKeyPress(TObject* Sender, WideChar& Key);
    void ContactCheckListClick(TObject* Sender);
    void ShowRadioClick(TObject* Sender);
    void ClearAllBtnClick(TObject* Sender);
    void ReverseAllBtnClick(TObject* Sender);
    void ReverseSelectedBtnClick(TObject* Sender);
    void CustomFieldListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ConditionMemoDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void ConditionMemoDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void FavoriteListClick(TObject* Sender);
    void FavoriteListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FavoriteListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void EditFavoriteBtnClick(TObject* Sender);
    void DeleteFavoriteBtnClick(TObject* Sender);
    void CallForApptsCheckClick(TObject* Sender);
    void OkBtnClick(TObject* Sender);

    TOrvTreeView* PageTree = nullptr;
    TOrvPageControl* LookupPages = nullptr;
    TOrvComboBox* FieldBox = nullptr;
    TOrvComboBox* CompareBox = nullptr;
    TOrvComboBoxQV* ValueBox = nullptr;
    TOrvListBox* CompareTexts = nullptr;
    TOrvCheckListBox* ContactCheckList = nullptr;
    TOrvRadioButton* ShowGroupRadio = nullptr;
    TOrvButton* ReverseSelectedBtn = nullptr;
    TOrvListBox* CustomFieldList = nullptr;
    TOrvMemo* ConditionMemo = nullptr;
    TOrvListBox* FavoriteList = nullptr;
    TOrvButton* EditFavoriteBtn = nullptr;
    TOrvButton* DeleteFavoriteBtn = nullptr;
    TOrvCheckBox* RegionCheck = nullptr;
    TOrvComboBox* RegionBox = nullptr;
    TOrvCheckBox* MinTimeCheck = nullptr;
    TOrvEdit* MinTimeEdit = nullptr;
    TOrvComboBox* UnitBox = nullptr;
    TOrvCheckBox* RespectNextAskCheck = nullptr;
    TOrvCheckBox* UnknownPhoneCheck = nullptr;
    TOrvCheckBox* IncludeOrgsCheck = nullptr;

private:
    TOrvTabSheet* Page(int Index) const;
    void SetPage(TOrvTabSheet* Sheet);
    void SyncTree();
    void FillContactCheckList();
    void FillFavoriteList(TObject* Sender);
    void UpdateFavoriteButtons();
    Integer SelectedFavoriteID() const;
    void InsertFieldIntoCondition(int Line);
    int CombineMode() const;
    int CheckedRadio(std::initializer_list<const char16_t*> Names) const;
    WideString CallForApptsCondition() const;

    TOrvTableLink* FFavoriteLink = nullptr;
    TField* FValueBoxField = nullptr;
    bool FRegionsFilled = false;
};

// Opens the dialog modally on Page (TLookupPage) with FieldDisplayName
// preselected on the By Field page.
void PromptForLookup(int Page, const WideString& FieldDisplayName);
