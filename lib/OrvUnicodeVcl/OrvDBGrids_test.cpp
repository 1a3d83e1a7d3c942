/*
 * Drives a data grid and its in-place editor the way a user would, sending them key messages on a
 * shown form, and then checks the in-memory data set, the streamed form text or the painted
 * pixels. The fixture binds the grid to a two-row data set and opens it before a test runs. Tests
 * that edit a cell obtain the editor through Edit(). The lookup tests close the data set, attach a
 * further field and open it again, then move to the second row so that the current key is 20.
 */
#include "OrvDBGrids.h"

#include "ClassRegistry.h"
#include "Clock.h"
#include "DBTestDataSet.h"
#include "FormTestSupport.h"
#include "FormText.h"
#include "OrvDB.h"
#include "OrvForms.h"
#include "OrvSystem.h"
#include "Reader.h"
#include "Writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// The form owns the grid and the data set owns the fields, so the raw pointers are not deleted
// here.
struct OrvDBGrids : ::testing::Test {
    std::unique_ptr<TOrvForm> Form = std::make_unique<TOrvForm>(nullptr);
    TTestDataSet Data;
    TDataSource Source{nullptr};
    TOrvDBGrid* Grid = nullptr;
    TOrvStringField* Name = nullptr;
    // The fields are attached before Data.Open(), so the open data set works with these objects
    // and the name column goes through TOrvStringField.
    void SetUp() override
    {
        // The name column stores bytes: the layer's field keeps UTF-16 in them as UTF-8.
        Data.Columns = {{u"Name", ftString, 40}, {u"Amount", ftInteger}};
        Data.Rows = {{Variant(WideStringToUTF8(u"Ωμέγα")), Variant(10)}, {Variant("Bob"), Variant(20)}};
        Name = new TOrvStringField(&Data);
        Name->SetFieldName(u"Name");
        Name->SetSize(40);
        Name->SetDataSet(&Data);
        auto* Amount = new TIntegerField(&Data);
        Amount->SetFieldName(u"Amount");
        Amount->SetDataSet(&Data);
        Source.SetDataSet(&Data);
        Form->SetBounds(0, 0, 400, 300);
        Grid = new TOrvDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 300, 200);
        Grid->SetDataSource(&Source);
        Data.Open();
        Form->Show();
        Form->SetActiveControl(Grid);
    }
    // Members are destroyed in reverse order, which would leave the form for last. Resetting it
    // here destroys the grid while the Source and Data it is bound to still exist.
    void TearDown() override { Form.reset(); }
    TInplaceEdit* Edit()
    {
        Grid->ShowEditor();
        return Grid->InplaceEditor();
    }
};
} // namespace

TEST_F(OrvDBGrids, TheGridShowsAndPostsWideFieldTexts)
{
    TInplaceEdit* Editor = Edit();
    ASSERT_NE(Editor, nullptr);
    EXPECT_NE(dynamic_cast<TOrvDBGridInplaceEdit*>(Editor), nullptr);
    EXPECT_EQ(Editor->Text(), u"Ωμέγα");

    Editor->Perform(WM_CHAR, u'x'); // a keystroke: the record goes into edit mode
    Editor->SetText(u"Ωμέγα 中文");
    Editor->Perform(WM_KEYDOWN, VK_DOWN); // leaving the record posts it
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(Data.RecNo(), 2);
    EXPECT_EQ(Data.Rows[0][0].AsAnsiString(), WideStringToUTF8(u"Ωμέγα 中文"));
    // Posting left the cursor on the second record. Name reads the current record, so the cursor
    // has to go back first.
    Data.First();
    EXPECT_EQ(GetAsWideString(Name), u"Ωμέγα 中文");
}

