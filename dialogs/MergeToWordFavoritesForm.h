// The "Merge Favorites" editor: the documents folder the alias "[Zel]"
// stands for, and the saved merge documents with their descriptions, each
// of which can be merged from here.
#pragma once

#include "OrvDBGrids.h"
#include "OrvStdCtrls.h"
#include "OrvVynForms.h"

class TDataSource;

class TMergeToWordFavoritesForm : public TOrvVynForm {
public:
    explicit TMergeToWordFavoritesForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // The row takes FileName, written with the documents folder as "[Zel]";
    // an empty description becomes the file's name without folder and
    // extension.
    void SetRowDocument(const WideString& FileName);

    void ZelFolderEditChange(TObject* Sender);
    void BrowseFolderBtnClick(TObject* Sender);
    void GridEditButtonClick(TObject* Sender);
    void GridResize(TObject* Sender);
    void NewRowBtnClick(TObject* Sender);
    void MergeBtnClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TOrvLabel* ZelFolderLabel = nullptr;
    TOrvEdit* ZelFolderEdit = nullptr;
    TOrvButton* BrowseFolderBtn = nullptr;
    TOrvDBGrid* Grid = nullptr;
    TOrvButton* NewRowBtn = nullptr;
    TOrvButton* MergeBtn = nullptr;
    TOrvButton* CloseBtn = nullptr;

private:
    void PostPendingEdit();

    TDataSource* FSource = nullptr;
};
