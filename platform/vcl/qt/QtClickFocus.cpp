#include "QtClickFocus.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

namespace {
const char* const NoClickFocus = "orvNoClickFocus";

QWidget* TopLevelOf(const QWindow* Window)
{
    for (QWidget* Top : QApplication::topLevelWidgets())
        if (Top->windowHandle() == Window)
            return Top;
    return nullptr;
}

// Qt gives the focus on a press to the first widget, from the one under the
// mouse up through its parents, that takes the focus on a click; a form's
// client takes it. The press reaches the window before its widgets: for one
// on a window that keeps the focus where it is, that window and those it lies
// on take no focus from a click while the window handles the press.
class TClickFocusFilter : public QObject {
public:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        const bool Press = Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick;
        if (!Press || !Watched->isWindowType() || FDispatching)
            return false;
        QWidget* Top = TopLevelOf(static_cast<QWindow*>(Watched));
        QWidget* Target = Top == nullptr ? nullptr : Top->childAt(static_cast<QMouseEvent*>(Event)->position().toPoint());
        if (Target == nullptr || !Target->property(NoClickFocus).toBool())
            return false;
        std::vector<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> Taking;
        for (QWidget* Each = Target; Each != nullptr; Each = Each->isWindow() ? nullptr : Each->parentWidget())
            if ((Each->focusPolicy() & Qt::ClickFocus) != 0) {
                Taking.emplace_back(Each, Each->focusPolicy());
                Each->setFocusPolicy(Qt::NoFocus);
            }
        FDispatching = true;
        static_cast<QObject*>(Watched)->event(Event);
        FDispatching = false;
        for (auto& [Widget, Policy] : Taking)
            if (Widget)
                Widget->setFocusPolicy(Policy);
        return true;
    }

private:
    bool FDispatching = false;
};
} // namespace

void KeepFocusOnClick(QWidget* Widget)
{
    // One filter for the application; it goes with it.
    static QPointer<TClickFocusFilter> Filter;
    if (Filter == nullptr) {
        Filter = new TClickFocusFilter;
        Filter->setParent(qApp);
        qApp->installEventFilter(Filter);
    }
    Widget->setFocusPolicy(Qt::NoFocus);
    Widget->setProperty(NoClickFocus, true);
}
