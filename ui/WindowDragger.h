#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Moves a frameless window by dragging it with the left button. A left press
// on the window, or on a child that passes the press on (labels, frames),
// grips the window at that point; it then follows the pointer until the left
// button is released. Presses that a child takes for itself (buttons, edits)
// never reach the window and drag nothing; other buttons drag nothing.
//
// The dragger filters the window's own mouse events and takes the ones that
// make up a drag, so the window needs no mouse handlers of its own.
class WindowDragger : public QObject
{
    Q_OBJECT

public:
    enum Option {
        NoOption = 0x0,
        // A move drags only while the left button is held: after a press
        // whose release went elsewhere (another window, a popup), a move
        // with no button held leaves the window where it is.
        WhileButtonHeld = 0x1,
    };
    Q_DECLARE_FLAGS(Options, Option)

    // Starts dragging window; the dragger belongs to it.
    explicit WindowDragger(QWidget *window, Options options = NoOption);

    QWidget *window() const { return m_window; }
    Options options() const { return m_options; }
    // True between the left press that gripped the window and its release.
    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    Options m_options;
    bool m_dragging = false;
    // Where the pointer gripped the window, from the window's top-left corner.
    QPoint m_grip;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WindowDragger::Options)
