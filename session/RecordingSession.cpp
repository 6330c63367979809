#include "RecordingSession.h"

#include "AudioSource.h"
#include "Clock.h"
#include "EngineLog.h"
#include "Mp3Frames.h"
#include "Platform.h"
#include "RecordAudioCore.h"
#include "RecordingCatalogue.h"
#include "RecordingFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>

namespace {
// How often the elapsed time is looked at while a capture runs.
constexpr int kTickMs = 200;
// A saving that takes longer than this is shown as such.
constexpr int kSavingNoticeMs = 500;
// The audio each measurement of the tool covers.
constexpr qint64 kMeasurementMs = 100;
constexpr int kSources = 3;
} // namespace

RecordingSession::RecordingSession(RecordingCatalogue *catalogue, QObject *parent)
    : QObject(parent), m_engine(new RecordAudioCore(this)), m_catalogue(catalogue),
      m_folder(new RecordingFolder), m_ticker(new QTimer(this)), m_savingNotice(new QTimer(this))
{
    qRegisterMetaType<RecordState>("RecordState");
    qRegisterMetaType<RecordingSession::Outcome>("RecordingSession::Outcome");
    m_engine->setObjectName(QStringLiteral("engine"));
    m_ticker->setInterval(kTickMs);
    m_savingNotice->setSingleShot(true);
    m_savingNotice->setInterval(kSavingNoticeMs);
    connect(m_ticker, &QTimer::timeout, this, &RecordingSession::tick);
    connect(m_savingNotice, &QTimer::timeout, this, [this] {
        m_saving = true;
        emit savingChanged(true);
    });
    connect(m_engine, &RecordAudioCore::captureRunning, this, &RecordingSession::onCaptureRunning);
    connect(m_engine, &RecordAudioCore::captureEnded, this, &RecordingSession::onCaptureEnded);
    connect(m_engine, &RecordAudioCore::captureStarting, this, &RecordingSession::onCaptureStarting);
    connect(m_engine, &RecordAudioCore::captureFailed, this, &RecordingSession::onCaptureFailed);
    connect(m_engine, &RecordAudioCore::recordingFinished, this, &RecordingSession::onRecordingFinished);
    connect(m_engine, &RecordAudioCore::levelMeasured, this, &RecordingSession::onLevelMeasured);
    // The microphone is looked for once the event loop runs, in the background.
    QTimer::singleShot(0, m_engine, &RecordAudioCore::findAudioDevices);
}

RecordingSession::~RecordingSession()
{
    delete m_folder;
}

bool RecordingSession::hasRoomFor(const QString &saveFolder, int bitRate, int seconds)
{
    QStorageInfo storage(saveFolder);
    if (!storage.isValid() || !storage.isReady())
        return true;
    const qint64 needed = qint64(bitRate) * 1000 / 8 * seconds;
    return storage.bytesAvailable() >= needed;
}

QString RecordingSession::segmentFolder() const
{
    return m_folder->path();
}

bool RecordingSession::isBusy() const
{
    return m_busy;
}

qint64 RecordingSession::elapsedMs() const
{
    if (m_runStartMs < 0)
        return m_finishedRunsMs;
    return m_finishedRunsMs + qMax<qint64>(0, Clock::steadyMs() - m_runStartMs);
}

