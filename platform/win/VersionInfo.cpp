/*
 * Finds a file's version block and walks the tree of nodes inside it. Both file functions go
 * through VersionBlockOf, which picks the program's own resource, the block kept from an earlier
 * read, or a fresh read of the file. VerQueryValueW works on the caller's copy instead, descending
 * one key at a time with ReadNode, which checks a node against the end of its parent. The kept
 * block is shared by all threads and guarded by gKeptLock.
 */
#include "VersionInfo.h"

#include "FileIdentity.h"
#include "Files.h"
#include "ResourceFiles.h"
#include "Resources.h"
#include "UnicodeText.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

Word ReadWord(const Byte* at)
{
    // Copied bytewise because a block need not be aligned in memory.
    Word value;
    std::memcpy(&value, at, 2);
    return value;
}

std::size_t Align4(std::size_t offset)
{
    // Rounds offsets from the block's start, not addresses: 38 becomes 40, and 40 stays.
    return (offset + 3) & ~std::size_t(3);
}

// One node as offsets from the start of the block. Children is computed, not checked: a node has
// no children when it lies at or past End.
struct TNode {
    std::size_t Start = 0;
    std::size_t End = 0;
    bool IsText = false;
    Word ValueLength = 0;
    WideString Key;
    std::size_t Value = 0;
    std::size_t ValueBytes = 0;
    std::size_t Children = 0;
};

// The node at Start, when it lies wholly within Limit.
std::optional<TNode> ReadNode(const Byte* block, std::size_t start, std::size_t limit)
{
    if (start + 6 > limit)
        return std::nullopt;
    TNode node;
    node.Start = start;
    Word length = ReadWord(block + start);
    if (length < 6 || start + length > limit)
        return std::nullopt;
    node.End = start + length;
    node.ValueLength = ReadWord(block + start + 2);
    node.IsText = ReadWord(block + start + 4) == 1;
    std::size_t at = start + 6;
    for (;; at += 2) {
        if (at + 2 > node.End)
            return std::nullopt;
        WideChar c = static_cast<WideChar>(ReadWord(block + at));
        if (c == 0)
            break;
        node.Key += c;
    }
    // The root's key of 15 letters ends with its terminator at offset 38, so the fixed information
    // starts at 40 and, being 52 bytes long, puts the children at 92.
    node.Value = Align4(at + 2);
    node.ValueBytes = node.IsText ? node.ValueLength * std::size_t(2) : node.ValueLength;
    // A node without a value may end right after its key, where the aligned Value already lies
    // past End; hence no check for an empty value.
    if (node.ValueBytes > 0 && node.Value + node.ValueBytes > node.End)
        return std::nullopt;
    node.Children = Align4(node.Value + node.ValueBytes);
    return node;
}

