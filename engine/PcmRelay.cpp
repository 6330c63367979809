#include "PcmRelay.h"

#include "ChildProcess.h"
#include "ToolCommand.h"

#include <QTimer>
#include <QtEndian>

#include <QFile>

#include <chrono>
#include <cmath>

namespace {
// How often the encoder's output is read while it finishes its file.
constexpr int ReportPollMs = 2;
// The encoder's last line, written once its file is complete (trailer
// written); the tool then still tidies up before it ends, which after a long
// recording takes it tens of ms (its code has gone cold).
const QByteArray CompleteMark = "muxing overhead";
// Lines by which the encoder says that writing its file failed; its end
// (status) then tells the outcome.
const char *const WriteErrorMarks[] = {"Error writing", "No space left on device", "I/O error"};
// Enough of the end of the encoder's output to hold its last lines.
constexpr qint64 ReportTailBytes = 4096;
} // namespace

PcmRelay::PcmRelay(QObject *parent)
    : QObject(parent), m_time(&PcmRelay::steadyNow), m_encoderLimit(new QTimer(this)),
      m_stopWait(new QTimer(this)), m_reportPoll(new QTimer(this))
{
    qRegisterMetaType<EncoderFailure>();
    m_encoderLimit->setSingleShot(true);
    connect(m_encoderLimit, &QTimer::timeout, this, &PcmRelay::onEncoderLimit);
    m_reportPoll->setInterval(ReportPollMs);
    connect(m_reportPoll, &QTimer::timeout, this, &PcmRelay::checkEncoderReport);
    m_stopWait->setSingleShot(true);
    connect(m_stopWait, &QTimer::timeout, this, [this] {
        if (m_stopping && !m_inputClosed)
            closeEncoder();
    });
}

PcmRelay::~PcmRelay()
{
    kill();
}

void PcmRelay::setTimeSource(TimeSource source)
{
    m_time = source ? std::move(source) : TimeSource(&PcmRelay::steadyNow);
}

void PcmRelay::setEncoderLimitMs(int ms)
{
    m_encoderLimitMs = ms;
}

void PcmRelay::setBufferLimitBytes(qint64 bytes)
{
    m_bufferLimit = bytes;
}

void PcmRelay::setStopWaitMs(int ms)
{
    m_stopWaitMs = ms;
}

qint64 PcmRelay::now() const
{
    return m_time();
}

qint64 PcmRelay::steadyNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void PcmRelay::start(const QStringList &capture, const QStringList &encoder, const QString &captureLog,
                     const QString &encoderLog)
{
    kill();
    m_pending.clear();
    m_framesReceived = m_nextFrame = m_framesWritten = 0;
    m_haveOrigin = false;
    m_cuts.clear();
    m_baseOn = true;
    m_pauseFrame = m_stopFrame = -1;
    m_stopping = m_inputClosed = m_failed = m_reportedComplete = false;
    m_encoderLog = encoderLog;

    // The encoder first: the capture's first sound finds it reading.
    m_encoder = new ChildProcess(this);
    m_encoder->setStandardOutputFile(QProcess::nullDevice());
    m_encoder->setStandardErrorFile(encoderLog.isEmpty() ? QProcess::nullDevice() : encoderLog);
    connect(m_encoder, &QProcess::bytesWritten, this, &PcmRelay::onEncoderProgress);
    connect(m_encoder, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) {
                onEncoderFinished(code, status == QProcess::CrashExit);
            });
    connect(m_encoder, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onEncoderError();
    });
    ToolCommand::start(m_encoder, encoder);

    m_capture = new ChildProcess(this);
    // Over five seconds of sound in the pipe itself, on top of what the sound
    // server holds for the capture: a program held up as a whole (every
    // thread) for that long still loses nothing.
    m_capture->setOutputPipeBytes(CapturePipeBytes);
    m_capture->setStandardErrorFile(captureLog.isEmpty() ? QProcess::nullDevice() : captureLog,
                                    QIODevice::Append);
    connect(m_capture, &QProcess::readyReadStandardOutput, this, &PcmRelay::onCaptureOutput);
    connect(m_capture, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int code, QProcess::ExitStatus status) {
                onCaptureFinished(code, status == QProcess::CrashExit);
            });
    connect(m_capture, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onCaptureError();
    });
    ToolCommand::start(m_capture, capture);
}

void PcmRelay::kill()
{
    m_encoderLimit->stop();
    m_stopWait->stop();
    m_reportPoll->stop();
    ChildProcess::killAndRelease(m_capture);
    m_capture = nullptr;
    ChildProcess::killAndRelease(m_encoder);
    m_encoder = nullptr;
}

