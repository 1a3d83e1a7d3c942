// The rich edit on Qt: a QTextEdit whose document is shown from and read
// back into the class library's rich-text documents (RichText.h).
//
// Invariants:
//  - Positions are the QTextDocument's own: a paragraph break counts one,
//    as in the platform's version 2.0 rich edit; texts show it as CR, and a
//    line break inside a paragraph (U+2028 in Qt) as U+000B.
//  - What Qt cannot say exactly of a document is kept in the formats'
//    user properties: a paragraph's indents in twips, and that a link's
//    blue or underline is only how a link shows (the run has neither).
//    So reading back what was shown gives the same document.
//  - Rich text pasted from the clipboard goes through the same bounded
//    reader as every other outside RTF; copying puts RTF beside the text.
#include "QtTextEditMessages.h"
#include "QtHandles.h"
#include "QtWidgetSet.h"

#include "CodePages.h"
#include "Grids.h"
#include "RichEdit.h"
#include "RichEditFormats.h"
#include "RichEditPositions.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMimeData>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
constexpr WideChar kLineBreak = 0x000B;
// The numbers start above QTextFormat::UserProperty, so they cannot collide with the property ids
// Qt uses itself. The first three go on paragraph formats, the last two on character formats.
constexpr int kLeftIndent = QTextFormat::UserProperty + 1;
constexpr int kRightIndent = QTextFormat::UserProperty + 2;
constexpr int kFirstIndent = QTextFormat::UserProperty + 3;
constexpr int kLinkColourShown = QTextFormat::UserProperty + 4;
constexpr int kLinkUnderlineShown = QTextFormat::UserProperty + 5;
// Shown for a link whose run has no colour. CharFormat marks such a run with kLinkColourShown, so
// this blue is not mistaken for the run's own when it is read back.
const QColor kLinkColour(0, 0, 238);
const QString kRtfMime = QStringLiteral("text/rtf");

// Twips (1/1440 inch) as the document's pixels (1/96 inch).
qreal Pixels(int Twips)
{
    // 1440 / 96 gives 15 twips to the pixel: an indent of 720 twips, half an inch, becomes 48
    // pixels. The result stays fractional, so small indents are not rounded away.
    return Twips / 15.0;
}

