#include "RecordAudioCore.h"

#include "CaptureOutputReader.h"
#include "ChildProcess.h"
#include "EngineLog.h"
#include "Mp3Frames.h"
#include "ToolCommand.h"
#include "ToolRun.h"

#include <QDir>
#include <QMetaObject>
#include <QTimer>

namespace {
const QString SystemDevice = QStringLiteral("virtual-audio-capturer");
// Names a DirectShow device in the argument after "-i".
const QString DeviceKey = QStringLiteral("audio=");
const QString ListingCommand = QStringLiteral("ffmpeg.exe -list_devices true -f dshow -i dummy");
// Enough of the capture's last output to find the line that names its failure.
const int OutputTailChars = 4096;
// The loudness measurement of one input, logged by the tool at the "info"
// level whatever its default.
const QString Meter = QStringLiteral("ebur128=framelog=info");
const QString Mix = QStringLiteral("amix=inputs=2:duration=first:dropout_transition=2");
// How often the output file of a running capture is read.
constexpr int OutputPollMs = 100;
} // namespace

RecordAudioCore::RecordAudioCore(QObject *parent)
    : QObject(parent), m_listing(new ToolRun(this)), m_captureLimit(new QTimer(this)),
      m_outputDir(QDir::tempPath() + QStringLiteral("/quellin-capture-XXXXXX")),
      m_outputPoll(new QTimer(this))
{
    m_outputPoll->setInterval(OutputPollMs);
    connect(m_outputPoll, &QTimer::timeout, this, &RecordAudioCore::onProcessOutput);
    m_captureLimit->setSingleShot(true);
    connect(m_captureLimit, &QTimer::timeout, this, &RecordAudioCore::onCaptureLimit);
    // A listing ends with status 1 when it worked; one that hangs is given up.
    connect(m_listing, &ToolRun::ended, this, &RecordAudioCore::onListingEnded);
    connect(&m_joiner, &SegmentJoiner::finished, this, &RecordAudioCore::onJoinerFinished);
}

RecordAudioCore::~RecordAudioCore()
{
    m_captureExpected = false;
    m_listing->disconnect(this);
    releaseCaptureProcess();
}

void RecordAudioCore::prepareCaptureProcess()
{
    releaseCaptureProcess();
    m_captureProcess = new ChildProcess(this);
    m_captureProcess->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_captureProcess, &QProcess::started, this, &RecordAudioCore::onCaptureStarted);
    connect(m_captureProcess, &QProcess::errorOccurred, this, &RecordAudioCore::onCaptureError);
    connect(m_captureProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &RecordAudioCore::onCaptureFinished);
    m_outputFile.close();
    if (m_outputDir.isValid()) {
        m_outputFile.setFileName(m_outputDir.filePath(QStringLiteral("capture.log")));
        if (m_outputFile.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)) {
            // Both channels go to the file (merged), which never blocks the tool.
            m_captureProcess->setStandardOutputFile(m_outputFile.fileName(), QIODevice::Append);
            m_outputPoll->start();
            return;
        }
        writeLog(logTimestamp() + QStringLiteral("cannot write the capture's output file: ") +
                 m_outputFile.errorString());
    }
    connect(m_captureProcess, &QProcess::readyReadStandardOutput, this, &RecordAudioCore::onProcessOutput);
}

void RecordAudioCore::releaseCaptureProcess()
{
    m_outputPoll->stop();
    ChildProcess::killAndRelease(m_captureProcess);
    m_captureProcess = nullptr;
}

const QString &RecordAudioCore::micDeviceName() const
{
    return m_micDeviceName;
}

const QStringList &RecordAudioCore::segmentFiles() const
{
    return m_segmentFiles;
}

int RecordAudioCore::segmentIndex() const
{
    return m_segmentIndex;
}

bool RecordAudioCore::isCapturing() const
{
    return m_captureProcess && m_captureProcess->state() != QProcess::NotRunning;
}

