#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class ChildProcess;
class QTimer;

// Carries a recording's sound from the capture to the encoder: the capture
// tool writes raw PCM (signed 16 bit, 48 kHz, stereo) to its standard output,
// the encoder reads it on its standard input and writes the MP3. Both run for
// the whole recording; a pause is made here, by not passing the sound on.
//
// Cuts are placed on sample counts, never on the time the bytes arrive: the
// time a request names is turned into a frame number through the earliest
// moment the capture can have started (every chunk that arrives bounds it),
// so a capture that stalls and then delivers a burst is still cut where the
// request was made. The last HoldMs of sound are held back before they go
// on, so that a cut made a moment in the past still finds its frames; each
// cut fades out and in over FadeFrames.
//
// Meant to live in a thread of its own with its own event loop: nothing
// here waits, and the window's thread never lies on the path of the sound.
// Requests are slots (call them queued from another thread); outcomes come
// by signal.
class PcmRelay : public QObject
{
    Q_OBJECT

public:
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;
    static constexpr int FrameBytes = 2 * Channels;
    // At most 5 ms of fade at each side of a cut.
    static constexpr int FadeFrames = SampleRate / 200;
    // Long enough for a request to reach this thread on a busy machine.
    static constexpr int HoldMs = 500;
    // How long a stop waits for the frames up to its moment (the capture's
    // latency: with the capture's 10 ms buffer its sound comes every 10 to
    // 20 ms); what has not come by then is left out.
    static constexpr int StopWaitMs = 30;
    // The pipe from the capture asked for (the most a user may have on Linux).
    static constexpr int CapturePipeBytes = 1 << 20;

    // Why the encoder is gone before its input was closed.
    enum EncoderFailure { EncoderStalled, EncoderEnded, EncoderNotStarted };
    Q_ENUM(EncoderFailure)

    // Milliseconds on a steady count; only differences matter.
    using TimeSource = std::function<qint64()>;

    explicit PcmRelay(QObject *parent = nullptr);
    ~PcmRelay() override;

    // The count that requests and arrivals are measured on; the default is
    // the system's steady clock. Set before start.
    void setTimeSource(TimeSource source);
    // How long the encoder may take no input before the recording is given up.
    void setEncoderLimitMs(int ms);
    // The most bytes held for an encoder that is behind; beyond them the
    // recording is given up as with a stalled encoder.
    void setBufferLimitBytes(qint64 bytes);
    // How long a stop waits for the frames up to its moment (StopWaitMs
    // unless set).
    void setStopWaitMs(int ms);

    // The time now on the relay's count: what a request passes as its moment.
    qint64 now() const;
    // The system's steady clock, in ms.
    static qint64 steadyNow();

    // Frames passed to the encoder so far (read in the relay's thread, or
    // from the signals).
    qint64 framesWritten() const { return m_framesWritten; }
    // Bytes of sound received from the capture so far.
    qint64 bytesReceived() const { return m_nextFrame * FrameBytes + m_pending.size(); }

public slots:
    // Starts both tools (program, then arguments). The capture's diagnostic
    // output goes to captureLog, the encoder's to encoderLog (files; a
    // stopped program never holds a tool still through them).
    void start(const QStringList &capture, const QStringList &encoder, const QString &captureLog,
               const QString &encoderLog);
    // Stops passing sound on at the frame of the moment atMs: paused().
    void pauseAt(qint64 atMs);
    // Passes sound on again from the frame of the moment atMs: resumed().
    void resumeAt(qint64 atMs);
    // Passes on what came before atMs, ends the capture and closes the
    // encoder's input: finished() once the encoder has written its file.
    void stopAt(qint64 atMs);
    // Kills both tools at once, without a report.
    void kill();

signals:
    // The capture's first sound has arrived.
    void soundArrived();
    // The cut of a pause is placed; framesWritten: all frames passed on.
    void paused(qint64 framesWritten);
    void resumed();
    // The capture ended without being asked to (code, crashed) or could not
    // start (started false).
    void captureEnded(bool started, int exitCode, bool crashed);
    // The encoder ended without being asked to, could not start, or took no
    // input for its limit (it is then killed); the capture is ended too.
    void encoderFailed(PcmRelay::EncoderFailure why);
    // A stop is done: the encoder ended after its input was closed
    // (complete: with status 0, or it had reported its file complete and was
    // ended then); framesWritten: all frames passed on.
    void finished(bool complete, qint64 framesWritten);

private:
    struct Cut
    {
        qint64 frame;
        bool on;
    };

    void onCaptureOutput();
    void onCaptureFinished(int exitCode, bool crashed);
    void onCaptureError();
    void onEncoderProgress();
    void onEncoderFinished(int exitCode, bool crashed);
    void onEncoderError();
    void onEncoderLimit();
    // After its input was closed: whether the encoder's output reports its
    // file complete; the encoder is then ended.
    void checkEncoderReport();
    // The frame that was being captured at atMs.
    qint64 frameAt(qint64 atMs) const;
    // Adds a cut at the frame of atMs, never before the frames already passed on.
    void addCut(qint64 atMs, bool on);
    // Passes on the frames before upTo that the cuts let through.
    void relay(qint64 upTo);
    // While a stop waits: passes on what has come, short of the stop's fade.
    void relayBeforeStop();
    // The gain of one frame: 0 dropped, 1 whole, between: fading.
    double gainAt(qint64 frame) const;
    bool onAt(qint64 frame) const;
    void closeEncoder();
    void fail(EncoderFailure why);

    TimeSource m_time;
    ChildProcess *m_capture = nullptr;
    ChildProcess *m_encoder = nullptr;
    QTimer *m_encoderLimit;
    QTimer *m_stopWait;
    // Reads the encoder's report while it finishes its file.
    QTimer *m_reportPoll;
    QString m_encoderLog;
    // The encoder reported its file complete (and was ended for it).
    bool m_reportedComplete = false;
    int m_encoderLimitMs = 30000;
    int m_stopWaitMs = StopWaitMs;
    qint64 m_bufferLimit = 32 * 1024 * 1024;

    // Bytes received and not yet decided on (whole frames and a partial one).
    QByteArray m_pending;
    qint64 m_framesReceived = 0;
    // The next frame to decide on: everything before it was passed on or dropped.
    qint64 m_nextFrame = 0;
    qint64 m_framesWritten = 0;
    // The earliest moment the capture's frame 0 can have been taken.
    double m_originMs = 0;
    bool m_haveOrigin = false;
    QVector<Cut> m_cuts;
    // Whether sound passes before the first of m_cuts.
    bool m_baseOn = true;
    // A pause whose cut is not yet passed: its frame, reported once reached.
    qint64 m_pauseFrame = -1;
    qint64 m_stopFrame = -1;
    bool m_stopping = false;
    bool m_inputClosed = false;
    bool m_failed = false;
};
