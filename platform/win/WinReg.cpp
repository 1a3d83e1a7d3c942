// The registry file store. See WinReg.h for the invariants kept here.
//
// File format (UTF-8 text, one item a line):
//   Orv registry 1
//   [Software\Orv\OrvZel]        a key, by its path below the root
//   Top=4:2a000000               a value: name, type, data bytes in hexadecimal
// Names are percent-encoded where they hold a control character or one of
// "%[]=\"; every key is written, also one without values, so empty keys persist.
#include "WinReg.h"

#include "UnicodeText.h"
#include "WinNls.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- names -----------------------------------------------------------------

// Names compare in upper case, unit by unit, as the system's own case mapping has it.
WideString FoldName(WideStringView name)
{
    // The mapping replaces unit for unit and never changes the length, so the copy can be folded
    // in place.
    WideString folded(name);
    CharUpperBuffW(folded.data(), static_cast<DWORD>(folded.size()));
    return folded;
}

// A null name is treated as the empty name, which stands for a key's unnamed value or, as a path,
// for the key itself.
WideStringView NameOf(const WideChar* name)
{
    return name ? WideStringView(name) : WideStringView();
}

// Splits at backslashes and drops empty parts, so "\A\\B\" gives A and B, and an empty path gives
// no parts. The loop runs while start <= size; after the last part start becomes size + 1, which
// ends it.
std::vector<WideString> SplitPath(WideStringView path)
{
    std::vector<WideString> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == WideStringView::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// ---- the tree ----------------------------------------------------------------

// Every name keeps its spelling and, for comparing, its folded form.
struct TRegValue {
    WideString Name;
    // Must be FoldName(Name), since lookups compare only this form.
    WideString Folded;
    DWORD Type = REG_NONE;
    std::vector<Byte> Data;
};

// A node owns its subtree. Subkeys are held by pointer, so a TRegKey* stays valid when siblings
// are inserted; values sit directly in the vector, so a pointer to one is good only until values
// are added or erased.
struct TRegKey {
    WideString Name;
    WideString Folded;
    std::vector<TRegValue> Values;
    std::vector<std::unique_ptr<TRegKey>> Subkeys; // in folded-name order

    TRegKey* FindSubkey(WideStringView name)
    {
        WideString folded = FoldName(name);
        for (auto& key : Subkeys)
            if (key->Folded == folded)
                return key.get();
        return nullptr;
    }

    // Inserts before the first subkey with a greater folded name, which keeps the order that
    // RegEnumKeyExW shows. It does not look for duplicates: callers must have had a null from
    // FindSubkey first.
    TRegKey* AddSubkey(WideStringView name)
    {
        auto key = std::make_unique<TRegKey>();
        key->Name = WideString(name);
        key->Folded = FoldName(name);
        auto at = std::find_if(Subkeys.begin(), Subkeys.end(),
                               [&](const auto& other) { return other->Folded > key->Folded; });
        return Subkeys.insert(at, std::move(key))->get();
    }

    // Returns an iterator rather than a pointer because RegDeleteValueW needs one to erase.
    std::vector<TRegValue>::iterator FindValueAt(WideStringView name)
    {
        WideString folded = FoldName(name);
        return std::find_if(Values.begin(), Values.end(),
                            [&](const TRegValue& value) { return value.Folded == folded; });
    }

    TRegValue* FindValue(WideStringView name)
    {
        auto found = FindValueAt(name);
        return found == Values.end() ? nullptr : &*found;
    }

    // Appends, so values keep the order in which they were first set. As with AddSubkey, the
    // caller must first check that the name is not there.
    TRegValue& AddValue(WideStringView name)
    {
        Values.push_back(TRegValue{WideString(name), FoldName(name), REG_NONE, {}});
        return Values.back();
    }
};

// An empty path yields the root itself; null means that some part of the path does not exist.
TRegKey* FindPath(TRegKey& root, const std::vector<WideString>& path)
{
    TRegKey* key = &root;
    for (const WideString& part : path) {
        key = key->FindSubkey(part);
        if (!key)
            return nullptr;
    }
    return key;
}

// ---- the file ----------------------------------------------------------------

constexpr std::string_view kHeader = "Orv registry 1";

std::string EncodeName(WideStringView name)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    // Works on UTF-8 bytes, so bytes from 0x80 up pass through unchanged and only single ASCII
    // characters are escaped: "a=b" becomes "a%3db".
    for (unsigned char c : Utf16ToUtf8(name)) {
        if (c < 0x20 || c == 0x7F || c == '%' || c == '[' || c == ']' || c == '=' || c == '\\') {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Takes both cases, although the writer emits lower case only; -1 marks a character that is not a
// hexadecimal digit.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<WideString> DecodeName(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // An escape needs two more characters after the percent sign; a cut-off one such as "ab%4"
        // is refused instead of being read past the end.
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = HexDigit(text[i + 1]);
        int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return Utf8ToUtf16(bytes);
}

// Writes a key, its values, then its subkeys depth first. The path arrives already encoded, so a
// backslash in it is always a separator.
void WriteKey(std::ostringstream& out, const TRegKey& key, const std::string& path, bool isRoot)
{
    // The root has no name; if it holds values it is written as "[]", which Parse reads back as an
    // empty path and so as the root.
    if (!isRoot || !key.Values.empty())
        out << '[' << path << "]\n";
    for (const TRegValue& value : key.Values) {
        out << EncodeName(value.Name) << '=' << value.Type << ':';
        static constexpr char digits[] = "0123456789abcdef";
        for (Byte b : value.Data)
            out << digits[b >> 4] << digits[b & 15];
        out << '\n';
    }
    for (const auto& sub : key.Subkeys)
        WriteKey(out, *sub, isRoot ? EncodeName(sub->Name) : path + '\\' + EncodeName(sub->Name), false);
}

std::string Serialize(const TRegKey& root)
{
    std::ostringstream out;
    out << kHeader << '\n';
    WriteKey(out, root, std::string(), true);
    return out.str();
}

// Adds one value line to the key. For "Top=4:2a000000" the name is "Top", the type 4 and the data
// the four bytes 2a 00 00 00. The value is added only after the whole line has been checked, and a
// name that the key already holds is refused.
bool ParseValue(std::string_view line, TRegKey& key)
{
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    // The search starts at the equals sign because a colon is not escaped in names: in "a:b=4:00"
    // the first colon belongs to the name. An equals sign in a name is escaped, so the first one
    // found ends the name.
    std::size_t colon = line.find(':', equals);
    if (colon == std::string_view::npos || colon == equals + 1)
        return false;
    std::optional<WideString> name = DecodeName(line.substr(0, equals));
    if (!name || key.FindValue(*name))
        return false;
    DWORD type = 0;
    for (char c : line.substr(equals + 1, colon - equals - 1)) {
        // The limit is tested before multiplying: the largest type let through is 268435455, and
        // ten times that plus 9 is 2684354559, which still fits in 32 bits.
        if (c < '0' || c > '9' || type > 0x0FFFFFFF)
            return false;
        type = type * 10 + static_cast<DWORD>(c - '0');
    }
    std::string_view hex = line.substr(colon + 1);
    if (hex.size() % 2 != 0)
        return false;
    std::vector<Byte> data;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = HexDigit(hex[i]);
        int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        data.push_back(static_cast<Byte>(high * 16 + low));
    }
    TRegValue& value = key.AddValue(*name);
    value.Type = type;
    value.Data = std::move(data);
    return true;
}

// Parses a whole file; nullopt when any line is not understood.
std::optional<TRegKey> Parse(const std::string& text)
{
    TRegKey root;
    // Points at the key that value lines go to; until a key line comes, that is the root.
    TRegKey* current = &root;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        // The first line must be the header exactly, so a file in another format is rejected
        // before anything is taken from it.
        if (first) {
            if (line != kHeader)
                return std::nullopt;
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        // A value line can't start with a bracket, since EncodeName escapes it in names.
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 2)
                return std::nullopt;
            current = &root;
            std::string_view path = line.substr(1, line.size() - 2);
            while (!path.empty()) {
                std::size_t slash = path.find('\\');
                std::optional<WideString> part = DecodeName(path.substr(0, slash));
                if (!part || part->empty())
                    return std::nullopt;
                // Parents are created as needed, and a key named again is reused, so the order of
                // key lines does not matter for building the tree.
                TRegKey* sub = current->FindSubkey(*part);
                current = sub ? sub : current->AddSubkey(*part);
                path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
            }
            continue;
        }
        if (!ParseValue(line, *current))
            return std::nullopt;
    }
    // An empty file has no header and counts as damaged, unlike a file that does not exist, which
    // WithRoot takes as an empty tree.
    if (first)
        return std::nullopt;
    return root;
}

