// The recording session driven by a scripted capture tool ("ffmpeg.exe" as a
// shell script whose behaviour each test chooses: it starts, it is slow to
// start, it fails, it hangs) and a test clock. Joins go to the real ffmpeg.
#include "AudioTestSupport.h"
#include "Clock.h"
#include "FileModesHonoured.h"
#include "Platform.h"
#include "RecordAudioCore.h"
#include "RecordingCatalogue.h"
#include "RecordingSession.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace EngineTest;

namespace {

// The scripted tool. A listing names one microphone; the encoder (its
// input is "-") is the real ffmpeg unless encoder-deaf (it writes its file
// without saying so, then ignores every request to end), encoder-lingers (it
// writes its file and says so, then does not end by itself) or encoder-fails
// (it takes a second of sound, then says the disk is full). A capture behaves as the files in its
// folder say:
//   start-delay  seconds to wait before it sends any sound
//   fail         it cannot open its device and ends with an error
//   silent       it never sends any sound
//   levels_<n>   lines "FILTER LOUDNESS": the measurements it prints, once
//                the file appears (n = 0, 1, …), as ffmpeg's ebur128 filter
//                number FILTER of the command would
// Otherwise it sends a 300 Hz tone as PCM, in real time, until it is ended.
const char *const ToolScript = R"SH(dir=$(dirname "$0")
case "$*" in
*-list_devices*)
  echo '[dshow @ 0] DirectShow audio devices' >&2
  echo '[dshow @ 0]  "Mic A"' >&2
  echo '[dshow @ 0]     Alternative name "@device_cm_{1}\wave_{2}"' >&2
  exit 1 ;;
*'-i -'*)
  if [ -e "$dir/encoder-fails" ]; then
    head -c 192000 | /usr/bin/ffmpeg -nostdin "$@" 2>/dev/null
    echo 'Error writing trailer: No space left on device' >&2
    exit 1
  fi
  if [ -e "$dir/encoder-deaf" ]; then
    /usr/bin/ffmpeg "$@" 2>/dev/null
    trap '' TERM INT
    exec sleep 600
  fi
  if [ -e "$dir/encoder-lingers" ]; then
    /usr/bin/ffmpeg "$@"
    trap '' TERM INT
    exec sleep 600
  fi
  exec /usr/bin/ffmpeg "$@" ;;
esac
if [ -e "$dir/fail" ]; then
  echo "[dshow @ 0] Could not find audio only device with name [x] among source devices of type audio." >&2
  exit 1
fi
[ -e "$dir/silent" ] && exec sleep 600
[ -e "$dir/start-delay" ] && sleep "$(cat "$dir/start-delay")"
/usr/bin/ffmpeg -nostdin -v error -re -f lavfi -i sine=frequency=300:sample_rate=48000 -ac 2 -f s16le - &
echo 'Press [q] to stop, [?] for help' >&2
n=0
t=0
while :; do
  levels="$dir/levels_$n"
  if [ -e "$levels" ]; then
    while read -r filter loudness; do
      t=$((t + 1))
      printf '[Parsed_ebur128_%s @ 0x5601] t: %s.%s  TARGET:-23 LUFS    M:%6s S:-120.7     I: -70.0 LUFS       LRA:   0.0 LU\n' "$filter" $((t / 10)) $((t % 10)) "$loudness" >&2
    done < "$levels"
    n=$((n + 1))
  fi
  sleep 0.05
done
)SH";
} // namespace

