// The "Mail Merge To Word" dialog: the main document (new, or an existing
// file or favourite), the contact data file (temporary or permanent), the
// main-document type, and the way to the favourites editor.
#pragma once

#include "OrvStdCtrls.h"
#include "OrvVynForms.h"
#include "WordMerge.h"

class TMergeToWordForm : public TOrvVynForm {
public:
    explicit TMergeToWordForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Empty for a new document; else the box's text, or the document of the
    // favourite the text describes.
    WideString DocumentName();
    TMergeDocumentType DocumentType();
    // The permanent file's name, else empty (a temporary file).
    WideString DataFileName();

    void DocNameBoxChange(TObject* Sender);
    void BrowseDocBtnClick(TObject* Sender);
    void ContactDataFileEditChange(TObject* Sender);
    void BrowseDataBtnClick(TObject* Sender);
    void OptionClick(TObject* Sender);
    void FavoritesBtnClick(TObject* Sender);
    void OkBtnClick(TObject* Sender);

    TOrvGroupBox* DocumentGroup = nullptr;
    TOrvRadioButton* NewDocRadio = nullptr;
    TOrvRadioButton* ExistingDocRadio = nullptr;
    TOrvComboBox* DocNameBox = nullptr;
    TOrvButton* BrowseDocBtn = nullptr;
    TOrvCheckBox* LocalizedCheck = nullptr;
    TOrvGroupBox* DataGroup = nullptr;
    TOrvCheckBox* PermanentCheck = nullptr;
    TOrvEdit* ContactDataFileEdit = nullptr;
    TOrvButton* BrowseDataBtn = nullptr;
    TOrvGroupBox* OptionsGroup = nullptr;
    TOrvLabel* DocTypeLabel = nullptr;
    TOrvComboBox* DocTypeBox = nullptr;
    TOrvButton* FavoritesBtn = nullptr;
    TOrvButton* OkBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

private:
    void FillFavorites();
    void UpdateControls();
};
