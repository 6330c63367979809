/*
 * Exercises the program's frameless dialogs on a live X display: QBaseDialog's keys and close
 * slots, QToolTipWidget's dragging, buttons, wrapping and window title, and NoticeQueue's
 * one-at-a-time notices. Most tests show a widget, drive it with QTest mouse and key events on its
 * QWindow, and compare its position, visibility and result. The later tests press keys through
 * XDisplay, so they reach whatever window holds the X focus, and they check the focus, the
 * transient property and the list of visible windows. Some of their rows run under a WindowManager
 * held in a unique_ptr for the test's length. configure builds the shared close prompt, WorkWindow
 * supplies a focused parent window, and KeyWitness records which windows the key presses reached.
 */
#include "NoticeQueue.h"
#include "QBaseDialog.h"
#include "QToolTipWidget.h"
#include "WindowManager.h"
#include "XDisplay.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The close confirmation of the main window, as the program builds it.
void configure(QToolTipWidget &tip, bool firstVisible = true)
{
    // firstVisible only decides whether the first button shows; hiddenFirstButton passes false,
    // and every other test keeps the default.
    tip.setTipText1(QStringLiteral("您是否要关闭软件？"));
    tip.setTipText2(QStringLiteral("定时录音任务正在运行，关闭软件将导致任务被清空"), Qt::AlignLeft);
    tip.setBtnOpera1(QStringLiteral("继续录制"), firstVisible);
    tip.setBtnOpera2(QStringLiteral("仍然关闭"), true);
}

// Returns whether the window was exposed within QTest's default timeout; callers wrap it in
// QVERIFY.
bool showAt(QWidget &w, const QPoint &pos)
{
    w.move(pos);
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

// QTest mouse calls on a QWindow take window coordinates, so points local to a child are mapped to
// its top-level widget.
QPoint inWindow(QWidget *w, const QPoint &local)
{
    return w->mapTo(w->window(), local);
}

// Records what the dialog looked like at the moment a signal arrived.
struct SignalProbe
{
    int count = 0;
    bool visibleAtSignal = false;
    // Starts at -2 so a probe that never fired differs from the -1 that the tests set before
    // acting.
    int resultAtSignal = -2;
};

// Counts Esc instead of closing; derivedDialogOverridesEscape expects the dialog to stay open, so
// QBaseDialog's Esc handling has to go through this override.
class EscapeKeeper : public QBaseDialog
{
public:
    int escapes = 0;
    void onEscape() override { ++escapes; }
};

// A window the user works in, whose line edit holds the keyboard: every key
// that reaches it shows in the editor or as a Return pressed there.
struct WorkWindow
{
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    int returns = 0;

    WorkWindow()
    {
        window.setWindowTitle(QStringLiteral("work"));
        window.resize(500, 360);
        window.move(200, 150);
        edit->setGeometry(20, 20, 300, 30);
        // Every Return that reaches the editor is counted; the prompt tests require it to stay at
        // 0.
        QObject::connect(edit, &QLineEdit::returnPressed, [this] { ++returns; });
    }

    // Shown, active and with the keyboard in the editor, as a person leaves it.
    bool showActive()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // xdotool activates the window at X level and --sync waits for that; Qt's own activation
        // and focus follow, and qWaitFor polls for both for up to 10 s.
        XDisplay::xdotool({"windowactivate", "--sync", QString::number(window.winId())});
        window.activateWindow();
        edit->setFocus();
        return QTest::qWaitFor([this] { return window.isActiveWindow() && edit->hasFocus(); }, 10000);
    }
};

// The windows the key presses of a test reached.
class KeyWitness : public QObject
{
public:
    // An application-wide filter sees events for every object; only key presses on widgets are
    // kept, recorded as their top-level window.
    KeyWitness() { qApp->installEventFilter(this); }
    ~KeyWitness() override { qApp->removeEventFilter(this); }
    QList<QWidget *> windows;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            windows << static_cast<QWidget *>(watched)->window();
        // Returns false, so each key still reaches its receiver after being recorded.
        return false;
    }
};

