/*
 * Multiplies the fixed geometry of a widget tree, and the pixel lengths of style sheets, by one
 * factor. scale visits the root and every descendant, and each widget scales its own size limits,
 * size, position, button icon and layout. Nested layouts are reached through scaleLayout, while
 * each widget's own layout is scaled from that widget. scaleStyleSheet rewrites declarations one
 * at a time and hands image urls to scaledImage, which caches the grown copies as PNG files in one
 * temporary folder.
 */
#include "FormScaler.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLayout>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>

// lround rounds halves away from zero: 10 at 1.25 gives 12.5, hence 13.
int FormScaler::scaled(int length, float factor)
{
    return static_cast<int>(std::lround(static_cast<double>(length) * static_cast<double>(factor)));
}

void FormScaler::scale(QWidget *root, float factor)
{
    // A factor within 1e-6 of 1 leaves the tree untouched, and so does a null root.
    if (!root || std::fabs(factor - 1.0f) < 1e-6f)
        return;
    scaleWidget(root, factor);
    // findChildren searches recursively, so descendants at every depth are reached from this one
    // list.
    const QList<QWidget *> children = root->findChildren<QWidget *>();
    for (QWidget *child : children)
        scaleWidget(child, factor);
}

void FormScaler::scaleWidget(QWidget *widget, float factor)
{
    const QSize min = widget->minimumSize();
    const QSize max = widget->maximumSize();
    // Taken first: a grown minimum enlarges the widget at once.
    const QSize size = widget->size();
    // A limit at its no-limit value stays there: a maximum of QWIDGETSIZE_MAX is kept, while a
    // maximum of 200 at 1.5 becomes 300.
    const auto grow = [factor](int length, int none) {
        return length == none ? none : scaled(length, factor);
    };
    // Maximum first: a grown minimum must not be cut back by the old maximum.
    widget->setMaximumSize(grow(max.width(), QWIDGETSIZE_MAX), grow(max.height(), QWIDGETSIZE_MAX));
    widget->setMinimumSize(grow(min.width(), 0), grow(min.height(), 0));
    // A top-level window is resized only once something has set its size (WA_Resized); otherwise
    // its size is left to Qt.
    if (!widget->isWindow() || widget->testAttribute(Qt::WA_Resized))
        widget->resize(scaled(size.width(), factor), scaled(size.height(), factor));
    // A child placed by hand keeps its place in the grown parent; a layout
    // places its own children again anyway.
    if (!widget->isWindow())
        widget->move(scaled(widget->x(), factor), scaled(widget->y(), factor));
    // The icon is drawn at its old icon size and that pixmap is stretched to the grown size,
    // keeping its aspect ratio.
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        const QSize iconSize = button->iconSize();
        const QSize grown(scaled(iconSize.width(), factor), scaled(iconSize.height(), factor));
        // An icon never paints larger than its image: the image is grown too.
        if (!button->icon().isNull()) {
            const QPixmap image = button->icon().pixmap(iconSize);
            button->setIcon(QIcon(image.scaled(grown, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
        button->setIconSize(grown);
    }
    if (QLayout *layout = widget->layout())
        scaleLayout(layout, factor);
}

void FormScaler::scaleLayout(QLayout *layout, float factor)
{
    const QMargins m = layout->contentsMargins();
    layout->setContentsMargins(scaled(m.left(), factor), scaled(m.top(), factor), scaled(m.right(), factor),
                               scaled(m.bottom(), factor));
    // A spacing of -1 means the style's default, which follows the style.
    if (layout->spacing() > 0)
        layout->setSpacing(scaled(layout->spacing(), factor));
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // Spacers keep their size policies; only their hinted size is multiplied, so an expanding
        // spacer still stretches.
        if (QSpacerItem *spacer = item->spacerItem()) {
            const QSize hint = spacer->sizeHint();
            const QSizePolicy policy = spacer->sizePolicy();
            spacer->changeSize(scaled(hint.width(), factor), scaled(hint.height(), factor),
                               policy.horizontalPolicy(), policy.verticalPolicy());
        } else if (QLayout *inner = item->layout()) {
            // Layouts of widgets are reached through their widgets.
            scaleLayout(inner, factor);
        }
    }
    // Drops the cached size hints so that the new margins, spacing and spacer sizes count at the
    // next layout pass.
    layout->invalidate();
}

QString FormScaler::scaleStyleSheet(const QString &sheet, float factor, FontSizes fonts)
{
    // With a factor of about 1 the sheet is returned as it is, and no image copies are made.
    if (std::fabs(factor - 1.0f) < 1e-6f)
        return sheet;
    // One declaration at a time: its property, then its value up to ";" or "}".
    static const QRegularExpression declaration(QStringLiteral("([A-Za-z-]+)(\\s*:\\s*)([^;{}]*)"));
    // A number with an optional decimal part followed by px: 1.5px at 2 becomes 3px, and 10px at
    // 1.25 becomes 13px.
    static const QRegularExpression pixels(QStringLiteral("(\\d+(?:\\.\\d+)?)px"));
    static const QRegularExpression url(QStringLiteral("url\\(\\s*([^)\\s]+)\\s*\\)"));
    QString result;
    result.reserve(sheet.size());
    int done = 0;
    QRegularExpressionMatchIterator it = declaration.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString property = match.captured(1);
        QString value = match.captured(3);
        const bool isFont = property.compare(QLatin1String("font-size"), Qt::CaseInsensitive) == 0;
        const bool isImage = property.compare(QLatin1String("background"), Qt::CaseInsensitive) == 0 ||
                             property.compare(QLatin1String("background-image"), Qt::CaseInsensitive) == 0 ||
                             property.compare(QLatin1String("image"), Qt::CaseInsensitive) == 0;
        // A value is rewritten only when it holds px lengths (font-size excepted under
        // KeepFontSizes), or when it is a url of background, background-image or image; skipped
        // declarations are copied over later with the gap before the next match.
        const bool hasLengths = value.contains(QLatin1String("px")) && !(isFont && fonts == KeepFontSizes);
        const bool hasImage = isImage && value.contains(QLatin1String("url("));
        if (!hasLengths && !hasImage)
            continue;
        QString grown;
        int from = 0;
        QRegularExpressionMatchIterator lengths = pixels.globalMatch(value);
        while (hasLengths && lengths.hasNext()) {
            const QRegularExpressionMatch length = lengths.next();
            // Text between lengths is copied as it stands: "4px 6px" at 1.5 becomes "6px 9px".
            grown += value.midRef(from, length.capturedStart() - from);
            const double size = length.captured(1).toDouble() * static_cast<double>(factor);
            grown += QString::number(std::lround(size)) + QLatin1String("px");
            from = length.capturedEnd();
        }
        grown += value.midRef(from);
        if (hasImage) {
            QString withImages;
            int at = 0;
            QRegularExpressionMatchIterator urls = url.globalMatch(grown);
            while (urls.hasNext()) {
                const QRegularExpressionMatch found = urls.next();
                // Only the captured path is replaced; "url(" and ")" around it stay from the grown
                // text.
                withImages += grown.midRef(at, found.capturedStart(1) - at);
                withImages += scaledImage(found.captured(1), factor);
                at = found.capturedEnd(1);
            }
            withImages += grown.midRef(at);
            grown = withImages;
        }
        // Everything since the last rewritten value, this property and its colon included, is
        // copied from the original sheet; then the new value takes the place of capture 3.
        result += sheet.midRef(done, match.capturedStart(3) - done);
        result += grown;
        done = match.capturedEnd(3);
    }
    // Whatever follows the last declaration, such as a closing brace, is appended.
    result += sheet.midRef(done);
    return result;
}

QString FormScaler::scaledImage(const QString &path, float factor)
{
    // The grown copies live as long as the program, in a folder of their own.
    static QTemporaryDir folder;
    // Without a temporary folder no copy can be made, so the original path is used and the image
    // keeps its size.
    if (!folder.isValid())
        return path;
    // The key joins the path and the factor, so the same image at another factor gets its own
    // file; its SHA-1 in hex serves only as the file name.
    const QByteArray key = path.toUtf8() + '@' + QByteArray::number(static_cast<double>(factor));
    QString copy =
        folder.filePath(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex()) +
                        QStringLiteral(".png"));
    // A copy made earlier for the same path and factor is reused without reading the image again.
    if (QFileInfo::exists(copy))
        return copy;
    const QImage image(path);
    if (image.isNull())
        return path;
    // Width and height are each scaled and rounded on their own, hence IgnoreAspectRatio: 30×20 at
    // 1.25 becomes 38×25.
    const QImage grown = image.scaled(scaled(image.width(), factor), scaled(image.height(), factor),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // When saving fails the original path is returned, and the next call tries to save again.
    return grown.save(copy, "PNG") ? copy : path;
}