QColor ColourOf(std::int32_t Color)
{
    // Red sits in the lowest byte and blue in the third: 0x0000FF is pure red, and 0xEE0000 is the
    // blue of kLinkColour. Negative values mean no colour, so callers must test for them first.
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

std::int32_t ColorOf(const QColor& Colour)
{
    // The inverse of ColourOf. Alpha is dropped, and the result is zero or above, so it cannot be
    // confused with the negative value for no colour.
    return Colour.red() | (Colour.green() << 8) | (Colour.blue() << 16);
}

// ---- documents into Qt and back -------------------------------------------------------

QTextCharFormat CharFormat(const TRichCharFormat& Format)
{
    // An empty font name, a size of zero and a negative colour set no property at all. The
    // document's defaults then apply, and RichCharFormat can tell such a run from one that names
    // these values.
    QTextCharFormat Result;
    if (!Format.FontName.empty())
        Result.setFontFamilies({Q(Format.FontName)});
    // Half points allow sizes such as 10.5 points, which arrives here as 21.
    if (Format.SizeHalfPoints > 0)
        Result.setFontPointSize(Format.SizeHalfPoints / 2.0);
    Result.setFontWeight(Format.Bold ? QFont::Bold : QFont::Normal);
    Result.setFontItalic(Format.Italic);
    Result.setFontUnderline(Format.Underline);
    Result.setFontStrikeOut(Format.StrikeOut);
    if (Format.Color >= 0)
        Result.setForeground(ColourOf(Format.Color));
    if (!Format.Link.empty()) {
        Result.setAnchor(true);
        Result.setAnchorHref(Q(Format.Link));
        // The link's look is added only where the run has no colour or underline of its own, and
        // each addition gets its marker. A red link stays red without a marker, so its colour is
        // read back as the run's.
        if (Format.Color < 0) {
            Result.setForeground(kLinkColour);
            Result.setProperty(kLinkColourShown, true);
        }
        if (!Format.Underline) {
            Result.setFontUnderline(true);
            Result.setProperty(kLinkUnderlineShown, true);
        }
    }
    return Result;
}

TRichCharFormat RichCharFormat(const QTextCharFormat& Format)
{
    // The inverse of CharFormat. What the format does not carry keeps the default of
    // TRichCharFormat, and a look marked as added for a link is left out.
    TRichCharFormat Result;
    const QStringList Families = Format.fontFamilies().toStringList();
    if (!Families.isEmpty())
        Result.FontName = FromQ(Families.front());
    // Rounding undoes the halving exactly despite floating point: 10.5 points gives 21 half
    // points. Without the property no size is reported, so a default size does not turn into an
    // explicit one.
    if (Format.hasProperty(QTextFormat::FontPointSize) && Format.fontPointSize() > 0)
        Result.SizeHalfPoints = static_cast<int>(std::lround(Format.fontPointSize() * 2));
    // The rich document knows only bold or not, so weights from DemiBold upwards count as bold.
    Result.Bold = Format.fontWeight() >= QFont::DemiBold;
    Result.Italic = Format.fontItalic();
    Result.Underline = Format.fontUnderline() && !Format.boolProperty(kLinkUnderlineShown);
    Result.StrikeOut = Format.fontStrikeOut();
    if (Format.hasProperty(QTextFormat::ForegroundBrush) && Format.foreground().style() != Qt::NoBrush &&
        !Format.boolProperty(kLinkColourShown))
        Result.Color = ColorOf(Format.foreground().color());
    if (Format.isAnchor())
        Result.Link = FromQ(Format.anchorHref());
    return Result;
}

QTextBlockFormat BlockFormat(const TRichParaFormat& Format)
{
    QTextBlockFormat Result;
    switch (Format.Alignment) {
    case TRichAlignment::Left: Result.setAlignment(Qt::AlignLeft); break;
    case TRichAlignment::Center: Result.setAlignment(Qt::AlignHCenter); break;
    case TRichAlignment::Right: Result.setAlignment(Qt::AlignRight); break;
    case TRichAlignment::Justify: Result.setAlignment(Qt::AlignJustify); break;
    }
    // A bullet's list indents the paragraph by itself; the bullet hangs.
    const int Left = Format.Bullet ? Format.LeftIndent - 720 : Format.LeftIndent;
    // Margins cannot go below zero here, though the twips may. A bulleted paragraph indented by
    // 1080 twips leaves 360 for the margin, which is 24 pixels; one indented by 360 would give
    // -360 and gets 0.
    Result.setLeftMargin(Pixels(std::max(0, Left)));
    Result.setRightMargin(Pixels(std::max(0, Format.RightIndent)));
    Result.setTextIndent(Format.Bullet ? 0 : Pixels(Format.FirstIndent));
    // The values are stored before clamping and before the bullet's share is taken off.
    // RichParaFormat reads these and not the margins, from which the original numbers could not be
    // worked out again.
    Result.setProperty(kLeftIndent, Format.LeftIndent);
    Result.setProperty(kRightIndent, Format.RightIndent);
    Result.setProperty(kFirstIndent, Format.FirstIndent);
    return Result;
}

TRichParaFormat RichParaFormat(const QTextBlock& Block)
{
    const QTextBlockFormat Format = Block.blockFormat();
    TRichParaFormat Result;
    // The vertical flags are masked off first. An alignment that matches none of the three tests
    // keeps the default of TRichParaFormat.
    const Qt::Alignment Horizontal = Format.alignment() & Qt::AlignHorizontal_Mask;
    if (Horizontal & Qt::AlignHCenter)
        Result.Alignment = TRichAlignment::Center;
    else if (Horizontal & Qt::AlignRight)
        Result.Alignment = TRichAlignment::Right;
    else if (Horizontal & Qt::AlignJustify)
        Result.Alignment = TRichAlignment::Justify;
    // Being in a list is what makes a paragraph bulleted; no property records it. Code that adds
    // or removes bullets must therefore change list membership, or the change will not be read
    // back.
    Result.Bullet = Block.textList() != nullptr;
    // An absent property reads as 0, so paragraphs that did not come through BlockFormat, such as
    // those of plain text, report no indents.
    Result.LeftIndent = Format.intProperty(kLeftIndent);
    Result.RightIndent = Format.intProperty(kRightIndent);
    Result.FirstIndent = Format.intProperty(kFirstIndent);
    return Result;
}

QString QtRunText(const WideString& Text)
{
    // ReadDocument makes the opposite replacement. Qt keeps U+2028 inside the paragraph, so the
    // number of paragraphs stays that of the rich document.
    QString Result = Q(Text);
    Result.replace(QChar(kLineBreak), QChar(QChar::LineSeparator));
    return Result;
}

// Inserts Document at the cursor: its first paragraph joins the cursor's.
void InsertDocument(QTextCursor& Cursor, const TRichDocument& Document)
{
    // The list that a run of neighbouring bulleted paragraphs shares; null when the next bullet
    // has to start a new one.
    QTextList* List = nullptr;
    for (std::size_t I = 0; I < Document.Paragraphs.size(); ++I) {
        const TRichParagraph& Paragraph = Document.Paragraphs[I];
        // The first paragraph formats the block the cursor is already in and the others each open
        // one, so three paragraphs add two blocks. Text that stood after the cursor ends up behind
        // the last inserted run.
        if (I > 0)
            Cursor.insertBlock(BlockFormat(Paragraph.Format));
        else
            Cursor.setBlockFormat(BlockFormat(Paragraph.Format));
        if (Paragraph.Format.Bullet) {
            if (List == nullptr) {
                QTextListFormat Bullets;
                Bullets.setStyle(QTextListFormat::ListDisc);
                Bullets.setIndent(1);
                List = Cursor.createList(Bullets);
            } else
                List->add(Cursor.block());
        } else {
            // The cursor's block may belong to a list from before the insertion. It has to leave
            // it, since RichParaFormat would otherwise report a bullet that the inserted paragraph
            // does not have.
            if (QTextList* Own = Cursor.block().textList())
                Own->remove(Cursor.block());
            // A plain paragraph ends the shared list, so bullets after it form a list of their
            // own.
            List = nullptr;
        }
        for (const TRichRun& Run : Paragraph.Runs)
            Cursor.insertText(QtRunText(Run.Text), CharFormat(Run.Format));
    }
}

TRichDocument ReadDocument(const QTextDocument* Source, int From, int To)
{
    // Reads the positions From up to, but not including, To. A block that starts exactly at To is
    // still visited and gives an empty paragraph, which keeps a selected paragraph break. With the
    // paragraphs "ab" and "cd", the range 1 to 3 gives "b" and an empty paragraph.
    TRichDocument Result;
    for (QTextBlock Block = Source->findBlock(From); Block.isValid() && Block.position() <= To;
         Block = Block.next()) {
        TRichParagraph Paragraph;
        Paragraph.Format = RichParaFormat(Block);
        for (auto It = Block.begin(); !It.atEnd(); ++It) {
            const QTextFragment Fragment = It.fragment();
            // Each fragment is cut to the requested range. A fragment at position 0 with length 2,
            // read from 1, gives Start 1 and End 2, so one character is taken. Fragments wholly
            // outside have Start at or past End and are skipped.
            const int Start = std::max(From, Fragment.position());
            const int End = std::min(To, Fragment.position() + Fragment.length());
            if (Start >= End)
                continue;
            QString Text = Fragment.text().mid(Start - Fragment.position(), End - Start);
            Text.replace(QChar(QChar::LineSeparator), QChar(kLineBreak));
            Paragraph.Append(FromQ(Text), RichCharFormat(Fragment.charFormat()));
        }
        Result.Paragraphs.push_back(std::move(Paragraph));
    }
    // Readers of the result can count on at least one paragraph, even when From lies in no block.
    if (Result.Paragraphs.empty())
        Result.Paragraphs.emplace_back();
    return Result;
}

// ---- the widget -------------------------------------------------------------------------

class TQtRichEdit final : public QTextEdit {
public:
    explicit TQtRichEdit(QWidget* Parent) : QTextEdit(Parent)
    {
        // EventMask starts at 0, so neither signal is reported until EM_SETEVENTMASK asks for it.
        // EN_CHANGE travels in the high word of a CN_COMMAND, whereas EN_SELCHANGE travels in a
        // notification header.
        connect(this, &QTextEdit::textChanged, this, [this] {
            if (EventMask & ENM_CHANGE)
                Notify(CN_COMMAND, MakeLong(0, EN_CHANGE));
        });
        connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
            if ((EventMask & ENM_SELCHANGE) == 0)
                return;
            NMHDR Header;
            Header.hwndFrom = H(this);
            Header.code = EN_SELCHANGE;
            SendNotify(Header);
        });
    }

    LPARAM EventMask = 0;

    // The selection shows while the window has the focus; while it has not,
    // only without ES_NOHIDESEL. EM_HIDESELECTION hides or shows it now.
    void HideSelection(bool Hide, bool ChangeStyle)
    {
        // With ChangeStyle the choice also governs later losses of focus. Without it the choice
        // lasts until the next focus change, when focusInEvent or focusOutEvent sets
        // SelectionHidden afresh.
        if (ChangeStyle)
            HideWhenUnfocused = Hide;
        SelectionHidden = Hide;
        ShowSelectionState();
    }
    void SetHideWhenUnfocused(bool Hide)
    {
        HideWhenUnfocused = Hide;
        // A window that has the focus goes on showing its selection; the new setting takes effect
        // there when the focus leaves.
        SelectionHidden = Hide && !hasFocus();
        ShowSelectionState();
    }