// The X window that has the keyboard is the widget's own.
bool hasXFocus(QWidget *window)
{
    // XDisplay::focused() is compared as a decimal string with the window id, polling for up to 10
    // s.
    const QString id = QString::number(window->winId());
    return QTest::qWaitFor([&] { return XDisplay::focused() == id; }, 10000);
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initDialogMakesAFramelessShadowedToolWindow();
    void drag_data();
    void drag();
    void moveWithoutButtonDoesNotDrag();
    void keys_data();
    void keys();
    void derivedDialogOverridesEscape();
    void onCloseLeavesItsDebugLine();

    void messageActions_data();
    void messageActions();
    void hiddenFirstButton();
    void longMessageWraps();
    void windowIsNamedByItsHeading();

    // Last: these start a window manager for some rows.
    void promptTakesTheKeyboard_data();
    void promptTakesTheKeyboard();
    void promptClosesWithItsWindow_data();
    void promptClosesWithItsWindow();
    void noticesShowOneAfterAnother_data();
    void noticesShowOneAfterAnother();
    void noticesWaitingGoWithTheirWindow();
    void noticeStaysOverItsMovingWindow_data();
    void noticeStaysOverItsMovingWindow();
};

void TestDialogs::initDialogMakesAFramelessShadowedToolWindow()
{
    QToolTipWidget tip;
    QVERIFY(tip.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(tip.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The mask compares only the window type, leaving out hints such as FramelessWindowHint
    // checked above.
    QCOMPARE(tip.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QCOMPARE(tip.property("dialog"), QVariant(true));
    QVERIFY(tip.graphicsEffect() != nullptr);
    QVERIFY(!tip.styleSheet().isEmpty());
    QVERIFY(tip.isHidden());
}

// An empty target means grabbing the tip itself at its edge; only rows with the left button expect
// the window to move.
void TestDialogs::drag_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left on the title") << "labelTitle" << int(Qt::LeftButton) << true;
    QTest::newRow("left on the message") << "labelTipText2" << int(Qt::LeftButton) << true;
    QTest::newRow("left on the window's edge") << "" << int(Qt::LeftButton) << true;
    QTest::newRow("right on the title") << "labelTitle" << int(Qt::RightButton) << false;
    QTest::newRow("middle on the message") << "labelTipText2" << int(Qt::MiddleButton) << false;
}

void TestDialogs::drag()
{
    QFETCH(QString, target);
    QFETCH(int, buttonValue);
    const auto button = Qt::MouseButton(buttonValue);
    QFETCH(bool, moves);

    QToolTipWidget tip;
    configure(tip);
    QVERIFY(showAt(tip, QPoint(300, 250)));
    QWindow *window = tip.windowHandle();
    const QPoint start = tip.pos();

    // An empty target selects the tip itself; otherwise a child is looked up by object name.
    QWidget *under = target.isEmpty() ? static_cast<QWidget *>(&tip) : tip.findChild<QWidget *>(target);
    QVERIFY(under);
    // The window's own edge: the shadow's margin, or the thin border that
    // stands for it where no compositing manager runs.
    const QPoint grab = target.isEmpty() ? QPoint(0, 100) : inWindow(under, QPoint(5, 5));
    // Confirms the grab point hits the intended widget: at the edge no child may cover (0, 100).
    QCOMPARE(tip.childAt(grab), target.isEmpty() ? nullptr : under);

    // The drag goes in two steps, so the window must follow each move, not only the final one.
    const QPoint travel(60, 45);
    QTest::mousePress(window, button, Qt::NoModifier, grab);
    QTest::mouseMove(window, grab + QPoint(20, 15));
    if (moves)
        QTRY_COMPARE(window->position(), start + QPoint(20, 15));
    // Window-local positions shift with the window. After the first step the window sits at
    // start+(20,15), so local grab+travel-(20,15) is global start+grab+travel: the cursor has
    // travelled (60,45) from where it grabbed, e.g. from a window at (300,250) to (360,295).
    QTest::mouseMove(window, grab + travel - QPoint(20, 15));
    if (moves)
        QTRY_COMPARE(window->position(), start + travel);
    // Local grab is now global start+travel+grab, which is where the cursor already is.
    QTest::mouseRelease(window, button, Qt::NoModifier, grab);

    if (moves) {
        // The point that was grabbed is still under the cursor.
        QCOMPARE(tip.pos(), start + travel);
        QCOMPARE(tip.mapToGlobal(grab), start + travel + grab);
    } else {
        // Rows that must not move wait 50 ms so that a late move would still show.
        QTest::qWait(50);
        QCOMPARE(tip.pos(), start);
        QCOMPARE(window->position(), start);
    }
    QVERIFY(tip.isVisible());

    // A move after the release does not drag any more.
    const QPoint settled = tip.pos();
    QTest::mouseMove(window, grab + QPoint(30, 30));
    QTest::qWait(50);
    QCOMPARE(tip.pos(), settled);
}

// The release can be lost (it went to another window): a move without any
// button held must not drag, even though the press set the drag flag. Such
// moves reach the dialog only while it tracks the mouse.
void TestDialogs::moveWithoutButtonDoesNotDrag()
{
    QToolTipWidget tip;
    configure(tip);
    // Without mouse tracking a move with no button held would not reach the dialog at all.
    tip.setMouseTracking(true);
    QVERIFY(showAt(tip, QPoint(300, 250)));
    QWindow *window = tip.windowHandle();
    const QPoint start = tip.pos();
    auto *title = tip.findChild<QWidget *>(QStringLiteral("labelTitle"));
    QVERIFY(title);
    const QPoint grab = inWindow(title, QPoint(5, 5));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grab);

    const QPoint local = grab + QPoint(40, 30);
    // Built by hand with NoButton both as the button and as the held buttons, which QTest's
    // mouseMove would not send while its press is held; sendEvent delivers it at once to the tip.
    QMouseEvent move(QEvent::MouseMove, local, tip.mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&tip, &move);
    QTest::qWait(50);
    QCOMPARE(tip.pos(), start);
    QCOMPARE(window->position(), start);
    // Ends the press begun above.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grab);
}

void TestDialogs::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("result");
    QTest::newRow("Esc rejects") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << int(QDialog::Rejected);
    QTest::newRow("Return accepts") << int(Qt::Key_Return) << Qt::KeyboardModifiers()
                                    << int(QDialog::Accepted);
    // Keypad Enter arrives with KeypadModifier set, so the row sends it that way.
    QTest::newRow("keypad Enter accepts")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << int(QDialog::Accepted);
}

