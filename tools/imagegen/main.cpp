// Draws every picture of the resource tree and writes the PNGs into the
// folder named on the command line. All drawing is antialiased vector work,
// so a rerun gives the same files.

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <vector>

namespace {

const QColor kAccent(0x34, 0x7A, 0xEB);
const QColor kButton(0x1C, 0x8E, 0xEF);
const QColor kGrey(0x99, 0x99, 0x99);
const QColor kBorder(0xD8, 0xD8, 0xD8);
const QColor kDark(53, 57, 66);
const QColor kWhite(0xFF, 0xFF, 0xFF);

// The colour arrives by value, so only the returned copy gets the new alpha (0 to 255) and the
// caller's constant is left unchanged.
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// Round caps reach half the pen width past each end point. This is why the drawers below inset
// their outer strokes by stroke / 2, keeping the caps inside the box.
QPen roundPen(const QColor &c, qreal width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A microphone: capsule, holder, stem and foot, filling box.
void drawMicrophone(QPainter &p, const QRectF &box, const QColor &color, qreal stroke)
{
    // Worked example, with titleIcon's box (7, 4.5, 10, 15) and stroke 1.6: capW = 4.6, capH = 8.4
    // and top = 5.3. The top is moved down by half a stroke to line up with the holder, which is
    // drawn with a pen.
    const qreal cx = box.center().x();
    const qreal capW = box.width() * 0.46;
    const qreal capH = box.height() * 0.56;
    const qreal top = box.top() + stroke / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // A corner radius of half the capsule's width turns both ends into full semicircles, so the
    // capsule is a pill.
    p.drawRoundedRect(QRectF(cx - capW / 2, top, capW, capH), capW / 2, capW / 2);

    // holderW leaves half a stroke on each side, so the pen's outer edge meets the box. In the
    // example: holderW = 8.4, holderTop = 8.828, holderBottom = 15.78 and ry = 6.952.
    const qreal holderW = box.width() - stroke;
    const qreal holderTop = top + capH * 0.42;
    const qreal holderBottom = top + capH + stroke * 1.3;
    const qreal ry = holderBottom - holderTop;
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(color, stroke));
    QPainterPath holder;
    // The path starts 15% of ry above holderTop, so each arm rises a little straight before the
    // curve begins.
    holder.moveTo(cx - holderW / 2, holderTop - ry * 0.15);
    holder.lineTo(cx - holderW / 2, holderTop);
    // The ellipse's centre lies on holderTop and it is 2 * ry tall. Sweeping 180°
    // counter-clockwise from 180° passes 270°, the bottom on screen, so only the lower half is
    // drawn. Its lowest point is holderBottom, where the stem starts.
    holder.arcTo(QRectF(cx - holderW / 2, holderTop - ry, holderW, 2 * ry), 180, 180);
    holder.lineTo(cx + holderW / 2, holderTop - ry * 0.15);
    p.drawPath(holder);

    // The foot line is inset by half a stroke, so its round caps stay inside the box's bottom
    // edge.
    const qreal footY = box.bottom() - stroke / 2;
    p.drawLine(QPointF(cx, holderBottom), QPointF(cx, footY));
    const qreal footW = box.width() * 0.5;
    p.drawLine(QPointF(cx - footW / 2, footY), QPointF(cx + footW / 2, footY));
}

// Concentric arcs on both sides of a centre, like sound leaving a speaker.
void drawSoundArcs(QPainter &p, const QPointF &centre, qreal firstRadius, qreal step, int count,
                   const QColor &color, qreal stroke)
{
    // Arc i has radius firstRadius + i * step, and its alpha is scaled by 1 - 0.3 i. In appIcon
    // (240, 90, alpha 200) this gives radii 240 and 330 with alphas 200 and 140.
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        const qreal r = firstRadius + i * step;
        QColor c = color;
        c.setAlphaF(color.alphaF() * (1.0 - 0.3 * i));
        p.setPen(roundPen(c, stroke));
        const QRectF rect(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
        // Angles are in sixteenths of a degree, measured counter-clockwise from three o'clock.
        // −40° to +40° is the right-hand wedge, and 140° to 220° mirrors it on the left.
        p.drawArc(rect, -40 * 16, 80 * 16);
        p.drawArc(rect, 140 * 16, 80 * 16);
    }
}

void drawCross(QPainter &p, const QPointF &centre, qreal half, const QColor &color, qreal stroke)
{
    // The two diagonals of a square of side 2 * half, centred on centre.
    p.setPen(roundPen(color, stroke));
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

void drawChevron(QPainter &p, const QPointF &centre, qreal halfWidth, qreal height, bool down,
                 const QColor &color, qreal stroke)
{
    // y grows downward. So for down, the two outer ends sit at −dy (above the centre) and the tip
    // at +dy (below it). In down.png, centre (5, 3) with halfWidth 3.6 and height 3 gives ends at
    // (1.4, 1.5) and (8.6, 1.5) and the tip at (5, 4.5).
    const qreal dy = down ? height / 2 : -height / 2;
    QPainterPath path;
    path.moveTo(centre + QPointF(-halfWidth, -dy));
    path.lineTo(centre + QPointF(0, dy));
    path.lineTo(centre + QPointF(halfWidth, -dy));
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(color, stroke));
    p.drawPath(path);
}

void drawClock(QPainter &p, const QPointF &centre, qreal radius, const QColor &color, qreal stroke)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(color, stroke));
    p.drawEllipse(centre, radius, radius);
    // One hand points straight up for 55% of the radius. The other points down and to the right,
    // by 0.42 and 0.25 of the radius.
    p.drawLine(centre, centre + QPointF(0, -radius * 0.55));
    p.drawLine(centre, centre + QPointF(radius * 0.42, radius * 0.25));
}

