// The native common controls on Qt: the progress bar.
#include "ComCtrls.h"
#include "QtWidgetSet.h"

#include <QProgressBar>

QWidget* QtCreateProgressBar(QWidget* Parent)
{
    auto* Bar = new QProgressBar(Parent);
    Bar->setTextVisible(false);
    Bar->setRange(0, 100);
    Bar->setValue(0);
    return Bar;
}

bool QtProgressBarMessage(QWidget* Widget, TMessage& Message)
{
    auto* Bar = qobject_cast<QProgressBar*>(Widget);
    if (Bar == nullptr)
        return false;
    switch (Message.Msg) {
    case PBM_SETRANGE32: {
        // An empty range is an empty bar, not Qt's busy indicator.
        const int Min = static_cast<int>(Message.WParam);
        const int Max = static_cast<int>(Message.LParam);
        Bar->setRange(Min, Max > Min ? Max : Min + 1);
        return true;
    }
    case PBM_SETPOS: {
        const int Previous = Bar->value();
        Bar->setValue(static_cast<int>(Message.WParam));
        Message.Result = static_cast<LRESULT>(Previous);
        return true;
    }
    case PBM_GETPOS: Message.Result = static_cast<LRESULT>(Bar->value()); return true;
    default: return false;
    }
}