// A plain frameless dialog whose focus sits in a line edit: the key passes
// through the editor to the dialog.
void TestDialogs::keys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, result);

    QBaseDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QLineEdit;
    layout->addWidget(new QLabel(QStringLiteral("名称")));
    layout->addWidget(edit);
    dialog.initDialog(QStringLiteral(":/tooltip.css"));
    dialog.resize(240, 120);
    QVERIFY(showAt(dialog, QPoint(200, 200)));
    dialog.activateWindow();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // QDialog's result starts at 0, which equals Rejected; setting -1 makes the Esc row prove the
    // key set the result.
    dialog.setResult(-1);

    int finished = 0;
    // finished must come exactly once per key.
    connect(&dialog, &QDialog::finished, this, [&finished] { ++finished; });
    QTest::keyClick(dialog.windowHandle(), Qt::Key(key), modifiers);

    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    QCOMPARE(finished, 1);
}

void TestDialogs::derivedDialogOverridesEscape()
{
    EscapeKeeper dialog;
    dialog.initDialog(QStringLiteral(":/tooltip.css"));
    dialog.resize(200, 100);
    QVERIFY(showAt(dialog, QPoint(200, 200)));
    dialog.activateWindow();
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
    // The override runs synchronously within keyClick; the 20 ms wait then gives any deferred
    // close a chance to hide the dialog.
    QCOMPARE(dialog.escapes, 1);
    QTest::qWait(20);
    QVERIFY(dialog.isVisible());
}