class TestRecordingSession : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_appDir;
    QScopedPointer<QTemporaryDir> m_toolDir;
    QScopedPointer<QTemporaryDir> m_saveDir;
    QScopedPointer<PathGuard> m_path;
    QScopedPointer<RecordingCatalogue> m_catalogue;
    QScopedPointer<RecordingSession> m_session;
    qint64 m_steadyMs = 0;
    QString m_folder;

    void behave(const char *file, const QByteArray &content = QByteArray())
    {
        QVERIFY(writeFile(m_toolDir->path() + QLatin1Char('/') + QLatin1String(file), content));
    }

    // The sound passed into the file so far, as the engine counted it.
    qint64 recordedMs() const { return m_session->engine()->recordedMs(); }

    // Waits until the session has carried out the last request.
    bool settle()
    {
        return QTest::qWaitFor([&] { return !m_session->isBusy(); }, 30000);
    }

    // Runs the steps: "start", "pause", "resume", "stop" as requests (each
    // carried out before the next), "+N" lets N ms pass on the steady clock.
    void play(const QStringList &steps)
    {
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1Char('+')))
                m_steadyMs += step.mid(1).toLongLong();
            else if (step == QLatin1String("start"))
                m_session->start(SystemSound, 128, m_folder);
            else if (step == QLatin1String("pause"))
                m_session->pause();
            else if (step == QLatin1String("resume"))
                m_session->resume();
            else if (step == QLatin1String("stop"))
                m_session->stop();
            if (!step.startsWith(QLatin1Char('+')))
                QVERIFY2(settle(), qPrintable(step));
        }
    }

    QStringList savedFiles() const { return QDir(m_folder).entryList(QDir::Files, QDir::Name); }

