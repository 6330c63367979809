#pragma once

#include "RecordState.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class AppSettings;
class DesktopNotifier;
class AudioDeviceChoice;
class InterruptedRecordings;
class QTimer;
class RecordingCatalogue;
class RecordingSession;
class SleepInhibitor;
class TaskScheduler;
class TaskStore;

// The recorder itself, without a window: it owns the recording session, the
// catalogue of finished recordings (with the retries of a catalogue file that
// cannot be written and the move of one left beside a read-only program), the
// scheduler and the timer of its passes, the user's kept choices and the save
// folder, the recovery of interrupted recordings, and the order in which all
// of it ends.
//
// The scheduled tasks are kept in the user's data folder (TaskStore) at every
// change and come back at the next start.
//
// Windows send the user's requests here and draw what the parts report; they
// read the session, the scheduler and the catalogue but change them only
// through this class.
//
// Sleep is held off while a recording runs, is paused or is being saved, and
// from SleepLeadSecs before a scheduled start until that task is over; where
// no login manager answers, the log says so once per hold and the recording
// goes on.
//
// The desktop's notifications say what happens while the windows may be
// hidden: a scheduled recording's start and end, a recording that ended by
// itself (with the same title and reason the window shows), and recordings
// recovered at the start.
//
// What the user must be told (a kept folder that is gone, an unreadable
// catalogue) is said by notice() from the event loop, once whoever shows it is
// connected; the recovery starts from the event loop too.
class Recorder : public QObject
{
    Q_OBJECT

public:
    explicit Recorder(QObject *parent = nullptr);
    ~Recorder() override;

    const RecordingSession *session() const { return m_session; }
    const TaskScheduler *scheduler() const { return m_scheduler; }
    // The list window shows and changes the entries (a delete).
    RecordingCatalogue *catalogue() const { return m_catalogue.get(); }
    const AppSettings &settings() const { return *m_settings; }
    // The devices that can be recorded from and the user's choice among
    // them; the list follows devices that come and go while nothing records.
    const AudioDeviceChoice *devices() const { return m_devices; }
    // Null until the recovery has started.
    const InterruptedRecordings *recovery() const { return m_recovery; }
    const SleepInhibitor *sleepInhibitor() const { return m_sleep; }
    DesktopNotifier *notifier() const { return m_notifier; }

    // How long before a scheduled start sleep is held off.
    static constexpr int SleepLeadSecs = 120;

    // The title the user is shown for a RecordingSession::Outcome; empty for
    // a recording saved as asked.
    static QString outcomeTitle(int outcome);

    RecordState state() const;

    // The folder recordings are saved into: the path in native separators
    // with one separator appended.
    QString saveFolder() const { return m_saveFolder; }
    // For this run only.
    void setSaveFolder(const QString &folder);
    // The user's choice: also kept for the next starts.
    void chooseSaveFolder(const QString &folder);
    // Writes the folder in the platform's own notation (a folder being
    // opened); the same string goes on being every recording's prefix.
    void useNativeSaveFolder();
    // The save folder may have been removed since it was chosen; recording
    // into it would fail.
    void ensureSaveFolder();
    // Whether the save folder's disk holds ten minutes at bitRate kbit/s.
    bool hasRoomFor(int bitRate);

    // The quality the user has selected, in kbit/s: scheduled recordings
    // use it too.
    int bitRate() const { return m_bitRate; }
    void setBitRate(int bitRate);

    // The user's own choices, kept for the next starts.
    void rememberSource(int source);
    void rememberQuality(int quality);
    void rememberFloatingWindow(bool shown);
    void rememberSystemWideKeys(bool on);
    // "" to follow the system, "zh" or "en"; used from the next start on.
    void rememberLanguage(const QString &language);
    void rememberAutostart(bool on);
    void rememberKeepInTray(bool on);
    // The user's choice of device, by its listed name (empty: the default);
    // kept for the next starts.
    void chooseMicrophone(const QString &name);
    void chooseOutput(const QString &name);
    // How often the devices are listed again while nothing records.
    static constexpr int DeviceListingMs = 3000;

