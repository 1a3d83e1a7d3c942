// A contact of the address-book store seen through the property names of the
// desktop mail program's object model ("FirstName", "HomeAddressCity",
// "MobileTelephoneNumber", ...), over its vCard.
//
// Each name maps to one vCard property (and a component of a structured one,
// or a set of TYPE values); what vCard has no property for travels in an
// X-ORV- property. User properties are X-ORV-USERPROP lines naming the
// property and its type. Everything else in the card is kept as it was read.
#pragma once

#include "MapiStore.h"
#include "VCard.h"

struct TPartialDate {
    // 0 when unknown: a date without a year keeps Year 0.
    Word Year = 0;
    Word Month = 0;
    Word Day = 0;
    bool IsEmpty() const { return Month == 0 || Day == 0; }
    bool operator==(const TPartialDate&) const = default;
};

inline constexpr int olUserText = 1;
inline constexpr int olUserNumber = 3;

class TContactItem {
public:
    // Raises EVCardError for a damaged card, EMapiStoreError when the file is gone.
    static TContactItem Load(const TMapiFolder& Folder, const WideString& FileName);
    static TContactItem Create(const TMapiFolder& Folder);

    const TMapiFolder& Folder() const { return FFolder; }
    const WideString& FileName() const { return FFileName; }
    WideString EntryID() const { return FileNameToEntryID(FFileName); }
    TDateTime LastModificationTime() const { return FModified; }

    // The text of a named property; raises EMapiStoreError for a name it does not know.
    WideString Get(const WideString& Name) const;
    void Set(const WideString& Name, const WideString& Value);
    // "Birthday" and "Anniversary".
    TPartialDate GetDate(const WideString& Name) const;
    void SetDate(const WideString& Name, const TPartialDate& Value);

    // Empty when the item has no such user property.
    WideString GetUserProperty(const WideString& Name) const;
    bool HasUserProperty(const WideString& Name) const;
    void SetUserProperty(const WideString& Name, int Type, const WideString& Value);

    // Writes the card (FN made from the names when empty) and takes the file's new time.
    void Save();

    TVCard Card;

private:
    TMapiFolder FFolder;
    WideString FFileName;
    TDateTime FModified = 0;
};

// The names Get and Set know, in the order of the contact map.
const std::vector<WideString>& ContactItemPropertyNames();
