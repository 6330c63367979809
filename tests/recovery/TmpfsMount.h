/*
 * Mounts a tmpfs of the given size at dir, creating dir first, and unmounts it in the destructor
 * only when the mount command exited with 0. mount's merged output is kept for error(). Copying is
 * deleted, so one object owns each mount and unmounts it once.
 */
#pragma once

#include <QDir>
#include <QProcess>
#include <QString>

// A small tmpfs mounted for the test's life and unmounted however it ends.
class TmpfsMount
{
public:
    TmpfsMount(const QString &dir, const QString &size) : m_dir(dir)
    {
        QDir().mkpath(dir);
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", dir});
        m_mounted =
            mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
        m_error = QString::fromLocal8Bit(mount.readAll()).trimmed();
    }
    ~TmpfsMount()
    {
        if (!m_mounted)
            return;
        // If a plain unmount fails, for example because a file is still open, a lazy unmount
        // detaches it anyway.
        if (QProcess::execute(QStringLiteral("umount"), {m_dir}) != 0)
            QProcess::execute(QStringLiteral("umount"), {"-l", m_dir});
    }
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

private:
    QString m_dir;
    bool m_mounted = false;
    QString m_error;
};
