/*
 * Reads, writes and updates resource containers, and reads the resources that ELF programs carry
 * in their sections. TImageReader does the bounds-checked parsing for both formats, and ReadEntry
 * and PutEntry share one record layout, so a change to one needs the same change in the other.
 * ReadResourceFile chooses the format by the file's header, and LoadResourceModuleFile registers
 * the result as a module. An update gathers its changes in memory between BeginUpdateResourceW and
 * EndUpdateResourceW, and reaches the disk only through WriteWholeFileAtomically, whose errno the
 * callers turn into the last error.
 */
#include "ResourceFiles.h"

#include "ElfSections.h"
#include "UnicodeText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The key is type and name without the language, so a pair has one entry and storing it in another
// language replaces the first. The map's order is also the order in which the resources are
// written.
struct TResourceUpdate {
    std::string Path;
    std::map<std::pair<TResourceId, TResourceId>, TResourceEntry> Entries;
};

namespace {

constexpr Byte kMagic[8] = {'O', 'R', 'V', 'R', 'S', 'R', 'C', 1};

// Reads the container's numbers and texts, refusing anything past the end.
class TImageReader {
public:
    // The reader keeps a view, not a copy, so the image has to outlive it and every span that
    // Bytes hands out.
    explicit TImageReader(std::span<const Byte> image) : FImage(image) {}

    bool AtEnd() const { return FOffset == FImage.size(); }
    size_t Remaining() const { return FImage.size() - FOffset; }
    // Call only when AtEnd is false; neither Peek nor Skip checks the bounds.
    Byte Peek() const { return FImage[FOffset]; }
    void Skip() { ++FOffset; }

