// What the engine does when the capture tool misbehaves in ways the real one
// cannot be made to: a listing that never ends, a tool that cannot be
// started, a capture that ignores the request to end, a capture that prints
// after its end. The user is told why
// in the interface's language; the log says it in the same words in every
// language.

#include "AudioTestSupport.h"
#include "EngineSteps.h"
#include "Platform.h"
#include "RecordAudioCore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using namespace EngineTest;

class tst_ToolFailures : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hangingListingIsGivenUp();
    void toolThatCannotStart_data();
    void toolThatCannotStart();
    void captureIgnoringTheEndIsNotWaitedFor();
    void lastWordsOfAnEndedCaptureStayOutOfTheNextRecording();

private:
    QString logText() const { return QString::fromUtf8(readFile(m_appDir->path() + "/log.txt")); }

    QScopedPointer<QTemporaryDir> m_appDir;
    QScopedPointer<QTemporaryDir> m_toolDir;
    QScopedPointer<QTemporaryDir> m_saveDir;
};

void tst_ToolFailures::init()
{
    m_appDir.reset(new QTemporaryDir);
    m_toolDir.reset(new QTemporaryDir);
    m_saveDir.reset(new QTemporaryDir);
    QVERIFY(m_appDir->isValid() && m_toolDir->isValid() && m_saveDir->isValid());
    Platform::setApplicationDirForTesting(m_appDir->path());
}

void tst_ToolFailures::cleanup()
{
    Platform::setApplicationDirForTesting(QString());
}

void tst_ToolFailures::hangingListingIsGivenUp()
{
    const QString pidFile = m_toolDir->path() + "/pid";
    QVERIFY(writeToolScript(m_toolDir->path(), "echo $$ > '" + pidFile.toUtf8() +
                                                   "'\necho 'DirectShow audio devices'\nexec sleep 600\n"));
    RecordAudioCore engine(nullptr);
    // A microphone found by a listing that worked stays through one that hangs.
    QVERIFY(EngineSteps::listDevices(engine));
    const QString mic = QStringLiteral("\"Microphone (USB Audio)\"");
    QCOMPARE(engine.micDeviceName(), mic);

    PathGuard path(m_toolDir->path());
    engine.setWaitLimitMs(500);
    QVERIFY(EngineSteps::listDevices(engine));
    QCOMPARE(engine.micDeviceName(), mic);

    const qint64 pid = readFile(pidFile).trimmed().toLongLong();
    QVERIFY(pid > 0);
    QVERIFY2(!processAlive(pid), "the listing is still running");
}

void tst_ToolFailures::toolThatCannotStart_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("told");
    QTest::newRow("Chinese") << QString() << QStringLiteral("找不到录音程序 ffmpeg.exe，请重新安装本软件。");
    QTest::newRow("English") << QStringLiteral("quellin_en")
                             << QStringLiteral(
                                    "The capture tool ffmpeg.exe is missing; please reinstall the program.");
}

void tst_ToolFailures::toolThatCannotStart()
{
    QFETCH(QString, translation);
    QFETCH(QString, told);
    QTranslator translator;
    if (!translation.isEmpty()) {
        QVERIFY(translator.load(translation, QStringLiteral(QUELLIN_PROGRAM_DIR "/translations")));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    // No ffmpeg.exe anywhere on the search path.
    PathGuard path(m_toolDir->path());
    RecordAudioCore engine(nullptr);
    QSignalSpy failed(&engine, &RecordAudioCore::captureFailed);
    const QString folder = m_saveDir->path() + "/";
    engine.startRecord(folder, 128, SystemSound);
    QCOMPARE(failed.count(), 0); // never inside startRecord itself
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), told);
    QVERIFY(!QFile::exists(folder + "0.mp3"));

    QVERIFY(EngineSteps::stop(engine, folder + "12_00_00.mp3"));
    QVERIFY(engine.writtenPath().isEmpty());
    const QString log = logText();
    QVERIFY2(log.contains(" stop record: fail\n"), qPrintable(log));
    QVERIFY2(log.contains(" capture failed: 找不到录音程序 ffmpeg.exe，请重新安装本软件。\n"),
             qPrintable(log));
    QCOMPARE(engine.lastOutcome(), SegmentJoiner::NothingRecorded);
    QVERIFY(log.contains(" nothing recorded: no segment holds audio\n"));
    QVERIFY(QDir(folder).isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 1);
}

