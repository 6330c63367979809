// The level meter and the silence warning of both windows, with real
// captures through the program's ffmpeg.exe on the test sound server: the
// speakers play a 440 Hz tone at about -18 dBFS peak, and a microphone made
// here hears nothing until the test plays into it.
#include "AudioSource.h"
#include "AudioTestSupport.h"
#include "Brevane.h"
#include "BrevaneProbe.h"
#include "FloatWidget.h"
#include "LevelMeter.h"
#include "Platform.h"
#include "RecordingSession.h"
#include "TestSupport.h"

#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace EngineTest;

namespace {
// The loudness the speakers' tone measures at: -21.8 LUFS in one channel,
// 3 dB more as the capture's two channels both carry it.
constexpr double kToneLoudness = -18.7;
// The silence that makes a source silent here: shorter than the program's
// ten seconds (whose count the session's own test checks), so the waits are.
constexpr qint64 kSilenceLimitMs = 3000;
// Measurements a source gets before it is said to be silent (100 ms each),
// and the most it may take.
constexpr int kSilentMeasurements = int(kSilenceLimitMs / 100);
constexpr int kWarningWithin = kSilentMeasurements + 20;

// The floating window's warning, whole: its line is cut to the shape's width.
QString floatWarning()
{
    const auto *label = topLevel<FloatWidget>()->findChild<QLabel *>(QStringLiteral("labelSilence"));
    return label->toolTip().isEmpty() ? label->text() : label->toolTip();
}

QString shots()
{
    return TestSupport::shotsDir(QStringLiteral("levelmeter"));
}
} // namespace

