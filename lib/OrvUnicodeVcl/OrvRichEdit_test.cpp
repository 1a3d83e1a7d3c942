/*
 * Exercises a rich edit on a form through its text, selection, lines and parsed document. Content
 * goes in as plain text or RTF and is read back by several routes: the control's text, its Lines,
 * and a second control fed from a stream. The position test pins down the CR LF arithmetic; the
 * later ones cover formatting that survives saving and window re-creation, RTF with unclosed
 * groups, and the error for an insertion the window refuses. SetUp gives each test a fresh form
 * and edit.
 */
#include "OrvRichEdit.h"

#include "FormTestSupport.h"
#include "OrvForms.h"
#include "OrvClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
struct OrvRichEdit : ::testing::Test {
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(nullptr);
    // The form owns the edit as well as being its parent, so this is a plain pointer that goes
    // away with Form and is not deleted by the tests.
    TOrvRichEdit* Edit = nullptr;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 420, 260);
        Edit = new TOrvRichEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(8, 8, 400, 240);
    }
};

const WideString kNote = uR"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fnil\fcharset0 DejaVu Sans;}{\f1\fnil\fcharset2 Symbol;}})"
                         uR"({\colortbl ;\red192\green0\blue0;\red0\green0\blue238;})"
                         uR"(\pard\qc{\f0\fs32\b\cf1 Visit of 3 May}\par)"
                         uR"(\pard{Met the family, \i thanks\i0  for the gift.}\par)"
                         uR"(\pard\li720\fi-360{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1{\pntxtb\'B7}}{\u1048?\u1074?\u1072?\u1085? \u1055?\u1077?\u1090?\u1088?\u1086?\u1074?}\par)"
                         uR"(\pard\li720\fi-360{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1{\pntxtb\'B7}}{\u29579?\u23567?\u26126?}\par)"
                         uR"(\pard{See }{\field{\*\fldinst{HYPERLINK "https://example.org/gifts"}}{\fldrslt{\ul\cf2 the gift page}}}{\strike  old}\par})";
} // namespace

TEST_F(OrvRichEdit, PositionsCountAParagraphBreakAsCrLf)
{
    Edit->SetText(u"ab\r\ncd\r\nef");
    EXPECT_EQ(Edit->Text(), u"ab\r\ncd\r\nef");
    // Text position, window position.
    const struct {
        int Text;
        int Window;
    } positions[] = {{0, 0}, {2, 2}, {4, 3}, {5, 4}, {6, 5}, {8, 6}, {10, 8}};
    // Each break before a position makes the window position one smaller: text position 8 has two
    // breaks before it, so it is 6 in the window. Text positions 3 and 7 lie between a CR and its
    // LF; they have no window position of their own and are left out of the table.
    for (const auto& p : positions) {
        EXPECT_EQ(Edit->RawWin32CharPos(p.Text), p.Window) << p.Text;
        EXPECT_EQ(Edit->EmulatedCharPos(p.Window), p.Text) << p.Window;
    }
    // Soft line wraps add no characters, so the same positions must come back with wrapping on and
    // off.
    for (const bool wrap : {true, false}) {
        Edit->SetWordWrap(wrap);
        Edit->SetSelStart(4);
        Edit->SetSelLength(1);
        EXPECT_EQ(Edit->SelText(), u"c");
        EXPECT_EQ(Edit->SelStart(), 4);
        EXPECT_EQ(Edit->SelLength(), 1);
        Edit->SetSelStart(1);
        // From "b" at 1 up to "e" at 8: one letter, a break of two, "cd", and another break of two
        // make 7.
        Edit->SetSelLength(7);
        EXPECT_EQ(Edit->SelText(), u"b\r\ncd\r\n");
        EXPECT_EQ(Edit->SelLength(), 7);
        EXPECT_EQ(Edit->FindText(u"e", 0, -1, 0), 8);
        EXPECT_EQ(Edit->FindText(u"C", 5, -1, stMatchCase), -1);
        // The range covers positions 0 to 3, and "c" is at 4.
        EXPECT_EQ(Edit->FindText(u"c", 0, 4, 0), -1) << "outside the range";
    }
    // Typed over a selection, breaks and all.
    Edit->SetSelStart(4);
    Edit->SetSelLength(2);
    Edit->SetSelText(u"X\r\nY");
    EXPECT_EQ(Edit->Text(), u"ab\r\nX\r\nY\r\nef");
}

TEST_F(OrvRichEdit, LinesAreParagraphs)
{
    TOrvRichEditStrings* Lines = Edit->Lines();
    Lines->Add(u"first");
    // An empty line is inserted as nothing but a break, a case that TOrvMemoStrings::Insert treats
    // separately.
    Lines->Add(u"");
    Lines->Add(u"Ωμέγα");
    Lines->Insert(1, u"second");
    // The added lines leave a break at the end, so the window has a fifth, empty line, which Count
    // leaves out.
    EXPECT_EQ(Lines->Count(), 4);
    EXPECT_EQ(Lines->Strings(1), u"second");
    EXPECT_EQ(Lines->Strings(2), u"");
    EXPECT_EQ(Lines->Text(), u"first\r\nsecond\r\n\r\nΩμέγα\r\n");
    Lines->Delete(0);
    EXPECT_EQ(Edit->Text(), u"second\r\n\r\nΩμέγα\r\n");
    // A lone LF becomes a full paragraph break, and no break is added after the last line.
    Lines->SetText(u"one\ntwo");
    EXPECT_EQ(Edit->Text(), u"one\r\ntwo");
    EXPECT_EQ(Lines->Count(), 2);
}

