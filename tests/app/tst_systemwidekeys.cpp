// F7/F8/F9 while another program is in front: the option of the help menu,
// real key presses through the X server (xdotool) into a window of another
// program, a key another X client holds already, and the option kept across
// a restart of the main window.
#include "AppSettings.h"
#include "Brevane.h"
#include "BrevaneProbe.h"
#include "ForeignWindow.h"
#include "GlobalHotkeys.h"
#include "KeyHolder.h"
#include "Platform.h"
#include "QToolTipWidget.h"
#include "TestSupport.h"
#include "XDisplay.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
const QList<int> kRecorderKeys{Qt::Key_F7, Qt::Key_F8, Qt::Key_F9};

QAction *optionOf(const Brevane &w)
{
    return w.findChild<QAction *>(QStringLiteral("actionSystemWideKeys"));
}

// The keys the window took from the desktop, once their grab is answered.
bool waitForGrab(const Brevane &w, const QList<int> &keys)
{
    auto *hotkeys = w.findChild<GlobalHotkeys *>(QStringLiteral("systemWideKeys"));
    return hotkeys && QTest::qWaitFor([&] { return hotkeys->grabbedKeys() == keys; }, 10000);
}

QString windowOf(const QWidget &w)
{
    return QString::number(w.winId());
}
} // namespace

