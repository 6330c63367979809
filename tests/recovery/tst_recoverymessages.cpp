// What the main window tells the user when a recording cannot start, is cut
// off by a real cause, or holds nothing, and when the recordings list cannot
// be read or saved: the notice's title and text, read from the message
// dialog on screen.
#include "AudioTestSupport.h"
#include "Brevane.h"
#include "Platform.h"
#include "QToolTipWidget.h"
#include "RecordAudioCore.h"
#include "RecordingCatalogue.h"
#include "RecordingSession.h"
#include "RecoveryChecks.h"
#include "TestSupport.h"
#include "TmpfsMount.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// A sound server of the test's own, with a 440 Hz tone playing into its
// speakers, which the test can take away while a capture reads from it.
class PrivateSoundServer
{
public:
    // Builds the server in steps that each depend on the last. It makes the folder, writes a
    // startup script, starts pulseaudio with that script, and waits until pactl can reach it. Only
    // then does it start the tone player. m_ready ends up true only if the server started,
    // answered within 10 s, and the player started.
    explicit PrivateSoundServer(const QString &dir) : m_dir(dir)
    {
        QDir().mkpath(dir);
        // The folder becomes XDG_RUNTIME_DIR for the server and its clients, so it is limited to
        // its owner before anything is put in it.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString script = dir + QStringLiteral("/server.pa");
        // The socket path written here is the same one address() builds, so any client given
        // address() reaches this server and no other. The null sink named speakers becomes the
        // default output.
        EngineTest::writeFile(script, "load-module module-native-protocol-unix socket=" + dir.toLocal8Bit() +
                                          "/native\n"
                                          "load-module module-null-sink sink_name=speakers "
                                          "sink_properties=device.description=Speakers\n"
                                          "set-default-sink speakers\n");
        // The same environment goes to the server, to each pactl poll and to the tone player, so
        // none of them falls back to the test environment's own sound server.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
        env.insert(QStringLiteral("PULSE_SERVER"), address());
        m_server.setProcessEnvironment(env);
        // -n skips the default configuration, so only the script's modules load. --daemonize=no
        // keeps the server a child of m_server, so stop() can end it. --exit-idle-time=-1 keeps it
        // up while no client is connected.
        m_server.start(QStringLiteral("pulseaudio"),
                       {"-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                        "--log-target=file:" + dir + "/pulseaudio.log"});
        // waitForStarted only means the process was launched; the socket may not exist yet. So
        // pactl info is run again and again until it exits with 0, for up to 10 s.
        m_ready = m_server.waitForStarted() && QTest::qWaitFor(
                                                   [&] {
                                                       QProcess info;
                                                       info.setProcessEnvironment(env);
                                                       info.start(QStringLiteral("pactl"), {"info"});
                                                       return info.waitForFinished() && info.exitCode() == 0;
                                                   },
                                                   10000);
        // -re paces the sine to real time, so the speakers carry a steady 440 Hz for as long as
        // the test runs, at the rate a capture reads it.
        m_tone.setProcessEnvironment(env);
        m_tone.start(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                                                "sine=frequency=440:sample_rate=44100", "-f", "pulse",
                                                "-buffer_duration", "50", "-device", "speakers", "tone"});
        // Stays false when the server part already failed, even if the player starts.
        m_ready = m_ready && m_tone.waitForStarted();
    }
    // The player is ended before the server. stop() returns at once when the test has already
    // stopped the server.
    ~PrivateSoundServer()
    {
        m_tone.kill();
        m_tone.waitForFinished();
        stop();
    }
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    bool isReady() const { return m_ready; }
    // Unix socket inside the server's own folder. It is set as PULSE_SERVER for the program under
    // test.
    QString address() const { return QStringLiteral("unix:") + m_dir + QStringLiteral("/native"); }
    // The server goes away, as when it crashes or the user ends it.
    void stop()
    {
        // Calling stop() twice is harmless: it does nothing once the server has exited. A polite
        // terminate gets 5 s before the process is killed.
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

private:
    QString m_dir;
    QProcess m_server;
    QProcess m_tone;
    // Set only in the constructor.
    bool m_ready = false;
};

// Returns the first visible message dialog among the top-level widgets, or null when none is
// shown.
QToolTipWidget *visibleNotice()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *notice = qobject_cast<QToolTipWidget *>(window);
        if (notice && notice->isVisible())
            return notice;
    }
    return nullptr;
}

