#include "ShadowFrame.h"

#include "DesktopCompositing.h"
#include "FormScaler.h"
#include "QCustomShadowEffect.h"
#include "UiScale.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QWidget>

namespace {
// How often a shown window looks whether a compositing manager came or went.
const int kWatchInterval = 1000;
} // namespace

QColor ShadowFrame::colour(Tone tone)
{
    switch (tone) {
    case MainWindowTone:
        return QColor(0, 0, 0, 80);
    case CompanionTone:
        return QColor(209, 209, 209, 255);
    case DialogTone:
        return QColor(0, 0, 0, 52);
    }
    return QColor(0, 0, 0, 80);
}

QColor ShadowFrame::borderColour(Tone tone)
{
    const QColor shadow = colour(tone);
    const int alpha = shadow.alpha();
    const auto over = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
    return QColor(over(shadow.red()), over(shadow.green()), over(shadow.blue()));
}

int ShadowFrame::borderWidth()
{
    return qMax(1, FormScaler::scaled(1, uiScale));
}

QCustomShadowEffect *ShadowFrame::install(QWidget *window, Tone tone)
{
    auto *shadow = new QCustomShadowEffect;
    // The shadow grows with the window's margin at larger interface scales.
    shadow->setBlurRadius(BlurRadius * static_cast<double>(uiScale));
    shadow->setDistance(Distance * static_cast<double>(uiScale));
    shadow->setColor(colour(tone));
    window->setGraphicsEffect(shadow);
    // A second install (a dialog set up again) replaces the first.
    if (auto *old = window->findChild<ShadowFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        old->m_effect = shadow;
        old->m_tone = tone;
        shadow->setEnabled(old->m_shadow);
    } else {
        new ShadowFrame(window, tone, shadow);
    }
    window->update();
    return shadow;
}

bool ShadowFrame::isShadowShown(const QWidget *window)
{
    const ShadowFrame *frame = window->findChild<ShadowFrame *>(QString(), Qt::FindDirectChildrenOnly);
    return frame && frame->m_shadow;
}

ShadowFrame::ShadowFrame(QWidget *window, Tone tone, QCustomShadowEffect *effect)
    : QObject(window), m_window(window), m_tone(tone), m_effect(effect)
{
    window->installEventFilter(this);
    // Nothing tells the window when a compositing manager starts or ends
    // (the window system keeps showing its last picture): while it is shown,
    // it looks now and then.
    m_watch.setInterval(kWatchInterval);
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (DesktopCompositing::isActive() != m_shadow)
            apply();
    });
    // The margins wait for the first showing: the form may still be scaled
    // before then.
    m_shadow = DesktopCompositing::isActive();
    if (m_effect)
        m_effect->setEnabled(m_shadow);
}

void ShadowFrame::apply()
{
    m_shadow = DesktopCompositing::isActive();
    if (m_effect)
        m_effect->setEnabled(m_shadow);
    if (QLayout *layout = m_window->layout()) {
        const QMargins current = layout->contentsMargins();
        if (!m_appliedOnce || current != m_applied)
            m_shadowMargins = current;
        const int border = borderWidth();
        m_applied = m_shadow ? m_shadowMargins : QMargins(border, border, border, border);
        m_appliedOnce = true;
        if (current != m_applied)
            layout->setContentsMargins(m_applied);
    }
    m_window->update();
}

bool ShadowFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show) {
            apply();
            m_watch.start();
        } else if (event->type() == QEvent::Hide) {
            m_watch.stop();
        } else if (event->type() == QEvent::Paint && !m_shadow) {
            // Beneath everything the window paints: the line around its
            // frame, and no see-through pixel anywhere.
            QPainter painter(m_window);
            painter.fillRect(m_window->rect(), borderColour(m_tone));
        }
    }
    return QObject::eventFilter(watched, event);
}
