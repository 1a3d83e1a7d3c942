// The user's side of the rich edit: the pointer over its text reaches the
// control as the platform's mouse messages, at the points its position
// messages use.
#include "FormTestSupport.h"
#include "Forms.h"
#include "RichEdit.h"
#include "RichEditFormats.h"
#include "RichEditPositions.h"
#include "WinUser.h"

#include <QApplication>
#include <QTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keeps what the control's own mouse handlers receive, so a test can compare it with the point it
// sent. The inherited handler runs first in both overrides.
class TPointedRichEdit : public TRichEdit {
public:
    using TRichEdit::TRichEdit;

    struct TPress {
        TMouseButton Button;
        bool Double;
        int Position; // of the character under the pointer
    };
    std::vector<TPress> Presses;
    // Stays -1 until a move arrives, so a lost move cannot pass for a position.
    int MovedOver = -1;

protected:
    int CharAt(int X, int Y)
    {
        // X goes in the low 16 bits and Y in the high 16; X = 5, Y = 3 gives 0x30005. The masks
        // keep a negative X from spilling into Y's half.
        const LPARAM Point = static_cast<LPARAM>((X & 0xFFFF) | ((Y & 0xFFFF) << 16));
        return static_cast<int>(SendMessageW(Handle(), EM_CHARFROMPOS, 0, Point));
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TRichEdit::MouseDown(Button, Shift, X, Y);
        Presses.push_back({Button, (Shift & ssDouble) != 0, CharAt(X, Y)});
    }
    void MouseMove(TShiftState Shift, int X, int Y) override
    {
        TRichEdit::MouseMove(Shift, X, Y);
        MovedOver = CharAt(X, Y);
    }
};

} // namespace

TEST(QtRichEdit, PointerMovesClicksAndDoubleClicksOverTheTextReachTheControlWhereTheTextIs)
{
    auto Form = std::make_unique<TForm>(nullptr);
    auto* Edit = new TPointedRichEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(10, 10, 300, 120);
    Edit->SetReadOnly(true);
    Edit->SetText(u"First line\r\nSecond line");
    Form->Show();
    auto* Widget = qobject_cast<QTextEdit*>(reinterpret_cast<QWidget*>(Edit->Handle()));
    ASSERT_NE(Widget, nullptr);
    // Over the "c" of "Second": where the text is drawn, inside the frame.
    const QRect Character = Widget->cursorRect([&] {
        QTextCursor C(Widget->document());
        // The document counts the line break as one unit: "First line" is 0 to 9, the break 10,
        // "S" 11, "e" 12 and "c" 13. The control is expected to answer the same 13, so its
        // positions count the break once too.
        C.setPosition(13);
        return C;
    }());
    // Two pixels in from the left edge stays in the character's left part, where the nearest
    // position is 13 and not 14.
    const QPoint Over(Character.left() + 2, Character.center().y());

    QTest::mouseMove(Widget->viewport(), Over);
    QApplication::processEvents();
    EXPECT_EQ(Edit->MovedOver, 13);
    QTest::mouseClick(Widget->viewport(), Qt::LeftButton, Qt::NoModifier, Over);
    QTest::mouseDClick(Widget->viewport(), Qt::LeftButton, Qt::NoModifier, Over);
    // Stops the test before front() and back() would read an empty vector. Only the first and last
    // press are checked, as a simulated double click may bring plain presses of its own.
    ASSERT_GE(Edit->Presses.size(), 2u);
    EXPECT_EQ(Edit->Presses.front().Button, mbLeft);
    EXPECT_FALSE(Edit->Presses.front().Double);
    EXPECT_EQ(Edit->Presses.front().Position, 13);
    EXPECT_TRUE(Edit->Presses.back().Double);
    EXPECT_EQ(Edit->Presses.back().Position, 13);
}

TEST(QtRichEdit, TheSelectionsCharacterAndParagraphFormatsAreReadAndSet)
{
    auto Form = std::make_unique<TForm>(nullptr);
    auto* Edit = new TRichEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(10, 10, 300, 120);
    Edit->Font()->SetName(u"Sans Serif");
    Edit->Font()->SetSize(10);
    Edit->SetText(u"alpha beta\r\ngamma");
    // End is exclusive: 0 to 5 selects "alpha" without the space.
    const auto Select = [&](int Start, int End) {
        CHARRANGE Range{Start, End};
        SendMessageW(Edit->Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&Range));
    };

    // Unformatted text answers the control's font.
    Select(0, 5);
    // The attribute objects are made once and used again after the later Select, so they must
    // follow the control's current selection.
    TTextAttributes Selection(Edit);
    EXPECT_EQ(Selection.Name(), u"Sans Serif");
    EXPECT_EQ(Selection.Size(), 10);
    EXPECT_EQ(Selection.Style(), 0u);

    Selection.SetStyle(FontStyle(fsBold) | FontStyle(fsUnderline));
    Selection.SetSize(14);
    Selection.SetName(u"Serif");
    TParaAttributes Paragraph(Edit);
    Paragraph.SetAlignment(taCenter);
    Paragraph.SetNumbering(nsBullet);
    EXPECT_EQ(Selection.Style(), FontStyle(fsBold) | FontStyle(fsUnderline));
    EXPECT_EQ(Selection.Size(), 14);
    EXPECT_EQ(Paragraph.Alignment(), taCenter);
    EXPECT_EQ(Paragraph.Numbering(), nsBullet);

    // Only the selection took the format: the document says so.
    const TRichDocument Document = Edit->Document();
    ASSERT_EQ(Document.Paragraphs.size(), 2u);
    const TRichParagraph& First = Document.Paragraphs[0];
    // The format ends at the selection's end, which splits the paragraph into "alpha" and " beta".
    ASSERT_EQ(First.Runs.size(), 2u);
    EXPECT_EQ(First.Runs[0].Text, u"alpha");
    EXPECT_TRUE(First.Runs[0].Format.Bold);
    EXPECT_EQ(First.Runs[0].Format.FontName, u"Serif");
    // The document keeps sizes in half points: 14 points are 28.
    EXPECT_EQ(First.Runs[0].Format.SizeHalfPoints, 28);
    EXPECT_FALSE(First.Runs[1].Format.Bold);
    // Alignment and bullet belong to the whole paragraph, though only its first word was selected.
    EXPECT_EQ(First.Format.Alignment, TRichAlignment::Center);
    EXPECT_TRUE(First.Format.Bullet);
    EXPECT_FALSE(Document.Paragraphs[1].Format.Bullet);

    // Off again.
    Select(0, 5);
    Selection.SetStyle(0);
    Paragraph.SetNumbering(nsNone);
    Paragraph.SetAlignment(taRightJustify);
    EXPECT_EQ(Selection.Style(), 0u);
    EXPECT_EQ(Paragraph.Numbering(), nsNone);
    EXPECT_EQ(Paragraph.Alignment(), taRightJustify);
}
