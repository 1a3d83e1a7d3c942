/*
 * Rows take one of two ways into a packed block: Read measures a statement's cells and fills the
 * block straight from them, while FromValues gathers Variants in a builder and copies them over at
 * the end. Both get their memory from TAdoRow::Make, which cuts it from the pool's slab when it
 * can and otherwise allocates it. Value, ReadText and Values turn the packed bytes back into
 * Variants and texts. The last TAdoRowRef to let go calls Free, which also gives up the block's
 * share in its slab. A slab is released by whichever gives up its share last, the pool or a row,
 * so rows may outlive their pool.
 */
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

using TKind = TAdoRow::TKind;
using enum TAdoRow::TKind;

// Texts set by a caller map to kOleStr, never to kUtf8, which only CellKind gives. A type without
// a packed form becomes kOther and is kept whole as a Variant on the heap.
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
    // Kinds with a length of their own (texts, byte strings) and those without a value fall to 0.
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

// A number of a fixed-size kind into its bytes at Out.
void StoreInt(TKind kind, Int64 value, char* out)
{
    // The values are packed without padding, so an address may be odd for its type; memcpy is used
    // in place of a typed store. The type of the argument decides how many bytes are written, and
    // must agree with FixedSize.
    const auto store = [out](auto narrow) { std::memcpy(out, &narrow, sizeof narrow); };
    switch (kind) {
    case kBoolean: store(static_cast<std::uint8_t>(value != 0)); break;
    case kSmallint: store(static_cast<std::int16_t>(value)); break;
    case kWord: store(static_cast<std::uint16_t>(value)); break;
    case kInteger: store(static_cast<std::int32_t>(value)); break;
    default: store(value);
    }
}

// Slabs grow fourfold from here: 4 KB, 16 KB, 64 KB, 256 KB, 1 MB, then capped at 2 MB. The
// largest block that may share a slab is 256 KB.
constexpr std::size_t SmallestSlab = 4096;
// A huge page where the system has them.
constexpr std::size_t LargestSlab = std::size_t{2} << 20;
// Larger blocks are allocated on their own.
constexpr std::size_t LargestPooledBlock = LargestSlab / 8;

} // namespace

// ---- the pool ----

struct TAdoRowPool::TSlab {
    std::uint32_t Live; // blocks not yet freed, and one while the pool cuts from the slab
    // Counts every block ever cut from the slab and never goes down; Cut compares it with Live to
    // see how many rows were kept.
    std::uint32_t Blocks;
    // Also tells ReleaseSlab how the memory was obtained, since only slabs of exactly LargestSlab
    // are mapped.
    std::size_t Size;
};

