/*
 * Draws a loudness bar with a held peak mark and tells screen readers when the level changes.
 * setLevel clamps each measurement to Floor..Ceiling, raises the mark and restarts the single-shot
 * hold timer; reset clears both. paintEvent reads only m_level and m_peak, and the timer's timeout
 * lowers the mark to the level of that moment.
 */
#include "LevelMeter.h"

#include "AccessibleFactory.h"
#include "UiScale.h"

#include <QAccessible>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {
// Height and width of the bar at uiScale 1.
constexpr int kHeight = 6;
constexpr int kWidth = 80;
// Width of the held mark.
constexpr int kMarkWidth = 2;
} // namespace

LevelMeter::LevelMeter(QWidget *parent) : QWidget(parent), m_peakHold(new QTimer(this))
{
    m_peakHold->setSingleShot(true);
    m_peakHold->setInterval(PeakHoldMs);
    // Once the hold is over the mark comes down to the present level.
    connect(m_peakHold, &QTimer::timeout, this, [this] {
        m_peak = m_level;
        update();
    });
    setAttribute(Qt::WA_StyledBackground, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Screen readers read the level as the value of a progress bar.
    AccessibleFactory::install();
}

void LevelMeter::tellScreenReaders(double previous)
{
    // Whole LUFS are what a screen reader reads out; finer steps would only
    // fill the accessibility bus.
    if (!QAccessible::isActive() || qRound(previous) == qRound(m_level))
        return;
    QAccessibleValueChangeEvent event(this, m_level);
    QAccessible::updateAccessibility(&event);
}

void LevelMeter::setLevel(double loudness)
{
    // NaN counts as Floor, so the bar empties instead of carrying NaN into comparisons and
    // drawing.
    if (std::isnan(loudness))
        loudness = Floor;
    const double previous = m_level;
    m_level = qBound(Floor, loudness, Ceiling);
    // The mark and its hold restart when the level reaches the mark or no hold is running. A lower
    // level during a hold leaves the mark where it is: -12 after -6 keeps it at -6 until the timer
    // fires.
    if (m_level >= m_peak || !m_peakHold->isActive()) {
        m_peak = m_level;
        m_peakHold->start();
    }
    tellScreenReaders(previous);
    update();
}

void LevelMeter::reset()
{
    m_peakHold->stop();
    const double previous = m_level;
    m_level = Floor;
    m_peak = Floor;
    tellScreenReaders(previous);
    update();
}

bool LevelMeter::isHoldingPeak() const
{
    return m_peakHold->isActive();
}

double LevelMeter::fraction(double loudness)
{
    if (std::isnan(loudness))
        return 0;
    // Linear in LUFS: -15 gives (-15 + 60) / 60 = 0.75 of the bar.
    return (qBound(Floor, loudness, Ceiling) - Floor) / (Ceiling - Floor);
}

QSize LevelMeter::sizeHint() const
{
    return QSize(qRound(kWidth * uiScale), qRound(kHeight * uiScale));
}

QSize LevelMeter::minimumSizeHint() const
{
    // Four bar heights wide, 24 px at uiScale 1.
    return QSize(qRound(kHeight * 4 * uiScale), qRound(kHeight * uiScale));
}

void LevelMeter::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = contentsRect();
    const qreal radius = track.height() / 2;
    painter.setBrush(m_trackColor);
    painter.drawRoundedRect(track, radius, radius);
    const qreal filled = track.width() * fraction(m_level);
    if (filled > 0) {
        painter.setBrush(m_barColor);
        // The filled part is at least as wide as the track is high, so a tiny level still draws a
        // whole rounded cap.
        painter.drawRoundedRect(
            QRectF(track.left(), track.top(), qMax(filled, track.height()), track.height()), radius, radius);
    }
    if (m_peak > Floor) {
        const qreal markWidth = kMarkWidth * uiScale;
        // The mark's right edge sits at the peak's position, clamped inside the track: at fraction
        // 0.5, on an 80 px track with a 2 px mark, it starts at 38.
        const qreal x = track.left() + qBound<qreal>(0, track.width() * fraction(m_peak) - markWidth,
                                                     track.width() - markWidth);
        painter.setBrush(m_peakColor);
        painter.drawRect(QRectF(x, track.top(), markWidth, track.height()));
    }
}
