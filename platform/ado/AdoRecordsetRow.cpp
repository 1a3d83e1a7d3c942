#include "AdoRecordsetRow.h"

#include "JetEngine.h"
#include "UnicodeText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace {

// What a field of a row holds; its value's size follows from it.
enum TKind : std::uint8_t { kEmpty, kNull, kSmallint, kWord, kInteger, kBoolean, kInt64, kCurrency, kDouble, kDate, kOleStr, kString, kOther };

constexpr Word KindTypes[] = {varEmpty, varNull, varSmallint, varWord, varInteger, varBoolean, varInt64,
                              varCurrency, varDouble, varDate, varOleStr, varString};

TKind KindOf(Word type)
{
    switch (type) {
    case varEmpty: return kEmpty;
    case varNull: return kNull;
    case varSmallint: return kSmallint;
    case varWord: return kWord;
    case varInteger: return kInteger;
    case varBoolean: return kBoolean;
    case varInt64: return kInt64;
    case varCurrency: return kCurrency;
    case varDouble: return kDouble;
    case varDate: return kDate;
    case varOleStr: return kOleStr;
    case varString: return kString;
    default: return kOther;
    }
}

// Kinds whose value is a 32-bit integer; the other numbers take 64 bits.
bool IsNarrow(TKind kind) { return kind == kSmallint || kind == kWord || kind == kInteger || kind == kBoolean; }

// Texts are looked at and widened eight bytes at a time.
bool IsAscii(std::string_view Text)
{
    std::uint64_t high = 0;
    std::size_t k = 0;
    for (; k + 8 <= Text.size(); k += 8) {
        std::uint64_t word;
        std::memcpy(&word, Text.data() + k, 8);
        high |= word;
    }
    for (; k < Text.size(); ++k)
        high |= static_cast<unsigned char>(Text[k]);
    return (high & 0x8080808080808080u) == 0;
}

// ASCII bytes as UTF-16 units at Out (which need not be aligned).
void WidenAscii(std::string_view Text, char* Out)
{
    static_assert(std::endian::native == std::endian::little);
    std::size_t k = 0;
    for (; k + 4 <= Text.size(); k += 4) {
        std::uint32_t bytes;
        std::memcpy(&bytes, Text.data() + k, 4);
        // Each byte moved to the low half of its own 16-bit unit.
        std::uint64_t units = bytes;
        units = (units | (units << 16)) & 0x0000FFFF0000FFFFu;
        units = (units | (units << 8)) & 0x00FF00FF00FF00FFu;
        std::memcpy(Out + k * sizeof(WideChar), &units, 8);
    }
    for (; k < Text.size(); ++k) {
        const auto unit = static_cast<WideChar>(static_cast<unsigned char>(Text[k]));
        std::memcpy(Out + k * sizeof(WideChar), &unit, sizeof unit);
    }
}

// The bytes a cell's value takes in a row's data (always even); none for a
// text that is not plain ASCII, whose length is known only once widened.
std::optional<std::size_t> StoredSize(TKind Kind, const TJetCell& Cell)
{
    switch (Kind) {
    case kEmpty:
    case kNull:
        return 0;
    case kOleStr:
        if (!IsAscii(Cell.Bytes))
            return std::nullopt;
        return Cell.Bytes.size() * sizeof(WideChar);
    case kString:
        return sizeof(std::uint32_t) + Cell.Bytes.size() + Cell.Bytes.size() % 2;
    case kDouble:
    case kDate:
        return sizeof(double);
    default:
        return IsNarrow(Kind) ? sizeof(std::int32_t) : sizeof(Int64);
    }
}

} // namespace

// Gathers a row's kinds, places and data, then makes its block. The
// gathering buffers are kept between rows, so only the block itself is
// allocated.
class TAdoRow::TBuilder {
public:
    // A row's block, allocated for its count of values and bytes of data; the
    // caller fills in the kinds, the places (SetPlace) and the data.
    struct TBlock {
        TAdoRow* Row;
        std::uint8_t* Kinds;
        char* Places;
        char* Data;

