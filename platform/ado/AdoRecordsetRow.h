// TAdoRow: one row of a recordset in a single block, shared by reference.
//
// The block holds a one-byte kind per field, then where each field's value
// lies in the block (16-bit places when the row's data is under 64 KB, else
// 32-bit), then the values themselves: nothing for Null, four or eight bytes
// for a number, the UTF-16 units of a text, a byte string after its length.
// A wide table of mostly empty columns so costs three bytes a column a row.
// Reading a row from the engine allocates once, and a data set's record
// buffer takes the row by reference instead of copying its values.
//
// Invariants: a row never changes once made (an edit makes a new row, and
// whoever still holds the old one keeps what it read); the block lives while
// a TAdoRowRef names it; every value's place is even, so texts stay aligned.
// Rows are touched on the UI thread only, so the count of references is a
// plain integer.
#pragma once

#include "Variants.h"

#include <cstdint>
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

class TAdoRow {
public:
    // The statement's current row, its first Columns columns.
    static TAdoRowRef Read(const TJetStatement& Statement, int Columns);
    static TAdoRowRef FromValues(const std::vector<Variant>& Values);

    int Count() const { return FCount; }
    // The Variant type of the cell (varNull, varOleStr, ...).
    Word VType(int Index) const;
    Variant Value(int Index) const;
    std::vector<Variant> Values() const;
    // The payload of a cell of an integer, Boolean (0 or 1) or currency
    // (ten-thousandths) type; of a double or date type; of a varOleStr cell.
    Int64 Integral(int Index) const;
    double Real(int Index) const;
    WideStringView Text(int Index) const;

private:
    friend class TAdoRowRef;
    class TBuilder;

    TAdoRow() = default;
    static void Free(TAdoRow* Row);
    const std::uint8_t* Kinds() const { return reinterpret_cast<const std::uint8_t*>(this + 1); }
    const char* Places() const;
    const char* Data() const;
    // Where the value of field Index begins in the data, and where it ends.
    std::uint32_t Place(int Index) const;
    std::uint32_t Length(int Index) const { return Place(Index + 1) - Place(Index); }
    Int64 StoredInt(int Index) const;

    int FRefs = 1;
    int FCount = 0;
    bool FWidePlaces = false;
};
