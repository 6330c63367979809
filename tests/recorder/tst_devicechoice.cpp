// The choice of microphone and output with the real capture tool and the
// test sound server, with no window: extra microphones with tones of their
// own are added, the default input is moved to one of them, and each
// recording is decoded to find whose tone it holds.
#include "AppSettings.h"
#include "AudioDeviceChoice.h"
#include "AudioSource.h"
#include "AudioTestSupport.h"
#include "Clock.h"
#include "Platform.h"
#include "RecordAudioCore.h"
#include "Recorder.h"
#include "RecordingSession.h"
#include "TaskScheduler.h"
#include "TaskState.h"
#include "TestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace EngineTest;

namespace {
const QDateTime StartOfTest(QDate(2026, 12, 13), QTime(10, 15, 0));

// The fixture's tones: 440 Hz is what the computer plays, 880 Hz what the USB
// microphone hears (and the "MicFeed" output carries).
constexpr int SystemTone = 440;
constexpr int UsbTone = 880;
// The tones of the microphones this test adds.
constexpr int BuiltInTone = 660;
constexpr int OddTone = 1100;
const QList<int> AllTones{SystemTone, BuiltInTone, UsbTone, OddTone};

const QString BuiltIn = QStringLiteral("Built-in Microphone");
const QString Usb = QStringLiteral("Microphone (USB Audio)");
// A name a command line or a listing could trip over (PipeWire keeps the
// backslashes that escape its quotes in the module argument: the name is
// the one the server reports).
const QString OddDescription = QStringLiteral("麦克风 \"Pro\" & Co");
QString Odd;

// The description the sound server gives a source.
QString descriptionOf(const QString &source)
{
    bool found = false;
    for (const QByteArray &raw : pactl({"list", "sources"}).split('\n')) {
        const QString line = QString::fromUtf8(raw.trimmed());
        if (line.startsWith(QLatin1String("Name: ")))
            found = line.mid(6) == source;
        else if (found && line.startsWith(QLatin1String("Description: ")))
            return line.mid(13);
    }
    return QString();
}

// The share of a recording's energy near one of the tones.
double shareOf(const QString &path, int frequency)
{
    const std::vector<double> samples = decodedMono8k(path);
    return toneShare(samples, energyOf(samples), frequency);
}

// The tone that holds most of a recording, with every share for the message.
int dominantTone(const QString &path, QString *shares)
{
    int best = 0;
    double bestShare = 0;
    for (int tone : AllTones) {
        const double share = shareOf(path, tone);
        *shares += QStringLiteral("%1 Hz: %2; ").arg(tone).arg(share, 0, 'f', 2);
        if (share > bestShare) {
            bestShare = share;
            best = tone;
        }
    }
    return bestShare > 0.5 ? best : 0;
}

// A microphone of its own: an output sink it listens to, a source with the
// given description, and a tone playing into the sink.
class ToneMicrophone
{
public:
    ToneMicrophone(const QString &id, const QString &description, int tone) : m_id(id)
    {
        int rc = -1;
        m_sinkModule = pactl({"load-module", "module-null-sink", "sink_name=" + id + "feed",
                              "sink_properties=device.description=" + id + "feed"},
                             &rc)
                           .trimmed()
                           .toInt();
        if (rc != 0)
            m_sinkModule = -1;
        plug(description);
        m_player.setProgram(QStringLiteral("ffmpeg"));
        m_player.setArguments({"-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                               QStringLiteral("sine=frequency=%1:sample_rate=44100").arg(tone), "-f", "pulse",
                               "-buffer_duration", "50", "-device", id + "feed", id + " tone"});
        m_player.start();
    }

    ~ToneMicrophone()
    {
        m_player.kill();
        m_player.waitForFinished(5000);
        unplug();
        unloadModule(m_sinkModule);
    }

    ToneMicrophone(const ToneMicrophone &) = delete;
    ToneMicrophone &operator=(const ToneMicrophone &) = delete;

    bool ready() { return m_sinkModule >= 0 && m_sourceModule >= 0 && m_player.waitForStarted(10000); }
    QString source() const { return m_id; }

