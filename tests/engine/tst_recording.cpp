// Real recordings through the installed capture tool from the test sound
// server: 440 Hz plays on the speakers, 880 Hz reaches the microphone.

#include "AudioTestSupport.h"
#include "EngineLog.h"
#include "EngineSteps.h"
#include "Platform.h"
#include "RecordAudioCore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

using namespace EngineTest;

class tst_Recording : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordsTheChosenSource_data();
    void recordsTheChosenSource();
    void logOfARecordingWithOnePause();
    void captureThatCannotRecordIsReported_data();
    void captureThatCannotRecordIsReported();
    void killLeavesTheSegmentWithoutFailure();
    void unpluggedMicrophoneEndsTheRecording();
    void meterLeavesTheAudioAsItWas_data();
    void meterLeavesTheAudioAsItWas();
    void microphoneOfAnyName_data();
    void microphoneOfAnyName();
    void blockedEventLoopLosesNothing();
    void tenPausesLeaveNoGapOrClick();
    void soundWhilePausedIsLeftOut();
    void defaultInputChangeKeepsTheMicrophone();

private:
    QString logText() const { return QString::fromUtf8(readFile(m_appDir->path() + "/log.txt")); }
    // Lets the capture run until its file exists, then for
    // about holdMs more. False when the capture never got going.
    static bool recordFor(const QString &segment, int holdMs);
    // The file decoded to mono samples at rate, full scale 1.0.
    static std::vector<double> decoded(const QString &path, int rate);

    QScopedPointer<QTemporaryDir> m_appDir;
    QScopedPointer<QTemporaryDir> m_saveDir;
    QString m_folder;
};

void tst_Recording::init()
{
    m_appDir.reset(new QTemporaryDir);
    m_saveDir.reset(new QTemporaryDir);
    QVERIFY(m_appDir->isValid() && m_saveDir->isValid());
    Platform::setApplicationDirForTesting(m_appDir->path());
    m_folder = m_saveDir->path() + "/";
}

void tst_Recording::cleanup()
{
    Platform::setApplicationDirForTesting(QString());
}

bool tst_Recording::recordFor(const QString &segment, int holdMs)
{
    // The tool creates the file once its input is open; its writes reach the
    // disk only in large blocks, so the size says little at first. Waiting
    // for the tool to get going is not part of the check; the event loop runs
    // meanwhile so that the capture's output is handled.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(segment) && waited.elapsed() < 20000)
        QTest::qWait(50);
    if (!QFile::exists(segment))
        return false;
    QTest::qWait(holdMs);
    return true;
}

std::vector<double> tst_Recording::decoded(const QString &path, int rate)
{
    const QByteArray pcm = run(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-ac", "1",
                                                          "-ar", QString::number(rate), "-f", "s16le", "-"});
    std::vector<double> samples(static_cast<size_t>(pcm.size() / 2));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
    return samples;
}

void tst_Recording::recordsTheChosenSource_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("bitRate");
    QTest::addColumn<bool>("hears440");
    QTest::addColumn<bool>("hears880");

    QTest::newRow("system sound, 128k") << 0 << 128 << true << false;
    QTest::newRow("microphone, 256k") << 1 << 256 << false << true;
    QTest::newRow("both mixed, 320k") << 2 << 320 << true << true;
}

