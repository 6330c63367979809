// The main window's prompts: the close confirmation, the warning before a
// start on a disk with little room, the question before a delete and a
// notice. Each opens as a transient of the window it belongs to, takes the
// keyboard as it opens (with no window manager and under openbox), is
// answered by a real key press sent to whatever has the focus, and named by
// its heading for the window system.
#include "Brevane.h"
#include "BrevaneProbe.h"
#include "Clock.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "QToolTipWidget.h"
#include "RecordingCatalogue.h"
#include "TestSupport.h"
#include "TmpfsMount.h"
#include "VoiceList.h"
#include "WindowManager.h"
#include "XDisplay.h"

#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The windows the key presses of a test reached.
class KeyWitness : public QObject
{
public:
    // Installed on the whole application, the filter sees every key press delivered to any object
    // while the witness lives; the destructor removes it so later steps are not recorded.
    KeyWitness() { qApp->installEventFilter(this); }
    ~KeyWitness() override { qApp->removeEventFilter(this); }
    // One entry per key press delivered to a widget, holding that widget's top-level window, so
    // repeats are kept; an empty list means no key press reached any widget.
    QList<QWidget *> windows;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Key presses sent to objects that are not widgets are skipped, which is what makes the
        // static cast valid.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            windows << static_cast<QWidget *>(watched)->window();
        // Returning false lets every event go on to its receiver; the witness only records.
        return false;
    }
};

// The native window id in decimal, the form passed to xdotool and compared with what the XDisplay
// helpers report; asking for winId makes Qt create a native window if it has none yet.
QString idOf(const QWidget *window)
{
    return QString::number(window->winId());
}

// The window is the active one, as a person leaves it after working in it.
bool activate(QWidget *window)
{
    // A window that is not yet mapped cannot be activated, so exposure is awaited first.
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    // The activation is asked of both sides: the synchronous xdotool call waits for the X server,
    // and activateWindow updates Qt's own idea of the active window.
    XDisplay::xdotool({"windowactivate", "--sync", idOf(window)});
    window->activateWindow();
    // True only when Qt and the X server agree within ten seconds, so the prompt's later focus
    // change is measured from a known starting point.
    return QTest::qWaitFor(
        [window] { return window->isActiveWindow() && XDisplay::focused() == idOf(window); }, 10000);
}

QWidget *deleteButtonOfFirstRow(VoiceList *list)
{
    // Needs at least one row in the list, which is why each caller first writes a recording into
    // the catalogue.
    auto *rows = list->findChild<QListWidget *>(QStringLiteral("FileListWidget"));
    QWidget *row = rows->itemWidget(rows->item(0));
    return row->findChild<QPushButton *>(QStringLiteral("btnDelete"));
}

} // namespace

