#include "AdoRecordsetRow.h"

#include "JetEngine.h"
#include "UnicodeText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The types a cell holds itself; any other value is held on its own.
bool HeldInline(Word type)
{
    switch (type) {
    case varEmpty:
    case varNull:
    case varSmallint:
    case varWord:
    case varInteger:
    case varInt64:
    case varBoolean:
    case varCurrency:
    case varDouble:
    case varDate:
    case varOleStr:
    case varString:
        return true;
    default:
        return false;
    }
}

} // namespace

// Gathers a row's cells and data, then makes its block. The gathering
// buffers are kept between rows, so only the block itself is allocated.
class TAdoRow::TBuilder {
public:
    static TBuilder& Start(int Count)
    {
        thread_local TBuilder builder;
        builder.FCells.clear();
        builder.FCells.reserve(static_cast<std::size_t>(Count));
        builder.FSize = 0;
        return builder;
    }

    void Add(const TCell& Cell) { FCells.push_back(Cell); }

    void AddText(Word Type, std::uint32_t Length, const void* Units)
    {
        TCell cell{Type, Length, {}};
        cell.Offset = FSize * sizeof(WideChar);
        if (Length)
            std::memcpy(Grow(Length), Units, Length * sizeof(WideChar));
        FCells.push_back(cell);
    }

    // UTF-8 widened into the data, without a string of its own for ASCII.
    void AddUtf8(std::string_view Text)
    {
        TCell cell{varOleStr, 0, {}};
        const std::size_t start = FSize;
        cell.Offset = start * sizeof(WideChar);
        WideChar* out = Grow(Text.size());
        std::size_t k = 0;
        for (; k < Text.size() && static_cast<unsigned char>(Text[k]) < 0x80; ++k)
            out[k] = static_cast<WideChar>(Text[k]);
        if (k < Text.size()) {
            FSize = start;
            const WideString wide = Utf8ToUtf16(Text);
            if (!wide.empty())
                std::memcpy(Grow(wide.size()), wide.data(), wide.size() * sizeof(WideChar));
        }
        cell.Length = static_cast<std::uint32_t>(FSize - start);
        FCells.push_back(cell);
    }

    // Bytes kept in whole UTF-16 units, so the texts after them stay aligned.
    void AddBytes(std::string_view Bytes)
    {
        TCell cell{varString, static_cast<std::uint32_t>(Bytes.size()), {}};
        cell.Offset = FSize * sizeof(WideChar);
        WideChar* out = Grow((Bytes.size() + 1) / 2);
        if (!Bytes.empty())
            std::memcpy(out, Bytes.data(), Bytes.size());
        FCells.push_back(cell);
    }

    TAdoRowRef Make() const
    {
        const std::size_t cells = FCells.size() * sizeof(TCell), data = FSize * sizeof(WideChar);
        void* memory = ::operator new(sizeof(TAdoRow) + cells + data);
        auto* row = new (memory) TAdoRow;
        row->FCount = static_cast<int>(FCells.size());
        if (cells)
            std::memcpy(static_cast<void*>(row->Cells()), FCells.data(), cells);
        if (data)
            std::memcpy(row->Cells() + FCells.size(), FData.get(), data);
        return TAdoRowRef(row);
    }

private:
    // Room for Units more units at the end of the data.
    WideChar* Grow(std::size_t Units)
    {
        if (FSize + Units > FCapacity) {
            const std::size_t capacity = std::max(2 * FCapacity, FSize + Units);
            auto data = std::make_unique<WideChar[]>(capacity);
            if (FSize)
                std::memcpy(data.get(), FData.get(), FSize * sizeof(WideChar));
            FData = std::move(data);
            FCapacity = capacity;
        }
        WideChar* out = FData.get() + FSize;
        FSize += Units;
        return out;
    }

    std::vector<TCell> FCells;
    std::unique_ptr<WideChar[]> FData;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
};

