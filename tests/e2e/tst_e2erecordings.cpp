// Finished recordings in the catalogue and the recordings list: the real
// program driven by keys, then play and delete through the list's rows.
#include "AudioTestSupport.h"
#include "Brevane.h"
#include "BrevaneProbe.h"
#include "Clock.h"
#include "Platform.h"
#include "ProgramUnderTest.h"
#include "QToolTipWidget.h"
#include "ScreenLayout.h"
#include "TestSupport.h"
#include "VoiceList.h"
#include "XDisplay.h"

#include "UrlRecorder.h"
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimerEvent>

#include <QtTest>

namespace {
// Every recording of the real program is expected in this folder. The trailing slash lets a
// catalogue file name be appended directly.
QString defaultSaveFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/ZeltoAudioRecord/");
}

// The catalogue's size text: decimal megabytes in single precision, two decimals.
QString sizeText(qint64 bytes)
{
    // The division is done in float so the rounding matches the catalogue's single-precision
    // figure. For example, 1234567 bytes gives 1.234567f, printed as "1.23MB".
    const float megabytes = static_cast<float>(bytes) / 1000000.0f;
    return QString::number(static_cast<double>(megabytes), 'f', 2) + QStringLiteral("MB");
}

int seconds(const QString &hhmmss)
{
    // For example, "00:01:05" gives 65. Text that does not parse gives -1, which then fails every
    // length range checked below.
    const QTime time = QTime::fromString(hhmmss, QStringLiteral("hh:mm:ss"));
    return time.isValid() ? QTime(0, 0).secsTo(time) : -1;
}

QJsonArray readCatalogue(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, and so does JSON whose top level is not
    // an array, so a size check fails rather than crashing.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray();
    return QJsonDocument::fromJson(file.readAll()).array();
}

QWidget *row(VoiceList *list, int index)
{
    // The rows are widgets placed on the items of the inner QListWidget. Index 0 is the top row,
    // which holds the newest recording.
    auto *rows = list->findChild<QListWidget *>(QStringLiteral("FileListWidget"));
    return rows->itemWidget(rows->item(index));
}

QString rowName(VoiceList *list, int index)
{
    return row(list, index)->findChild<QLabel *>(QStringLiteral("labelFileName"))->text();
}

int rowCount(VoiceList *list)
{
    return list->findChild<QListWidget *>(QStringLiteral("FileListWidget"))->count();
}

} // namespace

