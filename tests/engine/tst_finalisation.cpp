// Turning the segments of a recording into the final file, with the real
// ffmpeg on short MP3 segments made here.

#include "AudioTestSupport.h"
#include "EngineLog.h"
#include "Platform.h"
#include "SegmentJoiner.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace EngineTest;

namespace {
// Runs a finalisation to its end, as the engine does: the outcome, and in
// segments what remains of the list.
SegmentJoiner::Outcome finish(SegmentJoiner &joiner, QStringList &segments, int segmentIndex,
                              const QString &outputPath)
{
    // Sixty seconds without finished are reported as NotRun; otherwise segments is replaced by the
    // joiner's remaining list and the joiner's outcome is returned.
    QSignalSpy done(&joiner, &SegmentJoiner::finished);
    joiner.finalise(segments, segmentIndex, outputPath);
    if (!done.wait(60000))
        return SegmentJoiner::NotRun;
    segments = joiner.segments();
    return joiner.outcome();
}
} // namespace

class tst_Finalisation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void finalFileHoldsSegmentsInOrder_data();
    void finalFileHoldsSegmentsInOrder();
    void existingFinalFileIsKept_data();
    void existingFinalFileIsKept();
    void segmentsWithoutAudioAreLeftOut_data();
    void segmentsWithoutAudioAreLeftOut();
    void nothingRecordedLeavesNoFile();
    void shortJoinKeepsSegments();
    void backslashInFolderName_data();
    void backslashInFolderName();
    void unwritableListRunsNoJoin();
    void emptySegmentList();
    void negativeSegmentIndexFinalisesNothing();
    void joinOutputGoesToTheLogInShort();
    void joinThatEndedWhileTheProgramWasStopped();

private:
    // Makes segments 0.mp3, 1.mp3, … in folder, one tone each.
    QStringList makeSegments(const QString &folder, int count);
    // log.txt lies in the application directory that init points Platform at, new for each test.
    QString logText() const { return QString::fromUtf8(readFile(m_appDir->path() + "/log.txt")); }

    // All four are rebuilt by init, so no test sees another's files, log or tool script.
    QScopedPointer<QTemporaryDir> m_appDir;
    QScopedPointer<QTemporaryDir> m_saveDir;
    QScopedPointer<QTemporaryDir> m_toolDir;
    QScopedPointer<PathGuard> m_path;
};

void tst_Finalisation::init()
{
    m_appDir.reset(new QTemporaryDir);
    m_saveDir.reset(new QTemporaryDir);
    m_toolDir.reset(new QTemporaryDir);
    QVERIFY(m_appDir->isValid() && m_saveDir->isValid() && m_toolDir->isValid());
    // The joiner's log.txt and merge.txt go under this directory, which is where the checks read
    // them.
    Platform::setApplicationDirForTesting(m_appDir->path());
    // Only the join runs here, and that is plain ffmpeg.
    QVERIFY(writeToolScript(m_toolDir->path(), "exec /usr/bin/ffmpeg \"$@\"\n"));
    m_path.reset(new PathGuard(m_toolDir->path()));
}

void tst_Finalisation::cleanup()
{
    // The path guard goes first, then the application directory is cleared before the next init
    // sets a new one.
    m_path.reset();
    Platform::setApplicationDirForTesting(QString());
}

QStringList tst_Finalisation::makeSegments(const QString &folder, int count)
{
    // Tones cycle through four frequencies and grow 0.2 s per segment (0.6 s, 0.8 s, 1.0 s, …), so
    // a wrong order or a lost segment changes the packet hashes.
    static const int frequencies[] = {300, 500, 700, 900};
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // folder must end in a slash; the names are 0.mp3, 1.mp3, and so on.
        const QString path = folder + QString::number(i) + ".mp3";
        // One failed tone empties the whole list; callers catch this by comparing its size or
        // through the packet checks that follow.
        if (!makeTone(path, frequencies[i % 4], 0.6 + 0.2 * i))
            return QStringList();
        paths << path;
    }
    return paths;
}

