#include "ProgramClock.h"

#include <QFileInfo>
#include <QSaveFile>

ProgramClock::ProgramClock(const QString &folder) : path(folder + QStringLiteral("/program-clock.rc")) {}

QString ProgramClock::library()
{
    return QStringLiteral(QUELLIN_LIBFAKETIME);
}

bool ProgramClock::isAvailable()
{
    return QFileInfo(library()).isFile();
}

void ProgramClock::addTo(QProcessEnvironment &env) const
{
    const QString preload = env.value(QStringLiteral("LD_PRELOAD"));
    env.insert(QStringLiteral("LD_PRELOAD"),
               preload.isEmpty() ? library() : library() + QLatin1Char(':') + preload);
    // The file, not FAKETIME, which would take precedence over it.
    env.remove(QStringLiteral("FAKETIME"));
    env.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), path);
    // Every reading of the time reads the file, so a move is seen at once.
    env.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
    env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
}

bool ProgramClock::stopAt(const QDateTime &value)
{
    if (!write(value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))))
        return false;
    running = false;
    stoppedAt = value.addMSecs(-value.time().msec());
    return true;
}

bool ProgramClock::runFrom(const QDateTime &value)
{
    // An offset from the real time, the same for every process that reads
    // the file, whenever it started.
    const qint64 offset = QDateTime::currentDateTime().secsTo(value);
    if (!write((offset < 0 ? QStringLiteral("%1") : QStringLiteral("+%1")).arg(offset)))
        return false;
    running = true;
    offsetSecs = offset;
    return true;
}

QDateTime ProgramClock::now() const
{
    return running ? QDateTime::currentDateTime().addSecs(offsetSecs) : stoppedAt;
}

bool ProgramClock::write(const QString &line)
{
    // Replaced in one step: a reader never sees a half-written file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(line.toUtf8() + '\n');
    return file.commit();
}