class TestE2ERecordings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir scratch;
    ScreenLayout layout;

    // One recording on the real program: F7, at least the given seconds of
    // captured audio, F9; returns the catalogue entry it added.
    QJsonObject recordWithKeys(ProgramUnderTest &program, int audioSeconds)
    {
        // The width of 2 pads the number with zeros, so 3 becomes "time=00:00:03". The field
        // covers only seconds, so callers stay below 60.
        const QString progress = QStringLiteral("time=00:00:%1").arg(audioSeconds, 2, 10, QLatin1Char('0'));
        // The count is taken before F7 so that progress lines left by an earlier recording cannot
        // satisfy the wait.
        const int mark = program.logCount(progress);
        // The catalogue size is taken before F9, so the wait after F9 sees only the entry this
        // recording adds.
        const int entries = program.catalogue().size();
        XDisplay::press(program.mainWindow(), QStringLiteral("F7"));
        // On a timeout the empty object is returned, and each caller checks for it before using
        // the entry.
        if (!QTest::qWaitFor([&] { return program.logCount(progress) > mark; }, 30000))
            return QJsonObject();
        XDisplay::press(program.mainWindow(), QStringLiteral("F9"));
        if (!QTest::qWaitFor([&] { return program.catalogue().size() > entries; }, 30000))
            return QJsonObject();
        // New entries are appended, oldest first, so the last one belongs to this recording.
        return program.catalogue().last().toObject();
    }

    // The entry describes its file in the save folder, which holds the
    // system sound for about the time the entry gives.
    void checkEntry(const QJsonObject &entry, int audioSeconds)
    {
        const QString file = defaultSaveFolder() + entry.value(QStringLiteral("fileName")).toString();
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        // The size is compared as text against the real file size, formatted the way the catalogue
        // formats it.
        QCOMPARE(entry.value(QStringLiteral("size")).toString(), sizeText(QFileInfo(file).size()));
        const int length = seconds(entry.value(QStringLiteral("audioLength")).toString());
        // For 3 seconds of audio, catalogue lengths from 2 to 5 seconds are accepted, which allows
        // for the time between the progress line and F9.
        QVERIFY2(length >= audioSeconds - 1 && length <= audioSeconds + 2,
                 qPrintable(entry.value(QStringLiteral("audioLength")).toString()));
        const EngineTest::Probe probe = EngineTest::probe(file);
        // The decoded length of the file must agree with the catalogue length to within 1.5
        // seconds.
        QVERIFY2(qAbs(probe.duration - length) <= 1.5, qPrintable(QString::number(probe.duration)));
        // More than half of the content at 440 Hz shows the system sound was captured.
        QVERIFY(EngineTest::toneContent(file).share440 > 0.5);
        const QString date = entry.value(QStringLiteral("date")).toString();
        // The date is optional. When present, it must be within two minutes of now, so a stale or
        // wrongly parsed stamp fails.
        if (!date.isEmpty()) {
            const QDateTime born = QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            QVERIFY2(qAbs(born.secsTo(QDateTime::currentDateTime())) < 120, qPrintable(date));
        }
    }

    // A main window in-process whose clock the test sets, saving into folder.
    QDateTime now;
    // This moves the clock that playAndDeleteFromTheList installs with Clock::setSource, so file
    // names follow the test's steps and not real time.
    void advance(qint64 secs) { now = now.addSecs(secs); }
    bool waitForAudio(int mark)
    {
        return QTest::qWaitFor(
            [&] {
                // This counts the first-second progress lines in the log kept under the scratch
                // folder. A count above the mark means the new recording has captured audio.
                return TestSupport::logText(scratch.path()).count(QStringLiteral("time=00:00:01")) > mark;
            },
            30000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        // The positions of the controls are measured once and used as offsets from each window's
        // top-left corner for clicks.
        layout = ScreenLayout::measure(scratch.path());
        QVERIFY(layout.isValid());
    }

    // Runs after each test function, so the clock source that captures this object is replaced
    // before the next test.
    void cleanup() { Clock::setSource({}); }

    void recordingsAppearInTheList()
    {
        ProgramUnderTest program;
        QVERIFY(program.start());

        const QJsonObject first = recordWithKeys(program, 3);
        QVERIFY(!first.isEmpty());
        checkEntry(first, 3);
        // The list window opens by itself with the new recording.
        const QString list = program.waitForWindowNamed(QStringLiteral("录音列表"));
        QVERIFY(!list.isEmpty());
        QVERIFY(!XDisplay::screenshot(XDisplay::geometry(list), QStringLiteral("e2e"),
                                      QStringLiteral("list-one-row"))
                     .isEmpty());

        // File names follow the clock to the second, so a one-second pause keeps the second name
        // apart from the first, as checked below.
        QTest::qWait(1000);
        const QJsonObject second = recordWithKeys(program, 2);
        QVERIFY(!second.isEmpty());
        checkEntry(second, 2);
        QVERIFY(second.value(QStringLiteral("fileName")) != first.value(QStringLiteral("fileName")));
        // Oldest first in the file; the list shows the newest on top.
        QCOMPARE(program.catalogue(), (QJsonArray{first, second}));
        // The same window id means the open list was updated rather than a new one opened.
        QCOMPARE(program.waitForWindowNamed(QStringLiteral("录音列表")), list);
        QVERIFY(!XDisplay::screenshot(XDisplay::geometry(list), QStringLiteral("e2e"),
                                      QStringLiteral("list-two-rows"))
                     .isEmpty());

        XDisplay::click(XDisplay::geometry(program.mainWindow()).topLeft() + layout.btnClose);
        QVERIFY(program.waitForExit());
    }

    void playAndDeleteFromTheList()
    {
        Platform::setApplicationDirForTesting(scratch.path());
        // With this clock, the first F7 falls at 09:05:31 and the clock then moves 2 + 8 seconds.
        // The second recording therefore starts at 09:05:41, which gives the two names below.
        now = QDateTime(QDate(2024, 3, 1), QTime(9, 5, 31));
        Clock::setSource([this] { return now; });
        const QString folder = TestSupport::testRoot() + QStringLiteral("/list/");
        QVERIFY(QDir().mkpath(folder));
        // Removing the catalogue lets the list start empty, so exactly two rows are expected.
        QFile::remove(scratch.filePath(QStringLiteral("Brevane.json")));

        Brevane w;
        // chopped(1) drops the trailing slash from the folder path.
        w.recorder()->setSaveFolder(folder.chopped(1));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        // Two recordings ten seconds apart.
        for (int i = 0; i < 2; ++i) {
            // The window is made active again because the list opened after the first recording
            // may hold focus, and the keys must reach the main window.
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            const int mark = TestSupport::logText(scratch.path()).count(QStringLiteral("time=00:00:01"));
            QTest::keyClick(&w, Qt::Key_F7);
            QVERIFY(waitForAudio(mark));
            advance(2);
            QTest::keyClick(&w, Qt::Key_F9);
            // The clock moves on only once the recorder is Idle, so the stop is not stamped with
            // the later time.
            QTRY_COMPARE_WITH_TIMEOUT(w.recorder()->state(), Idle, 30000);
            advance(8);
        }
        const QString older = QStringLiteral("09_05_31.mp3");
        const QString newer = QStringLiteral("09_05_41.mp3");
        QVERIFY(QFileInfo::exists(folder + older));
        QVERIFY(QFileInfo::exists(folder + newer));

        VoiceList *list = topLevel<VoiceList>();
        QVERIFY(list->isVisible());
        QCOMPARE(rowCount(list), 2);
        // The newest recording is shown on top, the reverse of the catalogue's order.
        QCOMPARE(rowName(list, 0), newer);
        QCOMPARE(rowName(list, 1), older);

        // Play hands the file in the save folder to the desktop.
        {
            // The recorder only collects URLs handed over while it exists, so this block bounds
            // what it sees to the Play click.
            UrlRecorder recorder;
            QTest::mouseClick(row(list, 0)->findChild<QPushButton *>(QStringLiteral("btnPlay")),
                              Qt::LeftButton);
            QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(folder + newer)});
        }

        // Delete of the older row asks first; confirmed with Return, its file
        // and its entry go, the newer stays.
        QTest::mouseClick(row(list, 1)->findChild<QPushButton *>(QStringLiteral("btnDelete")),
                          Qt::LeftButton);
        auto *prompt = topLevel<QToolTipWidget>(true);
        QVERIFY(prompt);
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        // The path in the message uses native separators, so it is built the same way for the
        // comparison.
        QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("labelTipText2"))->text(),
                 QStringLiteral("确定删除 %1 吗？\n文件将移到回收站。")
                     .arg(QDir::toNativeSeparators(folder + older)));
        // Until the question is confirmed, the file is still on disk.
        QVERIFY(QFileInfo::exists(folder + older));
        // Return is sent through the display to the prompt's own window id.
        XDisplay::press(QString::number(prompt->winId()), QStringLiteral("Return"));
        QTRY_VERIFY(!prompt->isVisible());
        QVERIFY(!QFileInfo::exists(folder + older));
        QVERIFY(QFileInfo::exists(folder + newer));
        // The catalogue is read from the scratch folder because the application folder was pointed
        // there at the start of the test.
        const QJsonArray entries = readCatalogue(scratch.filePath(QStringLiteral("Brevane.json")));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().toObject().value(QStringLiteral("fileName")).toString(), newer);
        QCOMPARE(rowCount(list), 1);
        QCOMPARE(rowName(list, 0), newer);
        QVERIFY(EngineTest::toneContent(folder + newer).share440 > 0.5);
        // Restores the application folder so later runs use the normal location.
        Platform::setApplicationDirForTesting(QString());
    }
};

QTEST_MAIN(TestE2ERecordings)
#include "tst_e2erecordings.moc"
