// The messages the edits answer alike. Private to this folder.
#pragma once

#include "StdCtrls.h"
#include "QtWidgetSet.h"

#include <QTextCursor>
#include <QTextDocument>

// Undo and the clipboard, for every edit (UndoAvailable: whether the edit
// can undo). True when the message was one of these and has been answered.
template <class TEdit>
bool UndoAndClipboardMessage(TEdit* Edit, bool UndoAvailable, TMessage& Message)
{
    switch (Message.Msg) {
    case EM_CANUNDO: Message.Result = UndoAvailable ? 1 : 0; return true;
    case EM_UNDO:
    case WM_UNDO:
        Message.Result = UndoAvailable ? 1 : 0;
        Edit->undo();
        return true;
    case WM_CUT: Edit->cut(); return true;
    case WM_COPY: Edit->copy(); return true;
    case WM_PASTE: Edit->paste(); return true;
    default: return false;
    }
}

// The multi-line edit (a QPlainTextEdit) and the rich edit (a QTextEdit):
// read-only state, typed characters, undo and the clipboard. True when the
// message was one of these and has been answered.
template <class TTextEdit>
bool TextEditMessage(TTextEdit* Edit, TMessage& Message)
{
    switch (Message.Msg) {
    case EM_SETREADONLY:
        Edit->setReadOnly(Message.WParam != 0);
        Message.Result = 1;
        return true;
    case EM_LIMITTEXT:
    case EM_SETPASSWORDCHAR: return true; // neither edit has them
    case WM_CHAR: {
        if (Edit->isReadOnly())
            return true;
        const auto Character = static_cast<WideChar>(Message.WParam);
        QTextCursor Cursor = Edit->textCursor();
        if (Character == 8)
            Cursor.deletePreviousChar();
        else if (Character == 13)
            Cursor.insertBlock();
        else if (Character >= 32)
            Cursor.insertText(QString(QChar(Character)));
        Edit->setTextCursor(Cursor);
        return true;
    }
    default: return UndoAndClipboardMessage(Edit, Edit->document()->isUndoAvailable(), Message);
    }
}
