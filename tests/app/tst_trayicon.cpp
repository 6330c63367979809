// The icon in the desktop's tray: a real tray host (trayer) on the test
// display, its menu used with real clicks to start, pause and stop a
// recording, the state drawn in the icon and its tool tip, and the option
// that keeps the program running in the tray when its window is closed.
// Without a tray host there is no icon and the window closes as ever.
#include "AudioTestSupport.h"
#include "Brevane.h"
#include "BrevaneProbe.h"
#include "Clock.h"
#include "Platform.h"
#include "QToolTipWidget.h"
#include "Recorder.h"
#include "TestSupport.h"
#include "TrayIcon.h"
#include "XDisplay.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

using namespace EngineTest;

namespace {
// The colour at the middle of the state's mark on the icon.
QColor markColour(const TrayIcon *tray)
{
    const QImage image = tray->icon()->icon().pixmap(32, 32).toImage();
    return image.pixelColor(int(32 * 0.725), int(32 * 0.725));
}
} // namespace

class TestTrayIcon : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir appDir;
    QString root = QString::fromLocal8Bit(qgetenv("QUELLIN_TEST_ROOT"));
    QProcess trayHost;

    // Where on the screen the tray host shows its icons.
    QRect trayArea() const
    {
        const QString window =
            XDisplay::xdotool({"search", "--onlyvisible", "--class", "trayer"}).section('\n', 0, 0);
        return window.isEmpty() ? QRect() : XDisplay::geometry(window);
    }

    // Opens the icon's menu with a real right click and clicks the entry;
    // what went wrong, or empty.
    QString chooseFromTrayMenu(TrayIcon *tray, const char *entry)
    {
        const QRect area = trayArea();
        if (area.isEmpty())
            return QStringLiteral("no tray on the screen");
        const QPoint icon = area.center();
        XDisplay::xdotool({"mousemove", "--sync", QString::number(icon.x()), QString::number(icon.y())});
        XDisplay::xdotool({"click", "3"});
        QMenu *menu = tray->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 5000))
            return QStringLiteral("no menu after a right click at %1,%2 in %3,%4 %5x%6")
                .arg(icon.x())
                .arg(icon.y())
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height());
        QAction *action = menu->findChild<QAction *>(QLatin1String(entry));
        if (!action || !action->isEnabled())
            return QStringLiteral("entry missing or disabled");
        QTest::qWait(100);
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(action).center());
        XDisplay::xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        XDisplay::xdotool({"click", "1"});
        if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }, 5000))
            return QStringLiteral("the menu stayed open");
        return QString();
    }

    bool startTrayHost()
    {
        trayHost.start(QStringLiteral("trayer"),
                       {"--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "32"});
        return trayHost.waitForStarted(5000) &&
               QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(appDir.isValid());
        Platform::setApplicationDirForTesting(appDir.path());
        QVERIFY(!root.isEmpty());
    }

    void init() { TestSupport::forgetRememberedChoices(); }

    void cleanupTestCase()
    {
        trayHost.terminate();
        trayHost.waitForFinished(5000);
    }

    // Runs first: no host has been started yet.
    void withoutATrayHost()
    {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        Brevane w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.tray()->isShown());
        // The option cannot hide the window where there is no tray: a close
        // closes as it always did.
        w.findChild<QAction *>(QStringLiteral("actionKeepInTray"))->setChecked(true);
        child<QPushButton>(w, "btnClose")->click();
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(w.recorder()->hasShutDown());
    }

    void trayMenuRecords()
    {
        QVERIFY(startTrayHost());
        QTemporaryDir save(root + QStringLiteral("/tray-XXXXXX"));
        QVERIFY(save.isValid());
        Brevane w;
        w.recorder()->setSaveFolder(save.path());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TrayIcon *tray = w.tray();
        QTRY_VERIFY_WITH_TIMEOUT(tray->isShown(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!trayArea().isEmpty(), 10000);
        QVERIFY(tray->icon()->toolTip().endsWith(QStringLiteral("空闲")));
        const QColor idle = markColour(tray);

        QSignalSpy finished(w.recorder(), &Recorder::recordingFinished);
        QCOMPARE(chooseFromTrayMenu(tray, "trayStart"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(w.recorder()->state(), Recording, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w.recorder()->session()->elapsedMs() >= 2000, 30000);
        QTRY_VERIFY2(tray->icon()->toolTip().contains(QStringLiteral("正在录音 00:00:0")),
                     qPrintable(tray->icon()->toolTip()));
        const QColor recording = markColour(tray);
        QVERIFY(recording.red() > 180 && recording.green() < 80);
        QVERIFY(recording != idle);

        QCOMPARE(chooseFromTrayMenu(tray, "trayPauseResume"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(w.recorder()->state(), Paused, 10000);
        QTRY_VERIFY(tray->icon()->toolTip().contains(QStringLiteral("已暂停")));
        QVERIFY(markColour(tray) != recording);
        QCOMPARE(tray->menu()->findChild<QAction *>(QStringLiteral("trayPauseResume"))->text(),
                 QStringLiteral("继续录音"));
        QCOMPARE(chooseFromTrayMenu(tray, "trayPauseResume"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(w.recorder()->state(), Recording, 10000);

        QCOMPARE(chooseFromTrayMenu(tray, "trayStop"), QString());
        QVERIFY(finished.wait(60000) || finished.count() == 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(RecordingSession::Saved));
        const QString path = finished.at(0).at(1).toString();
        QVERIFY2(decodedSeconds(path) > 1.5, qPrintable(path));
        QVERIFY(toneContent(path).share440 > 0.8);
        QTRY_VERIFY(tray->icon()->toolTip().endsWith(QStringLiteral("空闲")));
        QCOMPARE(markColour(tray), idle);
        QVERIFY(w.recorder()->quit());
    }

    void closedWindowStaysInTheTray_data()
    {
        QTest::addColumn<bool>("keepInTray");
        QTest::newRow("option on: hidden, running") << true;
        QTest::newRow("option off: closed") << false;
    }

    void closedWindowStaysInTheTray()
    {
        QFETCH(bool, keepInTray);
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable() || startTrayHost());
        {
            Brevane first;
            first.findChild<QAction *>(QStringLiteral("actionKeepInTray"))->setChecked(keepInTray);
            QVERIFY(first.recorder()->quit());
        }
        // The choice is kept for the next start.
        Brevane w;
        QCOMPARE(w.findChild<QAction *>(QStringLiteral("actionKeepInTray"))->isChecked(), keepInTray);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TrayIcon *tray = w.tray();
        QTRY_VERIFY_WITH_TIMEOUT(tray->isShown(), 10000);
        // A task ahead would otherwise ask before the window closes.
        QVERIFY(w.recorder()->scheduleOwnTask(Clock::now().addSecs(3600), Clock::now().addSecs(3700), 0));

        child<QPushButton>(w, "btnClose")->click();
        QToolTipWidget *question = nullptr;
        if (!keepInTray) {
            // The usual question about the task ahead, and the end.
            QTRY_VERIFY((question = promptTitled<QToolTipWidget>(QStringLiteral("您是否要关闭软件？"))));
            QVERIFY(!w.recorder()->hasShutDown());
            child<QPushButton>(*question, "btnOpera2")->click();
            QTRY_VERIFY(w.recorder()->hasShutDown());
            return;
        }
        QTRY_VERIFY(!w.isVisible());
        QVERIFY(!w.recorder()->hasShutDown());
        QVERIFY(w.recorder()->hasFutureStart());
        QVERIFY(tray->isShown());
        QVERIFY(!promptTitled<QToolTipWidget>(QStringLiteral("您是否要关闭软件？")));

        QCOMPARE(chooseFromTrayMenu(tray, "trayShowWindow"), QString());
        QTRY_VERIFY(w.isVisible());
        // The tray's quit ends the program, after the question about the task.
        QCOMPARE(chooseFromTrayMenu(tray, "trayQuit"), QString());
        QTRY_VERIFY((question = promptTitled<QToolTipWidget>(QStringLiteral("您是否要关闭软件？"))));
        QVERIFY(!w.recorder()->hasShutDown());
        child<QPushButton>(*question, "btnOpera2")->click();
        QTRY_VERIFY(w.recorder()->hasShutDown());
        QTRY_VERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
