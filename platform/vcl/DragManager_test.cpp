/*
 * Plays mouse and keyboard gestures against a small form and checks what a drag reports to its
 * source and targets. SetUp builds one source and several targets, whose handlers append to a
 * shared log; the helpers then send window messages to the source, with points converted to its
 * coordinates. The tests compare the log, the end target and the dragging state with what is
 * expected. Event order is part of the check, so the log is reset between gestures.
 */
#include "Controls.h"

#include "Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A surface that counts its clicks.
class TSurface : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Clicks = 0;
    void Click() override { ++Clicks; }
};

class TSpot : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

// What a drag told its source and targets, in order.
struct TDragLog {
    std::vector<WideString> Events;
    // Starts as a pointer that no control has, so an expected nullptr proves that OnEndDrag ran
    // and passed nullptr. It is only compared, not dereferenced.
    TObject* EndTarget = reinterpret_cast<TObject*>(1);
    TPoint Drop{-1, -1};
};

// Goes into the wParam of a mouse message as the set of buttons held; a move sent with 0 instead
// says that the button is up.
constexpr WPARAM LeftHeld = MK_LBUTTON;

struct DragManager : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TSurface* Source = nullptr;
    TSurface* Taker = nullptr;   // accepts
    TSurface* Refuser = nullptr; // answers no
    TSurface* Silent = nullptr;  // has no OnDragOver
    TSpot* Spot = nullptr;       // a graphic control that accepts
    TDragLog Log;

    void SetUp() override
    {
        // Off the screen's corner, so mixing up screen and client coordinates would shift a result
        // by at least 40 and 30 pixels.
        Form->SetBounds(40, 30, 400, 260);
        // The order matters: names come from it, so the source is c1, the accepting surface c2 and
        // the graphic control c5, as the expected events spell them.
        Source = Add<TSurface>(10, 10);
        Taker = Add<TSurface>(110, 10);
        Refuser = Add<TSurface>(210, 10);
        Silent = Add<TSurface>(10, 110);
        Spot = Add<TSpot>(110, 110);
        Source->SetDragMode(dmAutomatic);
        Source->OnStartDrag = [this](TObject*) { Log.Events.push_back(u"start"); };
        Source->OnEndDrag = [this](TObject*, TObject* Target, int, int) {
            Log.Events.push_back(u"end");
            Log.EndTarget = Target;
        };
        for (TControl* Target : {static_cast<TControl*>(Taker), static_cast<TControl*>(Spot)}) {
            Target->OnDragOver = [this, Target](TObject*, TObject* From, int, int, TDragState State, bool& Accept) {
                EXPECT_EQ(From, Source);
                EXPECT_TRUE(Accept) << "a handler starts from yes";
                Log.Events.push_back(Target->Name() + (State == dsDragEnter ? u" enter"
                                                       : State == dsDragMove ? u" move"
                                                                             : u" leave"));
            };
            Target->OnDragDrop = [this, Target](TObject*, TObject* From, int X, int Y) {
                EXPECT_EQ(From, Source);
                Log.Events.push_back(Target->Name() + u" drop");
                Log.Drop = {X, Y};
            };
        }
        // Logs nothing, so a refused hover leaves no trace, while a drop that arrived here by
        // mistake would show up as an extra event.
        Refuser->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = false; };
        Refuser->OnDragDrop = [this](TObject*, TObject*, int, int) { Log.Events.push_back(u"refuser drop"); };
        Form->Show();
    }

    template <class T> T* Add(int Left, int Top)
    {
        auto* C = new T(Form.get());
        C->SetParent(Form.get());
        C->SetBounds(Left, Top, 80, 80);
        // Counted after SetParent, so the first control is c1. One digit is appended, which holds
        // for up to nine controls.
        C->SetName(WideString(u"c") + static_cast<WideChar>(u'0' + Form->ControlCount()));
        return C;
    }
    // A point of Control in the source's coordinates: with the mouse
    // captured, every message reaches the source.
    LPARAM At(TControl* Control, int X, int Y) const
    {
        // Through the screen and back: (20, 30) on Taker at (110, 10) is (120, 30) for Source at
        // (10, 10).
        const TPoint P = Source->ScreenToClient(Control->ClientToScreen({X, Y}));
        return PointToLParam(P.X, P.Y);
    }
    void Press() { Source->Perform(WM_LBUTTONDOWN, LeftHeld, PointToLParam(5, 5)); }
    void MoveTo(TControl* Control, int X = 20, int Y = 30) { Source->Perform(WM_MOUSEMOVE, LeftHeld, At(Control, X, Y)); }
    void ReleaseOver(TControl* Control, int X = 20, int Y = 30) { Source->Perform(WM_LBUTTONUP, 0, At(Control, X, Y)); }
};