void TestDialogs::onCloseLeavesItsDebugLine()
{
    QBaseDialog dialog;
    dialog.initDialog(QStringLiteral(":/tooltip.css"));
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    dialog.setResult(-1);
    // ignoreMessage both silences the line and fails the test if onClose does not print it.
    QTest::ignoreMessage(QtDebugMsg, "on close:");
    dialog.onClose();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    QVERIFY(showAt(dialog, QPoint(100, 100)));
    dialog.onOK();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestDialogs::messageActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("opera1");
    QTest::addColumn<int>("opera2");
    QTest::addColumn<int>("result");
    // closeLine marks the rows expected to print "on close:": the second button and the close
    // button.
    QTest::addColumn<bool>("closeLine");
    QTest::newRow("first button") << "btnOpera1" << 1 << 0 << int(QDialog::Accepted) << false;
    QTest::newRow("second button") << "btnOpera2" << 0 << 1 << int(QDialog::Rejected) << true;
    QTest::newRow("close button") << "btnClose" << 0 << 0 << int(QDialog::Rejected) << true;
    QTest::newRow("Esc") << "Esc" << 0 << 0 << int(QDialog::Rejected) << false;
    QTest::newRow("Enter") << "Enter" << 0 << 0 << int(QDialog::Accepted) << false;
}

void TestDialogs::messageActions()
{
    QFETCH(QString, action);
    QFETCH(int, opera1);
    QFETCH(int, opera2);
    QFETCH(int, result);
    QFETCH(bool, closeLine);

    QToolTipWidget tip;
    configure(tip);
    SignalProbe first, second;
    // Each call returns a slot capturing its probe by reference, which records the tip's
    // visibility and result at the moment the signal arrives.
    auto probe = [&tip](SignalProbe &p) {
        return [&tip, &p] {
            ++p.count;
            p.visibleAtSignal = tip.isVisible();
            p.resultAtSignal = tip.result();
        };
    };
    connect(&tip, &QToolTipWidget::signal_opera1, this, probe(first));
    connect(&tip, &QToolTipWidget::signal_opera2, this, probe(second));
    QVERIFY(showAt(tip, QPoint(400, 300)));
    tip.activateWindow();
    QTRY_VERIFY(tip.isActiveWindow());
    // -1 lets the probes tell that the signal came before any result was set.
    tip.setResult(-1);

    if (closeLine)
        QTest::ignoreMessage(QtDebugMsg, "on close:");
    QWindow *window = tip.windowHandle();
    if (action == QLatin1String("Esc")) {
        QTest::keyClick(window, Qt::Key_Escape);
    } else if (action == QLatin1String("Enter")) {
        // Whatever button holds the focus, Enter confirms the dialog itself.
        QTest::keyClick(window, Qt::Key_Return);
    } else {
        auto *button = tip.findChild<QPushButton *>(action);
        QVERIFY(button && button->isVisible());
        // Clicks at the button's centre, mapped into the tip's window coordinates.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, inWindow(button, button->rect().center()));
    }

    QTRY_VERIFY(!tip.isVisible());
    QCOMPARE(tip.result(), result);
    QCOMPARE(first.count, opera1);
    QCOMPARE(second.count, opera2);
    // The signal comes while the dialog is still open and undecided.
    for (const SignalProbe *p : {&first, &second}) {
        if (p->count) {
            QVERIFY(p->visibleAtSignal);
            QCOMPARE(p->resultAtSignal, -1);
        }
    }
}

void TestDialogs::hiddenFirstButton()
{
    QToolTipWidget tip;
    configure(tip, false);
    int first = 0;
    connect(&tip, &QToolTipWidget::signal_opera1, this, [&first] { ++first; });
    QVERIFY(showAt(tip, QPoint(400, 300)));

    auto *button1 = tip.findChild<QPushButton *>(QStringLiteral("btnOpera1"));
    auto *button2 = tip.findChild<QPushButton *>(QStringLiteral("btnOpera2"));
    auto *content = tip.findChild<QFrame *>(QStringLiteral("frameContent"));
    QVERIFY(button1 && button2 && content);
    QVERIFY(!button1->isVisible());
    QVERIFY(button2->isVisible());
    QCOMPARE(button1->text(), QStringLiteral("继续录制"));
    QVERIFY(content->rect().contains(
        button2->geometry().translated(button2->parentWidget()->mapTo(content, QPoint()))));

    // A click on the row's left side hits no hidden button.
    const QPoint left = inWindow(content, QPoint(40, button2->mapTo(content, QPoint(0, 19)).y()));
    QTest::mouseClick(tip.windowHandle(), Qt::LeftButton, Qt::NoModifier, left);
    QTest::qWait(20);
    QCOMPARE(first, 0);
    QVERIFY(!button1->isVisible());
    QVERIFY(tip.isVisible());
}

