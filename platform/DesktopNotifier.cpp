#include "DesktopNotifier.h"

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#endif

namespace {
#ifndef Q_OS_WIN
// Whether a session bus is there to be asked. Without an address libdbus would
// start a bus of its own for the display (dbus-launch), which a message is
// not worth; the per-user bus of a systemd session is found by its socket.
bool hasSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}
#endif
} // namespace

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent) {}

void DesktopNotifier::notify(const QString &summary, const QString &body)
{
    emit shown(summary, body);
#ifndef Q_OS_WIN
    const auto undeliveredLater = [this](const QString &reason) {
        QTimer::singleShot(0, this, [this, reason] { emit undelivered(reason); });
    };
    if (!hasSessionBus()) {
        undeliveredLater(QStringLiteral("no session bus"));
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        undeliveredLater(QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.quellin.Quellin"));
    call << QStringLiteral("Quellin") << uint(0) << m_iconName << summary << body << QStringList() << hints
         << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *answered) {
        answered->deleteLater();
        const QDBusPendingReply<uint> reply = *answered;
        if (reply.isError())
            emit undelivered(reply.error().name());
        else
            emit delivered(reply.value());
    });
#endif
}
