#include "RecordAudioCore.h"

#include "CaptureOutputReader.h"
#include "EngineLog.h"
#include "ToolCommand.h"
#include "ToolRun.h"

#include <QDir>
#include <QMetaObject>
#include <QThread>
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
// The buffer of each capture device, in ms: its sound comes in pieces of
// this length (a device's own default is tens or hundreds of ms). A stop
// waits for the piece that holds its moment, and a pause for the one that
// holds its cut, so the pieces set how long both take.
const QStringList DeviceBuffer{QStringLiteral("-audio_buffer_size"), QStringLiteral("10")};
// The PCM between the capture and the encoder, as PcmRelay takes it.
const QStringList PcmFormat{QStringLiteral("-f"),  QStringLiteral("s16le"),
                            QStringLiteral("-ar"), QString::number(PcmRelay::SampleRate),
                            QStringLiteral("-ac"), QString::number(PcmRelay::Channels)};

QString shownCommand(const QStringList &words)
{
    // For reading only: device names and paths are shown between quotes; no
    // other word of these commands holds a blank.
    QStringList shown;
    for (const QString &word : words) {
        if (word.startsWith(DeviceKey))
            shown << DeviceKey + QLatin1Char('"') + word.mid(DeviceKey.size()) + QLatin1Char('"');
        else if (word.contains(QLatin1Char('/')) || word.contains(QLatin1Char('\\')))
            shown << ToolCommand::quoted(word);
        else
            shown << word;
    }
    return shown.join(QLatin1Char(' '));
}
} // namespace

const char *const RecordAudioCore::RecordingFileName = "0.mp3";
const char *const RecordAudioCore::SystemSoundDevice = "virtual-audio-capturer";

RecordAudioCore::RecordAudioCore(QObject *parent)
    : QObject(parent), m_listing(new ToolRun(this)), m_startLimit(new QTimer(this)),
      m_stopLimit(new QTimer(this)), m_thread(new QThread(this)), m_relay(new PcmRelay),
      m_time(&PcmRelay::steadyNow), m_outputDir(QDir::tempPath() + QStringLiteral("/quellin-capture-XXXXXX")),
      m_outputPoll(new QTimer(this))
{
    m_outputPoll->setInterval(OutputPollMs);
    connect(m_outputPoll, &QTimer::timeout, this, &RecordAudioCore::onProcessOutput);
    m_startLimit->setSingleShot(true);
    connect(m_startLimit, &QTimer::timeout, this, &RecordAudioCore::onStartLimit);
    m_stopLimit->setSingleShot(true);
    connect(m_stopLimit, &QTimer::timeout, this, &RecordAudioCore::onStopLimit);
    // A listing ends with status 1 when it worked; one that hangs is given up.
    connect(m_listing, &ToolRun::ended, this, &RecordAudioCore::onListingEnded);
    connect(&m_joiner, &SegmentJoiner::finished, this, &RecordAudioCore::onJoinerFinished);

    qRegisterMetaType<PcmRelay::EncoderFailure>();
    m_thread->setObjectName(QStringLiteral("recording"));
    m_relay->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_relay, &QObject::deleteLater);
    connect(m_relay, &PcmRelay::soundArrived, this, &RecordAudioCore::onSoundArrived);
    connect(m_relay, &PcmRelay::paused, this, &RecordAudioCore::onPaused);
    connect(m_relay, &PcmRelay::resumed, this, &RecordAudioCore::onResumed);
    connect(m_relay, &PcmRelay::captureEnded, this, &RecordAudioCore::onRelayCaptureEnded);
    connect(m_relay, &PcmRelay::encoderFailed, this, &RecordAudioCore::onEncoderFailed);
    connect(m_relay, &PcmRelay::finished, this, &RecordAudioCore::onRelayFinished);
    m_thread->start();
}

RecordAudioCore::~RecordAudioCore()
{
    m_listing->disconnect(this);
    m_relay->disconnect(this);
    // The relay kills both tools as it goes, with its thread.
    m_thread->quit();
    m_thread->wait();
}

template <typename Call> void RecordAudioCore::toRelay(Call call)
{
    QMetaObject::invokeMethod(m_relay, call, Qt::QueuedConnection);
}

const QString &RecordAudioCore::micDeviceName() const
{
    return m_micDeviceName;
}

const QStringList &RecordAudioCore::segmentFiles() const
{
    return m_segmentFiles;
}

