// The recorder core and the desktop's services: sleep held off through the
// login manager and the notifications of what happens while no window may be
// seen. Neither service runs on a test machine, so the test starts a system
// bus and a session bus of its own (dbus-daemon) and stands in for the login
// manager and the notification server on them; the recorder reaches them the
// way it reaches the real ones, through the addresses in its environment.
#include "AudioSource.h"
#include "AudioTestSupport.h"
#include "Clock.h"
#include "DesktopNotifier.h"
#include "InterruptedRecordings.h"
#include "Platform.h"
#include "Recorder.h"
#include "RecordingFolder.h"
#include "RecordingSession.h"
#include "SleepInhibitor.h"
#include "TaskScheduler.h"
#include "TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <poll.h>
#include <unistd.h>

using namespace EngineTest;

namespace {
// The clock value every test starts from; init resets m_now to it, and scheduled tasks are placed
// at offsets from it.
const QDateTime StartOfTest(QDate(2026, 12, 13), QTime(9, 5, 31));
const char kLoginService[] = "org.freedesktop.login1";
const char kNotificationService[] = "org.freedesktop.Notifications";

// The capture tool's processes below pid (not the test's buses), deepest first.
QList<qint64> captureToolsBelow(qint64 pid)
{
    QList<qint64> tools;
    // Recursing before adding the child puts descendants ahead of their parents; processes are
    // picked by "ffmpeg" in their command line, which the test's dbus-daemon processes do not
    // contain.
    for (qint64 child : childrenOf(pid)) {
        tools << captureToolsBelow(child);
        if (readFile(QStringLiteral("/proc/%1/cmdline").arg(child)).contains("ffmpeg"))
            tools << child;
    }
    return tools;
}
} // namespace

// The login manager as far as a sleep hold goes: Inhibit hands out the write
// end of a pipe and keeps the read end, which sees the hang-up once every copy
// of the write end is closed.
class StandInLoginManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    // One record per Inhibit call, with its four arguments in order.
    struct Call
    {
        QString what, who, why, mode;
    };
    QList<Call> calls;

    ~StandInLoginManager() override
    {
        for (int fd : m_readEnds)
            ::close(fd);
    }

    // The holds whose descriptor some process still keeps open.
    int heldCount() const
    {
        // A read end whose write ends are all closed reports a hang-up; poll with timeout 0
        // returns 0 only while some copy is still open. Two holds with one released give 1.
        int held = 0;
        for (int fd : m_readEnds) {
            pollfd p{fd, POLLIN, 0};
            // poll returns 0 when no event is pending, meaning a write end is still open
            // somewhere.
            if (::poll(&p, 1, 0) == 0)
                ++held;
        }
        return held;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode)
    {
        // The call is recorded before the pipe is made, so a failed pipe still shows in calls.
        calls << Call{what, who, why, mode};
        int ends[2];
        if (::pipe(ends) != 0)
            return QDBusUnixFileDescriptor();
        m_readEnds << ends[0];
        // Closing the local write end right after means only the copy sent over the bus keeps the
        // pipe open, so heldCount falls when the recorder closes its descriptor.
        const QDBusUnixFileDescriptor handed(ends[1]); // a copy of its own
        ::close(ends[1]);
        return handed;
    }

private:
    QList<int> m_readEnds;
};

// The notification server: every message is kept.
class StandInNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Message
    {
        QString app, icon, summary, body;
    };
    QList<Message> messages;

    QStringList summaries() const
    {
        QStringList all;
        for (const Message &m : messages)
            all << m.summary;
        return all;
    }

public slots:
    // Ids are the message count, so after init clears messages they run 1, 2, 3 and are never 0.
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(replaces)
        Q_UNUSED(actions)
        Q_UNUSED(hints)
        Q_UNUSED(timeout)
        messages << Message{app, icon, summary, body};
        return uint(messages.size());
    }
    // Only body text is advertised as supported.
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    // QtDBus sends the non-const reference parameters back as extra reply values after the
    // returned name.
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("stand-in");
    }
};

