/*
 * Collects the texts a window puts before its user as "objectName: text" lines, and filters such
 * lines for Han characters. shown walks every descendant widget once and drops any that lie under
 * a skipped name. It reads menus whether or not they are showing, and other widgets only when they
 * are visible to the window. withChinese takes a list like the one shown returns, strips the name
 * prefix and the ignored parts from each entry, and keeps the entries whose rest holds a Han
 * character.
 */
#include "WindowTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

namespace {

// Texts that are blank after trimming add no line, so an empty tool tip or title is skipped. An
// owner without an objectName is listed as "<unnamed>".
void add(QStringList *texts, const QObject *owner, const QString &text)
{
    if (!text.trimmed().isEmpty())
        texts->append((owner->objectName().isEmpty() ? QStringLiteral("<unnamed>") : owner->objectName()) +
                      QStringLiteral(": ") + text);
}

// A submenu is one of the window's menus itself.
void addMenu(QStringList *texts, const QMenu *menu, const QStringList &skip)
{
    add(texts, menu, menu->title());
    const QList<QAction *> actions = menu->actions();
    for (const QAction *action : actions) {
        if (skip.contains(action->objectName()))
            continue;
        add(texts, action, action->text());
        // A tool tip identical to the action's text is listed only once.
        if (action->toolTip() != action->text())
            add(texts, action, action->toolTip());
    }
}

bool skipped(const QWidget *w, const QWidget *window, const QStringList &skip)
{
    // Climbs from the widget up to the window, with the window itself excluded. A skipped name on
    // any ancestor in between therefore hides the whole subtree, and the window's own name is
    // never tested.
    for (; w && w != window; w = w->parentWidget()) {
        if (skip.contains(w->objectName()))
            return true;
    }
    return false;
}

} // namespace

QStringList WindowTexts::shown(QWidget *window, const QStringList &skip)
{
    QStringList texts;
    add(&texts, window, window->windowTitle());
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : qAsConst(widgets)) {
        if (skipped(w, window, skip))
            continue;
        // Menus are not shown until they pop up, yet their texts are the window's.
        if (const auto *menu = qobject_cast<const QMenu *>(w)) {
            addMenu(&texts, menu, skip);
            continue;
        }
        // isVisibleTo is judged relative to the window, so texts are collected even while the
        // window itself is not shown.
        if (!w->isVisibleTo(window))
            continue;
        add(&texts, w, w->toolTip());
        if (const auto *label = qobject_cast<const QLabel *>(w))
            add(&texts, w, label->text());
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            add(&texts, w, button->text());
        else if (const auto *box = qobject_cast<const QComboBox *>(w)) {
            for (int i = 0; i < box->count(); ++i)
                add(&texts, w, box->itemText(i));
        }
    }
    return texts;
}

QStringList WindowTexts::withChinese(const QStringList &texts, const QStringList &ignore)
{
    QStringList chinese;
    for (const QString &text : texts) {
        // Takes everything after the first ": ", so "label: a: b" gives "a: b" and colons inside
        // the text itself survive.
        QString shownText = text.section(QStringLiteral(": "), 1);
        for (const QString &part : ignore)
            shownText.remove(part);
        for (const QChar c : shownText) {
            if (c.script() == QChar::Script_Han) {
                chinese << text;
                break;
            }
        }
    }
    return chinese;
}
