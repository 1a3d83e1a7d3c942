#include "AdoRecordsetRow.h"

#include "JetEngine.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include <sys/mman.h>

namespace {

// What a field of a row holds; its value's size follows from it.
enum TKind : std::uint8_t {
    kEmpty, kNull, kSmallint, kWord, kInteger, kBoolean, kInt64, kCurrency, kDouble, kDate,
    kOleStr, // UTF-16 units, as a caller set them
    kUtf8,   // the engine's UTF-8 bytes of a text (varOleStr)
    kString, // bytes
    kOther,  // a Variant of its own, held by pointer
};

constexpr Word KindTypes[] = {varEmpty,    varNull,   varSmallint, varWord, varInteger, varBoolean, varInt64,
                              varCurrency, varDouble, varDate,     varOleStr, varOleStr, varString};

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

// The bytes a value of a kind of fixed size takes.
std::size_t FixedSize(TKind kind)
{
    switch (kind) {
    case kBoolean: return 1;
    case kSmallint:
    case kWord: return 2;
    case kInteger: return 4;
    case kInt64:
    case kCurrency:
    case kDouble:
    case kDate: return 8;
    case kOther: return sizeof(Variant*);
    default: return 0;
    }
}

template <typename T> T Load(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A number of a fixed-size kind into its bytes at Out.
void StoreInt(TKind kind, Int64 value, char* out)
{
    switch (kind) {
    case kBoolean: {
        const auto narrow = static_cast<std::uint8_t>(value != 0);
        std::memcpy(out, &narrow, sizeof narrow);
        break;
    }
    case kSmallint: {
        const auto narrow = static_cast<std::int16_t>(value);
        std::memcpy(out, &narrow, sizeof narrow);
        break;
    }
    case kWord: {
        const auto narrow = static_cast<std::uint16_t>(value);
        std::memcpy(out, &narrow, sizeof narrow);
        break;
    }
    case kInteger: {
        const auto narrow = static_cast<std::int32_t>(value);
        std::memcpy(out, &narrow, sizeof narrow);
        break;
    }
    default:
        std::memcpy(out, &value, sizeof value);
    }
}

constexpr std::size_t SmallestSlab = 4096;
// A huge page where the system has them.
constexpr std::size_t LargestSlab = std::size_t{2} << 20;
// Larger blocks are allocated on their own.
constexpr std::size_t LargestPooledBlock = LargestSlab / 8;

} // namespace

// ---- the pool ----

struct TAdoRowPool::TSlab {
    std::uint32_t Live; // blocks not yet freed, and one while the pool cuts from the slab
    std::uint32_t Blocks;
    std::size_t Size;
};

namespace {

constexpr std::size_t SlabHeader = (sizeof(TAdoRowPool::TSlab) + 15) & ~std::size_t{15};

// The largest slabs are mapped on their own, aligned to their size, so that
// the system can back each with one huge page: a large read then costs a few
// page faults instead of one per 4 KB.
void* MapLargestSlab()
{
    void* mapped = ::mmap(nullptr, 2 * LargestSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + LargestSlab - 1) & ~(LargestSlab - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::uintptr_t tail = start + 2 * LargestSlab - (aligned + LargestSlab); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + LargestSlab), tail);
    // Advice only: without huge pages the slab is plain memory.
    ::madvise(reinterpret_cast<void*>(aligned), LargestSlab, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

TAdoRowPool::TSlab* NewSlab(std::size_t size)
{
    void* memory = size == LargestSlab ? MapLargestSlab() : ::operator new(size);
    return new (memory) TAdoRowPool::TSlab{1, 0, size};
}

void ReleaseSlab(TAdoRowPool::TSlab* slab)
{
    if (--slab->Live > 0)
        return;
    if (slab->Size == LargestSlab)
        ::munmap(slab, LargestSlab);
    else
        ::operator delete(slab);
}

} // namespace

void TAdoRowPool::Restart()
{
    if (FSlab)
        ReleaseSlab(FSlab);
    FSlab = nullptr;
    FUsed = 0;
}

void* TAdoRowPool::Cut(std::size_t Size, std::uint32_t& SlabPlace)
{
    if (Size > LargestPooledBlock)
        return nullptr;
    if (!FSlab || FUsed + Size > FSlab->Size) {
        std::size_t size = SmallestSlab;
        if (FSlab) {
            // Mostly kept: the reader holds on to its rows, and will read more.
            if (FSlab->Live - 1 > FSlab->Blocks / 2)
                size = std::min(FSlab->Size * 4, LargestSlab);
            ReleaseSlab(FSlab);
            FSlab = nullptr;
        }
        while (size < SlabHeader + Size)
            size *= 4;
        FSlab = NewSlab(size);
        FUsed = SlabHeader;
    }
    SlabPlace = static_cast<std::uint32_t>(FUsed);
    FUsed += Size;
    ++FSlab->Live;
    ++FSlab->Blocks;
    return reinterpret_cast<char*>(FSlab) + SlabPlace;
}

// ---- the block ----

TAdoRow* TAdoRow::Make(std::size_t Count, std::size_t DataSize, TAdoRowPool* Pool)
{
    if (Count > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error("too many fields in a row");
    const std::uint8_t placeBytes = DataSize <= 0xFF ? 1 : DataSize <= 0xFFFF ? 2 : 4;
    const std::size_t size = sizeof(TAdoRow) + Count + (Count + 1) * placeBytes + DataSize;
    std::uint32_t slabPlace = 0;
    void* memory = nullptr;
    if (Pool)
        memory = Pool->Cut((size + alignof(TAdoRow) - 1) & ~(alignof(TAdoRow) - 1), slabPlace);
    if (!memory)
        memory = ::operator new(size);
    TAdoRow* row = new (memory) TAdoRow;
    row->FSlabPlace = slabPlace;
    row->FCount = static_cast<std::uint16_t>(Count);
    row->FPlaceBytes = placeBytes;
    return row;
}

void TAdoRow::Free(TAdoRow* Row)
{
    for (int i = 0; i < Row->Count(); ++i)
        if (Row->Kinds()[i] == kOther)
            delete Load<const Variant*>(Row->Data() + Row->Place(i));
    const std::uint32_t slabPlace = Row->FSlabPlace;
    Row->~TAdoRow();
    if (slabPlace)
        ReleaseSlab(reinterpret_cast<TAdoRowPool::TSlab*>(reinterpret_cast<char*>(Row) - slabPlace));
    else
        ::operator delete(Row);
}

void TAdoRow::SetPlace(std::size_t Index, std::uint32_t Place)
{
    char* at = const_cast<char*>(Places()) + Index * FPlaceBytes;
    switch (FPlaceBytes) {
    case 1: *at = static_cast<char>(Place); break;
    case 2: {
        const auto narrow = static_cast<std::uint16_t>(Place);
        std::memcpy(at, &narrow, sizeof narrow);
        break;
    }
    default: std::memcpy(at, &Place, sizeof Place);
    }
}

std::uint32_t TAdoRow::Place(int Index) const
{
    const char* at = Places() + static_cast<std::size_t>(Index) * FPlaceBytes;
    switch (FPlaceBytes) {
    case 1: return static_cast<unsigned char>(*at);
    case 2: return Load<std::uint16_t>(at);
    default: return Load<std::uint32_t>(at);
    }
}

// Gathers the values of a row made from Variants, then makes its block. The
// gathering buffers are kept between rows, so only the block is allocated.
class TAdoRow::TBuilder {
public:
    static TBuilder& Start(std::size_t Count)
    {
        thread_local TBuilder builder;
        builder.FKinds.clear();
        builder.FPlaces.clear();
        builder.FData.clear();
        builder.FKinds.reserve(Count);
        builder.FPlaces.reserve(Count + 1);
        return builder;
    }

    void Add(TKind Kind, const void* Bytes, std::size_t Size)
    {
        FKinds.push_back(Kind);
        FPlaces.push_back(static_cast<std::uint32_t>(FData.size()));
        FData.append(static_cast<const char*>(Bytes), Size);
    }

    void AddInt(TKind Kind, Int64 Value)
    {
        char bytes[sizeof(Int64)];
        StoreInt(Kind, Value, bytes);
        Add(Kind, bytes, FixedSize(Kind));
    }

    TAdoRowRef Make()
    {
        FPlaces.push_back(static_cast<std::uint32_t>(FData.size()));
        TAdoRow* row = TAdoRow::Make(FKinds.size(), FData.size(), nullptr);
        if (!FKinds.empty())
            std::memcpy(row->MutableKinds(), FKinds.data(), FKinds.size());
        for (std::size_t i = 0; i < FPlaces.size(); ++i)
            row->SetPlace(i, FPlaces[i]);
        if (!FData.empty())
            std::memcpy(row->MutableData(), FData.data(), FData.size());
        return TAdoRowRef(row);
    }

private:
    std::vector<std::uint8_t> FKinds;
    std::vector<std::uint32_t> FPlaces;
    std::string FData;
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

Int64 TAdoRow::StoredInt(int Index) const
{
    const char* value = Data() + Place(Index);
    switch (Kinds()[Index]) {
    case kBoolean: return Load<std::uint8_t>(value);
    case kSmallint: return Load<std::int16_t>(value);
    case kWord: return Load<std::uint16_t>(value);
    case kInteger: return Load<std::int32_t>(value);
    default: return Load<Int64>(value);
    }
}

Word TAdoRow::VType(int Index) const
{
    const std::uint8_t kind = Kinds()[Index];
    return kind == kOther ? Value(Index).VType() : KindTypes[kind];
}

Int64 TAdoRow::Integral(int Index) const { return StoredInt(Index); }

double TAdoRow::Real(int Index) const { return Load<double>(Data() + Place(Index)); }

TAdoRowRef TAdoRow::Read(const TJetStatement& Statement, int Columns, TAdoRowPool* Pool)
{
    // The cells are taken once and measured, then the block is filled
    // straight from them: texts and byte strings as the engine holds them.
    thread_local std::vector<std::pair<TKind, TJetCell>> cells;
    const auto count = static_cast<std::size_t>(Columns);
    cells.resize(count);
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto& [kind, cell] = cells[i];
        cell = Statement.Cell(static_cast<int>(i));
        kind = cell.VType == varOleStr ? kUtf8 : KindOf(cell.VType);
        size += kind == kUtf8 || kind == kString ? cell.Bytes.size() : FixedSize(kind);
    }
    TAdoRow* row = Make(count, size, Pool);
    TAdoRowRef ref(row);
    std::uint8_t* kinds = row->MutableKinds();
    // Each field holds nothing until its value is in place, for Free.
    std::memset(kinds, kNull, count);
    char* data = row->MutableData();
    std::uint32_t place = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& [kind, cell] = cells[i];
        row->SetPlace(i, place);
        char* out = data + place;
        switch (kind) {
        case kEmpty:
        case kNull:
            break;
        case kUtf8:
        case kString:
            if (!cell.Bytes.empty())
                std::memcpy(out, cell.Bytes.data(), cell.Bytes.size());
            place += static_cast<std::uint32_t>(cell.Bytes.size());
            break;
        case kDouble:
        case kDate:
            std::memcpy(out, &cell.Double, sizeof cell.Double);
            place += sizeof cell.Double;
            break;
        case kOther: {
            // No cell has such a type today; kept whole should one come.
            const Variant* held = new Variant(Statement.Value(static_cast<int>(i)));
            std::memcpy(out, &held, sizeof held);
            place += sizeof held;
            break;
        }
        default:
            StoreInt(kind, cell.Int, out);
            place += static_cast<std::uint32_t>(FixedSize(kind));
        }
        kinds[i] = kind;
    }
    row->SetPlace(count, place);
    return ref;
}

TAdoRowRef TAdoRow::FromValues(const std::vector<Variant>& Values)
{
    TBuilder& builder = TBuilder::Start(Values.size());
    for (const Variant& value : Values) {
        const TKind kind = KindOf(value.VType());
        switch (kind) {
        case kEmpty:
        case kNull:
            builder.Add(kind, nullptr, 0);
            break;
        case kOleStr: {
            const WideString text = value.AsWideString();
            builder.Add(kind, text.data(), text.size() * sizeof(WideChar));
            break;
        }
        case kString: {
            const AnsiString bytes = value.AsAnsiString();
            builder.Add(kind, bytes.data(), bytes.size());
            break;
        }
        case kBoolean:
            builder.AddInt(kind, value.AsBoolean());
            break;
        case kCurrency:
            builder.AddInt(kind, value.AsCurrency().Raw());
            break;
        case kDouble:
        case kDate: {
            const double real = kind == kDate ? value.AsDateTime() : value.AsDouble();
            builder.Add(kind, &real, sizeof real);
            break;
        }
        case kOther: {
            const Variant* held = new Variant(value);
            builder.Add(kind, &held, sizeof held);
            break;
        }
        default:
            builder.AddInt(kind, value.AsInt64());
        }
    }
    return builder.Make();
}

WideString TAdoRow::Text(int Index) const
{
    const char* value = Data() + Place(Index);
    switch (Kinds()[Index]) {
    case kUtf8:
        return JetCellText(std::string_view(value, Length(Index)));
    case kOleStr: {
        WideString text(Length(Index) / sizeof(WideChar), u'\0');
        if (!text.empty())
            std::memcpy(text.data(), value, text.size() * sizeof(WideChar));
        return text;
    }
    default:
        return Value(Index).AsWideString();
    }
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
    case kUtf8: return JetCellTextVariant(std::string_view(Data() + Place(Index), Length(Index)));
    case kOleStr: return Variant(Text(Index));
    case kString: return Variant(std::string_view(Data() + Place(Index), Length(Index)));
    default: return *Load<const Variant*>(Data() + Place(Index));
    }
}

std::vector<Variant> TAdoRow::Values() const
{
    std::vector<Variant> values;
    values.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        values.push_back(Value(i));
    return values;
}
