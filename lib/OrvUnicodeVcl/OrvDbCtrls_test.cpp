/*
 * Drives the data-aware edits, memos, rich edits, check boxes and combo boxes, and the data set
 * actions, against an in-memory data set. It checks both directions: what a control shows for the
 * current record, and what reaches the field and the row when the control is used. The fixture
 * gives each test its own form, data source and two rows. Make binds a control by field name while
 * Data is still closed, and opening Data fills it. Typing arrives as window messages, so the
 * controls' own key handling decides whether Data enters edit mode.
 */
#include "OrvDbCtrls.h"

#include "CodePages.h"
#include "DBTestDataSet.h"
#include "FormTestSupport.h"
#include "OrvDBActns.h"
#include "OrvForms.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {
// The size given to Notes, 2147483647, marks a wide text column as long text, while Name is
// limited to 40.
constexpr int kLongText = std::numeric_limits<std::int32_t>::max();

// A long text field whose value cannot be read, and which counts writes.
class TUnreadableField : public TWideStringField {
public:
    using TWideStringField::TWideStringField;
    mutable int Writes = 0;
    WideString GetAsString() const override { throw EInvalidOperation(u"Cannot read the notes"); }
    void SetAsString(const WideString& Value) override
    {
        // Counted before the base call, so a write that throws is counted too.
        ++Writes;
        TWideStringField::SetAsString(Value);
    }
};

struct OrvDbCtrls : ::testing::Test {
    // As the first member the form is destroyed last: the controls it owns are still alive when
    // Source and Data go.
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(nullptr);
    TTestDataSet Data;
    TDataSource Source{nullptr};

    void SetUp() override
    {
        Data.Columns = {{u"Name", ftWideString, 40}, {u"Notes", ftWideString, kLongText}, {u"Active", ftBoolean},
                        {u"Body", ftMemo}};
        Data.Rows = {{Variant(u"Иван"), Variant(u"first line\r\nвторая"), Variant(true), Variant()},
                     {Variant(u"王"), Variant(u"other"), Variant(false), Variant()}};
        Source.SetDataSet(&Data);
        Form->SetBounds(0, 0, 400, 300);
    }

    template <class T>
    T* Make(const WideString& Field)
    {
        // The form owns the control, so a test uses the pointer without deleting it.
        auto* Control = new T(Form.get());
        Control->SetParent(Form.get());
        Control->SetDataSource(&Source);
        Control->SetDataField(Field);
        return Control;
    }
};

// Sends each UTF-16 unit as its own WM_CHAR at the current caret. SendMessageW returns after the
// control has handled it, so a test can check the result at once.
void Type(TWinControl* Control, WideStringView Keys)
{
    for (WideChar Key : Keys)
        SendMessageW(Control->Handle(), WM_CHAR, Key, 0);
}

void TypeAtEnd(TWinControl* Control, WideStringView Keys)
{
    // A start of -1 only drops the selection. The next call asks for position 1048576, far past
    // these texts, and the caret stops at the end.
    SendMessageW(Control->Handle(), EM_SETSEL, static_cast<WPARAM>(-1), -1);
    SendMessageW(Control->Handle(), EM_SETSEL, 1 << 20, 1 << 20);
    Type(Control, Keys);
}
} // namespace

