#include "Recorder.h"

#include "AppSettings.h"
#include "AudioDeviceChoice.h"
#include "Clock.h"
#include "DesktopNotifier.h"
#include "EngineLog.h"
#include "InterruptedRecordings.h"
#include "Platform.h"
#include "RecordAudioCore.h"
#include "RecordingCatalogue.h"
#include "RecordingSession.h"
#include "SleepInhibitor.h"
#include "TaskScheduler.h"
#include "TaskState.h"
#include "TaskStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace {
// How often an unsaved catalogue is tried again.
constexpr int kCatalogueRetryMs = 10000;
// How often the scheduler looks at its tasks.
constexpr int kSchedulerPassMs = 1000;
} // namespace

Recorder::Recorder(QObject *parent) : QObject(parent), m_settings(std::make_unique<AppSettings>())
{
    restoreSaveFolder();
    loadCatalogue();

    m_session = new RecordingSession(m_catalogue.get(), this);
    m_session->setObjectName(QStringLiteral("session"));
    connect(m_session, &RecordingSession::finished, this,
            [this](RecordingSession::Outcome outcome, const QString &path, const QString &reason) {
                onSessionFinished(outcome, path, reason);
            });

    m_scheduler = new TaskScheduler(this);
    m_scheduler->setObjectName(QStringLiteral("scheduler"));
    m_scheduler->setRecordState(Idle);
    // The scheduler hears every change of state before anyone draws it.
    connect(m_session, &RecordingSession::stateChanged, m_scheduler, &TaskScheduler::setRecordState);
    // A task's source and devices go to the session; the window's own choice stays.
    connect(m_scheduler, &TaskScheduler::startRequested, this,
            [this](int source, const QString &microphone, const QString &output) {
                if (m_session->state() == Paused) {
                    m_session->resume();
                    return;
                }
                ensureSaveFolder();
                m_session->start(source, m_bitRate, m_saveFolder, microphone, output);
            });
    connect(m_scheduler, &TaskScheduler::stopRequested, this, &Recorder::stop);
    restoreTasks();

    m_sleep = new SleepInhibitor(this);
    m_sleep->setObjectName(QStringLiteral("sleepInhibitor"));
    connect(m_sleep, &SleepInhibitor::unavailable, this,
            [](const QString &why) { writeLog(QStringLiteral("sleep inhibit: unavailable (%1)").arg(why)); });
    connect(m_session, &RecordingSession::stateChanged, this, &Recorder::updateSleepHold);
    connect(m_session, &RecordingSession::busyChanged, this, &Recorder::updateSleepHold);
    connect(m_scheduler, &TaskScheduler::taskStateChanged, this, &Recorder::onTaskStateChanged);
    connect(m_scheduler, &TaskScheduler::taskChanged, this, &Recorder::updateSleepHold);
    connect(m_scheduler, &TaskScheduler::taskRemoved, this, [this](int index) {
        m_taskIds.remove(index);
        updateSleepHold();
    });

    m_notifier = new DesktopNotifier(this);
    m_notifier->setObjectName(QStringLiteral("notifier"));
    m_notifier->setIconName(QStringLiteral("org.quellin.Quellin"));

    m_taskTimer = new QTimer(this);
    m_taskTimer->setObjectName(QStringLiteral("taskTimer"));
    connect(m_taskTimer, &QTimer::timeout, this, &Recorder::schedulerPass);
    m_taskTimer->start(kSchedulerPassMs);

    setUpDevices();

    // Never before the windows are up: from the event loop, in the background.
    QTimer::singleShot(0, this, &Recorder::recoverInterruptedRecordings);
}

Recorder::~Recorder() = default;

RecordState Recorder::state() const
{
    return m_session->state();
}