void tst_Recording::recordsTheChosenSource()
{
    QFETCH(int, source);
    QFETCH(int, bitRate);
    QFETCH(bool, hears440);
    QFETCH(bool, hears880);

    RecordAudioCore engine(nullptr);
    QSignalSpy failed(&engine, &RecordAudioCore::captureFailed);

    // Start, pause, resume, pause, stop: one file, written as it goes, with
    // the sound of the two runs and nothing of the pauses.
    const QString file = m_folder + RecordAudioCore::RecordingFileName;
    double recorded = 0;
    for (int run = 0; run < 2; ++run) {
        QVERIFY(run == 0 ? EngineSteps::start(engine, m_folder, source, bitRate)
                         : EngineSteps::resume(engine));
        QElapsedTimer span;
        span.start();
        QVERIFY(recordFor(file, 1500));
        // Up to the pause request: the cut is placed at its moment, however
        // long the sound of that moment takes to arrive.
        recorded += span.elapsed() / 1000.0;
        QVERIFY(EngineSteps::pause(engine));
        QTest::qWait(700);
    }
    QCOMPARE(engine.segmentFiles(), QStringList{file});
    const double counted = engine.recordedMs() / 1000.0;

    QVERIFY(EngineSteps::stop(engine, m_folder + "14_15_16.mp3"));
    QCOMPARE(engine.lastOutcome(), SegmentJoiner::Written);
    QCOMPARE(engine.writtenPath(), m_folder + "14_15_16.mp3");
    const QString path = engine.writtenPath();
    const Probe p = probe(path);
    QCOMPARE(p.formatName, QString("mp3"));
    QCOMPARE(p.codecName, QString("mp3"));
    QCOMPARE(p.bitRate, qint64(bitRate) * 1000);
    // The header tells the length the audio has; the audio is what was
    // passed on, a little less than the time between the requests.
    const double decoded = decodedSeconds(path);
    QVERIFY2(qAbs(p.duration - decoded) < 0.06,
             qPrintable(QString("%1 s told, %2 s decoded").arg(p.duration).arg(decoded)));
    QVERIFY2(qAbs(decoded - counted) < 0.1,
             qPrintable(QString("%1 s decoded, %2 s counted").arg(decoded).arg(counted)));
    QVERIFY2(qAbs(decoded - recorded) < 0.25,
             qPrintable(QString("%1 s recorded in %2 s").arg(decoded).arg(recorded)));
    const ToneContent tone = toneContent(path);
    QVERIFY2(tone.rms > 0.05, qPrintable(QString("rms %1").arg(tone.rms)));
    const QString shares = QString("440 Hz: %1, 880 Hz: %2").arg(tone.share440).arg(tone.share880);
    QVERIFY2((tone.share440 > 0.2) == hears440, qPrintable(shares));
    QVERIFY2((tone.share880 > 0.2) == hears880, qPrintable(shares));
    QVERIFY2(tone.share440 + tone.share880 > 0.8, qPrintable(shares));
    QVERIFY(!QFile::exists(file));
    QVERIFY(logText().contains(" stop record: success\n"));
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 0);
}

void tst_Recording::logOfARecordingWithOnePause()
{
    RecordAudioCore engine(nullptr);
    const QString file = m_folder + RecordAudioCore::RecordingFileName;
    QVERIFY(EngineSteps::start(engine, m_folder, SystemSound));
    QVERIFY(recordFor(file, 500));
    QVERIFY(EngineSteps::pause(engine));
    QVERIFY(EngineSteps::resume(engine));
    QTest::qWait(500);
    QVERIFY(EngineSteps::stop(engine, m_folder + "07_08_09.mp3"));
    QCOMPARE(engine.writtenPath(), m_folder + "07_08_09.mp3");

    // One capture and one encoder for the whole recording, both named at its start.
    const QString capture = "ffmpeg.exe -y -f dshow -audio_buffer_size 10 -i "
                            "audio=\"virtual-audio-capturer\" -af ebur128=framelog=info "
                            "-f s16le -ar 48000 -ac 2 -";
    const QString encoder = "ffmpeg.exe -y -probesize 32 -analyzeduration 0 -f s16le -ar 48000 -ac 2 -i - "
                            "-ab 128k -flush_packets 1 \"" +
                            file + "\"";
    const QStringList expected = {
        "start record: " + capture + " | " + encoder,
        "pause record: success",
        "resume record: \"" + file + "\"",
        "stop record: success",
    };

    // Every engine step is one line with a timestamp; between two steps come
    // the tool's output lines, which carry none.
    const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)$");
    const QStringList lines = logText().split('\n');
    QStringList steps;
    QList<int> outputLinesBefore;
    int output = 0;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = stamp.match(line);
        if (m.hasMatch()) {
            steps << m.captured(1);
            outputLinesBefore << output;
            output = 0;
        } else {
            ++output;
        }
    }
    QCOMPARE(steps, expected);
    QCOMPARE(outputLinesBefore.at(0), 0);
    // The capture's own lines come in the log before the end of the recording.
    QVERIFY2(outputLinesBefore.at(3) + outputLinesBefore.at(2) + outputLinesBefore.at(1) >= 2,
             qPrintable(logText()));
    QVERIFY(logText().endsWith(expected.last() + "\n"));
}

