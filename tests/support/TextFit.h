#pragma once

// Finds the texts a window shows cut off: for every visible label, button,
// radio button, check box, combo box, line edit and date or time editor in
// the tree under a window, the space its own style gives its text is compared
// with the text measured by the widget's own font metrics, and the widget must
// lie wholly inside every parent up to the window (nothing clipped away).
//
// A text elided on purpose counts as fitting only in the widgets named in
// elidable (a recording's or a task's name), and only when it holds "…" and
// the widget's tool tip holds the whole text.

#include <QString>
#include <QStringList>

class QWidget;

namespace TextFit {

// One line per text that does not fit: "objectName (class): why". Empty when
// every text fits.
QStringList problems(QWidget *window, const QStringList &elidable = QStringList());

} // namespace TextFit
