/*
 * Presents a QListWidget to assistive tools as a list whose children are the item widgets. rows
 * collects them afresh on each call, and childCount, child and indexOfChild all index into that
 * same vector.
 */
#include "WidgetListAccessible.h"

#include <QListWidget>

WidgetListAccessible::WidgetListAccessible(QListWidget *list) : QAccessibleWidget(list, QAccessible::List) {}

QListWidget *WidgetListAccessible::list() const
{
    return static_cast<QListWidget *>(widget());
}

// Items without a widget are skipped, so a child index counts rows with widgets, not items.
QVector<QWidget *> WidgetListAccessible::rows() const
{
    QVector<QWidget *> widgets;
    QListWidget *view = list();
    for (int i = 0; i < view->count(); ++i) {
        if (QWidget *row = view->itemWidget(view->item(i)))
            widgets.append(row);
    }
    return widgets;
}

int WidgetListAccessible::childCount() const
{
    return rows().size();
}

QAccessibleInterface *WidgetListAccessible::child(int index) const
{
    const QVector<QWidget *> widgets = rows();
    if (index < 0 || index >= widgets.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(widgets.at(index));
}

int WidgetListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // Gives -1 when the child's object is not one of the rows' widgets.
    return rows().indexOf(qobject_cast<QWidget *>(child->object()));
}

QAccessibleInterface *WidgetListAccessible::childAt(int x, int y) const
{
    // x and y are global screen coordinates, while itemAt takes viewport coordinates.
    const QPoint inViewport = list()->viewport()->mapFromGlobal(QPoint(x, y));
    QListWidgetItem *item = list()->itemAt(inViewport);
    QWidget *row = item ? list()->itemWidget(item) : nullptr;
    return row ? QAccessible::queryAccessibleInterface(row) : nullptr;
}
