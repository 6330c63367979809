#include "EngineLog.h"

#include "Clock.h"
#include "Platform.h"

#include <QFile>

namespace {
struct LogBounds
{
    qint64 limit = 1000 * 1000;
    qint64 recordingLimit = 8 * 1000 * 1000;
    bool recording = false;
    // A new file was started since the recording in progress began: the
    // kept file holds its start.
    bool startedDuringRecording = false;
};

LogBounds &bounds()
{
    static LogBounds current;
    return current;
}
} // namespace

void writeLog(const QString &message)
{
    const QString path = Platform::applicationDir() + QStringLiteral("/log.txt");
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    LogBounds &b = bounds();
    const qint64 limit = b.recording && b.startedDuringRecording ? b.recordingLimit : b.limit;
    if (log.size() >= limit) {
        log.close();
        const QString kept = Platform::applicationDir() + QStringLiteral("/log.1.txt");
        QFile::remove(kept);
        // Where the file cannot be moved it is started afresh in place: the
        // bound holds either way.
        const QIODevice::OpenMode mode =
            QFile::rename(path, kept) ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly;
        if (b.recording)
            b.startedDuringRecording = true;
        if (!log.open(mode))
            return;
    }
    log.write(message.toUtf8());
    log.write("\n", 1);
    log.close();
}

void setLogRecordingInProgress(bool inProgress)
{
    bounds().recording = inProgress;
    bounds().startedDuringRecording = false;
}

void setLogSizeLimits(qint64 limit, qint64 recordingLimit)
{
    bounds().limit = limit;
    bounds().recordingLimit = recordingLimit;
}

QString logTimestamp()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss "));
}

void writeErrorText(const QString &message)
{
    QFile file(QStringLiteral("errOut.txt"));
    // A working folder the program may not write to (an installed program
    // started from its own folder): the message goes beside the log instead.
    if (!file.open(QIODevice::WriteOnly)) {
        file.setFileName(Platform::applicationDir() + QStringLiteral("/errOut.txt"));
        if (!file.open(QIODevice::WriteOnly))
            return;
    }
    file.write(message.toLocal8Bit());
    file.close();
}
