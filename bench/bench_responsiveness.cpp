// How long the main window stops handling events while a recording starts,
// pauses, resumes and stops, for recordings of 1, 10 and 100 segments.
//
// A timer in the window's thread fires every 2 ms and notes the longest
// interval between two of its firings; the lateness of a step is that
// interval minus 2 ms, from the request (the window's slot_startRecordSound
// or slot_EndRecordSound) until the step is done and 100 ms more. The real
// window, the real "ffmpeg.exe" and the test sound server take part. An idle
// window is measured too, as the floor.
//
// The same source builds against the main window of before the recording
// session (the engine's calls then block and their wait shows as the gap),
// so that an earlier commit can be measured the same way: copy this file and
// its lines of CMakeLists.txt into a worktree of that commit.
// Run inside the test environment (bench/run.sh).

#include "BenchSupport.h"
#include "Brevane.h"
#include "Platform.h"
#include "RecordAudioCore.h"

#if __has_include("RecordingSession.h")
#include "RecordingSession.h"
#define QUELLIN_BENCH_SESSION 1
#else
#define QUELLIN_BENCH_SESSION 0
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

const int ProbeIntervalMs = 2;
// After a step is done the probe runs on this long, so that a gap that ends
// with the step is closed by the next firing.
const int SettleMs = 100;
// A capture runs this long after it was reported running, so that every
// segment holds audio; a pause lasts PausedMs.
const int HoldMs = 400;
const int PausedMs = 100;
const int StepLimitMs = 120000;

// The longest interval between consecutive firings of a fast timer.
class LatenessProbe : public QObject
{
public:
    LatenessProbe()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(ProbeIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worstNs = std::max(m_worstNs, now - m_lastNs);
            m_lastNs = now;
        });
        m_timer.start();
    }

    // Opens a window of measurement: its first interval starts now.
    void begin()
    {
        m_lastNs = m_clock.nsecsElapsed();
        m_worstNs = 0;
    }

    double worstLatenessMs() const
    {
        return std::max<qint64>(0, m_worstNs - ProbeIntervalMs * 1000000LL) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_worstNs = 0;
};

// Runs the event loop until done() holds or the limit passes; done() is
// looked at every millisecond. Returns done().
bool runUntil(const std::function<bool()> &done, int limitMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QElapsedTimer elapsed;
    elapsed.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || elapsed.elapsed() > limitMs)
            loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}

void runFor(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    runUntil([&] { return elapsed.elapsed() >= ms; }, ms + 1000);
}

enum Step { Start, Pause, Resume, Stop };

// One step's request and the test of its end.
struct StepRun
{
    std::function<void()> request;
    std::function<bool()> done;
};

class Recorder
{
public:
    explicit Recorder(Brevane &window) : m_window(window)
    {
        m_engine = window.findChild<RecordAudioCore *>(QStringLiteral("engine"));
#if QUELLIN_BENCH_SESSION
        m_session = window.findChild<RecordingSession *>(QStringLiteral("session"));
        QObject::connect(m_session, &RecordingSession::busyChanged, [this](bool busy) {
            if (!busy)
                ++m_settled;
        });
        QObject::connect(m_session, &RecordingSession::finished, [this](RecordingSession::Outcome outcome) {
            m_finished = true;
            m_saved = outcome == RecordingSession::Saved;
        });
#endif
    }

    bool ready() const
    {
        return m_engine != nullptr;
    }

    // Lateness of the step, or a negative value when it did not end.
    double measure(Step step, LatenessProbe &probe)
    {
        const StepRun run = stepRun(step);
        probe.begin();
        run.request();
        if (!runUntil(run.done, StepLimitMs))
            return -1;
        runFor(SettleMs);
        return probe.worstLatenessMs();
    }

