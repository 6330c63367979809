#include "WindowCentring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void WindowCentring::centreOver(QWidget *window, const QWidget *anchor)
{
    const QRect anchorFrame = anchor->frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(anchorFrame.center());
    if (!screen)
        screen = anchor->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    window->move(centredPosition(window->frameGeometry().size(), anchorFrame, area));
}

QPoint WindowCentring::centredPosition(const QSize &frame, const QRect &anchorFrame, const QRect &screenArea)
{
    QRect place(QPoint(), frame);
    place.moveCenter(anchorFrame.center());
    if (screenArea.isEmpty())
        return place.topLeft();
    // Right and bottom edges first, so that a window wider or taller than the
    // area ends with its left or top edge on the area.
    if (place.right() > screenArea.right())
        place.moveRight(screenArea.right());
    if (place.bottom() > screenArea.bottom())
        place.moveBottom(screenArea.bottom());
    if (place.left() < screenArea.left())
        place.moveLeft(screenArea.left());
    if (place.top() < screenArea.top())
        place.moveTop(screenArea.top());
    return place.topLeft();
}