TEST_F(OrvDBGrids, WideTitlesAndPickListsGoThroughAFormStream)
{
    RegisterOrvDBGridClasses();
    TOrvColumn* Column = Grid->Columns()->Add();
    Column->SetFieldName(u"Name");
    Column->Title()->SetCaption(u"Όνομα");
    Column->PickList()->Add(u"α");
    Column->PickList()->Add(u"b");
    // The class library's own pick list follows the wide one.
    ASSERT_EQ(Column->TColumn::PickList()->Count(), 2);
    // The qualified call reaches the base class's list, which TOrvColumn::PickList hides. The
    // ASCII item is compared because its narrow form does not depend on a code page.
    EXPECT_EQ(Column->TColumn::PickList()->Get(1), "b");

    Grid->SetName(u"Gifts");
    TMemoryStream Binary;
    TWriter Writer(&Binary);
    Writer.WriteRootComponent(Grid);
    // Writing left the position at the end. The stream is rewound before the conversion to text,
    // and again below because the conversion has read it through.
    Binary.SetPosition(0);
    TMemoryStream Text;
    ObjectBinaryToText(&Binary, &Text);
    const std::string Written(reinterpret_cast<const char*>(Text.Memory()), static_cast<std::size_t>(Text.Size()));
    EXPECT_NE(Written.find("Title.Caption_UTF7"), std::string::npos);
    EXPECT_NE(Written.find("PickList.WideStrings_UTF7"), std::string::npos);

    Binary.SetPosition(0);
    TOrvDBGrid Copy(nullptr);
    TReader Reader(&Binary);
    Reader.ReadRootComponent(&Copy);
    ASSERT_EQ(Copy.Columns()->Count(), 1);
    // Copy has no data source, so its one column can come only from the stream.
    EXPECT_EQ(Copy.Columns()->State(), csCustomized);
    EXPECT_EQ(Copy.Columns()->Items(0)->Title()->Caption(), u"Όνομα");
    EXPECT_EQ(Copy.Columns()->Items(0)->PickList()->Get(0), u"α");

    // Restored defaults: the field's name, no pick list.
    Column->RestoreDefaults();
    EXPECT_EQ(Column->Title()->Caption(), u"Name");
    EXPECT_FALSE(Column->HasPickList());
}

TEST_F(OrvDBGrids, APickListDropsDownAndTypingSearchesIt)
{
    TOrvColumn* Column = Grid->Columns()->Add();
    Column->SetFieldName(u"Name");
    for (const char16_t* Choice : {u"apple", u"abacus", u"banana"})
        Column->PickList()->Add(Choice);
    // Ticks start at 10000 while the list's last key time starts at 0, so the first key is already
    // past the two-second limit and begins a new search.
    TFixedClock Clock(0, 10000);
    auto* Editor = dynamic_cast<TDBGridInplaceEdit*>(Edit());
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(Editor->EditStyle(), esPickList);
    Editor->DropDown();
    ASSERT_TRUE(Editor->ListVisible());
    TOrvPopupListbox* List = Editor->PickListBox();
    EXPECT_EQ(List->Items()->Count(), 3);
    // The keys go to the editor, which hands them to the open list. "a" alone would stop at apple,
    // index 0; "ab" moves on to abacus, index 1.
    for (WideChar Key : {u'a', u'b'})
        Editor->Perform(WM_CHAR, Key);
    EXPECT_EQ(List->ItemIndex(), 1); // "ab" within two seconds: abacus
    // 2001 ticks is just over two seconds, so the next "b" replaces "ab" instead of making "abb",
    // and finds banana at index 2.
    Clock.AdvanceTicks(2001);
    Editor->Perform(WM_CHAR, u'b');
    EXPECT_EQ(List->SearchText(), u"b");
    EXPECT_EQ(List->ItemIndex(), 2);

    Editor->Perform(WM_CHAR, u'\r'); // accepting writes the choice into the field
    EXPECT_FALSE(Editor->ListVisible());
    EXPECT_FALSE(List->Visible());
    EXPECT_EQ(GetAsWideString(Name), u"banana");
    // Accepting changes the field but does not post the record.
    EXPECT_EQ(Data.State(), dsEdit);
}

