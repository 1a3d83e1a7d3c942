/*
 * Drives the grid on a real form over a small in-memory data set, mostly by sending window
 * messages, and checks what arrives in the fields and in the in-place controls. SetUp gives every
 * test the same open data set with two rows and a focused grid. Focus between the grid and its
 * controls moves by posted messages, so a test has to call ProcessMessages before it can judge
 * where the focus is. Some tests also save a picture of the form.
 */
#include "OrvDbGridQV.h"

#include "DBTestDataSet.h"
#include "FormTestSupport.h"
#include "IntegerText.h"
#include "OrvSystem.h"
#include "OrvForms.h"
#include "WidgetSet.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
struct OrvDbGridQV : ::testing::Test {
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(nullptr);
    TTestDataSet Data;
    TDataSource Source{nullptr};
    TOrvDbGridQV* Grid = nullptr;

    void SetUp() override
    {
        // The tests count on these values: Ann is active with amount 20, Bob is inactive with
        // amount 10, and Active is the column with index 1.
        Data.Columns = {{u"Name", ftWideString, 40}, {u"Active", ftBoolean}, {u"Amount", ftInteger}};
        Data.Rows = {{Variant(u"Ann"), Variant(true), Variant(20)}, {Variant(u"Bob"), Variant(false), Variant(10)}};
        Source.SetDataSet(&Data);
        Form->SetBounds(0, 0, 400, 200);
        // The form owns the grid; the fixture's pointer only refers to it.
        Grid = new TOrvDbGridQV(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 380, 180);
        Grid->SetDataSource(&Source);
        Data.Open();
        Form->Show();
        Form->SetActiveControl(Grid);
    }
    // The form, and with it the grid, must go first. Left to the members' own order, the source
    // and the data set would be destroyed before the grid that uses them.
    void TearDown() override { Form.reset(); }

    // Presses and releases in the middle of a cell. The message packs x into the low word and y
    // into the high word: x 70 and y 30 give 0x001E0046.
    void Click(int Col, int Row)
    {
        const TRect Cell = Grid->CellRect(Col, Row);
        const int X = (Cell.Left + Cell.Right) / 2;
        const int Y = (Cell.Top + Cell.Bottom) / 2;
        SendMessageW(Grid->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, (X & 0xFFFF) | ((Y & 0xFFFF) << 16));
        SendMessageW(Grid->Handle(), WM_LBUTTONUP, 0, (X & 0xFFFF) | ((Y & 0xFFFF) << 16));
    }
    bool Active() { return Data.FieldByName(u"Active")->GetAsBoolean(); }
    // The editor shown in column Index of the current row.
    TOrvDBGridInplaceEditQV* EditorAt(int Index)
    {
        Application()->ProcessMessages(); // the focus requests of the last move
        // Index counts data columns, so the offset skips the indicator column when there is one.
        Grid->SetCol(Grid->IndicatorOffset() + Index);
        Grid->ShowEditor();
        return Grid->Editor();
    }
    void Pick(TOrvDBGridComboBoxQV* Combo, int Index)
    {
        Combo->SetItemIndex(Index);
        // Setting the index from code sends no selection notice, so the notice a user's pick would
        // cause is delivered by hand, with its code in the high word.
        Combo->Perform(CN_COMMAND, static_cast<WPARAM>(CBN_SELCHANGE) << 16);
    }
    void Shoot(const char* Name)
    {
        // Lets waiting paint and focus messages run, so the picture shows the settled state.
        Application()->ProcessMessages();
        TBitmap Image;
        Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
        SaveTestArtifact(Image, Name);
    }
};
} // namespace

TEST_F(OrvDbGridQV, OneClickSelectsABooleanCellAndTogglesIt)
{
    const int ActiveCol = Grid->IndicatorOffset() + 1;
    // The title row is skipped, then one more row: Bob is the second record.
    const int BobRow = Grid->TitleOffset() + 1;
    Click(ActiveCol, BobRow); // not the current cell: selected and toggled at once
    EXPECT_EQ(Data.FieldByName(u"Name")->Value().AsWideString(), u"Bob");
    EXPECT_TRUE(Active());
    Click(ActiveCol, BobRow); // the current cell: toggled again
    EXPECT_FALSE(Active());
    WideChar Space = u' ';
    // Sent to the grid, not to an editor: the grid itself toggles the current Boolean cell on a
    // space.
    SendMessageW(Grid->Handle(), WM_CHAR, Space, 0);
    EXPECT_TRUE(Active());
    Click(Grid->IndicatorOffset(), BobRow); // another column leaves the value
    EXPECT_TRUE(Active());

    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(Image, "OrvDbGridQVCheckBoxes");
}

