// What a crash, a power cut or a kill leaves in a save folder, finished at
// the next start by InterruptedRecordings with the real tool: recording
// folders with their note, segments without audio, a last segment cut in the
// middle of a frame, damaged segments, a name already taken, a folder another
// running process or another computer holds, recordings whose save folder was
// changed, renamed or removed, thousands of leftover folders, a full disk, a
// recovery abandoned in its join; and the user's own files, whatever their
// names, never touched.
#include "AudioTestSupport.h"
#include "Clock.h"
#include "InterruptedRecordings.h"
#include "Mp3Frames.h"
#include "Platform.h"
#include "RecordAudioCore.h"
#include "RecordingCatalogue.h"
#include "RecordingFolder.h"
#include "RecordingSession.h"
#include "RecordingsInProgress.h"
#include "TmpfsMount.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace EngineTest;

namespace {
// The audio of a file decoded by ffmpeg: its length, and what the decoder
// complained about.
struct Decoded
{
    // Length derived from the byte count of mono 16-bit PCM at 44100 Hz, for example 176400 bytes
    // / 2 / 44100 = 2.0 s.
    double seconds = 0;
    // With "-v error", anything ffmpeg prints on stderr is a decoding complaint; empty means a
    // clean decode.
    QString errors;
};

Decoded decode(const QString &path)
{
    QProcess process;
    // Decodes the whole file to raw signed 16-bit little-endian mono at 44100 Hz on stdout,
    // reading no stdin.
    process.start(QStringLiteral("ffmpeg"),
                  {"-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "44100", "-"});
    // Waits up to 60 seconds for the decoder to exit before both of its streams are read.
    process.waitForFinished(60000);
    Decoded d;
    d.seconds = process.readAllStandardOutput().size() / 2 / 44100.0;
    d.errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return d;
}

// A hidden recording folder name in the form the program uses; the hand-made folders below use it
// unless a test needs several folders.
const char *const FolderName = ".quellin-20261212-153000-4242";

// Every entry under root by its relative path: a folder as "<dir>", a link
// as its target, a file that is no regular file (a pipe) as "<special>",
// a file as its bytes. Nothing is opened that could block.
QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> result;
    // Hidden and System bring in dot-folders and pipes, and Subdirectories descends into folders;
    // QDirIterator does not follow links to folders unless told to, so a linked folder shows up
    // once, as its link.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray value;
        // Tested before isDir and isFile because QFileInfo follows links for those; a link to a
        // folder would otherwise be recorded as "<dir>".
        if (info.isSymLink())
            value = "link to " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            value = "<dir>";
        else if (!info.isFile())
            value = "<special>";
        else
            value = readFile(path);
        // Relative keys make snapshots taken before and after a recovery comparable with QMap
        // equality.
        result.insert(QDir(root).relativeFilePath(path), value);
    }
    return result;
}

// Where each compressed packet of the file starts, in file order (ffprobe).
QList<qint64> packetPositions(const QString &path)
{
    const QString text = QString::fromUtf8(
        run(QStringLiteral("ffprobe"),
            {"-v", "error", "-select_streams", "a", "-show_entries", "packet=pos", "-of", "csv=p=0", path}));
    QList<qint64> positions;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        positions << line.section(QLatin1Char(','), 0, 0).trimmed().toLongLong();
    return positions;
}

// A note as the program writes it.
QByteArray noteText(const QString &finalName, const QStringList &segments)
{
    // Start, bit rate and audio source are fixed; only the final name and the ordered segment list
    // change between tests. An empty finalName is written as an empty string, not left out.
    const QJsonObject note{{"start", "2026-12-12T15:30:01"},
                           {"bitRate", 128},
                           {"audioSource", 0},
                           {"finalName", finalName},
                           {"segments", QJsonArray::fromStringList(segments)}};
    return QJsonDocument(note).toJson();
}
} // namespace

class TestInterruptedRecordings : public QObject
{
    Q_OBJECT

private:
    // Application folder for the whole run: it holds the catalogue file and the tone cache, and is
    // reused by every test.
    QScopedPointer<QTemporaryDir> m_appDir;
    // Recreated in init, so every test starts with a new, empty save folder.
    QScopedPointer<QTemporaryDir> m_saveDir;
    // Save folder with a trailing slash, so names are appended directly; some tests point it
    // elsewhere, and init sets it back.
    QString m_save;
    // Tone files named "FREQ-SECONDS.mp3", made once per run and copied into segments.
    QString m_tones;

    // Runs a recovery of the save folder to its end.
    bool recover(InterruptedRecordings &recovery)
    {
        QSignalSpy finished(&recovery, &InterruptedRecordings::finished);
        recovery.start(m_save);
        // False if finished is not emitted within 120 seconds.
        return finished.wait(120000);
    }

    // Writes a segment as its recipe says: "FREQ:SECONDS" a tone, "cut:FREQ:SECONDS"
    // a tone whose last frame lost its end, "empty" a file without audio.
    bool makeSegment(const QString &path, const QString &recipe)
    {
        if (recipe == QLatin1String("empty"))
            return writeFile(path, QByteArray());
        // For "cut:880:1", words is [cut, 880, 1], tone becomes [880, 1] and the source is
        // tones/880-1.mp3.
        const QStringList words = recipe.split(QLatin1Char(':'));
        const bool cut = words.first() == QLatin1String("cut");
        const QStringList tone = cut ? words.mid(1) : QStringList(words);
        const QString source = m_tones + QStringLiteral("/%1-%2.mp3").arg(tone.at(0), tone.at(1));
        // The tone is generated only if no earlier call has already made this recipe.
        if (!QFileInfo::exists(source) && !makeTone(source, tone.at(0).toInt(), tone.at(1).toDouble()))
            return false;
        // QFile::copy does not overwrite, so the segment path must not exist yet.
        if (!QFile::copy(source, path))
            return false;
        QFile file(path);
        // 300 bytes off the end: within the last frame (417 bytes at 128 kbit/s).
        return !cut || file.resize(file.size() - 300);
    }

private slots:
    // AAC audio in a file named like an MP3.
    QString aacNamedMp3()
    {
        // ADTS AAC under an .mp3 name, made once per run; nothing in it is MP3 audio, whatever the
        // extension says.
        const QString path = m_tones + QStringLiteral("/aac.mp3");
        if (!QFileInfo::exists(path))
            run(QStringLiteral("ffmpeg"),
                {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                 "-c:a", "aac", "-f", "adts", path});
        return path;
    }