        TBlock(std::size_t Count, std::size_t DataSize)
        {
            const bool wide = DataSize > 0xFFFF;
            const std::size_t kinds = (Count + 3) & ~std::size_t{3};
            const std::size_t places = (Count + 1) * (wide ? 4 : 2);
            void* memory = ::operator new(sizeof(TAdoRow) + kinds + places + DataSize);
            Row = new (memory) TAdoRow;
            Row->FCount = static_cast<int>(Count);
            Row->FWidePlaces = wide;
            Kinds = reinterpret_cast<std::uint8_t*>(Row + 1);
            Places = reinterpret_cast<char*>(Kinds) + kinds;
            Data = Places + places;
        }
        void SetPlace(std::size_t Index, std::uint32_t Place) const
        {
            if (Row->FWidePlaces) {
                std::memcpy(Places + Index * 4, &Place, 4);
            } else {
                const auto narrow = static_cast<std::uint16_t>(Place);
                std::memcpy(Places + Index * 2, &narrow, 2);
            }
        }
    };

    static TBuilder& Start(int Count)
    {
        thread_local TBuilder builder;
        builder.FKinds.clear();
        builder.FPlaces.clear();
        builder.FKinds.reserve(static_cast<std::size_t>(Count));
        builder.FPlaces.reserve(static_cast<std::size_t>(Count) + 1);
        builder.FSize = 0;
        return builder;
    }

    void AddMissing(Word Type) { Begin(Type == varEmpty ? kEmpty : kNull); }

    void AddInt(Word Type, Int64 Value)
    {
        const TKind kind = Begin(Type);
        if (IsNarrow(kind)) {
            const auto narrow = static_cast<std::int32_t>(Value);
            Append(&narrow, sizeof narrow);
        } else {
            Append(&Value, sizeof Value);
        }
    }

    void AddReal(Word Type, double Value)
    {
        Begin(Type);
        Append(&Value, sizeof Value);
    }

    void AddText(WideStringView Text)
    {
        Begin(kOleStr);
        Append(Text.data(), Text.size() * sizeof(WideChar));
    }

    // UTF-8 widened into the data, without a string of its own for ASCII.
    void AddUtf8(std::string_view Text)
    {
        Begin(kOleStr);
        const std::size_t start = FSize;
        char* out = Grow(Text.size() * sizeof(WideChar));
        std::size_t k = 0;
        for (; k < Text.size() && static_cast<unsigned char>(Text[k]) < 0x80; ++k) {
            const auto unit = static_cast<WideChar>(Text[k]);
            std::memcpy(out + k * sizeof(WideChar), &unit, sizeof unit);
        }
        if (k < Text.size()) {
            FSize = start;
            const WideString wide = Utf8ToUtf16(Text);
            Append(wide.data(), wide.size() * sizeof(WideChar));
        }
    }

    // The length, then the bytes, then a byte to keep the next place even.
    void AddBytes(std::string_view Bytes)
    {
        Begin(kString);
        const auto length = static_cast<std::uint32_t>(Bytes.size());
        Append(&length, sizeof length);
        Append(Bytes.data(), Bytes.size());
        if (Bytes.size() % 2)
            *Grow(1) = 0;
    }

    void AddOther(const Variant& Value)
    {
        Begin(kOther);
        const Variant* held = new Variant(Value);
        Append(&held, sizeof held);
    }

