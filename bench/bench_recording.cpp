// How much of the recorded time ends up in the file: audio kept / wall time
// recorded, for a 20 s recording and for one with 10 pauses, through the
// engine and through ffmpeg used directly on the same sound input in the same
// run; the engine's first recording after launch against its later ones.
// With it: the longest near-silence inside the 10-pause file (the speakers'
// tone plays throughout), the CPU of this process and every tool per second
// of audio, and the time from the stop to the catalogued file at 0, 10 and
// 100 pauses ("--stop [runs]" measures only that, runs times each).
// Run inside the test environment (bench/run.sh): it needs the sound server.

#include "BenchSupport.h"
#include "Platform.h"
#include "RecordAudioCore.h"
#include "RecordingCatalogue.h"
#include "RecordingSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

const double RecordSeconds = 20.0;
const int Pauses = 10;
const int PauseGapMs = 500;

// Keeps the event loop running (the engine reads the tool's output through it).
// Runs the event loop for ms, asleep between events (the CPU figures would
// otherwise count a busy wait).
void spin(qint64 ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU ms of this process and of its ended children.
double cpuMs()
{
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    }
    return total;
}

// The longest run of samples below 5 % of the file's peak, in ms, away from
// the file's first and last 50 ms.
double longestQuietMs(const QString &path)
{
    QProcess decode;
    decode.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-v", "error", "-i", path, "-ac", "1", "-ar", "48000", "-f", "s16le", "-"});
    decode.waitForFinished(60000);
    const QByteArray pcm = decode.readAllStandardOutput();
    const int count = pcm.size() / 2;
    const int edge = 2400;
    double peak = 0;
    for (int i = edge; i < count - edge; ++i)
        peak = std::max(peak, std::abs(double(qFromLittleEndian<qint16>(pcm.constData() + 2 * i))));
    int run = 0;
    int longest = 0;
    int longestEnd = 0;
    for (int i = edge; i < count - edge; ++i) {
        const double x = std::abs(double(qFromLittleEndian<qint16>(pcm.constData() + 2 * i)));
        run = x < 0.05 * peak ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            longestEnd = i;
        }
    }
    std::printf("longest near-silence ends at %.1f ms of %.1f ms\n", longestEnd / 48.0, count / 48.0);
    return longest / 48.0;
}

double durationOf(const QString &path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", path});
    probe.waitForFinished(60000);
    return probe.readAllStandardOutput().trimmed().toDouble();
}

QString systemSoundSource()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {"get-default-sink"});
    pactl.waitForFinished(10000);
    return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed() + QStringLiteral(".monitor");
}

struct Row
{
    QString what;
    double keptSeconds = 0;
    double wallSeconds = 0;
    double cpuMs = 0;
    double stopMs = 0;
    // From the start request to the first sound (the engine's rows).
    double startupSeconds = 0;
    QString file;
};

// The recording time is split into pieces of equal length with a pause
// between two pieces; the wall time counts the pieces only.
std::vector<qint64> pieces(int pauses)
{
    const qint64 total = static_cast<qint64>(RecordSeconds * 1000);
    return std::vector<qint64>(static_cast<size_t>(pauses + 1), total / (pauses + 1));
}

bool recordWithEngine(RecordAudioCore &engine, const QString &dir, int pauses, const QString &name, Row &row)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    row.what = name;
    const double cpuBefore = cpuMs();
    bool failed = false;
    const auto watch =
        QObject::connect(&engine, &RecordAudioCore::captureFailed, [&failed] { failed = true; });
    QElapsedTimer piece;
    const auto firstSound = QObject::connect(&engine, &RecordAudioCore::captureRunning, [&] {
        if (row.startupSeconds == 0)
            row.startupSeconds = piece.elapsed() / 1000.0;
    });
    const std::vector<qint64> lengths = pieces(pauses);
    for (size_t i = 0; i < lengths.size() && !failed; ++i) {
        // The piece's wall time runs from the request, as a user's press.
        piece.start();
        if (i == 0)
            engine.startRecord(dir + QLatin1Char('/'), 128, SystemSound);
        else
            engine.resumeRecord();
        spin(lengths[i] - piece.elapsed());
        if (i + 1 < lengths.size()) {
            row.wallSeconds += piece.elapsed() / 1000.0;
            // The next piece is asked for once this capture has ended.
            SignalWait ended;
            ended.on(&engine, &RecordAudioCore::captureEnded).on(&engine, &RecordAudioCore::captureFailed);
            if (ended.run([&] { engine.pauseRecord(); }, 60000) != 0)
                failed = true;
            spin(PauseGapMs);
        }
    }
    QObject::disconnect(watch);
    QObject::disconnect(firstSound);
    row.wallSeconds += piece.elapsed() / 1000.0;
    SignalWait finished;
    finished.on(&engine, &RecordAudioCore::recordingFinished);
    QElapsedTimer stop;
    stop.start();
    if (finished.run([&] { engine.stopRecord(dir + QStringLiteral("/final.mp3")); }, 120000) != 0)
        return false;
    row.stopMs = stop.nsecsElapsed() / 1e6;
    if (failed || engine.writtenPath().isEmpty())
        return false;
    row.cpuMs = cpuMs() - cpuBefore;
    row.file = engine.writtenPath();
    row.keptSeconds = durationOf(engine.writtenPath());
    return true;
}

