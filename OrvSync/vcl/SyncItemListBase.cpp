// The owning item list and its fixed-record state file.
#include "SyncItemListBase.h"

#include "CodePages.h"
#include "OrvSysUtils.h"
#include "PrivateFiles.h"
#include "UnicodeText.h"

#include <algorithm>
#include <cstring>
#include <fstream>

TSyncItemListBase::TSyncItemListBase()
{
    // Stamps count in days, so this is one microsecond for both sides.
    Tolerances.fill(1.0 / 86400000000.0);
}

TSyncItemListBase::~TSyncItemListBase() = default;

// The list takes ownership of Item and frees it on Delete, Clear or destruction. The sorted range
// of a derived list does not grow with it.
int TSyncItemListBase::Add(TSyncItem* Item)
{
    FItems.emplace_back(Item);
    return Count() - 1;
}

void TSyncItemListBase::Delete(int Index)
{
    // The hook runs while Index still refers to the item; after the erase the item is freed and
    // later items have moved down by one.
    DoBeforeDelete(Index);
    FItems.erase(FItems.begin() + Index);
}

void TSyncItemListBase::Clear()
{
    DoBeforeClear();
    FItems.clear();
}

void TSyncItemListBase::Sort(int (*Compare)(const TSyncItem*, const TSyncItem*))
{
    // Items that compare equal keep their previous relative order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [Compare](const auto& A, const auto& B) { return Compare(A.get(), B.get()) < 0; });
}

AnsiString SyncStateStoredName(const WideString& StringID)
{
    AnsiString Bytes = WideToSystemBytes(StringID);
    if (Bytes.size() <= SyncStateNameBytes)
        return Bytes;
    // Cut on a character boundary: the longest prefix of characters whose
    // bytes fit, never half of a surrogate pair or of a double-byte character.
    std::size_t Units = StringID.size();
    // Characters and bytes need not match in number, so each round drops one character and encodes
    // the rest again. 200 characters of two bytes each end at 127 characters, 254 bytes, since 128
    // would need 256. At worst the result is empty, so it fits the field.
    while (Units > 0) {
        --Units;
        if (Units > 0 && (StringID[Units] & 0xFC00) == 0xDC00)
            --Units;
        Bytes = WideToSystemBytes(WideStringView(StringID).substr(0, Units));
        if (Bytes.size() <= SyncStateNameBytes)
            break;
    }
    return Bytes;
}

std::uint32_t StoredNameHash(const WideString& StringID)
{
    return StoredNameHashOfKey(Orv_WideUpperCase(StringID));
}

std::uint32_t StoredNameHashOfKey(const WideString& StringIDKey)
{
    std::uint32_t Hash = 2166136261u; // FNV-1a over the upper-case UTF-16 units
    for (WideChar C : StringIDKey) {
        // Low byte first, then high byte, with the product wrapping at 32 bits. The result is kept
        // in state files: with another order or constant, the hashes in existing files would no
        // longer match their names.
        Hash = (Hash ^ (C & 0xFF)) * 16777619u;
        Hash = (Hash ^ (C >> 8)) * 16777619u;
    }
    return Hash;
}

namespace {

template <class T>
void PutLE(char* P, T Value)
{
    // The value passes through 64 bits, so T must be trivially copyable and at most eight bytes
    // long. An int32 of -2 is written as FE FF FF FF.
    std::uint64_t Bits = 0;
    std::memcpy(&Bits, &Value, sizeof(T));
    for (std::size_t I = 0; I < sizeof(T); ++I)
        P[I] = static_cast<char>((Bits >> (8 * I)) & 0xFF);
}

template <class T>
T GetLE(const char* P)
{
    std::uint64_t Bits = 0;
    for (std::size_t I = 0; I < sizeof(T); ++I)
        Bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(P[I])) << (8 * I);
    T Value;
    std::memcpy(&Value, &Bits, sizeof(T));
    return Value;
}

std::string NativeName(const WideString& FileName) { return Utf16ToUtf8(FileName); }

} // namespace

std::string TSyncItemListBase::SavedBytes() const
{
    std::string Buffer;
    Buffer.reserve(FItems.size() * SyncStateRecordSize);
    char Record[SyncStateRecordSize];
    for (const auto& Item : FItems) {
        // Clearing for each record keeps the tail of a longer previous name out of this one and
        // makes equal items give equal bytes.
        std::memset(Record, 0, sizeof Record);
        const AnsiString Name = SyncStateStoredName(Item->StringID());
        PutLE<std::int32_t>(Record, Item->NumberID());
        Record[4] = static_cast<char>(Name.size());
        std::memcpy(Record + 5, Name.data(), Name.size());
        // An item still in its stored form passes on the hash it was loaded with. Hashing its cut
        // name instead would lose the only link to the full id.
        PutLE<std::uint32_t>(Record + 260,
                             Item->StringIDIsStoredForm ? Item->StoredNameHash : StoredNameHashOfKey(Item->StringIDKey()));
        PutLE<double>(Record + 264, Item->GetLastSync(sdLocal));
        PutLE<double>(Record + 272, Item->GetLastSync(sdRemote));
        Buffer.append(Record, sizeof Record);
    }
    return Buffer;
}

void TSyncItemListBase::SaveToFile(const WideString& FileName)
{
    WritePrivateFile(FileName, SavedBytes());
}

void TSyncItemListBase::LoadFromFile(const WideString& FileName)
{
    // A missing file is reported before the items are dropped, so the list keeps its contents in
    // that case.
    if (!WideFileExists(FileName))
        throw EFOpenError(WideFormat(u"Cannot open file %s", {FileName}));
    FItems.clear();
    std::ifstream File(NativeName(FileName), std::ios::binary);
    if (!File)
        throw EFOpenError(WideFormat(u"Cannot open file %s", {FileName}));
    char Record[SyncStateRecordSize];
    // A trailing piece shorter than a record ends the loop and is ignored: 300 bytes give one
    // item.
    while (File.read(Record, sizeof Record)) {
        // Read as unsigned, because a length of 255 would be negative in a signed char.
        const std::size_t Length = static_cast<unsigned char>(Record[4]);
        const WideString Name = SystemBytesToWide(std::string_view(Record + 5, Length));
        auto Item = std::make_unique<TSyncItem>(Tolerances, GetLE<std::int32_t>(Record), Name,
                                                GetLE<double>(Record + 264), GetLE<double>(Record + 272));
        const std::uint32_t Hash = GetLE<std::uint32_t>(Record + 260);
        // An id of 300 letters was hashed in full but comes back as 255 letters, so the hashes
        // differ and the item waits for ResolveStoredNames.
        if (Hash != StoredNameHashOfKey(Item->StringIDKey())) {
            Item->StringIDIsStoredForm = true;
            Item->StoredNameHash = Hash;
        }
        FItems.push_back(std::move(Item));
    }
    // Reaching the end of the file also stops the loop but does not set bad(), which stands for a
    // real read error.
    if (File.bad())
        throw EInOutError(WideFormat(u"I/O error reading %s", {FileName}));
}
