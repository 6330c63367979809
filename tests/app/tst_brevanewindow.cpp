// The main window as a window: its form, dragging, the save folder, the help
// links and the close confirmation.
#include "Brevane.h"
#include "BrevaneProbe.h"
#include "Clock.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "QToolTipWidget.h"
#include "RecordByTime.h"
#include "TestSupport.h"
#include "VoiceList.h"

#include "UrlRecorder.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <QtTest>

namespace {
// Collects the prompts that are on screen at the moment of the call. It checks every top-level
// widget, not just the main window's children, so a prompt opened as its own window is found.
// Hidden prompts are skipped, so a dismissed prompt that still exists does not raise the count.
// The order follows QApplication::topLevelWidgets(), which is why the caller finds the older
// prompt with indexOf rather than trusting a position.
QList<QToolTipWidget *> allPrompts()
{
    QList<QToolTipWidget *> prompts;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // qobject_cast yields null for every other widget class. The initializer in the if keeps
        // the pointer scoped to this test.
        if (auto *prompt = qobject_cast<QToolTipWidget *>(window); prompt && prompt->isVisible())
            prompts << prompt;
    }
    return prompts;
}

// Used for both sides of unl and as the open height of label_4 and label_6. formTree compares
// maximumSize against it exactly, so a widget whose maximum differs by even one pixel fails.
const int U = 16777215;