TEST_F(OrvDbCtrls, EditAndMemoFollowTheirFieldsThroughEditPostAndCancel)
{
    auto* Edit = Make<TOrvDBEdit>(u"Name");
    auto* Memo = Make<TOrvDBMemo>(u"Notes");
    Data.Open();
    EXPECT_EQ(Edit->Text(), u"Иван");
    EXPECT_EQ(Memo->Text(), u"first line\r\nвторая");
    EXPECT_TRUE(Memo->MemoLoaded());
    EXPECT_TRUE(Memo->ReadOnly()) << "read-only until the data set edits";

    // Typing puts the data set into edit mode; the post writes both texts.
    TypeAtEnd(Edit, u" Петров");
    EXPECT_EQ(Data.State(), dsEdit);
    EXPECT_FALSE(Memo->ReadOnly());
    TypeAtEnd(Memo, u"!");
    Data.Post();
    EXPECT_EQ(Data.Rows[0][0].AsWideString(), u"Иван Петров");
    EXPECT_EQ(Data.Rows[0][1].AsWideString(), u"first line\r\nвторая!");
    EXPECT_TRUE(Memo->ReadOnly());

    // Cancel brings the field's value back into both.
    TypeAtEnd(Edit, u"x");
    TypeAtEnd(Memo, u"y");
    EXPECT_EQ(Edit->Text(), u"Иван Петровx");
    Data.Cancel();
    EXPECT_EQ(Edit->Text(), u"Иван Петров");
    EXPECT_EQ(Memo->Text(), u"first line\r\nвторая!");
    EXPECT_EQ(Data.Rows[0][1].AsWideString(), u"first line\r\nвторая!");

    // A cut (as the edit actions send it) edits the record like typing.
    SendMessageW(Edit->Handle(), EM_SETSEL, 0, 4);
    Edit->CutToClipboard();
    EXPECT_EQ(Data.State(), dsEdit);
    Data.Post();
    EXPECT_EQ(Data.Rows[0][0].AsWideString(), u" Петров");

    // Moving on shows the next record.
    Data.Next();
    EXPECT_EQ(Edit->Text(), u"王");
    EXPECT_EQ(Memo->Text(), u"other");
    EXPECT_EQ(Edit->MaxLength(), 40) << "the field's size";

    // A number shows to the right, in a window made anew for it.
    Edit->SetDataField(u"Active");
    Data.FieldByName(u"Active")->SetAlignment(taRightJustify);
    EXPECT_EQ(Edit->Alignment(), taRightJustify);
    EXPECT_EQ(Edit->Text(), u"False");
}

TEST_F(OrvDbCtrls, AMemoOrRichEditDropsACharacterItsFieldRejects)
{
    Data.Columns.push_back({u"Count", ftInteger});
    // Each row needs a value at the position of the new fifth column, and both must be there
    // before Data opens.
    for (auto& Row : Data.Rows)
        Row.push_back(Variant(12));
    auto* Memo = Make<TOrvDBMemo>(u"Count");
    auto* Rich = Make<TOrvDBRichEdit>(u"Count");
    Data.Open();
    ASSERT_TRUE(Memo->MemoLoaded());
    // The field starts as 12: "3" and "4" are taken and "x" is dropped, which gives 1234.
    TypeAtEnd(Memo, u"3x4");
    EXPECT_EQ(Memo->Text(), u"1234");
    // The memo's 1234 has not reached the field, so the rich edit still starts from 12; "a" is
    // dropped and "5" makes 125.
    TypeAtEnd(Rich, u"a5");
    EXPECT_EQ(Rich->Text(), u"125");
    Data.Cancel();
    Memo->SetDataField(u"Name");
    TypeAtEnd(Memo, u"x");
    EXPECT_EQ(Memo->Text(), u"Иванx") << "a text field takes every character";
}

TEST_F(OrvDbCtrls, AnEditShowsItselfModifiedWhileItsChangeIsPending)
{
    auto* Edit = Make<TOrvDBEdit>(u"Name");
    Data.Open();
    EXPECT_FALSE(Edit->Modified());
    TypeAtEnd(Edit, u"a");
    // The typed "a" has already put Data into edit mode, so the field can be set directly. The new
    // value replaces the typed text, yet the edit stays modified until the record is posted or
    // cancelled.
    Data.FieldByName(u"Name")->SetAsString(u"Anna");
    EXPECT_EQ(Edit->Text(), u"Anna");
    EXPECT_TRUE(Edit->Modified());
    Data.Cancel();
    EXPECT_FALSE(Edit->Modified());
}