bool RecordAudioCore::hasRecordedAudio() const
{
    for (const QString &segment : m_segmentFiles) {
        if (Mp3Frames::holdsAudio(segment))
            return true;
    }
    return false;
}

bool RecordAudioCore::captureStoppedAnswering() const
{
    return m_captureStoppedAnswering;
}

const QString &RecordAudioCore::writtenPath() const
{
    return m_writtenPath;
}

SegmentJoiner::Outcome RecordAudioCore::lastOutcome() const
{
    return m_lastOutcome;
}

QString RecordAudioCore::lastFailureReason() const
{
    return m_joiner.failureReason();
}

void RecordAudioCore::setWaitLimitMs(int ms)
{
    m_waitLimitMs = ms;
    m_joiner.setWaitLimitMs(ms);
}

QStringList RecordAudioCore::composeCaptureArguments(int source, const QString &mic, int kbps)
{
    const QStringList systemInput{QStringLiteral("-f"), QStringLiteral("dshow"), QStringLiteral("-i"),
                                  DeviceKey + SystemDevice};
    // The listed name without its surrounding quotes; any quote inside stays.
    const bool quotedName =
        mic.size() > 1 && mic.startsWith(QLatin1Char('"')) && mic.endsWith(QLatin1Char('"'));
    const QString micName = quotedName ? mic.mid(1, mic.size() - 2) : mic;
    const QStringList micInput{QStringLiteral("-f"), QStringLiteral("dshow"), QStringLiteral("-i"),
                               DeviceKey + micName};
    // Every input is measured on its way to the file: the filter passes its
    // audio on unchanged and logs the loudness of every 100 ms (see
    // CaptureOutputReader). The filters are named by their place in the
    // command, Parsed_ebur128_0 and _1, in the order of meteredSources().
    const QStringList meter{QStringLiteral("-af"), Meter};
    const QStringList mixedMeters{QStringLiteral("-filter_complex"),
                                  QStringLiteral("[0:a]%1[s];[1:a]%1[m];[s][m]%2").arg(Meter, Mix)};

    QStringList words{QStringLiteral("ffmpeg.exe"), QStringLiteral("-y")};
    switch (meteredSources(source, mic).size()) {
    case 1:
        words += meteredSources(source, mic).constFirst() == SystemSound ? systemInput : micInput;
        words += meter;
        break;
    case 2:
        words += systemInput + micInput + mixedMeters;
        break;
    default:
        break;
    }
    words << QStringLiteral("-ab") << QStringLiteral("%1k").arg(kbps);
    return words;
}

QList<int> RecordAudioCore::meteredSources(int source, const QString &mic)
{
    const bool haveMic = mic.size() > 1;
    switch (source) {
    case SystemSound:
        return {SystemSound};
    case Microphone:
        return haveMic ? QList<int>{Microphone} : QList<int>{};
    case SystemAndMicrophone:
        return haveMic ? QList<int>{SystemSound, Microphone} : QList<int>{SystemSound};
    default:
        return {};
    }
}

QString RecordAudioCore::composeCaptureCommand(int source, const QString &mic, int kbps)
{
    // For reading only: device names are shown between quotes as the listing
    // shows them; no other word of a capture command holds a blank.
    QStringList shown;
    for (const QString &word : composeCaptureArguments(source, mic, kbps)) {
        shown << (word.startsWith(DeviceKey)
                      ? DeviceKey + QLatin1Char('"') + word.mid(DeviceKey.size()) + QLatin1Char('"')
                      : word);
    }
    return shown.join(QLatin1Char(' '));
}

