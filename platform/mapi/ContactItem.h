// A contact of the address-book store seen through the property names of the
// desktop mail program's object model ("FirstName", "HomeAddressCity",
// "MobileTelephoneNumber", ...), over its vCard.
//
// Each name maps to one vCard property (and a component of a structured one,
// or a set of TYPE values); what vCard has no property for travels in an
// X-ORV- property. User properties are X-ORV-USERPROP lines naming the
// property and its type. Everything else in the card is kept as it was read.
#pragma once

#include "MapiItem.h"
#include "VCard.h"

struct TPartialDate {
    // 0 when unknown: a date without a year keeps Year 0.
    Word Year = 0;
    Word Month = 0;
    Word Day = 0;
    bool IsEmpty() const { return Month == 0 || Day == 0; }
    bool operator==(const TPartialDate&) const = default;
};

class TContactItem : public TMapiItem {
public:
    // Raises EVCardError for a damaged card, EMapiStoreError when the file is gone.
    static TContactItem Load(const TMapiFolder& Folder, const WideString& FileName);
    // With the time a listing of the folder found, taken before the file is read.
    static TContactItem Load(const TMapiFolder& Folder, const TMapiItemFile& File);
    static TContactItem Create(const TMapiFolder& Folder);

    WideString Get(const WideString& Name) const override;
    void Set(const WideString& Name, const WideString& Value) override;
    // "Birthday" and "Anniversary".
    TPartialDate GetDate(const WideString& Name) const;
    void SetDate(const WideString& Name, const TPartialDate& Value);

    WideString GetUserProperty(const WideString& Name) const override;
    bool HasUserProperty(const WideString& Name) const override;
    void SetUserProperty(const WideString& Name, int Type, const WideString& Value) override;

    // FN is made from the names.
    void Save() override;

    TVCard Card;
};

// The names Get and Set know, in the order of the contact map.
const std::vector<WideString>& ContactItemPropertyNames();