protected:
    void focusInEvent(QFocusEvent* Event) override
    {
        SelectionHidden = false;
        ShowSelectionState();
        QTextEdit::focusInEvent(Event);
    }
    void focusOutEvent(QFocusEvent* Event) override
    {
        // Going back to HideWhenUnfocused drops what an EM_HIDESELECTION without the style flag
        // had set for the time being.
        SelectionHidden = HideWhenUnfocused;
        ShowSelectionState();
        QTextEdit::focusOutEvent(Event);
    }

    bool canInsertFromMimeData(const QMimeData* Source) const override
    {
        // Content that offers neither RTF nor text, such as HTML alone, is refused.
        // insertFromMimeData depends on this: whatever is not RTF it inserts as text.
        return Source->hasFormat(kRtfMime) || Source->hasText();
    }

    void insertFromMimeData(const QMimeData* Source) override
    {
        // The widget's read-only state does not hold back edits made through a QTextCursor, so it
        // must be tested here before the document is touched.
        if (isReadOnly())
            return;
        QTextCursor Cursor = textCursor();
        if (Source->hasFormat(kRtfMime)) {
            // RTF is ASCII; stray bytes beyond it are of the system code page.
            const QByteArray Bytes = Source->data(kRtfMime);
            const WideString Rtf = SystemBytesToWide(std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())));
            // The edit block joins the removal of the selection and the many insertions into one
            // undo step, so a single undo brings back the text from before the paste.
            Cursor.beginEditBlock();
            Cursor.removeSelectedText();
            InsertDocument(Cursor, ReadRichDocument(Rtf));
            Cursor.endEditBlock();
        } else
            Cursor.insertText(Source->text());
        // textCursor() gave a copy, so the widget's caret moves behind the pasted text only when
        // the copy is handed back.
        setTextCursor(Cursor);
    }

    QMimeData* createMimeDataFromSelection() const override
    {
        // The caller takes ownership of the returned object, as Qt expects of this override.
        auto* Data = new QMimeData;
        const QTextCursor Cursor = textCursor();
        // selectedText() marks paragraph breaks with U+2029 and line breaks with U+2028. Other
        // programs expect newlines in plain text, so both become one; the difference between them
        // survives in the RTF.
        QString Text = Cursor.selectedText();
        Text.replace(QChar(QChar::ParagraphSeparator), QChar(u'\n'));
        Text.replace(QChar(QChar::LineSeparator), QChar(u'\n'));
        Data->setText(Text);
        const WideString Rtf = WriteRichDocument(
            ReadDocument(document(), Cursor.selectionStart(), Cursor.selectionEnd()), SystemCodePage());
        Data->setData(kRtfMime, QByteArray(WideToSystemBytes(Rtf).c_str()));
        return Data;
    }

