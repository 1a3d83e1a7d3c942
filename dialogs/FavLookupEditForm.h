// "Edit Lookup Favorite": a stored lookup's name, condition and order, with
// a test that counts the contacts it selects.
#pragma once

#include "OrvVynForms.h"

class TOrvButton;
class TOrvEdit;
class TOrvLookupFavoriteTable;
class TOrvMemo;

class TFavLookupEditForm : public TOrvVynForm {
public:
    explicit TFavLookupEditForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Moves Favorites to the row ID and shows its values.
    void SetFavorite(TOrvLookupFavoriteTable* Favorites, Integer ID);
    // The number of contacts the condition and order select.
    int CountContacts() const;

    void FieldChange(TObject* Sender);
    void TestBtnClick(TObject* Sender);
    void OkBtnClick(TObject* Sender);

    TOrvEdit* NameEdit = nullptr;
    TOrvMemo* FilterMemo = nullptr;
    TOrvEdit* OrderEdit = nullptr;
    TOrvButton* OkBtn = nullptr;

private:
    TOrvLookupFavoriteTable* FFavorites = nullptr;
    bool FLoading = false;
};

// Edits the favourite row ID of Favorites (which must be given).
void EditLookupFavorite(TOrvLookupFavoriteTable* Favorites, Integer ID);
