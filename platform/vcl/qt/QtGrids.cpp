// The grid's surface on Qt: a plain widget that the grid paints, with a
// horizontal and a vertical QScrollBar along its right and bottom edges.
//
// The grid decides what the bars show (SBM_SETSCROLLINFO); the user's use of
// a bar reaches the grid as WM_HSCROLL or WM_VSCROLL with the platform's
// request codes, and the wheel turns the vertical bar. While the user drags
// a bar's box the grid's answers do not move the box under the pointer.
#include "Grids.h"
#include "QtWidgetSet.h"

#include <QAbstractSlider>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>

namespace {
// Joins two child scroll bars to the grid's window procedure. What the user does with a bar goes
// out through Connect and Report; the grid scrolls and answers with SBM_SETSCROLLINFO in
// QtGridMessage, which puts the bar where the grid went. The surface keeps no scroll position of
// its own.
class TGridSurface : public QWidget {
public:
    explicit TGridSurface(QWidget* Parent);
    QScrollBar* Bar(int Which) const { return Which == SB_VERT ? FVert : FHorz; }
    int Extent() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }
    void Layout();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    void Connect(QScrollBar* Bar, Cardinal Msg);
    void Report(Cardinal Msg, Word Code, int Position);

    QScrollBar* FHorz;
    QScrollBar* FVert;
};

TGridSurface::TGridSurface(QWidget* Parent)
    : QWidget(Parent), FHorz(new QScrollBar(Qt::Horizontal, this)), FVert(new QScrollBar(Qt::Vertical, this))
{
    setFocusPolicy(Qt::ClickFocus);
    for (QScrollBar* B : {FHorz, FVert}) {
        // NoFocus leaves the keyboard with the surface when a bar is clicked. The explicit hide
        // stops Qt from showing the bars along with their parent before the grid asks for them.
        B->setFocusPolicy(Qt::NoFocus);
        B->hide();
    }
    Connect(FHorz, WM_HSCROLL);
    Connect(FVert, WM_VSCROLL);
}

// Qt emits actionTriggered after it has moved the slider position but before the value follows, so
// the position the grid sets during the signal is the one the bar ends on. For the same reason a
// drag reads sliderPosition(), not value().
void TGridSurface::Connect(QScrollBar* Bar, Cardinal Msg)
{
    QObject::connect(Bar, &QAbstractSlider::actionTriggered, this, [this, Bar, Msg](int Action) {
        switch (Action) {
        case QAbstractSlider::SliderSingleStepAdd: Report(Msg, SB_LINEDOWN, 0); break;
        case QAbstractSlider::SliderSingleStepSub: Report(Msg, SB_LINEUP, 0); break;
        case QAbstractSlider::SliderPageStepAdd: Report(Msg, SB_PAGEDOWN, 0); break;
        case QAbstractSlider::SliderPageStepSub: Report(Msg, SB_PAGEUP, 0); break;
        case QAbstractSlider::SliderToMinimum: Report(Msg, SB_TOP, 0); break;
        case QAbstractSlider::SliderToMaximum: Report(Msg, SB_BOTTOM, 0); break;
        case QAbstractSlider::SliderMove: Report(Msg, SB_THUMBTRACK, Bar->sliderPosition()); break;
        default: break;
        }
    });
    QObject::connect(Bar, &QAbstractSlider::sliderReleased, this,
                     [this, Bar, Msg] { Report(Msg, SB_THUMBPOSITION, Bar->sliderPosition()); });
}

// Packs code and position into one value, the code in the low word. Without a window procedure
// nothing is sent.
void TGridSurface::Report(Cardinal Msg, Word Code, int Position)
{
    TWindowProcedure Proc = WidgetSet().GetWindowProc(reinterpret_cast<HWND>(this));
    if (!Proc)
        return;
    TMessage Message{Msg, MakeLong(Code, static_cast<Word>(Position)), 0, 0};
    Proc(Message);
}

void TGridSurface::Layout()
{
    const int E = Extent();
    // isHidden() and not isVisible(), which is false for both bars as long as the window itself is
    // not shown.
    const bool H = !FHorz->isHidden();
    const bool V = !FVert->isHidden();
    // Each bar leaves the corner free when the other shows: at 200 by 150 with an extent of 16 and
    // both shown, the vertical bar is 134 high and the horizontal one 184 wide.
    FVert->setGeometry(width() - E, 0, E, height() - (H ? E : 0));
    FHorz->setGeometry(0, height() - E, width() - (V ? E : 0), E);
}

void TGridSurface::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    Layout();
}

void TGridSurface::wheelEvent(QWheelEvent* Event)
{
    if (FVert->isHidden()) {
        QWidget::wheelEvent(Event);
        return;
    }
    // A wheel notch is 120 units, so a delta of -240 gives two steps down. Each step takes the
    // same path as a click on the bar's arrow.
    const int Steps = Event->angleDelta().y() / 120;
    for (int I = 0; I < std::abs(Steps); ++I)
        FVert->triggerAction(Steps > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    Event->accept();
}
} // namespace

QWidget* QtCreateGridSurface(QWidget* Parent)
{
    return new TGridSurface(Parent);
}

bool QtGridMessage(QWidget* Widget, TMessage& Message)
{
    auto* Surface = dynamic_cast<TGridSurface*>(Widget);
    if (Surface == nullptr)
        return false;
    const int Which = static_cast<int>(Message.WParam);
    switch (Message.Msg) {
    case SBM_SETSCROLLINFO: {
        const auto* Info = reinterpret_cast<const TScrollInfo*>(Message.LParam);
        QScrollBar* Bar = Surface->Bar(Which);
        if (Info == nullptr)
            return true;
        const QSignalBlocker Quiet(Bar);
        const int Page = std::max(Info->Page, 1);
        // Max is the last line, while Qt's maximum is the last position of the top line: Min 0,
        // Max 39 and Page 10 give 0 to 30. A page longer than the whole leaves only Min.
        Bar->setRange(Info->Min, std::max(Info->Min, Info->Max - Page + 1));
        Bar->setPageStep(Page);
        if (!Bar->isSliderDown()) {
            Bar->setValue(Info->Pos);
            Bar->setSliderPosition(Info->Pos);
        }
        // True when the bar's state differs from the wanted one; only then do the bars need a new
        // layout.
        if (Bar->isHidden() == Info->Visible) {
            Bar->setVisible(Info->Visible);
            Surface->Layout();
        }
        // The value after Qt has bounded it to the range, which may differ from Pos.
        Message.Result = Bar->value();
        return true;
    }
    case SBM_GETSCROLLBARSIZE:
        Message.Result = Surface->Bar(Which)->isHidden() ? 0 : Surface->Extent();
        return true;
    default: return false;
    }
}
