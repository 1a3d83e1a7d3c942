// The standard controls on Qt: the edit (QLineEdit) and multi-line edit
// (QPlainTextEdit), the combo box (QComboBox), the list box (QListWidget),
// the check box, radio button and group box (QCheckBox, QRadioButton,
// QGroupBox) and the static text (QLabel), each answering the messages of
// its kind with the platform's meaning.
//
// Invariants:
//  - A multi-line edit's texts and positions count every line break as the
//    two units of CR LF, whatever break a text came with; Qt's document
//    counts one.
//  - A combo box's or list box's item keeps its object in Qt::UserRole.
//    Adding, inserting or deleting items never changes the selection nor a
//    combo box's edit text, except that deleting the selected item leaves
//    none selected.
//  - Notifications (CN_COMMAND) report the user's changes only, but for
//    EN_CHANGE, which every change of an edit's text sends once.
//  - A WM_CHAR sent to an edit (not delivered for a key press, which the
//    widget types itself) is typed into it.
//  - An owner-drawn item is drawn by the control (CN_DRAWITEM) on an image
//    of the item's size, which the list then shows.
#include "QtTextEditMessages.h"
#include "QtHandles.h"
#include "QtWidgetSet.h"
#include "RichEditPositions.h"

#include "CheckLst.h"
#include "StdCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QAbstractItemView>
#include <QScrollBar>
#include <QProxyStyle>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>
#include <limits>

namespace {
// A message's text argument.
QString TextArg(LPARAM LParam)
{
    // A null pointer counts as empty text, so a WM_SETTEXT without text clears the control.
    return LParam == 0 ? QString() : Q(WideString(reinterpret_cast<const WideChar*>(LParam)));
}

// A signed message argument (-1 travels in an unsigned WParam).
int IntArg(WPARAM WParam)
{
    // The step through the signed type of pointer width turns an all-ones WParam into -1 before it
    // is narrowed to int.
    return static_cast<int>(static_cast<std::intptr_t>(WParam));
}

// Sends a message to the window's procedure, as the platform notifies.
void Notify(QWidget* Window, Cardinal Msg, WPARAM WParam, LPARAM LParam = 0)
{
    // The procedure is called directly, so the notification has been handled when this returns. A
    // window without a procedure gets none, and the answer in Message.Result is dropped.
    TWindowProcedure Proc = WidgetSet().GetWindowProc(H(Window));
    if (!Proc)
        return;
    TMessage Message{Msg, WParam, LParam, 0};
    Proc(Message);
}

void Command(QWidget* Window, Word Code)
{
    // The notification code travels in the high word; the low word, for an identifier, stays 0.
    Notify(Window, CN_COMMAND, MakeLong(0, Code));
}

// WM_GETTEXT and its kin: Size units at most, the terminator included.
LRESULT CopyText(const QString& Text, WPARAM Size, LPARAM Buffer)
{
    // With no room even for the terminator, nothing is written.
    if (Size == 0 || Buffer == 0)
        return 0;
    auto* Out = reinterpret_cast<WideChar*>(Buffer);
    // One unit is kept back for the terminator: "abcdef" with a Size of 4 copies "abc", ends it
    // with 0 and answers 3.
    const auto Count = std::min<std::size_t>(static_cast<std::size_t>(Text.size()), Size - 1);
    std::copy_n(reinterpret_cast<const WideChar*>(Text.utf16()), Count, Out);
    Out[Count] = 0;
    return static_cast<LRESULT>(Count);
}

// An item's text into a caller's buffer sized by its length message.
LRESULT CopyItem(const QString& Text, LPARAM Buffer)
{
    // The size given is the text's own, so nothing is cut short. The caller's buffer must hold the
    // length plus one unit for the terminator.
    return CopyText(Text, static_cast<WPARAM>(Text.size()) + 1, Buffer);
}

// Serves both WM_GETTEXT and WM_GETTEXTLENGTH, so the length and the copy come from the same text.
// It returns true so that a message handler can return its result directly.
bool AnswerText(TMessage& Message, const QString& Text)
{
    if (Message.Msg == WM_GETTEXTLENGTH)
        Message.Result = static_cast<LRESULT>(Text.size());
    else
        Message.Result = CopyText(Text, Message.WParam, Message.LParam);
    return true;
}

// EM_GETSEL: the DWORDs WParam and LParam point to, and both in the result.
LRESULT AnswerSelection(const TMessage& Message, int Start, int End)
{
    // Either pointer may be null; the caller then relies on the packed result.
    if (Message.WParam != 0)
        *reinterpret_cast<DWORD*>(Message.WParam) = static_cast<DWORD>(Start);
    if (Message.LParam != 0)
        *reinterpret_cast<DWORD*>(Message.LParam) = static_cast<DWORD>(End);
    // Each half of the packed result has 16 bits, so a larger position is held at 0xFFFF instead
    // of wrapping: 70000 answers 65535 here, while the DWORD above gets it in full.
    return static_cast<LRESULT>(MakeLong(static_cast<Word>(std::min(Start, 0xFFFF)), static_cast<Word>(std::min(End, 0xFFFF))));
}

// The first item after Start (-1: from the top) round to Start whose text
// begins with (Exact: is) Text, without regard to case; -1 when none.
int FindItem(int Count, const std::function<QString(int)>& ItemText, int Start, const QString& Text, bool Exact)
{
    // A start outside the list searches from the top, like -1.
    if (Start < -1 || Start >= Count)
        Start = -1;
    for (int Step = 1; Step <= Count; ++Step) {
        // With 3 items and Start 1 the rows tried are 2, 0 and 1, so the start row comes last and
        // can still match. With no items the loop does not run, and there is no division by zero.
        const int Row = (Start + Step) % Count;
        const QString Item = ItemText(Row);
        if (Exact ? Item.compare(Text, Qt::CaseInsensitive) == 0 : Item.startsWith(Text, Qt::CaseInsensitive))
            return Row;
    }
    return -1;
}

// Where a sorted list takes Text: after every item that does not sort after
// it. The items are in order, so a binary search finds the place: a list of
// tens of thousands of names fills in n log n comparisons.
int SortedRow(int Count, const std::function<QString(int)>& ItemText, const QString& Text)
{
    // Items that arrive in order go to the end at one comparison each.
    if (Count == 0 || QString::compare(ItemText(Count - 1), Text, Qt::CaseInsensitive) <= 0)
        return Count;
    // Rows below Low do not sort after Text, and row High does. That holds at the start because
    // the last row has just been found to sort after Text.
    int Low = 0;
    int High = Count - 1;
    while (Low < High) {
        // For "c" into "a", "c", "e": Middle is 1, "c" is not after "c", so Low becomes 2 and the
        // new item goes behind its equal.
        const int Middle = Low + (High - Low) / 2;
        if (QString::compare(ItemText(Middle), Text, Qt::CaseInsensitive) <= 0)
            Low = Middle + 1;
        else
            High = Middle;
    }
    return Low;
}

// The counterpart of DataOf. An item that never got a value has an invalid QVariant, which reads
// as 0.
LRESULT ItemData(const QVariant& Data)
{
    return static_cast<LRESULT>(Data.value<qlonglong>());
}

// Stored as a 64-bit integer so that a pointer passed in LParam keeps all its bits.
QVariant DataOf(LPARAM LParam)
{
    return QVariant::fromValue(static_cast<qlonglong>(LParam));
}

// "&" marks a mnemonic and "&&" is an ampersand: the text as shown.
QString StripMnemonic(const QString& Text)
{
    QString Result;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        // Skips the mark and lets the next character through whatever it is, so the second "&" of
        // a pair is not taken for a mark. "&Save" gives "Save", "A && B" gives "A & B", and a lone
        // "&" at the end is dropped.
        if (Text[I] == u'&' && I + 1 < Text.size())
            ++I;
        else if (Text[I] == u'&')
            continue;
        Result.append(Text[I]);
    }
    return Result;
}