void tst_Recording::captureThatCannotRecordIsReported_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("micFoundBefore");
    QTest::addColumn<QString>("command");

    const QString mic = " -f dshow -audio_buffer_size 10 -i audio=\"Microphone (USB Audio)\"";
    // With the sound server out of reach no device can be opened, and the
    // listing shows no microphone: no capture is started without an input,
    // the listing has said why (command empty).
    QTest::newRow("microphone never found: no input") << 1 << false << "";
    const QString pcm = " -af ebur128=framelog=info -f s16le -ar 48000 -ac 2 -";
    QTest::newRow("microphone found before, now gone") << 1 << true << "ffmpeg.exe -y" + mic + pcm;
    QTest::newRow("system sound unavailable")
        << 0 << false
        << "ffmpeg.exe -y -f dshow -audio_buffer_size 10 -i audio=\"virtual-audio-capturer\"" + pcm;
}

void tst_Recording::captureThatCannotRecordIsReported()
{
    QFETCH(int, source);
    QFETCH(bool, micFoundBefore);
    QFETCH(QString, command);

    RecordAudioCore engine(nullptr);
    QSignalSpy failed(&engine, &RecordAudioCore::captureFailed);
    if (micFoundBefore)
        QVERIFY(EngineSteps::listDevices(engine));

    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + m_saveDir->path().toUtf8() + "/no-such-server");
    engine.startRecord(m_folder, 128, source);
    QCOMPARE(failed.count(), 0); // never inside startRecord itself
    const bool reported = failed.wait(20000);
    if (server.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", server);

    QVERIFY(reported);
    QCOMPARE(failed.count(), 1);
    // Every way, the cause is the missing sound server.
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("声音服务没有运行。"));
    if (command.isEmpty())
        QVERIFY(!logText().contains(" start record: "));
    else
        QVERIFY(logText().contains(" start record: " + command + " | "));
    QVERIFY(EngineSteps::stop(engine, m_folder + "18_00_00.mp3"));
    QCOMPARE(engine.lastOutcome(), SegmentJoiner::NothingRecorded);
    QVERIFY(!QFile::exists(m_folder + RecordAudioCore::RecordingFileName));
    QVERIFY(engine.writtenPath().isEmpty());
}

void tst_Recording::killLeavesTheSegmentWithoutFailure()
{
    RecordAudioCore engine(nullptr);
    QSignalSpy failed(&engine, &RecordAudioCore::captureFailed);
    QVERIFY(EngineSteps::start(engine, m_folder, SystemSound));
    QVERIFY(recordFor(m_folder + "0.mp3", 300));
    engine.killProcess();
    QCOMPARE(engine.isCapturing(), false);
    QVERIFY(QFile::exists(m_folder + "0.mp3"));
    QTest::qWait(200);
    QCOMPARE(failed.count(), 0);
}

