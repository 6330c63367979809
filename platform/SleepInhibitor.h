#pragma once

#include <QObject>
#include <QString>

#ifndef Q_OS_WIN
#include <QDBusUnixFileDescriptor>
#endif

class QDBusPendingCallWatcher;

// Keeps the computer from going to sleep while held. On Linux the login
// manager is asked over the system bus (org.freedesktop.login1 Manager.Inhibit
// "sleep", mode "block"); the descriptor it hands back is the hold, and
// closing it lets go. On Windows the thread's execution state says that the
// system is required.
//
// Nothing waits: the question to the login manager is answered from the event
// loop. A release asked before the answer came closes the descriptor as soon
// as it arrives. Where no login manager answers, unavailable() says why and
// nothing else changes.
class SleepInhibitor : public QObject
{
    Q_OBJECT

public:
    explicit SleepInhibitor(QObject *parent = nullptr);
    ~SleepInhibitor() override;

    // Asks for the hold; reason is what the system shows as the cause. A
    // second hold while one is held or asked for changes nothing.
    void hold(const QString &reason);
    // Lets go of the hold, or of the one still being asked for.
    void release();

    // Whether a hold is wanted: held, being asked for, or refused (and not
    // asked for again) since the last release.
    bool isWanted() const { return m_wanted; }
    // Whether the system has granted the hold.
    bool isHeld() const;

signals:
    // The system granted the hold.
    void held();
    // The hold could not be taken; reason is one short line for the log.
    void unavailable(const QString &reason);

private:
    bool m_wanted = false;
#ifdef Q_OS_WIN
    bool m_held = false;
#else
    void onReply(QDBusPendingCallWatcher *watcher);

    QDBusUnixFileDescriptor m_descriptor;
    QDBusPendingCallWatcher *m_pending = nullptr;
#endif
};
