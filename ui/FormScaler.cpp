#include "FormScaler.h"

#include <QLayout>
#include <QSpacerItem>
#include <QWidget>

#include <cmath>

int FormScaler::scaled(int length, float factor)
{
    return static_cast<int>(std::lround(static_cast<double>(length) * static_cast<double>(factor)));
}

void FormScaler::scale(QWidget *root, float factor)
{
    if (!root || std::fabs(factor - 1.0f) < 1e-6f)
        return;
    scaleWidget(root, factor);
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
    const auto grow = [factor](int length, int none) {
        return length == none ? none : scaled(length, factor);
    };
    // Maximum first: a grown minimum must not be cut back by the old maximum.
    widget->setMaximumSize(grow(max.width(), QWIDGETSIZE_MAX), grow(max.height(), QWIDGETSIZE_MAX));
    widget->setMinimumSize(grow(min.width(), 0), grow(min.height(), 0));
    if (!widget->isWindow() || widget->testAttribute(Qt::WA_Resized))
        widget->resize(scaled(size.width(), factor), scaled(size.height(), factor));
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
    layout->invalidate();
}
