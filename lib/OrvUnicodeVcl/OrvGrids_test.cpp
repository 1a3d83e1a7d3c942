/*
 * Drives a real string grid on a form through its cells, column and row lists, in-place editor,
 * streaming and painting. Each test gets a new form and an editable grid from the fixture; those
 * that need a window show the form themselves. The expected values are wide texts that a single
 * byte code page could not hold together, so a lossy step on the way would show.
 */
#include "OrvGrids.h"

#include "FormTestSupport.h"
#include "OrvForms.h"
#include "OrvSystem.h"
#include "Reader.h"
#include "Writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
struct OrvGrids : ::testing::Test {
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(nullptr);
    TOrvStringGrid* Grid = nullptr;
    void SetUp() override
    {
        Form->SetBounds(0, 0, 320, 200);
        // The form is both owner and parent, so the grid goes with it and the fixture keeps only a
        // bare pointer.
        Grid = new TOrvStringGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 300, 160);
        // Without goEditing the editor tests would have no in-place editor to open.
        Grid->SetOptions(Grid->Options() | GridOption(goEditing));
    }
    void ShowAndActivate()
    {
        Form->Show();
        Form->SetActiveControl(Grid);
    }
};

// Mixes two scripts with a character beyond U+FFFF, which takes two UTF-16 units and four UTF-8
// bytes.
const WideString Greek = u"Ελληνικά 中文 \U0001F600";
} // namespace

TEST_F(OrvGrids, WideCellsLiveAsUtf8InTheClassLibrarysCells)
{
    Grid->SetCells(1, 2, Greek);
    EXPECT_EQ(Grid->Cells(1, 2), Greek);
    // The inherited Cells shows the stored bytes, proving the encoding and not just the round
    // trip.
    EXPECT_EQ(Grid->TStringGrid::Cells(1, 2), WideStringToUTF8(Greek));
    TObject Tag;
    // The lists: one object per number; they read and write wide texts.
    TOrvStrings* Column = Grid->Cols(1);
    EXPECT_EQ(Grid->Cols(1), Column);
    // Column 1 and row 1 share the number but must not share a list.
    EXPECT_NE(Grid->Rows(1), Column);
    EXPECT_EQ(Column->Get(2), Greek);
    Column->Put(3, u"Ωμέγα");
    EXPECT_EQ(Grid->Cells(1, 3), u"Ωμέγα");
    EXPECT_EQ(Column->Count(), Grid->RowCount());
    // Column 9 is past the last one, so the range check has to raise before a list is made.
    EXPECT_THROW(Grid->Cols(9), EInvalidGridOperation);

    // Assigning: byte strings through the conversion code page, wide texts as they are.
    TStringList Bytes;
    // The byte E9 is é in the conversion code page and is not valid UTF-8 by itself, so copying it
    // unconverted would fail here.
    Bytes.AddObject("\xE9t\xE9", &Tag);
    Grid->Rows(4)->Assign(&Bytes);
    EXPECT_EQ(Grid->Cells(0, 4), u"été");
    EXPECT_EQ(Grid->Objects(0, 4), &Tag);
    TOrvStringList Wide;
    Wide.Add(u"一");
    Wide.Add(u"二");
    Grid->Rows(4)->Assign(&Wide);
    EXPECT_EQ(Grid->Cells(1, 4), u"二");
    // The wide list carries no objects, so assigning it must also remove the tag left by the byte
    // list.
    EXPECT_EQ(Grid->Objects(0, 4), nullptr);
}