int RecordAudioCore::pickMicrophone(const QString &listing, QString &mic)
{
    if (listing.isEmpty())
        return -1;
    const int header = listing.indexOf(QLatin1String("DirectShow audio devices"));
    if (header < 0)
        return 0;
    const int q1 = listing.indexOf(QLatin1Char('"'), header);
    if (q1 < 0)
        return 0;
    // A device line is "[dshow @ ...]  "NAME"": the name runs from the first
    // to the last quote of its line, so quotes inside it belong to it.
    int lineEnd = listing.indexOf(QLatin1Char('\n'), q1);
    if (lineEnd < 0)
        lineEnd = listing.size();
    const int q2 = listing.lastIndexOf(QLatin1Char('"'), lineEnd - 1);
    if (q2 <= q1)
        return 0;
    const QString candidate = listing.mid(q1, q2 - q1 + 1);
    const int alternative = listing.indexOf(QLatin1String("Alternative name"), q2);
    if (alternative > 0 && alternative - q2 < 128 && candidate != ToolCommand::quoted(SystemDevice))
        mic = candidate;
    return 0;
}

void RecordAudioCore::findAudioDevices()
{
    if (m_listing->isRunning())
        return; // the listing under way serves this request too
    m_listing->start(ToolCommand::split(ListingCommand), m_waitLimitMs);
}

void RecordAudioCore::onListingEnded(bool answered)
{
    const QString text = QString::fromUtf8(m_listing->takeOutput());
    pickMicrophone(answered ? text : QString(), m_micDeviceName);
    m_listingFailure = ToolCommand::soundServerMissing(text) ? ToolCommand::failure(text) : Wording();
    emit devicesListed();
    if (m_phase == Phase::Listing)
        beginFirstSegment();
}

bool RecordAudioCore::isBusy() const
{
    return m_phase == Phase::Listing || m_phase == Phase::Starting || m_phase == Phase::Ending ||
           m_phase == Phase::Finalising;
}

bool RecordAudioCore::isCaptureRunning() const
{
    return m_phase == Phase::Capturing;
}

void RecordAudioCore::startRecord()
{
    if (m_phase != Phase::Idle)
        return;
    m_segmentFiles.clear();
    m_segmentIndex = 0;
    m_writtenPath.clear();
    m_lastOutcome = SegmentJoiner::NotRun;
    m_captureStoppedAnswering = false;
    m_stopPending = false;
    setLogRecordingInProgress(true);
    // The microphone is looked for again at every start; the capture waits
    // for the listing, the window does not.
    m_phase = Phase::Listing;
    findAudioDevices();
}

void RecordAudioCore::beginFirstSegment()
{
    m_baseCommand = composeCaptureCommand(audioSource, m_micDeviceName, bitRate);
    m_baseArguments = composeCaptureArguments(audioSource, m_micDeviceName, bitRate);
    m_meteredSources = meteredSources(audioSource, m_micDeviceName);
    if (m_meteredSources.isEmpty() && !m_listingFailure.isEmpty()) {
        // No device to capture, and the listing has said why: the tool
        // would only say that its command has no input. Segment 0 is
        // named, as for any capture that could not start, and holds nothing.
        m_segmentFiles.append(segmentDir + QString::number(m_segmentIndex) + QStringLiteral(".mp3"));
        m_phase = Phase::Idle;
        reportCaptureFailure(m_listingFailure);
        return;
    }
    startSegment(segmentDir + QString::number(m_segmentIndex) + QStringLiteral(".mp3"),
                 QStringLiteral("start record: "));
}

void RecordAudioCore::resumeRecord()
{
    if (m_phase != Phase::Idle || m_stopPending)
        return;
    startSegment(segmentDir + QString::number(m_segmentIndex) + QStringLiteral(".mp3"),
                 QStringLiteral("resume record: "));
}

void RecordAudioCore::startSegment(const QString &segmentPath, const QString &logPrefix)
{
    m_phase = Phase::Idle;
    m_segmentFiles.append(segmentPath);
    const QString command = m_baseCommand + QLatin1Char(' ') + ToolCommand::quoted(segmentPath);
    writeLog(logTimestamp() + logPrefix + command);
    m_captureOutputTail.clear();
    m_outputReader.finish();
    m_captureExpected = true;
    m_phase = Phase::Starting;
    m_captureLimit->start(m_waitLimitMs);
    prepareCaptureProcess();
    ToolCommand::start(m_captureProcess, QStringList(m_baseArguments) << segmentPath);
}

