// TAdoRow: one row of a recordset in a single block, shared by reference.
//
// The block holds a cell per field (its Variant type and value; for a text or
// a byte string, where it lies in the block) followed by the row's texts in
// UTF-16 and its byte strings. Reading a row from the engine therefore
// allocates once, and a data set's record buffer takes the row by reference
// instead of copying its values.
//
// Invariants: a row never changes once made (an edit makes a new row, and
// whoever still holds the old one keeps what it read); the block lives while
// a TAdoRowRef names it. Rows are touched on the UI thread only, so the count
// of references is a plain integer.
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
    Word VType(int Index) const { return Cells()[Index].Type; }
    Variant Value(int Index) const;
    std::vector<Variant> Values() const;
    // The payload of a cell of an integer, Boolean (0 or 1) or currency
    // (ten-thousandths) type; of a double or date type; of a varOleStr cell.
    Int64 Integral(int Index) const { return Cells()[Index].Int; }
    double Real(int Index) const { return Cells()[Index].Double; }
    WideStringView Text(int Index) const;

private:
    friend class TAdoRowRef;
    struct TCell {
        Word Type;
        std::uint32_t Length; // of a text (UTF-16 units) or byte string
        union {
            Int64 Int;
            double Double;
            std::uint64_t Offset; // of a text or byte string, in bytes from the data's start
            Variant* Other;       // a value of any other type, held on its own
        };
    };
    class TBuilder;

    TAdoRow() = default;
    static void Free(TAdoRow* Row);
    const TCell* Cells() const { return reinterpret_cast<const TCell*>(this + 1); }
    TCell* Cells() { return reinterpret_cast<TCell*>(this + 1); }
    const char* Data() const { return reinterpret_cast<const char*>(Cells() + FCount); }

    int FRefs = 1;
    int FCount = 0;
};