QString RecordingSession::elapsedText(qint64 ms)
{
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void RecordingSession::setWaitLimitMs(int ms)
{
    m_engine->setWaitLimitMs(ms);
}

void RecordingSession::start(int audioSource, int bitRate, const QString &saveFolder,
                             const QString &microphone, const QString &output)
{
    if (m_state != Idle || m_busy)
        return;
    const QDateTime started = Clock::now();
    const QString fileName = started.toString(QStringLiteral("hh_mm_ss")) + QStringLiteral(".mp3");
    m_outputPath = saveFolder + fileName;
    m_started = started;
    RecordingFolder::Note note;
    note.start = started;
    note.bitRate = bitRate;
    note.audioSource = audioSource;
    note.finalName = fileName;
    if (!m_folder->create(saveFolder, note)) {
        // Nothing can be recorded there: said as it is, without a capture.
        const QString reason = saveFolderProblem(saveFolder);
        writeLog(logTimestamp() + QStringLiteral("cannot make the recording's folder in ") + saveFolder);
        setBusy(true);
        setState(Recording);
        emit elapsedChanged(0);
        QTimer::singleShot(0, this, [this, reason] {
            setBusy(false);
            setState(Idle);
            emit finished(NotStarted, QString(), reason, 0);
        });
        return;
    }
    m_failure.clear();
    m_stopAfterStart = false;
    m_pendingPause = false;
    m_pendingResume = false;
    m_starting = true;
    m_finishedRunsMs = 0;
    m_runStartMs = -1;
    m_lastShownSecond = -1;
    resetSilence();
    setBusy(true);
    setState(Recording);
    emit elapsedChanged(0);
    m_engine->setChosenDevices(microphone, output);
    m_engine->startRecord(m_folder->path(), bitRate, audioSource);
}

QString RecordingSession::saveFolderProblem(const QString &saveFolder)
{
    const QFileInfo folder(saveFolder.endsWith(QLatin1Char('/')) ? saveFolder.chopped(1) : saveFolder);
    const QString shown = Platform::toNativeSeparators(folder.filePath());
    if (folder.exists() && !folder.isDir())
        return tr("保存位置 %1 是一个文件，不是文件夹，请选择别的保存文件夹。").arg(shown);
    if (!folder.exists())
        return tr("保存文件夹 %1 不存在。").arg(shown);
    return tr("保存文件夹 %1 无法写入，请选择别的保存文件夹。").arg(shown);
}

QString RecordingSession::movedRecordingFolder(const QString &saveFolder, const QString &name)
{
    // A save folder renamed in place: the recording's folder is in one of
    // the folders beside where it was.
    const QDir around = QFileInfo(saveFolder).dir();
    const QStringList siblings = around.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &sibling : siblings) {
        QString candidate = around.filePath(sibling) + QLatin1Char('/') + name;
        if (QFileInfo(candidate).isDir())
            return candidate;
    }
    return QString();
}

void RecordingSession::pause()
{
    if (m_state != Recording || m_stopping)
        return;
    setState(Paused);
    if (m_pendingResume) {
        // Resumed and paused again while the pause was carried out.
        m_pendingResume = false;
        return;
    }
    if (m_busy) {
        // The capture still starts: it is paused once it runs.
        m_pendingPause = true;
        return;
    }
    endCapture();
}

void RecordingSession::endCapture()
{
    endRun();
    setBusy(true);
    m_engine->pauseRecord();
}

void RecordingSession::startCapture()
{
    setBusy(true);
    m_starting = true;
    m_engine->resumeRecord();
}

void RecordingSession::resume()
{
    if (m_state != Paused || m_stopping)
        return;
    setState(Recording);
    if (m_pendingPause) {
        m_pendingPause = false;
        return;
    }
    if (m_busy) {
        // The capture still ends: the next one starts once it has.
        m_pendingResume = true;
        return;
    }
    startCapture();
}

void RecordingSession::stop()
{
    if (m_state == Idle || m_stopping)
        return;
    m_pendingPause = false;
    m_pendingResume = false;
    // While the tool starts, the stop waits for its first sound (or its failure).
    if (m_starting) {
        m_stopAfterStart = true;
        return;
    }
    requestStop();
}

void RecordingSession::onCaptureStarting()
{
    // The file is named in the note from the launch on: a program killed
    // before the first sound leaves nothing the recovery would not know.
    m_folder->setSegments(m_engine->segmentFiles());
}

void RecordingSession::requestStop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    m_stopAfterStart = false;
    endRun();
    setBusy(true);
    m_savingNotice->start();
    m_engine->stopRecord(m_outputPath);
}

void RecordingSession::abandon()
{
    m_engine->killProcess();
    // The segments stay with their note for the recovery at the next start.
    m_folder->release();
    m_stopping = false;
    m_stopAfterStart = false;
    m_starting = false;
    m_pendingPause = false;
    m_pendingResume = false;
    endRun();
    m_savingNotice->stop();
    resetSilence();
    setBusy(false);
    setState(Idle);
}