QPainterPath playTriangle(const QPointF &centre, qreal size)
{
    // Optical centre of a triangle lies left of its box centre.
    const qreal h = size;
    // The width is 0.88 of the height. The left edge sits 0.4 w left of centre, so 40% of the
    // width lies left of the centre and 60% right. In floatPlay (size 8, centre 10.5): w = 7.04,
    // left edge 7.684, tip at 14.724, top at y 6 and bottom at y 14.
    const qreal w = size * 0.88;
    const qreal left = centre.x() - w * 0.4;
    QPainterPath path;
    path.moveTo(left, centre.y() - h / 2);
    path.lineTo(left + w, centre.y());
    path.lineTo(left, centre.y() + h / 2);
    path.closeSubpath();
    return path;
}

void drawPauseBars(QPainter &p, const QPointF &centre, qreal height, qreal barWidth, qreal gap,
                   const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Each bar stands gap / 2 away from the centre. With pauseGlyph's values (centre x 22, bars 2
    // wide, gap 2.4), the bars span x 18.8 to 20.8 and 23.2 to 25.2. Corners are rounded by a
    // third of the bar width.
    const qreal top = centre.y() - height / 2;
    const qreal r = barWidth / 3;
    p.drawRoundedRect(QRectF(centre.x() - gap / 2 - barWidth, top, barWidth, height), r, r);
    p.drawRoundedRect(QRectF(centre.x() + gap / 2, top, barWidth, height), r, r);
}

void drawFolder(QPainter &p, const QColor &color, qreal stroke)
{
    // The coordinates are absolute and unscaled, laid out for a 20 by 20 canvas, so callers draw
    // it only on canvases of that size. The outline runs up the left side, across the tab to (7.5,
    // 4.5), slopes down to the body's top at y 6.5 and closes. The line at y 9 marks the flap.
    QPainterPath path;
    path.moveTo(2.5, 15.5);
    path.lineTo(2.5, 4.5);
    path.lineTo(7.5, 4.5);
    path.lineTo(9.5, 6.5);
    path.lineTo(17.5, 6.5);
    path.lineTo(17.5, 15.5);
    path.closeSubpath();
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(color, stroke));
    p.drawPath(path);
    p.drawLine(QPointF(2.5, 9), QPointF(17.5, 9));
}

