/*
 * Checks the behaviour of controls and their windows by driving them through real window handles
 * and messages. The Controls fixture gives a test its own form with no window yet, and the
 * controls built on it take that form as owner, so the tests never delete them. A recording
 * control notes messages on their way to the base class, and the assertions compare those counts
 * with the state read back from the control or from the window itself. Windows come into being on
 * demand, so several tests depend on whether Handle or HandleNeeded has been called yet. The plain
 * tests at the end cover hints and icons without the fixture.
 */
#include "Controls.h"

#include "ExtCtrls.h"
#include "Forms.h"
#include "UnicodeText.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// A control that records the messages its WindowProc sees.
class TRecordingControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // The message is recorded before the base class handles it, so it counts even if handling it
    // changes or destroys the window. A handler put in WindowProc runs ahead of this one, and what
    // it swallows is not counted.
    void WndProc(TMessage& Message) override
    {
        Seen.push_back(Message.Msg);
        TCustomControl::WndProc(Message);
    }
    int Count(Cardinal Msg) const { return static_cast<int>(std::count(Seen.begin(), Seen.end(), Msg)); }
    std::vector<Cardinal> Seen;
    int Paints = 0;

protected:
    // Fills the whole client area with one solid colour, so a single pixel of a grabbed image is
    // enough to prove that this method drew it.
    void Paint() override
    {
        ++Paints;
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(ClientRect());
    }
};

class TClickRecorder : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int Clicks = 0;
    void Click() override { ++Clicks; }
};

struct Controls : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
};
} // namespace

TEST_F(Controls, TextChangesSendOneNotificationEachWithOrWithoutAWindow)
{
    auto* C = new TRecordingControl(Form.get());
    C->SetParent(Form.get());
    C->SetText(u"Ωμέγα");
    // Setting an equal text again must not notify: two calls, one message.
    C->SetText(u"Ωμέγα");
    EXPECT_EQ(C->Count(CM_TEXTCHANGED), 1);
    EXPECT_FALSE(C->HandleAllocated());

    C->HandleNeeded();
    // Still the same text, now with a window behind it, so only the next call adds to the count,
    // taking it from 1 to 2.
    C->SetText(u"Ωμέγα");
    C->SetText(u"Άλφα");
    EXPECT_EQ(C->Count(CM_TEXTCHANGED), 2);
    EXPECT_EQ(C->Text(), u"Άλφα");
    WideChar Buffer[16];
    // The return value counts characters without the terminating null, hence 4; the size of 16
    // passed in includes room for it.
    EXPECT_EQ(GetWindowTextW(C->Handle(), Buffer, 16), 4);
    EXPECT_EQ(WideString(Buffer), u"Άλφα");
}

TEST_F(Controls, RecreateWndRebuildsTheWindowAndKeepsItsText)
{
    auto* C = new TRecordingControl(Form.get());
    C->SetParent(Form.get());
    C->SetBounds(5, 6, 70, 20);
    C->SetText(u"первый");
    HWND First = C->Handle();
    SetWindowTextW(First, u"второй"); // changed in the window only
    // The expected text exists only in the old window at this point, so it has to be read from
    // there before that window is destroyed.
    C->RecreateWnd();
    EXPECT_TRUE(C->HandleAllocated());
    // The old window went (its destroy message below); the new one may take
    // the freed address, so the handles themselves are not compared.
    EXPECT_EQ(C->Text(), u"второй");
    EXPECT_EQ(WidgetSet().GetBounds(C->Handle()), Bounds(5, 6, 70, 20));
    EXPECT_EQ(C->Count(WM_DESTROY), 1);
}

TEST_F(Controls, HandlesAreMadeOnDemandParentFirstAndGoWithTheParent)
{
    auto* Panel = new TRecordingControl(Form.get());
    Panel->SetParent(Form.get());
    auto* Inner = new TRecordingControl(Form.get());
    Inner->SetParent(Panel);
    EXPECT_FALSE(Form->HandleAllocated());
    // Only the innermost control asks for a handle. A child window needs its parent's handle at
    // creation, so the request climbs to the form and the windows are made from the outside in.
    Inner->HandleNeeded();
    EXPECT_TRUE(Form->HandleAllocated());
    EXPECT_TRUE(Panel->HandleAllocated());
    // Destroying the form's window takes the nested windows with it, but the control objects live
    // on and must report that their handles are gone.
    Form->DestroyHandle();
    EXPECT_FALSE(Panel->HandleAllocated());
    EXPECT_FALSE(Inner->HandleAllocated());
    EXPECT_EQ(Inner->Count(WM_DESTROY), 1);
}