bool RecordAudioCore::isCapturing() const
{
    return m_phase == Phase::Starting || m_phase == Phase::Capturing || m_phase == Phase::Pausing;
}

qint64 RecordAudioCore::recordedMs() const
{
    return m_recordedFrames * 1000 / PcmRelay::SampleRate;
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

void RecordAudioCore::setTimeSource(const PcmRelay::TimeSource &source)
{
    m_time = source ? source : PcmRelay::TimeSource(&PcmRelay::steadyNow);
    PcmRelay *relay = m_relay;
    toRelay([relay, source] { relay->setTimeSource(source); });
}

QStringList RecordAudioCore::composeCaptureArguments(int source, const QString &mic, const QString &output)
{
    const QStringList systemInput =
        QStringList{QStringLiteral("-f"), QStringLiteral("dshow")} + DeviceBuffer +
        QStringList{QStringLiteral("-i"), DeviceKey + (output.isEmpty() ? SystemDevice : output)};
    // The listed name without its surrounding quotes; any quote inside stays.
    const bool quotedName =
        mic.size() > 1 && mic.startsWith(QLatin1Char('"')) && mic.endsWith(QLatin1Char('"'));
    const QString micName = quotedName ? mic.mid(1, mic.size() - 2) : mic;
    const QStringList micInput = QStringList{QStringLiteral("-f"), QStringLiteral("dshow")} + DeviceBuffer +
                                 QStringList{QStringLiteral("-i"), DeviceKey + micName};
    // Every input is measured on its way out: the filter passes its audio
    // on unchanged and logs the loudness of every 100 ms (see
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
    // Raw PCM to the standard output, for the relay.
    words += PcmFormat;
    words << QStringLiteral("-");
    return words;
}

QStringList RecordAudioCore::composeEncoderArguments(int kbps, const QString &outputPath)
{
    // The input's format is given whole: nothing is probed, so the file is
    // there from the first sound on.
    QStringList words{QStringLiteral("ffmpeg.exe"),       QStringLiteral("-y"),
                      QStringLiteral("-probesize"),       QStringLiteral("32"),
                      QStringLiteral("-analyzeduration"), QStringLiteral("0")};
    words += PcmFormat;
    words << QStringLiteral("-i") << QStringLiteral("-") << QStringLiteral("-ab")
          << QStringLiteral("%1k").arg(kbps) << QStringLiteral("-flush_packets") << QStringLiteral("1")
          << outputPath;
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

QString RecordAudioCore::composeCaptureCommand(int source, const QString &mic, const QString &output)
{
    return shownCommand(composeCaptureArguments(source, mic, output));
}

QString RecordAudioCore::composeEncoderCommand(int kbps, const QString &outputPath)
{
    return shownCommand(composeEncoderArguments(kbps, outputPath));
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

QStringList RecordAudioCore::parseAudioDevices(const QString &listing)
{
    QStringList devices;
    const int header = listing.indexOf(QLatin1String("DirectShow audio devices"));
    if (header < 0)
        return devices;
    const int sectionStart = listing.indexOf(QLatin1Char('\n'), header);
    if (sectionStart < 0)
        return devices;
    const QStringList lines = listing.mid(sectionStart + 1).split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.contains(QLatin1String("Alternative name")))
            continue;
        // As for the microphone: the name runs from the line's first to its
        // last quote, and the next line gives its alternative name.
        const int q1 = line.indexOf(QLatin1Char('"'));
        const int q2 = line.lastIndexOf(QLatin1Char('"'));
        if (q1 < 0 || q2 <= q1 || !lines.at(i + 1).contains(QLatin1String("Alternative name")))
            continue;
        devices << line.mid(q1 + 1, q2 - q1 - 1);
        ++i;
    }
    return devices;
}

void RecordAudioCore::setChosenDevices(const QString &microphone, const QString &output)
{
    m_chosenMicrophone = microphone;
    m_chosenOutput = output;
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
    m_hasDeviceList = answered && text.contains(QLatin1String("DirectShow audio devices"));
    m_audioDevices = m_hasDeviceList ? parseAudioDevices(text) : QStringList();
    m_listingFailure = ToolCommand::soundServerMissing(text) ? ToolCommand::failure(text) : Wording();
    emit devicesListed();
    if (m_phase == Phase::Listing)
        beginCapture();
}

bool RecordAudioCore::isBusy() const
{
    return m_phase == Phase::Listing || m_phase == Phase::Starting || m_phase == Phase::Pausing ||
           m_phase == Phase::Stopping || m_phase == Phase::Finalising;
}

bool RecordAudioCore::isCaptureRunning() const
{
    return m_phase == Phase::Capturing;
}

void RecordAudioCore::startRecord(const QString &folder, int bitRate, int audioSource)
{
    if (m_phase != Phase::Idle)
        return;
    m_folder = folder;
    m_bitRate = bitRate;
    m_audioSource = audioSource;
    m_segmentFiles.clear();
    m_writtenPath.clear();
    m_recordedFrames = 0;
    m_lastOutcome = SegmentJoiner::NotRun;
    m_captureStoppedAnswering = false;
    m_toolsGone = false;
    setLogRecordingInProgress(true);
    // The microphone is looked for again at every start; the capture waits
    // for the listing, the window does not.
    m_phase = Phase::Listing;
    findAudioDevices();
}

void RecordAudioCore::beginCapture()
{
    const QString file = m_folder + QLatin1String(RecordingFileName);
    // The chosen devices, when the listing names them; otherwise the
    // defaults. A listing that failed judges nothing: the capture says why.
    QString mic = m_micDeviceName;
    QString output;
    QStringList missing;
    if (!m_chosenMicrophone.isEmpty() && m_audioSource != SystemSound) {
        if (!m_hasDeviceList || m_audioDevices.contains(m_chosenMicrophone))
            mic = QLatin1Char('"') + m_chosenMicrophone + QLatin1Char('"'); // as listed
        else
            missing << m_chosenMicrophone;
    }
    if (!m_chosenOutput.isEmpty() && m_audioSource != Microphone) {
        if (!m_hasDeviceList || m_audioDevices.contains(m_chosenOutput))
            output = m_chosenOutput;
        else
            missing << m_chosenOutput;
    }
    for (const QString &name : qAsConst(missing)) {
        writeLog(logTimestamp() + QStringLiteral("chosen device not listed, the default records: ") + name);
        emit chosenDeviceMissing(name);
    }
    m_meteredSources = meteredSources(m_audioSource, mic);
    if (m_meteredSources.isEmpty() && !m_listingFailure.isEmpty()) {
        // No device to capture, and the listing has said why: the tool
        // would only say that its command has no input. The file is named,
        // as for any capture that could not start, and holds nothing.
        m_segmentFiles = QStringList{file};
        m_toolsGone = true;
        m_phase = Phase::Failed;
        reportCaptureFailure(m_listingFailure);
        return;
    }
    m_segmentFiles = QStringList{file};
    const QStringList capture = composeCaptureArguments(m_audioSource, mic, output);
    const QStringList encoder = composeEncoderArguments(m_bitRate, file);
    writeLog(logTimestamp() + QStringLiteral("start record: ") + shownCommand(capture) +
             QStringLiteral(" | ") + shownCommand(encoder));
    m_captureOutputTail.clear();
    m_outputReader.finish();
    m_phase = Phase::Starting;
    m_startLimit->start(m_waitLimitMs);

    QString captureLog;
    QString encoderLog;
    m_outputFile.close();
    if (m_outputDir.isValid()) {
        // A capture is ended after its recording is complete, so the one
        // before may still be printing its last lines: a file of its own for
        // each keeps them out of this recording's log and failure reasons.
        if (!m_outputFile.fileName().isEmpty())
            QFile::remove(m_outputFile.fileName());
        captureLog = m_outputDir.filePath(QStringLiteral("capture-%1.log").arg(++m_captureRuns));
        encoderLog = m_outputDir.filePath(QStringLiteral("encoder.log"));
        QFile::remove(encoderLog);
        m_outputFile.setFileName(captureLog);
        if (m_outputFile.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
            m_outputPoll->start();
        else
            writeLog(logTimestamp() + QStringLiteral("cannot write the capture's output file: ") +
                     m_outputFile.errorString());
    }
    PcmRelay *relay = m_relay;
    const int limit = m_waitLimitMs;
    toRelay([relay, capture, encoder, captureLog, encoderLog, limit] {
        relay->setEncoderLimitMs(limit);
        relay->start(capture, encoder, captureLog, encoderLog);
    });
    emit captureStarting();
}

void RecordAudioCore::onSoundArrived()
{
    if (m_phase != Phase::Starting)
        return;
    m_startLimit->stop();
    m_phase = Phase::Capturing;
    emit captureRunning();
}

void RecordAudioCore::onStartLimit()
{
    if (m_phase != Phase::Starting)
        return;
    // Started, but no sound came.
    m_captureStoppedAnswering = true;
    writeLog(logTimestamp() +
             QStringLiteral("capture did not start within %1 ms, killed").arg(m_waitLimitMs));
    flushProcessOutput();
    PcmRelay *relay = m_relay;
    toRelay([relay] { relay->kill(); });
    m_toolsGone = true;
    m_phase = Phase::Failed;
    reportCaptureFailure(Wording("RecordAudioCore", QT_TR_NOOP("录音程序没有响应，已被强制结束。")));
}

void RecordAudioCore::pauseRecord()
{
    if (m_phase != Phase::Starting && m_phase != Phase::Capturing)
        return;
    m_startLimit->stop();
    m_phase = Phase::Pausing;
    const qint64 at = m_time();
    PcmRelay *relay = m_relay;
    toRelay([relay, at] { relay->pauseAt(at); });
}

void RecordAudioCore::onPaused(qint64 frames)
{
    m_recordedFrames = frames;
    if (m_phase != Phase::Pausing)
        return;
    writeLog(logTimestamp() + QStringLiteral("pause record: success"));
    m_phase = Phase::Paused;
    emit captureEnded();
}

void RecordAudioCore::resumeRecord()
{
    if (m_phase != Phase::Paused)
        return;
    writeLog(logTimestamp() + QStringLiteral("resume record: ") +
             ToolCommand::quoted(m_segmentFiles.value(0)));
    m_phase = Phase::Starting;
    const qint64 at = m_time();
    PcmRelay *relay = m_relay;
    toRelay([relay, at] { relay->resumeAt(at); });
}

void RecordAudioCore::onResumed()
{
    if (m_phase != Phase::Starting)
        return;
    m_phase = Phase::Capturing;
    emit captureRunning();
}

void RecordAudioCore::stopRecord(QString outputPath)
{
    if (m_phase == Phase::Idle || m_phase == Phase::Stopping || m_phase == Phase::Finalising)
        return;
    m_outputPath = outputPath;
    m_startLimit->stop();
    if (m_phase == Phase::Listing) {
        // Nothing captured yet.
        m_listing->abandon();
        writeLog(logTimestamp() + QStringLiteral("stop record: success"));
        finalise();
        return;
    }
    if (m_phase == Phase::Failed && m_toolsGone) {
        writeLog(logTimestamp() + QStringLiteral("stop record: fail"));
        finalise();
        return;
    }
    m_phase = Phase::Stopping;
    const qint64 at = m_time();
    PcmRelay *relay = m_relay;
    toRelay([relay, at] { relay->stopAt(at); });
    // The encoder must end within the limit.
    m_stopLimit->start(m_waitLimitMs);
}

void RecordAudioCore::onStopLimit()
{
    if (m_phase != Phase::Stopping)
        return;
    m_captureStoppedAnswering = true;
    writeLog(logTimestamp() + QStringLiteral("encoder did not end within %1 ms, killed").arg(m_waitLimitMs));
    PcmRelay *relay = m_relay;
    toRelay([relay] { relay->kill(); });
    writeLog(logTimestamp() + QStringLiteral("stop record: fail"));
    finalise();
}

void RecordAudioCore::onRelayFinished(bool complete, qint64 frames)
{
    m_recordedFrames = frames;
    if (m_phase != Phase::Stopping)
        return;
    m_outputPoll->stop();
    flushProcessOutput();
    // The encoder's last lines (its summary tells the audio it encoded) go
    // to the log with the recording they belong to.
    QFile log(m_outputDir.filePath(QStringLiteral("encoder.log")));
    const QByteArray encoderOutput = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    if (!encoderOutput.isEmpty())
        writeLog(ToolRun::lastLines(encoderOutput, 4));
    writeLog(logTimestamp() + QStringLiteral("stop record: ") +
             (complete ? QStringLiteral("success") : QStringLiteral("fail")));
    finalise();
}

void RecordAudioCore::finalise()
{
    m_startLimit->stop();
    m_stopLimit->stop();
    m_outputPoll->stop();
    m_phase = Phase::Finalising;
    // The one file of the recording is moved to its name; a file without
    // audio is left out.
    m_joiner.finalise(m_segmentFiles, 0, m_outputPath);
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
    m_startLimit->stop();
    m_stopLimit->stop();
    m_outputPoll->stop();
    m_listing->abandon();
    PcmRelay *relay = m_relay;
    toRelay([relay] { relay->kill(); });
    m_phase = Phase::Idle;
}

void RecordAudioCore::onRelayCaptureEnded(bool started, int exitCode, bool crashed)
{
    if (m_phase == Phase::Idle || m_phase == Phase::Failed || m_phase == Phase::Stopping ||
        m_phase == Phase::Finalising)
        return;
    m_startLimit->stop();
    m_outputPoll->stop();
    flushProcessOutput();
    m_phase = Phase::Failed;
    if (!started) {
        writeLog(logTimestamp() + QStringLiteral("cannot start ffmpeg.exe"));
        reportCaptureFailure(
            Wording("RecordAudioCore", QT_TR_NOOP("找不到录音程序 ffmpeg.exe，请重新安装本软件。")));
        return;
    }
    Wording reason = ToolCommand::failure(m_captureOutputTail);
    if (reason.isEmpty())
        reason =
            crashed ? Wording("RecordAudioCore", QT_TR_NOOP("录音程序意外终止。"))
                    : Wording("RecordAudioCore", QT_TR_NOOP("录音程序意外退出（退出码 %1）。")).arg(exitCode);
    reportCaptureFailure(reason);
}

void RecordAudioCore::onEncoderFailed(PcmRelay::EncoderFailure why)
{
    if (m_phase == Phase::Idle || m_phase == Phase::Finalising)
        return;
    m_toolsGone = true;
    m_outputPoll->stop();
    flushProcessOutput();
    QFile log(m_outputDir.filePath(QStringLiteral("encoder.log")));
    const QByteArray encoderOutput = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    if (!encoderOutput.isEmpty())
        writeLog(ToolRun::lastLines(encoderOutput));
    if (m_phase == Phase::Stopping) {
        // The encoder went while its input was being closed: what it wrote
        // stays. One that took nothing more for the limit stopped answering.
        if (why == PcmRelay::EncoderStalled) {
            m_captureStoppedAnswering = true;
            writeLog(logTimestamp() +
                     QStringLiteral("encoder took no input for %1 ms, killed").arg(m_waitLimitMs));
        }
        writeLog(logTimestamp() + QStringLiteral("stop record: fail"));
        finalise();
        return;
    }
    if (m_phase == Phase::Failed)
        return;
    m_startLimit->stop();
    m_phase = Phase::Failed;
    Wording reason;
    if (why == PcmRelay::EncoderNotStarted) {
        writeLog(logTimestamp() + QStringLiteral("cannot start ffmpeg.exe"));
        reason = Wording("RecordAudioCore", QT_TR_NOOP("找不到录音程序 ffmpeg.exe，请重新安装本软件。"));
    } else if (why == PcmRelay::EncoderStalled) {
        m_captureStoppedAnswering = true;
        writeLog(logTimestamp() +
                 QStringLiteral("encoder took no input for %1 ms, killed").arg(m_waitLimitMs));
        reason = Wording("RecordAudioCore", QT_TR_NOOP("录音程序没有响应，已被强制结束。"));
    } else {
        reason = ToolCommand::failure(QString::fromUtf8(encoderOutput));
        if (reason.isEmpty())
            reason = Wording("RecordAudioCore", QT_TR_NOOP("录音程序意外退出。"));
    }
    reportCaptureFailure(reason);
}

void RecordAudioCore::onProcessOutput()
{
    QByteArray chunk;
    if (m_outputFile.isOpen())
        chunk = m_outputFile.readAll();
    QList<CaptureOutputReader::Measurement> measurements;
    const QString outText = QString::fromUtf8(m_outputReader.read(chunk, measurements));
    // The measurements are not logged: ten lines a second would flood the log.
    if (!outText.isEmpty())
        writeLog(outText);
    m_captureOutputTail = (m_captureOutputTail + outText).right(OutputTailChars);
    // While paused the capture goes on, but what it hears is not recorded.
    if (m_phase != Phase::Starting && m_phase != Phase::Capturing)
        return;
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

void RecordAudioCore::reportCaptureFailure(const Wording &wording)
{
    // The log is the same in every language of the interface.
    writeLog(logTimestamp() + QStringLiteral("capture failed: ") + wording.logged());
    const QString &reason = wording.shown();
    // Always delivered through the event loop, never inside the caller's request.
    QMetaObject::invokeMethod(
        this, [this, reason] { emit captureFailed(reason); }, Qt::QueuedConnection);
}
