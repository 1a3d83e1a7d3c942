/*
 * Checks the list view through its window as well as its items: item classes and values, hidden
 * check boxes, drawn rows and the header menu. The fixture puts a view with three columns on a
 * form that is not shown yet. Tests that look at the window add their rows first and then show the
 * form, so the window is filled from existing items. After that, StateImage asks the window itself
 * about a row's check box, and Grab takes a picture whose pixels can be counted.
 */
#include "OrvListViewQV.h"

#include "FormTestSupport.h"
#include "Forms.h"
#include "OrvMenus.h"
#include "OrvSysUtils.h"
#include "Reader.h"
#include "WidgetSet.h"
#include "WinUser.h"
#include "Writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// An item class of a program's own, as the address book has one per kind of row.
class TAddressItem : public OrvListViewItemQV {
public:
    using OrvListViewItemQV::OrvListViewItemQV;
    // Has to be overridden together with StaticClassInfo, or an item would report its parent's
    // class.
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Built once, so its address identifies the class; the tests compare these addresses.
        static const TClassInfo Info =
            TClassInfoBuilder<TAddressItem>(u"TAddressItem", &OrvListViewItemQV::StaticClassInfo()).Build();
        return Info;
    }
};

// Counts the header menu's pop-ups.
class TCountingListView : public TOrvListViewQV {
public:
    using TOrvListViewQV::TOrvListViewQV;
    int Popups = 0;

protected:
    void ColumnPopupPopup(TObject* Sender) override
    {
        TOrvListViewQV::ColumnPopupPopup(Sender);
        ++Popups;
    }
};

struct OrvListViewQV : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    // The form owns the view and deletes it, hence the plain pointer. Form has to stay declared
    // first, because this initialiser uses it.
    TCountingListView* View = new TCountingListView(Form.get());

    void SetUp() override
    {
        View->SetParent(Form.get());
        View->SetViewStyle(vsReport);
        View->SetReadOnly(true);
        View->SetRowSelect(true);
        for (const char16_t* Caption : {u"Email Address", u"Issued By", u"Expiration"})
            View->Columns()->Add()->SetCaption(Caption);
        // 170 + 110 + 90 gives 370, the row width the drawing test expects.
        View->Columns()->Items(0)->SetWidth(170);
        View->Columns()->Items(1)->SetWidth(110);
        View->Columns()->Items(2)->SetWidth(90);
    }

    OrvListViewItemQV* Add(const WideString& Email, const WideString& Issuer, const WideString& Expiry, Integer Value)
    {
        // Also makes OrvListViewItemQV the class of new items again, whatever was set before.
        OrvListViewItemQV* Item = View->AddQVItem(ListItemClassOf<OrvListViewItemQV>(), Value);
        Item->SetCaption(Email);
        // The caption fills column 0, so the first sub-item belongs to column 1.
        Item->SubItems()->Add(Issuer);
        Item->SubItems()->Add(Expiry);
        return Item;
    }

    Cardinal StateImage(int Row)
    {
        // The state image sits in bits 12 to 15, so 0x1000 comes back as 1. 0 means no check box
        // and 1 an unticked one.
        return static_cast<Cardinal>(SendMessageW(View->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(Row),
                                                  LVIS_STATEIMAGEMASK)) >>
               12;
    }

    std::unique_ptr<TBitmap> Grab()
    {
        // Handles pending messages, paints among them, so that the picture shows the latest
        // changes.
        Application()->ProcessMessages();
        auto Image = std::make_unique<TBitmap>();
        Image->SetHandle(WidgetSet().GrabWindow(View->Handle()));
        return Image;
    }
};
} // namespace