TEST_F(DragManager, TheControlUnderAScreenPointIsFoundThroughItsWindow)
{
    // Where the form stands counts: its client area is not the screen's corner.
    const TPoint FormOrigin = Form->ClientToScreen({0, 0});
    EXPECT_GE(FormOrigin.X, 40);
    EXPECT_GE(FormOrigin.Y, 30);
    EXPECT_EQ(Taker->ClientToScreen({3, 4}), (TPoint{FormOrigin.X + 113, FormOrigin.Y + 14}));
    EXPECT_EQ(Spot->ClientToScreen({3, 4}), (TPoint{FormOrigin.X + 113, FormOrigin.Y + 114}));
    EXPECT_EQ(FindControl(Taker->Handle()), Taker);
    EXPECT_EQ(FindDragTarget(Taker->ClientToScreen({3, 3}), false), Taker);
    EXPECT_EQ(FindDragTarget(Spot->ClientToScreen({3, 3}), false), Spot) << "a graphic control is found on its parent";
    EXPECT_EQ(FindDragTarget(Form->ClientToScreen({300, 200}), false), Form.get());
    // A disabled control is passed over and the form behind it is found, unless the second
    // argument admits disabled controls.
    Taker->SetEnabled(false);
    EXPECT_EQ(FindDragTarget(Taker->ClientToScreen({3, 3}), false), Form.get());
    EXPECT_EQ(FindDragTarget(Taker->ClientToScreen({3, 3}), true), Taker);
    EXPECT_EQ(FindDragTarget(Form->ClientToScreen({-300, -300}), false), nullptr);
    // Read before the delete, since the control cannot be asked afterwards.
    HWND Gone = Taker->Handle();
    delete Taker;
    EXPECT_EQ(FindControl(Gone), nullptr);
}

