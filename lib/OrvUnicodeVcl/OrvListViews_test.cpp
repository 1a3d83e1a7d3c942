/*
 * Checks the Unicode list view through the window it makes as well as through its objects. Fixture
 * tests start from a view in report style on a form of their own, fill it, and compare cells read
 * back with native messages against the items' captions and sub-items. Others send label-edit
 * notifications, fire drag calls, grab the painted window or pass the view through a form
 * resource. Expected byte strings hold for a conversion code page that has "é" as one byte and has
 * no Greek letters.
 */
#include "OrvListViews.h"

#include "FormTestSupport.h"
#include "FormText.h"
#include "ImgList.h"
#include "OrvSysUtils.h"
#include "Reader.h"
#include "UnicodeText.h"
#include "WinUser.h"
#include "Writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
// The form owns the view, so View is a plain pointer that stays valid until the fixture's form
// goes. Report style is set here because the cells beyond the first column belong to that style.
class OrvListViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        View = new TOrvListView(Form.get());
        View->SetParent(Form.get());
        View->SetViewStyle(vsReport);
    }

    // What the window shows in a cell.
    WideString Shown(int Row, int Column)
    {
        // Zeroed, so a cell the message writes nothing for reads as an empty string. The size
        // passed below counts the terminator, so a longer text would come back cut to 255
        // characters.
        WideChar Buffer[256] = {};
        LVITEMW Item;
        Item.iSubItem = Column;
        Item.pszText = Buffer;
        Item.cchTextMax = 256;
        // Asks the native window instead of the item object, so a passing check shows that the
        // wide text really reached the window. The row travels in WParam, the column in the
        // structure.
        SendMessageW(View->Handle(), LVM_GETITEMTEXTW, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(&Item));
        return Buffer;
    }

    // The column heading as the native window holds it. The mask has to name the text field, or
    // the message leaves the buffer alone.
    WideString ShownColumn(int Column)
    {
        WideChar Buffer[64] = {};
        LVCOLUMNW Data;
        Data.mask = LVCF_TEXT;
        Data.pszText = Buffer;
        Data.cchTextMax = 64;
        SendMessageW(View->Handle(), LVM_GETCOLUMNW, static_cast<WPARAM>(Column), reinterpret_cast<LPARAM>(&Data));
        return Buffer;
    }

    // The item is already in the view's list when its caption and sub-item are set, so both go
    // through the change paths of a live item. The sub-item lands at index 0, which the view shows
    // in column 1.
    TOrvListItem* Add(const WideString& Caption, const WideString& SubItem)
    {
        TOrvListItem* Item = View->Items()->Add();
        Item->SetCaption(Caption);
        Item->SubItems()->Add(SubItem);
        return Item;
    }

    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TOrvListView* View = nullptr;
};

// A number dressed as an object pointer. The tests compare such values and must not dereference
// them or let anything delete them.
TObject* Tag(std::intptr_t Value)
{
    return reinterpret_cast<TObject*>(Value);
}
} // namespace

TEST_F(OrvListViews, WideCaptionsSubItemsAndColumnsAreShownSortedAndSurviveRecreation)
{
    View->Columns()->Add()->SetCaption(u"名前");
    View->Columns()->Add()->SetCaption(u"Πόλη");
    Add(u"Ωmega", u"Αθήνα");
    Add(u"日本", u"東京");
    Add(u"alpha", u"Καλαμάτα")->SubItems()->Add(u"третий");
    // Index 1 is "日本" before the sort. The selection has to travel with the item, which ends at
    // index 2.
    View->Items()->Item(1)->SetSelected(true);
    // By character the order becomes "alpha", "Ωmega", "日本", so the item added last, with two
    // sub-items, moves to row 0.
    View->AlphaSort();

    // The first pass ends by switching to small icons, so the second repeats the same checks in
    // that style; it then returns to report style.
    for (int Pass = 0; Pass < 2; ++Pass) {
        SCOPED_TRACE(Pass == 0 ? "as made" : "after a new view style");
        EXPECT_EQ(ShownColumn(0), u"名前");
        EXPECT_EQ(ShownColumn(1), u"Πόλη");
        EXPECT_EQ(Shown(0, 0), u"alpha");
        // Column 2 has no heading, since two columns were added, yet the second sub-item must
        // still be readable there.
        EXPECT_EQ(Shown(0, 2), u"третий");
        EXPECT_EQ(Shown(1, 0), u"Ωmega");
        EXPECT_EQ(Shown(1, 1), u"Αθήνα");
        EXPECT_EQ(Shown(2, 0), u"日本");
        EXPECT_EQ(Shown(2, 1), u"東京");
        EXPECT_EQ(View->Selected()->Caption(), u"日本");
        View->SetViewStyle(Pass == 0 ? vsSmallIcon : vsReport);
    }
    View->SetViewStyle(vsReport);
    // Sub-item 0 is column 1. A change made after the style switches must still reach the window.
    View->Items()->Item(2)->SubItems()->Put(0, u"大阪");
    EXPECT_EQ(Shown(2, 1), u"大阪");
}