private:
    // A hidden selection is drawn in the colours of the text around it.
    void ShowSelectionState()
    {
        QPalette Colours = palette();
        // The normal highlight colours come from the application's palette, because this widget's
        // own ones have been overwritten if the selection was hidden before.
        const QPalette Standard = QApplication::palette(this);
        for (const QPalette::ColorGroup Group : {QPalette::Active, QPalette::Inactive}) {
            // Hiding gives the highlight the background colour and the selected text the normal
            // text colour. The selection itself stays as it is, so messages that read or replace
            // it work the same while it is hidden.
            Colours.setColor(Group, QPalette::Highlight,
                             SelectionHidden ? Colours.color(Group, QPalette::Base)
                                             : Standard.color(Group, QPalette::Highlight));
            Colours.setColor(Group, QPalette::HighlightedText,
                             SelectionHidden ? Colours.color(Group, QPalette::Text)
                                             : Standard.color(Group, QPalette::HighlightedText));
        }
        setPalette(Colours);
    }

    bool HideWhenUnfocused = true;
    bool SelectionHidden = true;

    void Notify(Cardinal Msg, WPARAM WParam)
    {
        // The procedure is looked up at each call and kept in a local copy, so the one being
        // called stays alive even if the handler replaces it. A window without a procedure gets no
        // notification.
        TWindowProcedure Proc = WidgetSet().GetWindowProc(H(this));
        if (!Proc)
            return;
        TMessage Message{Msg, WParam, 0, 0};
        Proc(Message);
    }
};

// ---- messages ---------------------------------------------------------------------------

QString WindowText(const QString& Text)
{
    // Both replacements exchange one character for one, so lengths and offsets in the result still
    // agree with positions in the document.
    QString Result = Text;
    Result.replace(QChar(QChar::ParagraphSeparator), QChar(u'\r'));
    Result.replace(QChar(QChar::LineSeparator), QChar(kLineBreak));
    return Result;
}

QString BlockText(const QTextBlock& Block)
{
    return WindowText(Block.text());
}

// The whole text: paragraphs ended by CR, but for the last.
QString AllText(const QTextDocument* Document)
{
    QString Text;
    for (QTextBlock Block = Document->begin(); Block.isValid(); Block = Block.next()) {
        // The separator goes before each paragraph but the first. "ab" and "cd" give "ab", CR,
        // "cd": five characters, in which "c" has index 3, the same as its position in the
        // document.
        if (Block != Document->begin())
            Text += u'\r';
        Text += BlockText(Block);
    }
    return Text;
}

// A text given to the window: CR LF, CR and LF break paragraphs, U+000B
// breaks a line.
QString DocumentText(const WideChar* Text)
{
    QString Result = Text == nullptr ? QString() : Q(WideString(Text));
    // CR LF must be replaced before the lone CR. In the other order the CR of a pair would become
    // a second newline, and "a", CR, LF, "b" would gain an empty paragraph.
    Result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Result.replace(u'\r', u'\n');
    Result.replace(QChar(kLineBreak), QChar(QChar::LineSeparator));
    return Result;
}

LRESULT CopyOut(const QString& Text, WideChar* Buffer, std::size_t Size)
{
    if (Buffer == nullptr || Size == 0)
        return 0;
    // Size counts characters including the terminator. "abcd" into a buffer of 3 copies "ab", ends
    // it with a zero and returns 2.
    const auto Count = std::min<std::size_t>(static_cast<std::size_t>(Text.size()), Size - 1);
    std::copy_n(reinterpret_cast<const WideChar*>(Text.utf16()), Count, Buffer);
    Buffer[Count] = 0;
    return static_cast<LRESULT>(Count);
}

