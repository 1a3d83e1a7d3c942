// What every item of the store offers, whatever its format: its place, its
// modification time, named properties, user properties, and saving.
#pragma once

#include "MapiStore.h"

inline constexpr int olUserText = 1;
inline constexpr int olUserNumber = 3;

class TMapiItem {
public:
    virtual ~TMapiItem() = default;

    const TMapiFolder& Folder() const { return FFolder; }
    const WideString& FileName() const { return FFileName; }
    WideString EntryID() const { return FileNameToEntryID(FFileName); }
    TDateTime LastModificationTime() const { return FModified; }

    // The text of a named property; raises EMapiStoreError for a name the item does not know.
    virtual WideString Get(const WideString& Name) const = 0;
    virtual void Set(const WideString& Name, const WideString& Value) = 0;
    // Empty when the item has no such user property.
    virtual WideString GetUserProperty(const WideString& Name) const = 0;
    virtual bool HasUserProperty(const WideString& Name) const = 0;
    virtual void SetUserProperty(const WideString& Name, int Type, const WideString& Value) = 0;
    // Writes the item whole and takes the file's new modification time.
    virtual void Save() = 0;

protected:
    TMapiFolder FFolder;
    WideString FFileName;
    TDateTime FModified = 0;
};
