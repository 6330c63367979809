/*
 * Moves its window with the left button through an event filter on the window. A press records the
 * grip, each move places the window at pointer minus grip, and the release ends the drag. All
 * three steps share m_dragging and m_grip.
 */
#include "WindowDragger.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

WindowDragger::WindowDragger(QWidget *window, Options options)
    : QObject(window), m_window(window), m_options(options)
{
    window->installEventFilter(this);
}

bool WindowDragger::eventFilter(QObject *watched, QEvent *event)
{
    // Events of any other object pass on untouched.
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_dragging = true;
        // pos() of a window is its frame's corner, the point move() places.
        m_grip = mouse->globalPos() - m_window->pos();
        // The press is taken, so the window does not handle it itself.
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_dragging)
            return false;
        // With WhileButtonHeld, a move without the left button leaves the drag state set but moves
        // nothing.
        if (m_options.testFlag(WhileButtonHeld) && !(mouse->buttons() & Qt::LeftButton))
            return false;
        // Example: grip 30,10 and pointer at 530,310 put the window's corner at 500,300.
        m_window->move(mouse->globalPos() - m_grip);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release with no drag in progress goes on to the window.
        if (mouse->button() != Qt::LeftButton || !m_dragging)
            return false;
        m_dragging = false;
        return true;
    }
    default:
        return false;
    }
}