void tst_Recording::unpluggedMicrophoneEndsTheRecording()
{
    auto restore = qScopeGuard([] { restoreUsbMicrophone(); });
    RecordAudioCore engine(nullptr);
    QSignalSpy failed(&engine, &RecordAudioCore::captureFailed);
    QVERIFY(EngineSteps::start(engine, m_folder, Microphone));
    QVERIFY(recordFor(m_folder + "0.mp3", 1500));

    // Unplugged: the sound server would carry on with the speakers' monitor.
    QVERIFY(unloadModule(moduleOfSource("usbmic")));
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("录音设备已断开（麦克风可能已被拔出）。"));
    QVERIFY(!engine.isCapturing());
    QVERIFY2(logText().contains("audio device disconnected: Microphone (USB Audio)"), qPrintable(logText()));

    // What the program does next: the recording is finished from what was recorded.
    QVERIFY(EngineSteps::stop(engine, m_folder + "19_00_00.mp3"));
    QCOMPARE(engine.lastOutcome(), SegmentJoiner::Written);
    QCOMPARE(engine.writtenPath(), m_folder + "19_00_00.mp3");
    const Probe p = probe(engine.writtenPath());
    QCOMPARE(p.codecName, QString("mp3"));
    QVERIFY2(p.duration > 0.5, qPrintable(QString::number(p.duration)));
    const ToneContent tone = toneContent(engine.writtenPath());
    const QString shares = QString("440 Hz: %1, 880 Hz: %2").arg(tone.share440).arg(tone.share880);
    QVERIFY2(tone.share880 > 0.8 && tone.share440 < 0.05, qPrintable(shares));
}

void tst_Recording::meterLeavesTheAudioAsItWas_data()
{
    QTest::addColumn<int>("source");
    QTest::newRow("system sound") << int(SystemSound);
    QTest::newRow("both mixed") << int(SystemAndMicrophone);
}

void tst_Recording::meterLeavesTheAudioAsItWas()
{
    QFETCH(int, source);
    // The capture command as composed, with its measuring filters, writes one
    // file; the same run writes the audio it read without them to another.
    // Both hold the same three seconds of what the sound server delivered, so
    // the way the server stamps the start of a stream (which varies by a
    // period from run to run) is the same in both.
    // Its PCM output (the last seven words) is replaced by the two files.
    const QStringList composed =
        RecordAudioCore::composeCaptureArguments(source, "\"Microphone (USB Audio)\"");
    QCOMPARE(composed.mid(composed.size() - 7),
             QStringList({"-f", "s16le", "-ar", "48000", "-ac", "2", "-"}));
    QStringList arguments = QStringList{"-nostdin"} + composed.mid(1, composed.size() - 8);
    const int filter = arguments.indexOf(QRegularExpression("-af|-filter_complex"));
    QVERIFY(filter > 0);
    const QStringList outputs{m_folder + "metered.wav", m_folder + "plain.wav"};
    if (arguments.at(filter) == "-af") {
        // The filter belongs to the first output; the second has none.
        arguments += QStringList{"-t", "3", outputs.at(0), "-t", "3", outputs.at(1)};
    } else {
        arguments[filter + 1] += "[metered]";
        const QString plainMix = "[0:a][1:a]amix=inputs=2:duration=first:dropout_transition=2[plain]";
        arguments += QStringList{"-filter_complex", plainMix, "-map", "[metered]", "-t", "3", outputs.at(0)};
        arguments += QStringList{"-map", "[plain]", "-t", "3", outputs.at(1)};
    }
    int rc = -1;
    run("ffmpeg.exe", arguments, &rc);
    QCOMPARE(rc, 0);

    QList<Probe> probes;
    QList<ToneContent> tones;
    for (const QString &out : outputs) {
        probes << probe(out);
        tones << toneContent(out);
    }
    QVERIFY2(probes.at(1).duration > 1.5, qPrintable(QString::number(probes.at(1).duration)));
    QVERIFY2(qAbs(probes.at(0).duration - probes.at(1).duration) < 0.1,
             qPrintable(QString("%1 s and %2 s").arg(probes.at(0).duration).arg(probes.at(1).duration)));
    QVERIFY(tones.at(1).rms > 0.05);
    const double levelDifference = 20 * std::log10(tones.at(0).rms / tones.at(1).rms);
    QVERIFY2(qAbs(levelDifference) < 0.5, qPrintable(QString("%1 dB").arg(levelDifference)));
    // The same sources in both: the tones, and nothing else to speak of.
    const bool mixed = source == SystemAndMicrophone;
    for (const ToneContent &tone : tones) {
        const QString shares = QString("440 Hz: %1, 880 Hz: %2").arg(tone.share440).arg(tone.share880);
        QVERIFY2(tone.share440 > (mixed ? 0.2 : 0.8), qPrintable(shares));
        QVERIFY2((tone.share880 > 0.2) == mixed, qPrintable(shares));
        QVERIFY2(tone.share440 + tone.share880 > 0.8, qPrintable(shares));
    }
}

