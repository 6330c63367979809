// What the real program does at its start with what it finds in the save
// folder: files of the user's own named like segments, a recording folder
// with a segment it may not read, a recording folder it may not write, a
// recovery cut short by closing the program in the middle of its join, a
// killed recording whose save folder was renamed before the next start, and
// a recording left on a disk too full to finish it.
#include "AudioTestSupport.h"
#include "RecordingSteps.h"
#include "RecoveryChecks.h"
#include "RunningProgram.h"
#include "TestSupport.h"
#include "TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStorageInfo>
#include <QtTest>

using namespace EngineTest;

namespace {
const QStringList WithoutDacOverride{"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                                     "--bounding-set=-dac_override,-dac_read_search", "--"};

QMap<QString, QByteArray> only(const QMap<QString, QByteArray> &all, const QString &prefix)
{
    QMap<QString, QByteArray> result;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key().startsWith(prefix))
            result.insert(it.key(), it.value());
    }
    return result;
}

// A recording folder as a killed program leaves it: the note and the segments.
bool leaveRecording(const QString &dir, const QString &start, const QStringList &tones)
{
    if (!QDir().mkpath(dir))
        return false;
    QStringList names;
    for (int i = 0; i < tones.size(); ++i) {
        names << QString::number(i) + QStringLiteral(".mp3");
        if (!makeTone(dir + names.last(), tones.at(i).section(':', 0, 0).toInt(),
                      tones.at(i).section(':', 1).toDouble()))
            return false;
    }
    const QJsonObject note{
        {"start", start},
        {"bitRate", 128},
        {"audioSource", 0},
        {"finalName", QDateTime::fromString(start, Qt::ISODate).toString("hh_mm_ss") + ".mp3"},
        {"segments", QJsonArray::fromStringList(names)}};
    return writeFile(dir + QStringLiteral("recording.json"), QJsonDocument(note).toJson());
}

// Gives a folder made read-only back its write bits, so that it can be removed.
class ModeGuard
{
public:
    explicit ModeGuard(const QString &dir) : m_dir(dir) {}
    ~ModeGuard() { QProcess::execute(QStringLiteral("chmod"), {"-R", "u+rwx", m_dir}); }
    ModeGuard(const ModeGuard &) = delete;
    ModeGuard &operator=(const ModeGuard &) = delete;

private:
    QString m_dir;
};
} // namespace

class TestRecoveryTrust : public QObject
{
    Q_OBJECT

private:
    int runCount = 0;

    QString freshDir()
    {
        const QString dir = TestSupport::testRoot() + QStringLiteral("/trust%1").arg(++runCount);
        return RunningProgram::copyProgramFolder(dir + QStringLiteral("/bin")) ? dir : QString();
    }

    // Starts the program and waits until its recovery has looked at everything.
    static bool startAndRecover(RunningProgram &program, int starts)
    {
        return program.start() && program.waitForLog(QStringLiteral("recovery: done"), starts, 120000);
    }