TEST_F(Controls, ASubclassingWindowProcSeesAndCanSwallowMessages)
{
    auto* C = new TRecordingControl(Form.get());
    C->SetParent(Form.get());
    TWindowProcedure Previous = C->WindowProc;
    int Swallowed = 0;
    C->WindowProc = [&](TMessage& Message) {
        if (Message.Msg == CM_TEXTCHANGED) {
            ++Swallowed;
            return;
        }
        Previous(Message);
    };
    C->SetText(u"x");
    EXPECT_EQ(Swallowed, 1);
    EXPECT_EQ(C->Count(CM_TEXTCHANGED), 0);
    // The text is stored even though the notification was swallowed, so the message reports the
    // change and does not carry it out.
    EXPECT_EQ(C->Text(), u"x");
    // The lambda refers to locals of this test, while the form and its control outlive the body,
    // so the former procedure must be back before the return.
    C->WindowProc = Previous;
}

TEST_F(Controls, AlignmentAndAnchorsFollowTheParent)
{
    Form->SetBounds(0, 0, 400, 300);
    Form->HandleNeeded();
    // The expected edges come from the client size, since a window frame may take part of the 400
    // by 300.
    const TSize Client = WidgetSet().GetClientSize(Form->Handle());
    auto* Top = new TRecordingControl(Form.get());
    Top->SetParent(Form.get());
    Top->SetHeight(30);
    Top->SetAlign(alTop);
    auto* Right = new TRecordingControl(Form.get());
    Right->SetParent(Form.get());
    Right->SetWidth(50);
    Right->SetAlign(alRight);
    auto* Fill = new TRecordingControl(Form.get());
    Fill->SetParent(Form.get());
    Fill->SetAlign(alClient);
    EXPECT_EQ(Top->BoundsRect(), Rect(0, 0, Client.cx, 30));
    // The top control claims the full width first, so this one starts at y = 30 and the filling
    // control gets what both leave. With a client area of 400 by 300 it would span x 350 to 400.
    EXPECT_EQ(Right->BoundsRect(), Rect(Client.cx - 50, 30, Client.cx, Client.cy));
    EXPECT_EQ(Fill->BoundsRect(), Rect(0, 30, Client.cx - 50, Client.cy));

    Fill->SetAlign(alNone);
    Fill->SetBounds(10, 40, 100, 20);
    // Anchoring both left and right keeps both gaps fixed, so the width follows the parent: 100
    // grows to 200 when the form widens by 100, then drops to 150 when it narrows by 50.
    Fill->SetAnchors(Anchor(akLeft) | Anchor(akTop) | Anchor(akRight));
    Form->SetBounds(0, 0, 500, 300);
    EXPECT_EQ(Fill->Width(), 200);
    EXPECT_EQ(Right->Left(), WidgetSet().GetClientSize(Form->Handle()).cx - 50);

    int Resizes = 0;
    Form->OnResize = [&](TObject*) { ++Resizes; };
    Form->Show();
    Form->SetBounds(0, 0, 450, 300);
    EXPECT_EQ(Resizes, 1);
    EXPECT_EQ(Fill->Width(), 150);
}

TEST_F(Controls, MouseMessagesReachTheGraphicChildUnderThePoint)
{
    auto* Surface = new TRecordingControl(Form.get());
    Surface->SetParent(Form.get());
    Surface->SetBounds(0, 0, 200, 100);
    auto* Button = new TClickRecorder(Form.get());
    Button->SetParent(Surface);
    Button->SetBounds(50, 20, 40, 20);
    // The graphic child has no window, so the message goes to its parent in the parent's
    // coordinates. The button covers x 50 to 89 and y 20 to 39, which includes (60, 25).
    SendMessageW(Surface->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(60, 25));
    SendMessageW(Surface->Handle(), WM_LBUTTONUP, 0, PointToLParam(61, 26));
    EXPECT_EQ(Button->Clicks, 1);
    // Released outside: no click.
    SendMessageW(Surface->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(60, 25));
    SendMessageW(Surface->Handle(), WM_LBUTTONUP, 0, PointToLParam(150, 80));
    EXPECT_EQ(Button->Clicks, 1);
    SendMessageW(Surface->Handle(), WM_MOUSEMOVE, 0, PointToLParam(55, 30));
    EXPECT_EQ(MouseControl(), Button);
    SendMessageW(Surface->Handle(), WM_MOUSEMOVE, 0, PointToLParam(5, 5));
    EXPECT_EQ(MouseControl(), Surface);
}

TEST_F(Controls, KeyPreviewLetsTheFormSeeAndSwallowKeysFirst)
{
    auto* C = new TRecordingControl(Form.get());
    C->SetParent(Form.get());
    std::vector<WideChar> ControlKeys;
    C->OnKeyPress = [&](TObject*, WideChar& Key) { ControlKeys.push_back(Key); };
    // The key is passed by reference: setting it to 0 swallows it, and another value replaces it
    // for the control. Three keys are sent below, and two arrive.
    Form->OnKeyPress = [](TObject*, WideChar& Key) {
        if (Key == u'x')
            Key = 0;
        else if (Key == u'a')
            Key = u'ā';
    };
    SendMessageW(C->Handle(), WM_CHAR, u'你', 0);
    Form->SetKeyPreview(true);
    SendMessageW(C->Handle(), WM_CHAR, u'x', 0);
    SendMessageW(C->Handle(), WM_CHAR, u'a', 0);
    EXPECT_EQ(ControlKeys, (std::vector<WideChar>{u'你', u'ā'}));
}

