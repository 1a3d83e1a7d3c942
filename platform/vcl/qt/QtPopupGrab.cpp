/*
 * Grabs or closes the popup that Qt has active; a grab returns a new heap QImage cast to HBITMAP.
 */
#include "QtPopupGrab.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

HBITMAP GrabOpenPopup()
{
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr)
        return nullptr;
    return reinterpret_cast<HBITMAP>(new QImage(popup->grab().toImage()));
}

void CloseOpenPopup()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}
