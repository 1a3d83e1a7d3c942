/*
 * Finds a section by name in an ELF image, either held in memory or read piecemeal from a file.
 * Both ways wrap their data in a byte source that refuses ranges past the end, and share one
 * search over it. The search takes the field positions from a layout chosen by the image's class,
 * checks the section table against the file size, then compares names through the name table.
 */
#include "ElfSections.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

constexpr std::uint8_t kElfClass32 = 1;
constexpr std::uint8_t kElfClass64 = 2;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint32_t kSectionWithoutFileData = 8; // SHT_NOBITS

// Reads Count bytes at Offset into Out; false when they are not all there.
using TByteSource = std::function<bool(std::uint64_t Offset, size_t Count, std::uint8_t* Out)>;

// Puts the lowest byte first: 0x34 0x12 reads as 0x1234. The buffer limits bytes to 8, and value
// is left alone when the source fails.
bool ReadUnsigned(const TByteSource& source, std::uint64_t offset, unsigned bytes, std::uint64_t& value)
{
    std::uint8_t buffer[8];
    if (!source(offset, bytes, buffer))
        return false;
    value = 0;
    for (unsigned i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(buffer[i]) << (8 * i);
    return true;
}

// The layout of the two ELF classes: where the fields this reader needs lie.
struct TLayout {
    unsigned Word; // size of an address or offset
    std::uint64_t SectionTableOffsetAt, SectionEntrySizeAt, SectionCountAt, NamesIndexAt;
    std::uint64_t NameAt, TypeAt, OffsetAt, SizeAt; // within a section header
};

constexpr TLayout kLayout32{4, 0x20, 0x2E, 0x30, 0x32, 0x00, 0x04, 0x10, 0x14};
constexpr TLayout kLayout64{8, 0x28, 0x3A, 0x3C, 0x3E, 0x00, 0x04, 0x18, 0x20};

// Fields are 64 bits wide for both classes, so the checks after reading need no second version.
struct THeader {
    std::uint64_t Name = 0, Type = 0, Offset = 0, Size = 0;
};

bool ReadSectionHeader(const TByteSource& source, const TLayout& layout, std::uint64_t at, THeader& header)
{
    // Name and type take 4 bytes in both classes; only offset and size follow the class's word.
    return ReadUnsigned(source, at + layout.NameAt, 4, header.Name) &&
           ReadUnsigned(source, at + layout.TypeAt, 4, header.Type) &&
           ReadUnsigned(source, at + layout.OffsetAt, layout.Word, header.Offset) &&
           ReadUnsigned(source, at + layout.SizeAt, layout.Word, header.Size);
}

// Subtracts instead of adding, since offset plus size could wrap around. With a file of 100 bytes,
// offset 90 and size 20, only 10 bytes remain and the section is refused. A section without file
// data passes whatever its numbers say.
bool FitsIn(std::uint64_t fileSize, const THeader& header)
{
    return header.Type == kSectionWithoutFileData || (header.Offset <= fileSize && fileSize - header.Offset >= header.Size);
}

std::optional<TElfSection> FindSection(const TByteSource& source, std::uint64_t fileSize, std::string_view name)
{
    std::uint8_t ident[16];
    if (fileSize < 16 || !source(0, 16, ident) || ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' ||
        ident[3] != 'F' || ident[5] != kLittleEndian)
        return std::nullopt;
    const TLayout* layout = ident[4] == kElfClass64 ? &kLayout64 : ident[4] == kElfClass32 ? &kLayout32 : nullptr;
    if (!layout)
        return std::nullopt;
    std::uint64_t tableOffset = 0, entrySize = 0, count = 0, namesIndex = 0;
    if (!ReadUnsigned(source, layout->SectionTableOffsetAt, layout->Word, tableOffset) ||
        !ReadUnsigned(source, layout->SectionEntrySizeAt, 2, entrySize) ||
        !ReadUnsigned(source, layout->SectionCountAt, 2, count) ||
        !ReadUnsigned(source, layout->NamesIndexAt, 2, namesIndex))
        return std::nullopt;
    // An entry must reach past the last field read, 24 bytes for the 32-bit layout and 40 for the
    // 64-bit one, which also rules out a zero divisor. The division avoids a multiplication that
    // might overflow: 200 bytes after the table's start hold 3 entries of 64, so a count of 4 is
    // refused.
    if (entrySize < layout->SizeAt + layout->Word || namesIndex >= count || tableOffset > fileSize ||
        (fileSize - tableOffset) / entrySize < count)
        return std::nullopt;
    THeader names;
    // Names are read from this section, so it must have bytes in the file.
    if (!ReadSectionHeader(source, *layout, tableOffset + namesIndex * entrySize, names) ||
        names.Type == kSectionWithoutFileData || !FitsIn(fileSize, names))
        return std::nullopt;
    // The extra byte takes the terminator. Looking for ".tex" against ".text" finds a 't' there
    // instead of a null, so a mere prefix does not match.
    std::vector<std::uint8_t> wanted(name.size() + 1);
    for (std::uint64_t index = 0; index < count; ++index) {
        THeader header;
        if (!ReadSectionHeader(source, *layout, tableOffset + index * entrySize, header))
            return std::nullopt;
        // The name must lie inside the name table, its terminator included.
        if (header.Name >= names.Size || names.Size - header.Name < wanted.size() ||
            !source(names.Offset + header.Name, wanted.size(), wanted.data()) ||
            std::memcmp(wanted.data(), name.data(), name.size()) != 0 || wanted[name.size()] != 0)
            continue;
        // Only the section asked for is held to the file's size; a bad range in another one does
        // not end the search.
        if (!FitsIn(fileSize, header))
            return std::nullopt;
        if (header.Type == kSectionWithoutFileData)
            return TElfSection{0, 0};
        return TElfSection{header.Offset, header.Size};
    }
    return std::nullopt;
}

} // namespace