TEST_F(OrvDbCtrls, AMemoShowsItsLabelUntilLoadedAndNeverWritesAnUnreadableField)
{
    auto* Memo = Make<TOrvDBMemo>(u"Notes");
    // Without automatic display the memo shows the field name in brackets until the user asks for
    // the text.
    Memo->SetAutoDisplay(false);
    Data.Open();
    EXPECT_EQ(Memo->Text(), u"(Notes)");
    EXPECT_FALSE(Memo->MemoLoaded());
    Type(Memo, u"ab"); // dropped before loading
    EXPECT_EQ(Data.State(), dsBrowse);
    // Return asks for the text here and is not inserted: the memo shows the field's value
    // unchanged.
    Type(Memo, u"\r");
    EXPECT_EQ(Memo->Text(), u"first line\r\nвторая");

    // The grid's copy of the memo in a row draws the field's text.
    TBitmap Image(200, 40);
    // The bitmap is filled white first, so the pixels counted below are those PaintCopy drew.
    Image.Canvas()->Brush()->SetColor(clWhite);
    Image.Canvas()->FillRect({0, 0, 200, 40});
    Memo->PaintCopy(Image.Canvas(), {0, 0, 200, 40});
    EXPECT_GT(CountNonBackgroundPixels(Image), 30);

    // The fields are exchanged while Data is closed. On reopening, the memo finds Notes by name
    // and meets the field that throws.
    Data.Close();
    Data.Fields().Clear();
    auto* Name = new TWideStringField(&Data);
    Name->SetFieldName(u"Name");
    Name->SetSize(40);
    Name->SetDataSet(&Data);
    auto* Notes = new TUnreadableField(&Data);
    Notes->SetFieldName(u"Notes");
    Notes->SetSize(kLongText);
    Notes->SetDataSet(&Data);
    Memo->SetAutoDisplay(true);
    Data.Open();
    // The bracketed text is now the message of the exception, and the memo counts as not loaded.
    EXPECT_EQ(Memo->Text(), u"(Cannot read the notes)");
    EXPECT_FALSE(Memo->MemoLoaded());
    Data.Edit();
    // Another field is changed so that the post has something to write. The memo must not hand its
    // bracketed message to Notes, or the stored text would be lost.
    Name->SetAsString(u"changed");
    Data.Post();
    EXPECT_EQ(Notes->Writes, 0);
    EXPECT_EQ(Data.Rows[0][1].AsWideString(), u"first line\r\nвторая");
}

TEST_F(OrvDbCtrls, ARichEditKeepsItsFormattedNoteInALongField)
{
    const WideString Note = uR"({\rtf1\ansi{\colortbl ;\red192\green0\blue0;}\pard{\b\cf1 Bold} {\u1044?\u1072?}\par)"
                            uR"(\pard{\pntext\'B7\tab}{\*\pn\pnlvlblt{\pntxtb\'B7}}{\u29579?}\par})";
    // Body holds bytes, not wide text. The RTF itself is plain ASCII, so the conversion loses
    // nothing.
    Data.Rows[0][3] = Variant(WideToSystemBytes(Note));
    auto* Rich = Make<TOrvDBRichEdit>(u"Body");
    Data.Open();
    EXPECT_EQ(Rich->Text(), u"Bold Да\r\n王");
    const TRichDocument Shown = Rich->Document();
    EXPECT_TRUE(Shown.Paragraphs[0].Runs[0].Format.Bold);
    EXPECT_TRUE(Shown.Paragraphs[1].Format.Bullet);

    // Beginning to type does not reload the text from the field.
    Rich->SetSelStart(4);
    Type(Rich, u"!");
    EXPECT_EQ(Data.State(), dsEdit);
    EXPECT_EQ(Rich->Text(), u"Bold! Да\r\n王");
    Data.Post();
    const auto* Body = dynamic_cast<TBlobField*>(Data.FieldByName(u"Body"));
    const TRichDocument Stored = ReadRichDocument(SystemBytesToWide(Body->GetAsAnsiString()));
    // Compared as parsed documents, since the RTF written need not match Note word for word.
    EXPECT_EQ(Stored, Rich->Document());
    EXPECT_EQ(Stored.Paragraphs[0].Runs[0].Text, u"Bold!");
    EXPECT_TRUE(Stored.Paragraphs[1].Format.Bullet);
    // Leaving the record and coming back makes the control read the stored note again.
    Data.Next();
    Data.Prior();
    EXPECT_EQ(Rich->Document(), Stored);

    // A long text field holds the note as RTF text.
    Rich->SetDataField(u"Notes");
    EXPECT_EQ(Rich->Text(), u"first line\r\nвторая");
    Rich->SetSelStart(0);
    Type(Rich, u"*");
    Data.Post();
    const WideString Notes = Data.FieldByName(u"Notes")->AsString();
    ASSERT_TRUE(IsRTF(Notes));
    EXPECT_EQ(ReadRichText(Notes), u"*first line\r\nвторая");
    Data.Next();
    Data.Prior();
    EXPECT_EQ(Rich->Text(), u"*first line\r\nвторая");
}

