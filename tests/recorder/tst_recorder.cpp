// The recorder core as the windows drive it, with no window and no display:
// recordings started, paused and stopped with the real capture tool, a
// scheduled task on a test clock, and the order in which everything ends
// when the program quits during a recording and during a recovery.
#include "AudioSource.h"
#include "AudioTestSupport.h"
#include "Clock.h"
#include "InterruptedRecordings.h"
#include "Platform.h"
#include "Recorder.h"
#include "RecordingCatalogue.h"
#include "RecordingFolder.h"
#include "RecordingSession.h"
#include "TaskRepeat.h"
#include "TaskScheduler.h"
#include "TaskState.h"
#include "TaskStore.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace EngineTest;

namespace {
const QDateTime StartOfTest(QDate(2026, 12, 13), QTime(9, 5, 31));

// The share of the expected tone in a recording of source: the test sound
// server plays 440 Hz as system sound and 880 Hz into the microphone.
double shareOfItsTone(const QString &path, int source)
{
    const ToneContent content = toneContent(path);
    return source == Microphone ? content.share880 : content.share440;
}
} // namespace

class TestRecorder : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_appDir;
    QScopedPointer<QTemporaryDir> m_saveDir;
    QString m_save;
    QDateTime m_now;

    QString cataloguePath() const { return m_appDir->path() + QStringLiteral("/Brevane.json"); }

    // A core saving into the test's save folder, as a window makes it.
    std::unique_ptr<Recorder> makeRecorder(int bitRate = 128)
    {
        auto recorder = std::make_unique<Recorder>();
        recorder->setSaveFolder(QDir::toNativeSeparators(m_saveDir->path()));
        recorder->setBitRate(bitRate);
        return recorder;
    }

    // Waits until the running recording has counted at least ms.
    static bool recordFor(const Recorder &recorder, qint64 ms)
    {
        return QTest::qWaitFor([&] { return recorder.session()->elapsedMs() >= ms; }, 30000);
    }

    static bool reaches(const Recorder &recorder, RecordState state)
    {
        return QTest::qWaitFor([&] { return recorder.state() == state; }, 30000);
    }

