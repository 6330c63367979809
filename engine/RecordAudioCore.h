#pragma once

#include "AudioSource.h"
#include "CaptureOutputReader.h"
#include "SegmentJoiner.h"
#include "Wording.h"

#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ChildProcess;
class QTimer;
class ToolRun;

// The recording engine. Every capture, join and device listing runs the
// external tool "ffmpeg.exe" as a child process; the engine composes the
// command lines, ends captures with "q", and turns the segments of a
// recording into one MP3 file at stop. Everything it does is logged.
//
// Nothing here waits: every request returns at once, the child processes
// are driven by their signals and a timer holding the wait limit for each
// step, and the outcome comes by signal. A request that makes no sense in
// the present step (a pause while a capture ends) is ignored.
//
// A capture prints about ten lines a second. They go to a file of the
// engine's own, read a few times a second, never to a pipe: a pipe that
// nobody empties (the program busy, or stopped as a whole) would fill and
// hold the tool still, and the sound of that time would be lost.
class RecordAudioCore : public QObject
{
    Q_OBJECT

public:
    explicit RecordAudioCore(QObject *parent);
    ~RecordAudioCore() override;

    // Lists the devices, then captures segment 0: captureRunning() once the
    // tool says it captures, or captureFailed().
    void startRecord();
    // Ends the running capture: captureEnded().
    void pauseRecord();
    // Captures the next segment: captureRunning() or captureFailed().
    void resumeRecord();
    // Ends the capture (if one runs or starts) and finalises the recording
    // into outputPath: recordingFinished(). A recording whose capture failed
    // is finished the same way: the segments that hold audio make the file,
    // the others are left out.
    void stopRecord(QString outputPath);
    // Kills whatever runs, at once (the program ends).
    void killProcess();
    // Lists the DirectShow devices in the background to find the microphone:
    // devicesListed().
    void findAudioDevices();

    // Whether a step is under way: a listing before a capture, a capture
    // starting or ending, or the finalisation.
    bool isBusy() const;
    // Whether a capture runs and has said so.
    bool isCaptureRunning() const;

    // The capture command without its output file, as startRecord starts it
    // for the given source, microphone name (as listed, surrounding quotes
    // included) and bit rate: the program, then its arguments. A device is one
    // argument "audio=NAME" with the name exactly as listed.
    static QStringList composeCaptureArguments(int audioSource, const QString &micDeviceName, int bitRate);
    // The sources a capture of audioSource with the given microphone measures,
    // in the order of their measuring filters in the command: one, both
    // (system sound first) when mixed, none when the command has no input.
    static QList<int> meteredSources(int audioSource, const QString &micDeviceName);
    // The same command as one line for the log, device names between quotes.
    static QString composeCaptureCommand(int audioSource, const QString &micDeviceName, int bitRate);

    // Reads a DirectShow device listing: the first audio device after the
    // header becomes the microphone unless it is the system-sound device or
    // lacks a nearby "Alternative name". The name is everything from the first
    // to the last quote of its line, quotes inside included. Returns -1 for an
    // empty listing, else 0; micDeviceName is only ever overwritten, never cleared.
    static int pickMicrophone(const QString &listing, QString &micDeviceName);

    // Folder for the segments, "0.mp3", "1.mp3", …; ends with a separator.
    // It belongs to the one recording: a file there of the same name is
    // this recording's own and is written over.
    QString segmentDir;
    int bitRate = 128;
    int audioSource = SystemSound;

    // The microphone's device name as listed, surrounding double quotes included.
    const QString &micDeviceName() const;
    // Full paths of the current recording's segments, in recording order.
    const QStringList &segmentFiles() const;
    // The measured sources of the current (or last) recording, as
    // meteredSources() gave them at its start.
    const QList<int> &capturedSources() const { return m_meteredSources; }
    // Number of the segment being recorded (raised by every pause).
    int segmentIndex() const;
    // Whether a capture process is running.
    bool isCapturing() const;
    // Whether any segment of the current recording holds audio so far.
    bool hasRecordedAudio() const;
    // Whether a capture of the current (or last) recording did not end when
    // asked and had to be killed at the wait limit.
    bool captureStoppedAnswering() const;

