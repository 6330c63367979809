// The recording controller with real captures through the program's
// ffmpeg.exe, and a clock the test sets.
#include "AudioTestSupport.h"
#include "Brevane.h"
#include "BrevaneProbe.h"
#include "Clock.h"
#include "FileModesHonoured.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "QToolTipWidget.h"
#include "RecordAudioCore.h"
#include "RecordByTime.h"
#include "TaskScheduler.h"
#include "TestSupport.h"
#include "VoiceList.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimerEvent>
#include <QtTest>

#include <csignal>

namespace {
QStringList logLines(const QString &dir)
{
    QFile file(dir + QStringLiteral("/log.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString floatTime()
{
    return topLevel<FloatWidget>()->findChild<QLabel *>(QStringLiteral("labelTime"))->text();
}
} // namespace

class TestBrevaneRecording : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir appDir;
    QString root = QString::fromLocal8Bit(qgetenv("QUELLIN_TEST_ROOT"));
    QDateTime now;
    qint64 steadyMs = 0;
    int folderCount = 0;

    // A main window whose clock is the test's, saving into a fresh folder.
    void setUp(Brevane &w)
    {
        now = QDateTime(QDate(2024, 3, 1), QTime(9, 5, 31));
        steadyMs = 5000;
        Clock::setSource([this] { return now; });
        Clock::setSteadySource([this] { return steadyMs; });
        engineOf(w)->setWaitLimitMs(10000);
        const QString folder = root + QStringLiteral("/rec%1/").arg(++folderCount);
        QVERIFY(QDir().mkpath(folder));
        w.recorder()->setSaveFolder(folder.chopped(1));
        QCOMPARE(w.recorder()->saveFolder(), folder);
    }

    // Lets the capture run until ffmpeg reports more than a second captured
    // since the mark taken before the segment started.
    // The capture runs through the whole recording and reports its time
    // about twice a second: two more reports are a second more of sound.
    int progressMarks()
    {
        return logLines(appDir.path()).join(QLatin1Char('\n')).count(QStringLiteral("time="));
    }
    bool waitForAudio(int mark)
    {
        return QTest::qWaitFor([&] { return progressMarks() > mark + 1; }, 30000);
    }

    // Time passes: both clocks move.
    void advance(Brevane &w, qint64 seconds) { advanceBy(w, seconds, seconds * 1000); }
    // The wall clock moves by wallSeconds, the steady count by ms; the
    // session looks at the time a few times a second, and shows a new second.
    void advanceBy(Brevane &w, qint64 wallSeconds, qint64 ms)
    {
        now = now.addSecs(wallSeconds);
        steadyMs += ms;
        QSignalSpy shown(sessionOf(w), &RecordingSession::elapsedChanged);
        shown.wait(600);
    }

    // Waits until the session has carried out the last request.
    bool settle(Brevane &w)
    {
        return QTest::qWaitFor([&] { return !sessionOf(w)->isBusy(); }, 60000);
    }
    // Waits until the recording is over (file written or not).
    bool untilIdle(Brevane &w)
    {
        return QTest::qWaitFor([&] { return w.recorder()->state() == Idle; }, 90000);
    }

    // The newest catalogue entry of a finished file, read from the catalogue
    // file (every test starts at the same time of day, so names repeat).
    QJsonObject catalogueEntry(const QString &path)
    {
        QFile file(appDir.filePath(QStringLiteral("Brevane.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
        QJsonObject found;
        for (const QJsonValue &entry : entries) {
            if (entry.toObject().value(QStringLiteral("fileName")).toString() == QFileInfo(path).fileName())
                found = entry.toObject();
        }
        return found;
    }

    // The stored length is whole seconds of the audio the file holds (the
    // clock the test moves is not the audio's length).
    void checkStoredLength(const QString &file)
    {
        const QStringList parts =
            catalogueEntry(file).value("audioLength").toString().split(QLatin1Char(':'));
        QCOMPARE(parts.size(), 3);
        const int stored = parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt();
        const double decoded = EngineTest::probe(file).duration;
        QVERIFY2(decoded > 0 && stored <= decoded + 0.2 && stored > decoded - 1.0,
                 qPrintable(QStringLiteral("stored %1 s, decoded %2 s").arg(stored).arg(decoded)));
    }

private slots:
    void cleanup()
    {
        Clock::setSource({});
        Clock::setSteadySource({});
        // A scheduled task would come back in the next case's window.
        TestSupport::forgetRememberedChoices();
    }

    void initTestCase()
    {
        QVERIFY(appDir.isValid());
        Platform::setApplicationDirForTesting(appDir.path());
        QVERIFY(!root.isEmpty());
    }

    void elapsedTime_data()
    {
        // Steps: "+N" lets N seconds pass and ticks; "wall+N" and "wall-N"
        // set the system clock forward or back by N seconds (no time passes)
        // and tick; "+Nms" lets N milliseconds pass; "toggle" is the
        // start/pause control.
        // shown: what the window shows at the end; empty where a segment
        // has ended: its audio (decoded) and the clock's count of the
        // running capture are shown then, within a second.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");
        QTest::newRow("pause left out") << QStringList{"+10", "toggle", "+60", "toggle", "+5"} << "";
        QTest::newRow("clock set back") << QStringList{"+10", "wall-3600", "+5"} << "00:00:15";
        QTest::newRow("clock set back at once") << QStringList{"wall-7200"} << "00:00:00";
        QTest::newRow("clock set forward") << QStringList{"+10", "wall+10800", "+2"} << "00:00:12";
        QTest::newRow("clock set forward while paused")
            << QStringList{"+4", "toggle", "wall+3600", "toggle", "+3"} << "";
        QTest::newRow("parts of seconds add up")
            << QStringList{"+700ms", "toggle", "+5", "toggle", "+700ms", "toggle", "toggle", "+700ms"} << "";
        QTest::newRow("past a day") << QStringList{"+90000"} << "25:00:00";
        QTest::newRow("stop in the first second") << QStringList{} << "00:00:00";
    }

    void elapsedTime()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        Brevane w;
        setUp(w);
        int mark = progressMarks();
        w.slot_startRecordSound();
        QCOMPARE(w.recorder()->state(), Recording);
        QVERIFY(waitForAudio(mark));
        // The clock's count of the running capture, and the segments ended.
        qint64 runningMs = 0;
        int ended = 0;
        for (const QString &step : steps) {
            const bool recording = w.recorder()->state() == Recording;
            if (step == QLatin1String("toggle")) {
                mark = progressMarks();
                w.slot_startRecordSound();
                QVERIFY(settle(w));
                runningMs = 0;
                if (w.recorder()->state() == Recording)
                    QVERIFY(waitForAudio(mark));
                else
                    ++ended;
            } else if (step.startsWith(QLatin1String("wall"))) {
                advanceBy(w, step.mid(4).toLongLong(), 0);
            } else if (step.endsWith(QLatin1String("ms"))) {
                advanceBy(w, 0, step.chopped(2).toLongLong());
                runningMs += recording ? step.chopped(2).toLongLong() : 0;
            } else {
                advance(w, step.toLongLong());
                runningMs += recording ? step.toLongLong() * 1000 : 0;
            }
        }
        if (!shown.isEmpty()) {
            QCOMPARE(child<QLabel>(w, "labelTime")->text(), shown);
            QCOMPARE(floatTime(), shown);
        } else if (!steps.isEmpty()) {
            // The sound passed into the file up to the last pause, as counted
            // in samples; the one file goes on growing after it.
            QVERIFY(ended > 0);
            const double endedSeconds = engineOf(w)->recordedMs() / 1000.0;
            const QStringList parts = child<QLabel>(w, "labelTime")->text().split(QLatin1Char(':'));
            QCOMPARE(parts.size(), 3);
            const int seconds = parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt();
            const double expected = endedSeconds + runningMs / 1000.0;
            QVERIFY2(endedSeconds > 0 && seconds > expected - 1.0 && seconds <= expected + 0.2,
                     qPrintable(QStringLiteral("shown %1 s, expected %2 s").arg(seconds).arg(expected)));
            QCOMPARE(floatTime(), child<QLabel>(w, "labelTime")->text());
        }
        w.slot_EndRecordSound();
        QVERIFY(untilIdle(w));
        checkStoredLength(engineOf(w)->writtenPath());
        // The row's date is the start, with or without pauses, whatever the
        // clock did after it; the folder is the one the file was saved in.
        QCOMPARE(catalogueEntry(engineOf(w)->writtenPath()).value("date").toString(),
                 QStringLiteral("2024-03-01 09:05:31"));
        QCOMPARE(catalogueEntry(engineOf(w)->writtenPath()).value("folder").toString(),
                 QDir::toNativeSeparators(w.recorder()->saveFolder().chopped(1)));
        QCOMPARE(w.recorder()->state(), Idle);
        QCOMPARE(floatTime(), QStringLiteral("00:00:00"));
        // The final file carries the start's time of day.
        QCOMPARE(engineOf(w)->writtenPath(), w.recorder()->saveFolder() + QStringLiteral("09_05_31.mp3"));
        QVERIFY(QFileInfo::exists(engineOf(w)->writtenPath()));
    }

    void displayFollowsTheState()
    {
        Brevane w;
        setUp(w);
        child<QComboBox>(w, "comboBoxQuality")->setCurrentIndex(2);
        const QString pauseImage = QStringLiteral("border-image:url(:/images/pause.png)");

        int mark = progressMarks();
        const int startsBefore = logLines(appDir.path()).filter(QStringLiteral("start record: ")).size();
        w.slot_startRecordSound();
        QCOMPARE(child<QPushButton>(w, "btnStart")->text(), QStringLiteral("暂停录音(F8)"));
        QCOMPARE(child<QPushButton>(w, "btnStart")->styleSheet(), pauseImage);
        QCOMPARE(child<QLabel>(w, "labelTime")->styleSheet(), QStringLiteral("background:none"));
        QCOMPARE(child<QLabel>(w, "labelTime")->text(), QStringLiteral("00:00:00"));
        QCOMPARE(engineOf(w)->bitRate(), 320);
        QTRY_COMPARE(logLines(appDir.path()).filter(QStringLiteral("start record: ")).size(),
                     startsBefore + 1);
        QVERIFY(logLines(appDir.path()).filter(QStringLiteral("start record: ")).last().contains("320k"));
        QVERIFY(waitForAudio(mark));

        // Quality and source changed during the recording wait for the next one.
        child<QComboBox>(w, "comboBoxQuality")->setCurrentIndex(0);
        child<QComboBox>(w, "comboboxVoiceFrom")->setCurrentIndex(1);
        w.slot_startRecordSound();
        QCOMPARE(w.recorder()->state(), Paused);
        QCOMPARE(child<QPushButton>(w, "btnStart")->text(), QStringLiteral("继续录音(F7)"));
        QCOMPARE(child<QPushButton>(w, "btnStart")->styleSheet(),
                 QStringLiteral("border-image:url(:/images/wantPlay.png)"));
        QCOMPARE(engineOf(w)->audioSource(), 0);
        QVERIFY(settle(w));

        mark = progressMarks();
        w.slot_startRecordSound();
        QCOMPARE(w.recorder()->state(), Recording);
        QCOMPARE(child<QPushButton>(w, "btnStart")->text(), QStringLiteral("暂停录音(F8)"));
        QCOMPARE(child<QPushButton>(w, "btnStart")->styleSheet(), pauseImage);
        QVERIFY(logLines(appDir.path()).last().contains(QStringLiteral("resume record: ")));
        // The encoder started with the recording goes on at its bit rate.
        QCOMPARE(engineOf(w)->bitRate(), 320);
        QVERIFY(waitForAudio(mark));

        w.slot_EndRecordSound();
        QVERIFY(untilIdle(w));
        QCOMPARE(child<QPushButton>(w, "btnStart")->text(), QStringLiteral("开始录制(F7)"));
        QCOMPARE(child<QPushButton>(w, "btnStart")->styleSheet(),
                 QStringLiteral("border-image:url(:/images/noPlay.png)"));
        QCOMPARE(child<QLabel>(w, "labelTime")->styleSheet(),
                 QStringLiteral(
                     "color:white;font-size: 49px;background: url(:/images/voice.png) center no-repeat;"));
        QVERIFY(child<QLabel>(w, "labelTime")->text().isEmpty());
        QVERIFY(topLevel<VoiceList>()->isVisible());
        QVERIFY(QFileInfo(w.recorder()->saveFolder() + QStringLiteral("09_05_31.mp3")).size() > 0);
        QVERIFY(
            logLines(appDir.path()).contains(QStringLiteral("2024-03-01 09:05:31 stop record: success")) ||
            logLines(appDir.path()).join(QLatin1Char('\n')).contains(QStringLiteral("stop record: success")));

        // Idle display: the next tick shows nothing.
        advance(w, 5);
        QVERIFY(child<QLabel>(w, "labelTime")->text().isEmpty());
    }

    void keysToggleTheRecording()
    {
        // F7 and F8 are one command whatever the button says: F8 starts an
        // idle recorder, F7 pauses, F8 resumes; F9 stops.
        Brevane w;
        setUp(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        int mark = progressMarks();
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(w.recorder()->state(), Recording);
        QVERIFY(waitForAudio(mark));
        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(w.recorder()->state(), Paused);
        QVERIFY(settle(w));
        mark = progressMarks();
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(w.recorder()->state(), Recording);
        QVERIFY(waitForAudio(mark));
        QTest::keyClick(&w, Qt::Key_F9);
        QVERIFY(untilIdle(w));
        QVERIFY(QFileInfo(w.recorder()->saveFolder() + QStringLiteral("09_05_31.mp3")).size() > 0);
        // Idle again: F9 changes nothing.
        QTest::keyClick(&w, Qt::Key_F9);
        QCOMPARE(w.recorder()->state(), Idle);
    }

    void closingDuringARecordingFinishesIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("paused");
        QTest::newRow("close button") << "button" << false;
        QTest::newRow("close button while paused") << "button" << true;
        QTest::newRow("window manager") << "close event" << false;
        QTest::newRow("window manager with the list open") << "close event, list shown" << false;
    }

    void closingDuringARecordingFinishesIt()
    {
        QFETCH(QString, how);
        QFETCH(bool, paused);
        Brevane w;
        setUp(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (how.endsWith(QLatin1String("list shown")))
            child<QPushButton>(w, "btnVoiceList")->click();
        const int mark = progressMarks();
        w.slot_startRecordSound();
        QVERIFY(waitForAudio(mark));
        advance(w, 2);
        if (paused) {
            w.slot_startRecordSound();
            QVERIFY(settle(w));
        }

        // The windows go at once; the program ends once the file is there.
        QSignalSpy finished(sessionOf(w), &RecordingSession::finished);
        if (how == QLatin1String("button"))
            child<QPushButton>(w, "btnClose")->click();
        else
            w.close();
        QVERIFY(!w.isVisible());
        QVERIFY(finished.wait(60000));
        QVERIFY(!engineOf(w)->isCapturing());
        // Every window of the program is gone, so the event loop would end.
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), window->metaObject()->className());
        // The recording was finished as at a stop: final file, entry, no segment.
        const QString file = w.recorder()->saveFolder() + QStringLiteral("09_05_31.mp3");
        QVERIFY(EngineTest::toneContent(file).share440 > 0.5);
        QVERIFY(!QFileInfo::exists(w.recorder()->saveFolder() + QStringLiteral("0.mp3")));
        QCOMPARE(QDir(w.recorder()->saveFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        checkStoredLength(file);
    }

    void removedSaveFolderIsCreatedAgain()
    {
        Brevane w;
        setUp(w);
        const QString folder = w.recorder()->saveFolder();
        QVERIFY(QDir(folder).removeRecursively());
        const int mark = progressMarks();
        w.slot_startRecordSound();
        QVERIFY(waitForAudio(mark));
        QVERIFY(logLines(appDir.path()).contains(QStringLiteral("create dir success")));
        w.slot_EndRecordSound();
        QVERIFY(untilIdle(w));
        QVERIFY(EngineTest::toneContent(folder + QStringLiteral("09_05_31.mp3")).share440 > 0.5);
    }

    void stopWhileIdleDoesNothing()
    {
        Brevane w;
        setUp(w);
        const QStringList before = logLines(appDir.path());
        w.slot_EndRecordSound();
        QCOMPARE(w.recorder()->state(), Idle);
        QVERIFY(child<QLabel>(w, "labelTime")->text().isEmpty());
        QCOMPARE(child<QPushButton>(w, "btnStart")->text(), QStringLiteral("开始录制(F7)"));
        QVERIFY(child<QPushButton>(w, "btnStart")->styleSheet().isEmpty());
        QVERIFY(topLevel<VoiceList>()->isHidden());
        QCOMPARE(logLines(appDir.path()), before);
        QVERIFY(QDir(w.recorder()->saveFolder()).isEmpty());
    }

    void captureThatCannotStartIsReported_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("reason");
        // %1: the save folder as shown to the user.
        QTest::newRow("folder replaced by a file")
            << "file"
            << "保存位置 %1 是一个文件，不是文件夹，请选择别的保存文件夹。";
        QTest::newRow("folder made read-only") << "read-only"
                                               << "保存文件夹 %1 无法写入，请选择别的保存文件夹。";
        QTest::newRow("tool missing") << "tool"
                                      << "找不到录音程序 ffmpeg.exe，请重新安装本软件。";
    }

    void captureThatCannotStartIsReported()
    {
        QFETCH(QString, spoil);
        QFETCH(QString, reason);
        Brevane w;
        setUp(w);
        // The folder was fine when chosen and is unusable by the time of the recording.
        const QString folder = w.recorder()->saveFolder();
        QScopedPointer<QTemporaryDir> emptyDir;
        QScopedPointer<EngineTest::PathGuard> path;
        QScopedPointer<FileModesHonoured> honoured;
        if (spoil == QLatin1String("file")) {
            QVERIFY(QDir(folder).removeRecursively());
            QFile blocker(folder.chopped(1));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (spoil == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            honoured.reset(new FileModesHonoured);
            QVERIFY(honoured->isOk());
        } else {
            emptyDir.reset(new QTemporaryDir);
            path.reset(new EngineTest::PathGuard(emptyDir->path()));
        }
        w.slot_startRecordSound();
        honoured.reset();
        QToolTipWidget *notice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((notice = topLevel<QToolTipWidget>(true)), 20000);

        QCOMPARE(w.recorder()->state(), Idle);
        QCOMPARE(child<QPushButton>(w, "btnStart")->text(), QStringLiteral("开始录制(F7)"));
        QVERIFY(child<QLabel>(w, "labelTime")->text().isEmpty());
        QCOMPARE(floatTime(), QStringLiteral("00:00:00"));
        QVERIFY(topLevel<VoiceList>()->isHidden());
        QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("labelTipText1"))->text(),
                 QStringLiteral("录音无法开始"));
        if (reason.contains(QLatin1String("%1")))
            reason = reason.arg(QDir::toNativeSeparators(folder.chopped(1)));
        QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("labelTipText2"))->text(), reason);
        auto *ok = notice->findChild<QAbstractButton *>(QStringLiteral("btnOpera2"));
        QCOMPARE(ok->text(), QStringLiteral("确定"));
        QVERIFY(notice->findChild<QAbstractButton *>(QStringLiteral("btnOpera1"))->isHidden());

        // Time passing after the failure counts nothing.
        advance(w, 30);
        QVERIFY(child<QLabel>(w, "labelTime")->text().isEmpty());
        ok->click();
        QVERIFY(!notice->isVisible());
    }

    void failureAtResumeKeepsWhatWasRecorded()
    {
        Brevane w;
        setUp(w);
        const QString folder = w.recorder()->saveFolder();
        const int mark = progressMarks();
        w.slot_startRecordSound();
        QVERIFY(waitForAudio(mark));
        advance(w, 4);
        w.slot_startRecordSound();
        QCOMPARE(w.recorder()->state(), Paused);
        QVERIFY(settle(w));

        // A folder chosen meanwhile is for the next recording; this one
        // keeps its own. The capture tool, which runs on while paused, is
        // gone before the resume: the recording ends with what it holds.
        w.recorder()->setSaveFolder(root + QStringLiteral("/next"));
        bool killed = false;
        const QString self = QString::number(QCoreApplication::applicationPid());
        for (const QString &task :
             QDir(QStringLiteral("/proc/%1/task").arg(self)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QByteArray children =
                EngineTest::readFile(QStringLiteral("/proc/%1/task/%2/children").arg(self, task));
            for (const QByteArray &child : children.split(' ')) {
                const QByteArray command = EngineTest::readFile(
                    QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(child.trimmed())));
                if (!child.trimmed().isEmpty() && command.contains("dshow"))
                    killed = ::kill(pid_t(child.trimmed().toLongLong()), SIGKILL) == 0 || killed;
            }
        }
        QVERIFY(killed);
        QToolTipWidget *notice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((notice = topLevel<QToolTipWidget>(true)), 20000);
        QVERIFY(untilIdle(w));
        QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("labelTipText1"))->text(),
                 QStringLiteral("录音已中断"));
        checkStoredLength(engineOf(w)->writtenPath());
        QVERIFY(!engineOf(w)->writtenPath().isEmpty());
        QCOMPARE(QFileInfo(engineOf(w)->writtenPath()).absolutePath() + QLatin1Char('/'), folder);
        QVERIFY(QFileInfo(engineOf(w)->writtenPath()).size() > 0);
    }

    void scheduledTaskStartsAndStops()
    {
        Brevane w;
        setUp(w);
        auto *scheduler = w.findChild<TaskScheduler *>();
        const QDateTime start = now.addSecs(2);
        const QDateTime end = now.addSecs(6);

        // A task whose end has passed is refused and leaves its line in the error file.
        w.recorder()->scheduleOwnTask(start, now.addSecs(-60), 0);
        QVERIFY(!scheduler->hasFutureStart());
        QFile error(QStringLiteral("errOut.txt"));
        QVERIFY(error.open(QIODevice::ReadOnly));
        QCOMPARE(error.readAll(), QByteArray("can not record audio: end time must bigger current time"));

        child<QComboBox>(w, "comboboxVoiceFrom")->setCurrentIndex(1);
        w.recorder()->scheduleOwnTask(start, end, 0);
        QVERIFY(scheduler->hasFutureStart());
        w.recorder()->schedulerPass();
        QCOMPARE(w.recorder()->state(), Idle);

        now = start;
        const int mark = progressMarks();
        w.recorder()->schedulerPass();
        QCOMPARE(w.recorder()->state(), Recording);
        QVERIFY(scheduler->isTimeRecording());
        // The task's source goes to the recording; the window keeps the user's.
        QCOMPARE(child<QComboBox>(w, "comboboxVoiceFrom")->currentIndex(), 1);
        QCOMPARE(engineOf(w)->audioSource(), 0);
        QVERIFY(waitForAudio(mark));

        now = end;
        w.recorder()->schedulerPass();
        QVERIFY(untilIdle(w));
        QVERIFY(!scheduler->isTimeRecording());
        const QString file =
            w.recorder()->saveFolder() + start.toString(QStringLiteral("hh_mm_ss")) + QStringLiteral(".mp3");
        QVERIFY(EngineTest::toneContent(file).share440 > 0.5);
    }

    void scheduledStartKeepsARunningRecordingGoing()
    {
        // A task whose start comes while a recording runs adopts it: the
        // recording goes on (it is not paused) and the task's end stops it.
        Brevane w;
        setUp(w);
        const QDateTime handStart = now;
        const int mark = progressMarks();
        w.slot_startRecordSound();
        QVERIFY(waitForAudio(mark));

        w.recorder()->scheduleOwnTask(now, now.addSecs(8), 1);
        advance(w, 2);
        w.recorder()->schedulerPass();
        QCOMPARE(w.recorder()->state(), Recording);
        QVERIFY(engineOf(w)->isCapturing());
        QCOMPARE(engineOf(w)->segmentFiles().size(), 1);
        QTest::qWait(1500);

        now = now.addSecs(6);
        w.recorder()->schedulerPass();
        QVERIFY(untilIdle(w));
        // One recording, begun by hand, of the source chosen then.
        const QString file = w.recorder()->saveFolder() + handStart.toString(QStringLiteral("hh_mm_ss")) +
                             QStringLiteral(".mp3");
        QVERIFY(EngineTest::toneContent(file).share440 > 0.5);
        // Never paused: the audio of the whole time is in it.
        QVERIFY(EngineTest::probe(file).duration > 2.0);
        QCOMPARE(QDir(w.recorder()->saveFolder()).entryList(QDir::Files).size(), 1);
    }

    void removingARecordingTaskStopsAndKeepsItsRecording()
    {
        // A task entered in the dialog starts with its source; removing its
        // row while it records ends the recording as a stop does, and the
        // task never starts again.
        Brevane w;
        setUp(w);
        auto *dialog = topLevel<RecordByTime>();
        child<QPushButton>(w, "btnRecordByTime")->click();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        child<QDateEdit>(*dialog, "dateEditStartDay")->setDate(now.date());
        child<QTimeEdit>(*dialog, "timeEditStartTime")->setTime(QTime(9, 5));
        child<QDateEdit>(*dialog, "dateEditEndDay")->setDate(now.date());
        child<QTimeEdit>(*dialog, "timeEditEndTime")->setTime(QTime(9, 20));
        QTest::mouseClick(child<QRadioButton>(*dialog, "radioButton2"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(*dialog, "btnCreateTask"), Qt::LeftButton);
        auto *tasks = child<QListWidget>(*dialog, "listWidgetTask");
        QCOMPARE(tasks->count(), 1);

        const int mark = progressMarks();
        w.recorder()->schedulerPass();
        QCOMPARE(w.recorder()->state(), Recording);
        QCOMPARE(child<QComboBox>(w, "comboboxVoiceFrom")->currentIndex(), 0);
        QCOMPARE(engineOf(w)->audioSource(), 1);
        QVERIFY(waitForAudio(mark));
        advance(w, 3);

        QWidget *row = tasks->itemWidget(tasks->item(0));
        QTest::mouseClick(child<QPushButton>(*row, "pushButton"), Qt::LeftButton);
        QVERIFY(untilIdle(w));
        const QString file = w.recorder()->saveFolder() + QStringLiteral("09_05_31.mp3");
        QVERIFY(EngineTest::toneContent(file).share880 > 0.5);
        checkStoredLength(file);

        // Still within the task's minutes: nothing starts again.
        advance(w, 60);
        w.recorder()->schedulerPass();
        QCOMPARE(w.recorder()->state(), Idle);
        dialog->hide();
    }
};

QTEST_MAIN(TestBrevaneRecording)
#include "tst_brevanerecording.moc"
