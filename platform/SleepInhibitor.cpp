#include "SleepInhibitor.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#endif

SleepInhibitor::SleepInhibitor(QObject *parent) : QObject(parent) {}

SleepInhibitor::~SleepInhibitor()
{
    release();
}

#ifdef Q_OS_WIN

void SleepInhibitor::hold(const QString &reason)
{
    Q_UNUSED(reason)
    if (m_wanted)
        return;
    m_wanted = true;
    // The state belongs to the calling thread: the window's, which lives as
    // long as the program.
    m_held = SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0;
    if (m_held)
        emit held();
    else
        emit unavailable(QStringLiteral("SetThreadExecutionState failed"));
}

void SleepInhibitor::release()
{
    if (!m_wanted)
        return;
    m_wanted = false;
    if (m_held)
        SetThreadExecutionState(ES_CONTINUOUS);
    m_held = false;
}

bool SleepInhibitor::isHeld() const
{
    return m_held;
}

#else

void SleepInhibitor::hold(const QString &reason)
{
    if (m_wanted)
        return;
    m_wanted = true;
    if (m_pending || m_descriptor.isValid())
        return; // a release that has not reached the answer yet is taken back
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        const QString why = bus.lastError().message();
        QTimer::singleShot(0, this, [this, why] {
            if (m_wanted)
                emit unavailable(why.isEmpty() ? QStringLiteral("no system bus") : why);
        });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Quellin") << reason << QStringLiteral("block");
    m_pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(m_pending, &QDBusPendingCallWatcher::finished, this, &SleepInhibitor::onReply);
}

void SleepInhibitor::onReply(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    m_pending = nullptr;
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    // A refused hold stays wanted until released, so that it is not asked
    // for again and again meanwhile.
    if (reply.isError()) {
        if (m_wanted)
            emit unavailable(reply.error().name());
        return;
    }
    if (!m_wanted)
        return; // released meanwhile: the descriptor closes with the reply
    m_descriptor = reply.value();
    if (!m_descriptor.isValid()) {
        emit unavailable(QStringLiteral("no descriptor in the answer"));
        return;
    }
    emit held();
}

void SleepInhibitor::release()
{
    m_wanted = false;
    // The last copy of the descriptor in this process closes with it.
    m_descriptor = QDBusUnixFileDescriptor();
}

bool SleepInhibitor::isHeld() const
{
    return m_wanted && m_descriptor.isValid();
}

#endif