int LastPosition(const QTextDocument* Document)
{
    // characterCount() includes the separator that ends the last paragraph. An empty document
    // counts 1, which makes its last position 0; "ab" and "cd" count 6, which makes it 5.
    return Document->characterCount() - 1;
}

void Select(QTextEdit* Edit, int Start, int End)
{
    const int Last = LastPosition(Edit->document());
    QTextCursor Cursor = Edit->textCursor();
    // A negative Start removes the selection and leaves the caret where it is. A negative End
    // means the end of the text, so 0 and -1 select everything.
    if (Start < 0) {
        Cursor.clearSelection();
    } else {
        Cursor.setPosition(std::clamp(Start, 0, Last));
        // Start becomes the anchor and End the caret, so an End below Start gives a selection that
        // runs backwards. Positions beyond the text are moved to its end.
        Cursor.setPosition(End < 0 ? Last : std::clamp(End, 0, Last), QTextCursor::KeepAnchor);
    }
    Edit->setTextCursor(Cursor);
}

// Plain text keeps nothing of the formatting that was there before.
void SetPlainText(QTextEdit* Edit, const QString& Text)
{
    QTextDocument* Document = Edit->document();
    Document->clear();
    QTextCursor Cursor(Document);
    // The block left after clearing gets an empty format explicitly, so that no alignment, margin
    // or indent property from the old text reaches the new one.
    Cursor.setBlockFormat(QTextBlockFormat());
    Cursor.insertText(Text, QTextCharFormat());
    Cursor.setPosition(0);
    Edit->setTextCursor(Cursor);
    // Set after the cursor, as it governs what is typed next: with nothing selected, this is also
    // the format that SelectionCharFormat reports.
    Edit->setCurrentCharFormat(QTextCharFormat());
}

LRESULT Find(const QTextEdit* Edit, WPARAM Flags, FINDTEXTEXW* Find)
{
    if (Find == nullptr || Find->lpstrText == nullptr)
        return -1;
    const QTextDocument* Document = Edit->document();
    const int Last = LastPosition(Document);
    const int From = std::clamp(Find->chrg.cpMin, 0, Last);
    // A negative cpMax extends the range to the end of the text. Both ends are clamped, so a range
    // beyond the document does not reach Qt.
    const int To = Find->chrg.cpMax < 0 ? Last : std::clamp(Find->chrg.cpMax, 0, Last);
    QTextDocument::FindFlags Options;
    if (Flags & FR_MATCHCASE)
        Options |= QTextDocument::FindCaseSensitively;
    if (Flags & FR_WHOLEWORD)
        Options |= QTextDocument::FindWholeWords;
    const QString Text = Q(WideString(Find->lpstrText));
    QTextCursor Found;
    if (Flags & FR_DOWN) {
        Found = Document->find(Text, From, Options);
    } else {
        Options |= QTextDocument::FindBackward;
        // A backward search begins at the higher end of the range, so the caller may give the two
        // limits in either order.
        Found = Document->find(Text, std::max(From, To), Options);
    }
    const int Low = std::min(From, To);
    const int High = std::max(From, To);
    // Qt's search knows where to begin but not where to stop, so the hit is checked against the
    // range. In the range 0 to 4, a match from 3 to 6 counts as not found.
    if (Found.isNull() || Found.selectionStart() < Low || Found.selectionEnd() > High)
        return -1;
    Find->chrgText.cpMin = Found.selectionStart();
    Find->chrgText.cpMax = Found.selectionEnd();
    return Found.selectionStart();
}

// The format of the selection's first character, or of what is typed next.
TRichCharFormat SelectionCharFormat(const QTextEdit* Edit)
{
    QTextCursor Cursor = Edit->textCursor();
    if (!Cursor.hasSelection())
        return RichCharFormat(Edit->currentCharFormat());
    // A cursor's charFormat() describes the character before it, so the cursor must stand one past
    // the start. For a selection from 3 to 5 it goes to 4 and reads the character at 3.
    Cursor.setPosition(Cursor.selectionStart() + 1);
    return RichCharFormat(Cursor.charFormat());
}

void SetSelectionCharFormat(QTextEdit* Edit, const TRichSelCharFormat& Selection)
{
    // Change holds just the attributes named in the mask, so merging it leaves the others of each
    // run alone. With no selection the merge affects what is typed next.
    QTextCharFormat Change;
    if (Selection.Mask & CFM_FACE)
        Change.setFontFamilies({Q(Selection.Format.FontName)});
    if ((Selection.Mask & CFM_SIZE) && Selection.Format.SizeHalfPoints > 0)
        Change.setFontPointSize(Selection.Format.SizeHalfPoints / 2.0);
    if (Selection.Mask & CFM_BOLD)
        Change.setFontWeight(Selection.Format.Bold ? QFont::Bold : QFont::Normal);
    if (Selection.Mask & CFM_ITALIC)
        Change.setFontItalic(Selection.Format.Italic);
    if (Selection.Mask & CFM_UNDERLINE)
        Change.setFontUnderline(Selection.Format.Underline);
    Edit->mergeCurrentCharFormat(Change);
}