void RecordingSession::beginRun()
{
    m_runStartMs = Clock::steadyMs();
    m_ticker->start();
}

void RecordingSession::endRun()
{
    m_ticker->stop();
    if (m_runStartMs >= 0) {
        m_finishedRunsMs = elapsedMs();
        m_runStartMs = -1;
    }
    emit elapsedChanged(m_finishedRunsMs);
}

void RecordingSession::tick()
{
    const qint64 ms = elapsedMs();
    if (ms / 1000 == m_lastShownSecond)
        return;
    m_lastShownSecond = ms / 1000;
    emit elapsedChanged(ms);
}

QList<int> RecordingSession::meteredSources() const
{
    return m_state == Idle ? QList<int>() : m_engine->capturedSources();
}

QString RecordingSession::silenceWarning() const
{
    const QList<int> sources = meteredSources();
    QList<int> silent;
    for (int source : sources) {
        if (m_silent[source])
            silent << source;
    }
    if (silent.isEmpty())
        return QString();
    QString warning = tr("没有检测到声音，请检查声音来源");
    if (sources.size() < 2 || silent.size() == sources.size())
        return warning;
    return warning + (silent.constFirst() == Microphone ? tr("（麦克风）") : tr("（系统声音）"));
}

QString RecordingSession::sourceSuffix(int source) const
{
    if (m_engine->capturedSources().size() < 2)
        return QString();
    return source == Microphone ? QStringLiteral(": microphone") : QStringLiteral(": system sound");
}

void RecordingSession::onLevelMeasured(int source, double loudness)
{
    if (m_state == Idle || source < 0 || source >= kSources)
        return;
    emit levelChanged(source, loudness);
    if (loudness > SilenceLoudness) {
        m_silentMs[source] = 0;
        if (m_silent[source]) {
            m_silent[source] = false;
            writeLog(logTimestamp() + QStringLiteral("sound again") + sourceSuffix(source));
            emit silenceChanged(source, false);
        }
        return;
    }
    m_silentMs[source] += kMeasurementMs;
    if (m_silent[source] || m_silentMs[source] < m_silenceLimitMs)
        return;
    m_silent[source] = true;
    writeLog(logTimestamp() + QStringLiteral("no sound for %1 s").arg(m_silenceLimitMs / 1000) +
             sourceSuffix(source));
    emit silenceChanged(source, true);
}

void RecordingSession::resetSilence()
{
    for (int source = 0; source < kSources; ++source) {
        m_silentMs[source] = 0;
        if (m_silent[source]) {
            m_silent[source] = false;
            emit silenceChanged(source, false);
        }
    }
}

void RecordingSession::onCaptureRunning()
{
    m_folder->setSegments(m_engine->segmentFiles());
    m_starting = false;
    beginRun();
    setBusy(false);
    if (m_stopAfterStart) {
        requestStop();
    } else if (m_pendingPause) {
        m_pendingPause = false;
        endCapture();
    }
}

void RecordingSession::onCaptureEnded()
{
    // The count goes on from the audio passed into the file, which the
    // clock only estimates.
    const qint64 recorded = m_engine->recordedMs();
    if (m_runStartMs < 0 && m_finishedRunsMs != recorded) {
        m_finishedRunsMs = recorded;
        emit elapsedChanged(m_finishedRunsMs);
    }
    setBusy(false);
    if (m_pendingResume) {
        m_pendingResume = false;
        startCapture();
    }
}

void RecordingSession::onCaptureFailed(const QString &reason)
{
    if (m_state == Idle)
        return;
    // What was recorded before is finished from the segments that hold
    // audio, so that it is kept.
    m_failure = reason;
    m_starting = false;
    m_pendingPause = false;
    m_pendingResume = false;
    requestStop();
}

