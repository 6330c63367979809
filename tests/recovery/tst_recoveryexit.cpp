// How the real program ends while it records: a window-manager close request,
// a kill, and a second copy started beside it. The recording must survive each.
#include "AudioTestSupport.h"
#include "RecordingSteps.h"
#include "RecoveryChecks.h"
#include "RunningProgram.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <csignal>

using namespace RecoveryChecks;

class TestRecoveryExit : public QObject
{
    Q_OBJECT

private:
    int runCount = 0;
    RunningProgram *current = nullptr;

    QString freshRun(RunningProgram **program)
    {
        const QString dir = TestSupport::testRoot() + QStringLiteral("/exit%1").arg(++runCount);
        if (!RunningProgram::copyProgramFolder(dir + QStringLiteral("/bin")))
            return QString();
        // The previous test's program ends first, however that test ended.
        delete current;
        current = *program = new RunningProgram(dir + QStringLiteral("/bin"), this);
        (*program)->setHome(dir + QStringLiteral("/home"));
        return dir;
    }

    static void checkTone(const QString &file, double minimumSeconds)
    {
        const EngineTest::Probe probe = EngineTest::probe(file);
        QCOMPARE(probe.codecName, QStringLiteral("mp3"));
        QVERIFY2(probe.duration >= minimumSeconds,
                 qPrintable(QStringLiteral("%1: %2 s").arg(file).arg(probe.duration)));
        const EngineTest::ToneContent tone = EngineTest::toneContent(file);
        QVERIFY2(tone.share440 > 0.8, qPrintable(QString::number(tone.share440)));
    }

private slots:
    void closeRequestFinishesTheRecording_data()
    {
        // The steps leave a recording running or paused when the close request comes.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("recordings");
        QTest::newRow("recording") << QStringList{"F7", "wait 1 1 2"} << 1;
        QTest::newRow("paused, list window open")
            << QStringList{"F7",           "wait 1 1 1.5", "F9", "saved 1",      "F7",
                           "wait 2 1 1.5", "F8",           "F7", "wait 2 2 1.5", "F8"}
            << 2;
    }