void tst_ToolFailures::captureIgnoringTheEndIsNotWaitedFor()
{
    // A capture that ignores "q" and the terminate request, sending a tone
    // as PCM; the encoder is the real ffmpeg.
    const QString dir = m_toolDir->path();
    QVERIFY(
        writeToolScript(dir, "case \"$*\" in\n"
                             "*-list_devices*) exit 1 ;;\n"
                             "*'-i -'*) exec /usr/bin/ffmpeg \"$@\" ;;\n"
                             "esac\n"
                             "echo $$ >> '" +
                                 dir.toUtf8() +
                                 "/pids'\n"
                                 "trap '' TERM\n"
                                 "exec /usr/bin/ffmpeg -nostdin -v error -re -f lavfi -i sine=frequency=440:"
                                 "sample_rate=48000 -ac 2 -f s16le -\n"));
    PathGuard path(dir);

    RecordAudioCore engine(nullptr);
    QSignalSpy failed(&engine, &RecordAudioCore::captureFailed);
    const QString folder = m_saveDir->path() + "/";
    QVERIFY(EngineSteps::start(engine, folder, SystemSound));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder + "0.mp3").size() > 0, 10000);
    QVERIFY(EngineSteps::pause(engine));
    QVERIFY(EngineSteps::resume(engine));
    QVERIFY(EngineSteps::stop(engine, folder + "13_00_00.mp3", 10000));

    QCOMPARE(engine.lastOutcome(), SegmentJoiner::Written);
    QCOMPARE(engine.writtenPath(), folder + "13_00_00.mp3");
    QVERIFY(toneContent(engine.writtenPath()).share440 > 0.8);
    const QString log = logText();
    QVERIFY2(log.contains(" stop record: success\n"), qPrintable(log));
    const QList<QByteArray> pids = readFile(dir + "/pids").trimmed().split('\n');
    QCOMPARE(pids.size(), 1);
    QTRY_VERIFY2(!processAlive(pids.at(0).toLongLong()), pids.at(0).constData());
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 0); // ends the engine asked for are no failures
}

void tst_ToolFailures::lastWordsOfAnEndedCaptureStayOutOfTheNextRecording()
{
    // A capture is ended once its recording is complete, and the real tool
    // goes on printing a little after that (a broken pipe, its summary). Here
    // it prints a second after its end, into the next recording: none of it
    // is in that recording's log, where it would read as the new capture's.
    const QString dir = m_toolDir->path();
    QVERIFY(writeToolScript(dir, "case \"$*\" in\n"
                                 "*-list_devices*) exit 1 ;;\n"
                                 "*'-i -'*) exec /usr/bin/ffmpeg \"$@\" ;;\n"
                                 "esac\n"
                                 "( /usr/bin/ffmpeg -nostdin -v error -re -f lavfi -i sine=frequency=440:"
                                 "sample_rate=48000 -ac 2 -f s16le -\n"
                                 "  sleep 1; echo \"last words of capture $$\" >&2 ) &\n"
                                 "echo \"first words of capture $$\" >&2\n"
                                 "wait\n"));
    PathGuard path(dir);

    RecordAudioCore engine(nullptr);
    const QString folder = m_saveDir->path() + "/";
    QVERIFY(EngineSteps::start(engine, folder, SystemSound));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder + "0.mp3").size() > 0, 10000);
    QTest::qWait(500);
    QVERIFY(EngineSteps::stop(engine, folder + "14_00_00.mp3"));
    QVERIFY(EngineSteps::start(engine, folder, SystemSound));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(folder + "0.mp3").size() > 0, 10000);
    QTest::qWait(2500);
    QVERIFY(EngineSteps::stop(engine, folder + "14_00_03.mp3"));
    QCOMPARE(engine.lastOutcome(), SegmentJoiner::Written);

    const QString log = logText();
    const int secondStart = log.lastIndexOf(QStringLiteral(" start record: "));
    QVERIFY(secondStart > 0);
    const QString first = log.left(secondStart);
    const QString second = log.mid(secondStart);
    // Each capture's own first words are with its own recording.
    QCOMPARE(first.count(QStringLiteral("first words of capture ")), 1);
    QCOMPARE(second.count(QStringLiteral("first words of capture ")), 1);
    QVERIFY2(!second.contains(QStringLiteral("last words of capture ")), qPrintable(second));
}

QTEST_GUILESS_MAIN(tst_ToolFailures)
#include "tst_toolfailures.moc"