    // The source comes and goes; the sink and its tone stay.
    void plug(const QString &description)
    {
        QString value = description;
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        int rc = -1;
        const QByteArray index =
            pactl({"load-module", "module-remap-source", "master=" + m_id + "feed.monitor",
                   "source_name=" + m_id, "source_properties='device.description=\"" + value + "\"'"},
                  &rc);
        m_sourceModule = rc == 0 ? index.trimmed().toInt() : -1;
    }
    bool unplug()
    {
        const bool done = unloadModule(m_sourceModule);
        m_sourceModule = -1;
        return done;
    }

private:
    QString m_id;
    int m_sinkModule = -1;
    int m_sourceModule = -1;
    QProcess m_player;
};
} // namespace

class TestDeviceChoice : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_appDir;
    QScopedPointer<QTemporaryDir> m_saveDir;
    QDateTime m_now;
    std::unique_ptr<ToneMicrophone> m_builtIn;
    std::unique_ptr<ToneMicrophone> m_odd;

    std::unique_ptr<Recorder> makeRecorder()
    {
        auto recorder = std::make_unique<Recorder>();
        recorder->setSaveFolder(QDir::toNativeSeparators(m_saveDir->path()));
        return recorder;
    }

    // Waits for the recorder's first listing of the devices.
    static bool listed(const Recorder &recorder, const QString &microphone)
    {
        return QTest::qWaitFor([&] { return recorder.devices()->microphones().contains(microphone); }, 30000);
    }

    // Records about two seconds of source and returns the file.
    static QString record(Recorder &recorder, int source)
    {
        QSignalSpy finished(&recorder, &Recorder::recordingFinished);
        recorder.start(source);
        if (!QTest::qWaitFor([&] { return recorder.session()->elapsedMs() >= 2000; }, 30000))
            return QString();
        recorder.stop();
        if (!finished.wait(60000))
            return QString();
        return finished.first().at(1).toString();
    }