void TestDialogs::longMessageWraps()
{
    QToolTipWidget tip;
    configure(tip);
    tip.setTipText2(QStringLiteral("定时录音任务正在运行，关闭软件将导致任务被清空。") +
                        QStringLiteral("已经安排的开始和结束时间都会丢失，需要重新创建。"),
                    Qt::AlignLeft);
    QVERIFY(showAt(tip, QPoint(400, 300)));
    auto *text1 = tip.findChild<QLabel *>(QStringLiteral("labelTipText1"));
    auto *text2 = tip.findChild<QLabel *>(QStringLiteral("labelTipText2"));
    auto *content = tip.findChild<QFrame *>(QStringLiteral("frameContent"));
    QVERIFY(text1 && text2 && content);
    QVERIFY(text1->height() <= 24);
    QVERIFY(!text1->wordWrap());
    QVERIFY(text2->height() >= 2 * text2->fontMetrics().height());
    QVERIFY(text2->geometry().right() <= content->width() - 30);
    QCOMPARE(text2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

void TestDialogs::windowIsNamedByItsHeading()
{
    QToolTipWidget tip;
    QCOMPARE(tip.windowTitle(), QStringLiteral("提示"));
    configure(tip);
    QCOMPARE(tip.windowTitle(), QStringLiteral("您是否要关闭软件？"));
    QVERIFY(showAt(tip, QPoint(300, 250)));
    // As the window system and its task lists see it.
    QCOMPARE(XDisplay::name(QString::number(tip.winId())), QStringLiteral("您是否要关闭软件？"));
    tip.setTipText1(QString());
    QCOMPARE(tip.windowTitle(), QStringLiteral("提示"));
}

void TestDialogs::promptTakesTheKeyboard_data()
{
    QTest::addColumn<bool>("manager");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("opera2");
    for (const bool manager : {false, true}) {
        const char *where = manager ? "openbox" : "no window manager";
        // Return presses the chosen button, whose action closes the dialog.
        QTest::addRow("%s, Return", where) << manager << "Return" << int(QDialog::Rejected) << 1;
        QTest::addRow("%s, Escape", where) << manager << "Escape" << int(QDialog::Rejected) << 0;
    }
}

// A prompt over the window the user types in: it is that window's transient,
// and it takes the keyboard as it opens, so that a real Return or Esc (sent
// to whatever has the focus, as a person's key is) answers it and never
// reaches the window below.
void TestDialogs::promptTakesTheKeyboard()
{
    QFETCH(bool, manager);
    QFETCH(QString, key);
    QFETCH(int, result);
    QFETCH(int, opera2);

    // Stays null for rows without a window manager.
    std::unique_ptr<WindowManager> openbox;
    if (manager) {
        openbox = std::make_unique<WindowManager>();
        QVERIFY(openbox->isRunning());
    }
    WorkWindow below;
    QVERIFY(below.showActive());

    // Parented to the work window, so it is that window's transient and deleted with it.
    auto *tip = new QToolTipWidget(&below.window);
    configure(*tip);
    tip->setEnterButton(2);
    int confirmed = 0;
    connect(tip, &QToolTipWidget::signal_opera2, this, [&confirmed] { ++confirmed; });
    tip->show();
    QVERIFY(QTest::qWaitForWindowExposed(tip));
    QTRY_VERIFY(tip->isActiveWindow());
    QVERIFY(hasXFocus(tip));
    // WM_TRANSIENT_FOR has to hold the work window's decimal id.
    QCOMPARE(XDisplay::windowProperty(QString::number(tip->winId()), QStringLiteral("WM_TRANSIENT_FOR")),
             QString::number(below.window.winId()));
    tip->setResult(-1);

    // Installed after the prompt opened, so only the test's key is recorded.
    KeyWitness witness;
    // Sent through X to whatever holds the focus, not to a chosen QWindow.
    XDisplay::key(key);
    QTRY_VERIFY(!tip->isVisible());
    QCOMPARE(tip->result(), result);
    QCOMPARE(confirmed, opera2);
    QVERIFY(!witness.windows.isEmpty());
    for (QWidget *reached : qAsConst(witness.windows))
        QCOMPARE(reached, static_cast<QWidget *>(tip));
    // Nothing of the key reached the work window: no Return and no typed text.
    QCOMPARE(below.returns, 0);
    QVERIFY(below.edit->text().isEmpty());
}

void TestDialogs::promptClosesWithItsWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("stays");
    QTest::newRow("window closed") << "close" << false << false;
    QTest::newRow("window hidden") << "hide" << false << false;
    // Minimised, the window is still there: so is its question.
    QTest::newRow("window minimised under openbox") << "minimise" << true << true;
}

void TestDialogs::promptClosesWithItsWindow()
{
    QFETCH(QString, how);
    QFETCH(bool, manager);
    QFETCH(bool, stays);
    std::unique_ptr<WindowManager> openbox;
    if (manager) {
        openbox = std::make_unique<WindowManager>();
        QVERIFY(openbox->isRunning());
    }
    WorkWindow below;
    QVERIFY(below.showActive());
    auto *tip = new QToolTipWidget(&below.window);
    configure(*tip);
    int answered = 0;
    connect(tip, &QToolTipWidget::signal_opera1, this, [&answered] { ++answered; });
    connect(tip, &QToolTipWidget::signal_opera2, this, [&answered] { ++answered; });
    int finished = 0;
    connect(tip, &QDialog::finished, this, [&finished] { ++finished; });
    tip->show();
    QVERIFY(QTest::qWaitForWindowExposed(tip));
    tip->setResult(-1);

    if (how == QLatin1String("close")) {
        below.window.close();
    } else if (how == QLatin1String("hide")) {
        below.window.hide();
    } else {
        // Waits until X no longer lists the window as visible, then restores it and waits for it
        // to show again.
        below.window.showMinimized();
        QTRY_VERIFY(below.window.isMinimized());
        QTRY_VERIFY(!XDisplay::visibleWindowsOf(QCoreApplication::applicationPid())
                         .contains(QString::number(below.window.winId())));
        below.window.showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(&below.window));
    }
    if (stays) {
        // The kept prompt gets 100 ms to close wrongly before it is checked.
        QTest::qWait(100);
        QVERIFY(tip->isVisible());
        QCOMPARE(finished, 0);
        return;
    }
    QTRY_VERIFY(!tip->isVisible());
    QCOMPARE(tip->result(), int(QDialog::Rejected));
    QCOMPARE(finished, 1);
    QCOMPARE(answered, 0);
    // Nothing of it is left on the screen.
    QVERIFY(XDisplay::visibleWindowsOf(QCoreApplication::applicationPid()).isEmpty());
}