    // Comparing with what remains, instead of adding count to the offset, cannot overflow however
    // large a stored size is. On failure the offset stays where it was.
    bool Bytes(size_t count, std::span<const Byte>& out)
    {
        if (Remaining() < count)
            return false;
        out = FImage.subspan(FOffset, count);
        FOffset += count;
        return true;
    }
    // Builds the value from its lowest byte up, independent of the host's byte order: BE 0F read
    // as a Word gives 0x0FBE, which is 4030.
    template <class T> bool Number(T& value)
    {
        std::span<const Byte> bytes;
        if (!Bytes(sizeof(T), bytes))
            return false;
        value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value = static_cast<T>(value | (static_cast<T>(bytes[i]) << (8 * i)));
        return true;
    }
    // A length of 0 announces an integer, so a stored name has at least one unit. The result
    // counts only when this returns true, since a refused name may already have been put into id.
    bool Id(std::optional<TResourceId>& id)
    {
        Word length = 0;
        if (!Number(length))
            return false;
        if (length == 0) {
            Word value = 0;
            if (!Number(value))
                return false;
            id.emplace(value);
            return true;
        }
        WideString name(length, u'\0');
        for (auto& unit : name)
            if (!Number(unit))
                return false;
        id.emplace(WideStringView(name));
        // A stored name is upper case already; one that is not, or that
        // reads as a number, is not what a writer of this format stores.
        return !id->IsInteger() && id->Name() == name;
    }

private:
    std::span<const Byte> FImage;
    size_t FOffset = 0;
};

template <class T> void PutNumber(std::vector<Byte>& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<Byte>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

// The integer 7 becomes 00 00 07 00, and the name "AB" becomes 02 00 41 00 42 00.
void PutId(std::vector<Byte>& out, const TResourceId& id)
{
    if (id.IsInteger()) {
        PutNumber<Word>(out, 0);
        PutNumber<Word>(out, id.Id());
        return;
    }
    PutNumber<Word>(out, static_cast<Word>(id.Name().size()));
    for (const WideChar unit : id.Name())
        PutNumber<Word>(out, unit);
}

void PutEntry(std::vector<Byte>& out, const TResourceEntry& entry)
{
    PutId(out, entry.Type);
    PutId(out, entry.Name);
    PutNumber<Word>(out, entry.Language);
    PutNumber<Cardinal>(out, static_cast<Cardinal>(entry.Data.size()));
    out.insert(out.end(), entry.Data.begin(), entry.Data.end());
}

// The reads run in file order and stop at the first failure, so size is known before the data is
// taken. The data is copied into the entry, which therefore does not depend on the image.
std::optional<TResourceEntry> ReadEntry(TImageReader& reader)
{
    std::optional<TResourceId> type, name;
    Word language = 0;
    Cardinal size = 0;
    std::span<const Byte> data;
    if (!reader.Id(type) || !reader.Id(name) || !reader.Number(language) || !reader.Number(size) ||
        !reader.Bytes(size, data))
        return std::nullopt;
    return TResourceEntry{std::move(*type), std::move(*name), language, {data.begin(), data.end()}};
}

std::string NativePath(WideStringView FileName)
{
    return Utf16ToUtf8(FileName);
}

// The whole file, or nothing with the last error set.
std::optional<std::vector<Byte>> ReadFileSettingError(const std::string& path)
{
    // access is asked only after a failed read, to obtain an errno for the reason. A path that
    // passes it and still could not be read, reports ERROR_GEN_FAILURE.
    auto image = ReadWholeFile(path);
    if (!image)
        SetLastError(access(path.c_str(), R_OK) != 0 ? WinErrorFromErrno(errno) : ERROR_GEN_FAILURE);
    return image;
}

// Compares the files themselves, not the spelling of their paths, so a link to the running program
// counts too. With the error argument a path that does not exist gives false instead of an
// exception.
bool IsRunningProgram(const std::string& path)
{
    std::error_code error;
    return std::filesystem::equivalent(path, "/proc/self/exe", error);
}

// The resources of a program's file image: its records and its build identifier.
std::optional<std::vector<TResourceEntry>> ProgramResources(std::span<const Byte> image)
{
    // A missing section is no failure: a program with neither section yields an empty list, and
    // only malformed records yield nothing.
    std::vector<TResourceEntry> entries;
    if (const auto section = FindElfSection(image, ProgramResourceSection)) {
        auto records = ParseProgramResourceSection(image.subspan(section->FileOffset, section->Size));
        if (!records)
            return std::nullopt;
        entries = std::move(*records);
    }
    if (const auto section = FindElfSection(image, BuildIdSection)) {
        const auto bytes = image.subspan(section->FileOffset, section->Size);
        const TResourceId name(WideStringView(Utf8ToUtf16(BuildIdSection)));
        // The section is the authority for the build identifier, so a record of the same type and
        // name gives way to it and the list holds just one.
        std::erase_if(entries, [&](const TResourceEntry& entry) {
            return entry.Type == TResourceId(RT_RCDATA) && entry.Name == name;
        });
        entries.push_back({TResourceId(RT_RCDATA), name, 0, {bytes.begin(), bytes.end()}});
    }
    return entries;
}

bool WriteWholeFileAtomically(const std::string& path, const std::vector<Byte>& bytes)
{
    // The temporary file lies in the target's folder because rename can replace a file only within
    // one file system.
    const std::string temporary = path + ".tmp-XXXXXX";
    // mkstemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    // mkstemp creates a file that only its owner can access. Replacing a file must not change its
    // permissions, so they are carried over; a new file gets 0644.
    struct stat existing {};
    const mode_t mode = stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    bool written = fchmod(fd, mode) == 0;
    size_t offset = 0;
    // write may accept only part of the bytes or be interrupted by a signal, so the loop goes on
    // from the offset reached.
    while (written && offset < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + offset, bytes.size() - offset);
        if (count < 0 && errno == EINTR)
            continue;
        written = count > 0;
        if (written)
            offset += static_cast<size_t>(count);
    }
    // The bytes have to be on disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    written = written && fsync(fd) == 0;
    // close may change errno, so the reason for a failed write is kept first.
    const int savedErrno = errno;
    close(fd);
    if (!written || rename(name.data(), path.c_str()) != 0) {
        // If everything was written, the rename failed and errno is its own; otherwise the saved
        // one applies. It is set again after unlink, which may change it, because callers read it.
        const int failure = written ? errno : savedErrno;
        unlink(name.data());
        errno = failure;
        return false;
    }
    return true;
}

} // namespace