TEST_F(OrvListViewQV, ItemsAreMadeOfTheClassLastGivenAndCarryTheirValue)
{
    TListItem* Plain = View->Items()->Add();
    EXPECT_EQ(&Plain->ClassInfo(), &OrvListViewItemQV::StaticClassInfo());
    EXPECT_EQ(static_cast<OrvListViewItemQV*>(Plain)->ItemValue(), 0);

    OrvListViewItemQV* Address = View->AddQVItem(ListItemClassOf<TAddressItem>(), 42);
    EXPECT_EQ(&Address->ClassInfo(), &TAddressItem::StaticClassInfo());
    EXPECT_EQ(Address->ItemValue(), 42);
    // The class stays for items added the ordinary way.
    EXPECT_EQ(&View->Items()->Add()->ClassInfo(), &TAddressItem::StaticClassInfo());

    // An item class that cannot carry a value is refused before anything is added.
    EXPECT_THROW(View->AddQVItem(ListItemClassOf<TOrvListItem>(), 1), EOrvInternalError);
    // The plain item, the address item and the one added after it make 3; the refused call left
    // nothing behind.
    EXPECT_EQ(View->Items()->Count(), 3);

    // Assigning the items replaces them, values and looks included.
    Address->SetCaption(u"ἀλφα@example.org");
    Address->SetBottomLine(true);
    Address->SetFontColor(clRed);
    TOrvListViewQV Copy(nullptr);
    // This item is there to be replaced: had SetItems appended, the count below would be 4.
    Copy.AddQVItem(ListItemClassOf<OrvListViewItemQV>(), 7);
    Copy.SetItems(View->Items());
    ASSERT_EQ(Copy.Items()->Count(), 3);
    EXPECT_EQ(Copy.Item(1)->Caption(), u"ἀλφα@example.org");
    EXPECT_EQ(Copy.Item(1)->ItemValue(), 42);
    EXPECT_TRUE(Copy.Item(1)->BottomLine());
    EXPECT_EQ(Copy.Item(1)->FontColor(), clRed);
    EXPECT_EQ(Copy.Item(0)->FontColor(), clDefault);

    // Columns and items go through a form resource; read back, the items are the view's own class.
    View->SetName(u"DigitalIDListView");
    TMemoryStream Binary;
    TWriter Writer(&Binary);
    Writer.WriteRootComponent(View);
    // Writing left the stream at its end, and the reader has to begin at the start.
    Binary.SetPosition(0);
    TOrvListViewQV Read(nullptr);
    TReader Reader(&Binary);
    Reader.ReadRootComponent(&Read);
    ASSERT_EQ(Read.Columns()->Count(), 3);
    EXPECT_EQ(Read.Columns()->Items(1)->Caption(), u"Issued By");
    ASSERT_EQ(Read.Items()->Count(), 3);
    // Item 1 was a TAddressItem when written. The reading view was never given that class, so it
    // makes its default one.
    EXPECT_EQ(&Read.Items()->Item(1)->ClassInfo(), &OrvListViewItemQV::StaticClassInfo());
    EXPECT_EQ(Read.Item(1)->Caption(), u"ἀλφα@example.org");
}

// Hidden check boxes stay hidden: after HideCheckBox, when the window is
// made again, and when the view is told of a change of the item's state.
TEST_F(OrvListViewQV, HiddenCheckBoxesStayHidden)
{
    View->SetCheckboxes(true);
    Add(u"anna@example.org", u"Test CA", u"1/2/2027", 0);
    OrvListViewItemQV* Hidden = Add(u"ben@example.org", u"Test CA", u"3/4/2027", 1);
    Form->Show();
    // Shows that the check box is there to begin with, so the 0 after hiding means something.
    ASSERT_EQ(StateImage(1), 1u);

    View->HideCheckBox(Hidden);
    EXPECT_EQ(StateImage(1), 0u);
    // Row 0 serves as the control: hiding one row's check box must not touch another's.
    EXPECT_EQ(StateImage(0), 1u);
    // Without CheckBoxHidden the check box comes back with the next filling.
    View->RecreateWnd();
    EXPECT_EQ(StateImage(1), 1u);

    Hidden->SetCheckBoxHidden(true);
    View->RecreateWnd();
    EXPECT_EQ(StateImage(1), 0u);
    // Ticking a marked item must not bring its check box back.
    Hidden->SetChecked(true);
    EXPECT_EQ(StateImage(1), 0u);
    EXPECT_EQ(StateImage(0), 1u);

    // The window telling of a new state (its check box clicked) hides it again.
    LVITEMW Shown;
    Shown.stateMask = LVIS_STATEIMAGEMASK;
    Shown.state = INDEXTOSTATEIMAGEMASK(1);
    SendMessageW(View->Handle(), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&Shown));
    // The check box really is back here, so the 0 further down can only come from the handling of
    // the notification.
    ASSERT_EQ(StateImage(1), 1u);
    NMLISTVIEW Change;
    Change.hdr.code = LVN_ITEMCHANGED;
    Change.iItem = 1;
    Change.uChanged = LVIF_STATE;
    Change.uOldState = INDEXTOSTATEIMAGEMASK(0);
    // The selection travels along to show that hiding the check box does not swallow the rest of
    // the change.
    Change.uNewState = INDEXTOSTATEIMAGEMASK(1) | LVIS_SELECTED;
    View->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&Change.hdr));
    EXPECT_EQ(StateImage(1), 0u);
    EXPECT_TRUE(Hidden->Selected());
    SaveTestArtifact(*Grab(), "OrvListViewQV_checkboxes");
}