// ---- edits ---------------------------------------------------------------------------

// The character a password edit shows for each of its characters.
class TPasswordStyle final : public QProxyStyle {
public:
    // Must be set before the edit takes its echo mode, as the edit asks for it through styleHint.
    QChar Character;
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override
    {
        // Only this one hint is answered here; the rest of the look comes from the style behind
        // the proxy.
        if (Hint == SH_LineEdit_PasswordCharacter)
            return Character.unicode();
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

void SetPasswordChar(QLineEdit* Edit, WideChar Character)
{
    // Character 0 shows the text itself again. The style may stay installed, since its character
    // matters only in password mode.
    if (Character == 0) {
        Edit->setEchoMode(QLineEdit::Normal);
        return;
    }
    // An edit that already has its own style keeps it and only changes the character, so repeated
    // messages do not pile up styles.
    auto* Style = dynamic_cast<TPasswordStyle*>(Edit->style());
    if (Style == nullptr) {
        Style = new TPasswordStyle;
        // QWidget::setStyle does not take ownership, so the style is made a child of the edit and
        // dies with it.
        Style->setParent(Edit);
        Style->Character = QChar(Character);
        Edit->setStyle(Style);
    }
    Style->Character = QChar(Character);
    // The edit reads the character when its echo mode is set.
    Edit->setEchoMode(QLineEdit::Normal);
    // Setting the mode an edit already has changes nothing, so the detour through Normal is what
    // makes a new character show in an edit already in password mode.
    Edit->setEchoMode(QLineEdit::Password);
}

std::pair<int, int> LineEditSelection(const QLineEdit* Edit)
{
    // Without a selection, start and end are both the cursor, as EM_GETSEL answers. Qt's
    // selectionStart would give -1 here.
    if (!Edit->hasSelectedText())
        return {Edit->cursorPosition(), Edit->cursorPosition()};
    const int Start = Edit->selectionStart();
    return {Start, Start + static_cast<int>(Edit->selectedText().size())};
}

// An edit's maximum length ("orvLimit", 0: none) holds back what the user
// types or pastes, never text the program sets. Qt's own maximum, which
// would cut such a text short, is raised to the program's text when that
// is longer, and lowered again as the user shortens it. Qt forgets an
// edit's undo history whenever its maximum changes, so it changes only then.
int LengthLimit(const QLineEdit* Edit)
{
    // A property never set reads as 0, which means no limit.
    const int Limit = Edit->property("orvLimit").toInt();
    return Limit <= 0 ? std::numeric_limits<int>::max() : Limit;
}

int AllowedLength(const QLineEdit* Edit, qsizetype TextLength)
{
    // With a limit of 5 and a program text of 8, the maximum is 8. Once the user has cut the text
    // to 6 it is 6, and from 5 downwards it stays 5.
    return static_cast<int>(std::max<qsizetype>(LengthLimit(Edit), TextLength));
}

void SetLengthLimit(QLineEdit* Edit, WPARAM Limit)
{
    // A limit that does not fit an int is kept as none; the plain cast could turn it negative.
    const bool Unlimited = Limit > static_cast<WPARAM>(std::numeric_limits<int>::max());
    Edit->setProperty("orvLimit", Unlimited ? 0 : static_cast<int>(Limit));
    if (const int Allowed = AllowedLength(Edit, Edit->text().size()); Allowed != Edit->maxLength())
        Edit->setMaxLength(Allowed);
}

void SetLineText(QLineEdit* Edit, const QString& Text)
{
    // The maximum is raised before the text is set, or the new text would be cut. It is lowered
    // only afterwards, because lowering it first would cut the old text and send an EN_CHANGE of
    // its own.
    const int Allowed = AllowedLength(Edit, Text.size());
    if (Allowed > Edit->maxLength())
        Edit->setMaxLength(Allowed);
    Edit->setText(Text);
    if (Allowed < Edit->maxLength())
        Edit->setMaxLength(Allowed);
}

void FollowUserEdits(QLineEdit* Edit)
{
    // setText does not raise textEdited, so a text the program sets is not handled here;
    // SetLineText adjusts the maximum for it.
    QObject::connect(Edit, &QLineEdit::textEdited, [Edit] {
        const int Allowed = AllowedLength(Edit, Edit->text().size());
        if (Allowed >= Edit->maxLength())
            return;
        // Changing the maximum can move the cursor, which would throw the user to another place in
        // the middle of typing.
        const int Cursor = Edit->cursorPosition();
        Edit->setMaxLength(Allowed);
        Edit->setCursorPosition(Cursor);
    });
}

void ReplaceLineSelection(QLineEdit* Edit, const QString& Text)
{
    // The selected text makes way for the new one: 10 units with 4 selected and 6 inserted need
    // 12. The maximum is raised to that, so the program's text goes in whole whatever the user's
    // limit.
    const auto Needed = Edit->text().size() - Edit->selectedText().size() + Text.size();
    if (Needed > Edit->maxLength())
        Edit->setMaxLength(static_cast<int>(Needed));
    Edit->insert(Text);
}

// A character sent to an edit as WM_CHAR, typed as the keyboard would.
void TypeInto(QLineEdit* Edit, WideChar Character)
{
    // Qt's insert and backspace work on a read-only edit too, so the check has to be made here.
    if (Edit->isReadOnly())
        return;
    // 8 is the backspace character. Other control characters below 32, such as 13 for Enter, are
    // dropped. Unlike ReplaceLineSelection this leaves the maximum alone, so the limit holds for
    // typed characters.
    if (Character == 8)
        Edit->backspace();
    else if (Character >= 32)
        Edit->insert(QString(QChar{Character}));
}

QWidget* CreateLineEdit(const TCreateParams& Params, QWidget* Parent)
{
    auto* Edit = new QLineEdit(Parent);
    FollowUserEdits(Edit);
    // Going through SetLineText also lifts Qt's default maximum of 32767, since no limit is set
    // yet.
    SetLineText(Edit, Q(Params.Caption));
    Edit->setReadOnly((Params.Style & ES_READONLY) != 0);
    if (Params.Style & ES_CENTER)
        Edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else if (Params.Style & ES_RIGHT)
        Edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Connected after the caption is set, so creating the control sends no EN_CHANGE.
    QObject::connect(Edit, &QLineEdit::textChanged, [Edit] { Command(Edit, EN_CHANGE); });
    return Edit;
}

// Positions are those of the text, with End exclusive. 0 and -1 select everything, a negative
// Start only removes the selection, and anything past the end is held at the end.
void SelectInLineEdit(QLineEdit* Edit, int Start, int End)
{
    const int Length = static_cast<int>(Edit->text().size());
    if (Start < 0) {
        Edit->deselect();
        return;
    }
    if (End < 0 || End > Length)
        End = Length;
    Start = std::min(Start, Length);
    // Equal ends place the cursor and leave nothing selected. With Start 5 and End 2 the length is
    // -3, which selects 2 to 5 with the cursor at 2.
    if (Start == End)
        Edit->setCursorPosition(Start);
    else
        Edit->setSelection(Start, End - Start);
}

// Returns true when the message was answered here; Message.Result keeps the caller's value where a
// case sets none. What is not listed goes on to the undo and clipboard messages shared with other
// edits.
bool LineEditMessage(QLineEdit* Edit, TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETTEXT:
        // Setting the text also resets Qt's modified flag, which EM_GETMODIFY reads.
        SetLineText(Edit, TextArg(Message.LParam));
        Message.Result = 1;
        return true;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return AnswerText(Message, Edit->text());
    case EM_GETSEL: {
        const auto [Start, End] = LineEditSelection(Edit);
        Message.Result = AnswerSelection(Message, Start, End);
        return true;
    }
    case EM_SETSEL: SelectInLineEdit(Edit, IntArg(Message.WParam), static_cast<int>(Message.LParam)); return true;
    case EM_REPLACESEL: ReplaceLineSelection(Edit, TextArg(Message.LParam)); return true;
    case EM_LIMITTEXT: SetLengthLimit(Edit, Message.WParam); return true;
    case WM_CHAR: TypeInto(Edit, static_cast<WideChar>(Message.WParam)); return true;
    case EM_SETREADONLY:
        Edit->setReadOnly(Message.WParam != 0);
        Message.Result = 1;
        return true;
    case EM_SETPASSWORDCHAR: SetPasswordChar(Edit, static_cast<WideChar>(Message.WParam)); return true;
    case EM_GETMODIFY: Message.Result = Edit->isModified() ? 1 : 0; return true;
    case EM_SETMODIFY: Edit->setModified(Message.WParam != 0); return true;
    default: return UndoAndClipboardMessage(Edit, Edit->isUndoAvailable(), Message);
    }
}

// ---- multi-line edits ------------------------------------------------------------------

QString WithLineFeeds(QString Text)
{
    // The pairs must go first: replacing single CRs first would turn "a\r\nb" into "a\n\nb", with
    // an empty line too many.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text.replace(u'\r', u'\n');
    return Text;
}

// The lines joined with CR LF.
QString MemoText(const QPlainTextEdit* Memo)
{
    QString Text;
    for (QTextBlock Block = Memo->document()->begin(); Block.isValid(); Block = Block.next()) {
        // The break goes before each line but the first, so a last empty line shows as a CR LF at
        // the end. Each call walks the whole document.
        if (Block != Memo->document()->begin())
            Text += QStringLiteral("\r\n");
        Text += Block.text();
    }
    return Text;
}

// A position in the CR LF text as a position of the document (a position
// between CR and LF is the end of its line), and back.
int ToDocument(const QTextDocument* Document, int Position)
{
    // Outer is where the current line starts in the CR LF text. In "ab\r\ncd" position 4 passes
    // the first line (4 > 0 + 2 + 1), Outer becomes 4, and the answer is the second line's start,
    // 3 in the document.
    int Outer = 0;
    for (QTextBlock Block = Document->begin(); Block.isValid(); Block = Block.next()) {
        const int Length = Block.length() - 1;
        // The + 1 takes in the place between CR and LF, which the clamp brings back to the line's
        // end: 3 in "ab\r\ncd" becomes 2. The last line takes whatever is left, so a position past
        // the text gives its end, and a negative one gives 0.
        if (Position <= Outer + Length + 1 || !Block.next().isValid())
            return Block.position() + std::clamp(Position - Outer, 0, Length);
        Outer += Length + 2;
    }
    return 0;
}

int FromDocument(const QTextDocument* Document, int Position)
{
    // Position must lie within the document, because the result is counted from the line found
    // here.
    const QTextBlock Target = Document->findBlock(Position);
    int Outer = 0;
    for (QTextBlock Block = Document->begin(); Block.isValid() && Block != Target; Block = Block.next())
        Outer += Block.length() - 1 + 2;
    return Outer + (Position - Target.position());
}

void SetMemoText(QPlainTextEdit* Memo, const QString& Text)
{
    // Equal text sends no EN_CHANGE and leaves cursor and undo history as they are. The comparison
    // is with CR LF breaks, so the same lines given with bare LF are set again.
    if (MemoText(Memo) == Text)
        return;
    {
        // Holds back the textChanged connection of CreateMemo, so that the one EN_CHANGE is the
        // one sent below. The blocker's scope ends before that, so edits made by the handler
        // notify as usual.
        const QSignalBlocker Quiet(Memo);
        Memo->setPlainText(WithLineFeeds(Text));
    }
    Command(Memo, EN_CHANGE);
}

QWidget* CreateMemo(const TCreateParams& Params, QWidget* Parent)
{
    auto* Memo = new QPlainTextEdit(Parent);
    Memo->setPlainText(WithLineFeeds(Q(Params.Caption)));
    Memo->setReadOnly((Params.Style & ES_READONLY) != 0);
    // A memo that may scroll sideways does not wrap; otherwise its lines wrap at the widget's
    // width.
    Memo->setLineWrapMode((Params.Style & ES_AUTOHSCROLL) != 0 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    // Connected last, so that the caption set above does not notify.
    QObject::connect(Memo, &QPlainTextEdit::textChanged, [Memo] { Command(Memo, EN_CHANGE); });
    return Memo;
}

bool MemoMessage(QPlainTextEdit* Memo, TMessage& Message)
{
    QTextDocument* Document = Memo->document();
    // A negative line means the one with the cursor; a number past the end gives an invalid block,
    // which the callers test for. Lines are the document's blocks, so a wrapped line counts once.
    const auto LineBlock = [&](int Line) {
        return Line < 0 ? Memo->textCursor().block() : Document->findBlockByNumber(Line);
    };
    switch (Message.Msg) {
    case WM_SETTEXT:
        SetMemoText(Memo, TextArg(Message.LParam));
        // Done here as well because SetMemoText returns early on equal text, which would leave an
        // earlier modified mark standing.
        Document->setModified(false);
        Message.Result = 1;
        return true;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return AnswerText(Message, MemoText(Memo));
    case EM_GETSEL: {
        const QTextCursor Cursor = Memo->textCursor();
        Message.Result = AnswerSelection(Message, FromDocument(Document, Cursor.selectionStart()),
                                         FromDocument(Document, Cursor.selectionEnd()));
        return true;
    }
    case EM_SETSEL: {
        const int Start = IntArg(Message.WParam);
        const int End = static_cast<int>(Message.LParam);
        QTextCursor Cursor = Memo->textCursor();
        // A negative Start removes the selection and leaves the cursor in place.
        if (Start < 0) {
            Cursor.clearSelection();
        } else {
            // characterCount includes the separator that ends the last block, so the last valid
            // cursor position is one less.
            const int Last = Document->characterCount() - 1;
            // The first call moves anchor and cursor together, and the second moves only the
            // cursor, so the selection runs from Start to End.
            Cursor.setPosition(ToDocument(Document, Start));
            Cursor.setPosition(End < 0 ? Last : ToDocument(Document, End), QTextCursor::KeepAnchor);
        }
        // textCursor returns a copy, so the memo changes only when the cursor is set back.
        Memo->setTextCursor(Cursor);
        return true;
    }
    case EM_REPLACESEL: {
        QTextCursor Cursor = Memo->textCursor();
        // Inserting replaces what is selected, and each line feed starts a new block. The memo's
        // textChanged signal reports it as EN_CHANGE.
        Cursor.insertText(WithLineFeeds(TextArg(Message.LParam)));
        Memo->setTextCursor(Cursor);
        return true;
    }
    case EM_GETLINECOUNT: Message.Result = Document->blockCount(); return true;
    case EM_LINEINDEX: {
        const QTextBlock Block = LineBlock(IntArg(Message.WParam));
        // Answers where the line starts in the CR LF text, or -1 for a line that does not exist.
        Message.Result = Block.isValid() ? FromDocument(Document, Block.position()) : -1;
        return true;
    }
    case EM_LINELENGTH: {
        // The argument is a character position, not a line number: in "ab\r\ncde" an index of 5
        // gives 3, the length of the second line. A negative index asks for the cursor's line.
        const int Index = IntArg(Message.WParam);
        const QTextBlock Block = Index < 0 ? Memo->textCursor().block() : Document->findBlock(ToDocument(Document, Index));
        Message.Result = Block.isValid() ? Block.length() - 1 : 0;
        return true;
    }
    case EM_GETLINE: {
        const QTextBlock Block = Document->findBlockByNumber(IntArg(Message.WParam));
        auto* Buffer = reinterpret_cast<WideChar*>(Message.LParam);
        if (!Block.isValid() || Buffer == nullptr) {
            Message.Result = 0;
            return true;
        }
        const QString Line = Block.text();
        // The caller puts the buffer's size in its first unit, which has to be read before the
        // copy overwrites it. No terminator is written, so the caller must go by the count
        // returned.
        const auto Count = std::min<std::size_t>(static_cast<std::size_t>(Line.size()), Buffer[0]);
        std::copy_n(reinterpret_cast<const WideChar*>(Line.utf16()), Count, Buffer);
        Message.Result = static_cast<LRESULT>(Count);
        return true;
    }
    case EM_CHARFROMPOS: {
        // The message's point is relative to the control, but cursorForPosition expects one
        // relative to the viewport, which lies inside the frame.
        const QPoint P = Memo->viewport()->mapFrom(Memo, QPoint(LParamX(Message.LParam), LParamY(Message.LParam)));
        Message.Result = FromDocument(Document, Memo->cursorForPosition(P).position());
        return true;
    }
    case EM_GETMODIFY: Message.Result = Document->isModified() ? 1 : 0; return true;
    case EM_SETMODIFY: Document->setModified(Message.WParam != 0); return true;
    default: return TextEditMessage(Memo, Message);
    }
}

// ---- owner-drawn items -----------------------------------------------------------------

class TOwnerDrawDelegate final : public QStyledItemDelegate {
public:
    // Control receives CN_DRAWITEM and must outlive the delegate. Both list kinds pass themselves
    // as Control and Parent, so the delegate is deleted with them.
    TOwnerDrawDelegate(QWidget* Control, QObject* Parent) : QStyledItemDelegate(Parent), FControl(Control) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // Nothing of Qt's own item drawing runs, not even the selection's background, so the
        // program's handler has to draw that from the state it is given.
        QtPaintOwnerDrawnItem(FControl, Painter, Option.rect, Index.row(), QtOwnerDrawState(Option));
    }

private:
    QWidget* FControl;
};

} // namespace