// The folder of the running recording's segments.
QString segmentFolder(Brevane &w)
{
    // Expects w to have a RecordingSession child named session. The caller appends a file name
    // straight onto the result.
    return w.findChild<RecordingSession *>(QStringLiteral("session"))->segmentFolder();
}

// Gives an empty string while no notice is shown, so the QTRY checks keep polling instead of
// failing at once. It expects the notice to hold a QLabel with the given object name.
QString noticeText(const char *label)
{
    QToolTipWidget *notice = visibleNotice();
    return notice ? notice->findChild<QLabel *>(QLatin1String(label))->text() : QString();
}
} // namespace

// Each slot builds its own main window in this process and reads the notice off screen. appDir is
// the application folder shared by all the slots.
class TestRecoveryMessages : public QObject
{
    Q_OBJECT

private:
    // Holds log.txt and Brevane.json for every slot. cleanup() deletes log.txt after each slot, so
    // waitForAudio never finds an earlier slot's progress line.
    QTemporaryDir appDir;
    int folderCount = 0;

    // Each call makes a new folder: messages1, messages2, and so on. The returned path ends in
    // '/', so startsWith(folder) fails for a sibling such as messages1 renamed or messages10.
    QString newSaveFolder(Brevane &w)
    {
        const QString folder = TestSupport::testRoot() + QStringLiteral("/messages%1").arg(++folderCount);
        QDir().mkpath(folder);
        w.recorder()->setSaveFolder(folder);
        // Sets a 10 s wait limit. Slots that need a shorter limit set it after this call, or this
        // value would replace theirs.
        w.findChild<RecordAudioCore *>(QStringLiteral("engine"))->setWaitLimitMs(10000);
        return folder + QLatin1Char('/');
    }

    // Polls the log for the progress line that reports one second of audio, for up to 30 s.
    bool waitForAudio()
    {
        return QTest::qWaitFor(
            [&] { return TestSupport::logText(appDir.path()).contains(QLatin1String("time=00:00:01")); },
            30000);
    }

    void closeNotice()
    {
        if (QToolTipWidget *notice = visibleNotice())
            notice->close();
    }

private slots:
    // Runs before any Brevane is built, so every window uses the temporary folder as its
    // application folder.
    void initTestCase()
    {
        QVERIFY(appDir.isValid());
        Platform::setApplicationDirForTesting(appDir.path());
    }

    void cleanup()
    {
        closeNotice();
        QFile::remove(appDir.filePath(QStringLiteral("log.txt")));
    }

    void toolMissingAtStart()
    {
        QTemporaryDir emptyDir;
        // Neither the test's folder nor PATH holds the capture tool.
        EngineTest::PathGuard path(emptyDir.path());
        // Declared after the PATH guard, so the window is destroyed before the guard goes away.
        Brevane w;
        w.show();
        const QString folder = newSaveFolder(w);
        w.slot_startRecordSound();
        QTRY_COMPARE_WITH_TIMEOUT(noticeText("labelTipText1"), QStringLiteral("录音无法开始"), 10000);
        QVERIFY2(noticeText("labelTipText2")
                     .contains(QStringLiteral("找不到录音程序 ffmpeg.exe，请重新安装本软件。")),
                 qPrintable(noticeText("labelTipText2")));
        // The notice must be on screen before its picture is taken.
        QVERIFY(QTest::qWaitForWindowExposed(visibleNotice()));
        TestSupport::saveScreenshot(visibleNotice(), TestSupport::shotsDir(QStringLiteral("recovery")),
                                    QStringLiteral("tool-missing"));
        QCOMPARE(w.recorder()->state(), Idle);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    }