TEST_F(OrvListViews, WideSubItemsEchoToTheByteStringsButByteStringChangesDoNotEchoBack)
{
    // The window exists before the first change, so each edit below acts on a live row instead of
    // being loaded later.
    View->HandleNeeded();
    TOrvListItem* Item = View->Items()->Add();
    TWideSubItems* Wide = Item->SubItems();
    TStrings* Bytes = Item->AnsiSubItems();

    Wide->AddObject(u"café", Tag(1));
    Wide->Add(u"Ωμέγα");
    Wide->Insert(0, u"first");
    // The insert at 0 puts "first" ahead of the other two. "é" becomes the single byte E9, while
    // the five Greek letters have no byte and turn into five question marks.
    EXPECT_EQ(Bytes->Text(), "first\r\ncaf\xE9\r\n?????\r\n");
    EXPECT_EQ(Wide->Objects(1), Tag(1));
    EXPECT_EQ(Bytes->Objects(1), Tag(1));
    Wide->Exchange(0, 1);
    // The text and its object must swap together in both lists: "café" and its tag move from index
    // 1 to index 0.
    EXPECT_EQ(Bytes->Strings(0), "caf\xE9");
    EXPECT_EQ(Bytes->Objects(0), Tag(1));
    EXPECT_EQ(Wide->Strings(0), u"café");
    Wide->Delete(0);
    EXPECT_EQ(Bytes->Count(), 2);
    // With "café" gone, "Ωμέγα" is sub-item 1 and so shows in column 2, still wide although its
    // byte string is all question marks.
    EXPECT_EQ(Shown(0, 2), u"Ωμέγα");

    // The class library writes its own sub-items: the wide ones take them,
    // and nothing is written back.
    Bytes->Put(0, "na\xEFve");
    EXPECT_EQ(Wide->Strings(0), u"naïve");
    EXPECT_EQ(Wide->Strings(1), u"Ωμέγα");
    Bytes->Add("\xE9t\xE9");
    EXPECT_EQ(Wide->Count(), 3);
    EXPECT_EQ(Wide->Strings(1), u"Ωμέγα"); // its ANSI form is still the byte string there
    EXPECT_EQ(Wide->Strings(2), u"été");
    // An echo back to the byte strings would go through here; the slot must be as it was before
    // the addition.
    EXPECT_EQ(Bytes->Strings(1), "?????");
    EXPECT_EQ(Shown(0, 3), u"été");
    // The changing count has to be back at 0. Were it left above 0, later byte-string changes
    // would count as the view's own and no longer reach the wide list.
    EXPECT_FALSE(View->ChangingWideItem());

    Item->SetSubItems(nullptr);
    EXPECT_EQ(Wide->Count(), 3);
}