TEST_F(OrvDBGrids, ALookupFieldDropsDownItsRowsAndSetsItsKey)
{
    TTestDataSet Kinds;
    Kinds.Columns = {{u"Key", ftInteger}, {u"Text", ftWideString, 20}};
    Kinds.Rows = {{Variant(10), Variant(u"δέκα")}, {Variant(20), Variant(u"είκοσι")}};
    Kinds.Open();
    Data.Close();
    // Kind stores nothing itself: the record's Amount is matched with Key in Kinds, and the Text
    // of that row is the value. On the second row, Amount 20 gives the text of key 20.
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
    Data.Next();

    auto* Editor = dynamic_cast<TDBGridInplaceEdit*>(Edit());
    ASSERT_NE(Editor, nullptr);
    EXPECT_TRUE(Editor->UseDataList());
    EXPECT_EQ(Editor->Text(), u"είκοσι");
    Editor->DropDown();
    ASSERT_TRUE(Editor->ListVisible());
    TOrvPopupListbox* List = Editor->PickListBox();
    ASSERT_EQ(List->Items()->Count(), 2);
    EXPECT_EQ(List->ItemIndex(), 1); // the current record's key: 20
    // With the list open the arrow moves its selection from index 1 to 0 and leaves the grid's
    // record alone. Enter then writes key 10 into Amount, and Kind's text follows from it.
    Editor->Perform(WM_KEYDOWN, VK_UP);
    Editor->Perform(WM_CHAR, u'\r');
    EXPECT_EQ(Data.FieldByName(u"Amount")->AsInteger(), 10);
    EXPECT_EQ(Kind->AsString(), u"δέκα");
}

TEST_F(OrvDBGrids, TheLookupDropDownDrawsTheListFieldsInColumns)
{
    TTestDataSet Kinds;
    Kinds.Columns = {{u"Key", ftInteger}, {u"Text", ftWideString, 12}};
    Kinds.Rows = {{Variant(10), Variant(u"δέκα")}, {Variant(20), Variant(u"είκοσι")}};
    Kinds.Open();
    Data.Close();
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
    Data.Next();
    auto* Editor = dynamic_cast<TDBGridInplaceEdit*>(Edit());
    ASSERT_NE(Editor, nullptr);
    Editor->DropDown();
    TOrvPopupListbox* List = Editor->PickListBox();
    ASSERT_TRUE(List->Visible());
    EXPECT_EQ(List->Style(), lbOwnerDrawFixed);
    EXPECT_EQ(List->ItemIndex(), 1);

    // The result field is the one list field: its column takes the row.
    TMeasureCanvas Canvas;
    const std::vector<TRect> Columns = Editor->LookupColumns(&Canvas, Rect(0, 0, 300, 16));
    ASSERT_EQ(Columns.size(), 1u);
    EXPECT_EQ(Columns[0].Right, 300);

    // The current key's row is drawn highlighted.
    Application()->ProcessMessages();
    TBitmap Image;
    // The grab holds what has been painted so far, so the pending messages must be processed
    // before it.
    Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(Image, "OrvDBGrids_lookup");
    // Both points are in screen coordinates. Their difference is the list's place within the
    // form's image, half the list's width in from its left edge.
    const TPoint At = List->ClientToScreen({List->Width() / 2, 0});
    const TPoint Origin = Form->ClientToScreen({0, 0});
    int Highlighted = 0;
    // Walks down one pixel column through the whole list. Text may cover part of the highlighted
    // row, so the check asks for more than five matching pixels and not for the full row height.
    for (int Y = 0; Y < List->Height(); ++Y)
        Highlighted += Image.Pixel(At.X - Origin.X, At.Y - Origin.Y + Y) == ColorToRGB(clHighlight);
    EXPECT_GT(Highlighted, 5);
}
