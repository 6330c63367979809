/*
 * Draws a blurred, coloured copy of the source's outline beneath the source, in a margin of blur
 * radius plus distance around it. The setters and sourceChanged clear the cached shadow image;
 * draw asks shadowFor for it, and shadowFor rebuilds it only when the cache is empty or the source
 * pixmap's size differs from the cached one. The cache is shared by draw and shadowFor and emptied
 * by every setter.
 */
#include "QCustomShadowEffect.h"

#include <QImage>
#include <QPainter>

// Qt's own blur routine, exported by the widgets module but not declared in
// any public header.
Q_DECL_IMPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                int transposed = 0);

QCustomShadowEffect::QCustomShadowEffect(QObject *parent) : QGraphicsEffect(parent) {}

void QCustomShadowEffect::setDistance(double distance)
{
    m_distance = distance;
    // An empty image makes the next shadowFor rebuild; updateBoundingRect is needed because the
    // margin grows with the distance.
    m_shadow = QImage();
    updateBoundingRect();
}

void QCustomShadowEffect::setBlurRadius(double blurRadius)
{
    m_blurRadius = blurRadius;
    m_shadow = QImage();
    updateBoundingRect();
}

void QCustomShadowEffect::setColor(const QColor &color)
{
    m_color = color;
    m_shadow = QImage();
    // The colour leaves the margin as it is, so a repaint is enough.
    update();
}

void QCustomShadowEffect::sourceChanged(ChangeFlags flags)
{
    // A new source or a new size gives a new outline; new content does not.
    if (flags & (SourceAttached | SourceDetached | SourceBoundingRectChanged))
        m_shadow = QImage();
    QGraphicsEffect::sourceChanged(flags);
}

QRectF QCustomShadowEffect::boundingRectFor(const QRectF &rect) const
{
    // Example: blur 10 plus distance 4 gives 14, so 0,0,100,50 becomes -14,-14,128,78; united
    // keeps the source's rect if delta is negative.
    const qreal delta = m_blurRadius + m_distance;
    return rect.united(rect.adjusted(-delta, -delta, delta, delta));
}

void QCustomShadowEffect::draw(QPainter *painter)
{
    // With no margin there is no room for a shadow, and the source is drawn plainly.
    if (m_distance + m_blurRadius <= 0) {
        drawSource(painter);
        return;
    }

    QPoint offset;
    const QPixmap px =
        sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (px.isNull())
        return;

    const QTransform restoreTransform = painter->worldTransform();
    // The pixmap and offset are in device coordinates, so they are drawn with an identity
    // transform, which is restored on every path out.
    painter->setWorldTransform(QTransform());

    const QSize shadowSize(static_cast<int>(2 * m_distance + px.width()),
                           static_cast<int>(2 * m_distance + px.height()));
    if (shadowSize.isEmpty()) {
        painter->drawPixmap(offset, px);
        painter->setWorldTransform(restoreTransform);
        return;
    }

    painter->drawImage(offset, shadowFor(px));
    painter->drawPixmap(offset, px);
    painter->setWorldTransform(restoreTransform);
}

const QImage &QCustomShadowEffect::shadowFor(const QPixmap &px)
{
    // The cache is keyed on size alone, so a source that only repaints its content reuses the
    // blurred image.
    if (!m_shadow.isNull() && m_shadowSourceSize == px.size())
        return m_shadow;
    const QSize shadowSize(static_cast<int>(2 * m_distance + px.width()),
                           static_cast<int>(2 * m_distance + px.height()));
    QImage source(shadowSize, QImage::Format_ARGB32_Premultiplied);
    source.fill(0);
    {
        QPainter p(&source);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Source mode copies the pixmap's alpha as it is; for a 100x50 pixmap and distance 4 the
        // canvas is 108x58.
        p.drawPixmap(QPointF(-m_distance, -m_distance),
                     px.scaled(shadowSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }

    QImage blurred(shadowSize, QImage::Format_ARGB32_Premultiplied);
    blurred.fill(0);
    {
        QPainter p(&blurred);
        qt_blurImage(&p, source, m_blurRadius, false, true);
    }

    {
        QPainter p(&blurred);
        // SourceIn keeps the blurred alpha and takes the colour from m_color, so the shadow's
        // shape comes from the source and its tone from the setter.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(blurred.rect(), m_color);
    }
    m_shadow = blurred;
    m_shadowSourceSize = px.size();
    return m_shadow;
}