    TAdoRowRef Make()
    {
        FPlaces.push_back(static_cast<std::uint32_t>(FSize));
        const TBlock block(FKinds.size(), FSize);
        if (!FKinds.empty())
            std::memcpy(block.Kinds, FKinds.data(), FKinds.size());
        for (std::size_t i = 0; i < FPlaces.size(); ++i)
            block.SetPlace(i, FPlaces[i]);
        if (FSize)
            std::memcpy(block.Data, FData.get(), FSize);
        return TAdoRowRef(block.Row);
    }

private:
    TKind Begin(Word Type) { return Begin(KindOf(Type)); }
    TKind Begin(TKind Kind)
    {
        FKinds.push_back(Kind);
        FPlaces.push_back(static_cast<std::uint32_t>(FSize));
        return Kind;
    }
    void Append(const void* Bytes, std::size_t Size)
    {
        if (Size)
            std::memcpy(Grow(Size), Bytes, Size);
    }
    // Room for Size more bytes at the end of the data.
    char* Grow(std::size_t Size)
    {
        if (FSize + Size > FCapacity) {
            const std::size_t capacity = std::max(2 * FCapacity, FSize + Size);
            auto data = std::make_unique<char[]>(capacity);
            if (FSize)
                std::memcpy(data.get(), FData.get(), FSize);
            FData = std::move(data);
            FCapacity = capacity;
        }
        char* out = FData.get() + FSize;
        FSize += Size;
        return out;
    }

    std::vector<std::uint8_t> FKinds;
    std::vector<std::uint32_t> FPlaces;
    std::unique_ptr<char[]> FData;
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
        if (Row->Kinds()[i] == kOther) {
            const Variant* held;
            std::memcpy(&held, Row->Data() + Row->Place(i), sizeof held);
            delete held;
        }
    Row->~TAdoRow();
    ::operator delete(Row);
}

const char* TAdoRow::Places() const
{
    return reinterpret_cast<const char*>(this + 1) + ((static_cast<std::size_t>(FCount) + 3) & ~std::size_t{3});
}

const char* TAdoRow::Data() const { return Places() + (static_cast<std::size_t>(FCount) + 1) * (FWidePlaces ? 4 : 2); }

std::uint32_t TAdoRow::Place(int Index) const
{
    if (FWidePlaces) {
        std::uint32_t place;
        std::memcpy(&place, Places() + static_cast<std::size_t>(Index) * 4, 4);
        return place;
    }
    std::uint16_t place;
    std::memcpy(&place, Places() + static_cast<std::size_t>(Index) * 2, 2);
    return place;
}

Int64 TAdoRow::StoredInt(int Index) const
{
    const char* value = Data() + Place(Index);
    if (IsNarrow(static_cast<TKind>(Kinds()[Index]))) {
        std::int32_t narrow;
        std::memcpy(&narrow, value, sizeof narrow);
        return narrow;
    }
    Int64 wide;
    std::memcpy(&wide, value, sizeof wide);
    return wide;
}

Word TAdoRow::VType(int Index) const
{
    const std::uint8_t kind = Kinds()[Index];
    return kind == kOther ? Value(Index).VType() : KindTypes[kind];
}

Int64 TAdoRow::Integral(int Index) const { return StoredInt(Index); }

double TAdoRow::Real(int Index) const
{
    double value;
    std::memcpy(&value, Data() + Place(Index), sizeof value);
    return value;
}