void tst_Finalisation::finalFileHoldsSegmentsInOrder_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<int>("segments");
    QTest::addColumn<int>("pauses");

    QTest::newRow("no pause: renamed") << "rec" << 1 << 0;
    // One segment but index 1: the join still runs, with a list of one line.
    QTest::newRow("paused then stopped: one segment joined") << "rec" << 1 << 1;
    QTest::newRow("two segments") << "rec" << 2 << 1;
    QTest::newRow("three segments") << "rec" << 3 << 2;
    // Blank, apostrophe and non-ASCII letters test the quoting in merge.txt and in the logged
    // command.
    QTest::newRow("folder with blank, quote, non-ASCII") << QString::fromUtf8("Tom's récords 录音") << 2 << 1;
    QTest::newRow("rename into folder with quote") << QString::fromUtf8("Tom's récords 录音") << 1 << 0;
}

void tst_Finalisation::finalFileHoldsSegmentsInOrder()
{
    QFETCH(QString, folderName);
    QFETCH(int, segments);
    QFETCH(int, pauses);

    QVERIFY(QDir(m_saveDir->path()).mkpath(folderName));
    const QString folder = m_saveDir->path() + "/" + folderName + "/";
    const QStringList paths = makeSegments(folder, segments);
    QCOMPARE(paths.size(), segments);
    QStringList expectedPackets;
    double expectedDuration = 0;
    for (const QString &p : paths) {
        expectedPackets += packetHashes(p);
        expectedDuration += probe(p).duration;
    }
    QVERIFY(!expectedPackets.isEmpty());

    SegmentJoiner joiner;
    QStringList segmentList = paths;
    const QString output = folder + "10_20_30.mp3";
    // pauses is passed as the segment index: 0 asks for a rename of the only segment, anything
    // above it for a join.
    finish(joiner, segmentList, pauses, output);

    QCOMPARE(joiner.writtenPath(), output);
    QVERIFY(QFile::exists(output));
    // The same packets in the same order means the segments were copied, not re-encoded, and none
    // was dropped or repeated.
    QCOMPARE(packetHashes(output), expectedPackets);
    QVERIFY(qAbs(probe(output).duration - expectedDuration) < 0.027); // one MP3 frame
    // After a successful finalisation no segment file may remain.
    for (const QString &p : paths)
        QVERIFY2(!QFile::exists(p), qPrintable(p));

    const QString log = logText();
    // A rename leaves no merge.txt and logs no concat command.
    if (pauses == 0) {
        QVERIFY(!QFile::exists(m_appDir->path() + "/merge.txt"));
        QVERIFY(!log.contains("concat"));
        return;
    }
    QByteArray list;
    // p is a copy because replace changes it; each ' becomes '\'' so that Tom's is written as
    // 'Tom'\''s' inside the quotes.
    for (QString p : paths)
        list += "file '" + p.replace("'", "'\\''").toUtf8() + "'\n";
    QCOMPARE(readFile(m_appDir->path() + "/merge.txt"), list);
    // The command text is compared exactly: ffmpeg.exe as the name on every system, two blanks
    // before -c, and both paths in double quotes.
    const QString command = "ffmpeg.exe -f concat -safe 0 -i \"" + m_appDir->path() +
                            "/merge.txt\"  -c copy \"" + output + "\" -y";
    // The line starts with a date and time, then "concat success:" and the command with no blank
    // between them.
    QVERIFY2(QRegularExpression("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d concat success:" +
                                QRegularExpression::escape(command) + "\n")
                 .match(log)
                 .hasMatch(),
             qPrintable(log));
    // What the join prints is logged as it came, read as UTF-8.
    QVERIFY2(log.contains("Output #0, mp3, to '" + output + "'"), qPrintable(log));
}