// Alignment and bullets of every paragraph the selection touches.
void SetSelectionParaFormat(QTextEdit* Edit, const TRichSelParaFormat& Selection)
{
    QTextCursor Cursor = Edit->textCursor();
    Cursor.beginEditBlock();
    if (Selection.Mask & PFM_ALIGNMENT) {
        QTextBlockFormat Change;
        switch (Selection.Format.Alignment) {
        case TRichAlignment::Center: Change.setAlignment(Qt::AlignHCenter); break;
        case TRichAlignment::Right: Change.setAlignment(Qt::AlignRight); break;
        case TRichAlignment::Justify: Change.setAlignment(Qt::AlignJustify); break;
        default: Change.setAlignment(Qt::AlignLeft); break;
        }
        // Merging, unlike setting, keeps the paragraphs' margins and the indents stored in their
        // user properties.
        Cursor.mergeBlockFormat(Change);
    }
    if (Selection.Mask & PFM_NUMBERING) {
        if (Selection.Format.Bullet) {
            if (Cursor.currentList() == nullptr) {
                QTextListFormat Bullets;
                Bullets.setStyle(QTextListFormat::ListDisc);
                Bullets.setIndent(1);
                Cursor.createList(Bullets);
            }
        } else {
            const QTextDocument* Document = Edit->document();
            // The last block is found before the loop and compared after its own turn, so it is
            // handled too. Taking blocks out of lists changes no text, so this block remains the
            // right one to stop at.
            const QTextBlock Last = Document->findBlock(Cursor.selectionEnd());
            for (QTextBlock Block = Document->findBlock(Cursor.selectionStart()); Block.isValid();
                 Block = Block.next()) {
                if (QTextList* List = Block.textList()) {
                    List->remove(Block);
                    QTextCursor At(Block);
                    QTextBlockFormat Plain = Block.blockFormat();
                    // QTextList::remove adds the list's indent to the paragraph's own format, to
                    // keep it in place. Without this reset a paragraph that lost its bullet would
                    // stay shifted to the right.
                    Plain.setIndent(0);
                    At.setBlockFormat(Plain);
                }
                if (Block == Last)
                    break;
            }
        }
    }
    Cursor.endEditBlock();
}

