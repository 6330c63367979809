/*
 * Presents a non-editable QComboBox to screen readers as a combo box whose only child is its popup
 * view and whose value is the current text. Its name comes from QAccessibleWidget and falls back
 * to the current text. The state always reports expandable, and reports expanded while the view is
 * visible. The show-menu and press actions both toggle the popup; any other action goes to
 * QAccessibleWidget.
 */
#include "ComboBoxAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>

ComboBoxAccessible::ComboBoxAccessible(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

QComboBox *ComboBoxAccessible::comboBox() const
{
    return static_cast<QComboBox *>(widget());
}

int ComboBoxAccessible::childCount() const
{
    // A combo with no view has no children; child and indexOfChild make the same test, so index 0
    // is the only one they accept.
    return comboBox()->view() ? 1 : 0;
}

QAccessibleInterface *ComboBoxAccessible::child(int index) const
{
    if (index != 0 || !comboBox()->view())
        return nullptr;
    return QAccessible::queryAccessibleInterface(comboBox()->view());
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return child && comboBox()->view() && child->object() == comboBox()->view() ? 0 : -1;
}

QString ComboBoxAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return comboBox()->currentText();
    // The accessible name, else the label's text (its buddy).
    QString named = QAccessibleWidget::text(t);
    // Only an empty name falls back to the current text; other text kinds keep whatever the base
    // returns, empty included.
    if (t == QAccessible::Name && named.isEmpty())
        return comboBox()->currentText();
    return named;
}

QAccessible::State ComboBoxAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = comboBox()->view() && comboBox()->view()->isVisible();
    return s;
}

QStringList ComboBoxAccessible::actionNames() const
{
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void ComboBoxAccessible::doAction(const QString &actionName)
{
    if (actionName == showMenuAction() || actionName == pressAction()) {
        if (comboBox()->view() && comboBox()->view()->isVisible())
            comboBox()->hidePopup();
        else
            comboBox()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}