TEST_F(OrvListViewQV, RowsShowTheirItemsLookAndAHeaderRightClickOpensTheColumnMenu)
{
    // The view is 400 wide and the columns 370, so the rows end before the right edge.
    Form->SetBounds(0, 0, 400, 160);
    View->SetBounds(0, 0, 400, 160);
    OrvListViewItemQV* Own = Add(u"me@example.org", u"Orv Test CA", u"12/31/2027", 0);
    Own->SetFontStyle(FontStyle(fsBold));
    Own->SetBottomLine(true);
    OrvListViewItemQV* Expired = Add(u"ελένη@example.org", u"Orv Test CA", u"1/15/2026", 1);
    Expired->SetBackgroundColor(clYellow);
    View->SetFontColor(Expired, clRed);
    Add(u"zoë@example.org", u"Другой CA", u"6/30/2028", 2);
    Form->Show();

    const std::unique_ptr<TBitmap> Shot = Grab();
    const TBitmap& Image = *Shot;
    SaveTestArtifact(Image, "OrvListViewQV");
    const TRect First = View->Item(0)->DisplayRect();
    const TRect Second = View->Item(1)->DisplayRect();
    ASSERT_GT(First.Height(), 4);
    ASSERT_EQ(First.Width(), 370);
    // Half the row is enough, as text covers part of the background. A row of 370 by 17 would need
    // 3145 yellow pixels.
    EXPECT_GE(CountPixelsNear(Image, clYellow), Second.Width() * Second.Height() / 2);
    // Red shows only in the letters, so a small count has to do.
    EXPECT_GE(CountPixelsNear(Image, clRed, 0x40), 20);
    // The line under the first row runs across the whole row; another
    // item with a bottom line adds one more.
    const auto FullBlackLines = [&](const TBitmap& Shot) {
        int Lines = 0;
        for (int Y = 0; Y < Shot.Height(); ++Y) {
            int Black = 0;
            for (int X = First.Left; X < First.Right; ++X)
                Black += Shot.Pixel(X, Y) == clBlack;
            // A pixel row counts with up to two pixels missing: 368 black ones out of 370 are
            // enough. Text cannot reach that.
            Lines += Black >= First.Width() - 2;
        }
        return Lines;
    };
    // How many pixel rows the pen covers is measured, not assumed; a second line must then double
    // it, for example from 2 to 4.
    const int OneLine = FullBlackLines(Image);
    EXPECT_GE(OneLine, 1);
    EXPECT_LE(OneLine, 3);
    View->Item(2)->SetBottomLine(true);
    // Setting the bottom line on the item only stores the flag, so the view has to be told to
    // repaint.
    View->Invalidate();
    EXPECT_EQ(FullBlackLines(*Grab()), 2 * OneLine);

    NMHEADERRCLICK Click;
    Click.hdr.code = NM_RCLICK;
    Click.iItem = 1;
    // X 200 lies in the second column, which spans 170 to 280, in keeping with iItem 1.
    Click.ptAction = TPoint{200, 5};
    View->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&Click.hdr));
    // The count rises only if the click went all the way through the column menu to the overridden
    // method.
    EXPECT_EQ(View->Popups, 1);
}
