// The real program driven by real key presses: a segment ended before it held
// audio (a double press) and save folders whose paths hold double quotes,
// blanks and backslashes. Every result is checked by decoding the files.
#include "AudioTestSupport.h"
#include "RecordingSteps.h"
#include "RecoveryChecks.h"
#include "RunningProgram.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace RecoveryChecks;

class TestRecoveryKeys : public QObject
{
    Q_OBJECT

private:
    int runCount = 0;
    RunningProgram *current = nullptr;

    // A fresh copy of the program folder and a home folder of its own.
    QString freshRun(RunningProgram **program, const QString &homeName = QStringLiteral("home"))
    {
        const QString dir = TestSupport::testRoot() + QStringLiteral("/keys%1").arg(++runCount);
        if (!RunningProgram::copyProgramFolder(dir + QStringLiteral("/bin")))
            return QString();
        // The previous test's program ends first, however that test ended.
        delete current;
        current = *program = new RunningProgram(dir + QStringLiteral("/bin"), this);
        (*program)->setHome(dir + QLatin1Char('/') + homeName);
        return dir;
    }

    // One finished file in the save folder holding the recorded segments'
    // audio, no segment left behind, and an entry in the catalogue.
    void checkOneCompleteRecording(RunningProgram &program)
    {
        const QStringList finished = finishedFiles(program.saveFolder());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(segmentFiles(program.saveFolder()), QStringList());
        QCOMPARE(QDir(program.saveFolder()).entryList({QStringLiteral("*earlier*")}), QStringList());

        const double recorded = RecordingSteps::sum(program.encodedSecondsOfLastRecording());
        const EngineTest::Probe probe = EngineTest::probe(finished.first());
        QCOMPARE(probe.codecName, QStringLiteral("mp3"));
        // A stream copy keeps every frame of the segments.
        QVERIFY2(qAbs(probe.duration - recorded) < 0.15,
                 qPrintable(QStringLiteral("file %1 s, segments %2 s").arg(probe.duration).arg(recorded)));
        const EngineTest::ToneContent tone = EngineTest::toneContent(finished.first());
        QVERIFY2(tone.share440 > 0.8, qPrintable(QString::number(tone.share440)));
        QVERIFY(program.catalogueText().contains(QFileInfo(finished.first()).fileName()));
    }

    // After the stop: the final file is there and the segments are gone.
    static bool untilSaved(RunningProgram &program)
    {
        return program.waitForLog(QStringLiteral("stop record: ")) &&
               QTest::qWaitFor(
                   [&] {
                       return !finishedFiles(program.saveFolder()).isEmpty() &&
                              segmentFiles(program.saveFolder()).isEmpty();
                   },
                   30000);
    }

    void closeProgram(RunningProgram &program)
    {
        QVERIFY(program.sendCloseRequest());
        QVERIFY(program.waitForExit(30000));
        QCOMPARE(program.exitCode(), 0);
    }

private slots:
    void segmentEndedBeforeAudio_data()
    {
        // A pause asked for while the capture still starts is carried out as
        // soon as it runs: that segment ends before (or just after) its
        // first audio. The next press waits for the pause to be done.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shot");
        QTest::newRow("paused at once, resumed")
            << QStringList{"F7 F8", "paused 1", "F7", "wait 1 2 2", "F9"} << "double-press-start.png";
        QTest::newRow("resumed and paused again at once")
            << QStringList{"F7",       "wait 1 1 2", "F8",         "paused 1", "F7 F8",
                           "paused 2", "F7",         "wait 1 3 2", "F9"}
            << "double-press-resume.png";
    }

    void segmentEndedBeforeAudio()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shot);
        RunningProgram *program = nullptr;
        QVERIFY(!freshRun(&program).isEmpty());
        QVERIFY(program->start());

        const QString failed = RecordingSteps::play(*program, steps);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // A segment without audio was left out rather than breaking the join.
        QVERIFY(untilSaved(*program));
        QTest::qWait(500);
        program->screenshot(shot);
        checkOneCompleteRecording(*program);
        closeProgram(*program);
    }

    void stopAtOnceEndsCompleteOrEmpty()
    {
        // F9 right after F7: the stop waits for the capture to run and ends
        // it at once. What came in by then is a complete short recording;
        // when nothing came in, nothing is kept and the user is told.
        RunningProgram *program = nullptr;
        QVERIFY(!freshRun(&program).isEmpty());
        QVERIFY(program->start());
        program->press(QStringLiteral("F7 F9"));
        QVERIFY(program->waitForLog(QStringLiteral("stop record: ")));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QString log = program->logLines().join(QLatin1Char('\n'));
                return log.contains(QLatin1String("nothing recorded")) ||
                       !finishedFiles(program->saveFolder()).isEmpty();
            },
            30000));
        QTest::qWait(500);
        program->screenshot(QStringLiteral("stop-at-once.png"));
        QCOMPARE(segmentFiles(program->saveFolder()), QStringList());
        const QStringList finished = finishedFiles(program->saveFolder());
        if (finished.isEmpty()) {
            // The notice "没有录到声音" opens beside the main window.
            QTRY_VERIFY_WITH_TIMEOUT(program->visibleWindows().size() >= 2, 10000);
            QCOMPARE(QDir(program->saveFolder()).entryList(QDir::Files), QStringList());
            QVERIFY(!program->catalogueText().contains(QLatin1String("fileName")));
        } else {
            QCOMPARE(finished.size(), 1);
            QCOMPARE(EngineTest::probe(finished.first()).codecName, QStringLiteral("mp3"));
            QTRY_VERIFY(program->catalogueText().contains(QFileInfo(finished.first()).fileName()));
        }
        closeProgram(*program);
    }

    void unusualSaveFolder_data()
    {
        QTest::addColumn<QString>("homeName");
        QTest::addColumn<QStringList>("steps");
        const QStringList paused{"F7", "wait 1 1 2", "F8", "F7", "wait 1 2 2", "F9"};
        const QStringList straight{"F7", "wait 1 1 3", "F9"};
        QTest::newRow("quotes and blanks") << QStringLiteral("a \"b\" c") << paused;
        QTest::newRow("backslash, joined") << QStringLiteral("Do\\cs") << paused;
        QTest::newRow("backslash, renamed") << QStringLiteral("Do\\cs") << straight;
        QTest::newRow("backslash and quote") << QStringLiteral("a\\\"b") << paused;
        QTest::newRow("both separators") << QStringLiteral("x\\y/z") << paused;
    }

    void unusualSaveFolder()
    {
        // The home folder itself carries the characters, so the default save
        // folder below it does too. A backslash once made every take look
        // like a segment without audio, and removed it.
        QFETCH(QString, homeName);
        QFETCH(QStringList, steps);
        RunningProgram *program = nullptr;
        QVERIFY(!freshRun(&program, homeName).isEmpty());
        QVERIFY(program->saveFolder().contains(QLatin1Char('/') + homeName + QLatin1Char('/')));
        QVERIFY(program->start());
        const QString failed = RecordingSteps::play(*program, steps);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(untilSaved(*program));
        QVERIFY(
            !program->logLines().join(QLatin1Char('\n')).contains(QLatin1String("segment without audio")));
        checkOneCompleteRecording(*program);
        closeProgram(*program);
    }
};

// A GUI application: its display connection keeps the test display from resetting
// between two runs of the program.
QTEST_MAIN(TestRecoveryKeys)
#include "tst_recoverykeys.moc"