void Recorder::restoreSaveFolder()
{
    const QString remembered = m_settings->saveFolder();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) {
        m_saveFolder = remembered;
        if (!m_saveFolder.endsWith(QLatin1Char('/')) && !m_saveFolder.endsWith(QLatin1Char('\\')))
            m_saveFolder += Platform::nativeSeparator();
        return;
    }
    m_saveFolder = defaultSaveFolder();
    if (remembered.isEmpty())
        return;
    // Forgotten, so that the next start does not say it again.
    m_settings->setSaveFolder(QString());
    m_settings->sync();
    writeLog(QStringLiteral("remembered save folder gone: ") + remembered);
    const QString text =
        tr("上次选择的保存文件夹 %1 已不存在，录音将保存到默认文件夹 %2。")
            .arg(Platform::toNativeSeparators(remembered), Platform::toNativeSeparators(m_saveFolder));
    QTimer::singleShot(0, this, [this, text] { emit notice(tr("保存文件夹不存在"), text); });
}

QString Recorder::defaultSaveFolder()
{
    // The first Documents location is the user's own; further entries are
    // not Documents folders of this user.
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    QString path = locations.isEmpty() ? QString() : locations.first();
    path += QStringLiteral("/ZeltoAudioRecord/");

    QDir dir;
    QString message;
    if (dir.exists(path))
        message = QStringLiteral("dir is exist");
    else if (dir.mkdir(path))
        message = QStringLiteral("create dir success");
    else
        message = QStringLiteral("error:create dir fail");
    writeLog(message);
    return path;
}

void Recorder::setSaveFolder(const QString &folder)
{
    m_saveFolder = Platform::toNativeSeparators(folder) + Platform::nativeSeparator();
    emit saveFolderChanged(m_saveFolder);
}

void Recorder::chooseSaveFolder(const QString &folder)
{
    setSaveFolder(folder);
    m_settings->setSaveFolder(m_saveFolder);
    m_settings->sync();
}

void Recorder::useNativeSaveFolder()
{
    m_saveFolder = Platform::toNativeSeparators(m_saveFolder);
    emit saveFolderChanged(m_saveFolder);
}

void Recorder::ensureSaveFolder()
{
    QDir dir;
    if (dir.exists(m_saveFolder))
        return;
    writeLog(dir.mkpath(m_saveFolder) ? QStringLiteral("create dir success")
                                      : QStringLiteral("error:create dir fail"));
}

bool Recorder::hasRoomFor(int bitRate)
{
    ensureSaveFolder();
    return RecordingSession::hasRoomFor(m_saveFolder, bitRate);
}

void Recorder::setBitRate(int bitRate)
{
    m_bitRate = bitRate;
}

void Recorder::rememberSource(int source)
{
    m_settings->setSource(source);
    m_settings->sync();
}

void Recorder::rememberQuality(int quality)
{
    m_settings->setQuality(quality);
    m_settings->sync();
}

void Recorder::rememberFloatingWindow(bool shown)
{
    m_settings->setFloatingWindow(shown);
    m_settings->sync();
}

void Recorder::rememberLanguage(const QString &language)
{
    m_settings->setLanguage(language);
    m_settings->sync();
}

void Recorder::rememberSystemWideKeys(bool on)
{
    m_settings->setSystemWideKeys(on);
    m_settings->sync();
}

void Recorder::rememberAutostart(bool on)
{
    m_settings->setAutostart(on);
}

void Recorder::rememberKeepInTray(bool on)
{
    m_settings->setKeepInTray(on);
    m_settings->sync();
}

void Recorder::chooseMicrophone(const QString &name)
{
    m_devices->chooseMicrophone(name);
    m_settings->setMicrophone(name);
    m_settings->sync();
}

void Recorder::chooseOutput(const QString &name)
{
    m_devices->chooseOutput(name);
    m_settings->setOutput(name);
    m_settings->sync();
}