void TestDialogs::noticesShowOneAfterAnother_data()
{
    QTest::addColumn<bool>("manager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("openbox") << true;
}

// Three notices raised at once are read one after the other, each answered by
// a real Return, each with the keyboard as it opens.
void TestDialogs::noticesShowOneAfterAnother()
{
    QFETCH(bool, manager);
    std::unique_ptr<WindowManager> openbox;
    if (manager) {
        openbox = std::make_unique<WindowManager>();
        QVERIFY(openbox->isRunning());
    }
    WorkWindow below;
    QVERIFY(below.showActive());
    NoticeQueue notices(&below.window);
    const QStringList titles = {QStringLiteral("保存文件夹不存在"), QStringLiteral("录音列表无法读取"),
                                QStringLiteral("中断的录音")};
    for (const QString &title : titles)
        notices.post(title, title + QStringLiteral("：详细说明"));
    // One already waiting or open is not queued twice.
    notices.post(titles.at(0), titles.at(0) + QStringLiteral("：详细说明"));
    notices.post(titles.at(2), titles.at(2) + QStringLiteral("：详细说明"));
    // The first notice opens at once, so only the other two wait; the repeats of the open first
    // and the waiting third add nothing.
    QCOMPARE(notices.waiting(), 2);

    QStringList read;
    connect(&notices, &NoticeQueue::noticeClosed, this, [&read](const QString &title) { read << title; });
    for (const QString &title : titles) {
        QToolTipWidget *notice = nullptr;
        // The assignment inside QTRY polls until the next notice has opened.
        QTRY_VERIFY((notice = notices.current()) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(notice));
        QCOMPARE(notice->objectName(), QStringLiteral("notice"));
        QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("labelTipText1"))->text(), title);
        QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("labelTipText2"))->text(),
                 title + QStringLiteral("：详细说明"));
        // Only this one is on the screen, under its heading.
        const QStringList shown = XDisplay::visibleWindowsOf(QCoreApplication::applicationPid());
        // Two windows: the work window and this notice.
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.contains(QString::number(notice->winId())));
        QCOMPARE(XDisplay::name(QString::number(notice->winId())), title);
        QVERIFY(hasXFocus(notice));
        // The notice may be deleted once answered; a null pointer or a hidden notice both count as
        // closed.
        QPointer<QToolTipWidget> gone(notice);
        XDisplay::key(QStringLiteral("Return"));
        QTRY_VERIFY(!gone || !gone->isVisible());
    }
    // noticeClosed gives the titles in the order the notices were read.
    QTRY_COMPARE(read, titles);
    QTest::qWait(100);
    QVERIFY(!notices.current());
    QCOMPARE(below.returns, 0);
}