bool recordDirectly(const QString &source, const QString &dir, int pauses, const QString &name, Row &row)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    row.what = name;
    const double cpuBefore = cpuMs();
    const std::vector<qint64> lengths = pieces(pauses);
    for (size_t i = 0; i < lengths.size(); ++i) {
        const QString file = dir + QStringLiteral("/%1.mp3").arg(i);
        QProcess capture;
        QElapsedTimer piece;
        piece.start();
        capture.start(QStringLiteral("ffmpeg"), {"-y", "-f", "pulse", "-i", source, "-ab", "128k", file});
        if (!capture.waitForStarted())
            return false;
        spin(lengths[i] - piece.elapsed());
        row.wallSeconds += piece.elapsed() / 1000.0;
        capture.write("q");
        capture.waitForFinished(30000);
        row.keptSeconds += durationOf(file);
        if (i + 1 < lengths.size())
            spin(PauseGapMs);
    }
    row.cpuMs = cpuMs() - cpuBefore;
    return true;
}

// Stop to the catalogued file after a recording of pauses pauses, each run
// 100 ms: the whole path a user's stop takes, through the session that moves
// the file to its name and enters it in the catalogue. The time runs from the
// stop request to the session's report, which comes after the entry is written.
double stopAfterPauses(const QString &saveFolder, int pauses)
{
    QDir(saveFolder).removeRecursively();
    QDir().mkpath(saveFolder);
    RecordingCatalogue catalogue(saveFolder + QStringLiteral("/catalogue.json"));
    RecordingSession session(&catalogue);
    // Makes a request and runs the event loop until the session is no longer busy with it.
    const auto idle = [&session](const std::function<void()> &request) {
        request();
        QElapsedTimer limit;
        limit.start();
        while (session.isBusy() && limit.elapsed() < 30000) {
            SignalWait done;
            done.on(&session, &RecordingSession::busyChanged);
            done.run(nullptr, 1000);
        }
        return !session.isBusy() && session.state() != Idle;
    };
    if (!idle([&] { session.start(SystemSound, 128, saveFolder + QLatin1Char('/')); }))
        return -1;
    for (int i = 0; i < pauses; ++i) {
        spin(100);
        if (!idle([&] { session.pause(); }) || !idle([&] { session.resume(); }))
            return -1;
    }
    spin(1000);
    SignalWait finished;
    finished.on(&session, &RecordingSession::finished);
    QElapsedTimer stop;
    stop.start();
    if (finished.run([&] { session.stop(); }, 120000) != 0)
        return -1;
    const double ms = stop.nsecsElapsed() / 1e6;
    return catalogue.entries().size() == 1 ? ms : -1;
}

