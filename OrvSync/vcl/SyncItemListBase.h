// The items of one synchronisation, and the sync state file that keeps their
// ids and last-sync stamps between runs.
//
// The state file is a sequence of 280-byte little-endian records, one per
// item in list order, no header, no trailer:
//   0   4  NumberID (signed)
//   4   1  length of the string id in bytes (0..255)
//   5 255  the string id in the system code page (the first length bytes count)
// 260   4  this writer puts the hash of the full string id here (see below)
// 264   8  LastSync local (double)
// 272   8  LastSync remote (double)
// A string id longer than the field is cut on a character boundary, and
// characters the code page cannot hold are written as '?'. Such a stored form
// can no longer be found by its name, so the four bytes at 260 carry
// StoredNameHash(full id): a loaded record whose name does not hash to them is
// marked as a stored form, and a later scan finds it again by the pair
// (stored form of the scanned name, hash of the scanned name).
#pragma once

#include "ClassesErrors.h"
#include "SyncItem.h"

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int SyncStateRecordSize = 280;
inline constexpr int SyncStateNameBytes = 255;

class TSyncItemListBase : public TObject {
public:
    TSyncItemListBase();
    ~TSyncItemListBase() override;

    TSyncStamps Tolerances;

    TSyncItem* GetSyncItem(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    int Add(TSyncItem* Item);
    void Delete(int Index);
    void Clear();
    void Sort(int (*Compare)(const TSyncItem*, const TSyncItem*));

    // "Cannot open file %s" (EFOpenError) when the file is missing; EInOutError on a read error.
    virtual void LoadFromFile(const WideString& FileName);
    // Writes the whole file or nothing (see PrivateFiles.h).
    virtual void SaveToFile(const WideString& FileName);
    // The bytes SaveToFile writes.
    std::string SavedBytes() const;

protected:
    virtual void DoBeforeClear() {}
    virtual void DoBeforeDelete(int /*Index*/) {}

private:
    std::vector<std::unique_ptr<TSyncItem>> FItems;
};

// The string id as a record stores it: in the system code page, cut to the field.
AnsiString SyncStateStoredName(const WideString& StringID);
// The hash that identifies a full string id whatever its letter case.
std::uint32_t StoredNameHash(const WideString& StringID);
// The same from the id's upper-case key.
std::uint32_t StoredNameHashOfKey(const WideString& StringIDKey);

// A read or write of the state file that failed part way.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};