TEST_F(OrvListViews, AssignCopiesTheWideItemAndEditedLabelsArriveWide)
{
    TOrvListItem* Source = Add(u"Ζεύς", u"Ὄλυμπος");
    Source->SetData(Tag(5));
    Source->SetImageIndex(2);
    TOrvListItem* Copy = View->Items()->Add();
    Copy->Assign(Source);
    EXPECT_EQ(Copy->Caption(), u"Ζεύς");
    EXPECT_EQ(Copy->SubItems()->Strings(0), u"Ὄλυμπος");
    EXPECT_EQ(Copy->Data(), Tag(5));
    EXPECT_EQ(Copy->ImageIndex(), 2);

    WideString Seen;
    // The handler receives the typed text by reference, so what it appends must end up in the
    // caption: "Ἀθηνᾶ" goes in and "Ἀθηνᾶ!" is kept.
    View->OnEdited = [&](TObject*, TListItem*, WideString& S) {
        Seen = S;
        S += u"!";
    };
    WideString Typed = u"Ἀθηνᾶ";
    NMLVDISPINFOW Edit;
    Edit.hdr.hwndFrom = View->Handle();
    Edit.hdr.code = LVN_ENDLABELEDITW;
    // Item 1 is Copy, the second item added. Typed has to outlive the notification, because the
    // structure points into its buffer.
    Edit.item.iItem = 1;
    Edit.item.pszText = Typed.data();
    SendNotify(Edit.hdr);
    EXPECT_EQ(Seen, u"Ἀθηνᾶ");
    EXPECT_EQ(Copy->Caption(), u"Ἀθηνᾶ!");
    EXPECT_EQ(Shown(1, 0), u"Ἀθηνᾶ!");

    Edit.hdr.code = LVN_BEGINLABELEDITW;
    // For this notification 0 lets the edit start and a nonzero result refuses it, which is what a
    // read-only view must answer below.
    EXPECT_EQ(SendNotify(Edit.hdr), 0);
    View->SetReadOnly(true);
    // Read again because the view may have another window handle after the change of style.
    Edit.hdr.hwndFrom = View->Handle();
    EXPECT_EQ(SendNotify(Edit.hdr), 1);
}

TEST_F(OrvListViews, OwnerDataRowsShowTheWideTextsOnDataGives)
{
    View->Columns()->Add();
    View->Columns()->Add();
    View->SetOwnerData(true);
    // Runs when the view needs a row, and its own checks run with it: an item that still carried
    // the texts of an earlier row would fail here. The cast relies on the view making its items as
    // TOrvListItem.
    View->OnData = [](TObject*, TListItem* Item) {
        auto* Wide = static_cast<TOrvListItem*>(Item);
        // Nothing of the row filled before is left.
        EXPECT_EQ(Wide->Caption(), u"");
        EXPECT_EQ(Wide->SubItems()->Count(), 0);
        Wide->SetCaption(u"Σειρά " + AsciiToWide(std::to_string(Item->Index())));
        Wide->SubItems()->Add(Item->Index() % 2 == 0 ? u"ζυγός" : u"μονός");
    };
    View->Items()->SetCount(50);
    // Row 41 is odd and row 40 even, so neighbouring rows must show different words. No row was
    // filled beforehand; the texts come from the handler.
    EXPECT_EQ(Shown(41, 0), u"Σειρά 41");
    EXPECT_EQ(Shown(41, 1), u"μονός");
    EXPECT_EQ(Shown(40, 1), u"ζυγός");
    EXPECT_EQ(View->Items()->Item(7)->SubItems()->Strings(0), u"μονός");
}

TEST_F(OrvListViews, ItemClassesMustDescendFromTheUnicodeItem)
{
    class TMarkedItem : public TOrvListItem {
    public:
        using TOrvListItem::TOrvListItem;
    };
    View->OnCreateItemClass = [](TCustomListView*, const TListItemClass*& Class) { Class = &ListItemClassOf<TMarkedItem>(); };
    EXPECT_NE(dynamic_cast<TMarkedItem*>(View->Items()->Add()), nullptr);

    View->OnCreateItemClass = [](TCustomListView*, const TListItemClass*& Class) { Class = &ListItemClassOf<TListItem>(); };
    try {
        View->Items()->Add();
        FAIL() << "a plain item class was taken";
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(E.Message(), u"Internal Error: OnCreateItemClass.ItemClass must inherit from TOrvListItem.");
    }
    // The one item is the TMarkedItem added first. The refused class must not leave a half-made
    // item behind.
    EXPECT_EQ(View->Items()->Count(), 1);
}

TEST_F(OrvListViews, SelectedItemsAreCopiedToAnotherListControl)
{
    View->SetMultiSelect(true);
    Add(u"ένα", u"")->SetSelected(true);
    Add(u"δύο", u"");
    Add(u"τρία", u"")->SetData(Tag(3));
    View->Items()->Item(2)->SetSelected(true);
    // The destination has no parent, so the copy also has to work for a view that is not on a
    // form's surface.
    auto* Other = new TOrvListView(Form.get());
    View->CopySelection(Other);
    // Items 0 and 2 are selected, and they must arrive closed up as 0 and 1. The assertion stops
    // the test before a missing item would be indexed.
    ASSERT_EQ(Other->Items()->Count(), 2);
    EXPECT_EQ(Other->Items()->Item(0)->Caption(), u"ένα");
    EXPECT_EQ(Other->Items()->Item(1)->Caption(), u"τρία");
    EXPECT_EQ(Other->Items()->Item(1)->Data(), Tag(3));
    EXPECT_EQ(View->ItemIndex(), 0);
}

