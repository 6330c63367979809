// What a crash, a power cut or a kill leaves in a save folder, finished at
// the next start by InterruptedRecordings with the real tool: recording
// folders with or without their note, segments without audio, a last segment
// cut in the middle of a frame, a name already taken, the segments older
// versions left in the save folder, and a folder another running process
// still holds.
#include "AudioTestSupport.h"
#include "Clock.h"
#include "InterruptedRecordings.h"
#include "Mp3Frames.h"
#include "Platform.h"
#include "RecordAudioCore.h"
#include "RecordingCatalogue.h"
#include "RecordingFolder.h"
#include "RecordingSession.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace EngineTest;

namespace {
// The audio of a file decoded by ffmpeg: its length, and what the decoder
// complained about.
struct Decoded
{
    double seconds = 0;
    QString errors;
};

Decoded decode(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  {"-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", "44100", "-"});
    process.waitForFinished(60000);
    Decoded d;
    d.seconds = process.readAllStandardOutput().size() / 2 / 44100.0;
    d.errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return d;
}

const char *const FolderName = ".quellin-20261212-153000-4242";
} // namespace

class TestInterruptedRecordings : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_appDir;
    QScopedPointer<QTemporaryDir> m_saveDir;
    QString m_save;
    QString m_tones;

    // Runs a recovery of the save folder to its end.
    bool recover(InterruptedRecordings &recovery)
    {
        QSignalSpy finished(&recovery, &InterruptedRecordings::finished);
        recovery.start(m_save);
        return finished.wait(120000);
    }

    // Writes a segment as its recipe says: "FREQ:SECONDS" a tone, "cut:FREQ:SECONDS"
    // a tone whose last frame lost its end, "empty" a file without audio.
    bool makeSegment(const QString &path, const QString &recipe)
    {
        if (recipe == QLatin1String("empty"))
            return writeFile(path, QByteArray());
        const QStringList words = recipe.split(QLatin1Char(':'));
        const bool cut = words.first() == QLatin1String("cut");
        const QStringList tone = cut ? words.mid(1) : QStringList(words);
        const QString source = m_tones + QStringLiteral("/%1-%2.mp3").arg(tone.at(0), tone.at(1));
        if (!QFileInfo::exists(source) && !makeTone(source, tone.at(0).toInt(), tone.at(1).toDouble()))
            return false;
        if (!QFile::copy(source, path))
            return false;
        QFile file(path);
        // 300 bytes off the end: within the last frame (417 bytes at 128 kbit/s).
        return !cut || file.resize(file.size() - 300);
    }

