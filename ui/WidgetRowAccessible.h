#pragma once

#include <QAccessibleWidget>

class QListWidget;

// One row of a list made of widgets, as a screen reader sees it: a list item
// named by its accessible name, else by the texts of its labels in order
// (each label's accessible name where it has one, such as the whole of a cut
// text), holding the row's controls as its children. Its parent is the list.
class WidgetRowAccessible : public QAccessibleWidget
{
public:
    WidgetRowAccessible(QWidget *row, QListWidget *list);

    QAccessibleInterface *parent() const override;
    QString text(QAccessible::Text t) const override;

private:
    QListWidget *m_list;
};
