#pragma once

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QCustomShadowEffect;
class QWidget;

// The soft drop shadow of the frameless windows, drawn in the transparent
// margin around their frame: 8 pixels of blur, 1 pixel of spread (both grown
// with uiScale), in the tone of the kind of window.
//
// The shadow needs a desktop that blends see-through windows with what lies
// beneath (DesktopCompositing). Where none does, the margin would show as a
// thick black frame: there the window drops the shadow, its outer layout
// margin shrinks to a thin line, and that line is painted in the shadow's
// tone over white. The choice is made again at every showing of the window,
// and while it is shown once a second, so that a compositing manager that
// starts or ends is followed.
class ShadowFrame : public QObject
{
    Q_OBJECT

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
    // The thin border that stands for the shadow without a compositor: the
    // shadow's colour laid over white, opaque.
    static QColor borderColour(Tone tone);
    // Width of that border at the interface scale.
    static int borderWidth();

    // Gives window the shadow of this tone as its graphics effect (the window
    // owns it) and returns it. The window needs a translucent background for
    // the margin to show; its top-level layout's margins are the room of the
    // shadow.
    static QCustomShadowEffect *install(QWidget *window, Tone tone);

    // Whether window shows its shadow now (false: the thin border instead,
    // or no ShadowFrame at all).
    static bool isShadowShown(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShadowFrame(QWidget *window, Tone tone, QCustomShadowEffect *effect);
    // Shadow or border, as the desktop allows now.
    void apply();

    QWidget *m_window;
    Tone m_tone;
    QPointer<QCustomShadowEffect> m_effect;
    bool m_shadow = true;
    // The window's own outer margins (room for the shadow), and the margins
    // this frame set last: a form scaled after the install is noticed by
    // margins that differ from those.
    QMargins m_shadowMargins;
    QMargins m_applied;
    bool m_appliedOnce = false;
    QTimer m_watch;
};
