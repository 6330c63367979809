#pragma once

#include <QColor>

class QCustomShadowEffect;
class QWidget;

// The soft drop shadow of the frameless windows, drawn in the transparent
// margin around their frame: 8 pixels of blur, 1 pixel of spread, in the tone
// of the kind of window.
class ShadowFrame
{
public:
    enum Tone {
        // The main window: black at alpha 80.
        MainWindowTone,
        // The companion windows (recordings list, task dialog): opaque light grey.
        CompanionTone,
        // The small message dialogs: black at alpha 52.
        DialogTone,
    };

    static constexpr double BlurRadius = 8.0;
    static constexpr double Distance = 1.0;

    static QColor colour(Tone tone);

    // Gives window the shadow of this tone as its graphics effect (the window
    // owns it) and returns it. The window needs a translucent background for
    // the margin to show.
    static QCustomShadowEffect *install(QWidget *window, Tone tone);
};