private slots:
    void initTestCase()
    {
        m_appDir.reset(new QTemporaryDir);
        QVERIFY(m_appDir->isValid());
        Platform::setApplicationDirForTesting(m_appDir->path());
        Clock::setSource([this] { return m_now; });
        m_builtIn = std::make_unique<ToneMicrophone>(QStringLiteral("builtin"), BuiltIn, BuiltInTone);
        m_odd = std::make_unique<ToneMicrophone>(QStringLiteral("oddmic"), OddDescription, OddTone);
        QVERIFY(m_builtIn->ready());
        QVERIFY(m_odd->ready());
        Odd = descriptionOf(m_odd->source());
        QVERIFY2(Odd.contains(QLatin1Char('"')) && Odd.contains(QLatin1Char('&')), qPrintable(Odd));
        // The system's default input is no longer the USB microphone.
        int rc = -1;
        pactl({"set-default-source", m_builtIn->source()}, &rc);
        QCOMPARE(rc, 0);
    }

    void init()
    {
        m_now = StartOfTest;
        m_saveDir.reset(new QTemporaryDir);
        QVERIFY(m_saveDir->isValid());
        TestSupport::forgetRememberedChoices();
    }

    void cleanupTestCase()
    {
        m_odd.reset();
        m_builtIn.reset();
        Clock::setSource({});
    }

    void recordsFromTheChosenDevice_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("microphone");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("tone");
        QTest::newRow("default microphone: the system's default input")
            << int(Microphone) << QString() << QString() << BuiltInTone;
        QTest::newRow("a microphone by name, not the default")
            << int(Microphone) << Usb << QString() << UsbTone;
        QTest::newRow("a name with quotes, & and CJK") << int(Microphone) << Odd << QString() << OddTone;
        QTest::newRow("default output: what the computer plays")
            << int(SystemSound) << QString() << QString() << SystemTone;
        QTest::newRow("an output by name")
            << int(SystemSound) << QString() << QStringLiteral("Monitor of MicFeed") << UsbTone;
        // The other selector's choice plays no part.
        QTest::newRow("system sound with a microphone chosen")
            << int(SystemSound) << Usb << QString() << SystemTone;
    }

    void recordsFromTheChosenDevice()
    {
        QFETCH(int, source);
        QFETCH(QString, microphone);
        QFETCH(QString, output);
        QFETCH(int, tone);
        const auto recorder = makeRecorder();
        QSignalSpy notices(recorder.get(), &Recorder::notice);
        QVERIFY(listed(*recorder, Odd));
        // Every device of the server, each in its list, by the name it shows.
        QCOMPARE(recorder->devices()->microphones(), (QStringList{BuiltIn, Usb, Odd}));
        QVERIFY(recorder->devices()->outputs().contains(QStringLiteral("Monitor of Speakers")));
        QVERIFY(recorder->devices()->outputs().contains(QStringLiteral("Monitor of MicFeed")));
        recorder->chooseMicrophone(microphone);
        recorder->chooseOutput(output);

        const QString path = record(*recorder, source);
        QVERIFY(!path.isEmpty());
        QString shares;
        QCOMPARE(dominantTone(path, &shares), tone);
        qInfo("%s", qPrintable(shares));
        QCOMPARE(notices.count(), 0);
    }

    void unpluggedBeforeStartFallsBack()
    {
        ToneMicrophone headset(QStringLiteral("headset"), QStringLiteral("Headset Microphone"), OddTone);
        QVERIFY(headset.ready());
        const auto recorder = makeRecorder();
        QSignalSpy notices(recorder.get(), &Recorder::notice);
        QVERIFY(listed(*recorder, QStringLiteral("Headset Microphone")));
        recorder->chooseMicrophone(QStringLiteral("Headset Microphone"));
        QCOMPARE(recorder->settings().microphone(), QStringLiteral("Headset Microphone"));

        QVERIFY(headset.unplug());
        const QString path = record(*recorder, Microphone);
        QVERIFY(!path.isEmpty());
        QString shares;
        QCOMPARE(dominantTone(path, &shares), BuiltInTone);

        // Said once, and the default is the choice now, kept as such.
        QCOMPARE(notices.count(), 1);
        QVERIFY2(notices.first().at(1).toString().contains(QStringLiteral("Headset Microphone")),
                 qPrintable(notices.first().at(1).toString()));
        QCOMPARE(recorder->devices()->microphone(), QString());
        QCOMPARE(recorder->settings().microphone(), QString());
        QVERIFY(!record(*recorder, Microphone).isEmpty());
        QCOMPARE(notices.count(), 1);
    }

    void listFollowsDevices()
    {
        ToneMicrophone webcam(QStringLiteral("webcam"), QStringLiteral("Webcam Microphone"), OddTone);
        QVERIFY(webcam.ready());
        const auto recorder = makeRecorder();
        QSignalSpy changes(recorder->devices(), &AudioDeviceChoice::devicesChanged);
        QVERIFY(listed(*recorder, QStringLiteral("Webcam Microphone")));

        // Gone and back while the program runs, nothing recording.
        QVERIFY(webcam.unplug());
        QTRY_VERIFY_WITH_TIMEOUT(
            !recorder->devices()->microphones().contains(QStringLiteral("Webcam Microphone")),
            4 * Recorder::DeviceListingMs);
        webcam.plug(QStringLiteral("Webcam Microphone"));
        QTRY_VERIFY_WITH_TIMEOUT(
            recorder->devices()->microphones().contains(QStringLiteral("Webcam Microphone")),
            4 * Recorder::DeviceListingMs);
        QVERIFY(changes.count() >= 3);

        // Nothing is listed while a recording runs.
        QSignalSpy finished(recorder.get(), &Recorder::recordingFinished);
        recorder->start(Microphone);
        QVERIFY(QTest::qWaitFor([&] { return recorder->session()->elapsedMs() > 0; }, 30000));
        QSignalSpy listings(recorder->session()->engine(), &RecordAudioCore::devicesListed);
        QTest::qWait(3 * Recorder::DeviceListingMs);
        QCOMPARE(listings.count(), 0);
        recorder->stop();
        QVERIFY(finished.wait(60000));
        // And again once it is over.
        QVERIFY(listings.wait(4 * Recorder::DeviceListingMs));
    }

    void rememberedAcrossRestart_data()
    {
        QTest::addColumn<bool>("stillThere");
        QTest::newRow("the device is there at the next start") << true;
        QTest::newRow("the device is gone at the next start") << false;
    }

    void rememberedAcrossRestart()
    {
        QFETCH(bool, stillThere);
        ToneMicrophone headset(QStringLiteral("headset2"), QStringLiteral("USB Headset"), OddTone);
        QVERIFY(headset.ready());
        {
            const auto recorder = makeRecorder();
            QVERIFY(listed(*recorder, QStringLiteral("USB Headset")));
            recorder->chooseMicrophone(QStringLiteral("USB Headset"));
            recorder->chooseOutput(QStringLiteral("Monitor of MicFeed"));
            QVERIFY(recorder->quit());
        }
        if (!stillThere)
            QVERIFY(headset.unplug());

        const auto recorder = makeRecorder();
        QSignalSpy notices(recorder.get(), &Recorder::notice);
        // Known by name before any listing.
        QCOMPARE(recorder->devices()->microphone(), QStringLiteral("USB Headset"));
        QCOMPARE(recorder->devices()->output(), QStringLiteral("Monitor of MicFeed"));
        QVERIFY(listed(*recorder, Usb));
        // Another listing passes; a gone device is said once only.
        QSignalSpy listings(recorder->session()->engine(), &RecordAudioCore::devicesListed);
        QVERIFY(listings.wait(4 * Recorder::DeviceListingMs));
        QCOMPARE(notices.count(), stillThere ? 0 : 1);
        QCOMPARE(recorder->devices()->microphone(), stillThere ? QStringLiteral("USB Headset") : QString());
        QCOMPARE(recorder->devices()->output(), QStringLiteral("Monitor of MicFeed"));

        const QString path = record(*recorder, Microphone);
        QVERIFY(!path.isEmpty());
        QString shares;
        QCOMPARE(dominantTone(path, &shares), stillThere ? OddTone : BuiltInTone);
        QCOMPARE(notices.count(), stillThere ? 0 : 1);
    }

    void taskKeepsItsDevices_data()
    {
        QTest::addColumn<bool>("unpluggedBeforeItsStart");
        QTest::newRow("its device is there") << false;
        QTest::newRow("its device is gone at its start") << true;
    }

    void taskKeepsItsDevices()
    {
        QFETCH(bool, unpluggedBeforeItsStart);
        ToneMicrophone headset(QStringLiteral("headset3"), QStringLiteral("Task Headset"), OddTone);
        QVERIFY(headset.ready());
        const auto recorder = makeRecorder();
        QSignalSpy notices(recorder.get(), &Recorder::notice);
        QSignalSpy finished(recorder.get(), &Recorder::recordingFinished);
        QVERIFY(listed(*recorder, QStringLiteral("Task Headset")));
        recorder->chooseMicrophone(QStringLiteral("Task Headset"));
        const QDateTime start = StartOfTest.addSecs(60);
        const QDateTime end = StartOfTest.addSecs(120);
        QVERIFY(recorder->scheduleTask(3, start, end, Microphone));
        // Another choice afterwards changes nothing of the task.
        recorder->chooseMicrophone(Usb);
        QCOMPARE(recorder->scheduler()->task(3)->microphone, QStringLiteral("Task Headset"));
        QCOMPARE(recorder->scheduler()->task(3)->output, QString());
        if (unpluggedBeforeItsStart)
            QVERIFY(headset.unplug());

        m_now = start;
        recorder->schedulerPass();
        QVERIFY(QTest::qWaitFor([&] { return recorder->session()->elapsedMs() >= 2000; }, 30000));
        m_now = end;
        recorder->schedulerPass();
        QVERIFY(finished.wait(60000));
        const QString path = finished.first().at(1).toString();
        QString shares;
        QCOMPARE(dominantTone(path, &shares), unpluggedBeforeItsStart ? BuiltInTone : OddTone);
        QCOMPARE(notices.count(), unpluggedBeforeItsStart ? 1 : 0);
        // The user's own choice stays whatever the task found.
        QCOMPARE(recorder->devices()->microphone(), Usb);
    }
};

QTEST_GUILESS_MAIN(TestDeviceChoice)
#include "tst_devicechoice.moc"
