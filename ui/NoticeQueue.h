#pragma once

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QString>

class QToolTipWidget;
class QWidget;

// The notices of one window, one at a time. Each opens over the window as a
// message dialog of its own with one button "确定", and the next one waiting
// opens once it is closed: notices raised together (several findings at one
// start) are all read, none hides or replaces another. A notice that is open
// or waiting is not queued a second time.
class NoticeQueue : public QObject
{
    Q_OBJECT

public:
    // owner: the window the notices belong to and open over; it owns them.
    explicit NoticeQueue(QWidget *owner);

    // Opens the notice now, or after those before it are closed.
    void post(const QString &title, const QString &text);
    // Forgets the notices waiting and closes the open one.
    void clear();

    // The notice on the screen, or null.
    QToolTipWidget *current() const { return m_current; }
    int waiting() const { return m_waiting.size(); }

protected:
    // The open notice keeps its place over its window when the window moves
    // (the desktop placing it after the notice opened, or the user dragging it).
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A notice was closed, by its button, Esc, Return or with its window.
    void noticeClosed(const QString &title);

private:
    void showNext();

    QWidget *m_owner;
    QPointer<QToolTipWidget> m_current;
    QString m_currentTitle;
    QString m_currentText;
    QQueue<QPair<QString, QString>> m_waiting;
};