void tst_Recording::microphoneOfAnyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quotes") << QStringLiteral("Mic \"Pro\" 麦克风");
    QTest::newRow("shell operators") << QStringLiteral("A & B; C");
    QTest::newRow("command substitution") << QStringLiteral("$(touch /tmp/pwned)");
    QTest::newRow("letters outside ASCII") << QStringLiteral("麦克风 (USB)");
}

void tst_Recording::microphoneOfAnyName()
{
    QFETCH(QString, name);
    // PipeWire's module arguments keep a backslash before a quote and end
    // the value at a bare one: no source of such a name can be made there.
    if (name.contains(QLatin1Char('"')) && qgetenv("QUELLIN_SOUND_SERVER") == "pipewire")
        QSKIP("PipeWire cannot make a source whose description holds a double quote");
    QFile::remove("/tmp/pwned");
    const int module = addMicrophone("oddmic", name);
    QVERIFY(module >= 0);
    auto restore = qScopeGuard([module] {
        unloadModule(module);
        restoreUsbMicrophone();
    });
    int rc = -1;
    pactl({"set-default-source", "oddmic"}, &rc);
    QCOMPARE(rc, 0);

    // The listing names it whole, as the first microphone.
    RecordAudioCore engine(nullptr);
    QSignalSpy failed(&engine, &RecordAudioCore::captureFailed);
    QVERIFY(EngineSteps::listDevices(engine));
    QCOMPARE(engine.micDeviceName(), '"' + name + '"');

    QVERIFY(EngineSteps::start(engine, m_folder, Microphone));
    QVERIFY(recordFor(m_folder + "0.mp3", 1500));
    QVERIFY(EngineSteps::stop(engine, m_folder + "20_00_00.mp3"));
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 0);
    QCOMPARE(engine.writtenPath(), m_folder + "20_00_00.mp3");
    const ToneContent tone = toneContent(engine.writtenPath());
    const QString shares = QString("440 Hz: %1, 880 Hz: %2").arg(tone.share440).arg(tone.share880);
    QVERIFY2(tone.rms > 0.05 && tone.share880 > 0.8 && tone.share440 < 0.05, qPrintable(shares));
    QVERIFY(logText().contains(" start record: ffmpeg.exe -y -f dshow -audio_buffer_size 10 -i audio=\"" +
                               name + "\" -af ebur128=framelog=info -f s16le"));
    // Nothing of the name was ever run.
    QVERIFY(!QFile::exists("/tmp/pwned"));
}

void tst_Recording::blockedEventLoopLosesNothing()
{
    // The tool prints ten lines a second whether anybody reads them or not.
    // While the event loop is held up for a minute nothing of it is read;
    // the capture must go on all the same. Beside it runs a capture of the
    // same source whose output goes nowhere: what the sound server itself
    // drops (PipeWire does, on a busy machine) is missing from both.
    RecordAudioCore engine(nullptr);
    QProcess reference;
    reference.setProcessChannelMode(QProcess::MergedChannels);
    reference.setStandardOutputFile(QProcess::nullDevice());
    const QString referenceFile = m_folder + "reference.mp3";
    QVERIFY(EngineSteps::untilRunning(engine, [&] {
        engine.startRecord(m_folder, 128, SystemSound);
        reference.start(
            QStringLiteral(QUELLIN_PROGRAM_DIR "/ffmpeg.exe"),
            {"-y", "-f", "dshow", "-i", "audio=virtual-audio-capturer", "-ab", "128k", referenceFile});
    }));
    QVERIFY(reference.waitForStarted(10000));
    QThread::sleep(60);
    // Asked to end as the program ends its tools (the stand-in passes the
    // request on to the real ffmpeg, which finishes its file).
    reference.terminate();
    QVERIFY(EngineSteps::stop(engine, m_folder + "out.mp3"));
    // (It may have ended while the stop ran: its end is then already seen.)
    QVERIFY(reference.state() == QProcess::NotRunning || reference.waitForFinished(30000));
    QCOMPARE(engine.lastOutcome(), SegmentJoiner::Written);
    const double duration = probe(engine.writtenPath()).duration;
    const double expected = probe(referenceFile).duration;
    qInfo("%.2f s in the file, %.2f s in the reference", duration, expected);
    QVERIFY2(expected > 50, qPrintable(QString::number(expected)));
    QVERIFY2(duration > expected - 1.5 && duration < expected + 1.5, qPrintable(QString::number(duration)));
    QVERIFY(toneContent(engine.writtenPath()).share440 > 0.8);
}