// Covers a column that never stops, and a read-only one that stops under tsmAlways but not under
// tsmAuto.
TEST_F(OrvDbGridQV, ColumnsDecideWhetherTabStops)
{
    TOrvColumnQV* Name = static_cast<TOrvColumnQV*>(Grid->Columns()->Add());
    Name->SetFieldName(u"Name");
    Name->SetTabStopMode(tsmNever);
    TOrvColumnQV* Flag = static_cast<TOrvColumnQV*>(Grid->Columns()->Add());
    Flag->SetFieldName(u"Active");
    Flag->SetReadOnly(true);
    Flag->SetTabStopMode(tsmAlways);
    // The columns added by hand stand in the order they were added: Name at the offset, Active one
    // further.
    EXPECT_FALSE(Grid->TabStops(Grid->IndicatorOffset()));
    EXPECT_TRUE(Grid->TabStops(Grid->IndicatorOffset() + 1));
    Flag->SetTabStopMode(tsmAuto);
    EXPECT_FALSE(Grid->TabStops(Grid->IndicatorOffset() + 1)); // read-only
}

TEST_F(OrvDbGridQV, SeveralFocusRequestsLeaveOne)
{
    PostMyFocusMessage(Grid->Handle());
    PostMyFocusMessage(Form->Handle());
    PostMyFocusMessage(Grid->Handle());
    int Waiting = 0;
    TMsg Msg{};
    HWND Target = nullptr;
    // The null window takes requests for any window, and the equal bounds limit the range to this
    // one message. The loop empties the queue, so Waiting counts what was left and Target holds
    // the last one.
    while (PeekMessageW(Msg, nullptr, MySetFocusMessage(), MySetFocusMessage(), PM_REMOVE)) {
        ++Waiting;
        Target = Msg.Window;
    }
    EXPECT_EQ(Waiting, 1);
    EXPECT_EQ(Target, Grid->Handle());
}

TEST_F(OrvDbGridQV, ThePlainEditorIsAComboBoxWhoseTextGoesToTheField)
{
    TOrvDBGridInplaceEditQV* Editor = EditorAt(0);
    ASSERT_NE(Editor, nullptr);
    TOrvDBGridComboBoxQV* Combo = Editor->ComboBox();
    EXPECT_EQ(Editor->ActiveControl(), Combo);
    EXPECT_TRUE(Combo->Visible());
    EXPECT_FALSE(Editor->CheckBoxPanel()->Visible());
    EXPECT_EQ(Combo->Style(), csSimple);
    // The box covers the editor from corner to corner, frame included.
    EXPECT_EQ(Combo->BoundsRect(), Rect(0, 0, Editor->Width(), Editor->Height()));
    EXPECT_EQ(Editor->Text(), u"Ann");
    Application()->ProcessMessages(); // the focus request reaches the combo box
    EXPECT_TRUE(Combo->Focused());
    EXPECT_TRUE(Grid->CanEditShow());

    for (WideChar Key : {u'E', u'v', u'a'}) // the whole text was selected: typing replaces it
        SendMessageW(Combo->Handle(), WM_CHAR, Key, 0);
    EXPECT_EQ(Data.State(), dsEdit);
    EXPECT_EQ(Editor->Text(), u"Eva");
    Shoot("OrvDbGridQVPlainEditor");
    Data.Post();
    EXPECT_EQ(Data.FieldByName(u"Name")->Value().AsWideString(), u"Eva");

    // Focus given to the combo box from outside passes through the grid
    // and ends in the combo box again.
    auto* Other = new TOrvEdit(Form.get());
    Other->SetParent(Form.get());
    // Placed just below the grid, which ends at 180.
    Other->SetBounds(0, 182, 100, 18);
    // Waiting focus requests are delivered before the focus changes, or one of them could take it
    // back from the new edit.
    Application()->ProcessMessages();
    Other->SetFocus();
    Application()->ProcessMessages();
    ASSERT_TRUE(Other->Focused());
    Combo->SetFocus();
    Application()->ProcessMessages();
    EXPECT_TRUE(Combo->Focused());

    // A character typed into the grid opens the editor and reaches its combo box.
    Grid->HideEditor();
    Grid->SetFocus();
    // The editor is hidden at this point, so this character both opens it and becomes its whole
    // text, replacing the old name.
    SendMessageW(Grid->Handle(), WM_CHAR, u'Z', 0);
    Application()->ProcessMessages();
    EXPECT_TRUE(Editor->Visible());
    EXPECT_EQ(Editor->Text(), u"Z");
}

