// TAdoRow: one row of a recordset in a single block, shared by reference.
//
// The block holds a one-byte kind per field, then where each field's value
// lies in the block (one-byte places when the row's data is under 256 bytes,
// 16-bit ones under 64 KB, else 32-bit), then the values themselves: nothing
// for Null, one to eight bytes for a number, the engine's UTF-8 bytes of a
// text read from it (the UTF-16 units of one set by a caller), the bytes of a
// byte string. A text is widened to UTF-16 when somebody asks for it: most
// cells of a large read are never looked at, and those that are cost one
// widening either way. A wide table of mostly empty columns so costs two
// bytes a column a row.
//
// Rows read from the engine may be placed in a pool (TAdoRowPool): blocks cut
// one after the other from large slabs, so a read of many rows neither asks
// the allocator once a row nor touches more fresh memory than the rows take.
// A slab lives while a row in it does, and while its pool still cuts from it.
//
// Invariants: a row never changes once made (an edit makes a new row, and
// whoever still holds the old one keeps what it read); the block lives while
// a TAdoRowRef names it; a pooled block knows its place in its slab. Rows
// and pools are touched on the UI thread only, so the counts of references
// and of live rows in a slab are plain integers.
#pragma once

#include "Variants.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class TJetStatement;
class TAdoRow;

class TAdoRowRef {
public:
    TAdoRowRef() = default;
    TAdoRowRef(const TAdoRowRef& Other);
    TAdoRowRef(TAdoRowRef&& Other) noexcept : FRow(Other.FRow) { Other.FRow = nullptr; }
    TAdoRowRef& operator=(TAdoRowRef Other) noexcept;
    ~TAdoRowRef();

    explicit operator bool() const { return FRow != nullptr; }
    const TAdoRow& operator*() const { return *FRow; }
    const TAdoRow* operator->() const { return FRow; }

private:
    friend class TAdoRow;
    explicit TAdoRowRef(TAdoRow* Row) : FRow(Row) {}
    TAdoRow* FRow = nullptr;
};

// Cuts the blocks of the rows one reader reads from slabs. A slab that is
// still mostly in use when it is full is followed by a larger one (up to
// 2 MB, backed by huge pages where the system has them): a reader that keeps
// what it reads gets few, large slabs; one that drops its rows as it goes
// keeps reusing small ones.
class TAdoRowPool {
public:
    TAdoRowPool() = default;
    ~TAdoRowPool() { Restart(); }
    TAdoRowPool(const TAdoRowPool&) = delete;
    TAdoRowPool& operator=(const TAdoRowPool&) = delete;

    // Stops cutting from the current slab (its rows keep it) and starts the
    // next read with a small slab.
    void Restart();

    // A slab's header (AdoRecordsetRow.cpp).
    struct TSlab;

private:
    friend class TAdoRow;
    // Room for a block of Size bytes, SlabPlace receiving its place in the
    // slab; nullptr for a block too large to share a slab.
    void* Cut(std::size_t Size, std::uint32_t& SlabPlace);

    TSlab* FSlab = nullptr;
    std::size_t FUsed = 0;
};

class TAdoRow {
public:
    // The statement's current row, its first Columns columns; in Pool's slabs
    // when one is given.
    static TAdoRowRef Read(const TJetStatement& Statement, int Columns, TAdoRowPool* Pool = nullptr);
    static TAdoRowRef FromValues(const std::vector<Variant>& Values);

    // What a field of a row holds; its value's size follows from it.
    enum TKind : std::uint8_t {
        kEmpty, kNull, kSmallint, kWord, kInteger, kBoolean, kInt64, kCurrency, kDouble, kDate,
        kOleStr, // UTF-16 units, as a caller set them
        kUtf8,   // the engine's UTF-8 bytes of a text (varOleStr)
        kString, // bytes
        kOther,  // a Variant of its own, held by pointer
    };

    int Count() const { return static_cast<int>(FCount); }
    // The Variant type of the cell (varNull, varOleStr, ...). Inline, as the
    // payload readers below: a data set asks for them at every field read.
    Word VType(int Index) const
    {
        static constexpr Word KindTypes[] = {varEmpty,  varNull, varSmallint, varWord,   varInteger,
                                             varBoolean, varInt64, varCurrency, varDouble, varDate,
                                             varOleStr, varOleStr, varString};
        const std::uint8_t kind = Kinds()[Index];
        return kind == kOther ? Value(Index).VType() : KindTypes[kind];
    }
    Variant Value(int Index) const;
    std::vector<Variant> Values() const;
    // The payload of a cell of an integer, Boolean (0 or 1) or currency
    // (ten-thousandths) type; of a double or date type.
    Int64 Integral(int Index) const
    {
        const char* value = Data() + Place(Index);
        switch (Kinds()[Index]) {
        case kBoolean: return static_cast<std::uint8_t>(*value);
        case kSmallint: return Load<std::int16_t>(value);
        case kWord: return Load<std::uint16_t>(value);
        case kInteger: return Load<std::int32_t>(value);
        default: return Load<Int64>(value);
        }
    }
    double Real(int Index) const { return Load<double>(Data() + Place(Index)); }
    // A varOleStr cell's text, widened when it is the engine's UTF-8; any
    // other cell's as its Variant gives it.
    WideString Text(int Index) const
    {
        WideString text;
        ReadText(Index, text);
        return text;
    }
    // The same into Text, whose storage is reused: a reader of a text field
    // widens the cell straight into the field's buffer.
    void ReadText(int Index, WideString& Text) const;

private:
    friend class TAdoRowRef;
    class TBuilder;

    TAdoRow() = default;
    template <typename T> static T Load(const char* At)
    {
        T value;
        std::memcpy(&value, At, sizeof value);
        return value;
    }
    // An unfilled block for Count values and DataSize bytes of data, in
    // Pool's slab when a pool is given and the block is not too large.
    static TAdoRow* Make(std::size_t Count, std::size_t DataSize, TAdoRowPool* Pool);
    static void Free(TAdoRow* Row);
    std::uint8_t* MutableKinds() { return reinterpret_cast<std::uint8_t*>(this + 1); }
    char* MutableData() { return const_cast<char*>(Data()); }
    const std::uint8_t* Kinds() const { return reinterpret_cast<const std::uint8_t*>(this + 1); }
    const char* Places() const { return reinterpret_cast<const char*>(this + 1) + FCount; }
    const char* Data() const { return Places() + (static_cast<std::size_t>(FCount) + 1) * FPlaceBytes; }
    // Where the value of field Index begins in the data, and where it ends.
    std::uint32_t Place(int Index) const
    {
        const char* at = Places() + static_cast<std::size_t>(Index) * FPlaceBytes;
        if (FPlaceBytes == 1)
            return static_cast<unsigned char>(*at);
        return FPlaceBytes == 2 ? Load<std::uint16_t>(at) : Load<std::uint32_t>(at);
    }
    std::uint32_t Length(int Index) const { return Place(Index + 1) - Place(Index); }

    std::uint32_t FRefs = 1;
    std::uint32_t FSlabPlace = 0; // the block's offset in its pool slab; 0 for a block of its own
    std::uint16_t FCount = 0;
    std::uint8_t FPlaceBytes = 1;
};