void tst_Recording::tenPausesLeaveNoGapOrClick()
{
    // The speakers' 440 Hz tone, paused ten times: the runs follow each
    // other in the file without silence between them, and every cut fades,
    // so that no sample near a cut jumps further than the tone itself moves.
    // Only the cuts are looked at: the tone's player may itself skip on a
    // busy machine, anywhere in the file.
    RecordAudioCore engine(nullptr);
    QVERIFY(EngineSteps::start(engine, m_folder, SystemSound));
    QVERIFY(recordFor(m_folder + RecordAudioCore::RecordingFileName, 400));
    std::vector<qint64> cutsMs;
    for (int pause = 0; pause < 10; ++pause) {
        QVERIFY(EngineSteps::pause(engine));
        cutsMs.push_back(engine.recordedMs());
        QTest::qWait(200);
        QVERIFY(EngineSteps::resume(engine));
        QTest::qWait(400);
    }
    QVERIFY(EngineSteps::stop(engine, m_folder + "21_00_00.mp3"));
    QCOMPARE(engine.lastOutcome(), SegmentJoiner::Written);

    const int rate = 48000;
    const std::vector<double> samples = decoded(engine.writtenPath(), rate);
    QVERIFY2(qAbs(samples.size() * 1000.0 / rate - engine.recordedMs()) < 60,
             qPrintable(QString("%1 samples, %2 ms passed on").arg(samples.size()).arg(engine.recordedMs())));
    // The start and the end of the file hold the encoder's own ramps.
    const size_t edge = rate / 20;
    QVERIFY(samples.size() > 4 * edge);
    double peak = 0;
    for (size_t i = edge; i < samples.size() - edge; ++i)
        peak = qMax(peak, qAbs(samples[i]));
    QVERIFY(peak > 0.1);
    // A 440 Hz tone moves at most peak * 2 pi 440 / 48000 (0.058 peak) from one
    // sample to the next; a cut without fade jumps up to twice the peak. The
    // file's sample of a cut is known to the millisecond: its fades and 3 ms
    // more either side.
    const size_t around = rate / 125;
    for (const qint64 cutMs : cutsMs) {
        const size_t cut = size_t(cutMs * rate / 1000);
        QVERIFY(cut > around && cut + around < samples.size());
        double largestStep = 0;
        size_t quietRun = 0;
        size_t longestQuiet = 0;
        for (size_t i = cut - around; i < cut + around; ++i) {
            largestStep = qMax(largestStep, qAbs(samples[i] - samples[i - 1]) / peak);
            quietRun = qAbs(samples[i]) < 0.05 * peak ? quietRun + 1 : 0;
            longestQuiet = qMax(longestQuiet, quietRun);
        }
        const QString where = QString("at the cut of %1 ms: ").arg(cutMs);
        QVERIFY2(largestStep < 0.15,
                 qPrintable(where + QString("a step of %1 of the peak").arg(largestStep)));
        // A fade out and in is near silence for well under a millisecond; an
        // encoder's delay and padding would be 24 ms of it.
        QVERIFY2(longestQuiet < size_t(rate / 1000 * 3),
                 qPrintable(where + QString("%1 quiet samples").arg(longestQuiet)));
    }
}