void tst_Finalisation::existingFinalFileIsKept_data()
{
    QTest::addColumn<int>("pauses");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expectedName");

    // Numbering goes (1), (2), …; the last row shows that the plain name is used when it is free,
    // whatever numbered names exist.
    QTest::newRow("rename, name taken") << 0 << QStringList{"08_00_00.mp3"} << "08_00_00(1).mp3";
    QTest::newRow("join, name taken") << 1 << QStringList{"08_00_00.mp3"} << "08_00_00(1).mp3";
    QTest::newRow("join, name and (1) taken")
        << 1 << QStringList{"08_00_00.mp3", "08_00_00(1).mp3"} << "08_00_00(2).mp3";
    QTest::newRow("rename, (1) taken only") << 0 << QStringList{"08_00_00(1).mp3"} << "08_00_00.mp3";
}

void tst_Finalisation::existingFinalFileIsKept()
{
    QFETCH(int, pauses);
    QFETCH(QStringList, existing);
    QFETCH(QString, expectedName);

    const QString folder = m_saveDir->path() + "/";
    // Each old file holds its own text, so an overwrite or a swap shows in the comparison below.
    for (const QString &name : existing)
        QVERIFY(writeFile(folder + name, "earlier recording " + name.toUtf8()));
    // pauses + 1 segments with pauses as the index, so the index always names the last segment.
    const QStringList paths = makeSegments(folder, pauses + 1);
    QStringList expectedPackets;
    for (const QString &p : paths)
        expectedPackets += packetHashes(p);

    SegmentJoiner joiner;
    QStringList segmentList = paths;
    finish(joiner, segmentList, pauses, folder + "08_00_00.mp3");

    for (const QString &name : existing)
        QCOMPARE(readFile(folder + name), "earlier recording " + name.toUtf8());
    QCOMPARE(joiner.writtenPath(), folder + expectedName);
    QCOMPARE(packetHashes(folder + expectedName), expectedPackets);
    for (const QString &p : paths)
        QVERIFY(!QFile::exists(p));
}

void tst_Finalisation::segmentsWithoutAudioAreLeftOut_data()
{
    QTest::addColumn<int>("silentSegment");
    QTest::addColumn<int>("segments");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("kept");

    // A capture ended before its first frame leaves an empty file, a file
    // with only the tag and the info frame, or (killed) nothing readable.
    // ffmpeg would fail the whole join on such a first segment, and skip a
    // later one while still exiting with 0.
    const QByteArray header = "ID3\x04\x00\x00\x00\x00\x00\x00";
    // Values of (i * 7919) % 251 stay within 0…250, so no byte is 0xFF and no frame sync can occur
    // anywhere in these bytes.
    QByteArray garbage(5000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251);
    // A segment of bytes without a frame is not known to be empty: it is
    // left out of the join but stays on disk.
    QTest::newRow("first segment empty") << 0 << 2 << QByteArray() << false;
    // The tag header alone, with nothing after it.
    QTest::newRow("middle segment only a tag") << 1 << 3 << header << false;
    // kept is true only for the garbage row; an empty file and a lone tag are removed along with
    // the used segments.
    QTest::newRow("last segment without a frame") << 2 << 3 << garbage << true;
    // With one of two segments empty, a single audio segment is left, and it is renamed rather
    // than joined.
    QTest::newRow("second of two empty: the first is renamed") << 1 << 2 << QByteArray() << false;
}