TEST_F(OrvGrids, TheEditorWritesWideTextAndSurvivesRecreation)
{
    Grid->SetCells(1, 1, Greek);
    ShowAndActivate();
    // VK_F1 + 1 is the F2 key, which opens the editor on the current cell.
    Grid->Perform(WM_KEYDOWN, VK_F1 + 1);
    TInplaceEdit* Editor = Grid->InplaceEditor();
    ASSERT_NE(Editor, nullptr);
    EXPECT_NE(dynamic_cast<TOrvInplaceEdit*>(Editor), nullptr);
    EXPECT_EQ(Editor->Text(), Greek);
    std::vector<WideString> Set;
    Grid->OnSetEditText = [&](TObject*, int, int, const WideString& Value) { Set.push_back(Value); };
    Editor->SetText(u"Ωμέγα 中");
    EXPECT_EQ(Grid->Cells(1, 1), u"Ωμέγα 中");
    // The handler may run more than once for one change, so only the last value is checked.
    ASSERT_FALSE(Set.empty());
    EXPECT_EQ(Set.back(), u"Ωμέγα 中");

    // A new window for the grid and its editor keeps the cells and the editor's text.
    Grid->RecreateWnd();
    EXPECT_EQ(Grid->Cells(1, 1), u"Ωμέγα 中");
    EXPECT_EQ(OrvControl_GetText(Editor), u"Ωμέγα 中");
    // The down arrow is sent to the editor and must move the grid from row 1 to row 2 without
    // losing the text.
    Editor->Perform(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_EQ(Grid->Cells(1, 1), u"Ωμέγα 中");
}

TEST_F(OrvGrids, ATypedCharacterOpensTheEditorWithIt)
{
    struct TCase {
        WPARAM WParam;
        WideString Expected;
    };
    const TCase Cases[] = {
        {u'ä', u"ä"},
        {MakeLong(255, u'中'), u"中"}, // a character held in the high word
    };
    ShowAndActivate();
    for (const TCase& Case : Cases) {
        // Each case starts with the editor closed and an old text in the cell, so the expected
        // value also shows that the typed character replaces that text.
        Grid->HideEditor();
        Grid->SetCells(1, 1, u"old");
        Grid->Perform(WM_CHAR, Case.WParam);
        Application()->ProcessMessages(); // the character was posted to the editor
        ASSERT_NE(Grid->InplaceEditor(), nullptr);
        EXPECT_TRUE(Grid->EditorMode());
        EXPECT_EQ(Grid->InplaceEditor()->Text(), Case.Expected);
        EXPECT_EQ(Grid->Cells(1, 1), Case.Expected);
    }
}

TEST_F(OrvGrids, TheWideHintIsStoredWithItsCompanionAndReadBack)
{
    Grid->SetName(u"Names");
    Grid->SetColCount(3);
    Grid->SetHint(u"Ονόματα");
    TMemoryStream Binary;
    TWriter Writer(&Binary);
    Writer.WriteRootComponent(Grid);
    Binary.SetPosition(0);
    TMemoryStream Text;
    ObjectBinaryToText(&Binary, &Text);
    const std::string Written(reinterpret_cast<const char*>(Text.Memory()), static_cast<std::size_t>(Text.Size()));
    EXPECT_NE(Written.find("Hint_UTF7"), std::string::npos);

    // Reading starts again from the beginning, since the conversion to text has moved the
    // position.
    Binary.SetPosition(0);
    TOrvStringGrid Copy(nullptr);
    TReader Reader(&Binary);
    Reader.ReadRootComponent(&Copy);
    EXPECT_EQ(Copy.Hint(), u"Ονόματα");
    EXPECT_EQ(Copy.ColCount(), 3);
}

TEST_F(OrvGrids, ASmallGridRendersItsWideCells)
{
    Grid->SetColCount(3);
    Grid->SetRowCount(3);
    Grid->SetCells(0, 0, u"Όνομα");
    Grid->SetCells(1, 0, u"名前");
    Grid->SetCells(1, 1, Greek);
    Grid->SetCells(2, 2, u"€ 12,50");
    Form->Show();
    Application()->ProcessMessages();
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Grid->Handle()));
    SaveTestArtifact(Image, "OrvStringGridWithWideCells");
    EXPECT_EQ(Image.Width(), 300);
    // A low bound on purpose: it shows that something was painted without depending on fonts.
    EXPECT_GT(CountNonBackgroundPixels(Image), 200);
}