void tst_Recording::soundWhilePausedIsLeftOut()
{
    // While paused, a 1500 Hz tone plays on the speakers beside the 440 Hz
    // one; it ends before the resume. None of it is in the file.
    RecordAudioCore engine(nullptr);
    QVERIFY(EngineSteps::start(engine, m_folder, SystemSound));
    QVERIFY(recordFor(m_folder + RecordAudioCore::RecordingFileName, 1000));
    QVERIFY(EngineSteps::pause(engine));
    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.start("ffmpeg", {"-nostdin", "-v", "error", "-re", "-f", "lavfi", "-i",
                            "sine=frequency=1500:sample_rate=48000", "-ac", "2", "-f", "pulse", "-device",
                            "speakers", "paused-tone"});
    QVERIFY(player.waitForStarted(10000));
    QTest::qWait(1500);
    player.kill();
    QVERIFY(player.waitForFinished(10000));
    QTest::qWait(500);
    QVERIFY(EngineSteps::resume(engine));
    QTest::qWait(1000);
    QVERIFY(EngineSteps::stop(engine, m_folder + "22_00_00.mp3"));
    QCOMPARE(engine.lastOutcome(), SegmentJoiner::Written);

    const std::vector<double> samples = decoded(engine.writtenPath(), 8000);
    double energy = 0;
    double p1500 = 0;
    double p440 = 0;
    const size_t block = 800;
    for (size_t start = 0; start + block <= samples.size(); start += block) {
        const std::vector<double> part(samples.begin() + long(start), samples.begin() + long(start + block));
        p1500 += tonePower(part, 1500, 8000) * 2 / block;
        p440 += tonePower(part, 440, 8000) * 2 / block;
        for (double x : part)
            energy += x * x;
    }
    const QString shares = QString("440 Hz: %1, 1500 Hz: %2").arg(p440 / energy).arg(p1500 / energy);
    QVERIFY2(p440 / energy > 0.8, qPrintable(shares));
    QVERIFY2(p1500 / energy < 0.005, qPrintable(shares));
    QVERIFY2(samples.size() / 8000.0 > 1.7, qPrintable(QString::number(samples.size() / 8000.0)));
}

void tst_Recording::defaultInputChangeKeepsTheMicrophone()
{
    // Another input made the default in mid-take: the sound server moves the
    // capture's stream, the take keeps its microphone and goes on. (PipeWire's
    // server shows the moved stream on no source for a moment.)
    auto restore = qScopeGuard([] { pactl({"set-default-source", "usbmic"}); });
    RecordAudioCore engine(nullptr);
    QSignalSpy failed(&engine, &RecordAudioCore::captureFailed);
    QVERIFY(EngineSteps::start(engine, m_folder, Microphone));
    QVERIFY(recordFor(m_folder + "0.mp3", 1500));
    int rc = -1;
    pactl({"set-default-source", "speakers.monitor"}, &rc);
    QCOMPARE(rc, 0);
    QTest::qWait(3000);
    QCOMPARE(failed.count(), 0);
    QVERIFY(engine.isCaptureRunning());
    QVERIFY(EngineSteps::stop(engine, m_folder + "20_00_00.mp3"));
    QCOMPARE(engine.lastOutcome(), SegmentJoiner::Written);
    QVERIFY(!logText().contains("audio device disconnected"));
    const ToneContent tone = toneContent(engine.writtenPath());
    const QString shares = QString("440 Hz: %1, 880 Hz: %2").arg(tone.share440).arg(tone.share880);
    QVERIFY2(tone.share880 > 0.8 && tone.share440 < 0.05, qPrintable(shares));
    QVERIFY2(probe(engine.writtenPath()).duration > 3.5,
             qPrintable(QString::number(probe(engine.writtenPath()).duration)));
}

QTEST_GUILESS_MAIN(tst_Recording)
#include "tst_recording.moc"