bool RichEditMessage(TQtRichEdit* Edit, TMessage& Message)
{
    // Returns true when the message was dealt with, with its answer in Message.Result. Messages
    // not listed here go on to TextEditMessage, whose answer is passed back.
    QTextDocument* Document = Edit->document();
    // Lines in these messages are paragraphs, so a paragraph wrapped over three rows is one line.
    // A negative number stands for the paragraph with the caret, and a number past the end gives
    // an invalid block that the caller must test.
    const auto LineBlock = [&](std::intptr_t Line) {
        return Line < 0 ? Edit->textCursor().block() : Document->findBlockByNumber(static_cast<int>(Line));
    };
    switch (Message.Msg) {
    case WM_SETTEXT: {
        SetPlainText(Edit, DocumentText(reinterpret_cast<const WideChar*>(Message.LParam)));
        Message.Result = 1;
        return true;
    }
    // Counts the same text that WM_GETTEXT copies, without the terminator, so the caller needs a
    // buffer one character larger.
    case WM_GETTEXTLENGTH: Message.Result = AllText(Document).size(); return true;
    case EM_CHARFROMPOS: {
        // Each half is read as a signed 16-bit number, so a point left of or above the text stays
        // negative: 0xFFFF means -1, not 65535.
        const QPoint Point(static_cast<std::int16_t>(Message.LParam & 0xFFFF),
                           static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF));
        Message.Result = Edit->cursorForPosition(Point).position();
        return true;
    }
    case EM_POSFROMCHAR: {
        // The position just after the last character is still valid, being where the caret stands
        // at the end. With "ab" and "cd", 5 has a place and 6 answers -1.
        if (Message.WParam > static_cast<WPARAM>(std::max(0, Document->characterCount() - 1))) {
            Message.Result = -1;
            return true;
        }
        QTextCursor Cursor(Document);
        Cursor.setPosition(static_cast<int>(Message.WParam));
        const QRect Place = Edit->cursorRect(Cursor);
        // Packed as EM_CHARFROMPOS unpacks it: x in the low word, y in the high one. The masks
        // keep a negative x, as of text scrolled out to the left, from spilling into y.
        Message.Result = (Place.left() & 0xFFFF) | ((Place.top() & 0xFFFF) << 16);
        return true;
    }
    case WM_GETTEXT:
        Message.Result = CopyOut(AllText(Document), reinterpret_cast<WideChar*>(Message.LParam), Message.WParam);
        return true;
    case EM_GETSEL: {
        const QTextCursor Cursor = Edit->textCursor();
        if (Message.WParam != 0)
            *reinterpret_cast<DWORD*>(Message.WParam) = static_cast<DWORD>(Cursor.selectionStart());
        if (Message.LParam != 0)
            *reinterpret_cast<DWORD*>(Message.LParam) = static_cast<DWORD>(Cursor.selectionEnd());
        // The packed answer has 16 bits for each end, so positions above 65535 are reported as
        // 65535. The pointers, where given, receive the full values.
        Message.Result = MakeLong(static_cast<Word>(std::min(Cursor.selectionStart(), 0xFFFF)),
                                  static_cast<Word>(std::min(Cursor.selectionEnd(), 0xFFFF)));
        return true;
    }
    case EM_EXGETSEL: {
        const QTextCursor Cursor = Edit->textCursor();
        if (auto* Range = reinterpret_cast<CHARRANGE*>(Message.LParam)) {
            Range->cpMin = Cursor.selectionStart();
            Range->cpMax = Cursor.selectionEnd();
        }
        return true;
    }
    case EM_SETSEL:
        // The cast through a signed type of the same width keeps a start of -1 negative, which
        // Select takes as the wish to clear the selection.
        Select(Edit, static_cast<int>(static_cast<std::intptr_t>(Message.WParam)), static_cast<int>(Message.LParam));
        return true;
    case EM_EXSETSEL:
        if (const auto* Range = reinterpret_cast<const CHARRANGE*>(Message.LParam))
            Select(Edit, Range->cpMin, Range->cpMax);
        return true;
    case EM_REPLACESEL: {
        QTextCursor Cursor = Edit->textCursor();
        // insertText replaces the selection if there is one; otherwise it inserts at the caret.
        // Handing the cursor back leaves the caret behind the new text.
        Cursor.insertText(DocumentText(reinterpret_cast<const WideChar*>(Message.LParam)));
        Edit->setTextCursor(Cursor);
        return true;
    }
    case EM_GETSELTEXT: {
        const QTextCursor Cursor = Edit->textCursor();
        const QString Text = WindowText(Cursor.selectedText());
        // The message carries no buffer size, so the size passed on is what the text needs. The
        // caller must have room for the whole selection and the terminator.
        Message.Result = CopyOut(Text, reinterpret_cast<WideChar*>(Message.LParam), Text.size() + 1);
        return true;
    }
    case EM_GETLINECOUNT: Message.Result = Document->blockCount(); return true;
    case EM_LINEINDEX: {
        const QTextBlock Block = LineBlock(static_cast<std::intptr_t>(Message.WParam));
        Message.Result = Block.isValid() ? Block.position() : -1;
        return true;
    }
    case EM_LINELENGTH: {
        const auto Index = static_cast<std::intptr_t>(Message.WParam);
        // WParam is a character position here, not a line number: the answer is the length of the
        // paragraph that contains it.
        const QTextBlock Block = Index < 0 ? Edit->textCursor().block() : Document->findBlock(static_cast<int>(Index));
        // A block's length includes its separator, so the paragraph "ab" has length 3 and answers
        // 2.
        Message.Result = Block.isValid() ? Block.length() - 1 : 0;
        return true;
    }
    case EM_EXLINEFROMCHAR: {
        const QTextBlock Block = Document->findBlock(static_cast<int>(Message.LParam));
        // A position beyond the text counts as being in the last line.
        Message.Result = Block.isValid() ? Block.blockNumber() : Document->blockCount() - 1;
        return true;
    }
    case EM_GETLINE: {
        const QTextBlock Block = Document->findBlockByNumber(static_cast<int>(Message.WParam));
        auto* Buffer = reinterpret_cast<WideChar*>(Message.LParam);
        if (!Block.isValid() || Buffer == nullptr) {
            Message.Result = 0;
            return true;
        }
        const QString Line = BlockText(Block);
        // On entry the buffer's first character holds its capacity, which must be read before the
        // copy overwrites it. No terminator is written, so the caller has to rely on the returned
        // count.
        const auto Count = std::min<std::size_t>(static_cast<std::size_t>(Line.size()), Buffer[0]);
        std::copy_n(reinterpret_cast<const WideChar*>(Line.utf16()), Count, Buffer);
        Message.Result = static_cast<LRESULT>(Count);
        return true;
    }
    case EM_SETEVENTMASK:
        // The sender gets the previous mask back and can restore it after silencing the
        // notifications for a while.
        Message.Result = std::exchange(Edit->EventMask, Message.LParam);
        return true;
    case EM_GETEVENTMASK: Message.Result = Edit->EventMask; return true;
    case EM_STREAMIN: {
        // LParam points to a finished TRichDocument rather than to a stream. Without a document or
        // without SF_RTF the message is taken as handled and changes nothing.
        const auto* Source = reinterpret_cast<const TRichDocument*>(Message.LParam);
        if (Source == nullptr || (Message.WParam & SF_RTF) == 0)
            return true;
        QTextCursor Cursor = Edit->textCursor();
        Cursor.beginEditBlock();
        if (Message.WParam & SFF_SELECTION) {
            Cursor.removeSelectedText();
        } else {
            Document->clear();
            // The old cursor belonged to the text just cleared; a new one starts the insertion at
            // position 0.
            Cursor = QTextCursor(Document);
        }
        InsertDocument(Cursor, *Source);
        Cursor.endEditBlock();
        // After loading a whole document the caret goes to its start, whereas an insertion into
        // the selection leaves it behind the inserted text.
        if ((Message.WParam & SFF_SELECTION) == 0)
            Cursor.setPosition(0);
        Edit->setTextCursor(Cursor);
        return true;
    }
    case EM_STREAMOUT:
        if (auto* Target = reinterpret_cast<TRichDocument*>(Message.LParam))
            *Target = ReadDocument(Document, 0, LastPosition(Document));
        return true;
    case EM_GETCHARFORMAT:
        if (auto* Selection = reinterpret_cast<TRichSelCharFormat*>(Message.LParam)) {
            Selection->Format = SelectionCharFormat(Edit);
            Selection->Mask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
        }
        return true;
    case EM_SETCHARFORMAT:
        if (const auto* Selection = reinterpret_cast<const TRichSelCharFormat*>(Message.LParam))
            SetSelectionCharFormat(Edit, *Selection);
        Message.Result = 1;
        return true;
    case EM_GETPARAFORMAT:
        if (auto* Selection = reinterpret_cast<TRichSelParaFormat*>(Message.LParam)) {
            // The answer describes the paragraph with the caret, even when the selection spans
            // several.
            Selection->Format = RichParaFormat(Edit->textCursor().block());
            Selection->Mask = PFM_ALIGNMENT | PFM_NUMBERING;
        }
        return true;
    case EM_SETPARAFORMAT:
        if (const auto* Selection = reinterpret_cast<const TRichSelParaFormat*>(Message.LParam))
            SetSelectionParaFormat(Edit, *Selection);
        Message.Result = 1;
        return true;
    case EM_FINDTEXTEXW: Message.Result = Find(Edit, Message.WParam, reinterpret_cast<FINDTEXTEXW*>(Message.LParam)); return true;
    case EM_HIDESELECTION: Edit->HideSelection(Message.WParam != 0, Message.LParam != 0); return true;
    case EM_SHOWSCROLLBAR:
        if (Message.WParam == SB_VERT)
            Edit->setVerticalScrollBarPolicy(Message.LParam != 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        else
            Edit->setHorizontalScrollBarPolicy(Message.LParam != 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        return true;
    case SBM_GETSCROLLBARSIZE: {
        const Qt::ScrollBarPolicy Policy = Message.WParam == SB_VERT ? Edit->verticalScrollBarPolicy()
                                                                      : Edit->horizontalScrollBarPolicy();
        const QScrollBar* Bar = Message.WParam == SB_VERT ? Edit->verticalScrollBar() : Edit->horizontalScrollBar();
        // A bar that is forced on counts even while Qt reports it as not visible, as it does
        // before the window is shown. A bar shown as needed counts only while it is up.
        const bool Shown = Policy == Qt::ScrollBarAlwaysOn || (Policy == Qt::ScrollBarAsNeeded && Bar->isVisible());
        const QSize Size = Bar->sizeHint();
        // The answer is the bar's thickness: width for the vertical bar, height for the horizontal
        // one, and 0 when it takes up no space.
        Message.Result = Shown ? (Message.WParam == SB_VERT ? Size.width() : Size.height()) : 0;
        return true;
    }
    default: return TextEditMessage(Edit, Message);
    }
}
} // namespace