class TestPrompts : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir appDir;
    // Folders for the recordings are made under this root; initTestCase fails when the variable is
    // unset.
    QString root = QString::fromLocal8Bit(qgetenv("QUELLIN_TEST_ROOT"));
    // Kept across data rows, so consecutive openbox rows share one running manager.
    std::unique_ptr<WindowManager> openbox;

    // Runs openbox for the rows that ask for it; the rows without come first.
    bool useWindowManager(bool manager)
    {
        // The manager is made once, on the first row that wants it, and dropped by any row without
        // one; because the data rows list every no-manager row first, openbox starts at most once.
        // False when it could not run.
        if (manager && !openbox)
            openbox = std::make_unique<WindowManager>();
        if (!manager)
            openbox.reset();
        return !manager || openbox->isRunning();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(appDir.isValid());
        QVERIFY(!root.isEmpty());
        Platform::setApplicationDirForTesting(appDir.path());
    }

    void init()
    {
        // Every row starts with no remembered answers and no catalogue file, so each prompt is
        // asked afresh and the list holds only this row's recording.
        TestSupport::forgetRememberedChoices();
        QFile::remove(appDir.filePath(QStringLiteral("Brevane.json")));
    }

    // Puts the real clock back after rows that pinned the time.
    void cleanup() { Clock::setSource({}); }
    // Stops openbox before the application exits.
    void cleanupTestCase() { openbox.reset(); }

    void promptTakesTheKeyboard_data()
    {
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("acted");
        // Two settings times two keys times four prompts gives sixteen rows, the eight without a
        // manager first.
        for (const bool manager : {false, true}) {
            const char *where = manager ? "openbox" : "no window manager";
            for (const char *key : {"Return", "Escape"}) {
                // Return on the delete question deletes; the others only
                // close: the close confirmation keeps the program running,
                // the room warning starts nothing.
                QTest::addRow("%s: close, %s", where, key) << manager << "close" << key << false;
                QTest::addRow("%s: little room, %s", where, key) << manager << "room" << key << false;
                // Only "delete" with "Return" expects acted true; every other row expects the
                // recording and its catalogue entry to survive.
                QTest::addRow("%s: delete, %s", where, key)
                    << manager << "delete" << key << (QLatin1String(key) == QLatin1String("Return"));
                QTest::addRow("%s: notice, %s", where, key) << manager << "notice" << key << false;
            }
        }
    }

    void promptTakesTheKeyboard()
    {
        QFETCH(bool, manager);
        QFETCH(QString, prompt);
        QFETCH(QString, key);
        QFETCH(bool, acted);
        QVERIFY(useWindowManager(manager));

        // The save folder lies under the test root, where the room row can mount its small disk.
        QTemporaryDir save(root + QStringLiteral("/prompt-XXXXXX"));
        QVERIFY(save.isValid());
        const QString recording = save.filePath(QStringLiteral("08_00_00.mp3"));
        TestSupport::writeBytes(recording, "take");
        {
            // The catalogue lives only in this block, so it is gone before the window reads the
            // same file.
            RecordingCatalogue catalogue(appDir.filePath(QStringLiteral("Brevane.json")));
            catalogue.load();
            catalogue.append(recording, QStringLiteral("00:00:05"));
        }
        std::unique_ptr<TmpfsMount> smallDisk;
        // A one-megabyte tmpfs inside the save folder gives the start little room; where mounting
        // is not allowed the row is skipped with the mount's error.
        if (prompt == QLatin1String("room")) {
            smallDisk =
                std::make_unique<TmpfsMount>(save.filePath(QStringLiteral("small")), QStringLiteral("1m"));
            if (!smallDisk->mounted())
                QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here (needs root): ") +
                                 smallDisk->error()));
        }
        const QDateTime now(QDate(2024, 5, 6), QTime(10, 0, 0));
        // Pinned time: with it the close row's task runs from 10:10 to 11:00, ahead of now.
        Clock::setSource([now] { return now; });

        Brevane w;
        w.recorder()->setSaveFolder(smallDisk ? save.filePath(QStringLiteral("small")) : save.path());
        w.move(150, 120);
        w.show();
        QVERIFY(activate(&w));

        QWidget *owner = &w;
        QString heading;
        if (prompt == QLatin1String("close")) {
            // A pending task of the program's own is set up before the close button is pressed in
            // this row.
            w.recorder()->scheduleOwnTask(now.addSecs(600), now.addSecs(3600), 0);
            heading = QStringLiteral("您是否要关闭软件？");
            child<QPushButton>(w, "btnClose")->click();
        } else if (prompt == QLatin1String("room")) {
            heading = QStringLiteral("磁盘空间不足");
            child<QPushButton>(w, "btnStart")->click();
        } else if (prompt == QLatin1String("delete")) {
            heading = QStringLiteral("删除录音");
            child<QPushButton>(w, "btnVoiceList")->click();
            // The list opens as its own top-level window and is activated itself, so it, not the
            // main window, becomes the owner the delete question must name.
            VoiceList *list = topLevel<VoiceList>(true);
            QVERIFY(list);
            QVERIFY(activate(list));
            owner = list;
            QTest::mouseClick(deleteButtonOfFirstRow(list), Qt::LeftButton);
        } else {
            heading = QStringLiteral("录音软件已经在运行");
            // Called directly, standing in for the signal of a second start.
            w.slot_anotherInstanceStarted();
        }

        QToolTipWidget *shown = nullptr;
        // Polls until a prompt with this heading can be found.
        QTRY_VERIFY((shown = promptTitled<QToolTipWidget>(heading)) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // It has the keyboard, belongs to its window and is named by its heading.
        QTRY_VERIFY(shown->isActiveWindow());
        // The X server's focus must reach the prompt itself, not only Qt's notion of the active
        // window.
        QVERIFY(QTest::qWaitFor([&] { return XDisplay::focused() == idOf(shown); }, 10000));
        // The transient-for property must carry the owner's native id: the main window for three
        // prompts, the list for the delete question.
        QCOMPARE(XDisplay::windowProperty(idOf(shown), QStringLiteral("WM_TRANSIENT_FOR")), idOf(owner));
        QCOMPARE(XDisplay::name(idOf(shown)), heading);

        // Made only after the prompt has the focus, so it records just the answering key.
        KeyWitness witness;
        XDisplay::key(key);
        QTRY_VERIFY(!shown->isVisible());
        // At least one press must be delivered, and every delivery must land in the prompt; a
        // press reaching the main window or the list would show as another window here.
        QVERIFY(!witness.windows.isEmpty());
        for (QWidget *reached : qAsConst(witness.windows))
            QCOMPARE(reached, static_cast<QWidget *>(shown));

        // The window below is as it was: nothing closed it or started there.
        QVERIFY(owner->isVisible());
        QVERIFY(w.isVisible());
        // Idle: neither the room warning nor the close confirmation left a recording running.
        QCOMPARE(w.recorder()->state(), Idle);
        // File and catalogue entry go together: both gone when acted, otherwise the file stays
        // with its single entry.
        QCOMPARE(QFileInfo::exists(recording), !acted);
        QCOMPARE(RecordingCatalogue::readEntries(appDir.filePath(QStringLiteral("Brevane.json"))).size(),
                 acted ? 0 : 1);
        // Nothing else opened in its place.
        QTest::qWait(100);
        for (QWidget *window : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<QToolTipWidget *>(window) || !window->isVisible(),
                     qPrintable(window->windowTitle()));
    }

    void windowsAreNamedForPeople_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("title");
        struct Row
        {
            const char *name, *button, *windowClass, *title;
        };
        // Each row pairs a main-window button with the class of the window it opens and the name
        // that window must carry; inherits matches by class name, so the help menu is found as
        // QMenu.
        const Row rows[] = {{"recordings list", "btnVoiceList", "VoiceList", "录音列表"},
                            {"task dialog", "btnRecordByTime", "RecordByTime", "定时录制"},
                            {"floating window", "radioButtonYes", "FloatWidget", "录音悬浮框"},
                            {"help menu", "btnHelp", "QMenu", "帮助"}};
        for (const Row &row : rows)
            QTest::newRow(row.name) << QString::fromUtf8(row.button) << QString::fromUtf8(row.windowClass)
                                    << QString::fromUtf8(row.title);
    }

    // As task bars, window lists and screen readers name them.
    void windowsAreNamedForPeople()
    {
        QFETCH(QString, button);
        QFETCH(QString, windowClass);
        QFETCH(QString, title);
        QVERIFY(useWindowManager(false));
        Brevane w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Found as QAbstractButton so the radio button that shows the floating window works like
        // the push buttons.
        w.findChild<QAbstractButton *>(button)->click();
        QWidget *shown = nullptr;
        // The lambda returns the first visible top-level window of the class, or null; QTRY_VERIFY
        // runs it again until one appears.
        QTRY_VERIFY((shown = [&]() -> QWidget * {
                        for (QWidget *window : QApplication::topLevelWidgets()) {
                            if (window->isVisible() && window->inherits(qPrintable(windowClass)))
                                return window;
                        }
                        return nullptr;
                    }()) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QCOMPARE(XDisplay::name(idOf(shown)), title);
    }

    // The floating window's menu, opened by a real right click: it runs
    // until closed, so it is read and closed from a timer.
    void floatingWindowMenuIsNamed()
    {
        QVERIFY(useWindowManager(false));
        Brevane w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        child<QRadioButton>(w, "radioButtonYes")->click();
        QWidget *floating = topLevel<FloatWidget>(true);
        QVERIFY(floating);
        QVERIFY(QTest::qWaitForWindowExposed(floating));

        QString name;
        QTimer reader;
        // The menu runs its own event loop inside the right-click handling, so this timer, every
        // 50 ms, reads the name of any visible menu from the X server and closes it, which ends
        // that loop.
        connect(&reader, &QTimer::timeout, this, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (qobject_cast<QMenu *>(window) && window->isVisible()) {
                    name = XDisplay::name(idOf(window));
                    window->close();
                }
            }
        });
        reader.start(50);
        const QPoint centre = floating->frameGeometry().center();
        // The pointer is moved to the centre of the floating window's frame and waited for, so the
        // right click lands on it.
        XDisplay::xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())});
        XDisplay::xdotool({"click", "3"});
        QTRY_VERIFY(!name.isEmpty());
        QCOMPARE(name, QStringLiteral("悬浮框菜单"));
    }

    // A question left open when its list is closed goes with the list: a
    // Return pressed later cannot delete anything.
    void deleteQuestionGoesWithTheList()
    {
        QVERIFY(useWindowManager(false));
        QTemporaryDir save(root + QStringLiteral("/goes-XXXXXX"));
        QVERIFY(save.isValid());
        const QString recording = save.filePath(QStringLiteral("09_00_00.mp3"));
        TestSupport::writeBytes(recording, "take");
        {
            RecordingCatalogue catalogue(appDir.filePath(QStringLiteral("Brevane.json")));
            catalogue.load();
            catalogue.append(recording, QStringLiteral("00:00:05"));
        }
        Brevane w;
        w.recorder()->setSaveFolder(save.path());
        w.show();
        QVERIFY(activate(&w));
        child<QPushButton>(w, "btnVoiceList")->click();
        VoiceList *list = topLevel<VoiceList>(true);
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QTest::mouseClick(deleteButtonOfFirstRow(list), Qt::LeftButton);
        QToolTipWidget *question = nullptr;
        QTRY_VERIFY((question = promptTitled<QToolTipWidget>(QStringLiteral("删除录音"))) != nullptr);

        // The list is closed while the question is still open; the question must hide with it.
        list->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
        QTRY_VERIFY(!question->isVisible());
        // The main window takes the focus back, so the Return below goes where a person's next key
        // would.
        QVERIFY(activate(&w));
        XDisplay::key(QStringLiteral("Return"));
        QTest::qWait(200);
        // After 200 ms the recording and its one catalogue entry must still be there: the Return
        // deleted nothing.
        QVERIFY(QFileInfo::exists(recording));
        QCOMPARE(RecordingCatalogue::readEntries(appDir.filePath(QStringLiteral("Brevane.json"))).size(), 1);
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