void RecordingSession::onRecordingFinished()
{
    m_savingNotice->stop();
    if (m_saving) {
        m_saving = false;
        emit savingChanged(false);
    }
    const SegmentJoiner::Outcome outcome = m_engine->lastOutcome();
    const QString path = outcome == SegmentJoiner::Written ? m_engine->writtenPath() : QString();
    // The length is that of the audio the file holds, whatever the clock
    // counted while the tool started, ended or could not be read.
    const qint64 length = path.isEmpty() ? m_finishedRunsMs : Mp3Frames::extent(path).durationMs;
    if (!path.isEmpty())
        writeLog(logTimestamp() +
                 QStringLiteral("recorded %1 ms, counted %2 ms").arg(length).arg(m_finishedRunsMs));
    // The recording's folder went away under the capture (the save folder
    // was renamed or moved): the segments went with it.
    const QString folderName = QFileInfo(m_folder->path().chopped(1)).fileName();
    const bool folderGone = outcome != SegmentJoiner::Written && !m_folder->path().isEmpty() &&
                            !QFileInfo(m_folder->path()).isDir();
    // Only a file that is really on disk is entered, under the name the
    // engine wrote (which carries a counter when the name was taken).
    if (!path.isEmpty())
        m_catalogue->append(path, elapsedText(length), m_started);
    if (folderGone) {
        // Whatever was recorded is where the folder went; nothing is touched.
        m_folder->release();
    } else if (outcome == SegmentJoiner::Failed) {
        // The segments with audio stay, and their note names them: the next
        // start finishes them.
        m_folder->setSegments(m_engine->segmentFiles());
        m_folder->release();
    } else {
        // Written, or nothing held audio: the folder holds nothing to keep.
        QStringList ours = m_folder->note().segments;
        ours << QStringLiteral("merge.txt");
        m_folder->remove(ours);
    }

    const QString kept =
        path.isEmpty() ? QString() : tr("已录下的部分保存为 %1").arg(Platform::toNativeSeparators(path));
    Outcome result = Saved;
    QString reason;
    if (folderGone) {
        result = SaveFailed;
        reason = tr("保存文件夹在录音时被移动、改名或删除了，录音无法保存到原来的位置。");
        const QString movedTo = movedRecordingFolder(QFileInfo(m_outputPath).absolutePath(), folderName);
        reason += movedTo.isEmpty()
                      ? tr("已录下的声音留在被移走的文件夹中（隐藏文件夹 %1）。").arg(folderName)
                      : tr("已录下的声音留在 %1 中。").arg(Platform::toNativeSeparators(movedTo));
    } else if (!m_failure.isEmpty()) {
        if (outcome == SegmentJoiner::Written) {
            result = Interrupted;
            reason = m_failure + QLatin1Char('\n') + kept;
        } else if (outcome == SegmentJoiner::Failed) {
            // The same cause (a full disk) often stops the join as well; it
            // is said once, with where the segments are.
            result = Interrupted;
            const QString joinReason = m_engine->lastFailureReason();
            QString cause = m_failure;
            cause.remove(QStringLiteral("。"));
            reason = joinReason.startsWith(cause) ? joinReason : m_failure + QLatin1Char('\n') + joinReason;
        } else {
            result = NotStarted;
            reason = m_failure;
        }
    } else if (m_engine->captureStoppedAnswering()) {
        // The tool had to be killed: that is the cause, whatever was kept.
        result = Interrupted;
        reason = tr("录音程序停止响应，已被强制结束。");
        if (outcome == SegmentJoiner::Written)
            reason += QLatin1Char('\n') + kept;
        else if (outcome == SegmentJoiner::NothingRecorded)
            reason += tr("没有录到声音。");
        else
            reason += QLatin1Char('\n') + m_engine->lastFailureReason();
    } else if (outcome == SegmentJoiner::NothingRecorded) {
        result = NothingRecorded;
        reason = m_engine->lastFailureReason();
    } else if (outcome == SegmentJoiner::Failed) {
        result = SaveFailed;
        reason = m_engine->lastFailureReason();
    }
    m_failure.clear();
    m_stopping = false;
    resetSilence();
    setBusy(false);
    setState(Idle);
    emit finished(result, path, reason, length);
}

void RecordingSession::setState(RecordState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void RecordingSession::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}