class TestDesktopServices : public QObject
{
    Q_OBJECT

private:
    // Holds the two bus sockets; it must outlive the dbus-daemon processes using them.
    QScopedPointer<QTemporaryDir> m_busDir;
    // Parented to the test object and stopped in cleanupTestCase, including a bus that failed to
    // come up.
    QList<QProcess *> m_buses;
    QScopedPointer<QTemporaryDir> m_appDir;
    QScopedPointer<QTemporaryDir> m_saveDir;
    QString m_save;
    // The time Clock reports, set through the source installed in initTestCase.
    QDateTime m_now;
    StandInLoginManager m_login;
    StandInNotificationServer m_server;

    // A bus of its own at path; returns its address, empty when it did not come up.
    QString startBus(const QString &name)
    {
        // The address is the socket path that dbus-daemon creates once it listens.
        const QString path = m_busDir->path() + QLatin1Char('/') + name;
        const QString address = QStringLiteral("unix:path=") + path;
        auto *bus = new QProcess(this);
        bus->start(QStringLiteral("dbus-daemon"),
                   {"--session", "--nofork", "--nopidfile", "--address=" + address});
        m_buses << bus;
        // A started process is not yet a listening bus, so the socket file must appear too; on a
        // timeout the empty address fails initTestCase.
        if (!bus->waitForStarted(10000) || !QTest::qWaitFor([&] { return QFileInfo::exists(path); }, 10000))
            return QString();
        return address;
    }

    static QDBusConnection standInConnection(const char *name)
    {
        // Finds the connection opened under this name in initTestCase.
        return QDBusConnection(QLatin1String(name));
    }

    void offerLoginManager(bool offered)
    {
        QDBusConnection bus = standInConnection("standin-system");
        // The object is exported at the well-known path with all slots, so Inhibit can be called
        // over the bus.
        if (offered) {
            QVERIFY(bus.registerService(QLatin1String(kLoginService)));
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &m_login,
                                       QDBusConnection::ExportAllSlots));
        } else {
            // The object comes off before the name, so nothing reaches the path by name in
            // between.
            bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
            QVERIFY(bus.unregisterService(QLatin1String(kLoginService)));
        }
    }

    void offerNotificationServer(bool offered)
    {
        QDBusConnection bus = standInConnection("standin-session");
        if (offered) {
            QVERIFY(bus.registerService(QLatin1String(kNotificationService)));
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
                                       QDBusConnection::ExportAllSlots));
        } else {
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            QVERIFY(bus.unregisterService(QLatin1String(kNotificationService)));
        }
    }

    // Each test gets a recorder saving into its own fresh folder at 128.
    std::unique_ptr<Recorder> makeRecorder()
    {
        auto recorder = std::make_unique<Recorder>();
        recorder->setSaveFolder(QDir::toNativeSeparators(m_saveDir->path()));
        recorder->setBitRate(128);
        return recorder;
    }

    static bool recordFor(const Recorder &recorder, qint64 ms)
    {
        // True once the session has recorded ms milliseconds; false after 30 s.
        return QTest::qWaitFor([&] { return recorder.session()->elapsedMs() >= ms; }, 30000);
    }

    QString logText() const { return TestSupport::logText(m_appDir->path()); }