// The first variable that is set and not empty decides: ORV_REGISTRY_DIR as it stands, then
// XDG_CONFIG_HOME, then HOME, and the current directory as the last resort.
std::string StoreFolder()
{
    if (const char* dir = std::getenv("ORV_REGISTRY_DIR"); dir && *dir)
        return dir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/Orv";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/Orv";
}

// Also serves as the test for a root handle: null means that the handle is not one of the
// predefined roots.
const char* RootFileName(HKEY root)
{
    switch (root) {
    case HKEY_CURRENT_USER:
        return "CurrentUser.reg";
    case HKEY_LOCAL_MACHINE:
        return "LocalMachine.reg";
    case HKEY_CLASSES_ROOT:
        return "ClassesRoot.reg";
    }
    return nullptr;
}

// A file that does not exist is not an error: the result is true with exists false. False means
// that the file could not be opened for another reason or that reading failed.
bool ReadWholeFile(const std::string& path, std::string& text, bool& exists)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        exists = false;
        return errno == ENOENT;
    }
    exists = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool WriteWholeFileAtomically(const std::string& path, const std::string& text)
{
    // The temporary file lies next to the target, so the rename stays within one file system and
    // readers see either the old file or the new one, never a partial one.
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write may take only part of the text, so the loop goes on from there; a result of 0
        // counts as failure, which keeps it from spinning.
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so that the final name is not given to content that
    // has yet to reach the disk.
    ok = ok && ::fsync(fd) == 0;
    // The close comes first in the expression so that the descriptor is released even after an
    // earlier failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(name.data(), path.c_str()) == 0;
    if (!ok)
        ::unlink(name.data());
    return ok;
}