    // A recording folder as a killed program leaves it: its note naming the
    // segments, and the segments.
    QString leaveFolder(const QStringList &segments, const QString &name = QLatin1String(FolderName))
    {
        // Segments are named 0.mp3, 1.mp3, … in recipe order, and the note lists them in that
        // order with the final name 15_30_01.mp3.
        const QString dir = m_save + name + QLatin1Char('/');
        QDir().mkpath(dir);
        QStringList names;
        for (int i = 0; i < segments.size(); ++i) {
            names << QString::number(i) + QStringLiteral(".mp3");
            makeSegment(dir + names.last(), segments.at(i));
        }
        writeFile(dir + QLatin1String(RecordingFolder::NoteName), noteText("15_30_01.mp3", names));
        return dir;
    }

    void initTestCase()
    {
        m_appDir.reset(new QTemporaryDir);
        QVERIFY(m_appDir->isValid());
        // Platform is pointed at this temporary folder before any catalogue or recording object
        // exists.
        Platform::setApplicationDirForTesting(m_appDir->path());
        m_tones = m_appDir->path() + QStringLiteral("/tones");
        QVERIFY(QDir().mkpath(m_tones));
    }

    void init()
    {
        // reset deletes the previous test's QTemporaryDir, which removes its save folder.
        m_saveDir.reset(new QTemporaryDir);
        QVERIFY(m_saveDir->isValid());
        m_save = m_saveDir->path() + QLatin1Char('/');
        // The catalogue file and the in-progress list are removed, so no entry or listed folder
        // carries over from the previous test.
        QFile::remove(m_appDir->path() + QStringLiteral("/Brevane.json"));
        QFile::remove(RecordingsInProgress::filePath());
    }

    void finishesWhatWasLeft_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("finalName"); // in the note
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QStringList>("taken"); // files already in the save folder
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("length");

