#pragma once

#include "RecordState.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;
class RecordAudioCore;
class RecordingFolder;
class RecordingCatalogue;

// The one owner of a recording: it drives the engine, keeps the state and
// the elapsed time, names the final file and enters it in the catalogue.
// Windows and the scheduler only send requests and draw what the signals
// report; nothing here knows a window.
//
// No request is half-handled. A pause or resume asked for while a capture
// starts or ends is carried out once that step is done (the state shows the
// request at once; a second toggle takes it back); a request that makes no
// sense is ignored (a resume while recording). A stop asked for while a
// capture starts is carried out as soon as the tool runs (or fails), so a
// press always ends as a complete recording or as "nothing recorded".
//
// The elapsed time is the audio passed into the file up to the last pause
// (counted in samples by the engine) and, while sound goes in, the clock's
// steady count from the moment it does; paused time is left out. The length at the end is the audio of the
// written file.
//
// The levels come from the tool's own measurement, 100 ms of audio at a time
// for each recorded source. A source whose loudness stays below -60 LUFS for
// ten seconds of measured audio (paused time does not count) is said to be
// silent, once, in the log and by silenceChanged; the recording goes on, and
// the first measurement with sound takes it back.
class RecordingSession : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        Saved,           // the file is at the path and entered
        Interrupted,     // the capture ended by itself or had to be killed; what
                         // was recorded is saved (path) when it held audio
        NothingRecorded, // no audio came in before the stop
        SaveFailed,      // the segments could not be made one file; they stay
        NotStarted,      // the capture could not start at all
    };
    Q_ENUM(Outcome)

    // catalogue: where finished recordings are entered; not owned.
    explicit RecordingSession(RecordingCatalogue *catalogue, QObject *parent = nullptr);
    ~RecordingSession() override;

    RecordState state() const { return m_state; }
    // Whether a start, an end of a capture or the saving is under way.
    bool isBusy() const;
    qint64 elapsedMs() const;
    RecordAudioCore *engine() const { return m_engine; }

    // The sources being measured: one, or both (system sound first) when
    // mixed; empty before the first capture of a recording runs.
    QList<int> meteredSources() const;
    // One short line for the user while a source is silent, else empty. When
    // mixed it names the silent source (unless both are).
    QString silenceWarning() const;

    // Loudness at or below which a measurement counts as silence (LUFS), and
    // how much measured silence makes a source silent unless set otherwise.
    static constexpr double SilenceLoudness = -60;
    static constexpr qint64 SilenceMs = 10000;
    // How much measured silence (ms) makes a source silent; the log says it
    // in whole seconds.
    void setSilenceLimit(qint64 ms) { m_silenceLimitMs = ms; }

    // "hh:mm:ss" of whole seconds; hours go on past a day.
    static QString elapsedText(qint64 ms);

    // Whether the disk of saveFolder has room for seconds of audio at
    // bitRate kbit/s; a folder whose free space cannot be read has room.
    static bool hasRoomFor(const QString &saveFolder, int bitRate, int seconds = 600);

    // Why nothing can be recorded in saveFolder, which ends with a separator:
    // it is a file, it does not exist, or it cannot be written.
    static QString saveFolderProblem(const QString &saveFolder);

    // Where the recording folder name went when its save folder (without
    // separator) was renamed in place; empty when it is not beside it.
    static QString movedRecordingFolder(const QString &saveFolder, const QString &name);

    // The folder of the running recording's segments (ending with a
    // separator); empty when none runs.
    QString segmentFolder() const;

    // The limit of each step of the tool; tests shorten it.
    void setWaitLimitMs(int ms);

public slots:
    // Starts a recording of audioSource at bitRate kbit/s into saveFolder
    // (which ends with a separator); the file is named after the clock's
    // time of the request, "hh_mm_ss.mp3". The segments go to a hidden folder
    // of the recording's own inside saveFolder (see RecordingFolder), which
    // is gone once the file is written.
    // microphone and output name the devices by their listed names; empty
    // for the system's default.
    void start(int audioSource, int bitRate, const QString &saveFolder, const QString &microphone = QString(),
               const QString &output = QString());
    void pause();
    void resume();
    // Finishes the recording, running or paused.
    void stop();
    // Ends whatever runs at once, keeping the segments (the program is killed).
    void abandon();

signals:
    void stateChanged(RecordState state);
    void busyChanged(bool busy);
    // The elapsed time, at every whole second and at every change of state.
    void elapsedChanged(qint64 ms);
    // The saving takes longer than half a second (true), and is done (false).
    void savingChanged(bool saving);
    // A new measurement of a recorded source (an AudioSource): its momentary
    // loudness in LUFS, about ten times a second while a capture runs.
    void levelChanged(int source, double loudness);
    // A source has been silent for SilenceMs (true), or sound came in again,
    // or the recording ended (false).
    void silenceChanged(int source, bool silent);
    // The recording is over, once per start, after the state is Idle again
    // (an abandoned recording sends nothing).
    // path: the final file, empty when nothing was saved (see Outcome);
    // reason: a sentence for the user, empty when saved normally;
    // lengthMs: the audio the written file holds (the counted time, paused
    // time left out, when no file was written).
    void finished(RecordingSession::Outcome outcome, const QString &path, const QString &reason,
                  qint64 lengthMs);

private:
    void setState(RecordState state);
    void setBusy(bool busy);
    // The engine's steps behind a pause and a resume.
    void endCapture();
    void startCapture();
    void beginRun();
    void endRun();
    void onCaptureStarting();
    void onCaptureRunning();
    void onCaptureEnded();
    void onCaptureFailed(const QString &reason);
    void onRecordingFinished();
    void requestStop();
    void tick();
    void onLevelMeasured(int source, double loudness);
    // Forgets the silence of the last recording, taking back its warning.
    void resetSilence();
    // " : microphone" when mixed, for the log.
    QString sourceSuffix(int source) const;

    RecordAudioCore *m_engine;
    RecordingCatalogue *m_catalogue;
    RecordingFolder *m_folder;
    QTimer *m_ticker;
    QTimer *m_savingNotice;
    RecordState m_state = Idle;
    bool m_busy = false;
    bool m_saving = false;
    bool m_stopAfterStart = false;
    bool m_stopping = false;
    // A capture was asked to start and has not said that it runs.
    bool m_starting = false;
    // Toggles asked for while a capture started or ended, carried out after.
    bool m_pendingPause = false;
    bool m_pendingResume = false;
    // Why the capture ended by itself, when it did.
    QString m_failure;
    QString m_outputPath;
    // The clock's time of the start request: the recording's date.
    QDateTime m_started;
    qint64 m_finishedRunsMs = 0;
    qint64 m_runStartMs = -1; // steady count at the running capture's start; -1: none runs
    qint64 m_lastShownSecond = -1;
    // Per source: silence measured in a row, and whether it was said.
    qint64 m_silentMs[3] = {0, 0, 0};
    qint64 m_silenceLimitMs = SilenceMs;
    bool m_silent[3] = {false, false, false};
};
