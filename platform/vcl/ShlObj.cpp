#include "ShlObj.h"

#include <algorithm>
#include <utility>

namespace {
TFolderPromptHandler GFolderPromptHandler;

// Copies Text and a terminator, cut to fit MAX_PATH characters.
void CopyToPathBuffer(const WideString& Text, WideChar* Buffer)
{
    const std::size_t Count = std::min<std::size_t>(Text.size(), MAX_PATH - 1);
    std::copy_n(Text.data(), Count, Buffer);
    Buffer[Count] = 0;
}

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
    const TFolderPromptRequest Request{Info->hwndOwner, Info->lpszTitle != nullptr ? Info->lpszTitle : u""};
    const std::optional<WideString> Chosen = GFolderPromptHandler
                                                 ? GFolderPromptHandler(Request)
                                                 : WidgetSet().BrowseForFolder(Request.Owner, Request.Title);
    if (!Chosen || Chosen->empty())
        return nullptr;
    if (Info->pszDisplayName != nullptr)
        CopyToPathBuffer(DisplayName(*Chosen), Info->pszDisplayName);
    Info->iImage = 0;
    return new ITEMIDLIST{*Chosen};
}

bool SHGetPathFromIDListW(PIDLIST_ABSOLUTE List, WideChar* Path)
{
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

TFolderPromptHandler SetFolderPromptHandler(TFolderPromptHandler Handler)
{
    return std::exchange(GFolderPromptHandler, std::move(Handler));
}