// The stop times at 0, 10 and 100 pauses, each run runs times.
void reportStops(const QString &workPath, int runs)
{
    for (int pauses : {0, 10, 100}) {
        std::vector<double> times;
        QString all;
        for (int r = 0; r < runs; ++r) {
            times.push_back(stopAfterPauses(workPath + QStringLiteral("/stop%1").arg(pauses), pauses));
            all += QStringLiteral(" %1").arg(times.back(), 0, 'f', 1);
        }
        std::printf("stop to catalogued file, %3d pauses:       %.1f ms (median of %d:%s)\n", pauses,
                    median(times), runs, qPrintable(all));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(quietDebug);
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    QTemporaryDir appDir;
    if (!work.isValid() || !appDir.isValid())
        return 1;
    Platform::setApplicationDirForTesting(appDir.path());
    // "--stop [runs]": only the stop times, each measured runs times (3).
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--stop"))) {
        const int at = arguments.indexOf(QStringLiteral("--stop"));
        const int runs = arguments.value(at + 1).toInt();
        reportStops(work.path(), runs > 0 ? runs : 3);
        return 0;
    }
    const QString source = systemSoundSource();

    RecordAudioCore engine(nullptr);
    std::vector<Row> rows;
    struct Run
    {
        bool engine;
        int pauses;
        const char *name;
    };
    // The engine's first recording comes first, before anything else has
    // touched the sound server from this process.
    const Run runs[] = {
        {true, 0, "engine, 20 s, first after launch"},
        {true, 0, "engine, 20 s, later"},
        {false, 0, "ffmpeg directly, 20 s"},
        {true, Pauses, "engine, 20 s with 10 pauses"},
        {false, Pauses, "ffmpeg directly, 20 s in 11 pieces"},
        {true, 0, "engine, 20 s, later again"},
    };
    int n = 0;
    for (const Run &run : runs) {
        Row row;
        const QString dir = work.path() + QStringLiteral("/run%1").arg(++n);
        const QString name = QString::fromLatin1(run.name);
        const bool ok = run.engine ? recordWithEngine(engine, dir, run.pauses, name, row)
                                   : recordDirectly(source, dir, run.pauses, name, row);
        if (!ok) {
            std::fprintf(stderr, "%s: no recording\n", run.name);
            return 1;
        }
        rows.push_back(row);
    }

    std::printf("%-38s %10s %10s %8s\n", "recording", "kept s", "wall s", "kept/wall");
    for (const Row &row : rows)
        std::printf("%-38s %10.2f %10.2f %8.3f\n", qPrintable(row.what), row.keptSeconds, row.wallSeconds,
                    row.keptSeconds / row.wallSeconds);
    const double engineLater = rows[1].keptSeconds / rows[1].wallSeconds;
    const double direct = rows[2].keptSeconds / rows[2].wallSeconds;
    const double enginePauses = rows[3].keptSeconds / rows[3].wallSeconds;
    const double directPauses = rows[4].keptSeconds / rows[4].wallSeconds;
    const double first = rows[0].keptSeconds / rows[0].wallSeconds;
    // What the program counts as recorded: from the first sound on, pauses
    // left out (the device listing and the tools' start come before it).
    std::printf("\nkept / recorded from the first sound, engine 10 pauses: %.3f (start-up %.0f ms)\n",
                rows[3].keptSeconds / (rows[3].wallSeconds - rows[3].startupSeconds),
                rows[3].startupSeconds * 1000);
    std::printf("kept / recorded from the first sound, engine 20 s:       %.3f (start-up %.0f ms)\n",
                rows[1].keptSeconds / (rows[1].wallSeconds - rows[1].startupSeconds),
                rows[1].startupSeconds * 1000);
    std::printf("engine / ffmpeg directly, 20 s:          %.3f\n", engineLater / direct);
    std::printf("engine / ffmpeg directly, 10 pauses:     %.3f\n", enginePauses / directPauses);
    std::printf("first after launch / later (engine):     %.3f\n", first / engineLater);
    std::printf("longest near-silence in the 10-pause file: %.1f ms\n", longestQuietMs(rows[3].file));
    std::printf("CPU per audio second, engine 10 pauses:    %.1f ms (%.2f %% of a core)\n",
                rows[3].cpuMs / rows[3].keptSeconds, rows[3].cpuMs / rows[3].keptSeconds / 10);
    std::printf("CPU per audio second, ffmpeg 11 pieces:    %.1f ms (%.2f %% of a core)\n",
                rows[4].cpuMs / rows[4].keptSeconds, rows[4].cpuMs / rows[4].keptSeconds / 10);
    std::printf("CPU engine / ffmpeg directly, 10 pauses:   %.3f\n",
                (rows[3].cpuMs / rows[3].keptSeconds) / (rows[4].cpuMs / rows[4].keptSeconds));
    reportStops(work.path(), 3);
    return 0;
}