void TestDialogs::noticesWaitingGoWithTheirWindow()
{
    WorkWindow below;
    QVERIFY(below.showActive());
    NoticeQueue notices(&below.window);
    notices.post(QStringLiteral("一"), QStringLiteral("第一条"));
    notices.post(QStringLiteral("二"), QStringLiteral("第二条"));
    QVERIFY(notices.current());
    QVERIFY(QTest::qWaitForWindowExposed(notices.current()));
    // Hiding the work window closes the open notice and drops the waiting one, and none opens
    // afterwards.
    below.window.hide();
    QTRY_VERIFY(!notices.current());
    QCOMPARE(notices.waiting(), 0);
    QTest::qWait(100);
    QVERIFY(!notices.current());
    QVERIFY(XDisplay::visibleWindowsOf(QCoreApplication::applicationPid()).isEmpty());
}

void TestDialogs::noticeStaysOverItsMovingWindow_data()
{
    QTest::addColumn<bool>("manager");
    QTest::newRow("no window manager") << false;
    QTest::newRow("openbox") << true;
}

// A notice raised as its window first shows (a finding at start) opens over
// the window's middle even when the desktop places the window afterwards,
// and keeps its place over the window when the window is moved.
void TestDialogs::noticeStaysOverItsMovingWindow()
{
    QFETCH(bool, manager);
    std::unique_ptr<WindowManager> openbox;
    if (manager) {
        openbox = std::make_unique<WindowManager>();
        QVERIFY(openbox->isRunning());
    }
    // Frameless, as every window of the program.
    WorkWindow below;
    below.window.setWindowFlag(Qt::FramelessWindowHint);
    below.window.show();
    // Posted before the window is exposed, so the notice opens while the desktop may still be
    // placing the window.
    NoticeQueue notices(&below.window);
    notices.post(QStringLiteral("保存文件夹不存在"), QStringLiteral("详细说明"));
    QToolTipWidget *notice = notices.current();
    QVERIFY(notice);
    QVERIFY(QTest::qWaitForWindowExposed(&below.window));
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    // Centred within a Manhattan distance of 4 px: an offset of (3,1) passes, (3,2) does not.
    const auto centred = [&] {
        const QPoint offset = notice->frameGeometry().center() - below.window.frameGeometry().center();
        return offset.manhattanLength() <= 4;
    };
    // Describes both frames for the failure message.
    const auto where = [&] {
        const QRect n = notice->frameGeometry();
        const QRect w = below.window.frameGeometry();
        return QStringLiteral("notice at %1,%2 %3x%4 over window at %5,%6 %7x%8")
            .arg(n.x())
            .arg(n.y())
            .arg(n.width())
            .arg(n.height())
            .arg(w.x())
            .arg(w.y())
            .arg(w.width())
            .arg(w.height());
    };
    QTRY_VERIFY2(centred(), qPrintable(where()));
    // Moving the window by (120,70) must bring the notice along to its middle again.
    below.window.move(below.window.pos() + QPoint(120, 70));
    QTRY_VERIFY2(centred(), qPrintable(where()));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