    void soundServerNotRunningAtStart()
    {
        // Nothing answers at the server's address: the start says so rather
        // than blaming an unplugged device.
        const QByteArray savedServer = qgetenv("PULSE_SERVER");
        // No server ever listens on this socket path, so the connection fails the way it does when
        // no server runs.
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(TestSupport::testRoot()) + "/no-server/native");
        // isNull tells an unset variable from an empty one, so the variable is either put back or
        // removed again. The guard is declared before w, so the window is gone before the variable
        // is restored.
        auto restore = qScopeGuard([savedServer] {
            if (savedServer.isNull())
                qunsetenv("PULSE_SERVER");
            else
                qputenv("PULSE_SERVER", savedServer);
        });
        Brevane w;
        w.show();
        const QString folder = newSaveFolder(w);
        w.slot_startRecordSound();
        // Given longer than the missing-tool case.
        QTRY_COMPARE_WITH_TIMEOUT(noticeText("labelTipText1"), QStringLiteral("录音无法开始"), 15000);
        QVERIFY2(noticeText("labelTipText2").startsWith(QStringLiteral("声音服务没有运行。")),
                 qPrintable(noticeText("labelTipText2")));
        QCOMPARE(w.recorder()->state(), Idle);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    }

    void microphoneStartWithoutSoundServer()
    {
        // No server: the listing finds no microphone, and says why.
        const QByteArray savedServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(TestSupport::testRoot()) + "/no-server/native");
        auto restore = qScopeGuard([savedServer] {
            if (savedServer.isNull())
                qunsetenv("PULSE_SERVER");
            else
                qputenv("PULSE_SERVER", savedServer);
        });
        Brevane w;
        w.show();
        const QString folder = newSaveFolder(w);
        // The Microphone value is used as the combo box index.
        w.findChild<QComboBox *>(QStringLiteral("comboboxVoiceFrom"))->setCurrentIndex(Microphone);
        w.slot_startRecordSound();
        QTRY_COMPARE_WITH_TIMEOUT(noticeText("labelTipText1"), QStringLiteral("录音无法开始"), 15000);
        QVERIFY2(noticeText("labelTipText2").startsWith(QStringLiteral("声音服务没有运行。")),
                 qPrintable(noticeText("labelTipText2")));
        QCOMPARE(w.recorder()->state(), Idle);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    }

    void saveFolderRenamedWhileRecording()
    {
        Brevane w;
        w.show();
        const QString folder = newSaveFolder(w);
        w.slot_startRecordSound();
        QVERIFY(waitForAudio());
        // One more second after the first logged second, so the segment holds well over 1.5 s.
        QTest::qWait(1000);
        // Example: …/messages4/ becomes …/messages4, then …/messages4 renamed. A rename on the
        // same file system carries the open segment files along with it.
        const QString moved = folder.chopped(1) + QStringLiteral(" renamed");
        QVERIFY(QDir().rename(folder.chopped(1), moved));
        w.slot_EndRecordSound();
        QTRY_VERIFY_WITH_TIMEOUT(!noticeText("labelTipText2").isEmpty(), 30000);
        const QString text = noticeText("labelTipText2");
        QVERIFY2(text.contains(QStringLiteral("保存文件夹在录音时被移动")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("录音时间太短")), qPrintable(text));
        QCOMPARE(w.recorder()->state(), Idle);
        // The audio went with the folder and is kept there whole.
        const QStringList folders =
            QDir(moved).entryList({QStringLiteral(".quellin-*")}, QDir::Dirs | QDir::Hidden);
        // Exactly one recording folder must have moved with the save folder.
        QCOMPARE(folders.size(), 1);
        QVERIFY2(text.contains(Platform::toNativeSeparators(moved + QLatin1Char('/') + folders.first())),
                 qPrintable(text));
        const QString segment = moved + QLatin1Char('/') + folders.first() + QStringLiteral("/0.mp3");
        // Expects more than 1.5 s of audio in the first segment.
        QVERIFY2(EngineTest::probe(segment).duration > 1.5, qPrintable(segment));
        QVERIFY(EngineTest::toneContent(segment).share440 > 0.8);
    }

    void soundServerGoneWhileRecording()
    {
        // Its own server, so the test can stop it without touching the one the other slots use.
        PrivateSoundServer server(TestSupport::testRoot() + QStringLiteral("/server"));
        QVERIFY(server.isReady());
        const QByteArray savedServer = qgetenv("PULSE_SERVER");
        // Set before the window is built, so the capture connects to the private server.
        qputenv("PULSE_SERVER", server.address().toLocal8Bit());
        Brevane w;
        w.show();
        const QString folder = newSaveFolder(w);
        w.slot_startRecordSound();
        QVERIFY(waitForAudio());
        QTest::qWait(1000);
        // Ends the server while the capture reads from it.
        server.stop();
        // Back to the test environment's server; an empty value is no server.
        if (savedServer.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", savedServer);

        QTRY_COMPARE_WITH_TIMEOUT(noticeText("labelTipText1"), QStringLiteral("录音已中断"), 15000);
        const QString text = noticeText("labelTipText2");
        QVERIFY(QTest::qWaitForWindowExposed(visibleNotice()));
        TestSupport::saveScreenshot(visibleNotice(), TestSupport::shotsDir(QStringLiteral("recovery")),
                                    QStringLiteral("interrupted"));
        QCOMPARE(w.recorder()->state(), Idle);
        // The kept part is named, is really there, and holds the tone.
        const QString kept = w.findChild<RecordAudioCore *>(QStringLiteral("engine"))->writtenPath();
        QVERIFY(!kept.isEmpty());
        QVERIFY2(text.contains(Platform::toNativeSeparators(kept)), qPrintable(text));
        // The kept file lies inside this slot's save folder, not in a folder with a similar name.
        QVERIFY(kept.startsWith(folder));
        QVERIFY(EngineTest::probe(kept).duration > 1.0);
        QVERIFY(EngineTest::toneContent(kept).share440 > 0.8);
        // Reads the catalogue file itself, so the entry must already be written to disk, not only
        // held in memory.
        QVERIFY(EngineTest::readFile(appDir.filePath(QStringLiteral("Brevane.json")))
                    .contains(QFileInfo(kept).fileName().toUtf8()));
        // A sentence the user can act on, not the tool's output.
        QVERIFY2(text.startsWith(QStringLiteral("声音服务没有运行。")), qPrintable(text));
    }

    void hungCaptureIsNamedAtStop_data()
    {
        QTest::addColumn<bool>("wroteAudio");
        QTest::newRow("hung before writing") << false;
        QTest::newRow("hung after writing audio") << true;
    }

    // The tool script stands in for both programs. A device listing exits with 1. A call with '-i
    // -' is the encoder: it takes its last argument as the output path. Any other call is the
    // capture, which runs the real ffmpeg to send a live 440 Hz stereo stream at 48 kHz to stdout.
    // The encoder then ignores TERM and INT and sleeps for ten minutes.
    void hungCaptureIsNamedAtStop()
    {
        // An encoder that ignores the end of its input and the terminate
        // request; it may have written a few seconds of audio before it
        // stopped answering. The capture sends a tone as it plays.
        QFETCH(bool, wroteAudio);
        QTemporaryDir toolDir;
        QVERIFY(EngineTest::writeToolScript(
            toolDir.path(),
            QByteArray("dir=$(dirname \"$0\")\n"
                       "case \"$*\" in *-list_devices*) exit 1 ;; *'-i -'*) ;; *)\n"
                       "  exec /usr/bin/ffmpeg -nostdin -v error -re -f lavfi -i "
                       "sine=frequency=440:sample_rate=48000 -ac 2 -f s16le - ;; esac\n"
                       "for a; do last=$a; done\n") +
                (wroteAudio
                     ? "head -c 384000 | /usr/bin/ffmpeg -nostdin -v error -y -f s16le -ar 48000 -ac 2 "
                       "-i - -ab 128k \"$last\"\ntouch \"$dir/written\"\n"
                     : "") +
                "trap '' TERM INT\nexec sleep 600\n"));
        // The guard lets the engine find the tool script in place of the real tools.
        EngineTest::PathGuard path(toolDir.path());
        Brevane w;
        w.show();
        const QString folder = newSaveFolder(w);
        auto *engine = w.findChild<RecordAudioCore *>(QStringLiteral("engine"));
        // Set after newSaveFolder, so it replaces the 10 s set there. The stop then gives up on
        // the hung encoder after 1.5 s.
        engine->setWaitLimitMs(1500);
        w.slot_startRecordSound();
        // With audio, the stop waits for the marker file, so the 2 s are fully encoded first.
        // Without audio, 500 ms is too short for anything to reach a file.
        if (wroteAudio)
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(toolDir.path() + QStringLiteral("/written")), 15000);
        else
            QTest::qWait(500);
        w.slot_EndRecordSound();

        QTRY_COMPARE_WITH_TIMEOUT(noticeText("labelTipText1"), QStringLiteral("录音已中断"), 10000);
        const QString text = noticeText("labelTipText2");
        QVERIFY2(text.startsWith(QStringLiteral("录音程序停止响应，已被强制结束。")), qPrintable(text));
        QCOMPARE(w.recorder()->state(), Idle);
        // Nothing was written, so no path is named and the folder stays empty.
        if (!wroteAudio) {
            QVERIFY2(text.contains(QStringLiteral("没有录到声音")), qPrintable(text));
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
            return;
        }
        // What it wrote is kept, named, and entered.
        QVERIFY(QTest::qWaitForWindowExposed(visibleNotice()));
        TestSupport::saveScreenshot(visibleNotice(), TestSupport::shotsDir(QStringLiteral("recovery")),
                                    QStringLiteral("capture-hung"));
        const QString kept = engine->writtenPath();
        QVERIFY2(text.contains(Platform::toNativeSeparators(kept)), qPrintable(text));
        // 384000 bytes at 48000 Hz × 2 channels × 2 bytes = 192000 bytes a second, which is 2.0 s.
        QVERIFY(qAbs(EngineTest::probe(kept).duration - 2.0) < 0.1);
        QVERIFY(EngineTest::readFile(appDir.filePath(QStringLiteral("Brevane.json")))
                    .contains(QFileInfo(kept).fileName().toUtf8()));
    }

    // Saves the current catalogue, writes a truncated one, and checks that opening the window
    // moves the broken file aside unchanged and names it. Afterwards the catalogue is put back.
    void unreadableListIsToldAndKept()
    {
        const QString file = appDir.filePath(QStringLiteral("Brevane.json"));
        const QByteArray earlier = EngineTest::readFile(file);
        const QByteArray broken("[\n    {\n        \"fileName\": \"09_00_00.mp3\",\n");
        QVERIFY(EngineTest::writeFile(file, broken));
        {
            // The window lives in its own scope, so it is destroyed before the catalogue is
            // restored.
            Brevane w;
            w.show();
            QTRY_COMPARE_WITH_TIMEOUT(noticeText("labelTipText1"), QStringLiteral("录音列表无法读取"), 5000);
            const QString aside = file + QStringLiteral(".unreadable");
            QVERIFY2(noticeText("labelTipText2").contains(Platform::toNativeSeparators(aside)),
                     qPrintable(noticeText("labelTipText2")));
            QCOMPARE(EngineTest::readFile(aside), broken);
            QVERIFY(QTest::qWaitForWindowExposed(visibleNotice()));
            TestSupport::saveScreenshot(visibleNotice(), TestSupport::shotsDir(QStringLiteral("recovery")),
                                        QStringLiteral("list-unreadable"));
            closeNotice();
            QFile::remove(aside);
        }
        // When the earlier read gave nothing, an empty JSON list is written, so later slots start
        // from a catalogue they can read.
        QVERIFY(EngineTest::writeFile(file, earlier.isEmpty() ? QByteArray("[]") : earlier));
    }

    void unsavedListIsToldAndWrittenLater()
    {
        // The program's own folder on a small file system that is full: the
        // recording is saved, its entry is not.
        const QString dataDir = TestSupport::testRoot() + QStringLiteral("/fulldata");
        // Needs the mount, so this fails rather than skips where no tmpfs can be mounted.
        TmpfsMount mount(dataDir, QStringLiteral("64k"));
        QVERIFY2(mount.mounted(), qPrintable(mount.error()));
        Platform::setApplicationDirForTesting(dataDir);
        const QString file = dataDir + QStringLiteral("/Brevane.json");
        // An empty list goes on the small disk first; only then is the rest of the disk filled.
        QVERIFY(EngineTest::writeFile(file, "[\n]\n"));
        QFile filler(dataDir + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // Writes 4 kB blocks until a write is short or a flush fails, which leaves the 64 kB disk
        // full.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        QString kept;
        {
            Brevane w;
            w.show();
            // The save folder sits under testRoot, off the full disk, so the audio itself can be
            // written.
            const QString folder = newSaveFolder(w);
            w.slot_startRecordSound();
            // The log cannot be written either: the segment's size tells
            // that audio came in (a second at 128 kbit/s is 16 kB).
            QVERIFY2(QTest::qWaitFor(
                         [&] { return QFileInfo(segmentFolder(w) + QStringLiteral("0.mp3")).size() > 24000; },
                         30000),
                     qPrintable(noticeText("labelTipText2")));
            w.slot_EndRecordSound();
            QTRY_COMPARE_WITH_TIMEOUT(noticeText("labelTipText1"), QStringLiteral("录音列表无法保存"), 10000);
            const QString text = noticeText("labelTipText2");
            QVERIFY2(text.contains(QStringLiteral("No space left on device")), qPrintable(text));
            kept = w.findChild<RecordAudioCore *>(QStringLiteral("engine"))->writtenPath();
            QVERIFY(QFileInfo::exists(kept));
            // The catalogue on the full disk still holds only the empty list.
            QCOMPARE(EngineTest::readFile(file), QByteArray("[\n]\n"));
            QVERIFY(QTest::qWaitForWindowExposed(visibleNotice()));
            TestSupport::saveScreenshot(visibleNotice(), TestSupport::shotsDir(QStringLiteral("recovery")),
                                        QStringLiteral("list-unsaved"));
            // Room again; the entry goes out at the latest when the program ends.
            QVERIFY(QFile::remove(dataDir + QStringLiteral("/filler")));
            closeNotice();
            // The window is closed, then destroyed at the end of the scope. The entry must be on
            // disk by the time of the check below.
            w.close();
        }
        const QByteArray written = EngineTest::readFile(file);
        // Restored before the final check, because a failing QVERIFY returns at once and would
        // leave later slots using the full disk.
        Platform::setApplicationDirForTesting(appDir.path());
        QVERIFY2(written.contains(QFileInfo(kept).fileName().toUtf8()), written.constData());
    }

    void microphoneUnpluggedWhileRecording()
    {
        // Puts the microphone back however the slot ends.
        auto restore = qScopeGuard([] { EngineTest::restoreUsbMicrophone(); });
        Brevane w;
        w.show();
        const QString folder = newSaveFolder(w);
        auto *from = w.findChild<QComboBox *>(QStringLiteral("comboboxVoiceFrom"));
        QVERIFY(from);
        from->setCurrentIndex(Microphone);
        w.slot_startRecordSound();
        QVERIFY(waitForAudio());
        QTest::qWait(1000);
        // Unloads the module behind the usbmic source while the capture reads from it.
        QVERIFY(EngineTest::unloadModule(EngineTest::moduleOfSource(QStringLiteral("usbmic"))));

        QTRY_COMPARE_WITH_TIMEOUT(noticeText("labelTipText1"), QStringLiteral("录音已中断"), 15000);
        const QString text = noticeText("labelTipText2");
        QVERIFY2(text.startsWith(QStringLiteral("录音设备已断开（麦克风可能已被拔出）。")), qPrintable(text));
        QCOMPARE(w.recorder()->state(), Idle);
        // The part recorded before is kept, and holds the microphone only.
        const QString kept = w.findChild<RecordAudioCore *>(QStringLiteral("engine"))->writtenPath();
        QVERIFY(!kept.isEmpty());
        QVERIFY2(text.contains(Platform::toNativeSeparators(kept)), qPrintable(text));
        QVERIFY(kept.startsWith(folder));
        QVERIFY(EngineTest::probe(kept).duration > 1.0);
        const EngineTest::ToneContent tone = EngineTest::toneContent(kept);
        // The kept part must be mostly 880 Hz and almost free of the 440 Hz speaker tone. This
        // shows it was recorded from the microphone.
        QVERIFY2(tone.share880 > 0.8 && tone.share440 < 0.05,
                 qPrintable(QStringLiteral("440 Hz: %1, 880 Hz: %2").arg(tone.share440).arg(tone.share880)));
    }

    void stopBeforeAnyAudio()
    {
        // A capture that runs but never sends a frame (a source that gives
        // nothing); the encoder is the real one. F7 then F9 at once: the stop
        // waits for the first sound as long as a start may take, then the
        // capture is named as not answering, and nothing is kept.
        QTemporaryDir toolDir;
        // Device listing exits with 1. The encoder call runs the real ffmpeg with the same
        // arguments. The capture prints only the line ffmpeg shows once it is running, then loops
        // without writing audio and exits with 0 on TERM.
        QVERIFY(EngineTest::writeToolScript(toolDir.path(),
                                            "case \"$*\" in *-list_devices*) exit 1 ;;\n"
                                            "*'-i -'*) exec /usr/bin/ffmpeg \"$@\" ;; esac\n"
                                            "echo 'Press [q] to stop, [?] for help' >&2\n"
                                            "trap 'exit 0' TERM\nwhile :; do sleep 0.05; done\n"));
        EngineTest::PathGuard path(toolDir.path());
        Brevane w;
        w.show();
        const QString folder = newSaveFolder(w);
        // Snapshot of the catalogue, to show later that nothing was added.
        const QByteArray catalogueBefore =
            EngineTest::readFile(appDir.filePath(QStringLiteral("Brevane.json")));
        // Set after newSaveFolder, so the wait for the first sound ends after 1.5 s.
        w.findChild<RecordAudioCore *>(QStringLiteral("engine"))->setWaitLimitMs(1500);
        w.slot_startRecordSound();
        // The stop is called straight after the start, before any frame could arrive.
        w.slot_EndRecordSound();
        QTRY_VERIFY2_WITH_TIMEOUT(
            noticeText("labelTipText2").startsWith(QStringLiteral("录音程序没有响应，已被强制结束。")),
            qPrintable(noticeText("labelTipText2") + QLatin1Char('\n') + TestSupport::logText(appDir.path())),
            10000);
        QCOMPARE(w.recorder()->state(), Idle);
        QVERIFY(QTest::qWaitForWindowExposed(visibleNotice()));
        TestSupport::saveScreenshot(visibleNotice(), TestSupport::shotsDir(QStringLiteral("recovery")),
                                    QStringLiteral("nothing-recorded-inprocess"));
        // No files, no recording folders, and an unchanged catalogue.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        QCOMPARE(RecoveryChecks::recordingFolders(folder), QStringList());
        QCOMPARE(EngineTest::readFile(appDir.filePath(QStringLiteral("Brevane.json"))), catalogueBefore);
    }
};

QTEST_MAIN(TestRecoveryMessages)
#include "tst_recoverymessages.moc"