void RecordAudioCore::endCapture()
{
    m_captureExpected = false;
    if (!isCapturing()) {
        m_captureLimit->stop();
        onCaptureEnded(false);
        return;
    }
    m_phase = Phase::Ending;
    m_captureLimit->start(m_waitLimitMs);
    // A child that has not reached the tool yet is still a copy of this
    // program: the end request goes out once the tool runs.
    if (m_captureProcess->state() == QProcess::Running)
        askCaptureToEnd();
}

void RecordAudioCore::askCaptureToEnd()
{
    m_captureProcess->write("q", 1);
    m_captureProcess->terminate();
}

void RecordAudioCore::onCaptureEnded(bool inTime)
{
    const bool stopping = m_stopPending;
    writeLog(logTimestamp() +
             (stopping ? QStringLiteral("stop record: ") : QStringLiteral("pause record: ")) +
             (inTime ? QStringLiteral("success") : QStringLiteral("fail")));
    if (!stopping) {
        m_phase = Phase::Idle;
        emit captureEnded();
        return;
    }
    m_stopPending = false;
    m_phase = Phase::Finalising;
    m_joiner.finalise(m_segmentFiles, m_segmentIndex, m_outputPath);
}

void RecordAudioCore::pauseRecord()
{
    if (m_phase != Phase::Starting && m_phase != Phase::Capturing)
        return;
    ++m_segmentIndex;
    endCapture();
}

void RecordAudioCore::stopRecord(QString outputPath)
{
    if (m_phase == Phase::Finalising || m_stopPending)
        return;
    m_outputPath = outputPath;
    m_stopPending = true;
    switch (m_phase) {
    case Phase::Listing:
        // Nothing captured yet: the listing's end finalises nothing.
        m_listing->abandon();
        onCaptureEnded(true);
        break;
    case Phase::Starting:
    case Phase::Capturing:
        endCapture();
        break;
    case Phase::Ending:
        break; // the end under way goes on into the finalisation
    default:
        // No capture runs (paused, or it failed): said as before.
        onCaptureEnded(false);
        break;
    }
}

void RecordAudioCore::onJoinerFinished(SegmentJoiner::Outcome outcome)
{
    m_lastOutcome = outcome;
    m_writtenPath = m_joiner.writtenPath();
    m_segmentFiles = m_joiner.segments();
    m_phase = Phase::Idle;
    setLogRecordingInProgress(false);
    emit recordingFinished();
}

void RecordAudioCore::killProcess()
{
    m_captureExpected = false;
    m_stopPending = false;
    m_captureLimit->stop();
    m_listing->abandon();
    releaseCaptureProcess();
    m_phase = Phase::Idle;
}

void RecordAudioCore::onProcessOutput()
{
    // Standard error is merged into standard output, which is the output
    // file or else the pipe.
    QByteArray chunk;
    if (m_outputFile.isOpen())
        chunk = m_outputFile.readAll();
    else if (m_captureProcess)
        chunk = m_captureProcess->readAllStandardOutput();
    QList<CaptureOutputReader::Measurement> measurements;
    const QString outText = QString::fromUtf8(m_outputReader.read(chunk, measurements));
    // The measurements are not logged: ten lines a second would flood the log.
    if (!outText.isEmpty())
        writeLog(outText);
    m_captureOutputTail = (m_captureOutputTail + outText).right(OutputTailChars);
    // The tool says it captures when it asks for "q", and with every
    // progress line after that.
    const QString seen = m_captureOutputTail + QString::fromUtf8(m_outputReader.pending());
    if (m_phase == Phase::Starting &&
        (seen.contains(QLatin1String("Press [q]")) || seen.contains(QLatin1String("size=")))) {
        m_captureLimit->stop();
        m_phase = Phase::Capturing;
        emit captureRunning();
    }
    for (const CaptureOutputReader::Measurement &measurement : measurements) {
        if (measurement.filter >= 0 && measurement.filter < m_meteredSources.size())
            emit levelMeasured(m_meteredSources.at(measurement.filter), measurement.loudness);
    }
}

