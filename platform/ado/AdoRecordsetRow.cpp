#include "AdoRecordsetRow.h"

#include "JetEngine.h"
#include "UnicodeText.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

namespace {

// What a field of a row holds; its value's size follows from it.
enum TKind : std::uint8_t { kEmpty, kNull, kSmallint, kWord, kInteger, kBoolean, kInt64, kCurrency, kDouble, kDate, kOleStr, kString, kOther };

constexpr Word KindTypes[] = {varEmpty, varNull, varSmallint, varWord, varInteger, varBoolean, varInt64,
                              varCurrency, varDouble, varDate, varOleStr, varString};

TKind KindOf(Word type)
{
    for (std::uint8_t kind = 0; kind < std::size(KindTypes); ++kind)
        if (KindTypes[kind] == type)
            return static_cast<TKind>(kind);
    return kOther;
}

// Kinds whose value is a 32-bit integer; the other numbers take 64 bits.
bool IsNarrow(TKind kind) { return kind == kSmallint || kind == kWord || kind == kInteger || kind == kBoolean; }

} // namespace

// Gathers a row's kinds, places and data, then makes its block. The
// gathering buffers are kept between rows, so only the block itself is
// allocated.
class TAdoRow::TBuilder {
public:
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
        const bool wide = FSize > 0xFFFF;
        const std::size_t count = FKinds.size();
        const std::size_t kinds = (count + 3) & ~std::size_t{3};
        const std::size_t places = (count + 1) * (wide ? 4 : 2);
        void* memory = ::operator new(sizeof(TAdoRow) + kinds + places + FSize);
        auto* row = new (memory) TAdoRow;
        row->FCount = static_cast<int>(count);
        row->FWidePlaces = wide;
        char* out = reinterpret_cast<char*>(row + 1);
        if (count)
            std::memcpy(out, FKinds.data(), count);
        out += kinds;
        for (std::uint32_t place : FPlaces) {
            if (wide) {
                std::memcpy(out, &place, 4);
                out += 4;
            } else {
                const auto narrow = static_cast<std::uint16_t>(place);
                std::memcpy(out, &narrow, 2);
                out += 2;
            }
        }
        if (FSize)
            std::memcpy(out, FData.get(), FSize);
        return TAdoRowRef(row);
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
