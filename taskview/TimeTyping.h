#pragma once

#include <QObject>
#include <QString>
#include <QTime>

class QLineEdit;
class QTimeEdit;

// Typing a time over a selection in a time editor shown as "hh:mm:ss": the
// digits typed fill the fields from the one where the selection begins, with
// or without the colons ("15:05:00" and "150500" both give 15:05:00, "9:5"
// gives 09:05). A field is complete after two digits, after one that no
// second digit could follow (a 3 in the hour, a 6 in the minutes) or at a
// colon. Selected fields the typing does not reach become 0; fields outside
// the selection keep their values. Backspace takes the last key back; any
// other key, a click or the loss of focus ends the typing and is handled by
// the editor as usual. Keys that would give no valid time are ignored.
//
// The editor's own handling keeps the old hour when a whole selected time is
// typed over, and mixes fields when colons are typed.
class TimeTyping : public QObject
{
    Q_OBJECT

public:
    // Installs the typing on the editor; it is a child of the editor.
    static void install(QTimeEdit *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TimeTyping(QTimeEdit *editor);
    bool keyPressed(const QString &text, int key, Qt::KeyboardModifiers modifiers);
    // Applies `keys` over the time the typing began with; false when they
    // give no valid time (nothing is changed then).
    bool apply(const QString &keys);

    QTimeEdit *editor;
    QLineEdit *line;
    bool typing = false;
    QString typed;
    QTime base;
    int firstField = 0;
    // Which of the three fields the selection covered when the typing began.
    bool selected[3] = {false, false, false};
};
