#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QImage>

// A soft, coloured drop shadow around the widget that carries it.
//
// The shadow follows the widget's outline, not what it shows: it is blurred
// once for a size and drawn again from the cache while only the content
// changes (a meter or a clock redrawn ten times a second would otherwise
// blur the whole window each time).
class QCustomShadowEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit QCustomShadowEffect(QObject *parent = nullptr);

    void setDistance(double distance);
    double distance() const { return m_distance; }
    void setBlurRadius(double blurRadius);
    double blurRadius() const { return m_blurRadius; }
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    // The coloured, blurred shadow for a source pixmap of that size.
    const QImage &shadowFor(const QPixmap &source);

    QImage m_shadow;
    QSize m_shadowSourceSize;

    double m_distance = 4.0;
    double m_blurRadius = 10.0;
    QColor m_color = QColor(0, 0, 0, 80);
};
