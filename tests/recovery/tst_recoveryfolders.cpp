// The real program with folders that refuse it: a save folder on a disk that
// fills up, and a program folder it may not write to.
#include "AudioTestSupport.h"
#include "QToolTipWidget.h"
#include "RecordingSteps.h"
#include "RecoveryChecks.h"
#include "RunningProgram.h"
#include "TestSupport.h"
#include "TmpfsMount.h"
#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtTest>

using namespace RecoveryChecks;

namespace {
// Where the confirming (second) button of a two-button prompt lies, from the
// prompt's bottom-right corner: measured on the same prompt built here. The
// buttons sit in the prompt's last row, whatever the height of its text.
QPoint confirmFromCorner()
{
    QToolTipWidget prompt(nullptr);
    prompt.setTipText1(QStringLiteral("磁盘空间不足"));
    prompt.setTipText2(QStringLiteral("…"), Qt::AlignLeft);
    prompt.setBtnOpera1(QStringLiteral("取消"), true);
    prompt.setBtnOpera2(QStringLiteral("仍然开始"), true);
    prompt.show();
    if (!QTest::qWaitForWindowExposed(&prompt))
        return QPoint();
    auto *confirm = prompt.findChild<QWidget *>(QStringLiteral("btnOpera2"));
    return prompt.rect().bottomRight() - confirm->mapTo(&prompt, confirm->rect().center());
}

// Gives a folder made read-only back its write bits, so that it can be removed.
class ModeGuard
{
public:
    explicit ModeGuard(const QString &dir) : m_dir(dir) {}
    ~ModeGuard() { QProcess::execute(QStringLiteral("chmod"), {"755", m_dir}); }
    ModeGuard(const ModeGuard &) = delete;
    ModeGuard &operator=(const ModeGuard &) = delete;

private:
    QString m_dir;
};

const QStringList WithoutDacOverride{"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                                     "--bounding-set=-dac_override,-dac_read_search", "--"};
} // namespace

class TestRecoveryFolders : public QObject
{
    Q_OBJECT

private:
    int runCount = 0;