void tst_Finalisation::segmentsWithoutAudioAreLeftOut()
{
    QFETCH(int, silentSegment);
    QFETCH(int, segments);
    QFETCH(QByteArray, content);
    QFETCH(bool, kept);

    const QString folder = m_saveDir->path() + "/";
    const QStringList paths = makeSegments(folder, segments);
    QVERIFY(writeFile(paths.at(silentSegment), content));
    QStringList expectedPackets;
    for (int i = 0; i < paths.size(); ++i) {
        if (i != silentSegment)
            expectedPackets += packetHashes(paths.at(i));
    }

    SegmentJoiner joiner;
    QStringList segmentList = paths;
    // The index is the last segment's, so every segment is offered; the silent one must not cost
    // the outcome Written.
    QCOMPARE(finish(joiner, segmentList, segments - 1, folder + "09_00_00.mp3"), SegmentJoiner::Written);

    QCOMPARE(joiner.writtenPath(), folder + "09_00_00.mp3");
    QCOMPARE(packetHashes(joiner.writtenPath()), expectedPackets);
    for (const QString &p : paths) {
        if (p == paths.at(silentSegment) && kept)
            QCOMPARE(readFile(p), content);
        else
            QVERIFY2(!QFile::exists(p), qPrintable(p));
    }
    // The log names each left-out segment by its full path on a line of its own.
    QVERIFY(logText().contains("segment without audio left out: " + paths.at(silentSegment) + "\n"));
}

void tst_Finalisation::nothingRecordedLeavesNoFile()
{
    const QString folder = m_saveDir->path() + "/";
    QVERIFY(writeFile(folder + "0.mp3", QByteArray()));
    QVERIFY(writeFile(folder + "1.mp3", "ID3\x04\x00\x00\x00\x00\x00\x00"));

    SegmentJoiner joiner;
    // 2.mp3 is listed but never created; with the empty file and the tag-only file, no listed
    // segment holds audio.
    QStringList segmentList{folder + "0.mp3", folder + "1.mp3", folder + "2.mp3"};
    QCOMPARE(finish(joiner, segmentList, 2, folder + "09_00_00.mp3"), SegmentJoiner::NothingRecorded);
    QVERIFY(joiner.writtenPath().isEmpty());
    QVERIFY(!joiner.failureReason().isEmpty());
    // An empty folder shows that both unusable segments were removed and that no final file was
    // made.
    QVERIFY(QDir(folder).isEmpty());
}

void tst_Finalisation::shortJoinKeepsSegments()
{
    // A join that ends with 0 although its output lacks audio (as ffmpeg
    // does on a full disk or a skipped file): the segments stay, the partial
    // output goes. The tool here copies only the first listed segment.
    const QString folder = m_saveDir->path() + "/";
    const QStringList paths = makeSegments(folder, 3);
    QList<QByteArray> before;
    for (const QString &p : paths)
        before << readFile(p);
    // In the join command checked above (ffmpeg.exe -f concat -safe 0 -i LIST -c copy OUT -y), $6
    // is the list and $9 the output; sed strips "file '" and the closing quote from the list's
    // first line.
    QVERIFY(writeToolScript(
        m_toolDir->path(),
        "list=\"$6\"; out=\"$9\"\n"
        "first=$(head -n1 \"$list\" | sed \"s/^file '//; s/'$//\")\n"
        "cp \"$first\" \"$out\"\necho 'Error writing trailer of out: No space left on device' >&2\n"
        "exit 0\n"));

    SegmentJoiner joiner;
    QStringList segmentList = paths;
    // The script exits with 0, yet the output holds one segment of three, so the outcome is
    // Failed.
    QCOMPARE(finish(joiner, segmentList, 2, folder + "09_00_00.mp3"), SegmentJoiner::Failed);

    QVERIFY(joiner.writtenPath().isEmpty());
    QVERIFY(!QFile::exists(folder + "09_00_00.mp3"));
    // Every segment is still there, byte for byte as before.
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(readFile(paths.at(i)), before.at(i));
    // The reason names the save folder in native separators.
    QVERIFY2(joiner.failureReason().contains(QDir::toNativeSeparators(m_saveDir->path())),
             qPrintable(joiner.failureReason()));
    const QString log = logText();
    // "concat fail" runs straight into the command, and a fixed line of its own follows it.
    QVERIFY2(QRegularExpression(
                 "\\d\\d:\\d\\d:\\d\\d concat failffmpeg\\.exe -f concat .*\nffmpeg concat fail or use "
                 "too long time\\.\n")
                 .match(log)
                 .hasMatch(),
             qPrintable(log));
    QVERIFY(!log.contains("concat success:"));
}