void drawTrash(QPainter &p, const QColor &color, qreal stroke)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(color, stroke));
    // These are also fixed 20 by 20 coordinates. The order is: lid line, handle above it, a body
    // that tapers from 9.6 units wide at the lid to 7.8 at the bottom, and two inner ribs.
    p.drawLine(QPointF(3.5, 5.5), QPointF(16.5, 5.5));
    QPainterPath handle;
    handle.moveTo(8, 5.5);
    handle.lineTo(8, 3.5);
    handle.lineTo(12, 3.5);
    handle.lineTo(12, 5.5);
    p.drawPath(handle);
    QPainterPath body;
    body.moveTo(5.2, 5.5);
    body.lineTo(6.1, 16.5);
    body.lineTo(13.9, 16.5);
    body.lineTo(14.8, 5.5);
    p.drawPath(body);
    p.drawLine(QPointF(8.6, 8.5), QPointF(8.6, 13.5));
    p.drawLine(QPointF(11.4, 8.5), QPointF(11.4, 13.5));
}

// The blue start button with its state glyph kept inside the first 30 pixels;
// the caption is drawn by the style over the rest.
QImage startButton(const QColor &top, const QColor &bottom, const std::function<void(QPainter &)> &glyph)
{
    // The gradient runs from y 0 to y 40, so top is the colour of the upper edge and bottom the
    // colour of the lower edge.
    QImage img(177, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 40);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 177, 40), 4, 4);
    // A faint highlight along the upper edge.
    p.setPen(QPen(withAlpha(kWhite, 40), 1));
    // A y of 0.5 puts the 1-pixel pen on the centre of the top pixel row. Stopping 4 px from each
    // end keeps the line clear of the radius-4 corners.
    p.drawLine(QPointF(4, 0.5), QPointF(173, 0.5));
    // The glyph is drawn after the background, so it lies on top of the gradient and the
    // highlight.
    glyph(p);
    return img;
}

void recordGlyph(QPainter &p)
{
    // This centre is the same as pauseGlyph's, so the record and pause states sit at the same
    // place on the button.
    const QPointF c(22, 20);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kWhite, 1.6));
    p.drawEllipse(c, 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(c, 4, 4);
}

void pauseGlyph(QPainter &p)
{
    const QPointF c(22, 20);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kWhite, 1.6));
    p.drawEllipse(c, 8, 8);
    drawPauseBars(p, c, 7, 2, 2.4, kWhite);
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // The fill gives each pixel that is not drawn on a defined, transparent value.
    img.fill(Qt::transparent);
    return img;
}

struct Painter : QPainter
{
    // This exists only so every local painter turns on antialiasing as it is built. Painting ends
    // when the object goes out of scope.
    explicit Painter(QImage *img) : QPainter(img) { setRenderHint(QPainter::Antialiasing); }
};

QImage titleIcon(int size)
{
    QImage img = canvas(size, size);
    Painter p(&img);
    // Drawing happens on a 24-unit grid, and s maps it to size pixels (s = 1 at 24). The white
    // disc keeps a half-unit margin.
    const qreal s = size / 24.0;
    p.scale(s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(QRectF(0.5, 0.5, 23, 23));
    drawMicrophone(p, QRectF(7, 4.5, 10, 15), kAccent, 1.6);
    return img;
}

// Drawn on a 1024 px grid and scaled, so every size is sharp vector work.
QImage appIcon(int size = 1024)
{
    QImage img = canvas(size, size);
    Painter p(&img);
    // At size 16 the scale is 1/64, so the 960-unit rounded square with its 32-unit margin becomes
    // 15 px with a half-pixel margin.
    p.scale(size / 1024.0, size / 1024.0);
    QLinearGradient g(0, 0, 1024, 1024);
    g.setColorAt(0, QColor(0x4F, 0xAE, 0xFF));
    g.setColorAt(1, QColor(0x24, 0x5F, 0xDE));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(32, 32, 960, 960), 210, 210);
    // The glow fills the same rounded square again, fading from alpha 60 at (512, 380) to 0 at
    // radius 520. This brightens the upper middle without leaving the shape.
    QRadialGradient glow(QPointF(512, 380), 520);
    glow.setColorAt(0, withAlpha(kWhite, 60));
    glow.setColorAt(1, withAlpha(kWhite, 0));
    p.setBrush(glow);
    p.drawRoundedRect(QRectF(32, 32, 960, 960), 210, 210);
    // The box spans x 362 to 662, centred on 512 like the arcs. The capsule runs from y 232 to
    // about 546, so the arcs' centre at y 380 falls near its middle.
    drawMicrophone(p, QRectF(362, 210, 300, 560), kWhite, 44);
    drawSoundArcs(p, QPointF(512, 380), 240, 90, 2, withAlpha(kWhite, 200), 36);
    return img;
}

