#pragma once

#include "AudioSource.h"
#include "CaptureOutputReader.h"
#include "PcmRelay.h"
#include "SegmentJoiner.h"
#include "Wording.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QThread;
class QTimer;
class ToolRun;

// The recording engine. Every capture, encoding, join and device listing
// runs the external tool "ffmpeg.exe" as a child process; the engine
// composes the command lines and logs everything it does.
//
// A recording runs two tools from its start to its stop: the capture, which
// writes raw PCM to its standard output, and the encoder, which reads it and
// writes the MP3 into the recording's folder as it goes. A PcmRelay between
// them makes the pauses (the capture, and the microphone, stay open) and
// ends the encoder's input at the stop; the file is then complete and is
// moved to its final name. The relay and both tools belong to a thread of
// the engine's own, so the sound never waits for the thread that owns the
// engine.
//
// Nothing here waits: every request returns at once, the outcome comes by
// signal. A request that makes no sense in the present step (a resume while
// recording) is ignored.
//
// A capture prints about ten lines a second (progress and the loudness of
// each source). They go to a file of the engine's own, read a few times a
// second, never to a pipe: a pipe that nobody empties (the program busy, or
// stopped as a whole) would fill and hold the tool still.
class RecordAudioCore : public QObject
{
    Q_OBJECT

public:
    explicit RecordAudioCore(QObject *parent);
    ~RecordAudioCore() override;

    // Lists the devices, then starts the capture of audioSource and the
    // encoder at bitRate kbit/s writing into folder (which ends with a
    // separator and belongs to this one recording: a file there of the
    // recording's name is written over): captureRunning() once sound comes,
    // or captureFailed().
    void startRecord(const QString &folder, int bitRate, int audioSource);
    // Stops passing sound to the file: captureEnded() once the cut is made.
    void pauseRecord();
    // Passes sound to the file again: captureRunning().
    void resumeRecord();
    // Ends the recording and moves its file to outputPath:
    // recordingFinished(). A recording whose capture failed is finished the
    // same way, with what the file holds.
    void stopRecord(QString outputPath);
    // Kills whatever runs, at once (the program ends); the file stays as it is.
    void killProcess();
    // Lists the DirectShow devices in the background to find the microphone:
    // devicesListed().
    void findAudioDevices();
    // The devices the next starts record from, by their listed names (without
    // quotes); an empty name means the system's default. A chosen device the
    // listing at the start does not name is replaced by the default, and
    // chosenDeviceMissing() says so.
    void setChosenDevices(const QString &microphone, const QString &output);
    // Every audio device the last listing named, in its order, without quotes.
    const QStringList &audioDevices() const { return m_audioDevices; }
    // Whether the last listing named its audio devices (none may be there):
    // false when the tool could not list them.
    bool hasDeviceList() const { return m_hasDeviceList; }

    // Whether a step is under way: a listing before a capture, a capture
    // starting, a pause being cut, or the finishing.
    bool isBusy() const;
    // Whether sound goes into the file and the capture has said so.
    bool isCaptureRunning() const;

    // The capture command for the given source and microphone name (as
    // listed, surrounding quotes included): the program, then its arguments.
    // It writes PCM (PcmRelay's format) to its standard output. A device is
    // one argument "audio=NAME" with the name exactly as listed.
    // output: the device of the system sound, by its listed name; empty for
    // the default, "virtual-audio-capturer".
    static QStringList composeCaptureArguments(int audioSource, const QString &micDeviceName,
                                               const QString &output = QString());
    // The encoder command: PCM on its standard input to an MP3 at bitRate
    // kbit/s in outputPath, each packet written as soon as it is made.
    static QStringList composeEncoderArguments(int bitRate, const QString &outputPath);
    // The sources a capture of audioSource with the given microphone measures,
    // in the order of their measuring filters in the command: one, both
    // (system sound first) when mixed, none when the command has no input.
    static QList<int> meteredSources(int audioSource, const QString &micDeviceName);
    // The capture command as one line for the log, device names between quotes.
    static QString composeCaptureCommand(int audioSource, const QString &micDeviceName,
                                         const QString &output = QString());
    // The encoder command as one line for the log, the path between quotes.
    static QString composeEncoderCommand(int bitRate, const QString &outputPath);

    // Reads a DirectShow device listing: the first audio device after the
    // header becomes the microphone unless it is the system-sound device or
    // lacks a nearby "Alternative name". The name is everything from the first
    // to the last quote of its line, quotes inside included. Returns -1 for an
    // empty listing, else 0; micDeviceName is only ever overwritten, never cleared.
    static int pickMicrophone(const QString &listing, QString &micDeviceName);
    // Every audio device of a DirectShow listing, in its order: each quoted
    // name after the header that an "Alternative name" line follows, without
    // its surrounding quotes (quotes inside stay). Empty without the header.
    static QStringList parseAudioDevices(const QString &listing);
    // The device of the system sound when none is chosen.
    static const char *const SystemSoundDevice;

    // The name of a recording's file inside its folder while it records.
    static const char *const RecordingFileName;

