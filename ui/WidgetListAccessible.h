#pragma once

#include <QAccessibleWidget>

class QListWidget;
class QWidget;

// A list whose rows are widgets set on its items, as a screen reader sees
// it: a list named by its accessible name whose children are the rows that
// have their widgets, top to bottom (the rows themselves: see
// WidgetRowAccessible). The items underneath hold no text of their own and
// are not shown.
class WidgetListAccessible : public QAccessibleWidget
{
public:
    explicit WidgetListAccessible(QListWidget *list);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    QListWidget *list() const;
    // The rows' widgets, in the order of their items.
    QVector<QWidget *> rows() const;
};