// This is 12 bytes long: the 8 of the mark and a count of zero in 4.
std::vector<Byte> EmptyResourceModuleImage()
{
    return BuildResourceModuleImage({});
}

bool CreateEmptyResourceModuleFile(const WideChar* FileName)
{
    if (!FileName || !*FileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!WriteWholeFileAtomically(NativePath(FileName), EmptyResourceModuleImage())) {
        SetLastError(WinErrorFromErrno(errno));
        return false;
    }
    return true;
}

std::optional<std::vector<TResourceEntry>> ParseResourceModuleImage(std::span<const Byte> Image)
{
    TImageReader reader(Image);
    std::span<const Byte> magic;
    Cardinal count = 0;
    if (!reader.Bytes(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0 ||
        !reader.Number(count))
        return std::nullopt;
    std::vector<TResourceEntry> entries;
    // Every resource takes at least 14 bytes, so a forged count cannot make
    // the reader reserve more than the file could hold.
    if (count > reader.Remaining() / 14)
        return std::nullopt;
    // The 14 bytes are 4 for each of the two identifiers, 2 for the language and 4 for the size,
    // with no data. With 30 bytes remaining a count of 2 passes and 3 is refused.
    entries.reserve(count);
    for (Cardinal index = 0; index < count; ++index) {
        auto entry = ReadEntry(reader);
        if (!entry)
            return std::nullopt;
        entries.push_back(std::move(*entry));
    }
    if (!reader.AtEnd())
        return std::nullopt;
    return entries;
}

// Zero bytes are skipped only between records; those inside a record's data are consumed by its
// size. An empty or all-zero section gives an empty list.
std::optional<std::vector<TResourceEntry>> ParseProgramResourceSection(std::span<const Byte> Section)
{
    TImageReader reader(Section);
    std::vector<TResourceEntry> entries;
    for (;;) {
        // Alignment padding the linker put between two records.
        while (!reader.AtEnd() && reader.Peek() == 0)
            reader.Skip();
        if (reader.AtEnd())
            return entries;
        std::span<const Byte> mark;
        if (!reader.Bytes(sizeof ProgramResourceRecordMark, mark) ||
            std::memcmp(mark.data(), ProgramResourceRecordMark, sizeof ProgramResourceRecordMark) != 0)
            return std::nullopt;
        auto entry = ReadEntry(reader);
        if (!entry)
            return std::nullopt;
        entries.push_back(std::move(*entry));
    }
}

std::vector<Byte> BuildProgramResourceRecord(const TResourceEntry& Entry)
{
    std::vector<Byte> out(std::begin(ProgramResourceRecordMark), std::end(ProgramResourceRecordMark));
    PutEntry(out, Entry);
    return out;
}

// The first bytes of the file are an ELF header's.
bool IsElfFile(const std::string& path)
{
    // A file shorter than 16 bytes, or one that cannot be opened, falls short of the count and is
    // taken as no ELF file.
    std::ifstream file(path, std::ios::binary);
    std::uint8_t head[16] = {};
    file.read(reinterpret_cast<char*>(head), sizeof head);
    return file.gcount() == sizeof head && IsElfImage(std::span<const std::uint8_t>(head, sizeof head));
}

// ProgramResources of a program's file, reading only its headers and the two
// sections: programs are large.
std::optional<std::vector<TResourceEntry>> ProgramFileResources(const std::string& path)
{
    std::vector<TResourceEntry> entries;
    if (const auto section = ReadElfSectionOfFile(path, ProgramResourceSection)) {
        auto records = ParseProgramResourceSection(*section);
        if (!records)
            return std::nullopt;
        entries = std::move(*records);
    }
    if (const auto bytes = ReadElfSectionOfFile(path, BuildIdSection)) {
        const TResourceId name(WideStringView(Utf8ToUtf16(BuildIdSection)));
        // Keeps the same rule as ProgramResources, so both ways of reading a program agree on its
        // build identifier.
        std::erase_if(entries, [&](const TResourceEntry& entry) {
            return entry.Type == TResourceId(RT_RCDATA) && entry.Name == name;
        });
        entries.push_back({TResourceId(RT_RCDATA), name, 0, *bytes});
    }
    return entries;
}

std::optional<std::vector<TResourceEntry>> ReadResourceFile(WideStringView FileName)
{
    const std::string path = NativePath(FileName);
    // Only a readable file takes this shortcut. An unreadable one goes on to ReadFileSettingError,
    // which sets the last error.
    if (access(path.c_str(), R_OK) == 0 && IsElfFile(path)) {
        auto entries = ProgramFileResources(path);
        if (!entries)
            SetLastError(ERROR_BAD_FORMAT);
        return entries;
    }
    const auto image = ReadFileSettingError(path);
    if (!image)
        return std::nullopt;
    auto entries = IsElfImage(*image) ? ProgramResources(*image) : ParseResourceModuleImage(*image);
    if (!entries)
        SetLastError(ERROR_BAD_FORMAT);
    return entries;
}

std::vector<Byte> BuildResourceModuleImage(const std::vector<TResourceEntry>& Entries)
{
    std::vector<Byte> out(std::begin(kMagic), std::end(kMagic));
    PutNumber<Cardinal>(out, static_cast<Cardinal>(Entries.size()));
    for (const auto& entry : Entries)
        PutEntry(out, entry);
    return out;
}

// The running program is answered without reading its file. For other files the module is created
// only after all entries were read, so a refused file leaves no partly filled module behind.
HMODULE LoadResourceModuleFile(WideStringView FileName)
{
    const std::string path = NativePath(FileName);
    if (IsRunningProgram(path))
        return HInstance;
    const auto entries = ReadResourceFile(FileName);
    if (!entries)
        return nullptr;
    const HMODULE module = CreateResourceModule(Utf8ToUtf16(std::filesystem::absolute(path).lexically_normal().string()));
    for (const auto& entry : *entries)
        RegisterResourceCopy(module, entry.Type, entry.Name, entry.Data);
    return module;
}

// The file is parsed even if its resources are to be dropped, because only a container may be
// updated. The caller owns the returned update until EndUpdateResourceW; the file is not held open
// in between.
HUPDATE BeginUpdateResourceW(const WideChar* FileName, bool DeleteExistingResources)
{
    if (!FileName || !*FileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string path = NativePath(FileName);
    const auto image = ReadFileSettingError(path);
    if (!image)
        return nullptr;
    // A program's file is never rewritten as a container.
    auto entries = ParseResourceModuleImage(*image);
    if (!entries) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    auto update = new TResourceUpdate{path, {}};
    // If the file holds the same type and name twice, the later entry wins.
    if (!DeleteExistingResources)
        for (auto& entry : *entries)
            update->Entries.insert_or_assign({entry.Type, entry.Name}, std::move(entry));
    return update;
}

// Null Data with Size 0 deletes, and succeeds even if there is nothing to delete. Non-null Data
// with Size 0 stores an empty resource instead. The bytes are copied, so the caller's buffer is
// free after the call.
bool UpdateResourceW(HUPDATE Update, TResourceId Type, TResourceId Name, Word Language, const void* Data, DWORD Size)
{
    if (!Update || (!Data && Size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The key takes copies of Type and Name, which are moved into the entry further down.
    const std::pair key{Type, Name};
    if (!Data) {
        Update->Entries.erase(key);
        return true;
    }
    const auto* bytes = static_cast<const Byte*>(Data);
    Update->Entries.insert_or_assign(key, TResourceEntry{std::move(Type), std::move(Name), Language, {bytes, bytes + Size}});
    return true;
}

bool EndUpdateResourceW(HUPDATE Update, bool Discard)
{
    if (!Update) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Ownership is taken before anything else can return, so the update is freed on a discard and
    // on a failed write alike. The handle must not be used again, and a failed write cannot be
    // retried with it.
    std::unique_ptr<TResourceUpdate> owned(Update);
    if (Discard)
        return true;
    std::vector<TResourceEntry> entries;
    entries.reserve(owned->Entries.size());
    for (auto& [key, entry] : owned->Entries)
        entries.push_back(std::move(entry));
    if (!WriteWholeFileAtomically(owned->Path, BuildResourceModuleImage(entries))) {
        SetLastError(WinErrorFromErrno(errno));
        return false;
    }
    return true;
}
