// A scheduled recording on the real program: the task is entered in the task
// dialog with keys and clicks, for a whole minute to the minute after, or to
// the second within one minute, and the program records exactly then. The program's wall clock is the test's
// to move (ProgramClock): it stands still while the task is typed and then runs from a few seconds before the
// start, so the test waits for no minute of the real clock; the recording itself takes its real minute.
#include "AudioTestSupport.h"
#include "ProgramClock.h"
#include "ProgramUnderTest.h"
#include "ScreenLayout.h"
#include "TestSupport.h"
#include "XDisplay.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {
// The time stamp of the first log line holding the text, or an invalid time.
QDateTime loggedAt(const QString &log, const QString &text)
{
    const QRegularExpression stamp(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) "));
    const QStringList lines = log.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.contains(text))
            continue;
        const QRegularExpressionMatch match = stamp.match(line);
        if (match.hasMatch())
            return QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return QDateTime();
}

int secondsOf(const QString &hhmmss)
{
    const QTime time = QTime::fromString(hhmmss, QStringLiteral("hh:mm:ss"));
    return time.isValid() ? QTime(0, 0).secsTo(time) : -1;
}

// The tasks the program keeps in the user's data folder, by name:
// "state start repeat" of each ("waiting 2024-06-04T10:00:00 daily").
QMap<QString, QString> keptTasks()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Brevane/scheduled tasks.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QString> tasks;
    const QJsonArray array =
        QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("tasks")).toArray();
    for (const QJsonValue &value : array) {
        const QJsonObject task = value.toObject();
        tasks.insert(task.value(QLatin1String("name")).toString(),
                     task.value(QLatin1String("state")).toString() + QLatin1Char(' ') +
                         task.value(QLatin1String("start")).toString() + QLatin1Char(' ') +
                         task.value(QLatin1String("repeat")).toString());
    }
    return tasks;
}
} // namespace

