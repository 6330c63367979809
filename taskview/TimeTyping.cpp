/*
 * Filters key, mouse and focus events on the time editor and its line edit, so the selection in
 * force when a digit is typed can be captured before the editor acts on it. The first digit over a
 * selection records the starting time, the field where the selection begins and which fields it
 * covers; from then on every key is appended to the typed string, and apply rebuilds the time from
 * that recorded start using the whole string. This is why Backspace works by chopping one key and
 * re-applying. The typing state lasts until the fields run out, a key that is not a digit or
 * separator arrives, or a click or focus loss clears it.
 */
#include "TimeTyping.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimeEdit>

namespace {

// Field i of "hh:mm:ss" spans the characters [3i, 3i + 2).
constexpr int FieldStride = 3;
constexpr int FieldCount = 3;

// The period and space count as separators just like the colon.
bool isSeparator(QChar c)
{
    return c == QLatin1Char(':') || c == QLatin1Char('.') || c == QLatin1Char(' ');
}

// The largest first digit that a second digit may follow.
int largestLeadingDigit(int field)
{
    // Example: in the hour a 2 waits for a second digit, while a 3 can only mean 03 and completes
    // the field at once.
    return field == 0 ? 2 : 5;
}

int largestValue(int field)
{
    // Each partial field is checked against this limit, so typing 2 then 5 in the hour gives 25,
    // which is refused.
    return field == 0 ? 23 : 59;
}

} // namespace

void TimeTyping::install(QTimeEdit *editor)
{
    // The filter's parent is the editor, so the editor owns it and deletes it; no pointer to it is
    // kept anywhere.
    new TimeTyping(editor);
}

TimeTyping::TimeTyping(QTimeEdit *timeEditor)
    : QObject(timeEditor), editor(timeEditor), line(timeEditor->findChild<QLineEdit *>())
{
    // Keys reach the editor or, as its focus proxy, its line edit.
    editor->installEventFilter(this);
    // With no line edit found, keyPressed always returns false and the editor handles every key
    // itself.
    if (line)
        line->installEventFilter(this);
}

bool TimeTyping::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true consumes the key, so the editor never sees it.
        if (keyPressed(key->text(), key->key(), key->modifiers()))
            return true;
        break;
    }
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        typing = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool TimeTyping::keyPressed(const QString &text, int key, Qt::KeyboardModifiers modifiers)
{
    // Shortcuts with Ctrl, Alt or Meta are left to the editor and do not end the typing.
    if (!line || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // A modifier pressed on its own (Shift for the colon) types nothing.
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return false;
    default:
        break;
    }
    // Keys with empty or multi-character text give a null QChar, which counts as neither a digit
    // nor a separator.
    const QChar c = text.size() == 1 ? text.at(0) : QChar();
    if (!typing) {
        if (!c.isDigit() || !line->hasSelectedText())
            return false;
        const int start = line->selectionStart();
        const int end = start + line->selectedText().size();
        // Example: a selection starting at character 7 gives field 2, and one starting on the
        // colon at character 2 gives field 0.
        firstField = qBound(0, start / FieldStride, FieldCount - 1);
        for (int i = 0; i < FieldCount; ++i)
            selected[i] = i * FieldStride < end && i * FieldStride + 2 > start;
        base = editor->time();
        typed.clear();
        typing = true;
    }
    if (key == Qt::Key_Backspace) {
        typed.chop(1);
        if (typed.isEmpty()) {
            // Removing the last key brings back the time the typing began with.
            editor->setTime(base);
            typing = false;
        } else {
            apply(typed);
        }
        return true;
    }
    if (!c.isDigit() && !isSeparator(c)) {
        typing = false;
        return false;
    }
    // A key that gives no valid time is swallowed, as the editor does.
    if (apply(typed + c))
        typed += c;
    return true;
}

bool TimeTyping::apply(const QString &keys)
{
    int values[FieldCount] = {base.hour(), base.minute(), base.second()};
    bool reached[FieldCount] = {false, false, false};
    int field = firstField;
    QString digits;
    const auto commit = [&]() {
        if (field < FieldCount) {
            values[field] = digits.toInt();
            reached[field] = true;
        }
        digits.clear();
        ++field;
    };
    for (QChar c : keys) {
        if (field >= FieldCount)
            return false;
        if (isSeparator(c)) {
            // A colon right after a complete field only passes over it.
            if (!digits.isEmpty())
                commit();
            continue;
        }
        digits += c;
        if (digits.toInt() > largestValue(field))
            return false;
        if (digits.size() == 2 || c.digitValue() > largestLeadingDigit(field))
            commit();
    }
    // Example: after typing "15" from field 0, the field is complete, field is 1 and the cursor
    // goes to 3.
    int cursor = field * FieldStride;
    if (!digits.isEmpty()) {
        values[field] = digits.toInt();
        reached[field] = true;
        cursor += digits.size();
    }
    for (int i = firstField; i < FieldCount; ++i) {
        if (!reached[i] && selected[i])
            values[i] = 0;
    }
    const QTime time(values[0], values[1], values[2]);
    if (!time.isValid())
        return false;
    editor->setTime(time);
    line->deselect();
    // qMin keeps the cursor inside the text if the editor shows fewer characters.
    line->setCursorPosition(qMin(cursor, line->text().size()));
    if (field >= FieldCount)
        typing = false;
    return true;
}