void Recorder::setUpDevices()
{
    m_devices = new AudioDeviceChoice(this);
    m_devices->setObjectName(QStringLiteral("devices"));
    m_devices->restore(m_settings->microphone(), m_settings->output());
    RecordAudioCore *engine = m_session->engine();
    // Every listing, the one at a start too, brings the list up to date.
    connect(engine, &RecordAudioCore::devicesListed, this, &Recorder::onDevicesListed);
    connect(engine, &RecordAudioCore::chosenDeviceMissing, this, [this](const QString &name) {
        // The user's choice falls back (and is said by onDeviceGone); a
        // task's own device is said here, once until it is listed again.
        m_devices->deviceMissing(name);
        if (m_devicesSaidGone.contains(name))
            return;
        m_devicesSaidGone << name;
        emit notice(tr("录音设备不存在"), tr("录音设备“%1”已不存在，本次录音使用系统默认设备。").arg(name));
    });
    connect(m_devices, &AudioDeviceChoice::deviceGone, this, &Recorder::onDeviceGone);
    // Listed again now and then while nothing records; a listing is one
    // short run of the tool, never while a capture runs.
    m_deviceListing = new QTimer(this);
    m_deviceListing->setObjectName(QStringLiteral("deviceListing"));
    connect(m_deviceListing, &QTimer::timeout, this, &Recorder::relistDevices);
    m_deviceListing->start(DeviceListingMs);
}

void Recorder::relistDevices()
{
    if (m_shutDown || m_session->state() != Idle || m_session->isBusy())
        return;
    m_session->engine()->findAudioDevices();
}

void Recorder::onDevicesListed()
{
    const RecordAudioCore *engine = m_session->engine();
    if (!engine->hasDeviceList())
        return;
    // A device back again is said once more when it goes again.
    for (const QString &name : engine->audioDevices())
        m_devicesSaidGone.remove(name);
    m_devices->setListing(engine->audioDevices());
}

void Recorder::onDeviceGone(const QString &name)
{
    // Forgotten, so that the next start does not say it again.
    m_settings->setMicrophone(m_devices->microphone());
    m_settings->setOutput(m_devices->output());
    m_settings->sync();
    m_devicesSaidGone << name;
    writeLog(QStringLiteral("chosen device gone: ") + name);
    emit notice(tr("录音设备不存在"), tr("选择的录音设备“%1”已不存在，将使用系统默认设备。").arg(name));
}

void Recorder::start(int audioSource)
{
    ensureSaveFolder();
    m_session->start(audioSource, m_bitRate, m_saveFolder, m_devices->microphone(), m_devices->output());
}

void Recorder::pause()
{
    m_session->pause();
}

void Recorder::resume()
{
    m_session->resume();
}

void Recorder::stop()
{
    m_session->stop();
}

bool Recorder::scheduleTask(int index, const QDateTime &start, const QDateTime &end, int audioSource,
                            int repeat, const QString &name)
{
    return m_scheduler->addTaskWithDevices(index, start, end, audioSource, m_devices->microphone(),
                                           m_devices->output(), repeat, name);
}

bool Recorder::scheduleOwnTask(const QDateTime &start, const QDateTime &end, int audioSource)
{
    return m_scheduler->addTaskWithDevices(m_nextOwnTaskIndex--, start, end, audioSource,
                                           m_devices->microphone(), m_devices->output());
}

bool Recorder::changeTask(int index, const QDateTime &start, const QDateTime &end, int audioSource,
                          int repeat, const QString &name)
{
    return m_scheduler->updateTask(index, start, end, audioSource, repeat, name);
}

void Recorder::cancelTask(int index)
{
    m_scheduler->removeTask(index);
}

void Recorder::schedulerPass()
{
    // The tasks outlive the shutdown, kept for the next start.
    if (m_shutDown)
        return;
    m_scheduler->slot_timeOut();
    // A start drawing near holds sleep off before it comes.
    updateSleepHold();
}

bool Recorder::hasFutureStart() const
{
    return m_scheduler->hasFutureStart();
}