Cardinal QtOwnerDrawState(const QStyleOptionViewItem& Option)
{
    Cardinal State = 0;
    if (Option.state & QStyle::State_Selected)
        State |= ODS_SELECTED;
    if (Option.state & QStyle::State_HasFocus)
        State |= ODS_FOCUS;
    // Qt marks enabled items where the platform marks disabled ones, so this test is reversed. The
    // three marks can occur together.
    if (!(Option.state & QStyle::State_Enabled))
        State |= ODS_DISABLED;
    return State;
}

void QtPaintOwnerDrawnItem(QWidget* Control, QPainter* Painter, const QRect& R, int Row, Cardinal State)
{
    // An empty rectangle has nothing to draw and could not give a usable image.
    if (R.isEmpty())
        return;
    TWidgetSet& Set = WidgetSet();
    HBITMAP Image = Set.CreateBitmap(R.width(), R.height());
    HDC DC = Set.CreateBitmapDC(Image);
    TDrawItemStruct Item;
    Item.ItemID = Row;
    Item.ItemState = State;
    Item.DC = DC;
    // The handler draws from 0, 0 wherever the item stands in the list; drawImage moves the result
    // to its place.
    Item.Rect = {0, 0, R.width(), R.height()};
    // The call returns only when the handler is done, so Item can live on the stack. The DC is
    // valid only for that time and must not be kept.
    Notify(Control, CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&Item));
    // The DC is released before its image is read, and the image is destroyed only after it has
    // been painted.
    Set.DeleteDC(DC);
    // The bitmap handle is used as a pointer to the QImage behind it, which ties this line to how
    // the widget set makes its bitmaps.
    Painter->drawImage(R.topLeft(), *reinterpret_cast<QImage*>(Image));
    Set.DestroyBitmap(Image);
}