    static bool close(RunningProgram &program)
    {
        return program.sendCloseRequest() && program.waitForExit(60000);
    }

private slots:
    void onlyItsOwnRecordingsAcrossTwoStarts()
    {
        if (QProcess::execute(WithoutDacOverride.first(), WithoutDacOverride.mid(1) << "true") != 0)
            QSKIP("setpriv cannot drop the capabilities here");
        const QString dir = freshDir();
        QVERIFY(!dir.isEmpty());
        RunningProgram program(dir + QStringLiteral("/bin"));
        program.setHome(dir + QStringLiteral("/home"));
        program.setLauncher(WithoutDacOverride);
        const QString save = program.saveFolder();
        QVERIFY(QDir().mkpath(save));

        // The user's own files, named like the segments of older versions.
        QVERIFY(makeTone(save + "0.mp3", 440, 1));
        run(QStringLiteral("ffmpeg"),
            {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a",
             "aac", "-f", "adts", save + "1.mp3"});
        QVERIFY(QFileInfo(save + "1.mp3").size() > 0);
        QVERIFY(makeTone(save + "2.mp3", 880, 1));
        QVERIFY(writeFile(save + "2.mp3", QByteArray(16, '\x5a') + readFile(save + "2.mp3")));
        QVERIFY(writeFile(save + "2023.mp3", QByteArray()));
        QVERIFY(makeTone(save + "0_earlier1.mp3", 880, 1));

        // A recording whose second segment the program may not read.
        const QString unreadable = save + ".quellin-20261212-153001-4242/";
        QVERIFY(leaveRecording(unreadable, "2026-12-12T15:30:01", {"440:2", "880:1"}));
        QVERIFY(QFile::setPermissions(unreadable + "1.mp3", QFileDevice::Permissions()));
        const QByteArray unreadableBytes = readFile(unreadable + "1.mp3");
        // A recording of which nothing can be read now.
        const QString noneReadable = save + ".quellin-20261212-170000-4444/";
        QVERIFY(leaveRecording(noneReadable, "2026-12-12T17:00:00", {"880:1"}));
        QVERIFY(QFile::setPermissions(noneReadable + "0.mp3", QFileDevice::Permissions()));
        // A recording in a folder the program may not write.
        const QString readOnly = save + ".quellin-20261212-160000-4343/";
        QVERIFY(leaveRecording(readOnly, "2026-12-12T16:00:00", {"440:1"}));
        ModeGuard writable(save);
        QCOMPARE(QProcess::execute(QStringLiteral("chmod"), {"555", readOnly}), 0);

        const QMap<QString, QByteArray> before = TestSupport::snapshot(save);
        const QStringList userFiles{"0.mp3", "1.mp3", "2.mp3", "2023.mp3", "0_earlier1.mp3"};

        QVERIFY(startAndRecover(program, 1));
        const QMap<QString, QByteArray> afterFirst = TestSupport::snapshot(save);
        for (const QString &name : userFiles)
            QVERIFY2(afterFirst.value(name) == before.value(name) && afterFirst.contains(name),
                     qPrintable(name));
        // The readable segment is the recording now, the other is kept as it was, with why.
        const QString file = save + "15_30_01.mp3";
        QVERIFY2(qAbs(decodedSeconds(file) - 2.0) < 0.1, qPrintable(QString::number(decodedSeconds(file))));
        QVERIFY(toneContent(file).share440 > 0.8);
        const QString kept = save + QStringLiteral("未完成的录音 2026-12-12 15_30_01/");
        QCOMPARE(readFile(kept + "1.mp3"), unreadableBytes);
        const QString why = QString::fromUtf8(readFile(kept + QStringLiteral("未能恢复的原因.txt")));
        QVERIFY2(why.contains(QStringLiteral("1.mp3 无法读取")), qPrintable(why));
        QVERIFY(!QFileInfo::exists(unreadable));
        // What it could not read at all stays as it was, for a later start.
        QCOMPARE(only(afterFirst, noneReadable.mid(save.size())),
                 only(before, noneReadable.mid(save.size())));
        QVERIFY(program.waitForLog(QStringLiteral("left for a later start")));
        // The folder it may not write is left as it was, and the user is told.
        QCOMPARE(only(afterFirst, readOnly.mid(save.size())), only(before, readOnly.mid(save.size())));
        QVERIFY(program.waitForLog(QStringLiteral("left alone, the folder cannot be written")));
        QTRY_VERIFY_WITH_TIMEOUT(program.visibleWindows().size() >= 2, 10000);
        program.screenshot(QStringLiteral("trust-first-start.png"));
        QCOMPARE(program.catalogueText().count(QLatin1String("\"fileName\"")), 1);
        QVERIFY(close(program));

        // A second start finds nothing new and changes nothing.
        QVERIFY(startAndRecover(program, 2));
        QCOMPARE(TestSupport::snapshot(save), afterFirst);
        QCOMPARE(program.catalogueText().count(QLatin1String("\"fileName\"")), 1);
        QVERIFY(close(program));
    }