TEST_F(Controls, TheControlPaintsThroughItsCanvasWhenItsWindowIsGrabbed)
{
    Form->SetBounds(0, 0, 120, 80);
    auto* C = new TRecordingControl(Form.get());
    C->SetParent(Form.get());
    C->SetBounds(10, 10, 40, 30);
    TBitmap Image;
    Image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    EXPECT_GT(C->Paints, 0);
    EXPECT_EQ(Image.Pixel(20, 20), clRed);
}

TEST(ControlHints, ShortAndLongPartsAndTheParentChain)
{
    EXPECT_EQ(GetShortHint(u"Save|Saves the file"), u"Save");
    EXPECT_EQ(GetLongHint(u"Save|Saves the file"), u"Saves the file");
    // Without a bar the whole text serves as both the short and the long hint.
    EXPECT_EQ(GetShortHint(u"Plain"), u"Plain");
    EXPECT_EQ(GetLongHint(u"Plain"), u"Plain");
    TForm Form(nullptr);
    Form.SetHint(u"form hint");
    auto* C = new TRecordingControl(&Form);
    C->SetParent(&Form);
    // The control has no hint of its own yet, so the search goes up to its parent.
    EXPECT_EQ(GetControlHint(C), u"form hint");
    C->SetHint(u"own");
    EXPECT_EQ(GetControlHint(C), u"own");
}

TEST(WidgetSetIcons, MessageIconsComeInTheAskedSizeAndNoneForAPlainBox)
{
    for (const Cardinal Flag : {MB_ICONERROR, MB_ICONQUESTION, MB_ICONWARNING, MB_ICONINFORMATION}) {
        TBitmap Icon;
        Icon.SetHandle(WidgetSet().MessageIcon(Flag, 32));
        EXPECT_EQ(Icon.Width(), 32) << Flag;
        EXPECT_EQ(Icon.Height(), 32) << Flag;
    }
    // MB_OK carries no icon bits, so there is no image to return.
    EXPECT_EQ(WidgetSet().MessageIcon(MB_OK, 32), nullptr);
}

TEST(WidgetSetIcons, FilesAndFoldersHaveTheirKindsIconInTheAskedSize)
{
    // The file need not exist: its name tells its kind.
    for (const WideString& Name : {WideString(u"/tmp"), WideString(u"/no/such/letter.txt"),
                                   WideString(u"/no/such/photo.jpg"), WideString(u"/no/such/noextension")}) {
        TBitmap Icon;
        Icon.SetHandle(WidgetSet().FileTypeIcon(Name, 32));
        EXPECT_EQ(Icon.Width(), 32) << Utf16ToUtf8(Name);
        EXPECT_EQ(Icon.Height(), 32) << Utf16ToUtf8(Name);
    }
}

// A band that does not fit the row goes to a new one; an auto-sized bar
// grows to show it and shrinks when it fits again, or when it has no band.
TEST_F(Controls, AnAutoSizedControlBarIsAsHighAsItsRows)
{
    auto* Bar = new TControlBar(Form.get());
    Bar->SetParent(Form.get());
    Bar->SetBounds(0, 0, 300, 30);
    Bar->SetAutoSize(true);
    auto* First = new TRecordingControl(Form.get());
    First->SetBounds(0, 0, 200, 26);
    First->SetParent(Bar);
    EXPECT_EQ(Bar->Height(), 30);
    auto* Second = new TRecordingControl(Form.get());
    Second->SetBounds(0, 0, 150, 26);
    Second->SetParent(Bar);
    EXPECT_EQ(Second->Top(), 30);
    // Heights add up as 2 above the first row, 26 for each band, and 2 after each row: 2 + 26 + 2
    // = 30 for one row, and 30 + 26 + 2 = 58 for two. The second band wraps because 200 + 150
    // exceeds the bar's 300.
    EXPECT_EQ(Bar->Height(), 58);
    Second->SetWidth(50);
    // At width 50 the bands need 250 of the 300, so the second returns to the first row at top 2.
    Bar->Realign();
    EXPECT_EQ(Second->Top(), 2);
    EXPECT_EQ(Bar->Height(), 30);
    // A bar whose bands have gone elsewhere (an MDI child's docked tool bar)
    // leaves no empty strip, and comes back with them.
    First->Hide();
    Second->Hide();
    Bar->Realign();
    EXPECT_EQ(Bar->Height(), 0);
    First->Show();
    Bar->Realign();
    EXPECT_EQ(Bar->Height(), 30);
}