namespace {

// ---- combo boxes -----------------------------------------------------------------------

class TQtComboBox final : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Only CB_ADDSTRING looks at this; CB_INSERTSTRING puts an item where it is told, even in a
    // sorted box.
    bool Sorted = false;
    // True from the opening of the list until it closes. It answers CB_GETDROPPEDSTATE and keeps
    // CB_SHOWDROPDOWN from opening an open list.
    bool Dropped = false;
    // The width last asked for, 0 until then. Answers never go below the box's own width.
    int DroppedWidth = 0;

    void showPopup() override
    {
        // Sent before the list opens, so items the handler adds now are in the list when it shows.
        Command(this, CBN_DROPDOWN);
        Dropped = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // hidePopup can be called when no list is open; without this test that would send a
        // CBN_CLOSEUP with no CBN_DROPDOWN before it.
        if (!Dropped)
            return;
        // Cleared before the notification, so a handler that asks for the state is told the list
        // is closed.
        Dropped = false;
        Command(this, CBN_CLOSEUP);
    }

protected:
    // An owner-drawn list without an edit part draws its selected item in
    // the box too, as the list draws it.
    void paintEvent(QPaintEvent* Event) override
    {
        // The kind of delegate is what marks a box as owner-drawn; CreateComboBox installs it.
        if (isEditable() || dynamic_cast<TOwnerDrawDelegate*>(itemDelegate()) == nullptr) {
            QComboBox::paintEvent(Event);
            return;
        }
        QStylePainter Painter(this);
        QStyleOptionComboBox Option;
        initStyleOption(&Option);
        // Text and icon are blanked so that the style draws the frame and arrow without the item's
        // ordinary look.
        Option.currentText.clear();
        Option.currentIcon = QIcon();
        Painter.drawComplexControl(QStyle::CC_ComboBox, Option);
        const QRect Field = style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxEditField, this);
        // With nothing selected the field stays empty. ODS_COMBOBOXEDIT tells the handler that it
        // draws the box and not a row of the list.
        if (currentIndex() >= 0)
            QtPaintOwnerDrawnItem(this, &Painter, Field, currentIndex(),
                                ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0));
    }
};