void tst_Finalisation::backslashInFolderName_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<int>("segments");

    // On this system a backslash is part of a name, never a separator.
    QTest::newRow("backslash, joined") << "Do\\cs" << 2;
    QTest::newRow("backslash, renamed") << "Do\\cs" << 1;
    QTest::newRow("backslash and quote") << "a\\\"b" << 2;
    // "x\\y/z" makes a folder z inside one named x\y; "end\\" puts its backslash right before the
    // slash added below.
    QTest::newRow("both separators") << "x\\y/z" << 2;
    QTest::newRow("trailing backslash") << "end\\" << 2;
}

void tst_Finalisation::backslashInFolderName()
{
    // Every recording in such a folder was once taken for a segment without
    // audio and removed: the path was rewritten before the file was tested.
    QFETCH(QString, folderName);
    QFETCH(int, segments);
    QVERIFY(QDir(m_saveDir->path()).mkpath(folderName));
    const QString folder = m_saveDir->path() + "/" + folderName + "/";
    const QStringList paths = makeSegments(folder, segments);
    QCOMPARE(paths.size(), segments);
    QStringList expectedPackets;
    for (const QString &p : paths)
        expectedPackets += packetHashes(p);

    SegmentJoiner joiner;
    QStringList segmentList = paths;
    const QString output = folder + "10_00_00.mp3";
    QCOMPARE(finish(joiner, segmentList, segments - 1, output), SegmentJoiner::Written);

    QCOMPARE(joiner.writtenPath(), output);
    QCOMPARE(packetHashes(output), expectedPackets);
    // No segment of such a folder may be taken for one without audio.
    QVERIFY(!logText().contains("segment without audio"));
    for (const QString &p : paths)
        QVERIFY2(!QFile::exists(p), qPrintable(p));
    // merge.txt only exists for a join, so a single renamed segment skips this check.
    if (segments > 1) {
        QByteArray list;
        for (QString p : paths)
            list += "file '" + p.replace("'", "'\\''").toUtf8() + "'\n";
        QCOMPARE(readFile(m_appDir->path() + "/merge.txt"), list);
    }
}

void tst_Finalisation::unwritableListRunsNoJoin()
{
    // An earlier recording's list stays behind a folder of that name: it can
    // neither be rewritten nor be joined again by mistake.
    const QString folder = m_saveDir->path() + "/";
    // A directory named merge.txt makes writing the list fail.
    QVERIFY(QDir(m_appDir->path()).mkdir("merge.txt"));
    const QStringList paths = makeSegments(folder, 2);

    SegmentJoiner joiner;
    QStringList segmentList = paths;
    finish(joiner, segmentList, 1, folder + "09_30_00.mp3");

    QVERIFY(joiner.writtenPath().isEmpty());
    QVERIFY(!QFile::exists(folder + "09_30_00.mp3"));
    for (const QString &p : paths)
        QVERIFY(QFile::exists(p));
    const QString log = logText();
    // The log holds exactly this line and no join is tried, so no output appears and the segments
    // stay.
    QVERIFY2(log.split('\n').contains("create merge.txt fail;"), qPrintable(log));
    QVERIFY(!log.contains("concat"));
}

void tst_Finalisation::emptySegmentList()
{
    const QString folder = m_saveDir->path() + "/";
    SegmentJoiner joiner;
    QStringList segmentList;
    // Index 0 with no segments is Failed, not NotRun, and the log's last line says why.
    QCOMPARE(finish(joiner, segmentList, 0, folder + "11_00_00.mp3"), SegmentJoiner::Failed);
    QVERIFY(logText().endsWith("file list is empty;\n"));
}