TEST_F(OrvRichEdit, RichTextShowsFormattedAndSavesBack)
{
    // Any case of the mark is rich text.
    WideString Upper = kNote;
    // Replaces only the four characters after the opening brace, so the rest of the RTF stays as
    // in kNote and the parsed documents can be compared.
    Upper.replace(1, 4, u"\\RTF");
    Edit->SetText(Upper);
    EXPECT_EQ(Edit->Text(), u"Visit of 3 May\r\nMet the family, thanks for the gift.\r\nИван Петров\r\n王小明\r\n"
                            u"See the gift page old");
    const TRichDocument Shown = Edit->Document();
    EXPECT_EQ(Shown, ReadRichDocument(kNote));
    ASSERT_EQ(Shown.Paragraphs.size(), 5u);
    EXPECT_TRUE(Shown.Paragraphs[2].Format.Bullet);
    // Run 0 is "See ", run 1 the linked words and run 2 the struck-out text.
    EXPECT_EQ(Shown.Paragraphs[4].Runs[1].Format.Link, u"https://example.org/gifts");

    // Saved as RTF and loaded into another rich edit, nothing is lost;
    // across the re-creation of the window neither.
    TOrvMemoryStream Stream;
    Edit->Lines()->SaveToStream(&Stream);
    auto* Copy = new TOrvRichEdit(Form.get());
    Copy->SetParent(Form.get());
    // Saving leaves the stream at its end; without the rewind the load would find nothing to read.
    Stream.SetPosition(0);
    Copy->Lines()->LoadFromStream(&Stream);
    EXPECT_EQ(Copy->Document(), Shown);
    Copy->RecreateWnd();
    EXPECT_EQ(Copy->Document(), Shown);

    // With PlainText, and for a stream that is no RTF, plain text with its mark.
    Copy->SetPlainText(true);
    TOrvMemoryStream Plain;
    Copy->Lines()->SaveToStream(&Plain);
    // Both edits are in PlainText mode by now, so the load replaces the formatted note with
    // unformatted text.
    Edit->SetPlainText(true);
    Plain.SetPosition(0);
    Edit->Lines()->LoadFromStream(&Plain);
    // The lines are saved with a break after each one, the last included, hence the extra CR LF
    // compared with the text they came from.
    EXPECT_EQ(Edit->Text(), Copy->Text() + u"\r\n");
    EXPECT_EQ(Edit->Document().Paragraphs[0].Runs[0].Format, TRichCharFormat());

    Form->Show();
    // Copy takes the same place as Edit and goes in front, so the grabbed image shows Copy; the
    // messages are processed first so that it has been painted.
    Copy->SetBounds(8, 8, 400, 240);
    Copy->BringToFront();
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(Image, "OrvRichEditWithFormattedNote");
    EXPECT_GT(CountNonBackgroundPixels(Image), 500);
}

TEST_F(OrvRichEdit, MalformedRichTextShowsWhatCouldBeRead)
{
    // Three groups are opened and none is closed. Each opening group starts a new run, "intact ",
    // "bold " and "unfinished", and the last one is italic.
    Edit->SetText(u"{\\rtf1 intact {\\b bold {\\i unfinished");
    EXPECT_EQ(Edit->Text(), u"intact bold unfinished");
    const TRichDocument Shown = Edit->Document();
    ASSERT_EQ(Shown.Paragraphs[0].Runs.size(), 3u);
    EXPECT_TRUE(Shown.Paragraphs[0].Runs[2].Format.Italic);
}

namespace {
// A rich edit whose window takes no inserted text, as a full one would not.
class TFullRichEdit : public TOrvRichEdit {
public:
    using TOrvRichEdit::TOrvRichEdit;

protected:
    // Drops EM_REPLACESEL without an answer and passes on every other message, so SetText still
    // works while an inserted line never arrives.
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg != EM_REPLACESEL)
            TOrvRichEdit::Dispatch(Message);
    }
};
} // namespace

TEST_F(OrvRichEdit, ALineTheWindowDoesNotTakeIsAnError)
{
    auto* Full = new TFullRichEdit(Form.get());
    Full->SetParent(Form.get());
    Full->SetText(u"kept");
    try {
        Full->Lines()->Add(u"more");
        FAIL() << "no error";
    } catch (const EOutOfResources& E) {
        // The message is compared as well as the type, because EOutOfResources is also thrown for
        // other failures, such as a line that is too long.
        EXPECT_EQ(E.Message(), u"RichEdit line insertion error");
    }
    EXPECT_EQ(Full->Text(), u"kept");
}