QWidget* CreateComboBox(const TCreateParams& Params, QWidget* Parent)
{
    auto* Combo = new TQtComboBox(Parent);
    Combo->Sorted = (Params.Style & CBS_SORT) != 0;
    // The low two bits of the style hold the kind as a number, so they are compared as a whole and
    // not tested bit by bit.
    const DWORD Kind = Params.Style & 0x3;
    if (Kind == CBS_SIMPLE || Kind == CBS_DROPDOWN) {
        // This creates the edit part; lineEdit() is null before it and stays null for a box that
        // is only a list. Much of the message handling turns on that.
        Combo->setEditable(true);
        // The edit part completes and keeps nothing of its own.
        Combo->setInsertPolicy(QComboBox::NoInsert);
        Combo->setCompleter(nullptr);
        FollowUserEdits(Combo->lineEdit());
        SetLineText(Combo->lineEdit(), Q(Params.Caption));
        QObject::connect(Combo->lineEdit(), &QLineEdit::textEdited, [Combo] { Command(Combo, CBN_EDITCHANGE); });
        QtAddWindowPart(Combo, Combo->lineEdit());
    }
    // A simple box has no drop-down button: only its edit shows in a
    // box of one line's height.
    if (Kind == CBS_SIMPLE)
        Combo->setStyleSheet(QStringLiteral("QComboBox { padding-right: 0px; } QComboBox::drop-down { width: 0px; border: none; }"));
    if (Params.Style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
        Combo->setItemDelegate(new TOwnerDrawDelegate(Combo, Combo));
    // Qt raises activated for the user's choice, even of the item already selected, but not for
    // setCurrentIndex. CB_SETCURSEL therefore stays silent.
    QObject::connect(Combo, &QComboBox::activated, [Combo] { Command(Combo, CBN_SELCHANGE); });
    return Combo;
}

// Changes the items keeping the selection and the edit part's text and
// selection as they were.
void ChangeComboItems(QComboBox* Combo, const std::function<void()>& Change)
{
    // Qt moves the index along by itself when rows above it come or go, so only the case of no
    // selection needs restoring: Qt may select the first item added to an empty box.
    const int Before = Combo->currentIndex();
    QLineEdit* Edit = Combo->lineEdit();
    const QString Text = Edit != nullptr ? Edit->text() : QString();
    // Saved with the text, since setting the text again would leave the cursor at its end.
    const auto Selection = Edit != nullptr ? LineEditSelection(Edit) : std::pair<int, int>();
    Change();
    if (Before == -1 && Combo->currentIndex() != -1)
        Combo->setCurrentIndex(-1);
    // An edit whose text did not change is left alone, which keeps its cursor and undo history.
    if (Edit != nullptr && Edit->text() != Text) {
        SetLineText(Edit, Text);
        SelectInLineEdit(Edit, Selection.first, Selection.second);
    }
}

bool ComboBoxMessage(TQtComboBox* Combo, TMessage& Message)
{
    QLineEdit* Edit = Combo->lineEdit();
    // Taken before the message acts, so it is the old number of items: the place for an item added
    // at the end, but not the answer after a deletion.
    const int Count = Combo->count();
    const int Row = IntArg(Message.WParam);
    const bool InRange = Row >= 0 && Row < Count;
    const auto ItemText = [Combo](int I) { return Combo->itemText(I); };
    switch (Message.Msg) {
    case WM_SETTEXT: {
        const QString Text = TextArg(Message.LParam);
        Message.Result = 1;
        if (Edit != nullptr) {
            SetLineText(Edit, Text);
        } else if (Text.isEmpty()) {
            Combo->setCurrentIndex(-1);
        } else {
            // A box without an edit part can only show one of its items, so setting its text
            // selects the match, without regard to case. With no match the selection stays and the
            // answer is CB_ERR.
            const int Found = FindItem(Count, ItemText, -1, Text, true);
            if (Found >= 0)
                Combo->setCurrentIndex(Found);
            else
                Message.Result = CB_ERR;
        }
        return true;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return AnswerText(Message, Edit != nullptr ? Edit->text() : Combo->currentText());
    case CB_ADDSTRING: {
        const QString Text = TextArg(Message.LParam);
        const int At = Combo->Sorted ? SortedRow(Count, ItemText, Text) : Count;
        ChangeComboItems(Combo, [&] { Combo->insertItem(At, Text); });
        Message.Result = At;
        return true;
    }
    case CB_INSERTSTRING: {
        // -1 and Count both mean the end: with 3 items, -1 and 3 insert at 3, while 4 and -2 are
        // refused.
        if (Row > Count || Row < -1) {
            Message.Result = CB_ERR;
            return true;
        }
        const int At = Row == -1 ? Count : Row;
        ChangeComboItems(Combo, [&] { Combo->insertItem(At, TextArg(Message.LParam)); });
        Message.Result = At;
        return true;
    }
    case CB_DELETESTRING:
        if (!InRange) {
            Message.Result = CB_ERR;
            return true;
        }
        ChangeComboItems(Combo, [&] {
            // Read before the removal, after which Qt may already have moved the selection to a
            // neighbour.
            const bool WasSelected = Combo->currentIndex() == Row;
            Combo->removeItem(Row);
            if (WasSelected)
                Combo->setCurrentIndex(-1);
        });
        Message.Result = Combo->count();
        return true;
    case CB_RESETCONTENT:
        Combo->clear();
        if (Edit != nullptr)
            Edit->clear();
        return true;
    case CB_GETCOUNT: Message.Result = Count; return true;
    case CB_GETCURSEL: Message.Result = Combo->currentIndex(); return true;
    case CB_SETCURSEL:
        // -1 and any row outside the list remove the selection and the edit's text, and both
        // answer CB_ERR.
        Combo->setCurrentIndex(InRange ? Row : -1);
        if (!InRange && Edit != nullptr)
            Edit->clear();
        Message.Result = InRange ? Row : CB_ERR;
        return true;
    case CB_GETLBTEXT: Message.Result = InRange ? CopyItem(Combo->itemText(Row), Message.LParam) : CB_ERR; return true;
    case CB_GETLBTEXTLEN: Message.Result = InRange ? Combo->itemText(Row).size() : CB_ERR; return true;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        // Row is the item to search after and not the one to start with; -1 searches from the top.
        Message.Result = FindItem(Count, ItemText, Row, TextArg(Message.LParam), Message.Msg == CB_FINDSTRINGEXACT);
        return true;
    case CB_GETITEMDATA: Message.Result = InRange ? ItemData(Combo->itemData(Row)) : CB_ERR; return true;
    case CB_SETITEMDATA:
        if (InRange)
            Combo->setItemData(Row, DataOf(Message.LParam));
        Message.Result = InRange ? 0 : CB_ERR;
        return true;
    case CB_SHOWDROPDOWN:
        // Acts only when the state would change, so a repeated request sends no second
        // notification.
        if (Message.WParam != 0 && !Combo->Dropped)
            Combo->showPopup();
        else if (Message.WParam == 0 && Combo->Dropped)
            Combo->hidePopup();
        Message.Result = 1;
        return true;
    case CB_GETDROPPEDSTATE: Message.Result = Combo->Dropped ? 1 : 0; return true;
    case CB_GETDROPPEDWIDTH: Message.Result = std::max(Combo->DroppedWidth, Combo->width()); return true;
    case CB_SETDROPPEDWIDTH:
        // Set as the view's minimum, this can make the list wider than the box but not narrower.
        // The scroll bar's share depends on the number of items at the time of this message: a
        // width of 200 with a 16 pixel bar gives 216.
        Combo->DroppedWidth = static_cast<int>(Message.WParam);
        // A list that scrolls needs its scroll bar beside the columns.
        Combo->view()->setMinimumWidth(Combo->DroppedWidth + (Count > Combo->maxVisibleItems()
                                           ? Combo->view()->verticalScrollBar()->sizeHint().width() : 0));
        Message.Result = std::max(Combo->DroppedWidth, Combo->width());
        return true;
    case CB_GETEDITSEL: {
        const auto [Start, End] = Edit != nullptr ? LineEditSelection(Edit) : std::pair<int, int>();
        Message.Result = AnswerSelection(Message, Start, End);
        return true;
    }
    case CB_SETEDITSEL:
        if (Edit == nullptr) {
            Message.Result = CB_ERR;
            return true;
        }
        // Both ends travel in LParam, the start low and the end high. Read as signed 16-bit
        // values, 0xFFFF becomes -1, so 0 with 0xFFFF selects the whole text.
        SelectInLineEdit(Edit, static_cast<std::int16_t>(Message.LParam & 0xFFFF),
                         static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF));
        Message.Result = 1;
        return true;
    case CB_LIMITTEXT:
        if (Edit != nullptr)
            SetLengthLimit(Edit, Message.WParam);
        Message.Result = 1;
        return true;
    case WM_CHAR:
        if (Edit != nullptr)
            TypeInto(Edit, static_cast<WideChar>(Message.WParam));
        return true;
    default: return false;
    }
}

// ---- list boxes ------------------------------------------------------------------------

class TQtListBox final : public QListWidget {
public:
    using QListWidget::QListWidget;
    // Looked at by LB_ADDSTRING alone; LB_INSERTSTRING keeps to the row it is given.
    bool Sorted = false;
    bool Checkable = false;
    // A new item of a check list box gets its check box.
    void Prepare(int Row)
    {
        if (!Checkable || Row < 0 || Row >= count())
            return;
        // Qt draws a check box only for an item that has a check state, so the flag alone would
        // not show one.
        QListWidgetItem* Item = item(Row);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setCheckState(Qt::Unchecked);
    }
    bool SingleSelection() const { return selectionMode() == QAbstractItemView::SingleSelection; }
    int SelectedRow() const
    {
        // Asks for the selection and not the current row, since Qt can have a current row that is
        // not selected.
        const QList<QListWidgetItem*> Items = selectedItems();
        return Items.isEmpty() ? -1 : row(Items.first());
    }
};

QWidget* CreateListBox(const TCreateParams& Params, QWidget* Parent)
{
    auto* List = new TQtListBox(Parent);
    List->Sorted = (Params.Style & LBS_SORT) != 0;
    List->Checkable = (Params.Style & LBS_CHECKBOXES) != 0;
    // Qt raises itemChanged for program changes too; the signal blocker in ListBoxMessage is what
    // leaves only the user's clicks.
    if (List->Checkable)
        QObject::connect(List, &QListWidget::itemChanged, [List] { Command(List, CLBN_CHKCHANGE); });
    if (Params.Style & LBS_EXTENDEDSEL)
        List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (Params.Style & LBS_MULTIPLESEL)
        List->setSelectionMode(QAbstractItemView::MultiSelection);
    else
        List->setSelectionMode(QAbstractItemView::SingleSelection);
    // Scrolling by whole rows lets LB_SETTOPINDEX and LB_GETTOPINDEX speak of the same row.
    List->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Rows of one height are laid out without measuring each: a list of tens
    // of thousands of lines fills in a fraction of the time.
    List->setUniformItemSizes((Params.Style & LBS_OWNERDRAWVARIABLE) == 0);
    if (Params.Style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
        List->setItemDelegate(new TOwnerDrawDelegate(List, List));
    QObject::connect(List, &QListWidget::itemSelectionChanged, [List] { Command(List, LBN_SELCHANGE); });
    // The items' mouse input is the list's own: clicks, double-clicks and drags.
    QtAddWindowPart(List, List->viewport());
    return List;
}

// Answers the list's messages with its signals blocked, which silences the connections of
// CreateListBox. The model and selection model are objects of their own and go on updating the
// view.
bool ListBoxMessage(TQtListBox* List, TMessage& Message)
{
    // Only the user's changes notify.
    const QSignalBlocker Quiet(List);
    const int Count = List->count();
    const int Row = IntArg(Message.WParam);
    const bool InRange = Row >= 0 && Row < Count;
    const auto ItemText = [List](int I) { return List->item(I)->text(); };
    switch (Message.Msg) {
    case LB_ADDSTRING: {
        const QString Text = TextArg(Message.LParam);
        const int At = List->Sorted ? SortedRow(Count, ItemText, Text) : Count;
        List->insertItem(At, Text);
        List->Prepare(At);
        Message.Result = At;
        return true;
    }
    case LB_INSERTSTRING:
        if (Row > Count || Row < -1) {
            Message.Result = LB_ERR;
            return true;
        }
        // The result also serves as the row to insert at, with -1 already turned into the end.
        Message.Result = Row == -1 ? Count : Row;
        List->insertItem(static_cast<int>(Message.Result), TextArg(Message.LParam));
        List->Prepare(static_cast<int>(Message.Result));
        return true;
    case LB_DELETESTRING:
        if (!InRange) {
            Message.Result = LB_ERR;
            return true;
        }
        // Deselected before the removal, as Qt would otherwise pass the selection on to a
        // neighbouring row.
        if (List->SingleSelection() && List->SelectedRow() == Row) {
            List->clearSelection();
            List->setCurrentRow(-1);
        }
        // takeItem hands the item over to the caller, who has to delete it.
        delete List->takeItem(Row);
        Message.Result = List->count();
        return true;
    case LB_RESETCONTENT: List->clear(); return true;
    case LB_SETCOUNT:
        // For this message the argument is the wanted number of items, not a row. Rows go from the
        // end or are added there empty, each with its check box if the list has them: 5 wanted
        // with 3 present adds two.
        while (List->count() > Row)
            delete List->takeItem(List->count() - 1);
        while (List->count() < Row) {
            List->addItem(QString());
            List->Prepare(List->count() - 1);
        }
        return true;
    case CLB_GETSTATE:
        // An item with no check state, such as a header, reads as unchecked.
        Message.Result = !InRange                                                 ? LB_ERR
                         : List->item(Row)->checkState() == Qt::Checked          ? LRESULT(cbChecked)
                         : List->item(Row)->checkState() == Qt::PartiallyChecked ? LRESULT(cbGrayed)
                                                                                 : LRESULT(cbUnchecked);
        return true;
    case CLB_SETSTATE:
        // A header is not checkable and is passed over, but the answer is still 0 because the row
        // exists.
        if (InRange && (List->item(Row)->flags() & Qt::ItemIsUserCheckable))
            List->item(Row)->setCheckState(Message.LParam == cbChecked  ? Qt::Checked
                                           : Message.LParam == cbGrayed ? Qt::PartiallyChecked
                                                                        : Qt::Unchecked);
        Message.Result = InRange ? 0 : LB_ERR;
        return true;
    case CLB_GETFLAGS:
        // The flags lie one role above the item's object, so neither overwrites the other. An item
        // whose flags were never set answers 0.
        Message.Result = InRange ? List->item(Row)->data(Qt::UserRole + 1).toInt() : LB_ERR;
        return true;
    case CLB_SETFLAGS: {
        if (!InRange) {
            Message.Result = LB_ERR;
            return true;
        }
        QListWidgetItem* Item = List->item(Row);
        const auto Flags = static_cast<Cardinal>(Message.LParam);
        const Qt::CheckState Check = Item->checkState();
        Item->setData(Qt::UserRole + 1, static_cast<int>(Flags));
        // Starts from the item's present flags, so those not named below stay as they were.
        Qt::ItemFlags F = Item->flags();
        F.setFlag(Qt::ItemIsEnabled, (Flags & CLBF_DISABLED) == 0);
        // Only a check list has boxes, and a header in it has none.
        F.setFlag(Qt::ItemIsUserCheckable, List->Checkable && (Flags & CLBF_HEADER) == 0);
        F.setFlag(Qt::ItemIsUserTristate, (Flags & CLBF_ALLOWGRAYED) != 0);
        F.setFlag(Qt::ItemIsSelectable, (Flags & CLBF_HEADER) == 0);
        Item->setFlags(F);
        // A header shows no check box and stands out as a caption line.
        if (Flags & CLBF_HEADER) {
            // An invalid value takes the check state away, and with it the box that Qt would draw.
            Item->setData(Qt::CheckStateRole, QVariant());
            Item->setBackground(List->palette().color(QPalette::Highlight));
            Item->setForeground(List->palette().color(QPalette::HighlightedText));
        } else {
            // An item that was a header has lost its check state. Check was then read as
            // unchecked, so its box comes back empty, while other items keep theirs.
            if (!Item->data(Qt::CheckStateRole).isValid() && List->Checkable)
                Item->setCheckState(Check);
            // Empty brushes give the item the list's ordinary colours again.
            Item->setBackground(QBrush());
            Item->setForeground(QBrush());
        }
        Message.Result = 0;
        return true;
    }
    case LB_GETCOUNT: Message.Result = Count; return true;
    case LB_GETTEXT: Message.Result = InRange ? CopyItem(List->item(Row)->text(), Message.LParam) : LB_ERR; return true;
    case LB_GETTEXTLEN: Message.Result = InRange ? List->item(Row)->text().size() : LB_ERR; return true;
    // With several selectable rows there is no one selected row, so the current row is answered
    // instead.
    case LB_GETCURSEL: Message.Result = List->SingleSelection() ? List->SelectedRow() : List->currentRow(); return true;
    case LB_SETCURSEL:
        if (!List->SingleSelection()) {
            Message.Result = LB_ERR;
            return true;
        }
        // Clearing leaves the current row as it is, so the row is then made current and also
        // selected outright. The outcome does not depend on which row was current before.
        List->clearSelection();
        if (InRange) {
            List->setCurrentRow(Row);
            List->item(Row)->setSelected(true);
        } else {
            List->setCurrentRow(-1);
        }
        Message.Result = InRange ? Row : LB_ERR;
        return true;
    case LB_GETCARETINDEX: Message.Result = List->currentRow(); return true;
    case LB_SETCARETINDEX:
        // NoUpdate moves the current row without touching the selection, which setCurrentRow could
        // change.
        if (InRange)
            List->selectionModel()->setCurrentIndex(List->model()->index(Row, 0), QItemSelectionModel::NoUpdate);
        Message.Result = InRange ? 0 : LB_ERR;
        return true;
    case LB_GETSEL: Message.Result = InRange ? (List->item(Row)->isSelected() ? 1 : 0) : LB_ERR; return true;
    case LB_SETSEL: {
        const int Target = static_cast<int>(Message.LParam);
        // Refused for a list with a single selection, which uses LB_SETCURSEL. -1 stands for all
        // rows.
        if (List->SingleSelection() || Target < -1 || Target >= Count) {
            Message.Result = LB_ERR;
            return true;
        }
        // One loop serves both cases: a Target of 2 runs from 2 to below 3, and -1 runs from 0 to
        // below Count.
        for (int I = Target == -1 ? 0 : Target; I < (Target == -1 ? Count : Target + 1); ++I)
            List->item(I)->setSelected(Message.WParam != 0);
        return true;
    }
    case LB_GETTOPINDEX: {
        // A point just inside the viewport's corner falls on the first visible row; an empty list
        // has none there and answers 0.
        const QModelIndex Top = List->indexAt(QPoint(1, 1));
        Message.Result = Top.isValid() ? Top.row() : 0;
        return true;
    }
    case LB_SETTOPINDEX:
        if (InRange)
            List->scrollToItem(List->item(Row), QAbstractItemView::PositionAtTop);
        Message.Result = InRange ? 0 : LB_ERR;
        return true;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        Message.Result = FindItem(Count, ItemText, Row, TextArg(Message.LParam), Message.Msg == LB_FINDSTRINGEXACT);
        return true;
    case LB_GETITEMDATA: Message.Result = InRange ? ItemData(List->item(Row)->data(Qt::UserRole)) : LB_ERR; return true;
    case LB_ITEMFROMPOINT: {
        const QPoint Point(LParamX(Message.LParam), LParamY(Message.LParam));
        // The message's point is relative to the control and indexAt wants the viewport's. A hit
        // answers the bare row, with a high word of 0; a miss sets the high word to 1, so with 5
        // rows it answers 0x10004.
        const QModelIndex At = List->indexAt(List->viewport()->mapFrom(List, Point));
        if (At.isValid()) {
            Message.Result = At.row();
            return true;
        }
        // Below the last row (or in an empty list): the last row, outside.
        Message.Result = static_cast<LRESULT>(MakeLong(static_cast<Word>(Count > 0 ? Count - 1 : 0), 1));
        return true;
    }
    case LB_SETITEMDATA:
        if (InRange)
            List->item(Row)->setData(Qt::UserRole, DataOf(Message.LParam));
        Message.Result = InRange ? 0 : LB_ERR;
        return true;
    default: return false;
    }
}

// ---- buttons and texts -----------------------------------------------------------------

QWidget* CreateButton(const TCreateParams& Params, QWidget* Parent)
{
    const QString Caption = Q(Params.Caption);
    switch (Params.Style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
    case BS_AUTO3STATE: {
        auto* Box = new QCheckBox(Caption, Parent);
        // The type is compared as a whole value, because the button kinds are numbers and not
        // single bits.
        Box->setTristate((Params.Style & BS_TYPEMASK) == BS_AUTO3STATE);
        // Qt raises clicked for the user's click but not for setCheckState, so BM_SETCHECK does
        // not notify.
        QObject::connect(Box, &QCheckBox::clicked, [Box] { Command(Box, BN_CLICKED); });
        return Box;
    }
    case BS_AUTORADIOBUTTON: {
        auto* Radio = new QRadioButton(Caption, Parent);
        QObject::connect(Radio, &QRadioButton::clicked, [Radio] { Command(Radio, BN_CLICKED); });
        return Radio;
    }
    case BS_GROUPBOX: return new QGroupBox(Caption, Parent);
    default: return nullptr; // a push button
    }
}

bool CheckMessage(QAbstractButton* Button, TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETTEXT:
        Button->setText(TextArg(Message.LParam));
        Message.Result = 1;
        return true;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return AnswerText(Message, Button->text());
    case BM_GETCHECK:
        // A box in the middle state also counts as checked in isChecked, so a check box is asked
        // for its full state.
        if (auto* Box = qobject_cast<QCheckBox*>(Button))
            Message.Result = Box->checkState() == Qt::Checked          ? BST_CHECKED
                             : Box->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                         : BST_UNCHECKED;
        else
            Message.Result = Button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        return true;
    case BM_SETCHECK:
        if (auto* Box = qobject_cast<QCheckBox*>(Button)) {
            Box->setCheckState(Message.WParam == BST_CHECKED         ? Qt::Checked
                               : Message.WParam == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                     : Qt::Unchecked);
        } else {
            // An exclusive radio button cannot be unchecked by itself.
            const bool Exclusive = Button->autoExclusive();
            // While exclusiveness is off, checking this button does not uncheck its neighbours, so
            // whoever sends the message has to uncheck them. The former setting is put back
            // afterwards.
            Button->setAutoExclusive(false);
            Button->setChecked(Message.WParam == BST_CHECKED);
            Button->setAutoExclusive(Exclusive);
        }
        return true;
    default: return false;
    }
}

QWidget* CreateStatic(const TCreateParams& Params, QWidget* Parent)
{
    auto* Label = new QLabel(Parent);
    // Without this, Qt would guess the format and could render a text such as "<b>" as markup.
    Label->setTextFormat(Qt::PlainText);
    // Has to be set before the first SetStaticText, which reads it to decide whether "&" is a
    // mark.
    Label->setProperty("orvNoPrefix", (Params.Style & SS_NOPREFIX) != 0);
    Qt::Alignment Align = Qt::AlignLeft;
    if (Params.Style & SS_CENTER)
        Align = Qt::AlignHCenter;
    else if (Params.Style & SS_RIGHT)
        Align = Qt::AlignRight;
    Label->setAlignment(Align | Qt::AlignTop);
    return Label;
}

// A static text keeps its text as given ("orvText") and shows it without
// its mnemonic mark.
void SetStaticText(QLabel* Label, const QString& Text)
{
    // The property also marks the label as one of this kind: QtStdControlMessage passes over
    // labels that lack it.
    Label->setProperty("orvText", Text);
    Label->setText(Label->property("orvNoPrefix").toBool() ? Text : StripMnemonic(Text));
}

bool StaticMessage(QLabel* Label, TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETTEXT:
        SetStaticText(Label, TextArg(Message.LParam));
        Message.Result = 1;
        return true;
    case WM_GETTEXT:
    // Answers the text as it was given: "&Name" shows as "Name" but is read back as "&Name".
    case WM_GETTEXTLENGTH: return AnswerText(Message, Label->property("orvText").toString());
    default: return false;
    }
}
} // namespace