qint64 PcmRelay::frameAt(qint64 atMs) const
{
    if (!m_haveOrigin)
        return 0;
    return qMax<qint64>(0, qint64(std::llround((double(atMs) - m_originMs) * SampleRate / 1000.0)));
}

bool PcmRelay::onAt(qint64 frame) const
{
    bool on = m_baseOn;
    for (const Cut &cut : m_cuts) {
        if (cut.frame > frame)
            break;
        on = cut.on;
    }
    return on;
}

double PcmRelay::gainAt(qint64 frame) const
{
    if (!onAt(frame))
        return 0;
    double gain = 1;
    for (const Cut &cut : m_cuts) {
        if (cut.on && cut.frame <= frame && frame - cut.frame < FadeFrames)
            gain = qMin(gain, double(frame - cut.frame + 1) / (FadeFrames + 1));
        if (!cut.on && cut.frame > frame && cut.frame - frame <= FadeFrames)
            gain = qMin(gain, double(cut.frame - frame) / (FadeFrames + 1));
    }
    return gain;
}

void PcmRelay::addCut(qint64 atMs, bool on)
{
    const bool current = m_cuts.isEmpty() ? m_baseOn : m_cuts.constLast().on;
    if (current == on)
        return;
    // A request that comes after its frames were passed on (this thread was
    // held up for longer than the hold) is cut as early as can still fade:
    // a fade out needs its frames still here.
    const qint64 earliest = on ? m_nextFrame : m_nextFrame + FadeFrames;
    qint64 frame = qMax(frameAt(atMs), earliest);
    if (!m_cuts.isEmpty())
        frame = qMax(frame, m_cuts.constLast().frame);
    m_cuts.append({frame, on});
}

void PcmRelay::pauseAt(qint64 atMs)
{
    if (m_stopping || m_failed)
        return;
    addCut(atMs, false);
    if (m_cuts.isEmpty() || m_cuts.constLast().on)
        return;
    m_pauseFrame = m_cuts.constLast().frame;
    // Every frame before the cut is settled now.
    relay(qMax(m_framesReceived - qint64(HoldMs) * SampleRate / 1000, m_pauseFrame));
}

void PcmRelay::resumeAt(qint64 atMs)
{
    if (m_stopping || m_failed)
        return;
    addCut(atMs, true);
    m_pauseFrame = -1;
    emit resumed();
}

void PcmRelay::stopAt(qint64 atMs)
{
    if (m_stopping || m_failed)
        return;
    m_stopping = true;
    m_pauseFrame = -1;
    const bool capturing = m_capture && m_capture->state() != QProcess::NotRunning;
    m_stopFrame = capturing ? qMax(frameAt(atMs), m_nextFrame) : m_framesReceived;
    if (m_stopFrame <= m_framesReceived) {
        closeEncoder();
        return;
    }
    m_stopWait->start(m_stopWaitMs);
    relayBeforeStop();
}

void PcmRelay::relayBeforeStop()
{
    // What has come is passed on up to where the stop's fade may begin: the
    // encoder works on it while the last frames are waited for.
    relay(qMin(m_framesReceived, m_stopFrame) - FadeFrames);
}

void PcmRelay::onCaptureOutput()
{
    if (!m_capture)
        return;
    const QByteArray chunk = m_capture->readAllStandardOutput();
    if (chunk.isEmpty() || m_inputClosed)
        return;
    const bool first = m_framesReceived == 0 && m_pending.isEmpty();
    m_pending += chunk;
    m_framesReceived = m_nextFrame + m_pending.size() / FrameBytes;
    // The frames that have arrived were all taken before now.
    const double origin = double(m_time()) - double(m_framesReceived) * 1000.0 / SampleRate;
    if (!m_haveOrigin || origin < m_originMs) {
        m_originMs = origin;
        m_haveOrigin = true;
    }
    if (first)
        emit soundArrived();
    if (m_stopping) {
        if (m_framesReceived >= m_stopFrame)
            closeEncoder();
        else
            relayBeforeStop();
        return;
    }
    qint64 upTo = m_framesReceived - qint64(HoldMs) * SampleRate / 1000;
    if (m_pauseFrame >= 0)
        upTo = qMax(upTo, qMin(m_pauseFrame, m_framesReceived));
    relay(upTo);
}

