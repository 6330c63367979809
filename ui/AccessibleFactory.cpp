#include "AccessibleFactory.h"

#include "ComboBoxAccessible.h"
#include "LevelMeter.h"
#include "LevelMeterAccessible.h"
#include "WidgetListAccessible.h"
#include "WidgetRowAccessible.h"

#include <QAccessible>
#include <QComboBox>
#include <QListWidget>

namespace {

// The dynamic property that marks a list whose rows are widgets.
const char kRowWidgets[] = "quellinRowWidgets";

bool hasRowWidgets(const QObject *object)
{
    return object && object->property(kRowWidgets).toBool();
}

QAccessibleInterface *describe(const QString &key, QObject *object)
{
    Q_UNUSED(key)
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *meter = qobject_cast<LevelMeter *>(widget))
        return new LevelMeterAccessible(meter);
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (!combo->isEditable())
            return new ComboBoxAccessible(combo);
        return nullptr;
    }
    if (auto *list = qobject_cast<QListWidget *>(widget)) {
        if (hasRowWidgets(list))
            return new WidgetListAccessible(list);
        return nullptr;
    }
    // A row lives on the viewport of its list.
    QWidget *viewport = widget->parentWidget();
    auto *list = viewport ? qobject_cast<QListWidget *>(viewport->parentWidget()) : nullptr;
    if (list && list->viewport() == viewport && hasRowWidgets(list) && !widget->isWindow())
        return new WidgetRowAccessible(widget, list);
    return nullptr;
}

} // namespace

void AccessibleFactory::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(describe);
}

void AccessibleFactory::exposeRowWidgets(QListWidget *list)
{
    install();
    list->setProperty(kRowWidgets, true);
    // Building the list may already have described it the ordinary way
    // (setting its accessible name does): that description goes, and the
    // next question gets the list of rows.
    if (QAccessibleInterface *described = QAccessible::queryAccessibleInterface(list)) {
        if (!dynamic_cast<WidgetListAccessible *>(described))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
    }
}