private slots:
    void initTestCase()
    {
        // The buses go into the environment before anything reaches one: Qt
        // keeps the first connection to each for the whole process.
        m_busDir.reset(new QTemporaryDir);
        QVERIFY(m_busDir->isValid());
        const QString system = startBus(QStringLiteral("system"));
        const QString session = startBus(QStringLiteral("session"));
        QVERIFY(!system.isEmpty() && !session.isEmpty());
        // The addresses go in before any default bus connection is made, so the recorder's first
        // connection reaches these buses.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", system.toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", session.toUtf8());
        QVERIFY(QDBusConnection::connectToBus(system, QStringLiteral("standin-system")).isConnected());
        QVERIFY(QDBusConnection::connectToBus(session, QStringLiteral("standin-session")).isConnected());
        offerLoginManager(true);
        offerNotificationServer(true);

        m_appDir.reset(new QTemporaryDir);
        QVERIFY(m_appDir->isValid());
        Platform::setApplicationDirForTesting(m_appDir->path());
        // The lambda captures this, so the source must be cleared before the test object goes
        // away.
        Clock::setSource([this] { return m_now; });
    }

    void init()
    {
        // Each test starts at the same time with an empty save folder, no settings or log file
        // left over, and no recorded calls or messages, so counts start at zero.
        m_now = StartOfTest;
        m_saveDir.reset(new QTemporaryDir);
        QVERIFY(m_saveDir->isValid());
        m_save = QDir::toNativeSeparators(m_saveDir->path()) + QLatin1Char('/');
        QFile::remove(m_appDir->path() + QStringLiteral("/Brevane.json"));
        QFile::remove(m_appDir->path() + QStringLiteral("/log.txt"));
        TestSupport::forgetRememberedChoices();
        m_login.calls.clear();
        m_server.messages.clear();
    }

    void cleanupTestCase()
    {
        // Cleared first because the installed lambda refers to this object.
        Clock::setSource({});
        QDBusConnection::disconnectFromBus(QStringLiteral("standin-system"));
        QDBusConnection::disconnectFromBus(QStringLiteral("standin-session"));
        for (QProcess *bus : m_buses) {
            bus->terminate();
            bus->waitForFinished(5000);
        }
    }

    void sleepHeldThroughATake()
    {
        const auto recorder = makeRecorder();
        QSignalSpy finished(recorder.get(), &Recorder::recordingFinished);
        QCOMPARE(m_login.heldCount(), 0);
        recorder->start(SystemSound);
        // The hold is taken asynchronously, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(m_login.heldCount(), 1, 10000);
        QTRY_VERIFY(recorder->sleepInhibitor()->isHeld());
        QCOMPARE(m_login.calls.size(), 1);
        QCOMPARE(m_login.calls.at(0).what, QStringLiteral("sleep"));
        QCOMPARE(m_login.calls.at(0).who, QStringLiteral("Quellin"));
        QCOMPARE(m_login.calls.at(0).why, QStringLiteral("正在录音"));
        QCOMPARE(m_login.calls.at(0).mode, QStringLiteral("block"));

        QVERIFY(recordFor(*recorder, 1000));
        recorder->pause();
        QTRY_COMPARE_WITH_TIMEOUT(recorder->state(), Paused, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!recorder->session()->isBusy(), 30000);
        // Pausing keeps the hold; only the end of the take gives it back.
        QCOMPARE(m_login.heldCount(), 1);
        recorder->resume();
        QVERIFY(recordFor(*recorder, 2000));
        QCOMPARE(m_login.heldCount(), 1);

        recorder->stop();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.at(0).at(0).toInt(), int(RecordingSession::Saved));
        // The descriptor is closed after the finish signal, so the count may still be 1 at first.
        QTRY_COMPARE_WITH_TIMEOUT(m_login.heldCount(), 0, 5000);
        QVERIFY(!recorder->sleepInhibitor()->isWanted());
        // One hold for the whole take, pause included.
        QCOMPARE(m_login.calls.size(), 1);
        // A take the user ended is told by the window alone.
        QTest::qWait(200);
        QCOMPARE(m_server.messages.size(), 0);
        QVERIFY(recorder->quit());
    }

    void takeEndingByItself_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("fault");
        QTest::newRow("microphone unplugged") << int(Microphone) << "unplug";
        QTest::newRow("capture tool killed") << int(SystemSound) << "kill";
    }

    void takeEndingByItself()
    {
        QFETCH(int, source);
        QFETCH(QString, fault);
        // Puts the microphone back however the test ends, failed checks included.
        auto restore = qScopeGuard([] { restoreUsbMicrophone(); });
        const auto recorder = makeRecorder();
        QSignalSpy finished(recorder.get(), &Recorder::recordingFinished);
        recorder->start(source);
        QVERIFY(recordFor(*recorder, 1500));
        QTRY_COMPARE_WITH_TIMEOUT(m_login.heldCount(), 1, 10000);

        if (fault == "unplug") {
            QVERIFY(unloadModule(moduleOfSource("usbmic")));
        } else {
            // Killing the deepest processes first leaves no parent to restart a killed child.
            const QList<qint64> tools = captureToolsBelow(QCoreApplication::applicationPid());
            QVERIFY(!tools.isEmpty());
            for (qint64 pid : tools)
                ::kill(pid_t(pid), SIGKILL);
        }
        QVERIFY(finished.wait(60000));
        const int outcome = finished.at(0).at(0).toInt();
        // The finish signal carries outcome, file path and reason, in that order.
        const QString reason = finished.at(0).at(2).toString();
        QCOMPARE(outcome, int(RecordingSession::Interrupted));
        QTRY_COMPARE_WITH_TIMEOUT(m_login.heldCount(), 0, 5000);

        // The desktop hears what the window says.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.messages.size(), 1, 5000);
        const StandInNotificationServer::Message &message = m_server.messages.at(0);
        QCOMPARE(message.app, QStringLiteral("Quellin"));
        QCOMPARE(message.icon, QStringLiteral("org.quellin.Quellin"));
        QCOMPARE(message.summary, Recorder::outcomeTitle(outcome));
        QCOMPARE(message.summary, QStringLiteral("录音已中断"));
        // The notification body begins with the same reason the finish signal carried.
        QVERIFY2(!reason.isEmpty() && message.body.startsWith(reason), qPrintable(message.body));
        if (fault == "unplug")
            QVERIFY2(message.body.contains(QStringLiteral("录音设备已断开")), qPrintable(message.body));
        QVERIFY(recorder->quit());
    }

    void sleepHeldAheadOfATask_data()
    {
        QTest::addColumn<int>("secondsToStart");
        QTest::addColumn<bool>("held");
        // The hold is wanted only when the start is at most 120 s away: 121 s is not held, 120 s
        // is.
        QTest::newRow("ten minutes ahead") << 600 << false;
        QTest::newRow("just over two minutes ahead") << 121 << false;
        QTest::newRow("two minutes ahead") << 120 << true;
        QTest::newRow("a second ahead") << 1 << true;
    }

    void sleepHeldAheadOfATask()
    {
        QFETCH(int, secondsToStart);
        QFETCH(bool, held);
        const auto recorder = makeRecorder();
        // A one-minute task whose start lies secondsToStart after the fixed clock; schedulerPass
        // then decides on the hold.
        QVERIFY(recorder->scheduleOwnTask(StartOfTest.addSecs(secondsToStart),
                                          StartOfTest.addSecs(secondsToStart + 60), SystemSound));
        recorder->schedulerPass();
        QCOMPARE(recorder->sleepInhibitor()->isWanted(), held);
        QTRY_COMPARE_WITH_TIMEOUT(m_login.heldCount(), held ? 1 : 0, 5000);
        if (held)
            QCOMPARE(m_login.calls.at(0).why, QStringLiteral("定时录音即将开始"));
        // A cancelled task needs no wakefulness.
        recorder->cancelTask(recorder->scheduler()->entries().last().index);
        QVERIFY(!recorder->sleepInhibitor()->isWanted());
        QTRY_COMPARE_WITH_TIMEOUT(m_login.heldCount(), 0, 5000);
        QVERIFY(recorder->quit());
    }

    void scheduledTakeToldToTheDesktop()
    {
        const auto recorder = makeRecorder();
        QSignalSpy finished(recorder.get(), &Recorder::recordingFinished);
        const QDateTime start = StartOfTest.addSecs(300);
        const QDateTime end = start.addSecs(10);
        QVERIFY(recorder->scheduleOwnTask(start, end, SystemSound));
        recorder->schedulerPass();
        QVERIFY(!recorder->sleepInhibitor()->isWanted());

        // 90 s before the start lies inside the 120 s window, so this pass takes the hold.
        m_now = start.addSecs(-90);
        recorder->schedulerPass();
        QTRY_COMPARE_WITH_TIMEOUT(m_login.heldCount(), 1, 5000);

        m_now = start;
        recorder->schedulerPass();
        QTRY_COMPARE_WITH_TIMEOUT(m_server.summaries(), QStringList{"定时录音已开始"}, 5000);
        // The start notice names the end time in HH:mm:ss.
        QVERIFY(m_server.messages.at(0).body.contains(end.toString("HH:mm:ss")));
        QVERIFY(recordFor(*recorder, 1500));
        // The hold taken ahead of the start goes on through the take.
        QCOMPARE(m_login.heldCount(), 1);
        QCOMPARE(m_login.calls.size(), 1);

        m_now = end;
        recorder->schedulerPass();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.at(0).at(0).toInt(), int(RecordingSession::Saved));
        const QString path = finished.at(0).at(1).toString();
        // The end notice follows the start notice and names the saved file.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.summaries(), (QStringList{"定时录音已开始", "定时录音已结束"}),
                                  5000);
        QVERIFY2(m_server.messages.at(1).body.contains(path), qPrintable(m_server.messages.at(1).body));
        QVERIFY(decodedSeconds(path) > 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(m_login.heldCount(), 0, 5000);
        QVERIFY(recorder->quit());
    }

    void recoveryToldToTheDesktop()
    {
        const QString tone = m_appDir->path() + QStringLiteral("/tone.mp3");
        // The tone is made once and reused by later runs in the same app folder.
        QVERIFY(QFileInfo::exists(tone) || makeTone(tone, 440, 2));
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
        const auto recorder = makeRecorder();
        QSignalSpy recovered(recorder.get(), &Recorder::recoveryFinished);
        QVERIFY(recovered.wait(120000));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.summaries(), QStringList{"中断的录音"}, 5000);
        QCOMPARE(m_server.messages.at(0).body, recorder->recovery()->message());
        // The body names the file from finalName.
        QVERIFY(m_server.messages.at(0).body.contains(QStringLiteral("08_05_31.mp3")));
        QVERIFY(recorder->quit());
    }

    void withoutTheDesktopServices()
    {
        offerLoginManager(false);
        offerNotificationServer(false);
        // The guard offers both services again even when a check fails.
        auto offerAgain = qScopeGuard([this] {
            offerLoginManager(true);
            offerNotificationServer(true);
        });
        const auto recorder = makeRecorder();
        QSignalSpy finished(recorder.get(), &Recorder::recordingFinished);
        QSignalSpy undelivered(recorder->notifier(), &DesktopNotifier::undelivered);
        const QDateTime start = StartOfTest.addSecs(1);
        QVERIFY(recorder->scheduleOwnTask(start, start.addSecs(10), SystemSound));
        m_now = start;
        recorder->schedulerPass();
        QVERIFY(recordFor(*recorder, 1500));
        // Without a login manager the take still runs and the failure is only logged.
        QTRY_VERIFY_WITH_TIMEOUT(logText().contains("sleep inhibit: unavailable"), 10000);
        QVERIFY(!recorder->sleepInhibitor()->isHeld());
        // The start notice finds no server; the end notice makes the second undelivered.
        QTRY_COMPARE_WITH_TIMEOUT(undelivered.count(), 1, 10000);

        m_now = start.addSecs(10);
        recorder->schedulerPass();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.at(0).at(0).toInt(), int(RecordingSession::Saved));
        QVERIFY(decodedSeconds(finished.at(0).at(1).toString()) > 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(undelivered.count(), 2, 10000);
        // Said once for the take, which went on regardless.
        QCOMPARE(logText().count("sleep inhibit: unavailable"), 1);
        QVERIFY(recorder->quit());
    }
};

QTEST_GUILESS_MAIN(TestDesktopServices)
#include "tst_desktopservices.moc"
