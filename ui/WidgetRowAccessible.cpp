/*
 * Presents one widget row of a list as a list item whose parent is the list's own accessible
 * interface. Without an explicit name, the row is named by joining the texts of its visible
 * labels.
 */
#include "WidgetRowAccessible.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>

WidgetRowAccessible::WidgetRowAccessible(QWidget *row, QListWidget *list)
    : QAccessibleWidget(row, QAccessible::ListItem), m_list(list)
{
}

QAccessibleInterface *WidgetRowAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(m_list);
}

QString WidgetRowAccessible::text(QAccessible::Text t) const
{
    // Other kinds of text, and a name set on the row, come from the base class.
    if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
        return QAccessibleWidget::text(t);
    QStringList texts;
    for (const QLabel *label : widget()->findChildren<QLabel *>()) {
        // Labels hidden explicitly add nothing to the name.
        if (label->isHidden())
            continue;
        const QString text = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        // Labels whose text is empty or only whitespace are left out.
        if (!text.trimmed().isEmpty())
            texts << text.trimmed();
    }
    // Read with a pause between the columns.
    return texts.join(QCoreApplication::translate("WidgetRowAccessible", "，"));
}
