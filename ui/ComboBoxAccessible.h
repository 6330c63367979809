#pragma once

#include <QAccessibleWidget>

class QComboBox;

// A combo box that is not editable, as a screen reader sees it: named by its
// accessible name, else by the label whose buddy it is, and only when it has
// neither by its current text; the current text is its value, and its popup
// list (with the selected entry) its only child.
class ComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit ComboBoxAccessible(QComboBox *combo);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

private:
    QComboBox *comboBox() const;
};