TEST_F(OrvListViews, ColumnsAndItemsGoThroughAFormResource)
{
    // Registers the layer's classes before any streaming, so that they can be looked up by name.
    RegisterOrvListViewClasses();
    View->SetName(u"Tasks");
    View->SetHint(u"Εργασίες");
    View->Columns()->Add()->SetCaption(u"件名");
    View->Columns()->Add()->SetCaption(u"Date");
    TOrvListItem* Item = Add(u"Ωmega", u"2024");
    Item->SubItems()->Add(u"Ἑλλάς");
    Item->SetChecked(true);
    Add(u"plain", u"x");

    TMemoryStream Binary;
    TWriter Writer(&Binary);
    Writer.WriteRootComponent(View);
    // Through the text form and back, as the build compiles form files.
    Binary.SetPosition(0);
    TMemoryStream Text;
    // The form travels from binary to text and back to binary before it is read. Each stream is
    // set back to 0 first, because writing leaves the position at its end.
    ObjectBinaryToText(&Binary, &Text);
    const std::string Written(reinterpret_cast<const char*>(Text.Memory()), static_cast<std::size_t>(Text.Size()));
    // Wide captions are stored under a property name of their own, and the items under the name
    // their list defines. Finding both shows that the layer's storage was used.
    EXPECT_NE(Written.find("Caption_UTF7"), std::string::npos);
    EXPECT_NE(Written.find("Items.ItemData"), std::string::npos);
    Text.SetPosition(0);
    TMemoryStream Compiled;
    ObjectTextToBinary(&Text, &Compiled);
    Compiled.SetPosition(0);

    TOrvListView Copy(nullptr);
    TReader Reader(&Compiled);
    Reader.ReadRootComponent(&Copy);
    EXPECT_EQ(Copy.Hint(), u"Εργασίες");
    ASSERT_EQ(Copy.Columns()->Count(), 2);
    EXPECT_EQ(Copy.Columns()->Items(0)->Caption(), u"件名");
    ASSERT_EQ(Copy.Items()->Count(), 2);
    EXPECT_EQ(Copy.Items()->Item(0)->Caption(), u"Ωmega");
    // Both sub-items must return in order, including the one outside the byte code page.
    EXPECT_EQ(Copy.Items()->Item(0)->SubItems()->Text(), u"2024\r\nἙλλάς\r\n");
    EXPECT_TRUE(Copy.Items()->Item(0)->Checked());
    EXPECT_EQ(Copy.Items()->Item(1)->SubItems()->Strings(0), u"x");

    // Owner data has no items of its own to store.
    View->SetOwnerData(true);
    TMemoryStream OwnerData;
    TWriter OwnerDataWriter(&OwnerData);
    OwnerDataWriter.WriteRootComponent(View);
    OwnerData.SetPosition(0);
    TMemoryStream OwnerDataText;
    ObjectBinaryToText(&OwnerData, &OwnerDataText);
    const std::string OwnerDataWritten(reinterpret_cast<const char*>(OwnerDataText.Memory()),
                                       static_cast<std::size_t>(OwnerDataText.Size()));
    EXPECT_EQ(OwnerDataWritten.find("ItemData"), std::string::npos);
}