TEST_F(DragManager, HowADragEndsDependsOnWhereTheButtonGoesUp)
{
    struct Case {
        const char* Name;
        std::function<void(DragManager&)> Gesture;
        std::vector<WideString> Events;
        TControl* EndTarget;
        int SourceClicks;
    };
    // Built after SetUp has run, so Taker and Spot already point to the controls. All cases share
    // one fixture, so a gesture has to end its drag before the next begins.
    const std::vector<Case> Cases = {
        {"a click below the threshold stays a click",
         [](DragManager& F) {
             F.Press();
             // Four pixels each way from the press at (5, 5) are too few to begin dragging: the
             // drag is announced and ended without a target, and the click still counts.
             F.Source->Perform(WM_MOUSEMOVE, LeftHeld, PointToLParam(9, 9));
             F.Source->Perform(WM_LBUTTONUP, 0, PointToLParam(9, 9));
         },
         {u"start", u"end"}, nullptr, 1},
        {"dropped on a control that accepts",
         [](DragManager& F) {
             F.Press();
             F.MoveTo(F.Taker);
             F.MoveTo(F.Taker, 21, 31);
             // Released away from the last move, so the drop point checked below must come from
             // the release. The release adds a last move, then leave, drop and end, in that order.
             F.ReleaseOver(F.Taker, 25, 35);
         },
         {u"start", u"c2 enter", u"c2 move", u"c2 move", u"c2 move", u"c2 leave", u"c2 drop", u"end"}, Taker, 0},
        {"passing over one control on the way to a graphic control",
         [](DragManager& F) {
             F.Press();
             F.MoveTo(F.Taker);
             F.MoveTo(F.Spot);
             F.ReleaseOver(F.Spot, 25, 35);
         },
         {u"start", u"c2 enter", u"c2 move", u"c2 leave", u"c5 enter", u"c5 move", u"c5 move", u"c5 leave", u"c5 drop",
          u"end"},
         Spot, 0},
        {"a control that refuses gets no drop",
         [](DragManager& F) {
             F.Press();
             F.MoveTo(F.Refuser);
             F.ReleaseOver(F.Refuser);
         },
         {u"start", u"end"}, nullptr, 0},
        {"a control without OnDragOver refuses",
         [](DragManager& F) {
             F.Press();
             F.MoveTo(F.Silent);
             F.ReleaseOver(F.Silent);
         },
         {u"start", u"end"}, nullptr, 0},
        {"Escape cancels over a control that accepts",
         [](DragManager& F) {
             F.Press();
             F.MoveTo(F.Taker);
             // Sent to Taker, not to the source, and still cancels. The release after it finds no
             // drag and adds neither an event nor a click.
             F.Taker->Perform(WM_KEYDOWN, VK_ESCAPE);
             F.ReleaseOver(F.Taker);
         },
         {u"start", u"c2 enter", u"c2 move", u"c2 leave", u"end"}, nullptr, 0},
        {"a move with no button held means the press was lost",
         [](DragManager& F) {
             F.Press();
             F.MoveTo(F.Taker);
             F.Source->Perform(WM_MOUSEMOVE, 0, F.At(F.Taker, 20, 30));
         },
         {u"start", u"c2 enter", u"c2 move", u"c2 leave", u"end"}, nullptr, 0},
        {"a release reaching another control ends the drag all the same",
         [](DragManager& F) {
             F.Press();
             F.MoveTo(F.Taker);
             // No conversion by At here: the message goes to Taker itself, so the point is already
             // in its coordinates.
             F.Taker->Perform(WM_LBUTTONUP, 0, PointToLParam(25, 35));
         },
         {u"start", u"c2 enter", u"c2 move", u"c2 move", u"c2 leave", u"c2 drop", u"end"}, Taker, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Log = TDragLog();
        Source->Clicks = 0;
        C.Gesture(*this);
        EXPECT_EQ(Log.Events, C.Events);
        EXPECT_EQ(Log.EndTarget, C.EndTarget);
        if (C.EndTarget != nullptr) {
            EXPECT_EQ(Log.Drop, (TPoint{25, 35})) << "where the button went up, in the target's own coordinates";
        }
        EXPECT_EQ(Source->Clicks, C.SourceClicks);
        EXPECT_FALSE(Source->Dragging());
    }
}

TEST_F(DragManager, StartDragCanRefuseAndADragStartedByHandCanBeImmediate)
{
    Source->OnStartDrag = [this](TObject*) {
        Log.Events.push_back(u"start");
        // Ending the drag inside its own start event is how a source refuses; the move and release
        // that follow then log nothing.
        Source->EndDrag(false);
    };
    Press();
    EXPECT_FALSE(Source->Dragging());
    MoveTo(Taker);
    Source->Perform(WM_LBUTTONUP, 0, At(Taker, 20, 30));
    EXPECT_EQ(Log.Events, std::vector<WideString>{u"start"}) << "a refused drag is not announced as ended";

    Log = TDragLog();
    Source->OnStartDrag = nullptr;
    Source->SetDragMode(dmManual);
    Source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Source->BeginDrag(true); };
    // The press is sent at a point over Taker, so the immediate drag has a target at once, before
    // any mouse move.
    Source->Perform(WM_LBUTTONDOWN, LeftHeld, At(Taker, 20, 30));
    EXPECT_TRUE(Source->Dragging());
    EXPECT_EQ(Log.Events, (std::vector<WideString>{u"c2 enter", u"c2 move"})) << "immediate: no threshold";
    Taker->BeginDrag(true);
    EXPECT_FALSE(Taker->Dragging()) << "one drag at a time";
    Source->EndDrag(true);
    EXPECT_EQ(Log.EndTarget, Taker);
}

TEST_F(DragManager, ASourceOrTargetGoingAwayLeavesTheDrag)
{
    Press();
    MoveTo(Taker);
    // Deleted while it is the current target, so the drag has to forget it before the next move
    // looks for another.
    delete Taker;
    Taker = nullptr;
    MoveTo(Refuser);
    EXPECT_TRUE(Source->Dragging());
    delete Source;
    Source = nullptr;
    // Nothing is left of the drag: another control starts one of its own.
    Refuser->BeginDrag(true);
    EXPECT_TRUE(Refuser->Dragging());
    Refuser->EndDrag(false);
}
} // namespace