void PcmRelay::relay(qint64 upTo)
{
    upTo = qMin(upTo, m_framesReceived);
    if (upTo > m_nextFrame && m_encoder && !m_inputClosed && !m_failed) {
        const qint64 count = upTo - m_nextFrame;
        QByteArray out;
        out.reserve(int(count * FrameBytes));
        const char *in = m_pending.constData();
        for (qint64 i = 0; i < count; ++i) {
            const double gain = gainAt(m_nextFrame + i);
            if (gain <= 0)
                continue;
            const char *frame = in + i * FrameBytes;
            if (gain >= 1) {
                out.append(frame, FrameBytes);
                continue;
            }
            for (int channel = 0; channel < Channels; ++channel) {
                const auto sample = qFromLittleEndian<qint16>(frame + 2 * channel);
                char scaled[2];
                qToLittleEndian<qint16>(qint16(std::lround(sample * gain)), scaled);
                out.append(scaled, 2);
            }
        }
        m_pending.remove(0, int(count * FrameBytes));
        m_nextFrame = upTo;
        // A cut whose fade lies behind the decided frames only tells the state from then on.
        while (!m_cuts.isEmpty() && m_cuts.constFirst().frame + FadeFrames < m_nextFrame)
            m_baseOn = m_cuts.takeFirst().on;
        if (!out.isEmpty()) {
            m_framesWritten += out.size() / FrameBytes;
            m_encoder->write(out);
            if (m_encoder->bytesToWrite() > m_bufferLimit) {
                fail(EncoderStalled);
                return;
            }
            if (!m_encoderLimit->isActive())
                m_encoderLimit->start(m_encoderLimitMs);
        }
    }
    if (m_pauseFrame >= 0 && m_nextFrame >= m_pauseFrame) {
        m_pauseFrame = -1;
        emit paused(m_framesWritten);
    }
}

void PcmRelay::closeEncoder()
{
    m_stopWait->stop();
    if (m_inputClosed)
        return;
    // The sound up to the stop goes on, fading out where it ends.
    const qint64 end = qMin(m_stopFrame, m_framesReceived);
    if (onAt(end))
        m_cuts.append({qMax(end, m_nextFrame), false});
    relay(end);
    m_inputClosed = true;
    m_pending.clear();
    // The capture's sound is no longer wanted (what comes is dropped), but
    // the capture is ended only once the encoder has: its end takes the
    // processor for as long as the encoder's, which the stop waits for.
    if (m_encoder) {
        m_encoder->closeWriteChannel();
        if (!m_encoderLog.isEmpty())
            m_reportPoll->start();
    }
}

void PcmRelay::checkEncoderReport()
{
    QFile log(m_encoderLog);
    if (!m_encoder || !log.open(QIODevice::ReadOnly)) {
        m_reportPoll->stop();
        return;
    }
    if (log.size() > ReportTailBytes)
        log.seek(log.size() - ReportTailBytes);
    const QByteArray tail = log.readAll();
    if (!tail.contains(CompleteMark))
        return;
    m_reportPoll->stop();
    for (const char *mark : WriteErrorMarks) {
        if (tail.contains(mark))
            return;
    }
    // The file is whole: the encoder's tidying up is not waited for. Its
    // end is (the file is closed with it).
    m_reportedComplete = true;
    m_encoder->kill();
}

void PcmRelay::onEncoderProgress()
{
    if (!m_encoder)
        return;
    if (m_encoder->bytesToWrite() == 0)
        m_encoderLimit->stop();
    else
        m_encoderLimit->start(m_encoderLimitMs);
}

void PcmRelay::onEncoderLimit()
{
    if (m_encoder && m_encoder->bytesToWrite() > 0)
        fail(EncoderStalled);
}

void PcmRelay::fail(EncoderFailure why)
{
    if (m_failed)
        return;
    m_failed = true;
    m_encoderLimit->stop();
    m_stopWait->stop();
    m_reportPoll->stop();
    ChildProcess::killAndRelease(m_capture);
    m_capture = nullptr;
    ChildProcess::killAndRelease(m_encoder);
    m_encoder = nullptr;
    emit encoderFailed(why);
}

void PcmRelay::onEncoderFinished(int exitCode, bool crashed)
{
    m_encoderLimit->stop();
    m_reportPoll->stop();
    if (m_inputClosed && !m_failed) {
        ChildProcess::killAndRelease(m_encoder);
        m_encoder = nullptr;
        ChildProcess::killAndRelease(m_capture);
        m_capture = nullptr;
        emit finished(m_reportedComplete || (exitCode == 0 && !crashed), m_framesWritten);
        return;
    }
    fail(EncoderEnded);
}

void PcmRelay::onEncoderError()
{
    fail(EncoderNotStarted);
}

void PcmRelay::onCaptureFinished(int exitCode, bool crashed)
{
    onCaptureOutput();
    if (m_failed)
        return;
    if (m_stopping) {
        // No more sound comes: the stop need not wait for it.
        closeEncoder();
        return;
    }
    // What was held back goes on: nothing more comes to cut.
    relay(m_framesReceived);
    emit captureEnded(true, exitCode, crashed);
}

void PcmRelay::onCaptureError()
{
    if (m_stopping || m_failed)
        return;
    emit captureEnded(false, -1, false);
}