// Items show the images of their image index, and an owner-drawn view
// draws each row through OnDrawItem (else the caption on the row).
TEST_F(OrvListViews, ItemsShowTheirImagesAndOwnerDrawnRowsAreDrawnByTheControl)
{
    TImageList Images(Form.get());
    TBitmap Strip(32, 16);
    Strip.Canvas()->Brush()->SetColor(clRed);
    Strip.Canvas()->FillRect(Rect(0, 0, 16, 16));
    Strip.Canvas()->Brush()->SetColor(clLime);
    Strip.Canvas()->FillRect(Rect(16, 0, 32, 16));
    // One 32 by 16 strip is cut into two 16 by 16 images: Add returns the index of the first, red
    // is image 0 and lime is image 1.
    ASSERT_EQ(Images.Add(&Strip), 0);
    ASSERT_EQ(Images.Count(), 2);
    Form->SetBounds(0, 0, 300, 200);
    View->SetBounds(0, 0, 300, 200);
    View->Columns()->Add()->SetCaption(u"Name");
    View->SetSmallImages(&Images);
    Add(u"Первый", u"")->SetImageIndex(1);
    Form->Show();
    Application()->ProcessMessages();
    // Counts pixels near a colour in a fresh grab of the window, so each call sees what is painted
    // at that moment.
    const auto Count = [&](TColor Colour) {
        TBitmap Image;
        Image.SetHandle(WidgetSet().GrabWindow(View->Handle()));
        return CountPixelsNear(Image, Colour);
    };
    // The item uses image 1, so at least the 256 lime pixels of one image must show, and no red
    // from image 0.
    EXPECT_GE(Count(clLime), 16 * 16);
    EXPECT_EQ(Count(clRed), 0);

    std::vector<int> Drawn;
    View->OnDrawItem = [&](TWinControl* Control, int Index, const TRect& R, TOwnerDrawState) {
        Drawn.push_back(Index);
        TCanvas* C = static_cast<TCustomListControl*>(Control)->Canvas();
        C->Brush()->SetColor(clNavy);
        C->FillRect(R);
    };
    View->SetOwnerDraw(true);
    Application()->ProcessMessages();
    EXPECT_GE(Count(clNavy), 100);
    ASSERT_FALSE(Drawn.empty());
    EXPECT_EQ(Drawn.front(), 0);
    // The image list going away leaves the view without images.
    View->SetOwnerDraw(false);
    TImageList* Gone = new TImageList(Form.get());
    View->SetSmallImages(Gone);
    delete Gone;
    // The view must drop its pointer when the list is deleted, or it would draw from freed memory.
    EXPECT_EQ(View->SmallImages(), nullptr);
}

// Needs no form: the empty class name must be refused before any window is made, even for a view
// without a parent.
TEST(OrvListViewWindows, CommonControlsNeedTheirNativeClass)
{
    TOrvListView View(nullptr);
    try {
        CreateUnicodeHandle_ComCtl(&View, TCreateParams{}, u"");
        FAIL() << "an empty class was taken";
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(E.Message(), u"ORV Internal Error: Only call CreateUnicodeHandle_ComCtl for Common Controls.");
    }
}

TEST_F(OrvListViews, TheDropTargetIsTheItemUnderARunningDrag)
{
    View->Columns()->Add()->SetWidth(100);
    Form->SetBounds(0, 0, 200, 200);
    View->SetBounds(0, 0, 180, 180);
    Add(u"first", u"");
    TOrvListItem* Second = Add(u"second", u"");
    Form->Show();
    // Showing the form and handling its messages lets the rows be laid out before their rectangles
    // are read.
    Application()->ProcessMessages();
    const TRect Row = Second->DisplayRect();
    ASSERT_GT(Row.Bottom, Row.Top);
    EXPECT_EQ(View->GetItemAt(Row.Left + 5, Row.Top + 1), Second);
    // Height 170 lies below the two rows, so no item is there.
    EXPECT_EQ(View->GetItemAt(5, 170), nullptr);
    EXPECT_EQ(View->GetDropTarget(), nullptr);

    bool Accept = true;
    TOrvListItem* DroppedOn = nullptr;
    View->OnDragDrop = [&](TObject*, TObject*, int, int) { DroppedOn = View->GetDropTarget(); };
    // A move sets the target from the point, and a leave clears it. The third call sets it again
    // so that clearing the items has a target to forget.
    View->DragOver(View, Row.Left + 5, Row.Top + 1, dsDragMove, Accept);
    EXPECT_EQ(View->GetDropTarget(), Second);
    View->DragOver(View, Row.Left + 5, Row.Top + 1, dsDragLeave, Accept);
    EXPECT_EQ(View->GetDropTarget(), nullptr);
    View->DragOver(View, Row.Left + 5, Row.Top + 1, dsDragMove, Accept);
    View->Items()->Clear();
    EXPECT_EQ(View->GetDropTarget(), nullptr) << "a deleted item is never the target";
    TOrvListItem* Again = Add(u"again", u"");
    // Drops without a drag-over before it, so the target must come from the drop point itself.
    // "again" is now the sole item and sits in the top row, hence its own rectangle. The target
    // holds while the handler runs and is gone afterwards.
    View->DragDrop(View, Row.Left + 5, View->Items()->Item(0)->DisplayRect().Top + 1);
    EXPECT_EQ(DroppedOn, Again);
    EXPECT_EQ(View->GetDropTarget(), nullptr);
}