// Returns null for a class not handled here and also for a push button, so the caller must be
// ready for null.
QWidget* QtCreateStdControl(const TCreateParams& Params, WideStringView NativeClass, QWidget* Parent)
{
    if (NativeClass == NativeEdit)
        return (Params.Style & ES_MULTILINE) != 0 ? CreateMemo(Params, Parent) : CreateLineEdit(Params, Parent);
    if (NativeClass == NativeComboBox)
        return CreateComboBox(Params, Parent);
    if (NativeClass == NativeListBox)
        return CreateListBox(Params, Parent);
    if (NativeClass == NativeButton)
        return CreateButton(Params, Parent);
    if (NativeClass == NativeStatic) {
        // The caption is set here because CreateStatic only prepares the label; the order keeps
        // the prefix style known before the text.
        auto* Label = static_cast<QLabel*>(CreateStatic(Params, Parent));
        SetStaticText(Label, Q(Params.Caption));
        return Label;
    }
    return nullptr;
}

// Picks the handler by the widget's actual class and returns false for a message or widget it does
// not answer.
bool QtStdControlMessage(QWidget* Widget, TMessage& Message)
{
    if (auto* Edit = qobject_cast<QLineEdit*>(Widget))
        return LineEditMessage(Edit, Message);
    if (auto* Memo = qobject_cast<QPlainTextEdit*>(Widget))
        return MemoMessage(Memo, Message);
    // TQtComboBox and TQtListBox have no Q_OBJECT of their own, so dynamic_cast is needed to tell
    // them from a plain QComboBox or QListWidget.
    if (auto* Combo = dynamic_cast<TQtComboBox*>(Widget))
        return ComboBoxMessage(Combo, Message);
    if (auto* List = dynamic_cast<TQtListBox*>(Widget))
        return ListBoxMessage(List, Message);
    if (auto* Box = qobject_cast<QGroupBox*>(Widget)) {
        if (Message.Msg == WM_SETTEXT) {
            Box->setTitle(TextArg(Message.LParam));
            Message.Result = 1;
            return true;
        }
        return (Message.Msg == WM_GETTEXT || Message.Msg == WM_GETTEXTLENGTH) && AnswerText(Message, Box->title());
    }
    if (auto* Label = qobject_cast<QLabel*>(Widget); Label != nullptr && Label->property("orvText").isValid())
        return StaticMessage(Label, Message);
    // Check boxes and radio buttons are named one by one because a push button is a
    // QAbstractButton as well and must not end up in CheckMessage.
    if (qobject_cast<QCheckBox*>(Widget) != nullptr || qobject_cast<QRadioButton*>(Widget) != nullptr)
        return CheckMessage(static_cast<QAbstractButton*>(Widget), Message);
    return false;
}
