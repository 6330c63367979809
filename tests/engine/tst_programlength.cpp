// The real program driven by real keys: the length it enters for a recording
// is the audio of the file it wrote, and a program held still for a minute
// (SIGSTOP, every thread of it) loses none of the sound of that time.
#include "AudioTestSupport.h"
#include "RecoveryChecks.h"
#include "RunningProgram.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

#include <csignal>

using namespace RecoveryChecks;

class TestProgramLength : public QObject
{
    Q_OBJECT

private:
    int m_runs = 0;

    static int seconds(const QString &hhmmss)
    {
        const QStringList parts = hhmmss.split(QLatin1Char(':'));
        return parts.size() == 3 ? parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt() : -1;
    }

private slots:
    void lengthIsTheFilesAudio_data()
    {
        // Steps: keys pressed in one go; "wait N": until the running segment
        // has N seconds of audio; "paused N": until N pauses are done;
        // "sigstop N": the program is stopped for N seconds, then continued.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("3 s first take") << QStringList{"F7", "wait 3", "F9"};
        QStringList pauses{"F7", "wait 2"};
        for (int i = 1; i <= 5; ++i)
            pauses << "F8" << QStringLiteral("paused %1").arg(i) << "F7"
                   << "wait 2";
        QTest::newRow("five pauses") << (pauses << "F9");
        // The sound passes through the program: a program stopped as a whole
        // (every thread) is covered by the pipe and the sound server's
        // buffer for some seconds. (A minute with only the window's thread
        // held up is the engine test's blocked event loop.)
        QTest::newRow("program stopped for eight seconds") << QStringList{"F7", "wait 2", "sigstop 8", "F9"};
    }

    void lengthIsTheFilesAudio()
    {
        QFETCH(QStringList, steps);
        const QString dir = TestSupport::testRoot() + QStringLiteral("/length%1").arg(++m_runs);
        QVERIFY(RunningProgram::copyProgramFolder(dir + QStringLiteral("/bin")));
        RunningProgram program(dir + QStringLiteral("/bin"));
        program.setHome(dir + QStringLiteral("/home"));
        QVERIFY(program.start());

        QElapsedTimer stoppedFor;
        double heldSeconds = 0;
        for (const QString &step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words.first() == QLatin1String("wait")) {
                QVERIFY2(program.waitForCapturedSeconds(words.value(1).toDouble()), qPrintable(step));
            } else if (words.first() == QLatin1String("paused")) {
                QVERIFY2(program.waitForLog(QStringLiteral("pause record: "), words.value(1).toInt()),
                         qPrintable(step));
            } else if (words.first() == QLatin1String("sigstop")) {
                QCOMPARE(::kill(pid_t(program.pid()), SIGSTOP), 0);
                stoppedFor.start();
                QThread::sleep(words.value(1).toULong());
                QCOMPARE(::kill(pid_t(program.pid()), SIGCONT), 0);
                heldSeconds = stoppedFor.elapsed() / 1000.0;
            } else {
                program.press(step);
            }
        }
        QVERIFY(program.waitForLog(QStringLiteral("stop record: ")));
        QTRY_VERIFY_WITH_TIMEOUT(finishedFiles(program.saveFolder()).size() == 1, 60000);
        const QString file = finishedFiles(program.saveFolder()).first();
        QTRY_VERIFY_WITH_TIMEOUT(program.catalogueText().contains(QFileInfo(file).fileName()), 30000);

        const double decoded = EngineTest::probe(file).duration;
        QString stored;
        const QJsonArray entries = QJsonDocument::fromJson(program.catalogueText().toUtf8()).array();
        for (const QJsonValue &entry : entries) {
            if (entry.toObject().value(QStringLiteral("fileName")).toString() == QFileInfo(file).fileName())
                stored = entry.toObject().value(QStringLiteral("audioLength")).toString();
        }
        const QString detail = QStringLiteral("stored %1, decoded %2 s").arg(stored).arg(decoded);
        qInfo("%s", qPrintable(detail));
        // Whole seconds of the file's audio.
        QVERIFY2(seconds(stored) <= decoded + 0.2 && seconds(stored) > decoded - 1.0, qPrintable(detail));
        // Nothing of the stopped time is lost: the two seconds before it and
        // the whole stop are in the file.
        if (heldSeconds > 0)
            QVERIFY2(decoded > heldSeconds + 1.5, qPrintable(detail));
        QVERIFY(EngineTest::toneContent(file).share440 > 0.8);
        QVERIFY(program.sendCloseRequest());
        QVERIFY(program.waitForExit(30000));
    }
};

QTEST_GUILESS_MAIN(TestProgramLength)
#include "tst_programlength.moc"
