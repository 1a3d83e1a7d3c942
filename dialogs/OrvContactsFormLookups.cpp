// The contacts window's Lookup menu items that open the lookup dialog.
#include "OrvContactsForm.h"

#include "ContactLookupForm.h"
#include "DBFields.h"
#include "OrvFilteredContactTable.h"
#include "ZelData.h"

#include <utility>

namespace {

// The page each menu item opens.
constexpr std::pair<const char16_t*, TLookupPage> PageItems[] = {
    {u"EditLookupFavoritesItem", lpFavorites}, {u"LookupByListItem", lpByList},
    {u"LookupCustomItem", lpCustom},           {u"LookupFinancialItem", lpFinancial},
    {u"LookupCallForApptsItem", lpCallForAppts}, {u"LookupOtherItem", lpOther},
};

// The field each menu item of the By Field page preselects.
constexpr std::pair<const char16_t*, const char16_t*> FieldItems[] = {
    {u"LookupByFieldItem", u"LastName"},       {u"LookupLastNameItem", u"LastName"},
    {u"LookupFirstNameItem", u"FirstName"},    {u"LookupFileAsItem", u"FileAs"},
    {u"LookupZelPhaseItem", u"ZelPhaseID"},    {u"LookupUserStatusItem", u"UserStatus"},
    {u"LookupCityItem", u"MailingCity"},       {u"LookupStateItem", u"MailingState"},
    {u"LookupChurchItem", u"ChurchName"},      {u"LookupReferrerItem", u"ReferredBy"},
};

// A sender that is null or no component gives an empty name, which matches no table entry, so such
// a click does nothing.
WideString NameOf(TObject* Sender)
{
    auto* Component = dynamic_cast<TComponent*>(Sender);
    return Component != nullptr ? Component->Name() : WideString();
}

} // namespace

// One handler serves the items in PageItems and tells them apart by component name. An item
// renamed without its entry here would do nothing when chosen.
void TOrvContactsForm::LookupPageItemClick(TObject* Sender)
{
    const WideString Name = NameOf(Sender);
    for (const auto& [Item, Page] : PageItems)
        if (Name == Item) {
            // The shown contact is posted before the dialog opens, because applying a lookup can
            // move away from it.
            ZelData->PostContact(ZelData->DisplayContact);
            PromptForLookup(Page, WideString());
            return;
        }
}

// Like LookupPageItemClick, with the page fixed. Two items may share a field: LookupByFieldItem
// and LookupLastNameItem both give LastName.
void TOrvContactsForm::LookupFieldItemClick(TObject* Sender)
{
    const WideString Name = NameOf(Sender);
    for (const auto& [Item, Field] : FieldItems)
        if (Name == Item) {
            ZelData->PostContact(ZelData->DisplayContact);
            // The dialog is given the field's display name, not the name in the table.
            PromptForLookup(lpByField, ZelData->DisplayContact->FieldByName(Field)->DisplayName());
            return;
        }
}
