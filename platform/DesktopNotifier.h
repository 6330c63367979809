#pragma once

#include <QObject>
#include <QString>

// Short messages in the desktop's own notification area, seen while the
// program's windows are hidden. On Linux they go to the notification server
// of the session bus (org.freedesktop.Notifications Notify); where no session
// bus or no server answers, a message is dropped and nothing else changes.
// Nothing waits for the server: its answer comes back to the event loop.
//
// Windows has no such service for a program without a tray icon: there a
// message is handed to whoever listens to shown() (the tray icon shows it as
// its balloon).
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject *parent = nullptr);

    // The name of the program's icon as the desktop's icon theme knows it.
    void setIconName(const QString &name) { m_iconName = name; }

    void notify(const QString &summary, const QString &body);

signals:
    // A message was sent (summary and body as given), whether or not a
    // server took it.
    void shown(const QString &summary, const QString &body);
    // The server answered with this identity.
    void delivered(uint id);
    // No server took the message; reason is one short line for the log.
    void undelivered(const QString &reason);

private:
    QString m_iconName;
};
