#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// A thin horizontal bar showing the loudness of what is being recorded, from
// -60 LUFS (empty) to 0 (full), with the highest level of the last moments
// held as a mark for about 1.5 s. It only draws what it is given: setLevel at
// every measurement, reset when the recording ends. Its colours come from the
// window's style sheet (qproperty-trackColor, -barColor, -peakColor), its
// height grows with uiScale. Screen readers find it as a progress bar whose
// value is the level (LevelMeterAccessible), named by its accessible name.
class LevelMeter : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor trackColor MEMBER m_trackColor)
    Q_PROPERTY(QColor barColor MEMBER m_barColor)
    Q_PROPERTY(QColor peakColor MEMBER m_peakColor)

public:
    static constexpr double Floor = -60;
    static constexpr double Ceiling = 0;
    static constexpr int PeakHoldMs = 1500;

    explicit LevelMeter(QWidget *parent = nullptr);

    // A new measurement, in LUFS.
    void setLevel(double loudness);
    // Empty bar, no mark, nothing pending.
    void reset();

    double level() const { return m_level; }
    double peak() const { return m_peak; }
    // Whether the mark is held (a timer runs only then).
    bool isHoldingPeak() const;
    // The share of the bar a loudness fills, 0 to 1.
    static double fraction(double loudness);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Sends the new level to screen readers when it moved by a whole LUFS.
    void tellScreenReaders(double previous);

    QTimer *m_peakHold;
    double m_level = Floor;
    double m_peak = Floor;
    QColor m_trackColor{255, 255, 255, 60};
    QColor m_barColor{Qt::white};
    QColor m_peakColor{255, 210, 77};
};