QImage headerBackground()
{
    QImage img(700, 240, QImage::Format_ARGB32_Premultiplied);
    Painter p(&img);
    QLinearGradient g(0, 0, 700, 240);
    g.setColorAt(0, QColor(0x2C, 0x9C, 0xF6));
    g.setColorAt(1, QColor(0x2A, 0x62, 0xE0));
    // The gradient colours are opaque and cover every pixel, which is why this image needs no
    // transparent fill first. The glow is then composited over it.
    p.fillRect(img.rect(), g);

    QRadialGradient glow(QPointF(350, 140), 260);
    glow.setColorAt(0, withAlpha(kWhite, 34));
    glow.setColorAt(1, withAlpha(kWhite, 0));
    p.fillRect(img.rect(), glow);

    // Layered waves across the lower part.
    struct Wave
    {
        qreal base, amplitude, length, phase;
        int alpha;
    };
    // Each wave follows y = base + amplitude · sin(2πx / length + phase). For the first wave at x
    // 0 that is 176 + 14 · sin 0 = 176, and it swings between 162 and 190.
    const Wave waves[] = {
        {176, 14, 520, 0.0, 20},
        {190, 11, 380, 1.7, 16},
        {204, 9, 300, 3.1, 24},
    };
    p.setPen(Qt::NoPen);
    for (const Wave &w : waves) {
        QPainterPath path;
        // The path starts at the bottom-left corner, follows the curve in 4 px steps and closes at
        // the bottom-right. So it fills everything below the curve, and the translucent layers
        // brighten where they overlap.
        path.moveTo(0, 240);
        for (int x = 0; x <= 700; x += 4) {
            const qreal y = w.base + w.amplitude * std::sin(2 * M_PI * x / w.length + w.phase);
            path.lineTo(x, y);
        }
        path.lineTo(700, 240);
        path.closeSubpath();
        p.setBrush(withAlpha(kWhite, w.alpha));
        p.drawPath(path);
    }
    // Thin wave lines riding above them.
    for (int i = 0; i < 2; ++i) {
        QPainterPath line;
        for (int x = 0; x <= 700; x += 4) {
            // For i = 0, the line has base 150, amplitude 10, length 440 and phase 0.8. For i = 1
            // it has base 166, amplitude 7, length 350 and phase 3.0. Its alpha drops from 36 to
            // 26.
            const qreal y =
                150 + i * 16 + (10 - i * 3) * std::sin(2 * M_PI * x / (440 - i * 90) + 0.8 + i * 2.2);
            // The first sample starts the open path on the curve itself, so the stroke does not
            // begin from an unrelated point.
            if (x == 0)
                line.moveTo(x, y);
            else
                line.lineTo(x, y);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withAlpha(kWhite, 36 - i * 10), 1.2));
        p.drawPath(line);
    }
    return img;
}

QImage floatBackground()
{
    QImage img = canvas(166, 74);
    Painter p(&img);
    // A 3 px margin surrounds the 160 by 68 pill. Its radius of 34 is half the height, so the ends
    // are semicircles.
    const QRectF pill(3, 3, 160, 68);
    QLinearGradient g(0, pill.top(), 0, pill.bottom());
    g.setColorAt(0, QColor(66, 71, 82));
    g.setColorAt(1, QColor(44, 47, 56));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(pill, 34, 34);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(kWhite, 28), 1));
    // The border is inset by half a pixel, with the radius shrunk to match, so the 1-pixel line
    // lies on pixel centres just inside the pill's edge.
    p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 33.5, 33.5);
    return img;
}

bool save(const QDir &dir, const QString &name, const QImage &img, QTextStream &out)
{
    const QString path = dir.filePath(name);
    // Failure is reported and returned, but nothing stops. Callers combine the results, so the
    // remaining images are still written.
    if (!img.save(path, "PNG")) {
        out << "imagegen: cannot write " << path << "\n";
        return false;
    }
    out << name << " " << img.width() << "x" << img.height() << "\n";
    return true;
}