// Folds only ASCII letters, so the result does not depend on a locale.
bool SameKey(WideStringView a, WideStringView b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        WideChar x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = static_cast<WideChar>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<WideChar>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

bool IsOwnProgram(const WideChar* fileName)
{
    WideChar own[4096];
    DWORD length = GetModuleFileNameW(nullptr, own, 4096);
    if (length == 0 || length >= 4096)
        return false;
    WideChar full[4096];
    DWORD fullLength = GetFullPathNameW(fileName, 4096, full, nullptr);
    return fullLength > 0 && fullLength < 4096 && WideStringView(full, fullLength) == WideStringView(own, length);
}

// The version block read last, with the file it came from as it was then.
// The block is asked for twice in a row (its size, then its bytes), and a
// program's resources are large: the second time the file is not read again
// while it is still the same file, unchanged.
struct TKeptBlock {
    std::string Name;
    struct stat File{};
    std::vector<Byte> Block;
};
std::mutex gKeptLock;
std::optional<TKeptBlock> gKept;

std::optional<std::vector<Byte>> CachedVersionBlock(const WideChar* fileName)
{
    const std::string name = Utf16ToUtf8(fileName);
    struct stat file{};
    if (::stat(name.c_str(), &file) != 0)
        return std::nullopt;
    std::lock_guard guard(gKeptLock);
    // The caller gets a copy made under the lock, since another thread may replace gKept as soon
    // as it is released.
    if (gKept && gKept->Name == name && SameUnchangedFile(gKept->File, file))
        return gKept->Block;
    return std::nullopt;
}

void KeepVersionBlock(const WideChar* fileName, const std::vector<Byte>& block)
{
    TKeptBlock kept{Utf16ToUtf8(fileName), {}, block};
    if (::stat(kept.Name.c_str(), &kept.File) != 0)
        return;
    std::lock_guard guard(gKeptLock);
    gKept = std::move(kept);
}

// The file's version block: the program's own from its container, another
// program's or a module's read from its file.
std::optional<std::vector<Byte>> VersionBlockOf(const WideChar* fileName)
{
    if (!fileName || GetFileAttributesW(fileName) == INVALID_FILE_ATTRIBUTES) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    if (IsOwnProgram(fileName)) {
        // If the program has no such resource, control falls through to the error at the end; its
        // file is not read instead.
        if (HRSRC resource = FindResourceW(HInstance, Word(1), RT_VERSION)) {
            const auto* data = static_cast<const Byte*>(LockResource(LoadResource(HInstance, resource)));
            return std::vector<Byte>(data, data + SizeofResource(HInstance, resource));
        }
    } else if (auto block = CachedVersionBlock(fileName)) {
        return block;
    } else if (const auto entries = ReadResourceFile(fileName)) {
        for (const TResourceEntry& entry : *entries)
            if (entry.Type == TResourceId(RT_VERSION) && entry.Name == TResourceId(Word(1))) {
                KeepVersionBlock(fileName, entry.Data);
                return entry.Data;
            }
    }
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
}

} // namespace

DWORD GetFileVersionInfoSizeW(const WideChar* FileName, DWORD* Handle)
{
    if (Handle)
        *Handle = 0;
    auto block = VersionBlockOf(FileName);
    return block ? static_cast<DWORD>(block->size()) : 0;
}

bool GetFileVersionInfoW(const WideChar* FileName, DWORD, DWORD Len, void* Data)
{
    auto block = VersionBlockOf(FileName);
    if (!block)
        return false;
    if (!Data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // A short Len yields the first Len bytes; a long one leaves the rest of Data as it was.
    std::memcpy(Data, block->data(), std::min<std::size_t>(Len, block->size()));
    return true;
}

bool VerQueryValueW(const void* Block, const WideChar* SubBlock, const void** Buffer, unsigned* Len)
{
    if (!Block || !SubBlock || !Buffer || !Len)
        return false;
    const Byte* block = static_cast<const Byte*>(Block);
    // The root's own length word serves as its limit, so the caller's block must hold at least as
    // many bytes as that word states.
    std::optional<TNode> node = ReadNode(block, 0, ReadWord(block));
    WideStringView path(SubBlock);
    while (node) {
        while (!path.empty() && path.front() == u'\\')
            path.remove_prefix(1);
        if (path.empty())
            break;
        // "\VarFileInfo\Translation" gives the key "VarFileInfo" and leaves "\Translation" for the
        // next round; a lone "\" is empty once stripped and stops at the root.
        std::size_t slash = path.find(u'\\');
        WideStringView key = path.substr(0, slash);
        path = slash == WideStringView::npos ? WideStringView() : path.substr(slash);
        std::optional<TNode> found;
        for (std::size_t at = node->Children; at < node->End && !found;) {
            std::optional<TNode> child = ReadNode(block, at, node->End);
            if (!child)
                break;
            if (SameKey(child->Key, key))
                found = child;
            // Advances by at least 6 bytes, the shortest length ReadNode accepts, so the walk
            // ends. Siblings start on 32-bit boundaries.
            at = Align4(child->End);
        }
        node = found;
    }
    // A node that exists but holds only children, such as a string table, counts as not found.
    if (!node || node->ValueBytes == 0)
        return false;
    *Buffer = block + node->Value;
    *Len = node->IsText ? node->ValueLength : static_cast<unsigned>(node->ValueBytes);
    return true;
}
