// Engine timings against the capture tool used directly:
//  - stop to final file for 1, 10 and 100 segments of 3 s each, against
//    running ffmpeg's concat on the same files;
//  - start to capture (startRecord, device listing included, until the
//    segment file exists, and until the tool reports encoded audio), against
//    starting ffmpeg on the same sound input;
//  - the parts of a join besides ffmpeg's concat: the same concat through
//    "ffmpeg.exe", the frame counts of the segments and the joined file, the
//    removal of the segments.
// Run inside the test environment (bench/run.sh): it needs the sound server.

#include "BenchSupport.h"
#include "Mp3Frames.h"
#include "Platform.h"
#include "RecordAudioCore.h"
#include "SegmentJoiner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int Repeats = 11;
const double SegmentSeconds = 3.0;

// Success needs the program to finish within 120 s, exit normally and return 0. A program that
// cannot be started fails the wait, so the result is false. Its output is never read.
bool runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Each target is removed first because QFile::copy does not overwrite an existing file. The two
// lists are paired by index, and the first copy that fails stops the loop.
bool copyAll(const QStringList &from, const QStringList &to)
{
    for (int i = 0; i < from.size(); ++i) {
        QFile::remove(to.at(i));
        if (!QFile::copy(from.at(i), to.at(i)))
            return false;
    }
    return true;
}

// One line of the first table, where the ratio printed is engineMs / directMs.
struct Row
{
    QString what;
    double engineMs;
    double directMs;
};

// Where a join's time goes besides ffmpeg's concat: the same concat run
// through "ffmpeg.exe", the frame counts of every segment and of the joined
// file that the checks read, and the removal of the segments once joined.
struct JoinParts
{
    int segments;
    double toolMs;
    double countsMs;
    double removalMs;
};