    void closeRequestFinishesTheRecording()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, recordings);
        RunningProgram *program = nullptr;
        QVERIFY(!freshRun(&program).isEmpty());
        QVERIFY(program->start());
        const QString failed = RecordingSteps::play(*program, steps);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        if (recordings > 1) {
            QVERIFY(program->waitForLog(QStringLiteral("pause record: "), 2));
            QVERIFY2(program->visibleWindows().size() >= 2, "the recordings list is not open");
        }

        QVERIFY(program->sendCloseRequest());
        QVERIFY(program->waitForExit(60000));
        QCOMPARE(program->exitCode(), 0);

        QCOMPARE(segmentFiles(program->saveFolder()), QStringList());
        const QStringList finished = finishedFiles(program->saveFolder());
        QCOMPARE(finished.size(), recordings);
        for (const QString &file : finished) {
            checkTone(file, 1.0);
            QVERIFY2(program->catalogueText().contains(QFileInfo(file).fileName()), qPrintable(file));
        }
        // The recording cut by the close holds all its segments encoded.
        const double recorded = RecordingSteps::sum(program->encodedSecondsOfLastRecording());
        double newest = 0;
        for (const QString &file : finished)
            newest = qMax(newest, QFileInfo(file).lastModified().toMSecsSinceEpoch() / 1000.0);
        QString cut;
        for (const QString &file : finished) {
            if (QFileInfo(file).lastModified().toMSecsSinceEpoch() / 1000.0 == newest)
                cut = file;
        }
        const double duration = EngineTest::probe(cut).duration;
        QVERIFY2(recorded > 1.0 && qAbs(duration - recorded) < 0.15,
                 qPrintable(QStringLiteral("file %1 s, recorded %2 s").arg(duration).arg(recorded)));
    }

    void killedProgramEndsItsCapture()
    {
        RunningProgram *program = nullptr;
        const QString dir = freshRun(&program);
        QVERIFY(!dir.isEmpty());
        QVERIFY(program->start());
        QString failed = RecordingSteps::play(*program, {"F7", "wait 1 1 2"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The capture and the encoder.
        const QList<qint64> captures = program->captureProcesses();
        QCOMPARE(captures.size(), 2);

        program->killHard();
        // Both end with the program, not whenever someone notices.
        for (qint64 capture : captures)
            QTRY_VERIFY_WITH_TIMEOUT(!EngineTest::processAlive(capture), 1000);

        // It ended cleanly: the segment is a whole MP3 with the tone.
        QCOMPARE(segmentFiles(program->saveFolder()).size(), 1);
        const QString segment = segmentFiles(program->saveFolder()).first();
        checkTone(segment, 1.0);
        const QStringList packets = EngineTest::packetHashes(segment);
        QVERIFY(!packets.isEmpty());

        // The next start finishes the leftover: the same packets, listed and
        // catalogued under the recording's start time.
        QVERIFY(program->start());
        QVERIFY(program->waitForLog(QStringLiteral("recovery: recovered ")));
        QTRY_COMPARE_WITH_TIMEOUT(finishedFiles(program->saveFolder()).size(), 1, 30000);
        const QString file = finishedFiles(program->saveFolder()).first();
        QCOMPARE(EngineTest::packetHashes(file), packets);
        QVERIFY(program->catalogueText().contains(QFileInfo(file).fileName()));
        QCOMPARE(segmentFiles(program->saveFolder()), QStringList());
        QCOMPARE(recordingFolders(program->saveFolder()), QStringList());
        QVERIFY(program->sendCloseRequest());
        QVERIFY(program->waitForExit(30000));
    }

    void killedDuringTheThirdSegment_data()
    {
        QTest::addColumn<bool>("powerCut");
        QTest::newRow("program killed") << false;
        QTest::newRow("power cut: program and tool killed, last segment cut in a frame") << true;
    }

    void killedDuringTheThirdSegment()
    {
        QFETCH(bool, powerCut);
        RunningProgram *program = nullptr;
        QVERIFY(!freshRun(&program).isEmpty());
        QVERIFY(program->start());
        const QString failed = RecordingSteps::play(
            *program, {"F7", "wait 1 1 1.5", "F8", "F7", "wait 1 2 1.5", "F8", "F7", "wait 1 3 2"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // One capture runs through the whole recording: its time counts the
        // two short pauses too.
        const double recorded = program->segmentSecondsOfLastRecording().last();
        const QString save = program->saveFolder();
        const QList<qint64> tools = RunningProgram::processesWriting(save);
        QCOMPARE(tools.size(), 1);
        if (powerCut) {
            // The tool first, so that it cannot finish its file when the program
            // goes; the program held still meanwhile, as in a power cut, so that
            // it cannot end the recording on the tool's end either.
            ::kill(static_cast<pid_t>(program->pid()), SIGSTOP);
            for (qint64 tool : tools)
                ::kill(static_cast<pid_t>(tool), SIGKILL);
        }
        program->killHard();
        QTRY_VERIFY_WITH_TIMEOUT(RunningProgram::processesWriting(save).isEmpty(), 5000);

        // One file for the whole recording, pauses or not.
        const QStringList segments = segmentFiles(save);
        QCOMPARE(segments.size(), 1);
        if (powerCut) {
            QFile last(segments.last());
            QVERIFY(last.size() > 1000);
            QVERIFY(last.resize(last.size() - 300));
        }
        QStringList packets;
        for (const QString &segment : segments)
            packets += EngineTest::packetHashes(segment);

        QVERIFY(program->start());
        QVERIFY(program->waitForLog(QStringLiteral("recovery: recovered ")));
        QTRY_COMPARE_WITH_TIMEOUT(finishedFiles(save).size(), 1, 30000);
        const QString file = finishedFiles(save).first();
        // The segments' audio, all of it in order; a frame cut off is left out.
        const QStringList recovered = EngineTest::packetHashes(file);
        QVERIFY2(recovered == packets || (powerCut && recovered == packets.mid(0, packets.size() - 1)),
                 qPrintable(QStringLiteral("%1 packets of %2").arg(recovered.size()).arg(packets.size())));
        QVERIFY(EngineTest::toneContent(file).share440 > 0.8);
        const double duration = EngineTest::probe(file).duration;
        if (!powerCut)
            QVERIFY2(duration >= recorded - 1.0,
                     qPrintable(QStringLiteral("file %1 s, recorded %2 s").arg(duration).arg(recorded)));
        // The header tells the length of the audio behind it.
        const double decoded = EngineTest::decodedSeconds(file);
        QVERIFY2(qAbs(duration - decoded) < 0.05,
                 qPrintable(QStringLiteral("header %1 s, decoded %2 s").arg(duration).arg(decoded)));
        QVERIFY(program->catalogueText().contains(QFileInfo(file).fileName()));
        QCOMPARE(recordingFolders(save), QStringList());
        // Said once, with the list window showing the file.
        QTRY_VERIFY_WITH_TIMEOUT(program->visibleWindows().size() >= 3, 10000);
        QTest::qWait(300);
        program->screenshot(QStringLiteral("recovered-%1.png").arg(powerCut ? "power-cut" : "killed"));
        QVERIFY(program->sendCloseRequest());
        QVERIFY(program->waitForExit(30000));

        // A second start finds nothing more.
        QVERIFY(program->start());
        QTest::qWait(1500);
        QCOMPARE(program->logLines().filter(QStringLiteral("recovery: found ")).size(), 1);
        QCOMPARE(finishedFiles(save), QStringList{file});
        QCOMPARE(program->visibleWindows().size(), 1);
        QVERIFY(program->sendCloseRequest());
        QVERIFY(program->waitForExit(30000));
    }

    void secondCopyLeavesTheFirstRecording()
    {
        RunningProgram *program = nullptr;
        QVERIFY(!freshRun(&program).isEmpty());
        QVERIFY(program->start());
        QString failed = RecordingSteps::play(*program, {"F7", "wait 1 1 1"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        QString errorOutput;
        QCOMPARE(program->runAnotherCopy(20000, &errorOutput), 0);
        QVERIFY2(errorOutput.contains(QLatin1String("already running")), qPrintable(errorOutput));
        QVERIFY(program->isRunning());
        // The first copy shows the notice "录音软件已经在运行".
        QTRY_VERIFY_WITH_TIMEOUT(program->visibleWindows().size() >= 2, 10000);
        QTest::qWait(500);
        program->screenshot(QStringLiteral("second-instance.png"));
        QCOMPARE(RunningProgram::processesWriting(program->saveFolder()).size(), 1);

        failed = RecordingSteps::play(*program, {"wait 1 1 2.5", "F9"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(program->waitForLog(QStringLiteral("stop record: ")));
        QTRY_COMPARE_WITH_TIMEOUT(finishedFiles(program->saveFolder()).size(), 1, 30000);
        const QString file = finishedFiles(program->saveFolder()).first();
        checkTone(file, 2.0);
        const double recorded = RecordingSteps::sum(program->encodedSecondsOfLastRecording());
        QVERIFY(qAbs(EngineTest::probe(file).duration - recorded) < 0.15);
        QVERIFY(program->sendCloseRequest());
        QVERIFY(program->waitForExit(30000));
    }

    void twoCopiesRecordIntoOneFolder()
    {
        // Two users (or a copy with a runtime folder of its own, which the
        // one-instance lock does not see) record into one shared save folder
        // at the same time: each keeps its own audio in its own file.
        RunningProgram *first = nullptr;
        const QString dir = freshRun(&first);
        QVERIFY(!dir.isEmpty());
        const QString shared = first->saveFolder();
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(RunningProgram::copyProgramFolder(dir + QStringLiteral("/bin2")));
        RunningProgram second(dir + QStringLiteral("/bin2"));
        second.setHome(dir + QStringLiteral("/home2"));
        QVERIFY(QFile::link(shared.chopped(1), second.saveFolder().chopped(1)));
        const QString runtime = dir + QStringLiteral("/run2");
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString firstRuntime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
        second.environment().insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        second.environment().insert(QStringLiteral("PULSE_SERVER"),
                                    QStringLiteral("unix:") + firstRuntime + QStringLiteral("/pulse/native"));
        QVERIFY(first->start());
        QVERIFY(second.start());

        // The first records about four seconds, the second about two within them.
        QString failed = RecordingSteps::play(*first, {"F7", "wait 1 1 1"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        failed = RecordingSteps::play(second, {"F7", "wait 1 1 2", "F9"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        failed = RecordingSteps::play(*first, {"wait 1 1 4", "F9"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QTRY_COMPARE_WITH_TIMEOUT(finishedFiles(shared).size(), 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(segmentFiles(shared), QStringList(), 30000);

        for (RunningProgram *program : {first, &second}) {
            // Its catalogue names its file, which holds what it recorded. (The
            // catalogue is written just after the file is in place.)
            QString mine;
            const auto findMine = [&] {
                for (const QString &file : finishedFiles(shared)) {
                    if (program->catalogueText().contains(QFileInfo(file).fileName()))
                        mine = file;
                }
                return !mine.isEmpty();
            };
            QTRY_VERIFY2_WITH_TIMEOUT(findMine(), qPrintable(program->catalogueText()), 10000);
            const double recorded = RecordingSteps::sum(program->encodedSecondsOfLastRecording());
            QVERIFY2(qAbs(EngineTest::probe(mine).duration - recorded) < 0.15,
                     qPrintable(QStringLiteral("%1: %2 s, recorded %3 s")
                                    .arg(mine)
                                    .arg(EngineTest::probe(mine).duration)
                                    .arg(recorded)));
            checkTone(mine, 1.5);
            QVERIFY(program->sendCloseRequest());
            QVERIFY(program->waitForExit(30000));
        }
    }
};

// A GUI application: its display connection keeps the test display from resetting
// between two runs of the program.
QTEST_MAIN(TestRecoveryExit)
#include "tst_recoveryexit.moc"
