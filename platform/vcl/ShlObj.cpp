/*
 * Asks the prompt service for a folder and hands the answer back as a heap-allocated ITEMIDLIST
 * holding the path. The caller reads the path with SHGetPathFromIDListW and then releases the list
 * with ILFree. A display name too long for its buffer is cut, whereas a path too long is refused.
 */
#include "ShlObj.h"

#include "WinUser.h"

#include <algorithm>

namespace {
// Copies Text and a terminator, cut to fit MAX_PATH characters.
void CopyToPathBuffer(const WideString& Text, WideChar* Buffer)
{
    const std::size_t Count = std::min<std::size_t>(Text.size(), MAX_PATH - 1);
    std::copy_n(Text.data(), Count, Buffer);
    Buffer[Count] = 0;
}

// Trailing slashes go first, so "/home/ann/" gives "ann"; the root "/" is kept whole.
WideString DisplayName(WideString Path)
{
    while (Path.size() > 1 && Path.back() == u'/')
        Path.pop_back();
    const std::size_t Slash = Path.find_last_of(u'/');
    return Slash == WideString::npos || Path.size() == 1 ? Path : Path.substr(Slash + 1);
}
} // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* Info)
{
    TPromptRequest Request;
    Request.Kind = TPromptKind::Folder;
    Request.Owner = Info->hwndOwner;
    Request.Caption = Info->lpszTitle != nullptr ? Info->lpszTitle : u"";
    Request.InitialDir = Info->InitialSelection;
    const TPromptAnswer Answer = ShowPrompt(Request);
    // A dialog that confirms without a folder chose nothing.
    if (Answer.Button != IDOK || Answer.Files.empty())
        return nullptr;
    const WideString& Chosen = Answer.Files.front();
    if (Info->pszDisplayName != nullptr)
        CopyToPathBuffer(DisplayName(Chosen), Info->pszDisplayName);
    Info->iImage = 0;
    return new ITEMIDLIST{Chosen};
}

bool SHGetPathFromIDListW(PIDLIST_ABSOLUTE List, WideChar* Path)
{
    // A path of exactly MAX_PATH characters is refused too, as the terminator needs the last
    // place.
    if (List == nullptr || List->Path.size() >= MAX_PATH) {
        Path[0] = 0;
        return false;
    }
    CopyToPathBuffer(List->Path, Path);
    return true;
}

void ILFree(PIDLIST_ABSOLUTE List)
{
    delete List;
}