private slots:
    void init()
    {
        m_appDir.reset(new QTemporaryDir);
        m_toolDir.reset(new QTemporaryDir);
        m_saveDir.reset(new QTemporaryDir);
        QVERIFY(m_appDir->isValid() && m_toolDir->isValid() && m_saveDir->isValid());
        Platform::setApplicationDirForTesting(m_appDir->path());
        QVERIFY(writeToolScript(m_toolDir->path(), ToolScript));
        m_path.reset(new PathGuard(m_toolDir->path()));
        m_steadyMs = 1000;
        Clock::setSteadySource([this] { return m_steadyMs; });
        Clock::setSource([] { return QDateTime(QDate(2025, 6, 1), QTime(8, 30, 15)); });
        m_folder = m_saveDir->path() + QLatin1Char('/');
        m_catalogue.reset(new RecordingCatalogue(m_appDir->path() + QStringLiteral("/Brevane.json")));
        m_catalogue->load();
        m_session.reset(new RecordingSession(m_catalogue.data()));
        m_session->setWaitLimitMs(1500);
    }

    void cleanup()
    {
        m_session.reset();
        m_catalogue.reset();
        m_path.reset();
        Clock::setSteadySource({});
        Clock::setSource({});
        Platform::setApplicationDirForTesting(QString());
    }

    void statesFollowTheRequests()
    {
        QSignalSpy states(m_session.data(), &RecordingSession::stateChanged);
        QSignalSpy finished(m_session.data(), &RecordingSession::finished);
        m_session->start(SystemSound, 256, m_folder);
        // At once: the recording has begun, the tool not yet.
        QCOMPARE(m_session->state(), Recording);
        QVERIFY(m_session->isBusy());
        QVERIFY(settle());
        // Requests that make no sense now change nothing.
        m_session->resume();
        QCOMPARE(m_session->state(), Recording);
        play({"pause"});
        m_session->pause();
        QCOMPARE(m_session->state(), Paused);
        play({"resume", "stop"});

        QList<int> seen;
        for (const QList<QVariant> &s : states)
            seen << s.at(0).toInt();
        QCOMPARE(seen, (QList<int>{Recording, Paused, Recording, Idle}));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<RecordingSession::Outcome>(), RecordingSession::Saved);
        const QString path = finished.at(0).at(1).toString();
        QCOMPARE(path, m_folder + QStringLiteral("08_30_15.mp3"));
        QCOMPARE(savedFiles(), QStringList{QStringLiteral("08_30_15.mp3")});
        // One file at the chosen bit rate, its length the sound passed into it.
        QCOMPARE(probe(path).bitRate, qint64(256000));
        QVERIFY2(qAbs(decodedSeconds(path) * 1000 - finished.at(0).at(3).toLongLong()) < 60,
                 qPrintable(QString::number(decodedSeconds(path))));
        QCOMPARE(m_catalogue->entries().size(), 1);
        QCOMPARE(m_catalogue->entries().first().fileName, QStringLiteral("08_30_15.mp3"));
    }

    // The running count leaves paused time out: it is the sound passed into
    // the file up to the last pause (the engine counts its samples) and the
    // clock's count of the running capture. The length reported and stored
    // at the end is the audio of the written file, whatever the clock said.
    void lengthCountsRunningCaptureOnly_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<qint64>("runningMs");
        QTest::newRow("no pause") << QStringList{"start", "+12400"} << qint64(12400);
        QTest::newRow("paused time left out")
            << QStringList{"start", "+4900", "pause", "+60000", "resume", "+5100"} << qint64(5100);
        QTest::newRow("parts of seconds add up over many pauses")
            << QStringList{"start", "+700",   "pause", "resume", "+700",
                           "pause", "resume", "+700",  "pause",  "+9000"}
            << qint64(0);
        QTest::newRow("stopped while paused") << QStringList{"start", "+3000", "pause", "+5000"} << qint64(0);
    }

    void lengthCountsRunningCaptureOnly()
    {
        QFETCH(QStringList, steps);
        QFETCH(qint64, runningMs);
        QSignalSpy finished(m_session.data(), &RecordingSession::finished);
        // Some real sound in each run, whatever the test clock says.
        QStringList withSound;
        for (const QString &step : steps) {
            withSound << step;
            if (step == "start" || step == "resume")
                withSound << "sound";
        }
        for (const QString &step : withSound) {
            if (step == "sound")
                QTest::qWait(300);
            else
                play({step});
        }
        QCOMPARE(m_session->elapsedMs(), recordedMs() + runningMs);
        play({"stop"});
        QCOMPARE(finished.count(), 1);
        const QString path = finished.at(0).at(1).toString();
        // The header tells the length of the sound it holds.
        const double decoded = decodedSeconds(path);
        QVERIFY2(qAbs(probe(path).duration - decoded) < 0.06, qPrintable(QString::number(decoded)));
        const qint64 lengthMs = finished.at(0).at(3).toLongLong();
        QVERIFY2(qAbs(lengthMs / 1000.0 - decoded) < 0.06, qPrintable(QString::number(lengthMs)));
        QVERIFY2(qAbs(recordedMs() / 1000.0 - decoded) < 0.06, qPrintable(QString::number(recordedMs())));
        QCOMPARE(m_catalogue->entries().size(), 1);
        QCOMPARE(m_catalogue->entries().first().audioLength, RecordingSession::elapsedText(lengthMs));
    }

    // Silence is measured audio below the threshold, summed over the
    // segments: each segment's measurements as "FILTER:LOUDNESS*COUNT ...".
    void silenceIsTenMeasuredSeconds_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("warningBeforeStop");
        QTest::addColumn<QStringList>("events");   // "SOURCE silent|sound", in order, the stop's included
        QTest::addColumn<QStringList>("logLines"); // the session's lines, in order

        const QString warning = QStringLiteral("没有检测到声音，请检查声音来源");
        QTest::newRow("a tone") << int(SystemSound) << QStringList{"0:-21.8*150"} << QString()
                                << QStringList{} << QStringList{};
        QTest::newRow("silence for 9.9 s")
            << int(SystemSound) << QStringList{"0:-120.7*99"} << QString() << QStringList{} << QStringList{};
        QTest::newRow("quiet just above the threshold")
            << int(Microphone) << QStringList{"0:-59.9*150"} << QString() << QStringList{} << QStringList{};
        QTest::newRow("silence for 10 s")
            << int(Microphone) << QStringList{"0:-120.7*100"} << warning << QStringList{"1 silent", "1 sound"}
            << QStringList{"no sound for 10 s"};
        QTest::newRow("silence said once")
            << int(SystemSound) << QStringList{"0:-120.7*250"} << warning
            << QStringList{"0 silent", "0 sound"} << QStringList{"no sound for 10 s"};
        QTest::newRow("sound after 15 s of silence")
            << int(SystemSound) << QStringList{"0:-120.7*150 0:-21.8*5"} << QString()
            << QStringList{"0 silent", "0 sound"} << QStringList{"no sound for 10 s", "sound again"};
        QTest::newRow("a sound in between starts the count again")
            << int(SystemSound) << QStringList{"0:-120.7*90 0:-30*1 0:-120.7*90"} << QString()
            << QStringList{} << QStringList{};
        QTest::newRow("silence on both sides of a pause adds up")
            << int(SystemSound) << QStringList{"0:-120.7*60", "0:-120.7*40"} << warning
            << QStringList{"0 silent", "0 sound"} << QStringList{"no sound for 10 s"};
        QTest::newRow("mixed, the microphone silent")
            << int(SystemAndMicrophone) << QStringList{QString("0:-21.8*1 1:-120.7*1 ").repeated(100)}
            << warning + QStringLiteral("（麦克风）") << QStringList{"1 silent", "1 sound"}
            << QStringList{"no sound for 10 s: microphone"};
        QTest::newRow("mixed, the system sound silent, then back")
            << int(SystemAndMicrophone) << QStringList{"1:-30*5 0:-120.7*100", "0:-25*1"} << QString()
            << QStringList{"0 silent", "0 sound"}
            << QStringList{"no sound for 10 s: system sound", "sound again: system sound"};
        QTest::newRow("mixed, both silent")
            << int(SystemAndMicrophone) << QStringList{"0:-120.7*100 1:-120.7*100"} << warning
            << QStringList{"0 silent", "1 silent", "0 sound", "1 sound"}
            << QStringList{"no sound for 10 s: system sound", "no sound for 10 s: microphone"};
    }

    void silenceIsTenMeasuredSeconds()
    {
        QFETCH(int, source);
        QFETCH(QStringList, segments);
        QFETCH(QString, warningBeforeStop);
        QFETCH(QStringList, events);
        QFETCH(QStringList, logLines);

        QList<int> measurementsBy;    // all measurements made up to the end of each segment
        QList<QByteArray> levelFiles; // the capture prints each once sound goes into the file
        for (int segment = 0; segment < segments.size(); ++segment) {
            QByteArray lines;
            for (const QString &run : segments.at(segment).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString filter = run.section(QLatin1Char(':'), 0, 0);
                const QString loudness = run.section(QLatin1Char(':'), 1).section(QLatin1Char('*'), 0, 0);
                const int count = run.section(QLatin1Char('*'), 1).toInt();
                for (int i = 0; i < count; ++i)
                    lines += (filter + QLatin1Char(' ') + loudness + QLatin1Char('\n')).toUtf8();
            }
            levelFiles << lines;
            measurementsBy << (measurementsBy.isEmpty() ? 0 : measurementsBy.last()) + lines.count('\n');
        }

        QSignalSpy levels(m_session.data(), &RecordingSession::levelChanged);
        QSignalSpy silence(m_session.data(), &RecordingSession::silenceChanged);
        m_session->start(source, 128, m_folder);
        QVERIFY(settle());
        for (int segment = 0; segment < segments.size(); ++segment) {
            if (segment > 0)
                play({"pause", "resume"});
            // Whole or not at all: the capture reads the file once it is there.
            behave("levels.part", levelFiles.at(segment));
            QVERIFY(QFile::rename(m_toolDir->path() + "/levels.part",
                                  m_toolDir->path() + QStringLiteral("/levels_%1").arg(segment)));
            QTRY_COMPARE_WITH_TIMEOUT(levels.count(), measurementsBy.at(segment), 30000);
        }
        QCOMPARE(m_session->silenceWarning(), warningBeforeStop);
        play({"stop"});
        QCOMPARE(m_session->silenceWarning(), QString());

        QStringList seen;
        for (const QList<QVariant> &s : silence)
            seen << QStringLiteral("%1 %2").arg(s.at(0).toInt()).arg(s.at(1).toBool() ? "silent" : "sound");
        QCOMPARE(seen, events);
        QStringList logged;
        const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "
                                                     "((no sound for|sound again).*)$"),
                                      QRegularExpression::MultilineOption);
        const QString log = QString::fromUtf8(readFile(m_appDir->path() + QStringLiteral("/log.txt")));
        for (auto m = line.globalMatch(log); m.hasNext();)
            logged << m.next().captured(1);
        QCOMPARE(logged, logLines);
        // No measurement line reached the log.
        QVERIFY(!log.contains(QRegularExpression(QStringLiteral("Parsed_ebur128_\\d+ @ [^\\]]*\\] t:"))));
        const QList<int> metered =
            source == SystemAndMicrophone ? QList<int>{SystemSound, Microphone} : QList<int>{source};
        for (const QList<QVariant> &l : levels)
            QVERIFY(metered.contains(l.at(0).toInt()));
    }

    void countingStartsWhenTheToolCaptures()
    {
        // The tool takes a second to start; time that passes meanwhile was
        // never recorded and is not counted.
        behave("start-delay", "1");
        QSignalSpy elapsed(m_session.data(), &RecordingSession::elapsedChanged);
        m_session->start(SystemSound, 128, m_folder);
        m_steadyMs += 5000; // while the tool starts
        QVERIFY(settle());
        QCOMPARE(m_session->elapsedMs(), qint64(0));
        m_steadyMs += 2000;
        QCOMPARE(m_session->elapsedMs(), qint64(2000));
        QTRY_VERIFY(!elapsed.isEmpty() && elapsed.last().at(0).toLongLong() == 2000);
        play({"stop"});
    }

    void stopDuringAStartEndsAsACompleteRecording()
    {
        // F7 then F9 at once, with a tool slow to start: the stop waits for
        // the capture, and ends it as a complete short recording.
        behave("start-delay", "1");
        QSignalSpy finished(m_session.data(), &RecordingSession::finished);
        m_session->start(SystemSound, 128, m_folder);
        m_session->stop();
        QCOMPARE(m_session->state(), Recording);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.at(0).at(0).value<RecordingSession::Outcome>(), RecordingSession::Saved);
        QCOMPARE(savedFiles(), QStringList{QStringLiteral("08_30_15.mp3")});
        QCOMPARE(m_session->state(), Idle);
        QVERIFY(!m_session->isBusy());
    }

    void togglesDuringAStepAreCarriedOutAfter()
    {
        // F7 F8 F7 F8 as fast as a user can press them, with a tool slow to
        // start: each press shows at once, and the last one wins.
        behave("start-delay", "1");
        QSignalSpy finished(m_session.data(), &RecordingSession::finished);
        m_session->start(SystemSound, 128, m_folder);
        m_session->pause();
        QCOMPARE(m_session->state(), Paused);
        m_session->resume();
        QCOMPARE(m_session->state(), Recording);
        m_session->pause();
        QCOMPARE(m_session->state(), Paused);
        QVERIFY(settle());
        // Paused once the capture had run.
        QCOMPARE(m_session->state(), Paused);
        QVERIFY(!m_session->engine()->isCapturing());

        // A resume while the next capture starts, then a pause: the pause
        // follows once it runs.
        m_session->resume();
        m_session->pause();
        QVERIFY(settle());
        QCOMPARE(m_session->state(), Paused);
        QVERIFY(!m_session->engine()->isCapturing());
        play({"stop"});
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<RecordingSession::Outcome>(), RecordingSession::Saved);
        QCOMPARE(savedFiles(), QStringList{QStringLiteral("08_30_15.mp3")});
    }

    void saveFolderProblemsAreToldAsTheyAre_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("told");
        QTest::newRow("a file of that name") << "file"
                                             << "是一个文件，不是文件夹";
        QTest::newRow("read-only") << "read-only"
                                   << "无法写入";
    }

    void saveFolderProblemsAreToldAsTheyAre()
    {
        QFETCH(QString, problem);
        QFETCH(QString, told);
        const QString folder = m_saveDir->path() + QStringLiteral("/chosen");
        if (problem == "file")
            QVERIFY(writeFile(folder, "the user's own file"));
        if (problem == "read-only")
            QVERIFY(QDir().mkpath(folder) &&
                    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther));
        QSignalSpy finished(m_session.data(), &RecordingSession::finished);
        {
            FileModesHonoured honoured;
            QVERIFY(honoured.isOk());
            m_session->start(SystemSound, 128, folder + QLatin1Char('/'));
        }
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).value<RecordingSession::Outcome>(), RecordingSession::NotStarted);
        const QString reason = finished.at(0).at(2).toString();
        QVERIFY2(reason.contains(told) && reason.contains(QDir::toNativeSeparators(folder)),
                 qPrintable(reason));
        QCOMPARE(m_session->state(), Idle);
        QVERIFY(!m_session->isBusy());
        QCOMPARE(m_catalogue->entries().size(), 0);
        if (problem == "file")
            QCOMPARE(readFile(folder), QByteArray("the user's own file"));
        else if (problem == "read-only")
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void movedSaveFolderKeepsTheAudio()
    {
        QSignalSpy finished(m_session.data(), &RecordingSession::finished);
        play({"start", "+3000"});
        QTest::qWait(1000); // real sound into the file
        const QString moved = m_saveDir->path() + QStringLiteral("-moved");
        QVERIFY(QDir().rename(m_saveDir->path(), moved));
        auto back = qScopeGuard([&] { QDir().rename(moved, m_saveDir->path()); });
        play({"stop"});
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<RecordingSession::Outcome>(), RecordingSession::SaveFailed);
        const QString reason = finished.at(0).at(2).toString();
        QVERIFY2(reason.contains(QStringLiteral("保存文件夹在录音时被移动")), qPrintable(reason));
        QCOMPARE(m_catalogue->entries().size(), 0);
        // What was recorded is where the folder went, untouched.
        const QStringList folders =
            QDir(moved).entryList({QStringLiteral(".quellin-*")}, QDir::Dirs | QDir::Hidden);
        QCOMPARE(folders.size(), 1);
        // The user is told where it is.
        QVERIFY2(reason.contains(QDir::toNativeSeparators(moved + QLatin1Char('/') + folders.first())),
                 qPrintable(reason));
        const QString segment = moved + QLatin1Char('/') + folders.first() + QStringLiteral("/0.mp3");
        QVERIFY2(decodedSeconds(segment) > 0.5, qPrintable(QString::number(decodedSeconds(segment))));
    }

    void failuresTellWhatHappened_data()
    {
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reasonStart");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("device missing at the start")
            << QByteArray("fail") << QStringList{"start"} << int(RecordingSession::NotStarted)
            << "找不到录音设备" << QStringList();
        QTest::newRow("tool never says it captures")
            << QByteArray("silent") << QStringList{"start"} << int(RecordingSession::NotStarted)
            << "录音程序没有响应" << QStringList();
        QTest::newRow("encoder ignores the end of its input")
            << QByteArray("encoder-deaf") << QStringList{"start", "+2000", "stop"}
            << int(RecordingSession::Interrupted) << "录音程序停止响应，已被强制结束。"
            << QStringList{"08_30_15.mp3"};
        // Once the encoder has said that its file is complete, its end is not
        // waited for: it is ended, and the recording saved.
        QTest::newRow("encoder does not end after its file is complete")
            << QByteArray("encoder-lingers") << QStringList{"start", "+2000", "stop"}
            << int(RecordingSession::Saved) << QString() << QStringList{"08_30_15.mp3"};
        QTest::newRow("disk full under the encoder")
            << QByteArray("encoder-fails") << QStringList{"start"} << int(RecordingSession::Interrupted)
            << "磁盘空间不足。" << QStringList{"08_30_15.mp3"};
    }

    void failuresTellWhatHappened()
    {
        QFETCH(QByteArray, behaviour);
        QFETCH(QStringList, steps);
        QFETCH(int, outcome);
        QFETCH(QString, reasonStart);
        QFETCH(QStringList, files);
        behave(behaviour.constData());
        QSignalSpy finished(m_session.data(), &RecordingSession::finished);
        QSignalSpy saving(m_session.data(), &RecordingSession::savingChanged);
        play(steps);
        QVERIFY(finished.count() == 1 || finished.wait(30000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), outcome);
        QVERIFY2(finished.at(0).at(2).toString().startsWith(reasonStart),
                 qPrintable(finished.at(0).at(2).toString()));
        QCOMPARE(m_session->state(), Idle);
        QCOMPARE(savedFiles(), files);
        // Only a file that is there is entered.
        QCOMPARE(m_catalogue->entries().size(), files.size());
    }
};

QTEST_GUILESS_MAIN(TestRecordingSession)
#include "tst_recordingsession.moc"