    // Full path of the final file written by the last stopRecord, which is the
    // requested output path unless a file of that name already existed. Empty
    // when the last stop produced no final file.
    const QString &writtenPath() const;
    // How the last stopRecord ended, and why when it wrote no file.
    SegmentJoiner::Outcome lastOutcome() const;
    QString lastFailureReason() const;

    // The limit of every step of the tool (listing, a capture's start and
    // end, the join). Tests shorten it.
    void setWaitLimitMs(int ms);

signals:
    // A capture could not start, or ended by itself without being asked to
    // (tool missing, device absent, disk full). The reason is a short
    // sentence a user can act on; the tool's own line is in the log.
    void captureFailed(const QString &reason);
    // The tool reports that it captures (a start or a resume).
    void captureRunning();
    // A capture ended at a pause.
    void captureEnded();
    // stopRecord is done: see lastOutcome(), writtenPath(), lastFailureReason().
    void recordingFinished();
    void devicesListed();
    // The tool measured 100 ms more of one source of the running capture:
    // its momentary loudness in LUFS (-120.7 for silence). About ten times a
    // second for each of meteredSources().
    void levelMeasured(int audioSource, double loudness);

private:
    enum class Phase { Idle, Listing, Starting, Capturing, Ending, Finalising };

    void beginFirstSegment();
    void onListingEnded(bool answered);
    void onProcessOutput();
    // Reads the output of a capture that has ended, the unfinished last piece too.
    void flushProcessOutput();
    void onCaptureStarted();
    void onCaptureLimit();
    void askCaptureToEnd();
    // A capture asked to end has ended (inTime: before its limit).
    void onCaptureEnded(bool inTime);
    void onJoinerFinished(SegmentJoiner::Outcome outcome);

    // Begins capturing baseCommand into segmentPath.
    void startSegment(const QString &segmentPath, const QString &logPrefix);
    // Ends the running capture: "q" and a polite terminate; a process still
    // running at the limit is killed so the next run can use the same
    // process object.
    void endCapture();

    // A new process object for the next capture, its output going to the
    // output file when there is one; the one before is let go.
    void prepareCaptureProcess();
    // Lets go of the capture's process, killing it if it still runs.
    void releaseCaptureProcess();
    void onCaptureError(QProcess::ProcessError error);
    void onCaptureFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void reportCaptureFailure(const Wording &reason);

    QString m_micDeviceName;
    // Why the last listing found no device at all, when it said so.
    Wording m_listingFailure;
    int m_segmentIndex = 0;
    ChildProcess *m_captureProcess = nullptr;
    ToolRun *m_listing;
    QTimer *m_captureLimit;
    Phase m_phase = Phase::Idle;
    // A stop was asked for: the end of the capture goes on into the
    // finalisation into m_outputPath.
    bool m_stopPending = false;
    QString m_outputPath;
    QString m_baseCommand;
    QStringList m_baseArguments; // the program and the arguments of m_baseCommand
    QStringList m_segmentFiles;
    int m_waitLimitMs = 30000;
    SegmentJoiner m_joiner;
    SegmentJoiner::Outcome m_lastOutcome = SegmentJoiner::NotRun;
    QString m_writtenPath;

    // True while a capture started by the engine should be running: its end
    // without the engine asking for it is a failure.
    bool m_captureExpected = false;
    bool m_captureStoppedAnswering = false;
    // The end of what the running capture printed, kept for the failure reason.
    QString m_captureOutputTail;
    CaptureOutputReader m_outputReader;
    // Where the running capture prints, and the reading end of it; without
    // a folder for it the output comes through a pipe.
    QTemporaryDir m_outputDir;
    QFile m_outputFile;
    QTimer *m_outputPoll;
    // The sources of the running capture's measuring filters, in filter order.
    QList<int> m_meteredSources;
};