// One process-wide guard: the file lock orders programs, this orders threads.
std::mutex gStoreMutex;

// The batch of this thread, if any (see TRegistryBatch).
struct TBatchTree {
    HKEY Root = 0;
    // Empty when the batch could not load its root; Error then holds the reason that operations on
    // that root and Commit return.
    std::optional<TRegKey> Tree;
    DWORD Error = ERROR_SUCCESS;
    bool Changed = false;
};
// Thread-local, so calls on other threads don't see the batch's uncommitted changes.
thread_local TBatchTree* gBatch = nullptr;

// Runs Work on the parsed tree of a root under the lock; when Work reports a
// change, the tree is written back before the lock is released. Within a
// batch of this thread, Work runs on the batch's tree.
template <typename TWork>
DWORD WithRoot(HKEY root, bool forWriting, TWork work)
{
    const char* fileName = RootFileName(root);
    if (!fileName)
        return ERROR_INVALID_HANDLE;
    // The batch already has the lock file open and locked. Locking it again through a second
    // descriptor would make this thread wait for itself, so this path must come before the locking
    // below.
    if (gBatch && gBatch->Root == root) {
        if (!gBatch->Tree)
            return gBatch->Error;
        bool changed = false;
        const DWORD result = work(*gBatch->Tree, changed);
        // The flag only accumulates; writing is left to Commit.
        gBatch->Changed = gBatch->Changed || (result == ERROR_SUCCESS && changed);
        return result;
    }
    std::lock_guard guard(gStoreMutex);
    std::string folder = StoreFolder();
    std::string file = folder + "/" + fileName;
    if (forWriting) {
        // A folder made here is private; one that exists is left as its owner set it.
        std::error_code error;
        if (std::filesystem::create_directories(folder, error))
            ::chmod(folder.c_str(), 0700);
    }
    // The lock is on a separate file because each write replaces the data file by a rename; a lock
    // on the data file would stay with the replaced one.
    int lockFd = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A reader may go on without a lock file, for instance when the folder does not exist yet; the
    // rename still gives it a whole file.
    if (lockFd < 0 && forWriting)
        return ERROR_ACCESS_DENIED;
    if (lockFd >= 0) {
        while (::flock(lockFd, forWriting ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    // Closing the descriptor releases the file lock on each way out. Being declared after the
    // mutex guard, it is destroyed first, so the file lock goes before the next thread may enter.
    struct TUnlock {
        int Fd;
        ~TUnlock()
        {
            if (Fd >= 0)
                ::close(Fd);
        }
    } unlock{lockFd};

    std::string text;
    bool exists = false;
    if (!ReadWholeFile(file, text, exists))
        return ERROR_ACCESS_DENIED;
    // Anything but a missing file must parse completely; a damaged one is reported and left
    // untouched rather than replaced by an empty tree.
    std::optional<TRegKey> tree = exists ? Parse(text) : std::optional<TRegKey>(TRegKey());
    if (!tree)
        return ERROR_REGISTRY_CORRUPT;
    bool changed = false;
    DWORD result = work(*tree, changed);
    // A failing Work leaves the file as it was, since its tree is simply dropped here.
    if (result == ERROR_SUCCESS && changed && !WriteWholeFileAtomically(file, Serialize(*tree)))
        return ERROR_WRITE_FAULT;
    return result;
}

} // namespace

struct TRegistryBatch::TState : TBatchTree {
    std::string File;
    int LockFd = -1;
    // The batch that was current on this thread before, put back by the destructor.
    TBatchTree* Outer = nullptr;
};

// Loads the root and keeps its lock file open until the destructor, so that many operations share
// one parse and one write. Problems are not thrown but kept in Error.
TRegistryBatch::TRegistryBatch(HKEY Root) : FState(new TState)
{
    FState->Root = Root;
    FState->Outer = gBatch;
    const char* fileName = RootFileName(Root);
    // Error moves forward with the steps: invalid handle until the root is known, access denied
    // until the file has been read, then success or corrupt depending on the parse.
    FState->Error = ERROR_INVALID_HANDLE;
    if (fileName) {
        std::lock_guard guard(gStoreMutex);
        const std::string folder = StoreFolder();
        std::error_code error;
        if (std::filesystem::create_directories(folder, error))
            ::chmod(folder.c_str(), 0700);
        FState->File = folder + "/" + fileName;
        FState->LockFd = ::open((FState->File + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        FState->Error = ERROR_ACCESS_DENIED;
        if (FState->LockFd >= 0) {
            while (::flock(FState->LockFd, LOCK_EX) != 0 && errno == EINTR) {
            }
            std::string text;
            bool exists = false;
            if (ReadWholeFile(FState->File, text, exists)) {
                FState->Tree = exists ? Parse(text) : std::optional<TRegKey>(TRegKey());
                FState->Error = FState->Tree ? ERROR_SUCCESS : ERROR_REGISTRY_CORRUPT;
            }
        }
    }
    gBatch = FState;
}

// Ends the batch without writing: changes made since the last successful Commit are lost. Batches
// on a thread must end in the reverse order of their creation, and on the thread that made them,
// for gBatch to be restored correctly.
TRegistryBatch::~TRegistryBatch()
{
    gBatch = FState->Outer;
    if (FState->LockFd >= 0)
        ::close(FState->LockFd);
    delete FState;
}

// Writes the tree only if something changed. The lock and the tree stay, so further operations and
// another Commit may follow; after a failed write Changed remains set and a later Commit tries
// again.
DWORD TRegistryBatch::Commit()
{
    if (!FState->Tree)
        return FState->Error;
    if (FState->Changed && !WriteWholeFileAtomically(FState->File, Serialize(*FState->Tree)))
        return ERROR_WRITE_FAULT;
    FState->Changed = false;
    return ERROR_SUCCESS;
}

namespace {

// ---- handles -------------------------------------------------------------------

struct TOpenKey {
    // A handle stores a path and no pointer into a tree, because outside a batch the tree is
    // parsed anew for each call. A handle whose key was deleted therefore gives ERROR_KEY_DELETED,
    // and works again if the key is recreated.
    HKEY Root = 0;
    std::vector<WideString> Path;
    bool Writable = true;
};

// Guards the handle table alone. It is released before WithRoot is entered, so it is never held
// together with gStoreMutex.
std::mutex gHandleMutex;
std::map<HKEY, TOpenKey> gOpenKeys;
HKEY gNextHandle = 1;

// Predefined roots need no table entry and are writable with an empty path. Other handles come
// back as a copy, which stays usable if another thread closes the handle meanwhile.
std::optional<TOpenKey> Resolve(HKEY key)
{
    if (RootFileName(key))
        return TOpenKey{key, {}, true};
    std::lock_guard guard(gHandleMutex);
    auto found = gOpenKeys.find(key);
    if (found == gOpenKeys.end())
        return std::nullopt;
    return found->second;
}

HKEY AddHandle(TOpenKey key)
{
    std::lock_guard guard(gHandleMutex);
    HKEY handle = gNextHandle++;
    gOpenKeys.emplace(handle, std::move(key));
    return handle;
}

// Either right makes the handle writable as a whole: the single flag covers setting and deleting
// values as well as creating and deleting subkeys.
bool CanWrite(REGSAM access)
{
    return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
}

std::vector<WideString> Joined(const std::vector<WideString>& path, const WideChar* subKey)
{
    std::vector<WideString> full = path;
    for (WideString& part : SplitPath(NameOf(subKey)))
        full.push_back(std::move(part));
    return full;
}

// Type, data and size the way RegQueryValueExW and RegEnumValueW hand them out.
DWORD CopyValue(const TRegValue& value, DWORD* type, Byte* data, DWORD* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (type)
        *type = value.Type;
    DWORD needed = static_cast<DWORD>(value.Data.size());
    if (!size)
        return ERROR_SUCCESS;
    // Nothing is copied in part: four bytes of data with a Size of 2 set Size to 4 and return
    // ERROR_MORE_DATA. With null Data the call only reports the size.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::copy(value.Data.begin(), value.Data.end(), data);
    *size = needed;
    return ERROR_SUCCESS;
}

// On entry length is the capacity with room for the terminator; on success it becomes the length
// without it, on ERROR_MORE_DATA the capacity needed. For "Orv" a capacity of 3 fails and sets 4,
// while 4 succeeds and sets 3.
DWORD CopyName(WideStringView name, WideChar* buffer, DWORD* length)
{
    if (!buffer || !length)
        return ERROR_INVALID_PARAMETER;
    if (*length <= name.size()) {
        *length = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = u'\0';
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Shared by opening and creating. It walks the tree from the parent key, then registers a handle
// only once the tree work, including any write, has succeeded.
DWORD OpenOrCreate(HKEY key, const WideChar* subKey, REGSAM access, HKEY* result, DWORD* disposition,
                  bool create)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::optional<TOpenKey> parent = Resolve(key);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    TOpenKey opened{parent->Root, Joined(parent->Path, subKey), CanWrite(access)};
    bool createdNew = false;
    DWORD code = WithRoot(opened.Root, create, [&](TRegKey& root, bool& changed) -> DWORD {
        TRegKey* at = FindPath(root, parent->Path);
        if (!at)
            return ERROR_KEY_DELETED;
        // Joined puts the parent's path first, so counting from its length visits just the parts
        // named by subKey.
        for (std::size_t i = parent->Path.size(); i < opened.Path.size(); ++i) {
            TRegKey* next = at->FindSubkey(opened.Path[i]);
            if (!next) {
                if (!create)
                    return ERROR_FILE_NOT_FOUND;
                // Checked only when a key has to be made, so creating a key that exists also works
                // through a read-only parent. It can fail only before the first insertion, so no
                // half-made path remains in a batch's tree.
                if (!parent->Writable)
                    return ERROR_ACCESS_DENIED;
                next = at->AddSubkey(opened.Path[i]);
                changed = createdNew = true;
            }
            at = next;
        }
        return ERROR_SUCCESS;
    });
    if (code != ERROR_SUCCESS)
        return code;
    if (disposition)
        *disposition = createdNew ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = AddHandle(std::move(opened));
    return ERROR_SUCCESS;
}

// Runs Work on the key behind a handle.
template <typename TWork>
DWORD WithKey(HKEY key, bool forWriting, TWork work)
{
    std::optional<TOpenKey> opened = Resolve(key);
    if (!opened)
        return ERROR_INVALID_HANDLE;
    // Refused before the store is locked or read.
    if (forWriting && !opened->Writable)
        return ERROR_ACCESS_DENIED;
    return WithRoot(opened->Root, forWriting, [&](TRegKey& root, bool& changed) -> DWORD {
        TRegKey* at = FindPath(root, opened->Path);
        if (!at)
            return ERROR_KEY_DELETED;
        return work(*at, changed);
    });
}

} // namespace

DWORD RegOpenKeyExW(HKEY Key, const WideChar* SubKey, DWORD, REGSAM Access, HKEY* Result)
{
    return OpenOrCreate(Key, SubKey, Access, Result, nullptr, false);
}

DWORD RegCreateKeyExW(HKEY Key, const WideChar* SubKey, DWORD, REGSAM Access, HKEY* Result, DWORD* Disposition)
{
    return OpenOrCreate(Key, SubKey, Access, Result, Disposition, true);
}

// Roots have no table entry, so closing one succeeds without effect; closing another handle twice
// gives ERROR_INVALID_HANDLE.
DWORD RegCloseKey(HKEY Key)
{
    if (RootFileName(Key))
        return ERROR_SUCCESS;
    std::lock_guard guard(gHandleMutex);
    return gOpenKeys.erase(Key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

DWORD RegQueryValueExW(HKEY Key, const WideChar* Name, DWORD*, DWORD* Type, Byte* Data, DWORD* Size)
{
    return WithKey(Key, false, [&](TRegKey& key, bool&) -> DWORD {
        TRegValue* value = key.FindValue(NameOf(Name));
        return value ? CopyValue(*value, Type, Data, Size) : ERROR_FILE_NOT_FOUND;
    });
}

DWORD RegSetValueExW(HKEY Key, const WideChar* Name, DWORD, DWORD Type, const Byte* Data, DWORD Size)
{
    if (!Data && Size > 0)
        return ERROR_INVALID_PARAMETER;
    return WithKey(Key, true, [&](TRegKey& key, bool& changed) -> DWORD {
        TRegValue* value = key.FindValue(NameOf(Name));
        // An existing value keeps its position and the spelling it was first given; only type and
        // data are replaced.
        if (!value)
            value = &key.AddValue(NameOf(Name));
        value->Type = Type;
        value->Data.assign(Data, Data + Size);
        // Set without comparing old and new data, so storing the same value again still rewrites
        // the file.
        changed = true;
        return ERROR_SUCCESS;
    });
}

DWORD RegDeleteValueW(HKEY Key, const WideChar* Name)
{
    return WithKey(Key, true, [&](TRegKey& key, bool& changed) -> DWORD {
        auto found = key.FindValueAt(NameOf(Name));
        if (found == key.Values.end())
            return ERROR_FILE_NOT_FOUND;
        // Later values move up by one, so a caller that deletes while enumerating must not advance
        // the index.
        key.Values.erase(found);
        changed = true;
        return ERROR_SUCCESS;
    });
}

DWORD RegDeleteKeyW(HKEY Key, const WideChar* SubKey)
{
    std::vector<WideString> path = SplitPath(NameOf(SubKey));
    // Without a subkey name the call would mean the handle's own key, which can't be deleted this
    // way.
    if (path.empty())
        return ERROR_INVALID_PARAMETER;
    return WithKey(Key, true, [&](TRegKey& key, bool& changed) -> DWORD {
        TRegKey* parent = &key;
        // Stops before the last part, leaving parent at the key that holds the one to delete.
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            parent = parent->FindSubkey(path[i]);
            if (!parent)
                return ERROR_FILE_NOT_FOUND;
        }
        const WideString folded = FoldName(path.back());
        auto found = std::find_if(parent->Subkeys.begin(), parent->Subkeys.end(),
                                  [&](const auto& sub) { return sub->Folded == folded; });
        if (found == parent->Subkeys.end())
            return ERROR_FILE_NOT_FOUND;
        // Only a key without subkeys may go; its values are deleted with it.
        if (!(*found)->Subkeys.empty())
            return ERROR_ACCESS_DENIED;
        parent->Subkeys.erase(found);
        changed = true;
        return ERROR_SUCCESS;
    });
}

// The index counts in folded-name order. Outside a batch each call reads the file again, so keys
// added or removed between calls can shift the positions.
DWORD RegEnumKeyExW(HKEY Key, DWORD Index, WideChar* Name, DWORD* NameLength)
{
    return WithKey(Key, false, [&](TRegKey& key, bool&) -> DWORD {
        if (Index >= key.Subkeys.size())
            return ERROR_NO_MORE_ITEMS;
        return CopyName(key.Subkeys[Index]->Name, Name, NameLength);
    });
}

DWORD RegEnumValueW(HKEY Key, DWORD Index, WideChar* Name, DWORD* NameLength, DWORD* Type, Byte* Data,
                   DWORD* DataSize)
{
    return WithKey(Key, false, [&](TRegKey& key, bool&) -> DWORD {
        if (Index >= key.Values.size())
            return ERROR_NO_MORE_ITEMS;
        const TRegValue& value = key.Values[Index];
        // The name is copied first; if its buffer is too small, type and data are left alone.
        // NameLength is overwritten with the name's length, so callers must set it back to the
        // buffer's capacity before each call.
        DWORD code = CopyName(value.Name, Name, NameLength);
        return code == ERROR_SUCCESS ? CopyValue(value, Type, Data, DataSize) : code;
    });
}