        const QString folder = QLatin1String(FolderName);
        // Three one-second tones joined in order give the length string for three seconds.
        QTest::newRow("with its note, three segments")
            << folder << "15_30_01.mp3" << QStringList{"440:1", "880:1", "440:1"} << QStringList()
            << "15_30_01.mp3"
            << "00:00:03";
        // The empty segment adds no audio: the two remaining seconds.
        QTest::newRow("a segment without audio left out")
            << folder << "15_30_01.mp3" << QStringList{"440:1", "empty", "880:1"} << QStringList()
            << "15_30_01.mp3"
            << "00:00:02";
        // The cut last frame is left out; what remains still reads as two seconds.
        QTest::newRow("last segment cut in a frame")
            << folder << "15_30_01.mp3" << QStringList{"440:1", "cut:880:1"} << QStringList()
            << "15_30_01.mp3"
            << "00:00:02";
        // An earlier file already holds 15_30_01.mp3, so the result becomes 15_30_01(1).mp3 and
        // the earlier file keeps its bytes.
        QTest::newRow("name taken") << folder << "15_30_01.mp3" << QStringList{"440:1", "880:1"}
                                    << QStringList{"15_30_01.mp3"} << "15_30_01(1).mp3"
                                    << "00:00:02";
        // With an empty final name, the name comes from the note's start time, 15:30:01.
        QTest::newRow("a note without a final name: named from the start")
            << folder << "" << QStringList{"440:1", "880:1"} << QStringList() << "15_30_01.mp3"
            << "00:00:02";
    }

    void finishesWhatWasLeft()
    {
        QFETCH(QString, folder);
        QFETCH(QString, finalName);
        QFETCH(QStringList, segments);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        QFETCH(QString, length);

        // The folder is built by hand rather than with leaveFolder, because the final name varies
        // and the expected packets are collected segment by segment.
        const QString dir = m_save + folder + QLatin1Char('/');
        QVERIFY(QDir().mkpath(dir));
        QStringList names;
        QStringList expectedPackets;
        for (int i = 0; i < segments.size(); ++i) {
            const QString path = dir + QString::number(i) + QStringLiteral(".mp3");
            QVERIFY(makeSegment(path, segments.at(i)));
            names << QFileInfo(path).fileName();
            // One hash per compressed packet; the concatenation of these, in segment order, is
            // what the joined file must hold.
            QStringList packets = packetHashes(path);
            // A frame cut off is not audio of the recording.
            if (segments.at(i).startsWith(QLatin1String("cut:")))
                packets.removeLast();
            expectedPackets += packets;
        }
        QVERIFY(writeFile(dir + QLatin1String(RecordingFolder::NoteName), noteText(finalName, names)));
        // These files take the name the recovery would otherwise use.
        for (const QString &name : taken)
            QVERIFY(writeFile(m_save + name, "an earlier recording"));

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));

        const QString file = m_save + expected;
        // Exactly one file is recovered and nothing is set aside for the user.
        QCOMPARE(recovery.recovered(), QStringList{file});
        QCOMPARE(recovery.keptFolders(), QStringList());
        // The message is the fixed recovery notice followed by the file name.
        QCOMPARE(recovery.message(), QStringLiteral("已恢复中断的录音：") + expected);
        // Every whole frame, in the order recorded.
        QCOMPARE(packetHashes(file), expectedPackets);
        // Decoding the whole result must draw no complaint from ffmpeg.
        const Decoded decoded = decode(file);
        QVERIFY2(decoded.errors.isEmpty(), qPrintable(decoded.errors));
        // The header tells the length of the audio that follows it.
        QVERIFY2(
            qAbs(probe(file).duration - decoded.seconds) < 0.05,
            qPrintable(
                QStringLiteral("header %1 s, decoded %2 s").arg(probe(file).duration).arg(decoded.seconds)));
        // 0.05 s allows for about two MP3 frames (1152 samples at 44100 Hz is about 26 ms each)
        // between the probed header length and the decoded length.
        QCOMPARE(catalogue.entries().size(), 1);
        // One catalogue entry, under the final name, with the length string of the joined audio.
        QCOMPARE(catalogue.entries().first().fileName, expected);
        QCOMPARE(catalogue.entries().first().audioLength, length);
        for (const QString &name : taken)
            QCOMPARE(readFile(m_save + name), QByteArray("an earlier recording"));
        // Nothing of the recording is left to find again.
        QCOMPARE(QDir(m_save).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // Hidden is included, so no dot-file left beside the result escapes the count: only the
        // recovered file and the files already taken remain.
        const QStringList files = QDir(m_save).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), 1 + taken.size());

        // A second recovery over the same save folder finds nothing, says nothing and adds no
        // entry, so a finished recording is never joined twice.
        InterruptedRecordings again(&catalogue);
        QVERIFY(recover(again));
        QCOMPARE(again.recovered(), QStringList());
        QCOMPARE(again.message(), QString());
        QCOMPARE(catalogue.entries().size(), 1);
    }

    void leftoversStayWhileARecordingRuns()
    {
        // Left by an older version: a killed recording and an earlier move aside.
        QVERIFY(writeFile(m_save + "0.mp3", "segment 0 of an earlier recording"));
        // A name in the moved-aside form, which a join that moved files aside could otherwise pick
        // or overwrite.
        QVERIFY(writeFile(m_save + "0_earlier1.mp3", "moved aside before"));
        QVERIFY(writeFile(m_save + "1.mp3", "segment 1 of an earlier recording"));
        // A fixed clock makes the folder and final names predictable: 17:00:00 gives 17_00_00.mp3.
        Clock::setSource([] { return QDateTime(QDate(2026, 12, 12), QTime(17, 0, 0)); });
        // Puts the default clock source back however the test ends, including an early return from
        // a failed check.
        auto restore = qScopeGuard([] { Clock::setSource(Clock::Source()); });

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        RecordingSession session(&catalogue);
        // Spies on the engine, so the waits below follow real capture starting and ending, not
        // just calls returning.
        QSignalSpy running(session.engine(), &RecordAudioCore::captureRunning);
        QSignalSpy ended(session.engine(), &RecordAudioCore::captureEnded);
        QSignalSpy finished(&session, &RecordingSession::finished);
        // Audio source 0 at 128 kbit/s, into a save folder that already holds files named like
        // segments.
        session.start(0, 128, m_save);
        QVERIFY(running.wait(30000));
        // The segments are the recording's own, in its folder, named in its note.
        const QString folder = session.segmentFolder();
        // The segment folder is a hidden folder inside the save folder whose name carries the
        // fixed clock time; what follows that part is not predicted.
        QVERIFY2(folder.startsWith(m_save + ".quellin-20261212-170000-"), qPrintable(folder));
        RecordingFolder::Note note;
        QVERIFY(RecordingFolder::readNote(folder, &note));
        QCOMPARE(note.finalName, QStringLiteral("17_00_00.mp3"));
        QCOMPARE(note.segments, QStringList{"0.mp3"});
        // While it runs, it is on the user's list of recordings in progress.
        QCOMPARE(RecordingsInProgress::folders(), QStringList{folder});
        // More than ten frames written means the pause below interrupts a recording that is really
        // running.
        QTRY_VERIFY_WITH_TIMEOUT(Mp3Frames::count(folder + "0.mp3") > 10, 30000);
        // A pause ends capture and a resume starts it again; each spy waits for its signal in
        // turn.
        session.pause();
        QVERIFY(ended.wait(30000));
        session.resume();
        QVERIFY(running.wait(30000));
        // A pause makes no new file: the one file goes on.
        const qint64 framesAtResume = Mp3Frames::count(folder + "0.mp3");
        QVERIFY(RecordingFolder::readNote(folder, &note));
        QCOMPARE(note.segments, QStringList{"0.mp3"});
        // The same 0.mp3 keeps growing after the resume.
        QTRY_VERIFY_WITH_TIMEOUT(Mp3Frames::count(folder + "0.mp3") > framesAtResume + 10, 30000);
        session.stop();
        QVERIFY(finished.wait(30000));

        // finished carries the outcome first and the saved path second.
        QCOMPARE(finished.first().at(0).value<RecordingSession::Outcome>(), RecordingSession::Saved);
        // The same-named files in the save folder keep their bytes through the whole session.
        QCOMPARE(readFile(m_save + "0.mp3"), QByteArray("segment 0 of an earlier recording"));
        QCOMPARE(readFile(m_save + "0_earlier1.mp3"), QByteArray("moved aside before"));
        QCOMPARE(readFile(m_save + "1.mp3"), QByteArray("segment 1 of an earlier recording"));
        const QString file = m_save + "17_00_00.mp3";
        QCOMPARE(finished.first().at(1).toString(), file);
        // More than half of the saved audio must measure as 440 Hz according to toneContent.
        QVERIFY(toneContent(file).share440 > 0.5);
        // Once saved, the segment folder is gone and no longer listed as in progress.
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(RecordingsInProgress::folders(), QStringList());
    }

    void folderOfARunningProcessIsLeftAlone()
    {
        const QString dir = leaveFolder({"440:1"});
        const QByteArray segment = readFile(dir + QStringLiteral("0.mp3"));
        // This process stands for the copy of the program still recording.
        QLockFile lock(dir + QLatin1String(RecordingFolder::LockName));
        // tryLock(0) takes the folder's lock at once or fails, without waiting.
        QVERIFY(lock.tryLock(0));

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));
        // While another holder keeps the lock, nothing is recovered, nothing is said, the segment
        // keeps its bytes and no file appears in the save folder.
        QCOMPARE(recovery.recovered(), QStringList());
        QCOMPARE(recovery.message(), QString());
        QCOMPARE(readFile(dir + QStringLiteral("0.mp3")), segment);
        QCOMPARE(QDir(m_save).entryList(QDir::Files), QStringList());

        // Once that process is gone its lock is stale and taken over.
        lock.unlock();
        // Starts a short process and waits for it to end, so its pid names no running process.
        QProcess gone;
        gone.start(QStringLiteral("true"), QStringList());
        QVERIFY(gone.waitForStarted());
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        // A lock file written by hand, one value per line: the ended pid, a name and this
        // machine's host name.
        QVERIFY(writeFile(dir + QLatin1String(RecordingFolder::LockName),
                          QByteArray::number(deadPid) + "\nBrevane\n" + QSysInfo::machineHostName().toUtf8() +
                              "\n"));
        // The same recovery object is started again; the lock now counts as stale, and the one
        // segment becomes 15_30_01.mp3 with the tone's packets unchanged.
        QVERIFY(recover(recovery));
        QCOMPARE(recovery.recovered(), QStringList{m_save + QStringLiteral("15_30_01.mp3")});
        QCOMPARE(packetHashes(m_save + QStringLiteral("15_30_01.mp3")), packetHashes(m_tones + "/440-1.mp3"));
    }

    void folderWithoutAudioGoesQuietly()
    {
        // A recording whose only segment is empty is removed entirely, with no message and no
        // catalogue entry.
        leaveFolder({"empty"});
        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));
        QCOMPARE(recovery.message(), QString());
        QCOMPARE(QDir(m_save).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(catalogue.entries().isEmpty());
    }

    void neverTouchesWhatItDidNotWrite_data()
    {
        // Each entry: "path=kind" under the save folder, or under "outside/"
        // beside it. Kinds: "mp3" a tone, "aac" AAC audio, "junk" 16 bytes
        // before a tone, "zero" no bytes, "note:A,B" a note naming A and B,
        // "dir" a folder, "link:TARGET", "fifo" a named pipe.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("told"); // part of the message; empty: nothing said

        // Files lying directly in the save folder, named like segments or moved-aside segments;
        // they belong to the user and must be neither joined nor moved.
        QTest::newRow("user files named like segments")
            << QStringList{"0.mp3=mp3",          "1.mp3=aac",           "2.mp3=junk",
                           "2023.mp3=zero",      "01.mp3=aac",          "3.mp3=mp3",
                           "3_earlier1.mp3=mp3", "0_earlier2.mp3=zero", "10.mp3=junk"}
            << "";
        // A folder named like a recording folder but holding no note is left exactly as it is.
        QTest::newRow("a recording folder without its note")
            << QStringList{".quellin-20261212-153000-4242/0.mp3=mp3",
                           ".quellin-20261212-153000-4242/1.mp3=zero"}
            << "";
        // The recording folder's name is a link to an outside folder that has a note and audio;
        // the link must not be followed.
        QTest::newRow("a recording folder that is a link")
            << QStringList{"outside/rec/recording.json=note:0.mp3", "outside/rec/0.mp3=mp3",
                           ".quellin-20261212-153000-4242=link:outside/rec"}
            << "";
        // A listed segment that links to a user file outside is reported as not a regular file;
        // nothing is recovered and the outside file stays as it is.
        QTest::newRow("a listed segment that is a link")
            << QStringList{"outside/mine.mp3=mp3", ".quellin-20261212-153000-4242/recording.json=note:0.mp3",
                           ".quellin-20261212-153000-4242/0.mp3=link:outside/mine.mp3"}
            << "0.mp3 不是普通文件";
        // A pipe named in the note is reported; even with a good 0.mp3 beside it, nothing of the
        // recording is recovered.
        QTest::newRow("a listed segment that is a pipe")
            << QStringList{".quellin-20261212-153000-4242/recording.json=note:0.mp3,1.mp3",
                           ".quellin-20261212-153000-4242/0.mp3=mp3",
                           ".quellin-20261212-153000-4242/1.mp3=fifo"}
            << "1.mp3 不是普通文件";
        // A note that is itself a link to an outside file leaves the folder alone and unreported.
        QTest::newRow("a note that is a link")
            << QStringList{"outside/recording.json=note:0.mp3", ".quellin-20261212-153000-4242/0.mp3=mp3",
                           ".quellin-20261212-153000-4242/recording.json=link:outside/recording.json"}
            << "";
    }

    void neverTouchesWhatItDidNotWrite()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, told);
        QTemporaryDir root;
        // The save folder is a subfolder of a fresh root, so "outside/" entries can sit beside it;
        // the folder init made is not used here.
        m_save = root.path() + QStringLiteral("/save/");
        const QString top = root.path() + QLatin1Char('/');
        for (const QString &entry : entries) {
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            const QString kind = entry.section(QLatin1Char('='), 1);
            const QString path = (name.startsWith(QLatin1String("outside/")) ? top : m_save) + name;
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            if (kind == QLatin1String("mp3")) {
                QVERIFY(makeSegment(path, "440:1"));
            } else if (kind == QLatin1String("aac")) {
                QVERIFY(QFile::copy(aacNamedMp3(), path));
            } else if (kind == QLatin1String("junk")) {
                QVERIFY(makeSegment(path, "880:1"));
                // 16 bytes of 0x5a before a tone, so the file no longer starts with an MP3 frame
                // or tag.
                QVERIFY(writeFile(path, QByteArray(16, '\x5a') + readFile(path)));
            } else if (kind == QLatin1String("zero")) {
                QVERIFY(writeFile(path, QByteArray()));
            } else if (kind.startsWith(QLatin1String("note:"))) {
                QVERIFY(writeFile(path, noteText("15_30_01.mp3", kind.mid(5).split(QLatin1Char(',')))));
            } else if (kind.startsWith(QLatin1String("link:"))) {
                // The link target is an absolute path under the root.
                QVERIFY(QFile::link(top + kind.mid(5), path));
            } else if (kind == QLatin1String("fifo")) {
                // mkfifo returns 0 on success; the pipe gets mode 0644.
                QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            }
        }
        const QMap<QString, QByteArray> before = tree(root.path());

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        // Two recoveries in turn with one catalogue: the second start must find the same things,
        // say the same thing and still touch nothing.
        for (int start = 1; start <= 2; ++start) {
            InterruptedRecordings recovery(&catalogue);
            QVERIFY(recover(recovery));
            QCOMPARE(recovery.recovered(), QStringList());
            QCOMPARE(recovery.keptFolders(), QStringList());
            if (told.isEmpty())
                QCOMPARE(recovery.message(), QString());
            else
                QVERIFY2(recovery.message().contains(told), qPrintable(recovery.message()));
            // Every file, folder and link as it was, byte for byte.
            QCOMPARE(tree(root.path()), before);
        }
        // Neither run adds a catalogue entry.
        QVERIFY(catalogue.entries().isEmpty());
    }

    void damagedSegmentsKeepTheirAudio_data()
    {
        // The second of two segments is damaged: bytes [from, to) zeroed, or
        // replaced by AAC audio ("aac").
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("cause");

        // Zeros over bytes 0 to 4095 of 1.mp3, which hits its first packets.
        QTest::newRow("first 4 KB zeroed") << "zero" << 0 << 4096 << "1.mp3 有损坏的部分";
        // Zeros over 4096 bytes starting at byte 20000, in the middle of the segment.
        QTest::newRow("zeroed in the middle") << "zero" << 20000 << 24096 << "1.mp3 有损坏的部分";
        // 1.mp3 holds only AAC audio, so no MP3 frame can be had from it.
        QTest::newRow("no MP3 at all") << "aac" << 0 << 0 << "1.mp3 中没有可用的 MP3 音频";
    }

    void damagedSegmentsKeepTheirAudio()
    {
        QFETCH(QString, damage);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, cause);

        // A one-second 440 Hz segment, then a three-second 880 Hz segment, which receives the
        // damage.
        const QString dir = leaveFolder({"440:1", "880:3"});
        const QString second = dir + QStringLiteral("1.mp3");
        // The packets whose header lies outside the damage are what can be
        // had; one whose header came through but whose end was damaged ("*")
        // is there with what is left of it.
        QStringList expected = packetHashes(dir + QStringLiteral("0.mp3"));
        // Expected packets start with all of 0.mp3, which is undamaged.
        if (damage == QLatin1String("aac")) {
            QVERIFY(QFile::remove(second));
            QVERIFY(QFile::copy(aacNamedMp3(), second));
        } else {
            const QStringList hashes = packetHashes(second);
            const QList<qint64> starts = packetPositions(second);
            QCOMPARE(starts.size(), hashes.size());
            // Example with from 20000: a packet spanning 19800 to 20217 overlaps the zeros, but
            // its 4-byte header ends at 19804 ≤ 20000, so it is expected as "*"; a packet starting
            // at 19998 has its header zeroed (19998 + 4 > 20000) and is expected to be gone.
            for (int i = 0; i < hashes.size(); ++i) {
                // The last packet's end is the file size, because no later packet start bounds it.
                const qint64 end = i + 1 < starts.size() ? starts.at(i + 1) : QFileInfo(second).size();
                if (end <= from || starts.at(i) >= to)
                    expected << hashes.at(i);
                else if (starts.at(i) + 4 <= from)
                    expected << QStringLiteral("*");
            }
            QByteArray bytes = readFile(second);
            // The zeros have the same length as the bytes they replace, so the file size and every
            // later offset stay the same.
            bytes.replace(from, to - from, QByteArray(to - from, '\0'));
            QVERIFY(writeFile(second, bytes));
        }
        // Snapshot of the damaged bytes, to compare with the copy kept for the user.
        const QByteArray damaged = readFile(second);

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));

        const QString file = m_save + QStringLiteral("15_30_01.mp3");
        QCOMPARE(recovery.recovered(), QStringList{file});
        const QStringList packets = packetHashes(file);
        // Counts must match; "*" slots are skipped below because such a packet holds only what
        // survived.
        QCOMPARE(packets.size(), expected.size());
        for (int i = 0; i < packets.size(); ++i) {
            if (expected.at(i) != QLatin1String("*"))
                QCOMPARE(packets.at(i), expected.at(i));
        }
        const Decoded decoded = decode(file);
        QVERIFY2(decoded.errors.isEmpty(), qPrintable(decoded.errors));
        QVERIFY(qAbs(probe(file).duration - decoded.seconds) < 0.05);
        // One catalogue entry for the recovered file, despite the damage.
        QCOMPARE(catalogue.entries().size(), 1);

        // The damaged segment stays, as it was, where the user sees it, with the cause.
        const QString kept = m_save + QStringLiteral("未完成的录音 2026-12-12 15_30_01");
        // The kept folder is visible and named after the note's start time.
        QCOMPARE(recovery.keptFolders(), QStringList{kept});
        QCOMPARE(readFile(kept + QStringLiteral("/1.mp3")), damaged);
        // Only the damaged segment is kept; 0.mp3 was fully recovered and is not copied there.
        QVERIFY(!QFileInfo::exists(kept + QStringLiteral("/0.mp3")));
        // The cause file inside the kept folder names the damaged segment and why.
        const QString why = QString::fromUtf8(
            readFile(kept + QLatin1Char('/') + QString::fromUtf8(InterruptedRecordings::CauseFileName)));
        QVERIFY2(why.contains(cause), qPrintable(why));
        // The message carries both the recovered file name and where the unrecoverable segment was
        // kept.
        QVERIFY2(recovery.message().contains(QStringLiteral("已恢复中断的录音：15_30_01.mp3")),
                 qPrintable(recovery.message()));
        QVERIFY2(recovery.message().contains(QStringLiteral("无法恢复的录音片段保存在：") + kept),
                 qPrintable(recovery.message()));
        // The hidden recording folder itself is gone.
        QVERIFY(!QFileInfo::exists(dir));

        // Handed to the user: the next start neither finds nor touches it.
        const QMap<QString, QByteArray> after = tree(m_save);
        InterruptedRecordings again(&catalogue);
        QVERIFY(recover(again));
        QCOMPARE(again.message(), QString());
        QCOMPARE(tree(m_save), after);
    }

    void locksThatTellNoRunningProcess_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("told");

        // An empty lock names no process, so the folder is recovered as usual.
        QTest::newRow("empty lock") << QByteArray() << true << "已恢复中断的录音：15_30_01.mp3";
        // A lock holding only a short fragment names no usable process either, and is taken over.
        QTest::newRow("lock cut short") << QByteArray("12") << true << "已恢复中断的录音：15_30_01.mp3";
        // A lock naming another host is not taken over: the folder is left, and the message names
        // that host.
        QTest::newRow("lock of another computer") << QByteArray("4242\nBrevane\nstudio-pc.example\n") << false
                                                  << "另一台计算机（studio-pc.example）";
    }

    void locksThatTellNoRunningProcess()
    {
        QFETCH(QByteArray, lock);
        QFETCH(bool, finished);
        QFETCH(QString, told);
        const QString dir = leaveFolder({"440:1", "880:1"});
        // The lock is written raw into a folder that leaveFolder made without one.
        QVERIFY(writeFile(dir + QLatin1String(RecordingFolder::LockName), lock));
        const QMap<QString, QByteArray> before = tree(m_save);

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));
        QVERIFY2(recovery.message().contains(told), qPrintable(recovery.message()));
        if (finished) {
            QCOMPARE(recovery.recovered(), QStringList{m_save + QStringLiteral("15_30_01.mp3")});
            QVERIFY(!QFileInfo::exists(dir));
        } else {
            // Where the audio is, and nothing touched.
            QVERIFY2(recovery.message().contains(dir.chopped(1)), qPrintable(recovery.message()));
            QCOMPARE(recovery.recovered(), QStringList());
            QCOMPARE(tree(m_save), before);
        }
    }

    void recordingsOutsideTheSaveFolder_data()
    {
        // What happened to the folder the recording was saved in after it
        // started: "changed" (another save folder chosen), "renamed", "removed".
        QTest::addColumn<QString>("change");
        QTest::newRow("save folder changed") << "changed";
        QTest::newRow("save folder renamed") << "renamed";
        QTest::newRow("save folder removed") << "removed";
        // The whole disk folder is renamed away, as if the disk were gone, and renamed back later.
        QTest::newRow("disk not connected") << "unreachable";
    }

    void recordingsOutsideTheSaveFolder()
    {
        QFETCH(QString, change);
        QTemporaryDir root;
        const QString first = root.path() + QStringLiteral("/Disk/Recordings/");
        QVERIFY(QDir().mkpath(first));
        // A recording started there, as the session makes it, then killed.
        RecordingFolder::Note note;
        // A note with only a start time and a final name; its segments are set once the segment
        // exists.
        note.start = QDateTime(QDate(2026, 12, 12), QTime(15, 30, 1));
        note.finalName = QStringLiteral("15_30_01.mp3");
        RecordingFolder folder;
        // create makes the hidden recording folder under first; it is then on the in-progress
        // list, as checked below.
        QVERIFY(folder.create(first, note));
        const QString listed = folder.path();
        const QString segment = listed + QStringLiteral("0.mp3");
        // chopped(1) removes the trailing slash, so fileName returns the hidden folder's own name.
        const QString name = QFileInfo(listed.chopped(1)).fileName();
        QVERIFY(makeSegment(segment, "440:1"));
        QVERIFY(folder.setSegments({segment}));
        const QStringList packets = packetHashes(segment);
        QCOMPARE(RecordingsInProgress::folders(), QStringList{listed});
        // release ends this object's hold on the folder, leaving it as a killed program would, for
        // the recovery to take.
        folder.release();

        QString home = first;
        if (change == QLatin1String("renamed")) {
            home = root.path() + QStringLiteral("/Disk/Recordings (old)/");
            QVERIFY(QDir().rename(first, home));
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QDir(first).removeRecursively());
        } else if (change == QLatin1String("unreachable")) {
            // The disk it was on is gone with everything on it, for now.
            QVERIFY(
                QDir().rename(root.path() + QStringLiteral("/Disk"), root.path() + QStringLiteral("/Away")));
        }
        // The save folder the recovery is given is a different, empty folder, so the recording
        // lies outside it in every case.
        m_save = root.path() + QStringLiteral("/Elsewhere/");
        QVERIFY(QDir().mkpath(m_save));

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));
        // A removed folder: nothing recovered, and the message names the original folder with the
        // wording that it no longer exists.
        if (change == QLatin1String("removed")) {
            QCOMPARE(recovery.recovered(), QStringList());
            QVERIFY2(recovery.message().contains(first.chopped(1)) &&
                         recovery.message().contains(QStringLiteral("已不存在")),
                     qPrintable(recovery.message()));
        } else if (change == QLatin1String("unreachable")) {
            // An unreachable disk: nothing recovered, and the message names the original folder
            // with the wording that the disk may not be connected.
            QCOMPARE(recovery.recovered(), QStringList());
            QVERIFY2(recovery.message().contains(first.chopped(1)) &&
                         recovery.message().contains(QStringLiteral("磁盘可能没有连接")),
                     qPrintable(recovery.message()));
            // Still looked for: once the disk is back, the next start finishes it.
            QCOMPARE(RecordingsInProgress::folders(), QStringList{listed});
            // The disk folder is brought back under its original name before the next start.
            QVERIFY(
                QDir().rename(root.path() + QStringLiteral("/Away"), root.path() + QStringLiteral("/Disk")));
            InterruptedRecordings later(&catalogue);
            QVERIFY(recover(later));
            QCOMPARE(later.recovered(), QStringList{first + QStringLiteral("15_30_01.mp3")});
        } else {
            // Finished beside its folder, and entered under that folder.
            const QString file = home + QStringLiteral("15_30_01.mp3");
            // For a changed or renamed save folder, the recording is finished beside where its
            // hidden folder now lies.
            QCOMPARE(recovery.recovered(), QStringList{file});
            QCOMPARE(packetHashes(file), packets);
            // The hidden folder under home is gone.
            QVERIFY(!QFileInfo::exists(home + name));
            QCOMPARE(catalogue.entries().size(), 1);
            // cleanPath on both sides makes the comparison independent of a trailing slash.
            QCOMPARE(QDir::cleanPath(catalogue.entries().first().folder), QDir::cleanPath(home));
        }
        // In all four cases the save folder handed to the recovery stays empty.
        QCOMPARE(QDir(m_save).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        // Done with: not looked for again.
        QCOMPARE(RecordingsInProgress::folders(), QStringList());
    }

    void thousandsOfFoldersWithFewFileHandles()
    {
        // Left by many killed starts: folders without audio, and one recording.
        const int count = 3000;
        // 3000 folders, each with a note naming one empty 0.mp3, numbered from 10000 so their
        // names differ from the one real recording.
        for (int i = 0; i < count; ++i) {
            const QString dir = m_save + QStringLiteral(".quellin-20261212-153000-%1/").arg(10000 + i);
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(writeFile(dir + QStringLiteral("0.mp3"), QByteArray()));
            QVERIFY(writeFile(dir + QLatin1String(RecordingFolder::NoteName), noteText("x.mp3", {"0.mp3"})));
        }
        leaveFolder({"440:1", "880:1"}, QStringLiteral(".quellin-20261212-153000-99999"));

        // Far fewer handles than folders.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit few = saved;
        // The soft limit drops to 200 open files while the hard limit stays, so the guard can
        // raise it back even if a check fails first.
        few.rlim_cur = 200;
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &few), 0);
        auto restore = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &saved); });

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));
        QCOMPARE(recovery.recovered(), QStringList{m_save + QStringLiteral("15_30_01.mp3")});
        // The 3000 folders without audio add nothing to the message; only the one recovery is
        // reported.
        QCOMPARE(recovery.message(), QStringLiteral("已恢复中断的录音：15_30_01.mp3"));
        // Every leftover folder is removed with the recording's own; only the joined file remains.
        QCOMPARE(QDir(m_save).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"15_30_01.mp3"});
    }

    void fullDiskWaitsForRoom()
    {
        // A 400 KB tmpfs over the save folder; mounted reports whether it worked, and error says
        // why not.
        TmpfsMount disk(m_save, QStringLiteral("400k"));
        QVERIFY2(disk.mounted(), qPrintable(disk.error()));
        // Two four-second segments at 128 kbit/s, about 64000 bytes each (16000 bytes/s × 4).
        const QString dir = leaveFolder({"440:4", "880:4"});
        const QStringList packets = packetHashes(dir + "0.mp3") + packetHashes(dir + "1.mp3");
        // What else fills the disk: room for less than one copy of a segment.
        QStorageInfo storage(m_save);
        // Example: with 300 KB available, the filler takes 260 KB and leaves 40 KB, less than the
        // ~64 KB a segment copy needs.
        const qint64 fill = storage.bytesAvailable() - 40 * 1024;
        QVERIFY(writeFile(m_save + QStringLiteral("filler.bin"), QByteArray(int(fill), 'f')));
        const QMap<QString, QByteArray> before = tree(m_save);

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));
        QCOMPARE(recovery.recovered(), QStringList());
        QCOMPARE(recovery.keptFolders(), QStringList());
        // The message reports too little disk space and names the folder, with its trailing slash
        // removed.
        QVERIFY2(recovery.message().contains(QStringLiteral("磁盘空间不足")) &&
                     recovery.message().contains(dir.chopped(1)),
                 qPrintable(recovery.message()));
        // A full disk must not be reported with the wording for a join that did not end normally.
        QVERIFY2(!recovery.message().contains(QStringLiteral("合并程序没有正常结束")),
                 qPrintable(recovery.message()));
        // Not even a partial copy or temporary file is left behind.
        QCOMPARE(tree(m_save), before);

        // Once there is room, a later start finishes it.
        QVERIFY(QFile::remove(m_save + QStringLiteral("filler.bin")));
        InterruptedRecordings later(&catalogue);
        QVERIFY(recover(later));
        // With room again, the two segments' packets come out joined in order.
        QCOMPARE(later.recovered(), QStringList{m_save + QStringLiteral("15_30_01.mp3")});
        QCOMPARE(packetHashes(m_save + QStringLiteral("15_30_01.mp3")), packets);
        QVERIFY(!QFileInfo::exists(dir));
    }

    void abandonedInItsJoinLeavesNoPartialFile()
    {
        const QString dir = leaveFolder({"440:1", "880:1"});
        const QMap<QString, QByteArray> before = tree(m_save);
        // A join that writes part of its file and then takes its time.
        QTemporaryDir tools;
        const QString pidFile = tools.path() + QStringLiteral("/join.pid");
        // For a concat run, the script reads the second-to-last argument as the output, writes a
        // few bytes there, records its own pid and sleeps 60 s; any other run goes on to
        // /usr/bin/ffmpeg.
        QVERIFY(writeToolScript(tools.path(), "case \"$*\" in *concat*)\n"
                                              "  eval out=\\${$(($# - 1))}\n"
                                              "  printf 'ID3partial' > \"$out\"\n"
                                              "  echo $$ > '" +
                                                  pidFile.toUtf8() +
                                                  "'\n"
                                                  "  exec sleep 60;;\n"
                                                  "esac\n"
                                                  "exec /usr/bin/ffmpeg \"$@\"\n"));
        {
            // While path lives, the recovery's tool runs resolve to the script in tools.
            PathGuard path(tools.path());
            RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
            InterruptedRecordings recovery(&catalogue);
            QSignalSpy finished(&recovery, &InterruptedRecordings::finished);
            recovery.start(m_save);
            // The pid file appears only once the join has started and written its partial output.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pidFile), 30000);
            const qint64 join = readFile(pidFile).trimmed().toLongLong();
            recovery.abandon();
            // Killed, not waited for: it is gone once the system has ended it.
            QTRY_VERIFY_WITH_TIMEOUT(!processAlive(join), 5000);
            // After abandon, the recovery reports that it is no longer running.
            QVERIFY(!recovery.isRunning());
            // Gives any queued finished signal 200 ms to arrive, so its absence counts.
            QTest::qWait(200);
            QCOMPARE(finished.count(), 0);
            // No file under the recording's name, nothing of the join left.
            QCOMPARE(tree(m_save), before);
        }

        // The next start does it again.
        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings again(&catalogue);
        QVERIFY(recover(again));
        // With the real tool, the next start joins the same folder, and the folder goes.
        QCOMPARE(again.recovered(), QStringList{m_save + QStringLiteral("15_30_01.mp3")});
        QVERIFY(!QFileInfo::exists(dir));
    }

    void toolThatDoesNotEndLeavesItForLater_data()
    {
        // The step of the recovery whose tool run hangs, by a part of its command line.
        QTest::addColumn<QByteArray>("pattern");
        // Shell case pattern matching the copy of 1.mp3; the backslashes make the spaces literal
        // in the pattern.
        QTest::newRow("copy of a segment") << QByteArray("*1.mp3\\ -c\\ copy*");
        // Matches the join of the segment copies.
        QTest::newRow("join") << QByteArray("*concat*");
        // Matches the decoding check, which writes to the null format.
        QTest::newRow("decoding check") << QByteArray("*-f\\ null*");
    }

    void toolThatDoesNotEndLeavesItForLater()
    {
        QFETCH(QByteArray, pattern);
        const QString dir = leaveFolder({"440:1", "880:1"});
        const QMap<QString, QByteArray> before = tree(m_save);
        QTemporaryDir tools;
        // A matched run sleeps 60 s; every other run goes on to the real ffmpeg.
        QVERIFY(writeToolScript(tools.path(), "case \"$*\" in " + pattern +
                                                  ") exec sleep 60;; esac\n"
                                                  "exec /usr/bin/ffmpeg \"$@\"\n"));
        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        {
            PathGuard path(tools.path());
            InterruptedRecordings recovery(&catalogue);
            // A tool run that has not ended after 1.5 seconds counts as hung, long before the
            // 60-second sleep is over.
            recovery.setWaitLimitMs(1500);
            QVERIFY(recover(recovery));
            QCOMPARE(recovery.recovered(), QStringList());
            QCOMPARE(recovery.keptFolders(), QStringList());
            // The message says the tool did not end, names the folder, and says it will be tried
            // at the next start.
            QVERIFY2(recovery.message().contains(QStringLiteral("没有正常结束")) &&
                         recovery.message().contains(dir.chopped(1)) &&
                         recovery.message().contains(QStringLiteral("下次启动时")),
                     qPrintable(recovery.message()));
            QCOMPARE(tree(m_save), before);
        }
        // Outside the path guard the real tool runs, and the same catalogue gets the recovered
        // file.
        InterruptedRecordings later(&catalogue);
        QVERIFY(recover(later));
        QCOMPARE(later.recovered(), QStringList{m_save + QStringLiteral("15_30_01.mp3")});
    }

    void hugeSegmentWithAHole()
    {
        // A segment of more than 2 GB: a recording, a stretch of zeros (a
        // file system that lost its blocks, kept sparse here) and more audio.
        const QString dir = leaveFolder({"440:1"});
        // The second segment starts as a one-second 880 Hz tone.
        const QString segment = dir + QStringLiteral("1.mp3");
        QVERIFY(makeSegment(segment, "880:1"));
        const QString raw = m_save + QStringLiteral("raw.mp3");
        // A third tone with no Xing header and no ID3v2 tag, so its bytes are bare frames that can
        // be appended after the hole.
        run(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                       "sine=frequency=440:sample_rate=44100:duration=1", "-ab", "128k",
                                       "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3", raw});
        // Expected result: the packets of 0.mp3, of 1.mp3 before the hole and of the tail, in that
        // order.
        const QStringList packets =
            packetHashes(dir + QStringLiteral("0.mp3")) + packetHashes(segment) + packetHashes(raw);
        const QByteArray tail = readFile(raw);
        QVERIFY(!tail.isEmpty());
        QVERIFY(QFile::remove(raw));
        {
            QFile file(segment);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Seeks 2^31 = 2147483648 bytes past the end; the gap reads as zeros and, where the
            // file system allows sparse files, takes no blocks.
            const qint64 hole = file.size() + (qint64(1) << 31);
            QVERIFY(file.seek(hole));
            QCOMPARE(file.write(tail), qint64(tail.size()));
        }
        // The full size of the sparse file, over 2 GB, checked against the kept copy below.
        const qint64 size = QFileInfo(segment).size();
        QVERIFY(writeFile(dir + QLatin1String(RecordingFolder::NoteName),
                          noteText("15_30_01.mp3", {"0.mp3", "1.mp3"})));

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));
        const QString file = m_save + QStringLiteral("15_30_01.mp3");
        QCOMPARE(recovery.recovered(), QStringList{file});
        // The run of zeros yields no packets; the audio on both sides of it comes through in
        // order.
        QCOMPARE(packetHashes(file), packets);
        // The segment itself stays as it was, with the user.
        const QString kept = m_save + QStringLiteral("未完成的录音 2026-12-12 15_30_01/1.mp3");
        // The kept copy of 1.mp3 has the full size, and its last bytes are the appended tail.
        QCOMPARE(QFileInfo(kept).size(), size);
        QFile keptFile(kept);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QVERIFY(keptFile.seek(size - tail.size()));
        QCOMPARE(keptFile.readAll(), tail);
    }

    void manyUnfinishedAreCountedInTheNotice()
    {
        // Twelve recordings of another computer on a shared disk.
        for (int i = 0; i < 12; ++i) {
            // Twelve folders with an empty segment, numbered 500 to 511.
            const QString dir =
                leaveFolder({"empty"}, QStringLiteral(".quellin-20261212-153000-%1").arg(500 + i));
            // Each lock names another host, so none is taken over and all twelve stay unfinished.
            QVERIFY(writeFile(dir + QLatin1String(RecordingFolder::LockName), "4242\nBrevane\nstudio-pc\n"));
        }
        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));
        // unfinished counts all twelve, even though the message lists fewer.
        QCOMPARE(recovery.unfinished().size(), 12);
        const QStringList lines = recovery.message().split(QLatin1Char('\n'));
        // Nine lines; the last counts the 4 not listed, so 12 − 4 = 8 are covered by the lines
        // above, and the full list is in the log.
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.last(), QStringLiteral("另有 4 个录音没有完成，详见日志 log.txt"));
    }
};

QTEST_GUILESS_MAIN(TestInterruptedRecordings)
#include "tst_interruptedrecordings.moc"