class TestLevelMeter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir appDir;
    QString root = QString::fromLocal8Bit(qgetenv("QUELLIN_TEST_ROOT"));
    QList<int> modules;
    QProcess player;

    QString logText() const { return QString::fromUtf8(readFile(appDir.path() + "/log.txt")); }

    // A microphone that hears only what plays into the "quiet" sink, as the
    // default source, so that the listing names it first.
    bool makeQuietMicrophone()
    {
        int rc = -1;
        const QByteArray sink = pactl({"load-module", "module-null-sink", "sink_name=quiet",
                                       "sink_properties=device.description=Quiet"},
                                      &rc);
        if (rc != 0)
            return false;
        modules << sink.trimmed().toInt();
        const QByteArray source =
            pactl({"load-module", "module-remap-source", "master=quiet.monitor", "source_name=quietmic",
                   "source_properties=device.description=QuietMic"},
                  &rc);
        if (rc != 0)
            return false;
        modules << source.trimmed().toInt();
        pactl({"set-default-source", "quietmic"}, &rc);
        return rc == 0;
    }

    void startRecording(Brevane &w, int source)
    {
        child<QComboBox>(w, "comboboxVoiceFrom")->setCurrentIndex(source);
        w.slot_startRecordSound();
        QVERIFY(QTest::qWaitFor([&] { return !sessionOf(w)->isBusy(); }, 30000));
        QCOMPARE(w.recorder()->state(), Recording);
    }

    void stopRecording(Brevane &w)
    {
        w.slot_EndRecordSound();
        QVERIFY(QTest::qWaitFor([&] { return w.recorder()->state() == Idle; }, 60000));
    }

    // Levels of one source seen by the spy.
    static QList<double> levelsOf(const QSignalSpy &spy, int source)
    {
        QList<double> levels;
        for (const QList<QVariant> &signal : spy) {
            if (signal.at(0).toInt() == source)
                levels << signal.at(1).toDouble();
        }
        return levels;
    }

    void screenshots(Brevane &w, const QString &name)
    {
        QCoreApplication::processEvents();
        TestSupport::saveScreenshot(&w, shots(), name + QStringLiteral("_main"));
        TestSupport::saveScreenshot(topLevel<FloatWidget>(), shots(), name + QStringLiteral("_float"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(appDir.isValid());
        Platform::setApplicationDirForTesting(appDir.path());
        QVERIFY(!root.isEmpty());
    }

    void cleanup()
    {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
        restoreUsbMicrophone();
        while (!modules.isEmpty())
            unloadModule(modules.takeLast());
    }

    void toneShowsItsLevel()
    {
        Brevane w;
        w.recorder()->setSaveFolder(root + QStringLiteral("/tone"));
        w.show();
        child<QRadioButton>(w, "radioButtonYes")->click();
        auto *levelSystem = child<LevelMeter>(w, "levelSystem");
        auto *floatSystem = topLevel<FloatWidget>()->findChild<LevelMeter *>(QStringLiteral("levelSystem"));
        // Nothing is shown, nor measured, while idle.
        QVERIFY(!levelSystem->isVisible() && !floatSystem->isVisible());

        QSignalSpy levels(sessionOf(w), &RecordingSession::levelChanged);
        QSignalSpy silence(sessionOf(w), &RecordingSession::silenceChanged);
        startRecording(w, SystemSound);
        // Two seconds of measurements: the first few cover less than the
        // 400 ms window of the momentary loudness.
        QVERIFY(QTest::qWaitFor([&] { return levels.count() >= 20; }, 30000));
        const QList<double> measured = levelsOf(levels, SystemSound);
        QCOMPARE(measured.size(), levels.count());
        QVERIFY2(qAbs(measured.last() - kToneLoudness) < 3, qPrintable(QString::number(measured.last())));
        QVERIFY(levelSystem->isVisible() && floatSystem->isVisible());
        QVERIFY(!child<LevelMeter>(w, "levelMicrophone")->isVisible());
        QVERIFY(qAbs(levelSystem->level() - kToneLoudness) < 3);
        QVERIFY(qAbs(floatSystem->level() - kToneLoudness) < 3);
        QVERIFY(child<QLabel>(w, "labelSilence")->text().isEmpty());
        screenshots(w, QStringLiteral("tone"));

        stopRecording(w);
        QCOMPARE(silence.count(), 0);
        QVERIFY(!levelSystem->isVisible() && !floatSystem->isVisible());
        QVERIFY(!levelSystem->isHoldingPeak() && !floatSystem->isHoldingPeak());
        // No measurement line reached the log (the filter's summary at the end does).
        QVERIFY(
            !logText().contains(QRegularExpression(QStringLiteral("Parsed_ebur128_\\d+ @ [^\\]]*\\] t:"))));
        QVERIFY(!logText().contains(QLatin1String("no sound")));
        topLevel<FloatWidget>()->hide();
    }

    void silentMicrophoneIsSaidAndSoundTakesItBack()
    {
        QVERIFY(makeQuietMicrophone());
        Brevane w;
        w.recorder()->setSaveFolder(root + QStringLiteral("/quiet"));
        w.show();
        child<QRadioButton>(w, "radioButtonYes")->click();
        sessionOf(w)->setSilenceLimit(kSilenceLimitMs);
        QSignalSpy levels(sessionOf(w), &RecordingSession::levelChanged);
        QSignalSpy silence(sessionOf(w), &RecordingSession::silenceChanged);
        startRecording(w, Microphone);

        int measuredAtWarning = -1;
        connect(sessionOf(w), &RecordingSession::silenceChanged, this, [&](int, bool silent) {
            if (silent)
                measuredAtWarning = levels.count();
        });
        QVERIFY(QTest::qWaitFor([&] { return silence.count() >= 1; }, 60000));
        QCOMPARE(silence.at(0), (QList<QVariant>{int(Microphone), true}));
        QVERIFY2(measuredAtWarning >= kSilentMeasurements && measuredAtWarning <= kWarningWithin,
                 qPrintable(QString::number(measuredAtWarning)));
        const QString warning = QStringLiteral("没有检测到声音，请检查声音来源");
        QCOMPARE(child<QLabel>(w, "labelSilence")->text(), warning);
        QCOMPARE(floatWarning(), warning);
        QCOMPARE(logText().count(QLatin1String(" no sound for 3 s\n")), 1);
        screenshots(w, QStringLiteral("silent"));

        // Sound starts after five more measured seconds of silence.
        QVERIFY(QTest::qWaitFor([&] { return levels.count() >= kSilentMeasurements + 50; }, 60000));
        QCOMPARE(silence.count(), 1);
        player.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-v", "error", "-re", "-f", "lavfi", "-i", "sine=frequency=660", "-f",
                      "pulse", "-device", "quiet", "quellin-test-player"});
        QVERIFY(player.waitForStarted(10000));
        QVERIFY(QTest::qWaitFor([&] { return silence.count() >= 2; }, 60000));
        QCOMPARE(silence.at(1), (QList<QVariant>{int(Microphone), false}));
        QCOMPARE(child<QLabel>(w, "labelSilence")->text(), QString());
        QVERIFY(logText().contains(QLatin1String(" sound again\n")));
        QVERIFY(w.recorder()->state() == Recording);
        stopRecording(w);
        topLevel<FloatWidget>()->hide();
    }

    void mixedNamesTheSilentMicrophone()
    {
        QVERIFY(makeQuietMicrophone());
        Brevane w;
        w.recorder()->setSaveFolder(root + QStringLiteral("/mixed"));
        w.show();
        child<QRadioButton>(w, "radioButtonYes")->click();
        sessionOf(w)->setSilenceLimit(kSilenceLimitMs);
        QSignalSpy levels(sessionOf(w), &RecordingSession::levelChanged);
        QSignalSpy silence(sessionOf(w), &RecordingSession::silenceChanged);
        startRecording(w, SystemAndMicrophone);
        QVERIFY(QTest::qWaitFor([&] { return silence.count() >= 1; }, 60000));
        QCOMPARE(silence.at(0), (QList<QVariant>{int(Microphone), true}));
        // The system sound goes on being heard: one bar each.
        const QList<double> system = levelsOf(levels, SystemSound);
        QVERIFY(system.size() >= kSilentMeasurements);
        QVERIFY2(qAbs(system.last() - kToneLoudness) < 3, qPrintable(QString::number(system.last())));
        QVERIFY(levelsOf(levels, Microphone).last() < RecordingSession::SilenceLoudness);
        QVERIFY(child<LevelMeter>(w, "levelSystem")->isVisible());
        QVERIFY(child<LevelMeter>(w, "levelMicrophone")->isVisible());
        const QString warning = QStringLiteral("没有检测到声音，请检查声音来源（麦克风）");
        QCOMPARE(child<QLabel>(w, "labelSilence")->text(), warning);
        QCOMPARE(floatWarning(), warning);
        QCOMPARE(logText().count(QLatin1String(" no sound for 3 s: microphone\n")), 1);
        screenshots(w, QStringLiteral("mixed_silent_microphone"));
        stopRecording(w);
        QCOMPARE(child<QLabel>(w, "labelSilence")->text(), QString());
        topLevel<FloatWidget>()->hide();
    }
};

QTEST_MAIN(TestLevelMeter)
#include "tst_levelmeter.moc"