// Tone segments are generated once into master<N> and reused when they already exist. Each repeat
// works on fresh copies in save<N>, because the steps below join and then delete those copies.
bool benchFinalisation(const QString &work, int segments, Row &row, JoinParts &parts)
{
    const QString master = work + QStringLiteral("/master%1/").arg(segments);
    const QString save = work + QStringLiteral("/save%1/").arg(segments);
    QDir().mkpath(master);
    QDir().mkpath(save);
    QStringList masters, copies;
    for (int i = 0; i < segments; ++i) {
        masters << master + QStringLiteral("%1.mp3").arg(i);
        copies << save + QStringLiteral("%1.mp3").arg(i);
        // The pitch differs from one segment to the next. With 100 segments, i % 50 makes the
        // frequencies run 300 to 790 Hz twice.
        if (!QFile::exists(masters.last()) &&
            !runQuietly(
                QStringLiteral("ffmpeg"),
                {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                 QStringLiteral("sine=frequency=%1:duration=%2").arg(300 + 10 * (i % 50)).arg(SegmentSeconds),
                 "-ab", "128k", masters.last()}))
            return false;
    }

    std::vector<double> engineTimes, directTimes, toolTimes, countTimes, removalTimes;
    for (int r = 0; r < Repeats; ++r) {
        // The copies are restored before the engine's join and again before the direct concat, so
        // neither run depends on what the other left behind.
        if (!copyAll(masters, copies))
            return false;
        SegmentJoiner joiner;
        QStringList segmentList = copies;
        const QString out = save + QStringLiteral("engine.mp3");
        QFile::remove(out);
        // From the request to the report that the file is there.
        SignalWait finished;
        finished.on(&joiner, &SegmentJoiner::finished);
        QElapsedTimer t;
        t.start();
        // The timed span covers the whole finalise call until the finished signal arrives. Any
        // nonzero result from the wait, within 120 s, fails the whole measure.
        if (finished.run([&] { joiner.finalise(segmentList, segments - 1, out); }, 120000) != 0)
            return false;
        // nsecsElapsed / 1e6 keeps fractions of a millisecond. For example, 1234567 ns gives
        // 1.234567 ms.
        engineTimes.push_back(t.nsecsElapsed() / 1e6);
        if (joiner.writtenPath() != out)
            return false;

        if (!copyAll(masters, copies))
            return false;
        // This is the list for ffmpeg's concat demuxer. "-safe 0" lets it accept the absolute
        // paths written here.
        const QString list = save + QStringLiteral("direct.txt");
        QFile listFile(list);
        if (!listFile.open(QIODevice::WriteOnly))
            return false;
        for (const QString &c : copies)
            listFile.write("file '" + c.toUtf8() + "'\n");
        listFile.close();
        const QString direct = save + QStringLiteral("direct.mp3");
        t.restart();
        // "-c copy" joins the streams without re-encoding. This is the baseline the engine is
        // compared against.
        if (!runQuietly(QStringLiteral("ffmpeg"),
                        {"-nostdin", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", direct, "-y"}))
            return false;
        directTimes.push_back(t.nsecsElapsed() / 1e6);

        const QString tool = save + QStringLiteral("tool.mp3");
        t.restart();
        // This is the same concat run through "ffmpeg.exe", timed on its own as a part of a join.
        if (!runQuietly(QStringLiteral("ffmpeg.exe"),
                        {"-f", "concat", "-safe", "0", "-i", list, "-c", "copy", tool, "-y"}))
            return false;
        toolTimes.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        // The frames of every segment and of the joined file are counted in one timed span. A
        // joined file with fewer frames than the segments' sum fails the run.
        qint64 frames = 0;
        for (const QString &c : copies)
            frames += Mp3Frames::count(c);
        const qint64 joined = Mp3Frames::count(tool);
        countTimes.push_back(t.nsecsElapsed() / 1e6);
        if (joined < frames)
            return false;
        t.restart();
        // Deleting the copies is timed. The next repeat restores them from the masters.
        for (const QString &c : copies)
            QFile::remove(c);
        removalTimes.push_back(t.nsecsElapsed() / 1e6);
    }
    // The label is pluralised unless there is exactly one segment, giving "1 segment" but "10
    // segments".
    row = {QStringLiteral("stop to final file, %1 segment%2").arg(segments).arg(segments == 1 ? "" : "s"),
           median(engineTimes), median(directTimes)};
    parts = {segments, median(toolTimes), median(countTimes), median(removalTimes)};
    return true;
}

bool benchStart(const QString &work, Row &created, Row &encoding)
{
    const QString save = work + QStringLiteral("/start/");
    QDir().mkpath(save);
    std::vector<double> engineTimes, directTimes, engineCreated, directCreated;
    for (int r = 0; r < Repeats; ++r) {
        // The old log is removed so the encoded-audio check reads only this run's output.
        QFile::remove(Platform::applicationDir() + QStringLiteral("/log.txt"));
        QFile::remove(save + QStringLiteral("0.mp3"));
        RecordAudioCore engine(nullptr);
        // A capture that fails ends the wait below at once.
        bool failed = false;
        // captureFailed only sets the flag. The polling loop sees it on its next pass.
        QObject::connect(&engine, &RecordAudioCore::captureFailed, [&failed] { failed = true; });
        QElapsedTimer t;
        t.start();
        engine.startRecord(save, 128, SystemSound);
        bool started = false;
        double createdMs = -1;
        // Each pass processes events for up to 5 ms, then sleeps 2 ms. The time the segment file
        // first appears is kept separately. The loop ends when the file exists and the log shows
        // encoded audio, on a failure, or after 30 s.
        while (!started && !failed && t.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
            const bool exists = QFile::exists(save + QStringLiteral("0.mp3"));
            if (exists && createdMs < 0)
                createdMs = t.nsecsElapsed() / 1e6;
            QFile log(Platform::applicationDir() + QStringLiteral("/log.txt"));
            started = exists && log.open(QIODevice::ReadOnly) &&
                      showsEncodedAudio(QString::fromUtf8(log.readAll()));
        }
        // The time is read before stopping, so the stop is not included in the start measure.
        const double engineMs = t.nsecsElapsed() / 1e6;
        // The engine must be done with the recording before it goes away.
        SignalWait finished;
        finished.on(&engine, &RecordAudioCore::recordingFinished);
        // The stop runs even when the start failed, so the engine has ended its recording before
        // it is destroyed at the end of the iteration.
        const bool stopped =
            finished.run([&] { engine.stopRecord(save + QStringLiteral("engine%1.mp3").arg(r)); }, 120000) ==
            0;
        if (!started || !stopped)
            return false;
        engineTimes.push_back(engineMs);
        engineCreated.push_back(createdMs);

        const QString direct = save + QStringLiteral("direct%1.mp3").arg(r);
        QProcess ffmpeg;
        // ffmpeg's progress output is merged into what is read here, so showsEncodedAudio can find
        // it.
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        QString output;
        t.restart();
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-y", "-f", "pulse", "-i", "speakers.monitor", "-ab", "128k", direct});
        started = false;
        createdMs = -1;
        while (!started && t.elapsed() < 30000) {
            // Each pass waits at most 5 ms for output and accumulates all of it. The check looks
            // at the whole text so far, not only the last read.
            ffmpeg.waitForReadyRead(5);
            output += QString::fromUtf8(ffmpeg.readAll());
            const bool exists = QFile::exists(direct);
            if (exists && createdMs < 0)
                createdMs = t.nsecsElapsed() / 1e6;
            started = exists && showsEncodedAudio(output);
        }
        const double directMs = t.nsecsElapsed() / 1e6;
        // "q" on standard input makes ffmpeg stop and finish its file. The wait allows 30 s.
        ffmpeg.write("q");
        ffmpeg.waitForFinished(30000);
        if (!started)
            return false;
        directTimes.push_back(directMs);
        directCreated.push_back(createdMs);
    }
    // Both rows are medians over Repeats runs.
    created = {QStringLiteral("start to segment file created"), median(engineCreated), median(directCreated)};
    encoding = {QStringLiteral("start to audio encoded"), median(engineTimes), median(directTimes)};
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The handler is installed before the application object exists, so no messages slip through
    // before it.
    qInstallMessageHandler(quietDebug);
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    QTemporaryDir appDir;
    if (!work.isValid() || !appDir.isValid())
        return 1;
    // The application directory points into a temporary directory. The engine's log.txt lands
    // there, where benchStart looks for it.
    Platform::setApplicationDirForTesting(appDir.path());

    std::vector<Row> rows;
    std::vector<JoinParts> joinParts;
    // The finalisation rows come first, in segment order. The two start rows are appended after
    // them, and the table prints rows in this order.
    for (int segments : {1, 10, 100}) {
        Row row;
        JoinParts parts;
        if (!benchFinalisation(work.path(), segments, row, parts)) {
            std::fprintf(stderr, "finalisation of %d segments failed\n", segments);
            return 1;
        }
        rows.push_back(row);
        joinParts.push_back(parts);
    }
    Row created, encoding;
    if (!benchStart(work.path(), created, encoding)) {
        std::fprintf(stderr, "the capture did not start\n");
        return 1;
    }
    rows.push_back(created);
    rows.push_back(encoding);

    QTextStream out(stdout);
    // A negative field width left-aligns the label in 42 characters, and the positive widths
    // right-align the columns.
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("measure (median of %1)").arg(Repeats), -42)
               .arg(QStringLiteral("engine ms"), 10)
               .arg(QStringLiteral("ffmpeg ms"), 10)
               .arg(QStringLiteral("ratio"), 6);
    for (const Row &r : rows)
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(r.what, -42)
                   .arg(r.engineMs, 10, 'f', 1)
                   .arg(r.directMs, 10, 'f', 1)
                   .arg(r.directMs > 0 ? r.engineMs / r.directMs : 0, 6, 'f', 2);
    out << QStringLiteral("\n%1 %2 %3 %4\n")
               .arg(QStringLiteral("parts of a join, ms (median of %1)").arg(Repeats), -42)
               .arg(QStringLiteral("ffmpeg.exe"), 10)
               .arg(QStringLiteral("counts"), 10)
               .arg(QStringLiteral("removal"), 10);
    // One line per segment count, showing the three parts of a join measured alongside each
    // finalisation.
    for (const JoinParts &p : joinParts)
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(QStringLiteral("%1 segment%2").arg(p.segments).arg(p.segments == 1 ? "" : "s"), -42)
                   .arg(p.toolMs, 10, 'f', 1)
                   .arg(p.countsMs, 10, 'f', 1)
                   .arg(p.removalMs, 10, 'f', 1);
    return 0;
}
