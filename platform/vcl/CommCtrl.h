// What the native common controls (list view, tree view) share with the
// class library: the record every notification starts with, the marker of a
// text the window asks for, and the default order of their texts.
//
// A native common control reports to its own control: it sends CN_NOTIFY (the
// reflected form of its parent's WM_NOTIFY) to its window procedure, LParam
// pointing to the notification's record, which starts with an NMHDR.
#pragma once

#include "WidgetSet.h"

struct NMHDR {
    HWND hwndFrom = nullptr;
    std::uintptr_t idFrom = 0;
    int code = 0; // the notification: LVN_*, TVN_*
};

// The text of an item that the window asks for (with a GETDISPINFO
// notification) whenever it shows it, instead of keeping a copy.
inline WideChar* const LPSTR_TEXTCALLBACKW = reinterpret_cast<WideChar*>(static_cast<std::intptr_t>(-1));

// The default order of item captions and node texts: the user's locale,
// letter case counting; below 0, 0 or above 0.
int lstrcmpW(const WideChar* String1, const WideChar* String2);

// Raises EListError "List index out of bounds (%d)" for the item lists of
// the views.
[[noreturn]] void ListIndexError(int Index);

// Sends the notification Header (its hwndFrom the window reporting) to the
// window's own procedure as CN_NOTIFY and answers the result.
LRESULT SendNotify(NMHDR& Header);