TEST_F(OrvDbGridQV, APickListColumnDropsItsChoicesInTheComboBox)
{
    auto* Name = static_cast<TOrvColumnQV*>(Grid->Columns()->Add());
    Name->SetFieldName(u"Name");
    for (const char16_t* Choice : {u"Red", u"Green"})
        Name->PickList()->Add(Choice);
    TOrvDBGridComboBoxQV* Combo = EditorAt(0)->ComboBox();
    EXPECT_EQ(Combo->Style(), csDropDown);
    ASSERT_EQ(Combo->Items()->Count(), 2);
    EXPECT_EQ(Combo->Items()->Get(1), u"Green");
    // The editor is as wide as the cell, with no strip left free for a button of the grid.
    EXPECT_EQ(Combo->BoundsRect().Width(), Grid->CellRect(Grid->Col(), Grid->Row()).Width()); // its own button
    // Index 1 is Green. The pick alone has to put the data set into edit state, which the next
    // line checks.
    Pick(Combo, 1);
    EXPECT_EQ(Data.State(), dsEdit);
    Combo->Perform(WM_KILLFOCUS); // leaving keeps the pick
    EXPECT_EQ(Combo->Text(), u"Green");
    Data.Post();
    EXPECT_EQ(Data.FieldByName(u"Name")->Value().AsWideString(), u"Green");
}

TEST_F(OrvDbGridQV, ALookupColumnListsTheLookupRowsAndWritesTheKey)
{
    TTestDataSet Kinds;
    Kinds.Columns = {{u"Key", ftInteger}, {u"Text", ftWideString, 20}, {u"Note", ftWideString, 20}};
    Kinds.Rows = {{Variant(10), Variant(u"ten"), Variant(u"small")}, {Variant(20), Variant(u"twenty"), Variant(u"large")}};
    Kinds.Open();
    // Fields can only be added to a closed data set. From here on the data set has just the three
    // fields made below instead of one for each column.
    Data.Close();
    auto* Name = new TWideStringField(&Data);
    Name->SetFieldName(u"Name");
    Name->SetSize(40);
    Name->SetDataSet(&Data);
    auto* Amount = new TIntegerField(&Data);
    Amount->SetFieldName(u"Amount");
    Amount->SetDataSet(&Data);
    // A lookup field stores nothing: it finds the row of Kinds whose Key equals Amount and shows
    // its Text. Ann's 20 gives twenty.
    auto* Kind = new TWideStringField(&Data);
    Kind->SetFieldName(u"Kind");
    Kind->SetFieldKind(fkLookup);
    Kind->SetLookupDataSet(&Kinds);
    Kind->SetKeyFields(u"Amount");
    Kind->SetLookupKeyFields(u"Key");
    Kind->SetLookupResultField(u"Text");
    Kind->SetDataSet(&Data);
    Data.Open();
    Grid->Columns()->Add()->SetFieldName(u"Kind");
    Grid->Columns()->Add()->SetFieldName(u"Name");
    int Checks = 0;
    Grid->OnCheckLookupFields = [&](TOrvDBLookupComboBoxQV* Combo, TField* Field) {
        ++Checks;
        EXPECT_EQ(Field, Kind);
        Combo->SetListField(u"Text;Note"); // a second column
    };

    TOrvDBGridInplaceEditQV* Editor = EditorAt(0);
    TOrvDBGridComboBoxQV* Combo = Editor->ComboBox();
    EXPECT_TRUE(Editor->UsesLookupList());
    EXPECT_EQ(Checks, 1);
    EXPECT_EQ(Combo->Style(), csDropDown);
    ASSERT_EQ(Combo->Items()->Count(), 2);
    EXPECT_EQ(Combo->Text(), u"twenty"); // Ann's key: 20
    // One width for each list field, Text and Note, so the callback's choice has reached the list.
    EXPECT_EQ(Combo->LookupControl()->TabWidths().size(), 2u);
    Combo->SetDroppedDown(true);
    Shoot("OrvDbGridQVLookupEditor");
    Combo->SetDroppedDown(false);

    // Row 0 has key 10, so the pick writes 10 to Amount, and Kind then reads ten.
    Pick(Combo, 0);
    EXPECT_EQ(Data.FieldByName(u"Amount")->AsInteger(), 10);
    EXPECT_EQ(Kind->AsString(), u"ten");
    Data.Post();
    // Bob's amount is 10 from the start, so his text is ten as well.
    Data.Next(); // the same lookup field in another row: not checked again
    EXPECT_EQ(Combo->Text(), u"ten");
    EXPECT_EQ(Checks, 1);
    EditorAt(1); // a plain column unbinds the box
    EXPECT_FALSE(Editor->UsesLookupList());
    EXPECT_EQ(Combo->DataSource(), nullptr);
    EXPECT_EQ(Combo->Items()->Count(), 0);
    EditorAt(0);
    // The plain column cleared the combo box's field, so coming back counts as a move to another
    // lookup field and runs the callback a second time.
    EXPECT_EQ(Checks, 2);
}