    int segments() const
    {
        return m_engine->segmentFiles().size();
    }
    bool saved() const
    {
#if QUELLIN_BENCH_SESSION
        return m_finished && m_saved;
#else
        return m_engine->lastOutcome() == SegmentJoiner::Written;
#endif
    }

private:
    StepRun stepRun(Step step)
    {
        const auto press = [this] { m_window.slot_startRecordSound(); };
#if QUELLIN_BENCH_SESSION
        // Each step ends with the session no longer busy; the stop with its
        // report of the finished recording.
        const int settled = m_settled;
        if (step == Stop) {
            m_finished = false;
            return {[this] { m_window.slot_EndRecordSound(); }, [this] { return m_finished; }};
        }
        return {press, [this, settled] { return m_settled > settled; }};
#else
        // The calls block: a pause and a stop are done when they return, a
        // start and a resume once the capture has created its segment file.
        if (step == Stop)
            return {[this] { m_window.slot_EndRecordSound(); }, [] { return true; }};
        if (step == Pause)
            return {press, [] { return true; }};
        return {press, [this] {
                    const QString segment =
                        m_engine->segmentFiles().value(m_engine->segmentFiles().size() - 1);
                    return !segment.isEmpty() && QFileInfo::exists(segment);
                }};
#endif
    }

    Brevane &m_window;
    RecordAudioCore *m_engine = nullptr;
#if QUELLIN_BENCH_SESSION
    RecordingSession *m_session = nullptr;
    int m_settled = 0;
    bool m_finished = false;
    bool m_saved = false;
#endif
};

struct Samples
{
    std::vector<double> start, pause, resume, stop;
};

double maxOf(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// One recording of the given number of segments; false when a step failed.
bool record(Brevane &window, LatenessProbe &probe, int segments, Samples &samples)
{
    Recorder recorder(window);
    if (!recorder.ready())
        return false;
    const double start = recorder.measure(Start, probe);
    if (start < 0)
        return false;
    samples.start.push_back(start);
    runFor(HoldMs);
    for (int i = 1; i < segments; ++i) {
        const double pause = recorder.measure(Pause, probe);
        if (pause < 0)
            return false;
        samples.pause.push_back(pause);
        runFor(PausedMs);
        const double resume = recorder.measure(Resume, probe);
        if (resume < 0)
            return false;
        samples.resume.push_back(resume);
        runFor(HoldMs);
    }
    if (recorder.segments() != segments) {
        std::fprintf(stderr, "%d segments recorded instead of %d\n", recorder.segments(), segments);
        return false;
    }
    const double stop = recorder.measure(Stop, probe);
    if (stop < 0 || !recorder.saved())
        return false;
    samples.stop.push_back(stop);
    // The list window shows itself after every recording.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != &window)
            top->hide();
    return true;
}

QString cell(const std::vector<double> &values)
{
    if (values.empty())
        return QStringLiteral("-");
    if (values.size() == 1)
        return QString::number(values.front(), 'f', 1);
    return QStringLiteral("%1 / %2").arg(median(values), 0, 'f', 1).arg(maxOf(values), 0, 'f', 1);
}

// As quietDebug, without the offscreen platform's notes on what it cannot do
// (raise a window, size hints), which come at every recording.
void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        quietDebug(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    QTemporaryDir home;
    Platform::setApplicationDirForTesting(home.path());

    Brevane window;
    const QString save = home.path() + QStringLiteral("/save");
    QDir().mkpath(save);
    window.recorder()->setSaveFolder(save);
    window.show();
    LatenessProbe probe;
    // Whatever the window does at its start (the first device listing) is over.
    runFor(3000);

    probe.begin();
    runFor(2000);
    const double idle = probe.worstLatenessMs();

    // Recordings of 1 and 10 segments are taken three times, 100 once.
    const std::vector<std::pair<int, int>> plan = {{1, 3}, {10, 3}, {100, 1}};
    std::map<int, Samples> results;
    for (const auto &[segments, repeats] : plan) {
        for (int r = 0; r < repeats; ++r) {
            if (!record(window, probe, segments, results[segments])) {
                std::fprintf(stderr, "the recording of %d segments failed\n", segments);
                return 1;
            }
        }
    }

    std::printf("longest gap in the window's event handling, ms (timer every %d ms; %s)\n", ProbeIntervalMs,
                QUELLIN_BENCH_SESSION ? "recording session" : "blocking engine calls");
    std::printf("one value: a single step; two: median / worst of the steps\n");
    std::printf("idle window, 2 s: %.1f\n\n", idle);
    std::printf("%-9s %14s %14s %14s %14s\n", "segments", "start", "pause", "resume", "stop");
    for (const auto &[segments, samples] : results)
        std::printf("%-9d %14s %14s %14s %14s\n", segments, qPrintable(cell(samples.start)),
                    qPrintable(cell(samples.pause)), qPrintable(cell(samples.resume)),
                    qPrintable(cell(samples.stop)));
    return 0;
}