void RecordAudioCore::flushProcessOutput()
{
    onProcessOutput();
    const QString rest = QString::fromUtf8(m_outputReader.finish());
    if (rest.isEmpty())
        return;
    writeLog(rest);
    m_captureOutputTail = (m_captureOutputTail + rest).right(OutputTailChars);
}

void RecordAudioCore::onCaptureStarted()
{
    if (m_phase == Phase::Ending)
        askCaptureToEnd();
}

void RecordAudioCore::onCaptureLimit()
{
    if (m_phase == Phase::Starting) {
        // Started, but never said that it captures.
        m_captureExpected = false;
        m_captureStoppedAnswering = true;
        writeLog(logTimestamp() +
                 QStringLiteral("capture did not start within %1 ms, killed").arg(m_waitLimitMs));
        flushProcessOutput();
        releaseCaptureProcess();
        m_phase = Phase::Idle;
        reportCaptureFailure(Wording("RecordAudioCore", QT_TR_NOOP("录音程序没有响应，已被强制结束。")));
        return;
    }
    if (m_phase == Phase::Ending) {
        // Not ended in time: killed, so that the next segment can start in
        // the same process object.
        m_captureStoppedAnswering = true;
        writeLog(logTimestamp() +
                 QStringLiteral("capture did not end within %1 ms, killed").arg(m_waitLimitMs));
        // Killed and left to end in the background: the next segment runs
        // in a new process object.
        flushProcessOutput();
        releaseCaptureProcess();
        onCaptureEnded(false);
    }
}

void RecordAudioCore::onCaptureError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    m_captureLimit->stop();
    if (m_phase == Phase::Ending) {
        onCaptureEnded(false);
        return;
    }
    if (!m_captureExpected)
        return;
    m_captureExpected = false;
    m_phase = Phase::Idle;
    writeLog(logTimestamp() + QStringLiteral("cannot start ffmpeg.exe: ") + m_captureProcess->errorString());
    m_outputPoll->stop();
    reportCaptureFailure(
        Wording("RecordAudioCore", QT_TR_NOOP("找不到录音程序 ffmpeg.exe，请重新安装本软件。")));
}

void RecordAudioCore::onCaptureFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    m_outputPoll->stop();
    flushProcessOutput();
    if (m_phase == Phase::Ending) {
        const bool inTime = m_captureLimit->isActive();
        m_captureLimit->stop();
        onCaptureEnded(inTime);
        return;
    }
    m_captureLimit->stop();
    if (!m_captureExpected)
        return;
    m_captureExpected = false;
    m_phase = Phase::Idle;
    Wording reason = ToolCommand::failure(m_captureOutputTail);
    if (reason.isEmpty())
        reason =
            exitStatus == QProcess::CrashExit
                ? Wording("RecordAudioCore", QT_TR_NOOP("录音程序意外终止。"))
                : Wording("RecordAudioCore", QT_TR_NOOP("录音程序意外退出（退出码 %1）。")).arg(exitCode);
    reportCaptureFailure(reason);
}

void RecordAudioCore::reportCaptureFailure(const Wording &wording)
{
    // The log is the same in every language of the interface.
    writeLog(logTimestamp() + QStringLiteral("capture failed: ") + wording.logged());
    const QString &reason = wording.shown();
    // Always delivered through the event loop, never inside the caller's
    // startRecord or resumeRecord.
    QMetaObject::invokeMethod(
        this, [this, reason] { emit captureFailed(reason); }, Qt::QueuedConnection);
}