class TestE2ESchedule : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir scratch;
    ScreenLayout layout;

    // Types a date and a time into the editors that the next two Tabs reach.
    static void enterDateTime(const QDateTime &value)
    {
        XDisplay::key(QStringLiteral("Tab"));
        XDisplay::type(value.toString(QStringLiteral("yyyyMMdd")));
        XDisplay::key(QStringLiteral("Tab"));
        XDisplay::type(value.toString(QStringLiteral("hhmmss")));
    }

    // Enters a task in the open dialog: name, times, the microphone, and the
    // repetition as the entry that many steps down from the first.
    void enterTask(const QRect &dialogArea, const QString &name, const QDateTime &start, const QDateTime &end,
                   int repeatSteps)
    {
        XDisplay::click(dialogArea.topLeft() + layout.lineEditTaskName);
        XDisplay::key(QStringLiteral("ctrl+a"));
        XDisplay::type(name);
        enterDateTime(start);
        enterDateTime(end);
        XDisplay::click(dialogArea.topLeft() + layout.radioButton2);
        // The list opens on the rule shown; Home goes to the first.
        XDisplay::click(dialogArea.topLeft() + layout.comboBoxRepeat);
        QTest::qWait(300);
        XDisplay::key(QStringLiteral("Home"));
        for (int i = 0; i < repeatSteps; ++i)
            XDisplay::key(QStringLiteral("Down"));
        XDisplay::key(QStringLiteral("Return"));
        QTest::qWait(200);
        XDisplay::click(dialogArea.topLeft() + layout.btnCreateTask);
        QTest::qWait(500);
    }

    // Closes the program over its waiting tasks: the confirmation comes up
    // and its "仍然关闭" is clicked.
    bool closeOverWaitingTasks(ProgramUnderTest &program)
    {
        const QRect main = XDisplay::geometry(program.mainWindow());
        const QStringList before = XDisplay::visibleWindowsOf(program.pid());
        XDisplay::click(main.topLeft() + layout.btnClose);
        QString prompt;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (const QString &window : XDisplay::visibleWindowsOf(program.pid())) {
                    if (!before.contains(window))
                        prompt = window;
                }
                return !prompt.isEmpty();
            },
            10000);
        if (!shown)
            return false;
        XDisplay::click(XDisplay::geometry(prompt).topLeft() + layout.closePromptConfirm);
        return program.waitForExit();
    }

    // Waits until the catalogue holds `count` entries and checks the newest:
    // it began at start, holds about `seconds` of the microphone.
    void checkOccurrence(ProgramUnderTest &program, ProgramClock &clock, const QDateTime &start, int seconds,
                         int count)
    {
        QTRY_COMPARE_WITH_TIMEOUT(program.catalogue().size(), count,
                                  int(clock.now().msecsTo(start.addSecs(seconds))) + 45000);
        const QJsonObject entry = program.catalogue().last().toObject();
        const QString fileName = entry.value(QStringLiteral("fileName")).toString();
        QVERIFY2(fileName.startsWith(start.toString(QStringLiteral("hh_mm_"))), qPrintable(fileName));
        const QString file = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                             QStringLiteral("/ZeltoAudioRecord/") + fileName;
        const double duration = EngineTest::probe(file).duration;
        QVERIFY2(duration > seconds - 5 && duration < seconds + 1.5, qPrintable(QString::number(duration)));
        const EngineTest::ToneContent tone = EngineTest::toneContent(file);
        QVERIFY2(tone.share880 > 0.5 && tone.share440 < 0.1, qPrintable(QString::number(tone.share880)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        layout = ScreenLayout::measure(scratch.path());
        QVERIFY(layout.isValid());
    }

    // Every case starts as a first start: no tasks kept.
    void init() { TestSupport::forgetRememberedChoices(); }

    void taskRecordsFromItsStartToItsEnd_data()
    {
        QTest::addColumn<QTime>("startTime");
        QTest::addColumn<int>("seconds");
        QTest::newRow("a whole minute") << QTime(10, 0) << 60;
        // The seconds typed are the seconds recorded, not the minute around them.
        QTest::newRow("seconds within one minute") << QTime(4, 25, 10) << 30;
    }

    void taskRecordsFromItsStartToItsEnd()
    {
        QFETCH(QTime, startTime);
        QFETCH(int, seconds);
        QVERIFY2(ProgramClock::isAvailable(),
                 qPrintable(ProgramClock::library() + QStringLiteral(" is missing: tools/setup-deps.sh "
                                                                     "installs faketime")));
        // A day long past: a dialog or scheduler reading the real time would
        // refuse the task as over.
        const QDateTime start(QDate(2024, 6, 3), startTime);
        const QDateTime end = start.addSecs(seconds);
        ProgramClock clock(scratch.path());
        QVERIFY(clock.stopAt(start.addSecs(-150)));

        ProgramUnderTest program;
        clock.addTo(program.environment());
        QVERIFY(program.start());
        const QRect main = XDisplay::geometry(program.mainWindow());

        XDisplay::click(main.topLeft() + layout.btnRecordByTime);
        const QString dialog = program.waitForWindowNamed(QStringLiteral("定时录制"));
        QVERIFY(!dialog.isEmpty());
        const QRect dialogArea = XDisplay::geometry(dialog);

        XDisplay::click(dialogArea.topLeft() + layout.lineEditTaskName);
        XDisplay::key(QStringLiteral("ctrl+a"));
        XDisplay::type(QStringLiteral("e2e"));
        enterDateTime(start);
        enterDateTime(end);
        XDisplay::click(dialogArea.topLeft() + layout.radioButton2);
        XDisplay::click(dialogArea.topLeft() + layout.btnCreateTask);
        QTest::qWait(800);
        QVERIFY(!XDisplay::screenshot(dialogArea, QStringLiteral("e2e"),
                                      QStringLiteral("task-dialog-") + QLatin1String(QTest::currentDataTag()))
                     .isEmpty());
        // Accepted: no refusal came up and nothing went to the error file.
        QCOMPARE(XDisplay::visibleWindowsOf(program.pid()).size(), 2);
        QVERIFY(!QFileInfo::exists(program.folder() + QStringLiteral("/errOut.txt")));

        // Nothing before the start; the recording begins at the start's pass.
        QVERIFY(clock.runFrom(start.addSecs(-4)));
        const QString startLine = QStringLiteral("start record: ");
        QTest::qWait(qMax<qint64>(0, clock.now().msecsTo(start) - 1500));
        QVERIFY(!program.logText().contains(startLine));
        QTRY_VERIFY_WITH_TIMEOUT(program.logText().contains(startLine), 20000);
        const QDateTime started = loggedAt(program.logText(), startLine);
        QVERIFY2(started >= start && started <= start.addSecs(3), qPrintable(started.toString()));

        // It ends at the end's pass and is saved as one file.
        QTRY_COMPARE_WITH_TIMEOUT(program.catalogue().size(), 1, int(clock.now().msecsTo(end)) + 45000);
        const QDateTime stopped = loggedAt(program.logText(), QStringLiteral("stop record: success"));
        QVERIFY2(stopped >= end && stopped <= end.addSecs(3), qPrintable(stopped.toString()));

        const QJsonObject entry = program.catalogue().first().toObject();
        const QString fileName = entry.value(QStringLiteral("fileName")).toString();
        QVERIFY2(fileName.startsWith(start.toString(QStringLiteral("hh_mm_"))), qPrintable(fileName));
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                               QStringLiteral("/ZeltoAudioRecord");
        QCOMPARE(QDir(folder).entryList({"*.mp3"}, QDir::Files), QStringList{fileName});
        const QString file = folder + QLatin1Char('/') + fileName;
        const double duration = EngineTest::probe(file).duration;
        QVERIFY2(duration > seconds - 5 && duration < seconds + 1.5, qPrintable(QString::number(duration)));
        const int length = secondsOf(entry.value(QStringLiteral("audioLength")).toString());
        QVERIFY2(length >= seconds - 3 && length <= seconds + 1,
                 qPrintable(entry.value(QStringLiteral("audioLength")).toString()));
        // The microphone, as chosen in the dialog.
        const EngineTest::ToneContent tone = EngineTest::toneContent(file);
        QVERIFY2(tone.share880 > 0.5 && tone.share440 < 0.1, qPrintable(QString::number(tone.share880)));

        // The task is over: the program closes without asking.
        XDisplay::click(main.topLeft() + layout.btnClose);
        QVERIFY(program.waitForExit());
        QVERIFY(QFile::remove(file));
    }

    // A task repeated every day records on two days running, across a
    // restart of the program in between; a task whose window passed while
    // the program was closed is missed at the next start.
    void keptTaskRecordsEachDayAcrossARestart()
    {
        QVERIFY2(ProgramClock::isAvailable(),
                 qPrintable(ProgramClock::library() + QStringLiteral(" is missing")));
        const int seconds = 12;
        const QDateTime first(QDate(2024, 6, 3), QTime(10, 0));
        const QDateTime second = first.addDays(1);
        const QDateTime onceStart = first.addSecs(3600);
        ProgramClock clock(scratch.path());
        QVERIFY(clock.stopAt(first.addSecs(-150)));

        ProgramUnderTest program;
        clock.addTo(program.environment());
        QVERIFY(program.start());
        XDisplay::click(XDisplay::geometry(program.mainWindow()).topLeft() + layout.btnRecordByTime);
        const QString dialog = program.waitForWindowNamed(QStringLiteral("定时录制"));
        QVERIFY(!dialog.isEmpty());
        const QRect dialogArea = XDisplay::geometry(dialog);
        enterTask(dialogArea, QStringLiteral("daily"), first, first.addSecs(seconds), 1);
        enterTask(dialogArea, QStringLiteral("once"), onceStart, onceStart.addSecs(60), 0);
        QVERIFY(!QFileInfo::exists(program.folder() + QStringLiteral("/errOut.txt")));
        QVERIFY(
            !XDisplay::screenshot(dialogArea, QStringLiteral("e2e"), QStringLiteral("task-dialog-repeating"))
                 .isEmpty());
        QCOMPARE(keptTasks().values(),
                 (QStringList{"waiting 2024-06-03T10:00:00 daily", "waiting 2024-06-03T11:00:00 once"}));

        // The first day's occurrence; the task then waits for the next day's.
        QVERIFY(clock.runFrom(first.addSecs(-4)));
        checkOccurrence(program, clock, first, seconds, 1);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(keptTasks().value(QStringLiteral("daily")),
                     QStringLiteral("waiting 2024-06-04T10:00:00 daily"));

        // Closed over waiting tasks: they are kept.
        QVERIFY(clock.stopAt(first.addSecs(600)));
        QVERIFY(closeOverWaitingTasks(program));
        QCOMPARE(keptTasks().values(),
                 (QStringList{"waiting 2024-06-04T10:00:00 daily", "waiting 2024-06-03T11:00:00 once"}));

        // Started again the next morning: the task of yesterday afternoon
        // was missed, the daily one records again.
        QVERIFY(clock.stopAt(second.addSecs(-150)));
        QVERIFY(program.start());
        QTRY_COMPARE(keptTasks().value(QStringLiteral("once")),
                     QStringLiteral("missed 2024-06-03T11:00:00 once"));
        XDisplay::click(XDisplay::geometry(program.mainWindow()).topLeft() + layout.btnRecordByTime);
        const QString reopened = program.waitForWindowNamed(QStringLiteral("定时录制"));
        QVERIFY(!reopened.isEmpty());
        QTest::qWait(500);
        QVERIFY(!XDisplay::screenshot(XDisplay::geometry(reopened), QStringLiteral("e2e"),
                                      QStringLiteral("task-dialog-after-restart"))
                     .isEmpty());
        QVERIFY(clock.runFrom(second.addSecs(-4)));
        checkOccurrence(program, clock, second, seconds, 2);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(program.catalogue().size(), 2);

        QVERIFY(clock.stopAt(second.addSecs(600)));
        QVERIFY(closeOverWaitingTasks(program));
        QCOMPARE(keptTasks().value(QStringLiteral("daily")),
                 QStringLiteral("waiting 2024-06-05T10:00:00 daily"));
    }
};

QTEST_MAIN(TestE2ESchedule)
#include "tst_e2eschedule.moc"