class TestSystemWideKeys : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir appDir;
    QString root = QString::fromLocal8Bit(qgetenv("QUELLIN_TEST_ROOT"));
    int folderCount = 0;

    // A main window recording into a fresh folder, with the option as asked.
    std::unique_ptr<Brevane> makeWindow()
    {
        auto w = std::make_unique<Brevane>();
        engineOf(*w)->setWaitLimitMs(10000);
        const QString folder = root + QStringLiteral("/keys%1").arg(++folderCount);
        QDir().mkpath(folder);
        w->recorder()->setSaveFolder(folder);
        return w;
    }

    // ffmpeg has reported more than a second captured.
    bool waitForAudio()
    {
        return QTest::qWaitFor(
            [&] {
                QFile log(appDir.filePath(QStringLiteral("log.txt")));
                return log.open(QIODevice::ReadOnly) && log.readAll().contains("time=00:00:01");
            },
            30000);
    }

    static bool untilIdle(const Brevane &w)
    {
        return QTest::qWaitFor([&] { return w.recorder()->state() == Idle; }, 30000);
    }

    static void setRemembered(bool on)
    {
        AppSettings settings;
        settings.setSystemWideKeys(on);
        settings.sync();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(appDir.isValid());
        Platform::setApplicationDirForTesting(appDir.path());
        QVERIFY(!root.isEmpty());
    }

    void init() { setRemembered(false); }
    void cleanup() { setRemembered(false); }

    void keysInAnotherProgram_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("option on: F7 records") << true;
        QTest::newRow("option off: F7 stays with the other program") << false;
    }

    void keysInAnotherProgram()
    {
        QFETCH(bool, on);
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QAction *option = optionOf(*w);
        QVERIFY(option && option->isCheckable());
        QVERIFY(!option->isChecked()); // off unless the user turns it on
        if (on) {
            option->trigger();
            QVERIFY(option->isChecked());
            QVERIFY(waitForGrab(*w, kRecorderKeys));
        }

        ForeignWindow other;
        QVERIFY(!other.window().isEmpty());
        other.press(QStringLiteral("F7"));
        if (!on) {
            QTest::qWait(1500);
            QCOMPARE(w->recorder()->state(), Idle);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(w->recorder()->state(), Recording, 20000);
        QVERIFY(waitForAudio());
        other.press(QStringLiteral("F8"));
        QTRY_COMPARE_WITH_TIMEOUT(w->recorder()->state(), Paused, 20000);
        other.press(QStringLiteral("F9"));
        QVERIFY(untilIdle(*w));
        QCOMPARE(QDir(w->recorder()->saveFolder()).entryList({"*.mp3"}, QDir::Files).size(), 1);

        // Turned off, the keys go back to the program in front.
        option->trigger();
        QVERIFY(!AppSettings().systemWideKeys());
        other.press(QStringLiteral("F7"));
        QTest::qWait(1500);
        QCOMPARE(w->recorder()->state(), Idle);
        KeyHolder after({"F7", "F8", "F9"});
        QCOMPARE(after.answers(), (QStringList{"held F7", "held F8", "held F9"}));
    }

    void aPressInTheProgramItselfActsOnce()
    {
        // With the option on and the main window in front, F7 starts once:
        // it does not also reach the window's own shortcut, which would
        // pause the recording it just started.
        setRemembered(true);
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY(waitForGrab(*w, kRecorderKeys));
        XDisplay::press(windowOf(*w), QStringLiteral("F7"));
        QTRY_COMPARE_WITH_TIMEOUT(w->recorder()->state(), Recording, 20000);
        QTest::qWait(1000);
        QCOMPARE(w->recorder()->state(), Recording);
        XDisplay::press(windowOf(*w), QStringLiteral("F9"));
        QVERIFY(untilIdle(*w));
    }

    void theOptionSurvivesARestart()
    {
        {
            auto w = makeWindow();
            optionOf(*w)->trigger();
            QVERIFY(waitForGrab(*w, kRecorderKeys));
        }
        // The next main window (as at the next start) takes the keys again
        // without being asked.
        auto w = makeWindow();
        QVERIFY(optionOf(*w)->isChecked());
        QVERIFY(waitForGrab(*w, kRecorderKeys));
        ForeignWindow other;
        other.press(QStringLiteral("F7"));
        QTRY_COMPARE_WITH_TIMEOUT(w->recorder()->state(), Recording, 20000);
        other.press(QStringLiteral("F9"));
        QVERIFY(untilIdle(*w));

        // And off stays off.
        optionOf(*w)->trigger();
        w.reset();
        w = makeWindow();
        QVERIFY(!optionOf(*w)->isChecked());
        KeyHolder after({"F7"});
        QCOMPARE(after.answers(), QStringList{"held F7"});
    }

    void aKeyAnotherProgramHoldsIsTold()
    {
        KeyHolder holder({"F8"});
        QCOMPARE(holder.answers(), QStringList{"held F8"});
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        optionOf(*w)->trigger();

        QToolTipWidget *notice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((notice = promptTitled<QToolTipWidget>(QStringLiteral("全局快捷键"))),
                                 10000);
        const QString text = notice->findChild<QLabel *>(QStringLiteral("labelTipText2"))->text();
        QVERIFY2(text.contains(QStringLiteral("F8")) && !text.contains(QStringLiteral("F7")) &&
                     !text.contains(QStringLiteral("F9")),
                 qPrintable(text));
        // The option stays on for the keys that could be taken.
        QVERIFY(optionOf(*w)->isChecked());
        QVERIFY(AppSettings().systemWideKeys());
        QVERIFY(waitForGrab(*w, (QList<int>{Qt::Key_F7, Qt::Key_F9})));
        QVERIFY(notice->grab().save(TestSupport::shotsDir(QStringLiteral("app")) +
                                    QStringLiteral("/system-wide-keys-notice.png")));
        notice->close();

        // The option as the help menu shows it: checked.
        QTimer::singleShot(0, w.get(), [&w] { child<QPushButton>(*w, "btnHelp")->click(); });
        QMenu *menu = w->findChild<QMenu *>();
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(menu->grab().save(TestSupport::shotsDir(QStringLiteral("app")) +
                                  QStringLiteral("/help-menu-system-wide-keys.png")));
        menu->close();

        ForeignWindow other;
        other.press(QStringLiteral("F7"));
        QTRY_COMPARE_WITH_TIMEOUT(w->recorder()->state(), Recording, 20000);
        other.press(QStringLiteral("F9"));
        QVERIFY(untilIdle(*w));
    }

    void withoutADisplayTheUserIsTold()
    {
        // A desktop whose keys cannot be taken (here: no X display to ask):
        // the user hears so, and the keys go on working in the program's own
        // windows.
        auto w = makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        optionOf(*w)->trigger();
        qputenv("DISPLAY", display);

        QToolTipWidget *notice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((notice = promptTitled<QToolTipWidget>(QStringLiteral("全局快捷键"))),
                                 10000);
        const QString text = notice->findChild<QLabel *>(QStringLiteral("labelTipText2"))->text();
        QVERIFY2(text.contains(QStringLiteral("不可用")), qPrintable(text));
        notice->close();
        XDisplay::press(windowOf(*w), QStringLiteral("F7"));
        QTRY_COMPARE_WITH_TIMEOUT(w->recorder()->state(), Recording, 20000);
        XDisplay::press(windowOf(*w), QStringLiteral("F9"));
        QVERIFY(untilIdle(*w));
    }
};

QTEST_MAIN(TestSystemWideKeys)
#include "tst_systemwidekeys.moc"