void Recorder::restoreTasks()
{
    m_taskStore = std::make_unique<TaskStore>(TaskStore::defaultFilePath());
    const QList<TaskStore::Entry> kept = m_taskStore->load();
    if (!m_taskStore->unreadableKeptAs().isEmpty())
        writeLog(QStringLiteral("scheduled tasks unreadable, kept as ") + m_taskStore->unreadableKeptAs());
    for (const TaskStore::Entry &entry : kept)
        m_nextOwnTaskIndex = qMin(m_nextOwnTaskIndex, entry.index - 1);
    // Connected first: what the restore settles (a task missed while the
    // program was closed) is written at once.
    connect(m_scheduler, &TaskScheduler::contentChanged, this, &Recorder::saveTasks);
    m_scheduler->restore(kept);
    // Kept tasks are known to the sleep hold as well as new ones.
    for (const TaskStore::Entry &entry : m_scheduler->entries())
        m_taskIds.insert(entry.index);
}

void Recorder::saveTasks()
{
    if (!m_taskStore->save(m_scheduler->entries()))
        writeLog(QStringLiteral("scheduled tasks not saved: ") + m_taskStore->lastError());
}

void Recorder::onTaskStateChanged(int index, int state)
{
    m_taskIds.insert(index);
    if (state == TaskRecording && !m_scheduledTake) {
        m_scheduledTake = true;
        const std::optional<TaskScheduler::TaskView> task = m_scheduler->task(index);
        const QString end = task ? task->end.toString(QStringLiteral("HH:mm:ss")) : QString();
        m_notifier->notify(tr("定时录音已开始"), tr("定时录音任务正在录音，将在 %1 结束。").arg(end));
    }
    updateSleepHold();
}

bool Recorder::taskNeedsWakefulness() const
{
    const QDateTime now = Clock::now();
    for (int index : m_taskIds) {
        const std::optional<TaskScheduler::TaskView> task = m_scheduler->task(index);
        if (!task)
            continue;
        if (task->state == TaskRecording)
            return true;
        if (task->state == TaskWaiting && now >= task->start.addSecs(-SleepLeadSecs) && now < task->end)
            return true;
    }
    return false;
}

void Recorder::updateSleepHold()
{
    const bool recording = m_session->state() != Idle || m_session->isBusy();
    const bool needed = !m_shutDown && (recording || taskNeedsWakefulness());
    if (needed == m_sleep->isWanted())
        return;
    if (!needed) {
        m_sleep->release();
        return;
    }
    m_sleep->hold(recording ? tr("正在录音") : tr("定时录音即将开始"));
}

QString Recorder::outcomeTitle(int outcome)
{
    switch (outcome) {
    case RecordingSession::Interrupted:
        return tr("录音已中断");
    case RecordingSession::NothingRecorded:
        return tr("没有录到声音");
    case RecordingSession::SaveFailed:
        return tr("录音保存失败");
    case RecordingSession::NotStarted:
        return tr("录音无法开始");
    default:
        return QString();
    }
}

void Recorder::notifyFinished(int outcome, const QString &path, const QString &reason)
{
    const bool scheduled = m_scheduledTake;
    m_scheduledTake = false;
    // A recording that ended by itself, or failed, is said with the window's
    // own words; a scheduled one that ended as planned says where it is.
    const bool failed = outcome != RecordingSession::Saved && outcome != RecordingSession::NothingRecorded;
    if (failed) {
        QString text = reason;
        if (!path.isEmpty())
            text += QLatin1Char('\n') + tr("已录下的部分保存在 %1").arg(Platform::toNativeSeparators(path));
        m_notifier->notify(outcomeTitle(outcome), text);
        return;
    }
    if (!scheduled)
        return;
    m_notifier->notify(tr("定时录音已结束"),
                       outcome == RecordingSession::Saved
                           ? tr("录音已保存：%1").arg(Platform::toNativeSeparators(path))
                           : reason);
}