TEST_F(OrvDbGridQV, ABooleanCellIsEditedWithARealCheckBox)
{
    TOrvDBGridInplaceEditQV* Editor = EditorAt(1);
    ASSERT_EQ(Editor->ActiveControl(), Editor->CheckBoxPanel());
    TOrvDBGridQVCheckBox* Box = Editor->CheckBoxPanel()->CheckBox();
    EXPECT_TRUE(Box->Checked());
    EXPECT_FALSE(Editor->ComboBox()->Visible());
    Shoot("OrvDbGridQVCheckBoxEditor");
    const int Center = Editor->CheckBoxPanel()->Width() / 2;
    // Pressed near the panel's top edge. The release is not sent, as the press alone toggles: Ann
    // goes from true to false, and the space brings her back to true.
    SendMessageW(Editor->CheckBoxPanel()->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Center | (2 << 16));
    EXPECT_FALSE(Active());
    SendMessageW(Editor->CheckBoxPanel()->Handle(), WM_CHAR, u' ', 0);
    EXPECT_TRUE(Active());

    // With the editor shown, a click on another row's box moves the editor
    // there and toggles that row once.
    const TRect BobCell = Grid->CellRect(Grid->Col(), Grid->TitleOffset() + 1);
    const LPARAM At = ((BobCell.Left + BobCell.Right) / 2) | (((BobCell.Top + BobCell.Bottom) / 2) << 16);
    SendMessageW(Grid->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At);
    SendMessageW(Grid->Handle(), WM_LBUTTONUP, 0, At);
    EXPECT_EQ(Data.FieldByName(u"Name")->Value().AsWideString(), u"Bob");
    // Bob starts as false, so true means one toggle; a second one would have brought him back to
    // false.
    EXPECT_TRUE(Active());
    EXPECT_TRUE(Box->Checked());
}

TEST_F(OrvDbGridQV, DraggingTheScrollBoxMovesThroughTheRowsLive)
{
    Data.Close();
    Data.Rows.clear();
    for (int I = 0; I < 40; ++I)
        Data.Rows.push_back({Variant(WideString(u"Row ") + IntToStr(I)), Variant(I % 2 == 0), Variant(I)});
    Data.Open();
    // The low word says that the box is being dragged, the high word gives its position. Positions
    // count from 0 and record numbers from 1, so 25 leads to record 26 and 3 to record 4, with no
    // message for the end of the drag.
    SendMessageW(Grid->Handle(), WM_VSCROLL, SB_THUMBTRACK | (25 << 16), 0);
    EXPECT_EQ(Data.RecNo(), 26);
    SendMessageW(Grid->Handle(), WM_VSCROLL, SB_THUMBTRACK | (3 << 16), 0);
    EXPECT_EQ(Data.RecNo(), 4);
}