TEST_F(OrvDbCtrls, CheckBoxAndComboBoxWriteTheirFields)
{
    auto* Check = Make<TOrvDBCheckBox>(u"Active");
    auto* Combo = Make<TOrvDBComboBox>(u"Name");
    // This style has no edit part, so the field's value can show only as a selected item: "Иван"
    // is item 1.
    Combo->SetStyle(csDropDownList);
    Combo->Items()->Add(u"王");
    Combo->Items()->Add(u"Иван");
    Data.Open();
    EXPECT_TRUE(Check->Checked());
    EXPECT_EQ(Combo->ItemIndex(), 1);

    // A click posts the state into the field at once.
    Check->SetChecked(false);
    EXPECT_EQ(Data.State(), dsEdit);
    EXPECT_FALSE(Data.FieldByName(u"Active")->AsBoolean());
    Data.Cancel();

    Combo->SetItemIndex(0);
    // The notification code goes in the high word, as when the user picks an item; it makes the
    // combo box write its new choice to the field.
    SendMessageW(Combo->Handle(), CN_COMMAND, MakeLong(0, CBN_SELCHANGE), 0);
    Data.Post();
    EXPECT_EQ(Data.Rows[0][0].AsWideString(), u"王");

    // A value not among the items selects none; with an edit part it is the text.
    Data.Next();
    Data.Edit();
    Data.FieldByName(u"Name")->SetAsString(u"Ωμέγα");
    EXPECT_EQ(Combo->ItemIndex(), -1);
    Combo->SetStyle(csDropDown);
    Data.Cancel();
    Data.Edit();
    Data.FieldByName(u"Name")->SetAsString(u"Ωμέγα");
    EXPECT_EQ(Combo->Text(), u"Ωμέγα");
    Data.Cancel();
}

TEST_F(OrvDbCtrls, DataSetActionsMoveAndChangeTheirDataSet)
{
    TOrvDataSetFirst First(nullptr);
    TOrvDataSetNext Next(nullptr);
    TOrvDataSetCancel Cancel(nullptr);
    TOrvDataSetDelete Delete(nullptr);
    // Enabled is worked out in Update, so each action is updated before its state is checked, here
    // and after every change below.
    for (TDataSetAction* Action : std::initializer_list<TDataSetAction*>{&First, &Next, &Cancel, &Delete}) {
        Action->SetDataSource(&Source);
        Action->Update();
        EXPECT_FALSE(Action->Enabled()) << "no open data set";
    }
    Data.Open();
    First.Update();
    Next.Update();
    Cancel.Update();
    // Data opens on the first of two records with nothing pending: First and Cancel have nothing
    // to do, Next has.
    EXPECT_FALSE(First.Enabled());
    EXPECT_TRUE(Next.Enabled());
    EXPECT_FALSE(Cancel.Enabled());
    EXPECT_TRUE(Next.Execute());
    EXPECT_EQ(Data.RecNo(), 2);
    Data.Edit();
    Cancel.Update();
    EXPECT_TRUE(Cancel.Execute());
    EXPECT_EQ(Data.State(), dsBrowse);
    Delete.Update();
    EXPECT_TRUE(Delete.Execute());
    EXPECT_EQ(Data.RecordCount(), 1);

    TOrvDataSetNext Copy(nullptr);
    OrvAction_SetCaption(&Next, u"Следующая");
    Copy.Assign(&Next);
    EXPECT_EQ(Copy.DataSource(), &Source);
    EXPECT_EQ(OrvAction_GetCaption(&Copy), u"Следующая");
}