TAdoRowRef::TAdoRowRef(const TAdoRowRef& Other) : FRow(Other.FRow)
{
    if (FRow)
        ++FRow->FRefs;
}

TAdoRowRef& TAdoRowRef::operator=(TAdoRowRef Other) noexcept
{
    std::swap(FRow, Other.FRow);
    return *this;
}

TAdoRowRef::~TAdoRowRef()
{
    if (FRow && --FRow->FRefs == 0)
        TAdoRow::Free(FRow);
}

void TAdoRow::Free(TAdoRow* Row)
{
    for (int i = 0; i < Row->FCount; ++i)
        if (!HeldInline(Row->Cells()[i].Type))
            delete Row->Cells()[i].Other;
    Row->~TAdoRow();
    ::operator delete(Row);
}

TAdoRowRef TAdoRow::Read(const TJetStatement& Statement, int Columns)
{
    TBuilder& builder = TBuilder::Start(Columns);
    for (int i = 0; i < Columns; ++i) {
        const TJetCell value = Statement.Cell(i);
        switch (value.VType) {
        case varOleStr:
            builder.AddUtf8(value.Bytes);
            break;
        case varString:
            builder.AddBytes(value.Bytes);
            break;
        case varDouble:
        case varDate: {
            TCell cell{value.VType, 0, {}};
            cell.Double = value.Double;
            builder.Add(cell);
            break;
        }
        default: {
            TCell cell{value.VType, 0, {}};
            cell.Int = value.Int;
            builder.Add(cell);
        }
        }
    }
    return builder.Make();
}

TAdoRowRef TAdoRow::FromValues(const std::vector<Variant>& Values)
{
    TBuilder& builder = TBuilder::Start(static_cast<int>(Values.size()));
    for (const Variant& value : Values) {
        const Word type = value.VType();
        TCell cell{type, 0, {}};
        switch (type) {
        case varEmpty:
        case varNull:
            cell.Int = 0;
            break;
        case varOleStr: {
            const WideString text = value.AsWideString();
            builder.AddText(type, static_cast<std::uint32_t>(text.size()), text.data());
            continue;
        }
        case varString:
            builder.AddBytes(value.AsAnsiString());
            continue;
        case varBoolean:
            cell.Int = value.AsBoolean();
            break;
        case varCurrency:
            cell.Int = value.AsCurrency().Raw();
            break;
        case varDouble:
            cell.Double = value.AsDouble();
            break;
        case varDate:
            cell.Double = value.AsDateTime();
            break;
        default:
            if (HeldInline(type))
                cell.Int = value.AsInt64();
            else
                cell.Other = new Variant(value);
        }
        builder.Add(cell);
    }
    return builder.Make();
}

WideStringView TAdoRow::Text(int Index) const
{
    const TCell& cell = Cells()[Index];
    return {reinterpret_cast<const WideChar*>(Data() + cell.Offset), cell.Length};
}

Variant TAdoRow::Value(int Index) const
{
    const TCell& cell = Cells()[Index];
    switch (cell.Type) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varSmallint: return Variant(static_cast<std::int16_t>(cell.Int));
    case varWord: return Variant(static_cast<Word>(cell.Int));
    case varInteger: return Variant(static_cast<Integer>(cell.Int));
    case varInt64: return Variant(cell.Int);
    case varBoolean: return Variant(cell.Int != 0);
    case varCurrency: return Variant(Currency::FromRaw(cell.Int));
    case varDouble: return Variant(cell.Double);
    case varDate: return Variant::FromDateTime(cell.Double);
    case varOleStr: return Variant(Text(Index));
    case varString: return Variant(std::string_view(Data() + cell.Offset, cell.Length));
    default: return *cell.Other;
    }
}

std::vector<Variant> TAdoRow::Values() const
{
    std::vector<Variant> values;
    values.reserve(static_cast<std::size_t>(FCount));
    for (int i = 0; i < FCount; ++i)
        values.push_back(Value(i));
    return values;
}