private slots:
    void initTestCase()
    {
        m_appDir.reset(new QTemporaryDir);
        QVERIFY(m_appDir->isValid());
        Platform::setApplicationDirForTesting(m_appDir->path());
        Clock::setSource([this] { return m_now; });
    }

    void init()
    {
        m_now = StartOfTest;
        m_saveDir.reset(new QTemporaryDir);
        QVERIFY(m_saveDir->isValid());
        m_save = QDir::toNativeSeparators(m_saveDir->path()) + QLatin1Char('/');
        QFile::remove(cataloguePath());
        TestSupport::forgetRememberedChoices();
    }

    void cleanupTestCase() { Clock::setSource({}); }

    void startPauseResumeStop_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("bitRate");
        QTest::newRow("system sound at 128 kbit/s") << int(SystemSound) << 128;
        QTest::newRow("microphone at 320 kbit/s") << int(Microphone) << 320;
    }

    void startPauseResumeStop()
    {
        QFETCH(int, source);
        QFETCH(int, bitRate);
        const auto recorder = makeRecorder(bitRate);
        QSignalSpy finished(recorder.get(), &Recorder::recordingFinished);
        QSignalSpy sessionFinished(recorder->session(), &RecordingSession::finished);

        recorder->start(source);
        QVERIFY(reaches(*recorder, Recording));
        QVERIFY(recordFor(*recorder, 1500));
        recorder->pause();
        QVERIFY(reaches(*recorder, Paused));
        // Once the capture has ended, the count is the audio its segment holds.
        QTRY_VERIFY_WITH_TIMEOUT(!recorder->session()->isBusy(), 30000);
        const qint64 atPause = recorder->session()->elapsedMs();
        // Paused time is neither counted nor recorded.
        QTest::qWait(1000);
        QCOMPARE(recorder->session()->elapsedMs(), atPause);
        recorder->resume();
        QVERIFY(reaches(*recorder, Recording));
        QVERIFY(recordFor(*recorder, atPause + 1500));
        recorder->stop();
        QVERIFY(finished.wait(60000));

        QCOMPARE(finished.count(), 1);
        const QList<QVariant> report = finished.takeFirst();
        QCOMPARE(report.at(0).toInt(), int(RecordingSession::Saved));
        const QString path = report.at(1).toString();
        QCOMPARE(path, m_save + QStringLiteral("09_05_31.mp3"));
        QVERIFY(report.at(2).toString().isEmpty());
        QVERIFY(report.at(3).toString().isEmpty());
        QCOMPARE(recorder->state(), Idle);

        // The file holds what was counted, at the chosen quality, of the source chosen.
        const double counted = sessionFinished.first().at(3).toLongLong() / 1000.0;
        QVERIFY2(
            qAbs(decodedSeconds(path) - counted) < 0.6,
            qPrintable(QStringLiteral("%1 s decoded, %2 s counted").arg(decodedSeconds(path)).arg(counted)));
        QCOMPARE(probe(path).bitRate / 1000, qint64(bitRate));
        QVERIFY(shareOfItsTone(path, source) > 0.5);
        // Entered in the catalogue, and the catalogue written.
        const QVector<RecordingEntry> entries = RecordingCatalogue::readEntries(cataloguePath());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().fileName, QStringLiteral("09_05_31.mp3"));
    }

    void scheduledTask_data()
    {
        QTest::addColumn<bool>("fromDialog");
        QTest::addColumn<bool>("stoppedByHand");
        QTest::newRow("task of the dialog, at its end") << true << false;
        QTest::newRow("task entered elsewhere, stopped by hand") << false << true;
    }

    void scheduledTask()
    {
        QFETCH(bool, fromDialog);
        QFETCH(bool, stoppedByHand);
        const auto recorder = makeRecorder(256);
        QSignalSpy states(recorder->scheduler(), &TaskScheduler::taskStateChanged);
        QSignalSpy finished(recorder.get(), &Recorder::recordingFinished);
        const QDateTime start = StartOfTest.addSecs(60);
        const QDateTime end = StartOfTest.addSecs(120);
        const int index = fromDialog ? 7 : -1;
        QVERIFY(fromDialog ? recorder->scheduleTask(index, start, end, Microphone)
                           : recorder->scheduleOwnTask(start, end, Microphone));
        QVERIFY(recorder->hasFutureStart());

        // Nothing happens before the start, however many passes run.
        recorder->schedulerPass();
        QCOMPARE(recorder->state(), Idle);

        m_now = start;
        recorder->schedulerPass();
        QVERIFY(reaches(*recorder, Recording));
        QCOMPARE(recorder->scheduler()->taskState(index), int(TaskRecording));
        QVERIFY(!recorder->hasFutureStart());
        QVERIFY(recordFor(*recorder, 2000));

        if (stoppedByHand) {
            // The task is over as soon as the session has ended its
            // recording, before its end comes.
            recorder->stop();
        } else {
            m_now = end;
            recorder->schedulerPass();
        }
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toInt(), int(RecordingSession::Saved));
        const QString path = finished.first().at(1).toString();
        QCOMPARE(path, m_save + QStringLiteral("09_06_31.mp3"));
        QTRY_COMPARE(recorder->scheduler()->taskState(index), int(TaskFinished));
        QCOMPARE(states.first(), (QList<QVariant>{index, int(TaskWaiting)}));
        QCOMPARE(states.last(), (QList<QVariant>{index, int(TaskFinished)}));
        // Its end then starts nothing more.
        m_now = end;
        recorder->schedulerPass();
        QTest::qWait(500);
        QCOMPARE(recorder->state(), Idle);

        // The task's source, at the quality the window shows.
        QVERIFY(decodedSeconds(path) > 1.5);
        QCOMPARE(probe(path).bitRate / 1000, qint64(256));
        QVERIFY(shareOfItsTone(path, Microphone) > 0.5);
    }

    // The tasks and their states outlive the program: a second core, as at
    // the next start, holds them as the first left them, and settles what
    // happened while none ran.
    void restartKeepsTasksAndStates()
    {
        const QDateTime start = StartOfTest.addSecs(60);
        QList<QVariantList> before;
        {
            const auto recorder = makeRecorder();
            QSignalSpy finished(recorder.get(), &Recorder::recordingFinished);
            QVERIFY(recorder->scheduleTask(0, start, start.addSecs(2), Microphone, RepeatOnce,
                                           QStringLiteral("录一次")));
            QVERIFY(recorder->scheduleTask(1, start.addDays(1), start.addDays(1).addSecs(600), SystemSound,
                                           RepeatOnce, QStringLiteral("tomorrow")));
            QVERIFY(recorder->scheduleTask(2, start.addSecs(600), start.addSecs(660), SystemAndMicrophone,
                                           RepeatOnce, QStringLiteral("missed")));
            QVERIFY(recorder->scheduleTask(3, start.addSecs(600), start.addSecs(660), Microphone, RepeatDaily,
                                           QStringLiteral("daily")));
            QVERIFY(recorder->scheduleOwnTask(start.addSecs(3600), start.addSecs(3660), SystemSound));

            m_now = start;
            recorder->schedulerPass();
            QVERIFY(reaches(*recorder, Recording));
            QVERIFY(recordFor(*recorder, 1000));
            m_now = start.addSecs(2);
            recorder->schedulerPass();
            QVERIFY(finished.wait(60000));
            QTRY_COMPARE(recorder->scheduler()->taskState(0), int(TaskFinished));
            QVERIFY(recorder->quit());
        }

        // Started again after the window of two tasks passed.
        m_now = start.addSecs(700);
        const auto recorder = makeRecorder();
        const TaskScheduler *scheduler = recorder->scheduler();
        QCOMPARE(scheduler->taskIndexes(), (QList<int>{0, 1, 2, 3, -1}));
        const auto shown = [scheduler](int index) {
            const std::optional<TaskScheduler::TaskView> task = scheduler->task(index);
            return task ? QVariantList{task->name,        task->start,  task->end,
                                       task->audioSource, task->repeat, int(task->state)}
                        : QVariantList{};
        };
        QCOMPARE(shown(0), (QVariantList{QStringLiteral("录一次"), start, start.addSecs(2), int(Microphone),
                                         int(RepeatOnce), int(TaskFinished)}));
        QCOMPARE(shown(1),
                 (QVariantList{QStringLiteral("tomorrow"), start.addDays(1), start.addDays(1).addSecs(600),
                               int(SystemSound), int(RepeatOnce), int(TaskWaiting)}));
        QCOMPARE(shown(2), (QVariantList{QStringLiteral("missed"), start.addSecs(600), start.addSecs(660),
                                         int(SystemAndMicrophone), int(RepeatOnce), int(TaskMissed)}));
        // Missed as well, and gone on to tomorrow's occurrence.
        QCOMPARE(shown(3), (QVariantList{QStringLiteral("daily"), start.addDays(1).addSecs(600),
                                         start.addDays(1).addSecs(660), int(Microphone), int(RepeatDaily),
                                         int(TaskWaiting)}));
        QCOMPARE(shown(-1), (QVariantList{QString(), start.addSecs(3600), start.addSecs(3660),
                                          int(SystemSound), int(RepeatOnce), int(TaskWaiting)}));
        // What was settled at the start is already in the file.
        QCOMPARE(TaskStore(TaskStore::defaultFilePath()).load().value(2).state, int(TaskMissed));
        // A task entered now outside the dialog does not take a kept task's identity.
        QVERIFY(recorder->scheduleOwnTask(start.addSecs(7200), start.addSecs(7260), SystemSound));
        QCOMPARE(scheduler->taskIndexes(), (QList<int>{0, 1, 2, 3, -1, -2}));
        // Nothing of it records now.
        recorder->schedulerPass();
        QTest::qWait(300);
        QCOMPARE(recorder->state(), Idle);
    }

    void quitDuringARecording()
    {
        const auto recorder = makeRecorder();
        QSignalSpy finished(recorder.get(), &Recorder::recordingFinished);
        QSignalSpy ready(recorder.get(), &Recorder::readyToQuit);
        recorder->start(SystemSound);
        QVERIFY(reaches(*recorder, Recording));
        QVERIFY(recordFor(*recorder, 1500));

        // The recording is finished first, as at a stop.
        QVERIFY(!recorder->quit());
        QVERIFY(recorder->isFinishingBeforeQuit());
        QVERIFY(!recorder->hasShutDown());
        // A second request while it is saved changes nothing.
        QVERIFY(!recorder->quit());
        QVERIFY(ready.wait(60000));
        QCOMPARE(ready.count(), 1);
        // Nothing is told about a recording finished for the quit.
        QCOMPARE(finished.count(), 0);
        const QString path = m_save + QStringLiteral("09_05_31.mp3");
        QVERIFY(decodedSeconds(path) > 1.0);

        QVERIFY(recorder->quit());
        QVERIFY(recorder->hasShutDown());
        QCOMPARE(RecordingCatalogue::readEntries(cataloguePath()).size(), 1);
        // No hidden recording folder is left.
        QCOMPARE(QDir(m_save).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // Nothing starts after the end, not even a scheduled task.
        recorder->scheduleTask(1, StartOfTest, StartOfTest.addSecs(60), SystemSound);
        QTest::qWait(1500);
        QCOMPARE(recorder->state(), Idle);
    }

    void quitDuringARecovery()
    {
        // What a killed program leaves: a recording's folder with its note
        // and a segment of three seconds of tone.
        const QString tone = m_appDir->path() + QStringLiteral("/tone.mp3");
        QVERIFY(QFileInfo::exists(tone) || makeTone(tone, 440, 3));
        {
            RecordingFolder left;
            RecordingFolder::Note note;
            note.start = StartOfTest.addSecs(-3600);
            note.bitRate = 128;
            note.audioSource = SystemSound;
            note.finalName = QStringLiteral("08_05_31.mp3");
            QVERIFY(left.create(m_save, note));
            QVERIFY(QFile::copy(tone, left.path() + QStringLiteral("0.mp3")));
            QVERIFY(left.setSegments({QStringLiteral("0.mp3")}));
        }
        const QMap<QString, QByteArray> before = TestSupport::snapshot(m_save);

        // A tool that takes its time over whatever the recovery asks of it.
        QTemporaryDir tools;
        const QString pidFile = tools.path() + QStringLiteral("/tool.pid");
        QVERIFY(writeToolScript(tools.path(), "echo $$ > '" + pidFile.toUtf8() + "'\nexec sleep 120\n"));
        {
            PathGuard path(tools.path());
            const auto recorder = makeRecorder();
            QSignalSpy recovered(recorder.get(), &Recorder::recoveryFinished);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pidFile), 30000);
            QTRY_VERIFY(!readFile(pidFile).trimmed().isEmpty());
            const qint64 tool = readFile(pidFile).trimmed().toLongLong();

            QVERIFY(recorder->quit());
            QVERIFY(recorder->hasShutDown());
            // Killed, not waited for: it is gone once the system has ended it.
            QTRY_VERIFY_WITH_TIMEOUT(!processAlive(tool), 5000);
            QVERIFY(!recorder->recovery()->isRunning());
            QTest::qWait(200);
            QCOMPARE(recovered.count(), 0);
            // The recording stays as it was for the next start.
            QCOMPARE(TestSupport::snapshot(m_save), before);
        }

        // The next start finishes it with the real tool.
        const auto again = makeRecorder();
        QSignalSpy recovered(again.get(), &Recorder::recoveryFinished);
        QVERIFY(recovered.wait(120000));
        const QString file = m_save + QStringLiteral("08_05_31.mp3");
        QCOMPARE(again->recovery()->recovered(), QStringList{file});
        QVERIFY(qAbs(decodedSeconds(file) - decodedSeconds(tone)) < 0.1);
        QCOMPARE(RecordingCatalogue::readEntries(cataloguePath()).size(), 1);
        QVERIFY(again->quit());
    }
};

QTEST_GUILESS_MAIN(TestRecorder)
#include "tst_recorder.moc"
