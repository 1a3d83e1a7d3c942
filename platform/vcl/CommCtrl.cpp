/*
 * Compares texts by the user's locale, passes a notification straight to its sender's window
 * procedure, and raises the list index error.
 */
#include "CommCtrl.h"

#include "ClassesErrors.h"
#include "UnicodeText.h"
#include "WinNls.h"

#include <string>

int lstrcmpW(const WideChar* String1, const WideChar* String2)
{
    // CompareStringW answers 1, 2 or 3 for less, equal or greater, so taking away CSTR_EQUAL (2)
    // gives -1, 0 or 1.
    return CompareStringW(LOCALE_USER_DEFAULT, 0, String1, -1, String2, -1) - CSTR_EQUAL;
}

LRESULT SendNotify(NMHDR& Header)
{
    const TWindowProcedure Proc = WidgetSet().GetWindowProc(Header.hwndFrom);
    if (!Proc)
        return 0;
    TMessage Message{CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&Header), 0};
    Proc(Message);
    return Message.Result;
}

void ListIndexError(int Index)
{
    WideString Message(SListIndexError);
    Message.replace(Message.find(u"%d"), 2, AsciiToWide(std::to_string(Index)));
    throw EListError(Message);
}
