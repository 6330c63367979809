// Notices raised together at one start of the real program: a remembered
// save folder that is gone, a recordings list that cannot be read and a
// recording an earlier run left unfinished. Each is read in turn, answered by
// a real Return sent to whatever has the keyboard, with no window manager and
// under openbox.
#include "AppInfo.h"
#include "AppSettings.h"
#include "AudioTestSupport.h"
#include "ProgramUnderTest.h"
#include "TestSupport.h"
#include "WindowManager.h"
#include "XDisplay.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {
QString defaultSaveFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/ZeltoAudioRecord/");
}
} // namespace

class TestE2ENotices : public QObject
{
    Q_OBJECT

private slots:
    void init() { TestSupport::forgetRememberedChoices(); }

    void everyNoticeOfAStartIsRead_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::newRow("no window manager") << false;
        QTest::newRow("openbox") << true;
    }

    void everyNoticeOfAStartIsRead()
    {
        QFETCH(bool, manager);
        std::unique_ptr<WindowManager> openbox;
        if (manager) {
            openbox = std::make_unique<WindowManager>();
            QVERIFY(openbox->isRunning());
        }

        // The folder chosen last time is gone.
        const QString root = TestSupport::testRoot();
        {
            AppSettings settings;
            settings.setSaveFolder(root + QStringLiteral("/removed-folder/"));
            settings.sync();
        }
        // A recording an earlier run left unfinished in the default folder:
        // its own folder with the note the program writes.
        const QString save = defaultSaveFolder();
        QDir(save).removeRecursively();
        const QString unfinished = save + QStringLiteral(".quellin-20261212-153000-4242/");
        QVERIFY(QDir().mkpath(unfinished));
        QVERIFY(EngineTest::makeTone(unfinished + QStringLiteral("0.mp3"), 440, 3));
        const QJsonObject note{{"start", "2026-12-12T15:30:00"},
                               {"bitRate", 128},
                               {"audioSource", 0},
                               {"finalName", "15_30_00.mp3"},
                               {"segments", QJsonArray{"0.mp3"}}};
        TestSupport::writeBytes(unfinished + QStringLiteral("recording.json"), QJsonDocument(note).toJson());
        // A recordings list that cannot be read.
        ProgramUnderTest program;
        QVERIFY(program.install());
        TestSupport::writeBytes(program.folder() + QStringLiteral("/Brevane.json"), "[{\"fileName\": ");

        QVERIFY(program.start());
        const QStringList expected = {QStringLiteral("保存文件夹不存在"), QStringLiteral("录音列表无法读取"),
                                      QStringLiteral("中断的录音")};
        QStringList read;
        const auto noticesShown = [&] {
            QStringList shown;
            for (const QString &window : XDisplay::visibleWindowsOf(program.pid())) {
                if (expected.contains(XDisplay::name(window)))
                    shown << window;
            }
            return shown;
        };
        while (read.size() < expected.size()) {
            QStringList shown;
            QVERIFY2(QTest::qWaitFor([&] { return !(shown = noticesShown()).isEmpty(); }, 30000),
                     qPrintable(QStringLiteral("read so far: ") + read.join(QLatin1Char(','))));
            // One at a time, none over another.
            QCOMPARE(shown.size(), 1);
            const QString notice = shown.first();
            const QString title = XDisplay::name(notice);
            QVERIFY2(!read.contains(title), qPrintable(title));
            // It has the keyboard: the Return goes to whatever has it.
            QVERIFY2(QTest::qWaitFor([&] { return XDisplay::focused() == notice; }, 10000),
                     qPrintable(title));
            XDisplay::key(QStringLiteral("Return"));
            QVERIFY(QTest::qWaitFor(
                [&] { return !XDisplay::visibleWindowsOf(program.pid()).contains(notice); }, 10000));
            read << title;
        }
        QCOMPARE(read.size(), expected.size());
        // Nothing more to read, and the program is still there.
        QTest::qWait(500);
        QVERIFY(noticesShown().isEmpty());
        QVERIFY(program.isRunning());
        // The main window and the list with the recovered recording, under
        // their names.
        QStringList names;
        for (const QString &window : XDisplay::visibleWindowsOf(program.pid()))
            names << XDisplay::name(window);
        names.sort();
        QCOMPARE(names, QStringList({QString::fromUtf8(kAppTitle), QStringLiteral("录音列表")}));
    }
};

QTEST_MAIN(TestE2ENotices)
#include "tst_e2enotices.moc"