// The program's icon at the sizes of the desktop's icon theme, laid out as
// the theme's folders: OUTPUT_DIR/16x16/apps/NAME.png and so on.
int writeThemeIcons(const QString &name, const QDir &dir, QTextStream &out)
{
    bool ok = true;
    // Each size gets its own folder: %1 appears twice, so 16 gives "16x16/apps".
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        // A folder that cannot be made ends the run with status 1 at once. A failed save, by
        // contrast, is only recorded.
        if (!dir.mkpath(folder)) {
            out << "imagegen: cannot create " << dir.filePath(folder) << "\n";
            return 1;
        }
        // The save comes before && ok, so it still runs after an earlier failure.
        ok = save(dir, folder + QLatin1Char('/') + name + QStringLiteral(".png"), appIcon(size), out) && ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Two forms are accepted: exactly one argument, or "--theme-icons NAME OUTPUT_DIR" with argc
    // 4. In both, the output folder is the last argument.
    const bool themeIcons = argc == 4 && qstrcmp(argv[1], "--theme-icons") == 0;
    if (argc != 2 && !themeIcons) {
        err << "usage: imagegen OUTPUT_DIR\n"
               "       imagegen --theme-icons NAME OUTPUT_DIR\n";
        // Status 2 means wrong usage. Status 1 means a folder or file could not be written.
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[argc - 1]));
    // mkpath(".") creates the output folder together with any missing parents, and succeeds if it
    // already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        err << "imagegen: cannot create " << dir.path() << "\n";
        return 1;
    }
    if (themeIcons)
        return writeThemeIcons(QString::fromLocal8Bit(argv[2]), dir, out);

    bool ok = true;
    // put records failure in ok but keeps going. The call sits before && ok so that it is never
    // skipped.
    auto put = [&](const QString &name, const QImage &img) { ok = save(dir, name, img, out) && ok; };

    put(QStringLiteral("title.png"), titleIcon(24));
    put(QStringLiteral("icon.png"), appIcon());
    put(QStringLiteral("background.png"), headerBackground());

    const QColor btnTop(0x2E, 0x9A, 0xF3), btnBottom(0x1A, 0x86, 0xE8);
    const QColor hoverTop(0x55, 0xAE, 0xF7), hoverBottom(0x3A, 0x9C, 0xF2);
    put(QStringLiteral("wantPlay.png"), startButton(btnTop, btnBottom, recordGlyph));
    put(QStringLiteral("noPlay.png"), startButton(btnTop, btnBottom, recordGlyph));
    put(QStringLiteral("played.png"), startButton(hoverTop, hoverBottom, recordGlyph));
    put(QStringLiteral("pause.png"), startButton(btnTop, btnBottom, pauseGlyph));

    {
        QImage img = canvas(70, 100);
        Painter p(&img);
        drawMicrophone(p, QRectF(14, 10, 42, 80), withAlpha(kWhite, 240), 4.5);
        put(QStringLiteral("voice.png"), img);
    }
    {
        QImage img = canvas(14, 14);
        Painter p(&img);
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey);
        // Three rows, 4 px apart, each with a 2 px dot and a bar. For the first row the dot covers
        // y 2 to 4 and the bar y 2.25 to 3.75, so both are centred on y 3.
        for (int i = 0; i < 3; ++i) {
            p.drawEllipse(QRectF(1, 2 + i * 4, 2, 2));
            p.drawRoundedRect(QRectF(4.5, 2.25 + i * 4, 8.5, 1.5), 0.75, 0.75);
        }
        put(QStringLiteral("labelIcon1.png"), img);
    }
    {
        QImage img = canvas(14, 14);
        Painter p(&img);
        drawClock(p, QPointF(7, 7), 5.6, kGrey, 1.3);
        put(QStringLiteral("labelIcon2.png"), img);
    }

    put(QStringLiteral("floatWidgetBackground.png"), floatBackground());
    {
        QImage img = canvas(20, 20);
        Painter p(&img);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(0, 0, 20, 20));
        p.setBrush(kWhite);
        // The extra half pixel in x, on top of playTriangle's own offset, moves the triangle
        // further right inside the disc.
        p.drawPath(playTriangle(QPointF(10.5, 10), 8));
        put(QStringLiteral("floatPlay.png"), img);
    }
    {
        QImage img = canvas(20, 20);
        Painter p(&img);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(0, 0, 20, 20));
        drawPauseBars(p, QPointF(10, 10), 8, 2.2, 2.6, kWhite);
        put(QStringLiteral("floatPause.png"), img);
    }
    {
        QImage img = canvas(18, 18);
        Painter p(&img);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(kWhite, 235));
        p.drawEllipse(QRectF(0, 0, 18, 18));
        p.setBrush(kDark);
        // A 6 by 6 square at offset 6 is centred in the 18 by 18 disc.
        p.drawRoundedRect(QRectF(6, 6, 6, 6), 1, 1);
        put(QStringLiteral("floatStop.png"), img);
    }

    // Window buttons on the blue header: help, minimise, close. The hover
    // variant lays a faint white disc under the same glyph.
    struct HeaderButton
    {
        QString normal, hover;
        std::function<void(Painter &)> glyph;
    };
    // Each entry pairs the normal and hover file names with one glyph, which is drawn for both.
    const std::vector<HeaderButton> headerButtons = {
        {QStringLiteral("help.png"), QStringLiteral("helped.png"),
         [](Painter &p) {
             QPen pen(kWhite, 1.4);
             pen.setCapStyle(Qt::RoundCap);
             pen.setJoinStyle(Qt::RoundJoin);
             p.setPen(pen);
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(12, 12), 7.3, 7.3);
             QPainterPath mark;
             // The arc's circle has its centre at (12, 9.8) and radius 2.1. It starts at 160°,
             // upper left, and sweeps 220° clockwise over the top to −60°, lower right. Lines then
             // drop to the stem end at y 13.5. The dot sits below at y 16.
             mark.arcMoveTo(QRectF(9.9, 7.7, 4.2, 4.2), 160);
             mark.arcTo(QRectF(9.9, 7.7, 4.2, 4.2), 160, -220);
             mark.lineTo(12, 12.7);
             mark.lineTo(12, 13.5);
             p.drawPath(mark);
             p.setPen(Qt::NoPen);
             p.setBrush(kWhite);
             p.drawEllipse(QPointF(12, 16.0), 0.95, 0.95);
         }},
        {QStringLiteral("min.png"), QStringLiteral("mined.png"),
         [](Painter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kWhite);
             p.drawRoundedRect(QRectF(7, 11.25, 10, 1.5), 0.75, 0.75);
         }},
        {QStringLiteral("close.png"), QStringLiteral("closed.png"),
         [](Painter &p) { drawCross(p, QPointF(12, 12), 4.6, kWhite, 1.5); }},
    };
    // Every button yields two files. The hover disc is drawn before the glyph, so the glyph stays
    // on top.
    for (const auto &button : headerButtons) {
        for (bool hover : {false, true}) {
            QImage img = canvas(24, 24);
            Painter p(&img);
            if (hover) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlpha(kWhite, 56));
                p.drawEllipse(QRectF(1, 1, 22, 22));
            }
            button.glyph(p);
            put(hover ? button.hover : button.normal, img);
        }
    }
    // Close button of the white dialogs.
    for (bool hover : {false, true}) {
        // On hover, both the tinted disc and the cross take the accent colour. At rest, only a
        // grey cross is drawn.
        QImage img = canvas(34, 34);
        Painter p(&img);
        if (hover) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(kAccent, 28));
            p.drawEllipse(QRectF(4, 4, 26, 26));
        }
        drawCross(p, QPointF(17, 17), 5.5, hover ? kAccent : kGrey, 1.5);
        put(hover ? QStringLiteral("btn.close.hover.png") : QStringLiteral("btn.close.png"), img);
    }

    {
        QImage img = canvas(27, 31);
        Painter p(&img);
        drawChevron(p, QPointF(13.5, 15.5), 4, 4, true, kGrey, 1.5);
        put(QStringLiteral("comboBox.drop.down.png"), img);
    }
    {
        QImage img = canvas(16, 16);
        Painter p(&img);
        p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1.2));
        p.setBrush(kWhite);
        // Radius 6.9 plus half the 1.2 pen gives 7.5, so the ring stays inside the 16 px canvas
        // around its centre at 8.
        p.drawEllipse(QPointF(8, 8), 6.9, 6.9);
        put(QStringLiteral("check.box.normal.png"), img);
    }
    {
        QImage img = canvas(16, 16);
        Painter p(&img);
        p.setPen(QPen(kAccent, 1.2));
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(8, 8), 6.9, 6.9);
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        // The checked state adds a filled inner dot of radius 3.8 inside the accent ring.
        p.drawEllipse(QPointF(8, 8), 3.8, 3.8);
        put(QStringLiteral("check.box.checked.png"), img);
    }
    {
        // Headset, white on the header.
        QImage img = canvas(16, 15);
        Painter p(&img);
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(kWhite, 1.4));
        // The upper half (0° to 180°) of a 12-unit circle centred on (8, 7.2). Its ends at y 7.2
        // meet the short lines down into the ear pads, which span y 7 to 12.
        p.drawArc(QRectF(2, 1.2, 12, 12), 0, 180 * 16);
        p.drawLine(QPointF(2, 7.2), QPointF(2, 8));
        p.drawLine(QPointF(14, 7.2), QPointF(14, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        p.drawRoundedRect(QRectF(0.8, 7, 3.4, 5), 1.2, 1.2);
        p.drawRoundedRect(QRectF(11.8, 7, 3.4, 5), 1.2, 1.2);
        p.setBrush(Qt::NoBrush);
        p.setPen(roundPen(kWhite, 1.1));
        QPainterPath boom;
        // The boom curves from the right pad down and left, ending at the mouthpiece dot at (9.2,
        // 13.9).
        boom.moveTo(13.5, 12);
        boom.quadTo(13.2, 13.9, 10, 13.9);
        p.drawPath(boom);
        p.setPen(Qt::NoPen);
        p.setBrush(kWhite);
        p.drawEllipse(QPointF(9.2, 13.9), 1.1, 1.1);
        put(QStringLiteral("customer.png"), img);
    }
    {
        QImage img = canvas(14, 20);
        Painter p(&img);
        drawMicrophone(p, QRectF(1, 2, 12, 16), kAccent, 1.6);
        put(QStringLiteral("voiceListIcon.png"), img);
    }

    // Row buttons: grey at rest, accent on hover.
    for (bool hover : {false, true}) {
        const QColor c = hover ? kAccent : kGrey;
        {
            QImage img = canvas(20, 20);
            Painter p(&img);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(c, 1.3));
            p.drawEllipse(QPointF(10, 10), 8.4, 8.4);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPath(playTriangle(QPointF(10.4, 10), 7));
            put(hover ? QStringLiteral("audioItemPlay.png") : QStringLiteral("audioItemNPlay.png"), img);
        }
        {
            QImage img = canvas(20, 20);
            Painter p(&img);
            drawFolder(p, c, 1.3);
            put(hover ? QStringLiteral("audioItemOpenDir.png") : QStringLiteral("audioItemNopenDir.png"),
                img);
        }
        {
            QImage img = canvas(20, 20);
            Painter p(&img);
            drawTrash(p, c, 1.3);
            put(hover ? QStringLiteral("audioItemTrash.png") : QStringLiteral("audioItemNTrash.png"), img);
        }
    }

    {
        QImage img = canvas(20, 19);
        Painter p(&img);
        drawClock(p, QPointF(10, 9.5), 7.8, kAccent, 1.6);
        put(QStringLiteral("clock.png"), img);
    }
    {
        QImage img = canvas(10, 6);
        Painter p(&img);
        drawChevron(p, QPointF(5, 3), 3.6, 3, true, kGrey, 1.4);
        put(QStringLiteral("down.png"), img);
    }
    {
        QImage img = canvas(10, 6);
        Painter p(&img);
        // This is the same as down.png with the direction flipped, so the two files mirror each
        // other.
        drawChevron(p, QPointF(5, 3), 3.6, 3, false, kGrey, 1.4);
        put(QStringLiteral("up.png"), img);
    }

    (void)kButton;
    (void)kBorder;
    // The result is 1 when any image failed to save, even though all the others were written.
    return ok ? 0 : 1;
}