    void closedDuringTheRecoveryJoin()
    {
        const QString dir = freshDir();
        QVERIFY(!dir.isEmpty());
        const QString bin = dir + QStringLiteral("/bin");
        // A join that writes the start of its file and then takes its time;
        // everything else goes to the usual tool.
        QVERIFY(QFile::rename(bin + "/ffmpeg.exe", bin + "/ffmpeg-usual.exe"));
        const QString pidFile = dir + QStringLiteral("/join.pid");
        QVERIFY(writeFile(bin + "/ffmpeg.exe",
                          "#!/bin/bash\n"
                          "case \"$*\" in *concat*)\n"
                          "  out=\"${@: -2:1}\"\n"
                          "  printf 'ID3partial' > \"$out\"\n"
                          "  echo $$ > '" +
                              pidFile.toUtf8() +
                              "'\n"
                              "  exec sleep 60;;\n"
                              "esac\n"
                              "exec -a \"$0\" \"$(dirname \"$0\")/ffmpeg-usual.exe\" \"$@\"\n"));
        QVERIFY(QFile::setPermissions(
            bin + "/ffmpeg.exe", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadOther | QFileDevice::ExeOther));
        RunningProgram program(bin);
        program.setHome(dir + QStringLiteral("/home"));
        const QString save = program.saveFolder();
        const QString folder = save + ".quellin-20261212-153001-4242/";
        QVERIFY(leaveRecording(folder, "2026-12-12T15:30:01", {"440:1", "440:1"}));
        const QMap<QString, QByteArray> before = TestSupport::snapshot(save);

        QVERIFY(program.start());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pidFile), 60000);
        const qint64 join = readFile(pidFile).trimmed().toLongLong();
        QVERIFY(close(program));
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(join), 10000);
        // No file under the recording's name, nothing of the join left.
        QCOMPARE(TestSupport::snapshot(save), before);
        QVERIFY(!program.catalogueText().contains(QLatin1String("15_30_01.mp3")));

        // The next start finishes it.
        QVERIFY(QFile::remove(bin + "/ffmpeg.exe"));
        QVERIFY(QFile::rename(bin + "/ffmpeg-usual.exe", bin + "/ffmpeg.exe"));
        // (The first start's recovery was ended before it was done.)
        QVERIFY(startAndRecover(program, 1));
        QVERIFY(program.waitForLog(QStringLiteral("recovery: recovered ")));
        const QString file = save + "15_30_01.mp3";
        QVERIFY2(qAbs(decodedSeconds(file) - 2.0) < 0.1, qPrintable(QString::number(decodedSeconds(file))));
        QVERIFY(program.catalogueText().contains(QLatin1String("15_30_01.mp3")));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(close(program));
    }

    void killedRecordingInARenamedSaveFolder()
    {
        const QString dir = freshDir();
        QVERIFY(!dir.isEmpty());
        RunningProgram program(dir + QStringLiteral("/bin"));
        program.setHome(dir + QStringLiteral("/home"));
        QVERIFY(program.start());
        const QString failed = RecordingSteps::play(program, {"F7", "wait 1 1 2"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        program.killHard();
        const QString save = program.saveFolder();
        QTRY_COMPARE_WITH_TIMEOUT(RecoveryChecks::segmentFiles(save).size(), 1, 10000);
        const QStringList packets = packetHashes(RecoveryChecks::segmentFiles(save).first());
        QVERIFY(!packets.isEmpty());

        // The user renames the folder the recording was in.
        const QString renamed = dir + QStringLiteral("/home/Documents/Recordings from before/");
        QVERIFY(QDir().rename(save, renamed));

        QVERIFY(startAndRecover(program, 1));
        QVERIFY(program.waitForLog(QStringLiteral("recovery: recovered ")));
        const QStringList finished = RecoveryChecks::finishedFiles(renamed);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(packetHashes(finished.first()), packets);
        QVERIFY(program.catalogueText().contains(QFileInfo(finished.first()).fileName()));
        QCOMPARE(RecoveryChecks::recordingFolders(renamed), QStringList());
        QVERIFY(close(program));
    }

    void fullDiskWaitsForALaterStart()
    {
        const QString dir = freshDir();
        QVERIFY(!dir.isEmpty());
        RunningProgram program(dir + QStringLiteral("/bin"));
        program.setHome(dir + QStringLiteral("/home"));
        const QString save = program.saveFolder();
        TmpfsMount disk(save, QStringLiteral("400k"));
        QVERIFY2(disk.mounted(), qPrintable(disk.error()));
        const QString folder = save + ".quellin-20261212-153001-4242/";
        QVERIFY(leaveRecording(folder, "2026-12-12T15:30:01", {"440:4", "440:4"}));
        // Room for less than a copy of one segment.
        const qint64 fill = QStorageInfo(save).bytesAvailable() - 40 * 1024;
        QVERIFY(writeFile(save + "other files.bin", QByteArray(int(fill), 'f')));
        const QMap<QString, QByteArray> before = TestSupport::snapshot(save);

        QVERIFY(startAndRecover(program, 1));
        QCOMPARE(TestSupport::snapshot(save), before);
        QVERIFY(program.waitForLog(QStringLiteral("left for a later start (磁盘空间不足)")));
        QCOMPARE(program.logLines().filter(QStringLiteral("合并程序没有正常结束")), QStringList());
        QVERIFY(close(program));

        // Room again: the next start finishes it.
        QVERIFY(QFile::remove(save + "other files.bin"));
        QVERIFY(startAndRecover(program, 2));
        const QString file = save + "15_30_01.mp3";
        QVERIFY2(qAbs(decodedSeconds(file) - 8.0) < 0.2, qPrintable(QString::number(decodedSeconds(file))));
        QVERIFY(program.catalogueText().contains(QLatin1String("15_30_01.mp3")));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(close(program));
    }
};

QTEST_MAIN(TestRecoveryTrust)
#include "tst_recoverytrust.moc"