// Returns the program's log as lines. A log that does not exist gives an empty list, so a case
// that deleted the log first sees only the lines written after that. SkipEmptyParts drops the
// empty piece left after a trailing newline.
QStringList logLines(const QString &dir)
{
    QFile file(dir + QStringLiteral("/log.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestBrevaneWindow : public QObject
{
    Q_OBJECT

private:
    // Made the program's application directory in initTestCase. log.txt and Brevane.json are read
    // from and written to this folder, and it is removed when the test object is destroyed.
    QTemporaryDir appDir;
    // initTestCase fails the whole run when this is empty, and it also requires the home folder to
    // lie under it. That keeps the folder deletions and the HOME swap below inside the test
    // environment.
    QString root = QString::fromLocal8Bit(qgetenv("QUELLIN_TEST_ROOT"));

    // labelPath shows the folder whole when it fits, else cut in the middle,
    // and always carries the whole path as its tool tip.
    static void checkPathLabel(const Brevane &w, const QString &folder)
    {
        // The label's pixel width of its own text must fit the label's contents rectangle,
        // otherwise part of the path would be clipped. The tool tip uses native separators while
        // the text keeps the forward slashes of folder.
        const QLabel *label = child<QLabel>(w, "labelPath");
        QCOMPARE(label->toolTip(), QDir::toNativeSeparators(folder));
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1: %2 > %3")
                                .arg(label->text())
                                .arg(label->fontMetrics().horizontalAdvance(label->text()))
                                .arg(label->contentsRect().width())));
        // The text is compared exactly only when it holds no ellipsis character. An elided text is
        // checked only for fitting, and longSaveFolderKeepsItsNameVisible checks its shape
        // separately.
        if (!label->text().contains(QChar(0x2026)))
            QCOMPARE(label->text(), folder);
    }

private slots:
    // Runs once, before any window is built, so every Brevane in this run writes its log and
    // catalogue into appDir.
    void initTestCase()
    {
        QVERIFY(appDir.isValid());
        Platform::setApplicationDirForTesting(appDir.path());
        QVERIFY2(!root.isEmpty(), "runs inside the test environment");
        QVERIFY(QDir::homePath().startsWith(root));
    }

    // Each case starts as a first start: a folder chosen by an earlier case
    // is not kept.
    void init() { TestSupport::forgetRememberedChoices(); }

    // The first window creates the default folder and logs one line; the second finds it and logs
    // another. Each window lives in its own block, so it is destroyed before the next one is built
    // and before the log is read.
    void saveFolderCreatedOnceThenFound()
    {
        // The trailing slash is part of the expected value. saveFolder() is compared with the
        // slash throughout these tests.
        const QString expected = QDir::homePath() + QStringLiteral("/Documents/ZeltoAudioRecord/");
        // Removed, together with the log below, so that the first construction has to create the
        // folder and the log holds only this case's lines.
        QDir(expected).removeRecursively();
        QFile::remove(appDir.filePath(QStringLiteral("log.txt")));
        {
            Brevane first;
            QCOMPARE(first.recorder()->saveFolder(), expected);
            checkPathLabel(first, expected);
        }
        QVERIFY(QFileInfo(expected).isDir());
        // Exactly one line is allowed. A second "create dir" attempt or any extra message fails
        // the comparison.
        QCOMPARE(logLines(appDir.path()), QStringList{QStringLiteral("create dir success")});
        {
            Brevane second;
            QCOMPARE(second.recorder()->saveFolder(), expected);
        }
        QCOMPARE(logLines(appDir.path()),
                 (QStringList{QStringLiteral("create dir success"), QStringLiteral("dir is exist")}));

        // Without a Documents folder the path is still used, and the failure logged.
        const QByteArray home = qgetenv("HOME");
        // Only the bare home itself is created, so the Documents folder beneath it does not exist
        // when the third window starts.
        const QString bareHome = root + QStringLiteral("/bare-home");
        QVERIFY(QDir().mkpath(bareHome));
        // QDir::homePath() follows HOME on this platform, so the third window computes its default
        // folder under bareHome.
        qputenv("HOME", bareHome.toLocal8Bit());
        {
            Brevane third;
            QCOMPARE(third.recorder()->saveFolder(),
                     bareHome + QStringLiteral("/Documents/ZeltoAudioRecord/"));
        }
        // HOME is restored before any check can fail, so later cases see the real home again.
        qputenv("HOME", home);
        // value(2) is the third line, after the two written by the first two windows. value()
        // returns an empty string when the line is missing, so a short log fails the comparison
        // instead of reading out of range.
        QCOMPARE(logLines(appDir.path()).value(2), QStringLiteral("error:create dir fail"));
    }

    // One row per widget of the form, tagged with its object name. Each row gives the expected
    // class, parent object name, minimum and maximum size, and the initial text.
    void formTree_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QSize>("minSize");
        QTest::addColumn<QSize>("maxSize");
        QTest::addColumn<QString>("text");

        // Passing nullptr as the text yields a null QString, and formTree stops before its text
        // check for such rows. btnHelp and labelPath use this, since labelPath's text depends on
        // the folder of the machine.
        auto row = [](const char *name, const char *cls, const char *parent, QSize min, QSize max,
                      const char *text) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls)
                                << QString::fromLatin1(parent) << min << max << QString::fromUtf8(text);
        };
        // none is the zero minimum. unl puts U on both sides of the maximum.
        const QSize none(0, 0), unl(U, U);
        row("frameMain", "QFrame", "BrevaneClass", {700, 460}, unl, "");
        row("frameTop", "QFrame", "frameMain", {700, 240}, unl, "");
        row("frameTitle", "QFrame", "frameTop", {700, 40}, unl, "");
        row("labelTitleIcon", "QLabel", "frameTitle", {24, 24}, unl, "");
        row("labelTitle_1", "QLabel", "frameTitle", none, unl, "Quellin(Zelto联运版)");
        row("frame", "QFrame", "frameTitle", {160, 40}, unl, "");
        row("btnCustomerIcon", "QPushButton", "frame", {16, 15}, unl, "");
        row("btnCustomer", "QPushButton", "frame", {28, 19}, unl, "客服");
        row("frameWindowCtrl", "QFrame", "frameTitle", {70, 40}, unl, "");
        row("btnHelp", "QPushButton", "frameWindowCtrl", {24, 24}, {24, 24}, nullptr);
        row("btnMin", "QPushButton", "frameWindowCtrl", {24, 24}, unl, "");
        row("btnClose", "QPushButton", "frameWindowCtrl", {24, 24}, unl, "");
        row("frameTimeView", "QFrame", "frameTop", {700, 200}, unl, "");
        row("labelTime", "QLabel", "frameTimeView", {700, 140}, unl, "");
        row("frameLevel", "QFrame", "frameTimeView", {700, 60}, unl, "");
        row("labelLevelSystem", "QLabel", "frameLevel", none, unl, "系统声音");
        row("levelSystem", "LevelMeter", "frameLevel", none, unl, "");
        row("labelLevelMicrophone", "QLabel", "frameLevel", none, unl, "麦克风");
        row("levelMicrophone", "LevelMeter", "frameLevel", none, unl, "");
        row("labelSilence", "QLabel", "frameLevel", none, unl, "");
        row("frameFunc", "QFrame", "frameMain", {700, 180}, unl, "");
        row("frameSet", "QFrame", "frameFunc", {465, 180}, unl, "");
        row("frame_11", "QFrame", "frameSet", none, unl, "");
        row("frame_9", "QFrame", "frame_11", none, unl, "");
        row("frame_2", "QFrame", "frame_9", none, unl, "");
        row("label_4", "QLabel", "frame_2", {100, 0}, {100, U}, "格式选项：");
        row("comboBoxSelect", "QComboBox", "frame_2", {130, 30}, unl, "MP3");
        row("frame_8", "QFrame", "frame_9", none, unl, "");
        row("label_5", "QLabel", "frame_9", {59, 0}, unl, "声音来源：");
        row("comboboxVoiceFrom", "QComboBox", "frame_9", {90, 30}, unl, "仅系统声音");
        row("frame_13", "QFrame", "frameSet", none, unl, "");
        row("frame_12", "QFrame", "frame_13", none, unl, "");
        row("frame_10", "QFrame", "frame_12", none, unl, "");
        row("label_6", "QLabel", "frame_10", {100, 19}, {100, U}, "录音质量：");
        row("comboBoxQuality", "QComboBox", "frame_10", {130, 30}, unl, "128kbps");
        row("label_12", "QLabel", "frame_12", none, unl, "打开悬浮：");
        row("radioButtonYes", "QRadioButton", "frame_12", none, unl, "是");
        row("radioButtonNo", "QRadioButton", "frame_12", none, unl, "否");
        row("frame_14", "QFrame", "frameSet", none, unl, "");
        row("label_7", "QLabel", "frame_14", {100, 19}, unl, "保存位置：");
        row("labelPath", "QLabel", "frame_14", {200, 28}, {200, 28}, nullptr);
        row("btnChangeDir", "QPushButton", "frame_14", none, unl, "更改目录");
        row("btnOpenDir", "QPushButton", "frame_14", none, unl, "打开文件夹");
        row("frameOPera", "QFrame", "frameFunc", {235, 180}, unl, "");
        row("btnStart", "QPushButton", "frameOPera", {177, 40}, {1000, 60}, "开始录制(F7)");
        row("btnEnd", "QPushButton", "frameOPera", {177, 40}, {1000, 60}, "结束录制(F9)");
        row("frame_7", "QFrame", "frameOPera", {0, 19}, unl, "");
        row("btnVoiceList", "QPushButton", "frame_7", {0, 19}, unl, "录音列表");
        row("btnRecordByTime", "QPushButton", "frame_7", {0, 19}, unl, "定时录制");
        row("frameBottom", "QFrame", "frameMain", {700, 40}, unl, "");
        row("labelVersion", "QLabel", "frameBottom", {142, 19}, unl, "当前版本：2.0.0.3");
        row("widgetRecommend", "QWidget", "frameBottom", {100, 0}, unl, "");
    }

    // The widget must be unique under the main window. findChildren searches recursively, so a
    // second widget with the same object name anywhere in the tree fails the size check.
    void formTree()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        QFETCH(QSize, minSize);
        QFETCH(QSize, maxSize);
        QFETCH(QString, text);

        Brevane w;
        const QList<QWidget *> found = w.findChildren<QWidget *>(name);
        QCOMPARE(found.size(), 1);
        QWidget *widget = found.first();
        QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
        QVERIFY(widget->parentWidget());
        // Compares the direct parent, so a widget moved to another frame fails even if it stays
        // inside the same window.
        QCOMPARE(widget->parentWidget()->objectName(), parentName);
        QCOMPARE(widget->minimumSize(), minSize);
        QCOMPARE(widget->maximumSize(), maxSize);
        // Rows with a null text end here after the size checks.
        if (!QTest::currentDataTag() || text.isNull())
            return;
        // Only combo boxes, labels and buttons have their text compared. Frames, LevelMeter and
        // the plain widget pass once their sizes match.
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            QCOMPARE(combo->currentText(), text);
        else if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), text);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            QCOMPARE(button->text(), text);
    }

    // Checks the state right after construction, with nothing shown: window size and flags,
    // default choices, hidden companion windows, the running task timer and the shortcuts.
    void formAfterConstruction()
    {
        Brevane w;
        QCOMPARE(w.objectName(), QStringLiteral("BrevaneClass"));
        QCOMPARE(w.size(), QSize(858, 600));
        QCOMPARE(w.minimumSize(), QSize(800, 600));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(child<QComboBox>(w, "comboboxVoiceFrom")->count(), 3);
        QCOMPARE(child<QComboBox>(w, "comboBoxQuality")->itemText(2), QStringLiteral("320kbps"));
        QVERIFY(child<QRadioButton>(w, "radioButtonNo")->isChecked());
        QVERIFY(!child<QRadioButton>(w, "radioButtonYes")->isChecked());
        QVERIFY(child<QLabel>(w, "labelTime")->text().isEmpty());
        QVERIFY(topLevel<FloatWidget>()->isHidden());
        QVERIFY(topLevel<VoiceList>()->isHidden());
        QVERIFY(child<QWidget>(w, "widgetRecommend")->isHidden());
        // taskTimerOf reaches into the window. The timer already runs at one second before the
        // window is shown.
        QCOMPARE(taskTimerOf(w)->interval(), 1000);
        QVERIFY(taskTimerOf(w)->isActive());
        QList<QKeySequence> keys;
        // Every shortcut must be application-wide. keysWorkInTheOtherWindows relies on this, since
        // F7 to F9 must work while another window of the program is active.
        for (const QShortcut *shortcut : w.findChildren<QShortcut *>()) {
            keys << shortcut->key();
            QCOMPARE(shortcut->context(), Qt::ApplicationShortcut);
        }
        // Exactly three shortcuts, one for each of F7, F8 and F9. A duplicate or an extra key
        // changes the count.
        QCOMPARE(keys.size(), 3);
        for (Qt::Key key : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F9})
            QVERIFY(keys.contains(QKeySequence(key)));
        QCOMPARE(w.recorder()->state(), Idle);
    }

    // After growing the window, widgets whose minimum equals their maximum keep their size. The
    // two main buttons must grow past their 177-pixel minimum yet stay within their 1000 by 60
    // maximum.
    void enlargingKeepsFixedParts()
    {
        Brevane w;
        w.resize(1200, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(1200, 800));
        QCOMPARE(child<QLabel>(w, "labelPath")->size(), QSize(200, 28));
        QCOMPARE(child<QLabel>(w, "label_4")->width(), 100);
        QCOMPARE(child<QLabel>(w, "label_6")->width(), 100);
        for (QWidget *button : {static_cast<QWidget *>(child<QPushButton>(w, "btnStart")),
                                static_cast<QWidget *>(child<QPushButton>(w, "btnEnd"))}) {
            QVERIFY2(button->width() > 177 && button->width() <= 1000,
                     qPrintable(QString::number(button->width())));
            QVERIFY(button->height() >= 40 && button->height() <= 60);
        }
    }

    // A left drag on any of these widgets moves the window by the same amount as the mouse
    // travelled. A right drag must leave it where it was.
    void dragByLeftButtonOnly_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<QPoint>("expectedMove");
        QTest::newRow("left on time display")
            << "labelTime" << int(Qt::LeftButton) << QPoint(37, -21) << QPoint(37, -21);
        QTest::newRow("left on bottom frame")
            << "frameBottom" << int(Qt::LeftButton) << QPoint(-50, 80) << QPoint(-50, 80);
        QTest::newRow("left on a label")
            << "label_7" << int(Qt::LeftButton) << QPoint(120, 5) << QPoint(120, 5);
        QTest::newRow("right button")
            << "labelTime" << int(Qt::RightButton) << QPoint(60, 40) << QPoint(0, 0);
    }

    // Sends the events directly to the widget with sendEvent, with explicit global positions, so
    // the result does not depend on where the window manager placed the window.
    void dragByLeftButtonOnly()
    {
        QFETCH(QString, target);
        QFETCH(int, button);
        QFETCH(QPoint, travel);
        QFETCH(QPoint, expectedMove);

        Brevane w;
        w.move(200, 150);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget *widget = w.findChild<QWidget *>(target);
        QVERIFY(widget);
        const QPoint start = w.pos();
        // The press lands in the middle of the widget. Its global position is the point the drag
        // starts from.
        const QPoint local(widget->width() / 2, widget->height() / 2);
        const QPoint global = widget->mapToGlobal(local);
        const auto b = Qt::MouseButton(button);

        QMouseEvent press(QEvent::MouseButtonPress, local, global, b, b, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        // The move arrives in three steps whose sum is the travel.
        const QPoint steps[] = {travel / 3, travel / 3, travel - 2 * (travel / 3)};
        QPoint at = global;
        for (const QPoint &step : steps) {
            at += step;
            // The event's own button is NoButton, while the held-buttons argument still holds b,
            // as a real drag reports.
            QMouseEvent moveEvent(QEvent::MouseMove, widget->mapFromGlobal(at), at, Qt::NoButton, b,
                                  Qt::NoModifier);
            QApplication::sendEvent(widget, &moveEvent);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, widget->mapFromGlobal(at), at, b, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
        // The move is compared as a difference from where the window stood before the press. The
        // absolute position chosen by the platform therefore does not matter.
        QCOMPARE(w.pos() - start, expectedMove);

        // After the release a move leaves the window where it is.
        const QPoint after = w.pos();
        // No button is held here. Any move after the release must be ignored, or the window would
        // keep following the mouse.
        QMouseEvent stray(QEvent::MouseMove, local, at + QPoint(30, 30), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &stray);
        QCOMPARE(w.pos(), after);
    }

    // Checks the help menu's entries and where its links lead. The recorder is created before the
    // window, so every address the window asks to open is in recorder.urls, in order.
    void helpLinksReachTheVendorLibrary()
    {
        UrlRecorder recorder;
        Brevane w;

        const QList<QAction *> actions = w.findChild<QMenu *>()->actions();
        QStringList titles;
        for (QAction *action : actions)
            titles << action->text();
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("使用教程"), QStringLiteral("产品官网"),
                              QStringLiteral("关于我们"), QStringLiteral("检查更新"),
                              QStringLiteral("全局快捷键（F7/F8/F9）"), QStringLiteral("开机时启动"),
                              QStringLiteral("关闭窗口后在托盘中继续运行"), QStringLiteral("界面语言")}));
        // The entries for keys, start with the system and keep running in the tray are the only
        // ones checked as toggles.
        QVERIFY(actions.at(4)->isCheckable());
        QVERIFY(actions.at(5)->isCheckable());
        QVERIFY(actions.at(6)->isCheckable());
        // The language entry opens the choice of languages, each named in itself.
        QVERIFY(actions.last()->menu());
        titles.clear();
        for (QAction *action : actions.last()->menu()->actions())
            titles << action->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("跟随系统"), QStringLiteral("中文"),
                                      QStringLiteral("English")}));
        // The menu is a child of the main window, so it is destroyed with it.
        // helpButtonOpensTheMenu finds it the same way.
        QCOMPARE(w.findChild<QMenu *>()->parent(), &w);

        // Triggered in the same order as keys below, so the i-th recorded address must end in the
        // i-th key plus ".html" and carry no query.
        actions.at(0)->trigger();
        actions.at(1)->trigger();
        child<QPushButton>(w, "btnCustomer")->click();

        QCOMPARE(recorder.urls.size(), 3);
        const QStringList keys{QStringLiteral("tutorial"), QStringLiteral("home"),
                               QStringLiteral("chatwithus")};
        for (int i = 0; i < keys.size(); ++i) {
            const QUrl &url = recorder.urls.at(i);
            QVERIFY2(url.fileName() == keys.at(i) + QStringLiteral(".html"), qPrintable(url.toString()));
            QVERIFY2(url.query().isEmpty(), qPrintable(url.toString()));
        }

        // "检查更新" asks in the background and says so when no update
        // address is set, over the main window.
        qunsetenv("HALVORA_UPDATE_URL");
        // The answer comes back later, so QTRY_VERIFY polls until a visible box is a child of the
        // main window.
        actions.at(3)->trigger();
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = w.findChild<QMessageBox *>()) && box->isVisible());
        QVERIFY2(box->text().contains(QStringLiteral("无法检查更新")), qPrintable(box->text()));
        // Closed so that no box is left over for the next case.
        box->close();
    }

    // Every way to the customer service reaches its page once: the title
    // bar's "客服", the headset beside it, the floating window's "联系客服".
    void serviceEntriesOpenTheServicePage_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("客服") << "btnCustomer";
        QTest::newRow("headset icon") << "btnCustomerIcon";
        QTest::newRow("floating menu 联系客服") << "联系客服";
    }

    // Each way to the service page must open it exactly once. The recorder is created after the
    // window is shown, so only this click is counted.
    void serviceEntriesOpenTheServicePage()
    {
        QFETCH(QString, entry);
        Brevane w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        UrlRecorder recorder;
        if (entry.startsWith(QLatin1String("btn"))) {
            QTest::mouseClick(child<QPushButton>(w, qPrintable(entry)), Qt::LeftButton);
        } else {
            child<QRadioButton>(w, "radioButtonYes")->click();
            FloatWidget *floating = topLevel<FloatWidget>();
            QVERIFY(QTest::qWaitForWindowExposed(floating));
            // The menu runs its own loop; the entry is clicked from inside it.
            bool picked = false;
            // The context menu runs its own loop, so this timer fires inside that loop every 20
            // ms. Once a popup is active, the timer stops itself and clicks the centre of the
            // matching action, which ends the menu's loop.
            QTimer poll;
            connect(&poll, &QTimer::timeout, &poll, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                poll.stop();
                const QList<QAction *> actions = menu->actions();
                for (QAction *action : actions) {
                    if (action->text() != entry)
                        continue;
                    const QPoint at = menu->actionGeometry(action).center();
                    QTest::mouseMove(menu, at);
                    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                    picked = true;
                }
            });
            poll.start(20);
            // A right click on the window's background, beside its buttons.
            QTest::mouseClick(floating->windowHandle(), Qt::RightButton, {}, QPoint(83, 6));
            // Waits both for the action to be clicked and, below, for the popup to close. Only
            // then is a request to open an address certain to have been made.
            QTRY_VERIFY(picked);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
        // One address only. A second entry also reacting to the click would make two.
        QCOMPARE(recorder.urls.size(), 1);
        QCOMPARE(recorder.urls.first().fileName(), QStringLiteral("chatwithus.html"));
        QVERIFY(recorder.urls.first().query().isEmpty());
    }

    // The click is queued with a zero delay, so it happens once QTRY_VERIFY is running the event
    // loop. The menu must then open with its top-left corner at the bottom-left corner of the
    // button, in global coordinates.
    void helpButtonOpensTheMenu()
    {
        Brevane w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTimer::singleShot(0, &w, [&w] { child<QPushButton>(w, "btnHelp")->click(); });
        QTRY_VERIFY(w.findChild<QMenu *>()->isVisible());
        QCOMPARE(w.findChild<QMenu *>()->pos(),
                 child<QPushButton>(w, "btnHelp")
                     ->mapToGlobal(QPoint(0, child<QPushButton>(w, "btnHelp")->height())));
        // Hidden so that no popup stays open into the next case.
        w.findChild<QMenu *>()->hide();
    }

    // Made when the rows are built, so the folder exists when the dialog's answer is used.
    void changeSaveFolder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        const QString folder = root + QStringLiteral("/chosen folder");
        QDir().mkpath(folder);
        QTest::newRow("folder with a blank") << folder << folder + QStringLiteral("/");
        // Choosing the file system root gives "//". The folder is stored with one more slash
        // appended whatever was chosen.
        QTest::newRow("file system root") << QStringLiteral("/") << QStringLiteral("//");
        // A null answer stands for a cancelled dialog. changeSaveFolder then expects the folder
        // from before to be kept.
        QTest::newRow("cancelled") << QString() << QString();
    }

    void changeSaveFolder()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        Brevane w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString before = w.recorder()->saveFolder();
        if (expected.isNull())
            expected = before;
        // The dialog's answer is set before the slot runs, so no dialog waits for a user.
        TestSupport::answerFolderDialog(chosen);
        w.slot_changeSaveDir();
        QCOMPARE(w.recorder()->saveFolder(), expected);
        checkPathLabel(w, expected);
    }

    void companionWindowsOpenOverTheMainWindowThenStay_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("list window") << "btnVoiceList";
        QTest::newRow("task dialog") << "btnRecordByTime";
    }

    // Each companion window first opens centred on the main window, within 4 pixels. After the
    // user moves it, toggling it off and on keeps the new place.
    void companionWindowsOpenOverTheMainWindowThenStay()
    {
        QFETCH(QString, button);
        Brevane w;
        w.move(150, 120);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *toggle = child<QPushButton>(w, button.toLatin1().constData());
        toggle->click();
        // Takes the active window if it is not the main window. Otherwise it takes a visible
        // top-level other than the main window (the last one found), because activation may not
        // have moved yet.
        QWidget *companion = QApplication::activeWindow() != &w ? QApplication::activeWindow() : nullptr;
        if (!companion) {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (window != &w && window->isVisible())
                    companion = window;
        }
        QVERIFY(companion);
        QVERIFY(QTest::qWaitForWindowExposed(companion));
        QVERIFY2((companion->frameGeometry().center() - w.frameGeometry().center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(companion->x()).arg(companion->y())));

        // Moved by the user, hidden and shown again: it stays where it was left.
        companion->move(companion->pos() + QPoint(-90, 60));
        // Remembered after the move. Two clicks of the toggle hide and then show the window, and
        // it must reappear exactly here.
        const QPoint left = companion->pos();
        toggle->click();
        QVERIFY(companion->isHidden());
        toggle->click();
        QVERIFY(companion->isVisible());
        QCOMPARE(companion->pos(), left);
        // Hidden so that the next case starts with the companion closed.
        companion->hide();
    }

    // When the floating window is first shown, it must lie wholly on the available screen, overlap
    // the main window nowhere, and sit in the upper-right part of the screen.
    void floatingWindowFirstOpensBesideTheMainWindow()
    {
        Brevane w;
        w.move(100, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        child<QRadioButton>(w, "radioButtonYes")->click();
        auto *floating = topLevel<FloatWidget>();
        QVERIFY(QTest::qWaitForWindowExposed(floating));
        const QRect screen = w.screen()->availableGeometry();
        QVERIFY(screen.contains(floating->frameGeometry()));
        QVERIFY(!floating->frameGeometry().intersects(w.frameGeometry()));
        // Near the top-right corner of the screen.
        QVERIFY(floating->frameGeometry().right() > screen.center().x());
        QVERIFY(floating->frameGeometry().top() < screen.center().y());

        // Moved 200 pixels left before "否" and "是" are clicked. Reopening must not place it beside
        // the main window again.
        floating->move(floating->pos() - QPoint(200, 0));
        const QPoint left = floating->pos();
        child<QRadioButton>(w, "radioButtonNo")->click();
        child<QRadioButton>(w, "radioButtonYes")->click();
        QCOMPARE(floating->pos(), left);
        // Hides the floating window again before the case ends.
        child<QRadioButton>(w, "radioButtonNo")->click();
    }

    // Chooses a folder too wide for the fixed label. The label keeps its 200 by 28 size, shows an
    // ellipsis, and still ends with the last folder's name and its slash, so the cut is made
    // earlier in the path.
    void longSaveFolderKeepsItsNameVisible()
    {
        Brevane w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The final folder name is not Latin text, so the width measurement covers wide characters
        // too.
        const QString longFolder = root + QStringLiteral("/a rather long folder name/that goes on and on/"
                                                         "deeper still/录音 2024 年 春季");
        QVERIFY(QDir().mkpath(longFolder));
        TestSupport::answerFolderDialog(longFolder);
        w.slot_changeSaveDir();
        QLabel *label = child<QLabel>(w, "labelPath");
        QCOMPARE(label->size(), QSize(200, 28));
        QVERIFY2(label->text().contains(QChar(0x2026)), qPrintable(label->text()));
        // The folder's own name stays whole.
        QVERIFY2(label->text().endsWith(QStringLiteral("/录音 2024 年 春季/")), qPrintable(label->text()));
        checkPathLabel(w, longFolder + QLatin1Char('/'));

        // A later change replaces both the text and the tool tip.
        TestSupport::answerFolderDialog(root);
        w.slot_changeSaveDir();
        checkPathLabel(w, root + QLatin1Char('/'));
    }

    // Checks that opening the save folder asks the system to open that folder as a URL, and leaves
    // the folder and its label as they were.
    void openingTheFolderKeepsItUsable()
    {
        // A stand-in for the desktop's opener that notes what it was asked to open.
        const QString binDir = root + QStringLiteral("/opener");
        QVERIFY(QDir().mkpath(binDir));
        const QString note = root + QStringLiteral("/opened.txt");
        // With binDir first in PATH, a program looked up by the name xdg-open resolves to this
        // script, which writes its first argument to the note.
        QFile script(binDir + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Written beside and renamed, so that the note is whole once it exists.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n")
                         .arg(note)
                         .toUtf8());
        script.close();
        // Without the owner's execute bit the script could not be run from PATH.
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // PATH entries are separated by colons, and the new folder goes first so that it wins the
        // lookup.
        qputenv("PATH", binDir.toLocal8Bit() + ':' + path);

        Brevane w;
        const QString folder = w.recorder()->saveFolder();
        child<QPushButton>(w, "btnOpenDir")->click();
        qputenv("PATH", path);

        QCOMPARE(w.recorder()->saveFolder(), folder);
        checkPathLabel(w, folder);
        // The opener runs as a separate process, so the test polls for the note. Because the note
        // is written under a temporary name and renamed, it is complete once it exists.
        QTRY_VERIFY(QFileInfo::exists(note));
        QFile opened(note);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        // The argument is a URL. Converted back to a local file, it must equal the save folder
        // including its trailing slash.
        QCOMPARE(QUrl(QString::fromUtf8(opened.readAll())).toLocalFile(), folder);
    }

    void keysWorkInTheOtherWindows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("list window") << "voiceList";
        QTest::newRow("task dialog") << "recordByTime";
        QTest::newRow("floating window") << "floatWidget";
    }

    void keysWorkInTheOtherWindows()
    {
        // F7, F8 and F9 reach the recorder whichever of its windows is active.
        QFETCH(QString, window);
        // Gives this case its own empty folder, removed with the QTemporaryDir when the case ends.
        QTemporaryDir save;
        Brevane w;
        w.recorder()->setSaveFolder(save.path());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Picks the companion window named by the row. It is shown and activated so that the keys
        // start out in a window other than the main one.
        QWidget *other = window == QLatin1String("voiceList") ? static_cast<QWidget *>(topLevel<VoiceList>())
                         : window == QLatin1String("recordByTime")
                             ? static_cast<QWidget *>(topLevel<RecordByTime>())
                             : static_cast<QWidget *>(topLevel<FloatWidget>());
        other->show();
        QVERIFY(QTest::qWaitForWindowExposed(other));
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));
        // Sends the key to the widget that has focus, or to the companion when none has, the way a
        // real key press would arrive.
        const auto press = [other](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : other, key);
        };
        RecordingSession *session = sessionOf(w);

        // Here F7 starts from idle and F8 then pauses. After each key the test waits until the
        // session is no longer busy, so the next key is not pressed during a start or a pause
        // still in progress.
        press(Qt::Key_F7);
        QCOMPARE(w.recorder()->state(), Recording);
        QTRY_VERIFY_WITH_TIMEOUT(!session->isBusy(), 30000);
        press(Qt::Key_F8);
        QCOMPARE(w.recorder()->state(), Paused);
        QTRY_VERIFY_WITH_TIMEOUT(!session->isBusy(), 30000);
        press(Qt::Key_F9);
        // Stopping can take a while, hence the 30-second poll rather than an immediate comparison.
        QTRY_COMPARE_WITH_TIMEOUT(w.recorder()->state(), Idle, 30000);
        QCOMPARE(child<QPushButton>(w, "btnStart")->text(), QStringLiteral("开始录制(F7)"));
        // The list and any notice the short take brought up go with the test.
        for (QWidget *shown : QApplication::topLevelWidgets()) {
            // Hides every other top-level window, including any notice the short take brought up,
            // so that none is still visible in the next case.
            if (shown != &w)
                shown->hide();
        }
    }

    // Offsets are seconds from the fixed clock, and every task ends an hour after it. A prompt is
    // expected only when some task's start is still in the future; a task already started but not
    // yet ended does not cause one.
    void closeAsksWhileAStartLiesAhead_data()
    {
        QTest::addColumn<QList<int>>("startOffsets");
        QTest::addColumn<bool>("asks");
        QTest::newRow("no task") << QList<int>{} << false;
        QTest::newRow("start ten minutes ahead") << QList<int>{600} << true;
        QTest::newRow("start passed, end ahead") << QList<int>{-60} << false;
        QTest::newRow("passed then ahead") << QList<int>{-60, 600} << true;
    }

    void closeAsksWhileAStartLiesAhead()
    {
        QFETCH(QList<int>, startOffsets);
        QFETCH(bool, asks);

        // A fixed time, returned unchanged by the clock source, so no task's start or end can pass
        // during the case.
        const QDateTime now(QDate(2024, 5, 6), QTime(10, 0, 0));
        Clock::setSource([now] { return now; });
        Brevane w;
        for (int offset : startOffsets)
            w.recorder()->scheduleOwnTask(now.addSecs(offset), now.addSecs(3600), 0);
        w.show();
        // The floating window is shown first, so that closing can be checked to take it away too.
        child<QRadioButton>(w, "radioButtonYes")->click();
        QVERIFY(topLevel<FloatWidget>()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        child<QPushButton>(w, "btnClose")->click();
        const QString title = QStringLiteral("您是否要关闭软件？");
        if (!asks) {
            // With no start ahead, the close button must close straight away: no prompt with this
            // title, and neither window still visible.
            QVERIFY(!promptTitled<QToolTipWidget>(title));
            QVERIFY(!w.isVisible());
            QVERIFY(!topLevel<FloatWidget>()->isVisible());
            return;
        }
        QToolTipWidget *prompt = promptTitled<QToolTipWidget>(title);
        QVERIFY(prompt);
        QVERIFY(w.isVisible());
        // It opens over the middle of the main window, where the user looks.
        QVERIFY((prompt->frameGeometry().center() - w.frameGeometry().center()).manhattanLength() <= 2);
        const auto text = [prompt](const char *name) {
            return prompt->findChild<QLabel *>(QLatin1String(name))->text();
        };
        QCOMPARE(text("labelTipText1"), QStringLiteral("您是否要关闭软件？"));
        QCOMPARE(text("labelTipText2"),
                 QStringLiteral("定时录音任务会保留，软件再次运行时继续执行；软件关闭期间不会录音。"));
        auto *keepGoing = prompt->findChild<QAbstractButton *>(QStringLiteral("btnOpera1"));
        auto *closeAll = prompt->findChild<QAbstractButton *>(QStringLiteral("btnOpera2"));
        QCOMPARE(keepGoing->text(), QStringLiteral("继续录制"));
        QCOMPARE(closeAll->text(), QStringLiteral("仍然关闭"));

        // "继续录制" only dismisses the prompt. The main window stays open and the tasks remain, so
        // the next close click asks again.
        keepGoing->click();
        QVERIFY(w.isVisible());
        // The tasks are still there: the next close asks again.
        child<QPushButton>(w, "btnClose")->click();
        prompt = promptTitled<QToolTipWidget>(title);
        QVERIFY(prompt);
        // The second prompt's "仍然关闭" closes the main window and the floating window.
        prompt->findChild<QAbstractButton *>(QStringLiteral("btnOpera2"))->click();
        QVERIFY(!w.isVisible());
        QVERIFY(!topLevel<FloatWidget>()->isVisible());
        // The tasks are kept for the next start; a pass after the shutdown
        // starts none of them.
        w.recorder()->schedulerPass();
        QCOMPARE(w.recorder()->state(), Idle);
        // Resets the clock source so that later cases read the real time.
        Clock::setSource({});
    }

    // Two close clicks open two prompts. Confirming the newer one must leave no top-level window
    // of any kind visible, including the older prompt.
    void closeAnywayEndsWithEveryPromptGone()
    {
        const QDateTime now(QDate(2024, 5, 6), QTime(10, 0, 0));
        Clock::setSource([now] { return now; });
        Brevane w;
        w.recorder()->scheduleOwnTask(now.addSecs(600), now.addSecs(3600), 0);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // A second press while the first prompt is open opens a second prompt.
        child<QPushButton>(w, "btnClose")->click();
        // Counted through allPrompts, so only prompts on screen are included.
        const QList<QToolTipWidget *> before = allPrompts();
        QCOMPARE(before.size(), 1);
        child<QPushButton>(w, "btnClose")->click();
        const QList<QToolTipWidget *> after = allPrompts();
        QCOMPARE(after.size(), 2);
        QToolTipWidget *first = before.first();
        // With exactly two prompts, the one that is not first is the second. indexOf decides which
        // index that is, because the list order is not fixed.
        QToolTipWidget *second = after.at(after.indexOf(first) == 0 ? 1 : 0);
        QVERIFY(first->isVisible() && second->isVisible());

        second->findChild<QAbstractButton *>(QStringLiteral("btnOpera2"))->click();
        Clock::setSource({});
        QStringList stillShown;
        // Collects the class names of any window still visible, so a failure names the windows
        // that stayed.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                stillShown << QString::fromLatin1(window->metaObject()->className());
        QVERIFY2(stillShown.isEmpty(), qPrintable(stillShown.join(QLatin1Char(' '))));
        // The newest prompt goes with the main window.
        delete first;
    }

    // Checks the buttons and signals that show and hide the list, task dialog and floating window,
    // and that the floating window's signals restore the main window.
    void companionWindowsFollowTheirControls()
    {
        // Overwrites the catalogue in appDir with the given number of entries, named 10_00_00.mp3,
        // 10_00_01.mp3 and so on.
        const auto writeCatalogue = [this](int entries) {
            QJsonArray array;
            for (int i = 0; i < entries; ++i)
                array.append(QJsonObject{{QStringLiteral("fileName"), QStringLiteral("10_00_0%1.mp3").arg(i)},
                                         {QStringLiteral("size"), QStringLiteral("0.01MB")},
                                         {QStringLiteral("date"), QStringLiteral("2024-05-06 10:00")},
                                         {QStringLiteral("audioLength"), QStringLiteral("00:00:05")}});
            QFile file(appDir.filePath(QStringLiteral("Brevane.json")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(array).toJson());
        };
        // Written before the window is built, so the window loads two entries at its start.
        writeCatalogue(2);
        Brevane w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *rows = topLevel<VoiceList>()->findChild<QListWidget *>(QStringLiteral("FileListWidget"));
        QVERIFY(rows);

        // The list button toggles the list window. It shows the catalogue the
        // program loaded at its start: a file changed behind its back is not
        // read again.
        writeCatalogue(1);
        child<QPushButton>(w, "btnVoiceList")->click();
        QVERIFY(topLevel<VoiceList>()->isVisible());
        // Two rows, although the file now holds one entry. The list shows what was loaded at
        // construction.
        QCOMPARE(rows->count(), 2);
        child<QPushButton>(w, "btnVoiceList")->click();
        QVERIFY(topLevel<VoiceList>()->isHidden());
        writeCatalogue(3);
        child<QPushButton>(w, "btnVoiceList")->click();
        QVERIFY(topLevel<VoiceList>()->isVisible());
        QCOMPARE(rows->count(), 2);
        child<QPushButton>(w, "btnVoiceList")->click();
        // The catalogue is removed so that a later case does not load these made-up entries.
        QFile::remove(appDir.filePath(QStringLiteral("Brevane.json")));

        // The task button toggles the task dialog.
        child<QPushButton>(w, "btnRecordByTime")->click();
        // The task button toggles the dialog: one click shows it, the next hides it.
        QVERIFY(topLevel<RecordByTime>()->isVisible());
        child<QPushButton>(w, "btnRecordByTime")->click();
        QVERIFY(topLevel<RecordByTime>()->isHidden());

        // The floating window follows the radio buttons; its own request to
        // hide sets the option back to "否", and "是" shows it again.
        child<QRadioButton>(w, "radioButtonYes")->click();
        QVERIFY(topLevel<FloatWidget>()->isVisible());
        // The signal is emitted directly, as the floating window would emit it. The main window
        // must both hide it and check "否".
        emit topLevel<FloatWidget>()->signal_hideFloat();
        QVERIFY(topLevel<FloatWidget>()->isHidden());
        QVERIFY(child<QRadioButton>(w, "radioButtonNo")->isChecked());
        child<QRadioButton>(w, "radioButtonYes")->click();
        QVERIFY(topLevel<FloatWidget>()->isVisible());
        child<QRadioButton>(w, "radioButtonNo")->click();
        QVERIFY(topLevel<FloatWidget>()->isHidden());
        child<QRadioButton>(w, "radioButtonYes")->click();

        // Its customer entry opens the customer page, as the main window's
        // customer button does, and changes no window.
        {
            // Scoped so that only the customer signal's address is recorded, and the recorder is
            // gone before the window checks that follow.
            UrlRecorder recorder;
            emit topLevel<FloatWidget>()->signal_customer();
            QCOMPARE(recorder.urls.size(), 1);
            QCOMPARE(recorder.urls.first().fileName(), QStringLiteral("chatwithus.html"));
        }
        // The customer entry must leave every window as it was: floating and main window shown,
        // main window not minimised, list and task dialog hidden.
        QVERIFY(topLevel<FloatWidget>()->isVisible() && w.isVisible() && !w.isMinimized());
        QVERIFY(topLevel<VoiceList>()->isHidden() && topLevel<RecordByTime>()->isHidden());

        // Minimise, and restore from the floating window.
        child<QPushButton>(w, "btnMin")->click();
        // Minimised by the title bar's button. The floating window's signal then restores it and
        // keeps it visible.
        QVERIFY(w.isMinimized());
        emit topLevel<FloatWidget>()->signal_showMainWindow();
        QVERIFY(!w.isMinimized());
        QVERIFY(w.isVisible());

        // Its task entry restores the main window and shows the task dialog,
        // without hiding a task dialog already shown.
        child<QPushButton>(w, "btnMin")->click();
        QVERIFY(w.isMinimized());
        // This signal restores the minimised main window and shows the task dialog.
        emit topLevel<FloatWidget>()->signal_recordByTime();
        QVERIFY(!w.isMinimized());
        QVERIFY(topLevel<RecordByTime>()->isVisible());
        // Emitted again while the dialog is already shown, the dialog must stay visible. Unlike
        // the task button, this signal never hides it.
        emit topLevel<FloatWidget>()->signal_recordByTime();
        QVERIFY(topLevel<RecordByTime>()->isVisible());
    }
};

// Builds the application object and runs the private slots in the order they are declared, with
// init before each case.
QTEST_MAIN(TestBrevaneWindow)
#include "tst_brevanewindow.moc"