namespace {

// Rounded up to 16 so that the first block starts aligned. As it is above zero, no block has place
// 0, which leaves 0 to mark a block allocated on its own.
constexpr std::size_t SlabHeader = (sizeof(TAdoRowPool::TSlab) + 15) & ~std::size_t{15};

// The largest slabs are mapped on their own, aligned to their size, so that
// the system can back each with one huge page: a large read then costs a few
// page faults instead of one per 4 KB.
void* MapLargestSlab()
{
    // Twice the size is asked for because mmap promises only page alignment: any 4 MB range holds
    // a whole 2 MB piece that starts on a 2 MB boundary.
    void* mapped = ::mmap(nullptr, 2 * LargestSlab, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds up to the next boundary. A mapping that starts 1 MB past one gives up 1 MB in front
    // and 1 MB behind; one already on a boundary gives up only the 2 MB behind. What stays is
    // exactly LargestSlab long, the length ReleaseSlab unmaps.
    const std::uintptr_t aligned = (start + LargestSlab - 1) & ~(LargestSlab - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::uintptr_t tail = start + 2 * LargestSlab - (aligned + LargestSlab); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + LargestSlab), tail);
    // Advice only: without huge pages the slab is plain memory.
    ::madvise(reinterpret_cast<void*>(aligned), LargestSlab, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

// Live starts at 1, the pool's own share, so the slab survives even when every row cut so far has
// been freed.
TAdoRowPool::TSlab* NewSlab(std::size_t size)
{
    void* memory = size == LargestSlab ? MapLargestSlab() : ::operator new(size);
    return new (memory) TAdoRowPool::TSlab{1, 0, size};
}

// Gives up one share, a row's or the pool's. The slab must not be touched afterwards by the
// caller, as this may have been the last one.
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

// With no slab left to judge by, the next Cut starts again at the smallest size, whatever size had
// been reached.
void TAdoRowPool::Restart()
{
    if (FSlab)
        ReleaseSlab(FSlab);
    FSlab = nullptr;
    FUsed = 0;
}

void* TAdoRowPool::Cut(std::size_t Size, std::uint32_t& SlabPlace)
{
    // Refused before the current slab is looked at, so a single huge row does not end a slab that
    // still has room for the following ones.
    if (Size > LargestPooledBlock)
        return nullptr;
    // What is left at the end of a full slab is not used again; blocks are cut only forward, and
    // freed ones leave no reusable gap.
    if (!FSlab || FUsed + Size > FSlab->Size) {
        std::size_t size = SmallestSlab;
        if (FSlab) {
            // Mostly kept: the reader holds on to its rows, and will read more.
            if (FSlab->Live - 1 > FSlab->Blocks / 2)
                size = std::min(FSlab->Size * 4, LargestSlab);
            // The size had to be chosen first: this call may free the slab whose counts were just
            // read.
            ReleaseSlab(FSlab);
            FSlab = nullptr;
        }
        // Only a block that does not fit beside the header gets here. A block of 5000 bytes raises
        // 4096 to 16384. With blocks capped at 256 KB the loop stops at 1 MB at the latest, so it
        // never passes LargestSlab.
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
    // FCount has 16 bits, so 65535 fields are the most a row can record.
    if (Count > std::numeric_limits<std::uint16_t>::max())
        throw std::length_error("too many fields in a row");
    // The widest place to store is the end of the last value, which equals DataSize. So 255 bytes
    // of data still fit one-byte places, and 256 need two.
    const std::uint8_t placeBytes = DataSize <= 0xFF ? 1 : DataSize <= 0xFFFF ? 2 : 4;
    // Header, one kind per field, one place more than there are fields, then the data, the order
    // in which Kinds, Places and Data find them.
    const std::size_t size = sizeof(TAdoRow) + Count + (Count + 1) * placeBytes + DataSize;
    std::uint32_t slabPlace = 0;
    void* memory = nullptr;
    // Rounded up so that the next block cut from the slab is aligned for its TAdoRow header too.
    if (Pool)
        memory = Pool->Cut((size + alignof(TAdoRow) - 1) & ~(alignof(TAdoRow) - 1), slabPlace);
    if (!memory)
        memory = ::operator new(size);
    // The new row already counts one reference, which the TAdoRowRef made from it takes over
    // without adding another. Kinds and places are still unset here; the caller must fill them
    // before Free can run.
    TAdoRow* row = new (memory) TAdoRow;
    row->FSlabPlace = slabPlace;
    row->FCount = static_cast<std::uint16_t>(Count);
    row->FPlaceBytes = placeBytes;
    return row;
}

// Needs valid kinds for all fields, but reads places only of kOther ones, whose Variants the row
// owns.
void TAdoRow::Free(TAdoRow* Row)
{
    for (int i = 0; i < Row->Count(); ++i)
        if (Row->Kinds()[i] == kOther)
            delete Load<const Variant*>(Row->Data() + Row->Place(i));
    // Read before the destructor ends the row's life; the slab's start is found by stepping back
    // this far from the block.
    const std::uint32_t slabPlace = Row->FSlabPlace;
    Row->~TAdoRow();
    if (slabPlace)
        ReleaseSlab(reinterpret_cast<TAdoRowPool::TSlab*>(reinterpret_cast<char*>(Row) - slabPlace));
    else
        ::operator delete(Row);
}

namespace {

// TPlace must be the width Make chose for the row, or readers would step through the places
// wrongly.
template <typename TPlace> void WritePlaces(char* out, const std::vector<std::uint32_t>& places)
{
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto place = static_cast<TPlace>(places[i]);
        std::memcpy(out + i * sizeof place, &place, sizeof place);
    }
}

} // namespace

// Gathers a row's kinds, places and values, then makes its block. The
// gathering buffers are kept between rows, so only the block is allocated,
// and the values are copied once more, all at once.
class TAdoRow::TBuilder {
public:
    static TBuilder& Start(std::size_t Count)
    {
        // One builder per thread, so a row must be finished with Make before the next Start. FData
        // keeps its old size and bytes; FSize alone says how much of it belongs to this row.
        thread_local TBuilder builder;
        builder.FKinds.clear();
        builder.FPlaces.clear();
        builder.FSize = 0;
        builder.FKinds.reserve(Count);
        builder.FPlaces.reserve(Count + 1);
        return builder;
    }

    void Add(TKind Kind, const void* Bytes, std::size_t Size)
    {
        // The place is noted before the value is added. A field without bytes shares its place
        // with the next one, which makes its Length 0.
        FKinds.push_back(Kind);
        FPlaces.push_back(static_cast<std::uint32_t>(FSize));
        if (Size == 0)
            return;
        // At least doubles, so that a row of many values does not reallocate at each one: with 8
        // bytes held, 6 used and 5 to add, it grows to 16.
        if (FSize + Size > FData.size())
            FData.resize(std::max(2 * FData.size(), FSize + Size));
        std::memcpy(FData.data() + FSize, Bytes, Size);
        FSize += Size;
    }

    void AddInt(TKind Kind, Int64 Value)
    {
        char bytes[sizeof(Int64)];
        StoreInt(Kind, Value, bytes);
        Add(Kind, bytes, FixedSize(Kind));
    }

    void AddHeld(const Variant& Value)
    {
        // Only the pointer goes into the row's data; the Variant belongs to the finished row, and
        // Free deletes it.
        const Variant* held = new Variant(Value);
        Add(kOther, &held, sizeof held);
    }

    TAdoRowRef Make(TAdoRowPool* Pool)
    {
        // The closing place gives the last field its end. An Integer, a Null and the text "ab" in
        // UTF-16 give the places 0, 4, 4, 8.
        FPlaces.push_back(static_cast<std::uint32_t>(FSize));
        TAdoRow* row = TAdoRow::Make(FKinds.size(), FSize, Pool);
        if (!FKinds.empty())
            std::memcpy(row->MutableKinds(), FKinds.data(), FKinds.size());
        char* places = const_cast<char*>(row->Places());
        switch (row->FPlaceBytes) {
        case 1: WritePlaces<std::uint8_t>(places, FPlaces); break;
        case 2: WritePlaces<std::uint16_t>(places, FPlaces); break;
        default: WritePlaces<std::uint32_t>(places, FPlaces);
        }
        if (FSize)
            std::memcpy(row->MutableData(), FData.data(), FSize);
        return TAdoRowRef(row);
    }

private:
    std::vector<std::uint8_t> FKinds;
    std::vector<std::uint32_t> FPlaces;
    std::vector<char> FData;
    std::size_t FSize = 0;
};

TAdoRowRef::TAdoRowRef(const TAdoRowRef& Other) : FRow(Other.FRow)
{
    if (FRow)
        ++FRow->FRefs;
}

// Other is already a copy or a moved reference, so the swap takes over its share, and the row held
// before is let go when Other is destroyed. Assigning a reference to itself leaves the count
// unchanged.
TAdoRowRef& TAdoRowRef::operator=(TAdoRowRef Other) noexcept
{
    std::swap(FRow, Other.FRow);
    return *this;
}

TAdoRowRef::~TAdoRowRef()
{
    // A moved-from reference holds nullptr and gives up nothing.
    if (FRow && --FRow->FRefs == 0)
        TAdoRow::Free(FRow);
}


namespace {

// A cell's kind and the bytes its value takes in a row.
std::pair<TKind, std::size_t> CellKind(const TJetCell& cell)
{
    // These sizes are summed to size the block, so they must match what FillFromCells writes for
    // the same kind.
    switch (cell.VType) {
    case varNull: return {kNull, 0};
    case varOleStr: return {kUtf8, cell.Bytes.size()};
    case varString: return {kString, cell.Bytes.size()};
    case varDouble: return {kDouble, sizeof(double)};
    case varDate: return {kDate, sizeof(double)};
    case varBoolean: return {kBoolean, 1};
    case varInteger: return {kInteger, sizeof(std::int32_t)};
    case varInt64: return {kInt64, sizeof(Int64)};
    case varCurrency: return {kCurrency, sizeof(Int64)};
    default: return {kOther, sizeof(Variant*)}; // no cell has another type today
    }
}

// Writes the cells' places and values into a block whose places are
// TPlace; each cell's kind is set once its value is in place.
template <typename TPlace>
void FillFromCells(const TJetCell* cells, const TKind* cellKinds, std::size_t count, std::uint8_t* kinds, char* places,
                   char* data, const TJetStatement& statement)
{
    // Cannot overflow: Make picked TPlace from the sum of the same sizes, and that sum is the
    // highest value reached.
    TPlace place = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const TJetCell& cell = cells[i];
        const TKind kind = cellKinds[i];
        std::memcpy(places + i * sizeof place, &place, sizeof place);
        char* out = data + place;
        std::size_t size = 0;
        switch (kind) {
        case kUtf8:
        case kString:
            size = cell.Bytes.size();
            if (size)
                std::memcpy(out, cell.Bytes.data(), size);
            break;
        case kDouble:
        case kDate:
            size = sizeof cell.Double;
            std::memcpy(out, &cell.Double, size);
            break;
        case kBoolean:
            size = 1;
            *out = static_cast<char>(cell.Int != 0);
            break;
        case kInteger: {
            const auto narrow = static_cast<std::int32_t>(cell.Int);
            size = sizeof narrow;
            std::memcpy(out, &narrow, size);
            break;
        }
        case kInt64:
        case kCurrency:
            size = sizeof cell.Int;
            std::memcpy(out, &cell.Int, size);
            break;
        case kOther: {
            // May throw. The field's kind is still kNull then, so Free deletes only the Variants
            // already in place.
            const Variant* held = new Variant(statement.Value(static_cast<int>(i)));
            size = sizeof held;
            std::memcpy(out, &held, size);
            break;
        }
        default:
            break;
        }
        place = static_cast<TPlace>(place + size);
        kinds[i] = kind;
    }
    // The end of the last value, needed for its Length.
    std::memcpy(places + count * sizeof place, &place, sizeof place);
}

} // namespace

TAdoRowRef TAdoRow::Read(const TJetStatement& Statement, int Columns, TAdoRowPool* Pool)
{
    // The cells are taken at once and measured, then the block is filled
    // straight from them: texts and byte strings as the engine holds them.
    thread_local std::vector<TJetCell> cells;
    // Kept between calls for its storage; each kind is worked out once, for measuring, and used
    // again for filling.
    thread_local std::vector<TKind> cellKinds;
    const auto count = static_cast<std::size_t>(Columns);
    cells.resize(count);
    cellKinds.resize(count);
    Statement.Cells(cells.data(), Columns);
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto [kind, bytes] = CellKind(cells[i]);
        cellKinds[i] = kind;
        size += bytes;
    }
    TAdoRow* row = Make(count, size, Pool);
    // Owns the row before anything is filled in, so an exception on the way frees the block and
    // gives back its slab share.
    TAdoRowRef ref(row);
    std::uint8_t* kinds = row->MutableKinds();
    // Each field holds nothing until its value is in place, for Free.
    std::memset(kinds, kNull, count);
    char* places = const_cast<char*>(row->Places());
    char* data = row->MutableData();
    switch (row->FPlaceBytes) {
    case 1: FillFromCells<std::uint8_t>(cells.data(), cellKinds.data(), count, kinds, places, data, Statement); break;
    case 2: FillFromCells<std::uint16_t>(cells.data(), cellKinds.data(), count, kinds, places, data, Statement); break;
    default: FillFromCells<std::uint32_t>(cells.data(), cellKinds.data(), count, kinds, places, data, Statement);
    }
    return ref;
}

// The block is always allocated on its own, never in a pool, so a row a caller sets does not hold
// a slab alive.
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
            // Kept as the scaled integer, so no rounding occurs: 12.5 is stored as 125000.
            builder.AddInt(kind, value.AsCurrency().Raw());
            break;
        case kDouble:
        case kDate: {
            const double real = kind == kDate ? value.AsDateTime() : value.AsDouble();
            builder.Add(kind, &real, sizeof real);
            break;
        }
        case kOther:
            builder.AddHeld(value);
            break;
        default:
            // Smallint, Word, Integer and Int64 arrive here; AddInt narrows each to the width of
            // its kind.
            builder.AddInt(kind, value.AsInt64());
        }
    }
    return builder.Make(nullptr);
}

