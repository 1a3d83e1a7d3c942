/*
 * Edits one stored lookup in a modal dialog: the row's values are copied into the controls, and OK
 * writes them back to the same row. The condition and order are tried out by counting contacts, on
 * request and again before saving, so a lookup that cannot run is not stored. The table has to
 * stay on the chosen row while the dialog is open, because saving edits whatever row is current.
 */
#include "FavLookupEditForm.h"

#include "ClassRegistry.h"
#include "OrvButtons.h"
#include "OrvFilteredContactTable.h"
#include "OrvMsgDialogs.h"
#include "OrvSeededTables.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"
#include "ZelConnection.h"
#include "ZelData.h"

#include <vector>

namespace {

ORV_RESOURCESTRING(FavLookupEditForm, SLookupReturns, "This lookup returns %d contacts.");

} // namespace

TFavLookupEditForm::TFavLookupEditForm(TComponent* AOwner) : TOrvVynForm(AOwner)
{
    static const bool Registered = (RegisterOrvStdControlClasses(), RegisterOrvButtonClasses(), true);
    (void)Registered;
    ConstructBaseClassForm(this, TOrvVynForm::StaticClassInfo());
}

const TClassInfo& TFavLookupEditForm::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TFavLookupEditForm>(u"TFavLookupEditForm", &TOrvVynForm::StaticClassInfo())
            .Field(u"NameEdit", &TFavLookupEditForm::NameEdit)
            .Field(u"FilterMemo", &TFavLookupEditForm::FilterMemo)
            .Field(u"OrderEdit", &TFavLookupEditForm::OrderEdit)
            .Field(u"OkBtn", &TFavLookupEditForm::OkBtn)
            .Method(u"FieldChange", &TFavLookupEditForm::FieldChange)
            .Method(u"TestBtnClick", &TFavLookupEditForm::TestBtnClick)
            .Method(u"OkBtnClick", &TFavLookupEditForm::OkBtnClick)
            .Build();
    return Info;
}

void TFavLookupEditForm::SetFavorite(TOrvLookupFavoriteTable* Favorites, Integer ID)
{
    FFavorites = Favorites;
    Favorites->ForceID(ID);
    // Setting the texts can fire FieldChange; the flag keeps that from counting as an edit by the
    // user. OK therefore stays disabled until something is typed.
    FLoading = true;
    NameEdit->SetText(Favorites->GetQDesc());
    FilterMemo->SetText(Favorites->GetQLookupFilter());
    OrderEdit->SetText(Favorites->GetQLookupOrder());
    FLoading = false;
    OkBtn->SetEnabled(false);
}

void TFavLookupEditForm::FieldChange(TObject*)
{
    if (!FLoading)
        OkBtn->SetEnabled(true);
}

// Works on the texts as they stand in the controls, not on the stored row. The IDs are collected
// but not used, as the count is enough.
int TFavLookupEditForm::CountContacts() const
{
    std::vector<Integer> IDs;
    return CountContactsIDs(ZelData->ZelConnection, FilterMemo->Text(), OrderEdit->Text(), IDs);
}

void TFavLookupEditForm::TestBtnClick(TObject*)
{
    WideShowMessage(WideFormat(WideLoadResString(&SLookupReturns), {CountContacts()}));
}

void TFavLookupEditForm::OkBtnClick(TObject*)
{
    // An invalid condition fails here and the dialog stays open.
    CountContacts();
    FFavorites->Edit();
    FFavorites->SetQDesc(NameEdit->Text());
    FFavorites->SetQLookupFilter(FilterMemo->Text());
    FFavorites->SetQLookupOrder(OrderEdit->Text());
    FFavorites->SafePost();
    // Reached after a successful post; an exception on the way leaves the dialog open with the
    // user's texts.
    SetModalResult(mrOk);
}

void EditLookupFavorite(TOrvLookupFavoriteTable* Favorites, Integer ID)
{
    if (Favorites == nullptr)
        throw EOrvInternalError(u"Internal Error: LookupFavorite table not assigned.");
    TFavLookupEditForm Form(nullptr);
    Form.SetFavorite(Favorites, ID);
    Form.ShowModal();
}