QWidget* QtCreateRichEdit(const TCreateParams& Params, QWidget* Parent)
{
    auto* Edit = new TQtRichEdit(Parent);
    // Turns off Qt's own handling of rich text. RTF still gets in, because the overridden
    // canInsertFromMimeData and insertFromMimeData do not ask for this setting.
    Edit->setAcceptRichText(false);
    // The event mask is still 0 at this point, so the initial text sends no EN_CHANGE.
    SetPlainText(Edit, DocumentText(Params.Caption.c_str()));
    Edit->setReadOnly((Params.Style & ES_READONLY) != 0);
    Edit->SetHideWhenUnfocused((Params.Style & ES_NOHIDESEL) == 0);
    // With this style long lines run on and a horizontal bar appears when needed. Otherwise the
    // text wraps at the window's width and the bar is kept off.
    if (Params.Style & ES_AUTOHSCROLL) {
        Edit->setLineWrapMode(QTextEdit::NoWrap);
        Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else
        Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The pointer moves and clicks over the text, where links are, reach the
    // window in the coordinates its position messages use.
    Edit->viewport()->setMouseTracking(true);
    QtAddWindowPart(Edit, Edit->viewport());
    return Edit;
}

bool QtRichEditMessage(QWidget* Widget, TMessage& Message)
{
    // A widget of another class, or null, gives false, the same answer as a message nobody
    // handled, so the caller can try elsewhere.
    auto* Edit = dynamic_cast<TQtRichEdit*>(Widget);
    return Edit != nullptr && RichEditMessage(Edit, Message);
}