bool IsElfImage(std::span<const std::uint8_t> Image)
{
    return Image.size() >= 16 && Image[0] == 0x7F && Image[1] == 'E' && Image[2] == 'L' && Image[3] == 'F';
}

std::optional<TElfSection> FindElfSection(std::span<const std::uint8_t> Image, std::string_view Name)
{
    const TByteSource source = [&](std::uint64_t offset, size_t count, std::uint8_t* out) {
        // The offset is compared first, so the subtraction cannot wrap.
        if (offset > Image.size() || Image.size() - offset < count)
            return false;
        std::memcpy(out, Image.data() + offset, count);
        return true;
    };
    return FindSection(source, Image.size(), Name);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& Path)
{
    std::ifstream file(Path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration. An empty file gives an empty vector, not nothing.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::uint8_t>> ReadElfSectionOfFile(const std::string& Path, std::string_view Name)
{
    // Only the headers and the section are read: programs are large.
    std::ifstream file(Path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    // The file was opened at its end, so the position is its size.
    const auto end = file.tellg();
    if (end < 0)
        return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(end);
    const TByteSource source = [&](std::uint64_t offset, size_t count, std::uint8_t* out) {
        if (offset > fileSize || fileSize - offset < count)
            return false;
        // A short read leaves the stream failed, and seeking would then have no effect.
        file.clear();
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<size_t>(file.gcount()) == count;
    };
    const auto section = FindSection(source, fileSize, Name);
    if (!section)
        return std::nullopt;
    // The search has bounded Size by the file's size, so a damaged header cannot ask for a larger
    // buffer. A section without file data yields an empty vector, which differs from nothing.
    std::vector<std::uint8_t> bytes(static_cast<size_t>(section->Size));
    if (!bytes.empty() && !source(section->FileOffset, bytes.size(), bytes.data()))
        return std::nullopt;
    return bytes;
}