TAdoRowRef TAdoRow::Read(const TJetStatement& Statement, int Columns)
{
    // The cells are taken once and measured, and the block is filled
    // straight from them; a text that is not plain ASCII sends the row
    // through the builder, which widens it.
    thread_local std::vector<std::pair<TKind, TJetCell>> cells;
    cells.resize(static_cast<std::size_t>(Columns));
    std::size_t size = 0;
    bool direct = true;
    for (int i = 0; i < Columns && direct; ++i) {
        auto& [kind, cell] = cells[static_cast<std::size_t>(i)];
        cell = Statement.Cell(i);
        kind = KindOf(cell.VType);
        const std::optional<std::size_t> stored = StoredSize(kind, cell);
        direct = stored.has_value() && kind != kOther;
        size += stored.value_or(0);
    }
    if (direct) {
        const TBuilder::TBlock block(static_cast<std::size_t>(Columns), size);
        std::uint32_t place = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const auto& [kind, cell] = cells[i];
            block.Kinds[i] = kind;
            block.SetPlace(i, place);
            char* out = block.Data + place;
            switch (kind) {
            case kEmpty:
            case kNull:
                break;
            case kOleStr:
                WidenAscii(cell.Bytes, out);
                place += static_cast<std::uint32_t>(cell.Bytes.size() * sizeof(WideChar));
                break;
            case kString: {
                const auto length = static_cast<std::uint32_t>(cell.Bytes.size());
                std::memcpy(out, &length, sizeof length);
                if (length)
                    std::memcpy(out + sizeof length, cell.Bytes.data(), length);
                if (length % 2)
                    out[sizeof length + length] = 0;
                place += static_cast<std::uint32_t>(sizeof length + length + length % 2);
                break;
            }
            case kDouble:
            case kDate:
                std::memcpy(out, &cell.Double, sizeof cell.Double);
                place += sizeof cell.Double;
                break;
            default:
                if (IsNarrow(kind)) {
                    const auto narrow = static_cast<std::int32_t>(cell.Int);
                    std::memcpy(out, &narrow, sizeof narrow);
                    place += sizeof narrow;
                } else {
                    std::memcpy(out, &cell.Int, sizeof cell.Int);
                    place += sizeof cell.Int;
                }
            }
        }
        block.SetPlace(cells.size(), place);
        return TAdoRowRef(block.Row);
    }

    TBuilder& builder = TBuilder::Start(Columns);
    for (int i = 0; i < Columns; ++i) {
        const TJetCell value = Statement.Cell(i);
        switch (value.VType) {
        case varEmpty:
        case varNull:
            builder.AddMissing(value.VType);
            break;
        case varOleStr:
            builder.AddUtf8(value.Bytes);
            break;
        case varString:
            builder.AddBytes(value.Bytes);
            break;
        case varDouble:
        case varDate:
            builder.AddReal(value.VType, value.Double);
            break;
        default:
            builder.AddInt(value.VType, value.Int);
        }
    }
    return builder.Make();
}

TAdoRowRef TAdoRow::FromValues(const std::vector<Variant>& Values)
{
    TBuilder& builder = TBuilder::Start(static_cast<int>(Values.size()));
    for (const Variant& value : Values) {
        const Word type = value.VType();
        switch (KindOf(type)) {
        case kEmpty:
        case kNull:
            builder.AddMissing(type);
            break;
        case kOleStr:
            builder.AddText(value.AsWideString());
            break;
        case kString:
            builder.AddBytes(value.AsAnsiString());
            break;
        case kBoolean:
            builder.AddInt(type, value.AsBoolean());
            break;
        case kCurrency:
            builder.AddInt(type, value.AsCurrency().Raw());
            break;
        case kDouble:
            builder.AddReal(type, value.AsDouble());
            break;
        case kDate:
            builder.AddReal(type, value.AsDateTime());
            break;
        case kOther:
            builder.AddOther(value);
            break;
        default:
            builder.AddInt(type, value.AsInt64());
        }
    }
    return builder.Make();
}

WideStringView TAdoRow::Text(int Index) const
{
    return {reinterpret_cast<const WideChar*>(Data() + Place(Index)), Length(Index) / sizeof(WideChar)};
}

Variant TAdoRow::Value(int Index) const
{
    switch (Kinds()[Index]) {
    case kEmpty: return Variant();
    case kNull: return Null();
    case kSmallint: return Variant(static_cast<std::int16_t>(StoredInt(Index)));
    case kWord: return Variant(static_cast<Word>(StoredInt(Index)));
    case kInteger: return Variant(static_cast<Integer>(StoredInt(Index)));
    case kInt64: return Variant(StoredInt(Index));
    case kBoolean: return Variant(StoredInt(Index) != 0);
    case kCurrency: return Variant(Currency::FromRaw(StoredInt(Index)));
    case kDouble: return Variant(Real(Index));
    case kDate: return Variant::FromDateTime(Real(Index));
    case kOleStr: return Variant(Text(Index));
    case kString: {
        const char* value = Data() + Place(Index);
        std::uint32_t length;
        std::memcpy(&length, value, sizeof length);
        return Variant(std::string_view(value + sizeof length, length));
    }
    default: {
        const Variant* held;
        std::memcpy(&held, Data() + Place(Index), sizeof held);
        return *held;
    }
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
