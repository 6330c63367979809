#pragma once

// The texts a window shows its user: its title, the texts of its visible
// labels and buttons, the tool tips of its visible widgets, every item of its
// combo boxes, and the actions of its menus, each as "objectName: text".
// Widgets and actions named in skip (those showing the user's own data: a
// file name, a task name, a folder) and everything under them are left out.

#include <QString>
#include <QStringList>

class QWidget;

namespace WindowTexts {

QStringList shown(QWidget *window, const QStringList &skip = QStringList());

// The entries of texts that hold a Chinese character outside the parts
// named in ignore (the user's own names within a text).
QStringList withChinese(const QStringList &texts, const QStringList &ignore = QStringList());

} // namespace WindowTexts