    QString freshDir()
    {
        const QString dir = TestSupport::testRoot() + QStringLiteral("/folders%1").arg(++runCount);
        return RunningProgram::copyProgramFolder(dir + QStringLiteral("/bin")) ? dir : QString();
    }

private slots:
    void fullDisk()
    {
        // 128 kbit/s: 16 kB a second; 100 kB hold about six seconds. The
        // encoder writes the file as the recording goes: when the disk is
        // full its write fails and the recording ends by itself, with what
        // it wrote before kept under the recording's name.
        const QString dir = freshDir();
        QVERIFY(!dir.isEmpty());
        const QString home = dir + QStringLiteral("/home");
        // Declared before the program: unmounted after the program has ended.
        TmpfsMount disk(home + QStringLiteral("/Documents/ZeltoAudioRecord"), QStringLiteral("100k"));
        if (!disk.mounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here (needs root): ") + disk.error()));
        RunningProgram program(dir + QStringLiteral("/bin"));
        program.setHome(home);
        QVERIFY(program.start());

        // Far less room than ten minutes take: the start asks first, and
        // records only once the user goes on.
        const QPoint fromCorner = confirmFromCorner();
        QVERIFY(!fromCorner.isNull());
        program.press(QStringLiteral("F7"));
        QTRY_COMPARE_WITH_TIMEOUT(program.visibleWindows().size(), 2, 10000);
        QTest::qWait(300);
        program.screenshot(QStringLiteral("little-room.png"));
        QVERIFY(program.logLines().filter(QStringLiteral("start record: ")).isEmpty());
        QString prompt;
        for (const QString &window : program.visibleWindows()) {
            if (window != program.mainWindow())
                prompt = window;
        }
        const QRect area = XDisplay::geometry(prompt);
        XDisplay::click(area.topLeft() + QPoint(area.width() - 1, area.height() - 1) - fromCorner);
        QVERIFY(program.waitForLog(QStringLiteral("start record: ")));

        // A pause on the way changes nothing: the one file goes on.
        QString failed = RecordingSteps::play(program, {"wait 1 1 2", "F8", "F7"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(program.waitForLog(QStringLiteral("capture failed: "), 1, 60000));
        QVERIFY(program.waitForLog(QStringLiteral("stop record: ")));
        // The user is told why.
        QTRY_VERIFY_WITH_TIMEOUT(program.visibleWindows().size() >= 2, 10000);
        QTest::qWait(500);
        program.screenshot(QStringLiteral("full-disk.png"));

        const QString log = TestSupport::logText(program.applicationDir());
        QVERIFY(log.contains(QLatin1String("No space left on device")));
        QVERIFY2(log.contains(QStringLiteral("capture failed: 磁盘空间不足")), qPrintable(log.right(2000)));
        QVERIFY(!log.contains(QLatin1String("concat")));
        // What was written is kept as the recording, listed, and its header
        // tells its length.
        QTRY_COMPARE_WITH_TIMEOUT(finishedFiles(program.saveFolder()).size(), 1, 30000);
        const QString file = finishedFiles(program.saveFolder()).first();
        QTRY_VERIFY_WITH_TIMEOUT(program.catalogueText().contains(QFileInfo(file).fileName()), 30000);
        const EngineTest::Probe probe = EngineTest::probe(file);
        QCOMPARE(probe.codecName, QStringLiteral("mp3"));
        QVERIFY2(probe.duration > 3, qPrintable(QString::number(probe.duration)));
        QVERIFY(EngineTest::toneContent(file).share440 > 0.8);
        const double decoded = EngineTest::decodedSeconds(file);
        QVERIFY2(qAbs(probe.duration - decoded) < 0.1,
                 qPrintable(QStringLiteral("header %1 s, decoded %2 s").arg(probe.duration).arg(decoded)));
        QCOMPARE(recordingFolders(program.saveFolder()), QStringList());

        QVERIFY(program.sendCloseRequest());
        QVERIFY(program.waitForExit(30000));
    }

    void readOnlyProgramFolder()
    {
        if (QProcess::execute(WithoutDacOverride.first(), WithoutDacOverride.mid(1) << "true") != 0)
            QSKIP("setpriv cannot drop the capabilities here");
        const QString dir = freshDir();
        QVERIFY(!dir.isEmpty());
        const QString bin = dir + QStringLiteral("/bin");
        // A catalogue from the time the program could still write beside itself.
        const QByteArray earlier = "[\n    {\n        \"audioLength\": \"00:00:05\",\n"
                                   "        \"date\": \"2024-03-01 09:05:31\",\n"
                                   "        \"fileName\": \"earlier take.mp3\",\n"
                                   "        \"size\": \"0.08MB\"\n    }\n]\n";
        QVERIFY(EngineTest::writeFile(bin + QStringLiteral("/Brevane.json"), earlier));
        ModeGuard writable(bin);
        QCOMPARE(QProcess::execute(QStringLiteral("chmod"), {"555", bin}), 0);

        RunningProgram program(bin);
        program.setHome(dir + QStringLiteral("/home"));
        const QString dataDir = dir + QStringLiteral("/home/.local/share/Brevane");
        program.setApplicationDir(dataDir);
        program.setLauncher(WithoutDacOverride);
        QVERIFY(program.start());

        const QString failed =
            RecordingSteps::play(program, {"F7", "wait 1 1 2", "F8", "F7", "wait 1 2 2", "F9"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(program.waitForLog(QStringLiteral("stop record: success")));
        QTRY_COMPARE_WITH_TIMEOUT(finishedFiles(program.saveFolder()).size(), 1, 30000);
        const QString file = finishedFiles(program.saveFolder()).first();
        QCOMPARE(segmentFiles(program.saveFolder()), QStringList());
        const double recorded = RecordingSteps::sum(program.encodedSecondsOfLastRecording());
        QVERIFY(qAbs(EngineTest::probe(file).duration - recorded) < 0.15);
        QVERIFY(EngineTest::toneContent(file).share440 > 0.8);

        // The program's own files went to the data folder, which the log names once.
        for (const char *name : {"log.txt", "Brevane.json"}) {
            QVERIFY2(QFileInfo::exists(dataDir + QLatin1Char('/') + QLatin1String(name)), name);
            QVERIFY2(!QFileInfo::exists(bin + QLatin1Char('/') + QLatin1String(name)) ||
                         QLatin1String(name) == QLatin1String("Brevane.json"),
                     name);
        }
        const QStringList moved = program.logLines().filter(
            QStringLiteral("program folder is not writable, program files are kept in: "));
        QCOMPARE(moved,
                 QStringList{QStringLiteral("program folder is not writable, program files are kept in: ") +
                             dataDir});
        // The earlier catalogue was read: its entry stays, the new one follows it.
        const QString catalogue = program.catalogueText();
        QVERIFY2(catalogue.contains(QLatin1String("\"earlier take.mp3\"")), qPrintable(catalogue));
        QVERIFY2(catalogue.contains(QFileInfo(file).fileName()), qPrintable(catalogue));
        QVERIFY(catalogue.indexOf(QLatin1String("\"earlier take.mp3\"")) <
                catalogue.indexOf(QFileInfo(file).fileName()));
        QCOMPARE(EngineTest::readFile(bin + QStringLiteral("/Brevane.json")), earlier);

        QVERIFY(program.sendCloseRequest());
        QVERIFY(program.waitForExit(30000));
    }
};

// A GUI application: its display connection keeps the test display from resetting
// between two runs of the program.
QTEST_MAIN(TestRecoveryFolders)
#include "tst_recoveryfolders.moc"