private slots:
    void initTestCase()
    {
        m_appDir.reset(new QTemporaryDir);
        QVERIFY(m_appDir->isValid());
        Platform::setApplicationDirForTesting(m_appDir->path());
        m_tones = m_appDir->path() + QStringLiteral("/tones");
        QVERIFY(QDir().mkpath(m_tones));
    }

    void init()
    {
        m_saveDir.reset(new QTemporaryDir);
        QVERIFY(m_saveDir->isValid());
        m_save = m_saveDir->path() + QLatin1Char('/');
        QFile::remove(m_appDir->path() + QStringLiteral("/Brevane.json"));
    }

    void finishesWhatWasLeft_data()
    {
        QTest::addColumn<QString>("folder");    // empty: the save folder itself
        QTest::addColumn<QString>("finalName"); // in the note; no note when empty
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QStringList>("taken"); // files already in the save folder
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("length");

        const QString folder = QLatin1String(FolderName);
        QTest::newRow("with its note, three segments")
            << folder << "15_30_01.mp3" << QStringList{"440:1", "880:1", "440:1"} << QStringList()
            << "15_30_01.mp3"
            << "00:00:03";
        QTest::newRow("without a note: named from the folder")
            << folder << "" << QStringList{"440:1", "880:1"} << QStringList() << "15_30_00.mp3"
            << "00:00:02";
        QTest::newRow("a segment without audio left out")
            << folder << "15_30_01.mp3" << QStringList{"440:1", "empty", "880:1"} << QStringList()
            << "15_30_01.mp3"
            << "00:00:02";
        QTest::newRow("last segment cut in a frame")
            << folder << "15_30_01.mp3" << QStringList{"440:1", "cut:880:1"} << QStringList()
            << "15_30_01.mp3"
            << "00:00:02";
        QTest::newRow("name taken") << folder << "15_30_01.mp3" << QStringList{"440:1", "880:1"}
                                    << QStringList{"15_30_01.mp3"} << "15_30_01(1).mp3"
                                    << "00:00:02";
        QTest::newRow("left by an older version in the save folder")
            << ""
            << "" << QStringList{"440:1", "880:1", "440:1"} << QStringList() << "09_08_07.mp3"
            << "00:00:03";
    }

    void finishesWhatWasLeft()
    {
        QFETCH(QString, folder);
        QFETCH(QString, finalName);
        QFETCH(QStringList, segments);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        QFETCH(QString, length);

        const QString dir = folder.isEmpty() ? m_save : m_save + folder + QLatin1Char('/');
        QVERIFY(QDir().mkpath(dir));
        QStringList names;
        QStringList expectedPackets;
        for (int i = 0; i < segments.size(); ++i) {
            const QString path = dir + QString::number(i) + QStringLiteral(".mp3");
            QVERIFY(makeSegment(path, segments.at(i)));
            names << QFileInfo(path).fileName();
            QStringList packets = packetHashes(path);
            // A frame cut off is not audio of the recording.
            if (segments.at(i).startsWith(QLatin1String("cut:")))
                packets.removeLast();
            expectedPackets += packets;
        }
        if (folder.isEmpty()) {
            // An older version's leftovers are named from the first segment's file time.
            QFile first(m_save + QStringLiteral("0.mp3"));
            QVERIFY(first.open(QIODevice::ReadWrite));
            QVERIFY(first.setFileTime(QDateTime(QDate(2026, 12, 12), QTime(9, 8, 7)),
                                      QFileDevice::FileModificationTime));
        }
        if (!finalName.isEmpty()) {
            QJsonObject note{{"start", "2026-12-12T15:30:01"},
                             {"bitRate", 128},
                             {"audioSource", 0},
                             {"finalName", finalName},
                             {"segments", QJsonArray::fromStringList(names)}};
            QVERIFY(writeFile(dir + QLatin1String(RecordingFolder::NoteName), QJsonDocument(note).toJson()));
        }
        for (const QString &name : taken)
            QVERIFY(writeFile(m_save + name, "an earlier recording"));

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));

        const QString file = m_save + expected;
        QCOMPARE(recovery.recovered(), QStringList{file});
        QCOMPARE(recovery.keptFolders(), QStringList());
        QCOMPARE(recovery.message(), QStringLiteral("已恢复中断的录音：") + expected);
        // Every whole frame, in the order recorded.
        QCOMPARE(packetHashes(file), expectedPackets);
        const Decoded decoded = decode(file);
        QVERIFY2(decoded.errors.isEmpty(), qPrintable(decoded.errors));
        // The header tells the length of the audio that follows it.
        QVERIFY2(
            qAbs(probe(file).duration - decoded.seconds) < 0.05,
            qPrintable(
                QStringLiteral("header %1 s, decoded %2 s").arg(probe(file).duration).arg(decoded.seconds)));
        QCOMPARE(catalogue.entries().size(), 1);
        QCOMPARE(catalogue.entries().first().fileName, expected);
        QCOMPARE(catalogue.entries().first().audioLength, length);
        for (const QString &name : taken)
            QCOMPARE(readFile(m_save + name), QByteArray("an earlier recording"));
        // Nothing of the recording is left to find again.
        QCOMPARE(QDir(m_save).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        const QStringList files = QDir(m_save).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), 1 + taken.size());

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
        QVERIFY(writeFile(m_save + "0_earlier1.mp3", "moved aside before"));
        QVERIFY(writeFile(m_save + "1.mp3", "segment 1 of an earlier recording"));
        Clock::setSource([] { return QDateTime(QDate(2026, 12, 12), QTime(17, 0, 0)); });
        auto restore = qScopeGuard([] { Clock::setSource(Clock::Source()); });

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        RecordingSession session(&catalogue);
        QSignalSpy running(session.engine(), &RecordAudioCore::captureRunning);
        QSignalSpy ended(session.engine(), &RecordAudioCore::captureEnded);
        QSignalSpy finished(&session, &RecordingSession::finished);
        session.start(0, 128, m_save);
        QVERIFY(running.wait(30000));
        // The segments are the recording's own, in its folder, named in its note.
        const QString folder = session.segmentFolder();
        QVERIFY2(folder.startsWith(m_save + ".quellin-20261212-170000-"), qPrintable(folder));
        RecordingFolder::Note note;
        QVERIFY(RecordingFolder::readNote(folder, &note));
        QCOMPARE(note.finalName, QStringLiteral("17_00_00.mp3"));
        QCOMPARE(note.segments, QStringList{"0.mp3"});
        QTRY_VERIFY_WITH_TIMEOUT(Mp3Frames::count(folder + "0.mp3") > 10, 30000);
        session.pause();
        QVERIFY(ended.wait(30000));
        session.resume();
        QVERIFY(running.wait(30000));
        QVERIFY(RecordingFolder::readNote(folder, &note));
        QCOMPARE(note.segments, (QStringList{"0.mp3", "1.mp3"}));
        QTRY_VERIFY_WITH_TIMEOUT(Mp3Frames::count(folder + "1.mp3") > 10, 30000);
        session.stop();
        QVERIFY(finished.wait(30000));

        QCOMPARE(finished.first().at(0).value<RecordingSession::Outcome>(), RecordingSession::Saved);
        QCOMPARE(readFile(m_save + "0.mp3"), QByteArray("segment 0 of an earlier recording"));
        QCOMPARE(readFile(m_save + "0_earlier1.mp3"), QByteArray("moved aside before"));
        QCOMPARE(readFile(m_save + "1.mp3"), QByteArray("segment 1 of an earlier recording"));
        const QString file = m_save + "17_00_00.mp3";
        QCOMPARE(finished.first().at(1).toString(), file);
        QVERIFY(toneContent(file).share440 > 0.5);
        QVERIFY(!QFileInfo::exists(folder));
    }

    void folderOfARunningProcessIsLeftAlone()
    {
        const QString dir = m_save + QLatin1String(FolderName) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(makeSegment(dir + QStringLiteral("0.mp3"), QStringLiteral("440:1")));
        const QByteArray segment = readFile(dir + QStringLiteral("0.mp3"));
        // This process stands for the copy of the program still recording.
        QLockFile lock(dir + QLatin1String(RecordingFolder::LockName));
        QVERIFY(lock.tryLock(0));

        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));
        QCOMPARE(recovery.recovered(), QStringList());
        QCOMPARE(recovery.message(), QString());
        QCOMPARE(readFile(dir + QStringLiteral("0.mp3")), segment);
        QCOMPARE(QDir(m_save).entryList(QDir::Files), QStringList());

        // Once that process is gone its lock is stale and taken over.
        lock.unlock();
        QProcess gone;
        gone.start(QStringLiteral("true"), QStringList());
        QVERIFY(gone.waitForStarted());
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QVERIFY(writeFile(dir + QLatin1String(RecordingFolder::LockName),
                          QByteArray::number(deadPid) + "\nBrevane\n" + QSysInfo::machineHostName().toUtf8() +
                              "\n"));
        QVERIFY(recover(recovery));
        QCOMPARE(recovery.recovered(), QStringList{m_save + QStringLiteral("15_30_00.mp3")});
        QCOMPARE(packetHashes(m_save + QStringLiteral("15_30_00.mp3")), packetHashes(m_tones + "/440-1.mp3"));
    }

    void folderWithoutAudioGoesQuietly()
    {
        const QString dir = m_save + QLatin1String(FolderName) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(makeSegment(dir + QStringLiteral("0.mp3"), QStringLiteral("empty")));
        RecordingCatalogue catalogue(m_appDir->path() + QStringLiteral("/Brevane.json"));
        InterruptedRecordings recovery(&catalogue);
        QVERIFY(recover(recovery));
        QCOMPARE(recovery.message(), QString());
        QCOMPARE(QDir(m_save).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(catalogue.entries().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestInterruptedRecordings)
#include "tst_interruptedrecordings.moc"