// The two text kinds are handled here without a Variant in between. Value in turn calls Text for
// kOleStr, so that case must stay here, or the two would call each other without end.
void TAdoRow::ReadText(int Index, WideString& Text) const
{
    const char* value = Data() + Place(Index);
    switch (Kinds()[Index]) {
    case kUtf8:
        AssignJetCellText(Text, std::string_view(value, Length(Index)));
        return;
    case kOleStr:
        // Length counts bytes, while Text is sized in UTF-16 units.
        Text.resize(Length(Index) / sizeof(WideChar));
        if (!Text.empty())
            std::memcpy(Text.data(), value, Text.size() * sizeof(WideChar));
        return;
    default:
        Text = Value(Index).AsWideString();
    }
}

// Gives each kind back as the type VType reports for it, hence the casts of the small integers;
// kUtf8 and kOleStr both come out as varOleStr.
Variant TAdoRow::Value(int Index) const
{
    switch (Kinds()[Index]) {
    case kEmpty: return Variant();
    case kNull: return Null();
    case kSmallint: return Variant(static_cast<std::int16_t>(Integral(Index)));
    case kWord: return Variant(static_cast<Word>(Integral(Index)));
    case kInteger: return Variant(static_cast<Integer>(Integral(Index)));
    case kInt64: return Variant(Integral(Index));
    case kBoolean: return Variant(Integral(Index) != 0);
    case kCurrency: return Variant(Currency::FromRaw(Integral(Index)));
    case kDouble: return Variant(Real(Index));
    case kDate: return Variant::FromDateTime(Real(Index));
    case kUtf8: return JetCellTextVariant(std::string_view(Data() + Place(Index), Length(Index)));
    case kOleStr: return Variant(Text(Index));
    case kString: return Variant(std::string_view(Data() + Place(Index), Length(Index)));
    // Returns a copy; the row keeps its own Variant until Free.
    default: return *Load<const Variant*>(Data() + Place(Index));
    }
}

// Widens every kUtf8 text of the row, so for a few fields Value or ReadText costs less.
std::vector<Variant> TAdoRow::Values() const
{
    std::vector<Variant> values;
    values.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i)
        values.push_back(Value(i));
    return values;
}