    // The bit rate and source the current (or last) recording was started with.
    int bitRate() const { return m_bitRate; }
    int audioSource() const { return m_audioSource; }
    // The microphone's device name as listed, surrounding double quotes included.
    const QString &micDeviceName() const;
    // Full paths of the current recording's files in its folder: the one
    // the encoder writes (none before a start, or after a file was written).
    const QStringList &segmentFiles() const;
    // The measured sources of the current (or last) recording, as
    // meteredSources() gave them at its start.
    const QList<int> &capturedSources() const { return m_meteredSources; }
    // Whether sound is being passed into the file (not paused, not ended).
    bool isCapturing() const;
    // The audio passed into the file so far, as of the last pause or stop.
    qint64 recordedMs() const;
    // Whether a tool of the current (or last) recording stopped answering and
    // had to be killed at the wait limit.
    bool captureStoppedAnswering() const;

    // Full path of the final file written by the last stopRecord, which is the
    // requested output path unless a file of that name already existed. Empty
    // when the last stop produced no final file.
    const QString &writtenPath() const;
    // How the last stopRecord ended, and why when it wrote no file.
    SegmentJoiner::Outcome lastOutcome() const;
    QString lastFailureReason() const;

    // The limit of every step of the tool (listing, a capture's start, an
    // encoder that takes no input, the finishing). Tests shorten it.
    void setWaitLimitMs(int ms);
    // The steady count the relay places cuts on; tests inject their own.
    // Set before a start.
    void setTimeSource(const PcmRelay::TimeSource &source);

signals:
    // A capture could not start, or a tool ended by itself without being
    // asked to (tool missing, device absent, disk full). The reason is a short
    // sentence a user can act on; the tool's own line is in the log.
    void captureFailed(const QString &reason);
    // The tools of a start have been launched (the listing is done); the
    // recording's file is named in segmentFiles().
    void captureStarting();
    // Sound goes into the file (a start or a resume).
    void captureRunning();
    // A pause has been cut.
    void captureEnded();
    // stopRecord is done: see lastOutcome(), writtenPath(), lastFailureReason().
    void recordingFinished();
    void devicesListed();
    // A chosen device was not listed at a start: the default records instead.
    void chosenDeviceMissing(const QString &name);
    // The tool measured 100 ms more of one source of the running capture:
    // its momentary loudness in LUFS (-120.7 for silence). About ten times a
    // second for each of meteredSources().
    void levelMeasured(int audioSource, double loudness);

private:
    enum class Phase { Idle, Listing, Starting, Capturing, Pausing, Paused, Failed, Stopping, Finalising };

    void beginCapture();
    void onListingEnded(bool answered);
    void onProcessOutput();
    // Reads what the capture printed up to its end, the unfinished last piece too.
    void flushProcessOutput();
    void onStartLimit();
    void onSoundArrived();
    void onPaused(qint64 frames);
    void onResumed();
    void onRelayCaptureEnded(bool started, int exitCode, bool crashed);
    void onEncoderFailed(PcmRelay::EncoderFailure why);
    void onStopLimit();
    void onRelayFinished(bool complete, qint64 frames);
    void finalise();
    void onJoinerFinished(SegmentJoiner::Outcome outcome);
    // Asks the relay (in its own thread) to run one of its slots.
    template <typename Call> void toRelay(Call call);
    void reportCaptureFailure(const Wording &reason);

    QString m_micDeviceName;
    QStringList m_audioDevices;
    bool m_hasDeviceList = false;
    QString m_chosenMicrophone;
    QString m_chosenOutput;
    // Why the last listing found no device at all, when it said so.
    Wording m_listingFailure;
    QString m_folder;
    int m_bitRate = 128;
    int m_audioSource = SystemSound;
    ToolRun *m_listing;
    QTimer *m_startLimit;
    QTimer *m_stopLimit;
    // Both tools are gone (killed, or the encoder failed): a stop has
    // nothing to wait for.
    bool m_toolsGone = false;
    Phase m_phase = Phase::Idle;
    QString m_outputPath;
    QStringList m_segmentFiles;
    int m_waitLimitMs = 30000;
    SegmentJoiner m_joiner;
    SegmentJoiner::Outcome m_lastOutcome = SegmentJoiner::NotRun;
    QString m_writtenPath;
    qint64 m_recordedFrames = 0;
    bool m_captureStoppedAnswering = false;

    QThread *m_thread;
    PcmRelay *m_relay;
    PcmRelay::TimeSource m_time;
    // The end of what the capture printed, kept for the failure reason.
    QString m_captureOutputTail;
    CaptureOutputReader m_outputReader;
    // Where the capture and the encoder print, and the reading end of the capture's.
    QTemporaryDir m_outputDir;
    QFile m_outputFile;
    // Captures started so far: each prints to a file of its own.
    int m_captureRuns = 0;
    QTimer *m_outputPoll;
    // The sources of the running capture's measuring filters, in filter order.
    QList<int> m_meteredSources;
};
