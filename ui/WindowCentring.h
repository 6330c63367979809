#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Opens one window over the middle of another: a message over the window it
// is about, a companion window over the main window.
class WindowCentring
{
public:
    // Moves window so that the centre of its frame lies on the centre of
    // anchor's frame, on the screen that shows that centre. Where that would
    // put part of the window beyond the screen's available area (the anchor
    // hangs over an edge), the window is pushed back inside; a window larger
    // than the area keeps its top-left corner on it.
    static void centreOver(QWidget *window, const QWidget *anchor);

    // The top-left corner that centreOver gives a frame of this size, for an
    // anchor frame and the available area of its screen (an empty area:
    // centred without limits).
    static QPoint centredPosition(const QSize &frame, const QRect &anchorFrame, const QRect &screenArea);
};