    // Recording requests; those that make no sense in the session's state
    // are ignored by the session. A start records from the chosen devices.
    void start(int audioSource);
    void pause();
    void resume();
    void stop();

    // Scheduled tasks; index is the identity the task dialog gives a task,
    // repeat a TaskRepeat. A new task records from the devices chosen now; a
    // changed one keeps its own.
    bool scheduleTask(int index, const QDateTime &start, const QDateTime &end, int audioSource,
                      int repeat = 0, const QString &name = QString());
    // A task entered outside the dialog: it gets an identity below every
    // row index (and below those of the tasks kept from earlier runs).
    bool scheduleOwnTask(const QDateTime &start, const QDateTime &end, int audioSource);
    bool changeTask(int index, const QDateTime &start, const QDateTime &end, int audioSource, int repeat = 0,
                    const QString &name = QString());
    void cancelTask(int index);
    // One scheduling pass; the core's timer runs one every second.
    void schedulerPass();
    bool hasFutureStart() const;

    // When the catalogue file lacks a change: what to tell the user (once,
    // empty afterwards), and the retries started.
    QString catalogueSaveProblem();

    // The shutdown order. A recording under way is finished first, as at a
    // stop, so that it is kept under its final name and entered: quit()
    // returns false and readyToQuit() follows once it is saved. Otherwise a
    // recovery still joining is ended (its partial output removed; the next
    // start finishes that recording again), the session lets go of whatever
    // runs, the catalogue is written a last time, and quit() returns true.
    bool quit();
    // quit() was asked during a recording which is still being finished.
    bool isFinishingBeforeQuit() const { return m_quitAfterRecording; }
    // quit() has ended everything; nothing more is reported.
    bool hasShutDown() const { return m_shutDown; }

public slots:
    // Finishes the recordings an earlier run left unfinished, in the
    // background; recoveryFinished() reports the end.
    void recoverInterruptedRecordings();

signals:
    void saveFolderChanged(const QString &folder);
    // Something the user must be told.
    void notice(const QString &title, const QString &text);
    // A recording is over (a RecordingSession::Outcome); listProblem says
    // when the catalogue could not be written. Not sent for the recording
    // finished before a quit.
    void recordingFinished(int outcome, const QString &path, const QString &reason,
                           const QString &listProblem);
    // The recovery has ended and found something to tell (recovery()).
    void recoveryFinished();
    // The recording that held up a quit is saved: quit() may be called again.
    void readyToQuit();

private:
    void restoreSaveFolder();
    void loadCatalogue();
    QString defaultSaveFolder();
    void onSessionFinished(int outcome, const QString &path, const QString &reason);
    void saveUnsavedCatalogue();
    void restoreTasks();
    void saveTasks();
    // Holds sleep off, or lets it come, as the session and the tasks need.
    void updateSleepHold();
    bool taskNeedsWakefulness() const;
    void onTaskStateChanged(int index, int state);
    void notifyFinished(int outcome, const QString &path, const QString &reason);
    void setUpDevices();
    void relistDevices();
    void onDevicesListed();
    void onDeviceGone(const QString &name);

    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<RecordingCatalogue> m_catalogue;
    QTimer *m_catalogueRetry = nullptr;
    RecordingSession *m_session = nullptr;
    TaskScheduler *m_scheduler = nullptr;
    AudioDeviceChoice *m_devices = nullptr;
    QTimer *m_deviceListing = nullptr;
    // Devices the user was told are gone, until a listing names them again.
    QSet<QString> m_devicesSaidGone;
    QTimer *m_taskTimer = nullptr;
    std::unique_ptr<TaskStore> m_taskStore;
    InterruptedRecordings *m_recovery = nullptr;
    SleepInhibitor *m_sleep = nullptr;
    DesktopNotifier *m_notifier = nullptr;
    // The tasks the scheduler knows, as its signals told them.
    QSet<int> m_taskIds;
    // The recording under way was started (or taken over) by a task.
    bool m_scheduledTake = false;
    QString m_saveFolder;
    int m_bitRate = 128;
    int m_nextOwnTaskIndex = -1;
    bool m_quitAfterRecording = false;
    bool m_shutDown = false;
};