void tst_Finalisation::joinOutputGoesToTheLogInShort()
{
    // A tool that talks a lot before it joins: a line per file read, and more.
    QVERIFY(writeToolScript(m_toolDir->path(), "seq -f 'chatter line %g' 1 5000 >&2\n"
                                               "exec /usr/bin/ffmpeg \"$@\"\n"));
    // Static because qInstallMessageHandler takes a plain function pointer, so the lambda may not
    // capture.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages << text; });
    // Puts the old handler back if a check returns early, before the explicit restore below.
    auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });

    const QString folder = m_saveDir->path() + "/";
    QStringList segments = makeSegments(folder, 2);
    SegmentJoiner joiner;
    QCOMPARE(finish(joiner, segments, 1, folder + "09_00_00.mp3"), SegmentJoiner::Written);
    // The handler is restored here, before the checks, so messages no longer grows while they run.
    restore.dismiss();
    qInstallMessageHandler(previous);

    // Nothing of it on standard error; the log has the command and the end.
    QCOMPARE(messages.filter("chatter line"), QStringList());
    // The tool prints 5000 chatter lines on standard error before ffmpeg adds its own text such as
    // the stream mapping; none of it may reach the message handler.
    QCOMPARE(messages.filter("Stream mapping"), QStringList());
    const QString log = logText();
    QVERIFY2(log.contains("concat success:ffmpeg.exe -f concat -safe 0 -i "), qPrintable(log));
    QVERIFY2(!log.contains("chatter line 4000\n"), qPrintable(log.left(2000)));
    QVERIFY(log.count('\n') < 40);
}

void tst_Finalisation::joinThatEndedWhileTheProgramWasStopped()
{
    // The join ends by itself within its limit of tool time, but this
    // program is stopped (SIGSTOP) meanwhile and wakes up past the limit:
    // the join's end and its limit are there together.
    QVERIFY(writeToolScript(m_toolDir->path(), "sleep 0.6\nexec /usr/bin/ffmpeg \"$@\"\n"));
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QString folder = m_saveDir->path() + "/";
    QStringList segments = makeSegments(folder, 2);
    const QStringList packets = packetHashes(segments.at(0)) + packetHashes(segments.at(1));
    SegmentJoiner joiner;
    joiner.setWaitLimitMs(1500);
    // Timeline: the tool sleeps 0.6 s before joining and the wait limit is 1.5 s, while this shell
    // stops the program at about 0.3 s for 3 s; on waking at about 3.3 s the join's end and the
    // passed limit are pending together, and the join must still count as Written.
    QVERIFY(QProcess::startDetached(
        "sh", {"-c", "sleep 0.3; kill -STOP " + self + "; sleep 3; kill -CONT " + self}));
    QCOMPARE(finish(joiner, segments, 1, folder + "09_00_00.mp3"), SegmentJoiner::Written);
    QCOMPARE(packetHashes(folder + "09_00_00.mp3"), packets);
}

void tst_Finalisation::negativeSegmentIndexFinalisesNothing()
{
    const QString folder = m_saveDir->path() + "/";
    QVERIFY(writeFile(folder + "0.mp3", "segment 0"));
    QVERIFY(writeFile(folder + "1.mp3", "segment 1"));
    SegmentJoiner joiner;
    QStringList segmentList{folder + "0.mp3", folder + "1.mp3"};
    // A negative index is NotRun: nothing is read, moved or written, and the log stays empty.
    QCOMPARE(finish(joiner, segmentList, -1, folder + "12_00_00.mp3"), SegmentJoiner::NotRun);

    QVERIFY(joiner.writtenPath().isEmpty());
    // The segments hold plain text, not MP3, and must come back untouched.
    QCOMPARE(readFile(folder + "0.mp3"), QByteArray("segment 0"));
    QCOMPARE(readFile(folder + "1.mp3"), QByteArray("segment 1"));
    QVERIFY(!QFile::exists(folder + "12_00_00.mp3"));
    QVERIFY(!QFile::exists(m_appDir->path() + "/merge.txt"));
    QVERIFY(logText().isEmpty());
}

// The signal waits and tool processes need an event loop, but no GUI.
QTEST_GUILESS_MAIN(tst_Finalisation)
#include "tst_finalisation.moc"