void Recorder::loadCatalogue()
{
    const QString path = RecordingCatalogue::defaultFilePath();
    // When the program folder cannot be written, the catalogue lives in the
    // user's data folder; one already beside the program is taken along.
    const QString besideProgram = Platform::programDir() + QStringLiteral("/Brevane.json");
    if (Platform::applicationDirMoved() && !QFileInfo::exists(path) && QFileInfo::exists(besideProgram))
        QFile::copy(besideProgram, path);
    m_catalogue = std::make_unique<RecordingCatalogue>(path);
    m_catalogue->load();

    m_catalogueRetry = new QTimer(this);
    m_catalogueRetry->setInterval(kCatalogueRetryMs);
    connect(m_catalogueRetry, &QTimer::timeout, this, [this] {
        if (!m_catalogue->hasUnsavedChanges() || m_catalogue->write())
            m_catalogueRetry->stop();
    });

    const QString keptAs = m_catalogue->unreadableKeptAs();
    if (!keptAs.isEmpty()) {
        QTimer::singleShot(0, this, [this, keptAs] {
            emit notice(tr("录音列表无法读取"),
                        tr("录音列表文件无法读取，已原样保存为 %1。\n新的录音会记入新的列表。")
                            .arg(Platform::toNativeSeparators(keptAs)));
        });
    }
}

QString Recorder::catalogueSaveProblem()
{
    if (!m_catalogue->hasUnsavedChanges() || m_catalogueRetry->isActive())
        return QString();
    // The entries stay in memory: they are tried again now and then, with
    // every change, and once more when the program ends.
    m_catalogueRetry->start();
    return tr("录音列表 %1 无法写入：%2。\n录音文件已保存；列表会稍后再试着保存，退出程序前也会再保存一次。")
        .arg(Platform::toNativeSeparators(m_catalogue->filePath()), m_catalogue->lastWriteError());
}

void Recorder::saveUnsavedCatalogue()
{
    if (m_catalogue->hasUnsavedChanges() && !m_catalogue->write())
        writeLog(QStringLiteral("catalogue still unsaved at exit: ") + m_catalogue->lastWriteError());
}

void Recorder::onSessionFinished(int outcome, const QString &path, const QString &reason)
{
    updateSleepHold();
    if (m_quitAfterRecording) {
        // The program was asked to end while recording; it may end now.
        emit readyToQuit();
        return;
    }
    notifyFinished(outcome, path, reason);
    // A list that could not be saved is told with the recording's outcome.
    emit recordingFinished(outcome, path, reason, catalogueSaveProblem());
}

void Recorder::recoverInterruptedRecordings()
{
    if (m_shutDown)
        return;
    if (!m_recovery) {
        m_recovery = new InterruptedRecordings(m_catalogue.get(), this);
        m_recovery->setObjectName(QStringLiteral("recovery"));
        connect(m_recovery, &InterruptedRecordings::finished, this, [this] {
            if (m_recovery->message().isEmpty() || m_shutDown)
                return;
            if (!m_recovery->recovered().isEmpty())
                m_notifier->notify(tr("中断的录音"), m_recovery->message());
            emit recoveryFinished();
        });
    }
    m_recovery->start(m_saveFolder);
}

bool Recorder::quit()
{
    if (m_shutDown)
        return true;
    if (m_session->state() != Idle) {
        if (!m_quitAfterRecording) {
            m_quitAfterRecording = true;
            // No task starts while the last recording is saved.
            m_taskTimer->stop();
            m_session->stop();
        }
        return false;
    }
    m_shutDown = true;
    // A recovery still joining is ended and its partial output removed; the
    // next start finishes that recording again.
    if (m_recovery)
        m_recovery->abandon();
    m_session->abandon();
    m_taskTimer->stop();
    m_sleep->release();
    m_deviceListing->stop();
    m_catalogueRetry->stop();
    saveUnsavedCatalogue();
    return true;
}
