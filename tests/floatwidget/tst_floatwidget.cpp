/*
 * Tests the floating recorder window by driving it the way the main window and the user do.
 * `showFloat` creates and shows a window. `SignalLog` puts a spy on each signal the window
 * declares, so a check can see exactly which ones an action emitted. `PopupHandler` acts on the
 * right-click menu from a timer, because the menu runs inside the press that opens it. `init` and
 * `cleanup` reset the global `uiScale`, so the scaled tests leave every other test at 1.0. Several
 * tests assume the fixture's single 1400 x 1000 screen, an X server with no window manager, and
 * the `xdotool` and `xprop` programs.
 */
#include "FloatWidget.h"
#include "TestSupport.h"
#include "UiScale.h"

#include <QApplication>
#include <QBitmap>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMetaMethod>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>

namespace {

// `kPlayStyle` and `kResetStyle` name the same image but differ as text (a leading space, spacing,
// a missing semicolon). Comparing `styleSheet()` can therefore tell a button set to play by
// `setPlay(2)` from one reset by the stop button or `setStop`.
const QString kPlayStyle = QStringLiteral(" background-image: url(:/images/floatPlay.png);");
const QString kPauseStyle = QStringLiteral("background-image:url(:/images/floatPause.png);");
const QString kResetStyle = QStringLiteral("background-image:url(:/images/floatPlay.png)");

// A point on the visible shape above the form's widgets: the background itself.
const QPoint kBackgroundPoint(83, 6);

// Finds the named descendant of type T. If it is missing, it only warns and returns null, so
// callers that `QVERIFY` the result fail the test instead of dereferencing null.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("missing %s", name);
    return found;
}

// Where a click hits a start or stop button: on its image, right of and
// below the margins its style sheet gives it.
QPoint imagePoint(QPushButton *button)
{
    // The point is measured 8 pixels in from the bottom-right corner, so it clears the top and
    // left margins whatever the button's size. For a 30 x 30 button it is (22, 22).
    return QPoint(button->width() - 8, button->height() - 8);
}

// The caller owns the returned window. A window that never gets exposed only causes a warning, and
// the test goes on.
std::unique_ptr<FloatWidget> showFloat(const QPoint &pos)
{
    auto w = std::make_unique<FloatWidget>();
    w->move(pos);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("floating window not exposed");
    return w;
}

// Every signal of the window by name, in the order they fired.
class SignalLog
{
public:
    // Starting at `methodOffset` walks only the methods `FloatWidget` declares itself, so
    // inherited signals such as `destroyed` are not logged. Spies are keyed by signal name, and
    // `emplace` keeps the first spy when two overloads share a name.
    explicit SignalLog(FloatWidget *w)
    {
        const QMetaObject *meta = &FloatWidget::staticMetaObject;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            const QString name = QString::fromLatin1(method.name());
            spies.emplace(name, std::make_unique<QSignalSpy>(w, method));
        }
    }
    // Each name appears once per emission, grouped by name in the map's sorted order. The tests
    // compare lists of one name or none, where grouping cannot change the result.
    QStringList fired() const
    {
        QStringList names;
        for (const auto &spy : spies)
            for (int n = 0; n < spy.second->count(); ++n)
                names << spy.first;
        return names;
    }

private:
    // Each spy is owned through a `unique_ptr` because `QSignalSpy` is a `QObject` and cannot be
    // copied into the map.
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
};

// Runs `act` on the popup menu as soon as it is open. The menu runs its own
// event loop inside the right press, so this has to be armed beforehand.
class PopupHandler : public QObject
{
public:
    // Polls every 20 ms for the active popup. A press that opens the menu does not return until
    // the menu closes, so the timer has to be started before the press and fire from inside the
    // menu's event loop. Every `act` used here closes the menu (Escape, Return or a click), which
    // lets the press return.
    explicit PopupHandler(std::function<void(QMenu *)> onOpen) : act(std::move(onOpen))
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            // The timer stops before `act` runs because `act` may itself process events (`qWait`,
            // key clicks). Otherwise a later tick could find the same menu and run `act` a second
            // time.
            timer.stop();
            seen = true;
            this->act(menu);
        });
        timer.start(20);
    }
    // Stays false if no menu ever opened. Tests check it after the press to prove the menu
    // appeared.
    bool seen = false;

private:
    std::function<void(QMenu *)> act;
    // Owned by the handler, so polling ends when the handler goes out of scope even if no menu
    // opened.
    QTimer timer;
};

// A plain window that notes where it was pressed.
class PressRecorder : public QWidget
{
public:
    // Screen coordinates of each press, compared with `mapToGlobal` results.
    QList<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent *event) override { presses << event->globalPos(); }
};

// Waits up to 15 s. On a timeout or a nonzero exit it only warns with the tool's error output,
// then returns whatever standard output there is, so the caller's own check fails and shows that
// output.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(15000) || process.exitCode() != 0)
        qWarning() << program << args << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Turns a point into two separate arguments, x then y, as `xdotool mousemove` takes them.
QStringList pointArgs(const QPoint &p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}

// The visible shape of the window: the opaque part of its background image.
QRegion imageShape()
{
    // `QPixmap::mask()` marks the image's opaque pixels, and the region is made of those pixels.
    // It is at the image's own size, so a scaled window is compared against it after multiplying
    // by the size ratio.
    return QRegion(QPixmap(QStringLiteral(":/images/floatWidgetBackground.png")).mask());
}

// Sums the region's rectangles. They do not overlap, so the sum is the pixel count; rectangles of
// 10 x 5 and 3 x 4 give 62.
double area(const QRegion &region)
{
    double pixels = 0;
    for (const QRect &rect : region)
        pixels += double(rect.width()) * rect.height();
    return pixels;
}

// True when no pixel of the rect falls outside the shape. An empty rect counts as covered.
bool covered(const QRegion &shape, const QRect &rect)
{
    return (QRegion(rect) - shape).isEmpty();
}

} // namespace

class TestFloatWidget : public QObject
{
    Q_OBJECT

private slots:
    // Both reset `uiScale`; `cleanup` also runs after a failed test, so a scale set by
    // `wholeAtScale` or `silenceWarningReadable` never carries over.
    void init() { uiScale = 1.0f; }
    void cleanup() { uiScale = 1.0f; }

    void startButtonFollowsRecorder();
    void stopButtonResets_data();
    void stopButtonResets();
    void unknownStateChangesNothing_data();
    void unknownStateChangesNothing();

    void menuCommand_data();
    void menuCommand();

    void leftDragMoves_data();
    void leftDragMoves();
    void rightPressOpensMenuWithoutMoving();
    void pointerOnShapeAndOnTransparentCorner();

    void toolWindowOnTop();

    void placeBetweenShowings_data();
    void placeBetweenShowings();
    void firstPlaceNearMainWindow_data();
    void firstPlaceNearMainWindow();
    void firstPlaceOnlyBeforeFirstShowing();

    void wholeAtScale_data();
    void wholeAtScale();
    void silenceWarningReadable_data();
    void silenceWarningReadable();
};

// The main window answers each press: idle -> recording -> paused ->
// recording, and calls setPlay with the state it entered.
void TestFloatWidget::startButtonFollowsRecorder()
{
    auto w = showFloat(QPoint(200, 200));
    auto *btnStart = child<QPushButton>(w.get(), "btnStart");
    QVERIFY(btnStart);
    const QImage playLook = btnStart->grab().toImage();

    int state = 0;
    // Stands in for the main window. From 0 or 2 the state goes to 1, and from 1 it goes to 2, so
    // three clicks give 1, 2, 1, as listed in `steps`.
    connect(w.get(), &FloatWidget::signal_clickedStart, w.get(), [&] {
        state = state == 1 ? 2 : 1;
        w->setPlay(state);
    });

    QImage firstPauseLook;
    const struct
    {
        int state;
        QString style;
    } steps[] = {{1, kPauseStyle}, {2, kPlayStyle}, {1, kPauseStyle}};
    for (const auto &step : steps) {
        // A fresh log for each click, so `fired()` reports only that click's signals.
        SignalLog log(w.get());
        QTest::mouseClick(btnStart, Qt::LeftButton, {}, imagePoint(btnStart));
        QCOMPARE(log.fired(), QStringList{"signal_clickedStart"});
        QCOMPARE(state, step.state);
        QCOMPARE(btnStart->styleSheet(), step.style);
        const QImage look = btnStart->grab().toImage();
        // The play state must look exactly like the button before any click. Both pause states
        // must differ from it and match each other, using the first pause image as the reference.
        if (step.state == 2) {
            QCOMPARE(look, playLook);
        } else {
            QVERIFY(look != playLook);
            if (firstPauseLook.isNull())
                firstPauseLook = look;
            QCOMPARE(look, firstPauseLook);
        }
    }

    // Nobody answers (the start failed): the button shows play, not pause.
    w->disconnect(w.get());
    // The button showed pause after the last step. With the handler disconnected, no `setPlay`
    // follows the click, and the check expects the click alone to leave the button showing play.
    SignalLog log(w.get());
    QTest::mouseClick(btnStart, Qt::LeftButton, {}, imagePoint(btnStart));
    QCOMPARE(log.fired(), QStringList{"signal_clickedStart"});
    QCOMPARE(btnStart->grab().toImage(), playLook);
}

void TestFloatWidget::stopButtonResets_data()
{
    // `recordStat` is passed to `setPlay`, with 0, 1 and 2 for the idle, recording and paused
    // rows.
    QTest::addColumn<int>("recordStat");
    QTest::addColumn<QString>("time");
    QTest::newRow("idle") << 0 << "00:00:00";
    QTest::newRow("recording") << 1 << "00:01:05";
    QTest::newRow("paused") << 2 << "01:00:42";
}

void TestFloatWidget::stopButtonResets()
{
    QFETCH(int, recordStat);
    QFETCH(QString, time);
    auto w = showFloat(QPoint(200, 200));
    auto *btnStart = child<QPushButton>(w.get(), "btnStart");
    auto *btnEnd = child<QPushButton>(w.get(), "btnEnd");
    auto *labelTime = child<QLabel>(w.get(), "labelTime");
    QVERIFY(btnStart && btnEnd && labelTime);
    const QImage playLook = btnStart->grab().toImage();
    w->setPlay(recordStat);
    w->setTimeText(time);
    QCOMPARE(labelTime->text(), time);

    SignalLog log(w.get());
    // Whatever the state before, the stop click emits only `signal_clickedEnd` and resets the time
    // label and the start button by itself.
    QTest::mouseClick(btnEnd, Qt::LeftButton, {}, imagePoint(btnEnd));
    QCOMPARE(log.fired(), QStringList{"signal_clickedEnd"});
    QCOMPARE(labelTime->text(), QStringLiteral("00:00:00"));
    QCOMPARE(btnStart->styleSheet(), kResetStyle);
    QCOMPARE(btnStart->grab().toImage(), playLook);

    // The main window's own reset after every recording emits nothing.
    w->setPlay(1);
    w->setTimeText(QStringLiteral("00:00:09"));
    SignalLog quiet(w.get());
    w->setStop();
    QCOMPARE(quiet.fired(), QStringList());
    QCOMPARE(labelTime->text(), QStringLiteral("00:00:00"));
    QCOMPARE(btnStart->styleSheet(), kResetStyle);
}

void TestFloatWidget::unknownStateChangesNothing_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("value");
    // Each row sets a known state first, then passes a value the test expects `setPlay` to ignore.
    QTest::newRow("5 while recording") << 1 << 5;
    QTest::newRow("5 while paused") << 2 << 5;
    QTest::newRow("-1 while recording") << 1 << -1;
    QTest::newRow("3 while recording") << 1 << 3;
}

void TestFloatWidget::unknownStateChangesNothing()
{
    QFETCH(int, before);
    QFETCH(int, value);
    auto w = showFloat(QPoint(200, 200));
    auto *btnStart = child<QPushButton>(w.get(), "btnStart");
    QVERIFY(btnStart);
    w->setPlay(before);
    // Both the style text and the rendering are captured, so the ignored value must change
    // neither.
    const QString style = btnStart->styleSheet();
    const QImage look = btnStart->grab().toImage();
    w->setPlay(value);
    QCOMPARE(btnStart->styleSheet(), style);
    QCOMPARE(btnStart->grab().toImage(), look);
}

void TestFloatWidget::menuCommand_data()
{
    // `pick` indexes the menu's actions in order. `byKey` chooses keys over a mouse click.
    QTest::addColumn<int>("pick"); // -1: the menu is dismissed
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("显示主界面") << 0 << false << QStringList{"signal_showMainWindow"};
    QTest::newRow("打开文件夹") << 1 << false << QStringList{"signal_openDir"};
    QTest::newRow("联系客服") << 2 << false << QStringList{"signal_customer"};
    QTest::newRow("隐藏悬浮框") << 3 << false << QStringList{"signal_hideFloat"};
    QTest::newRow("定时录制") << 4 << false << QStringList{"signal_recordByTime"};
    QTest::newRow("定时录制 by keys") << 4 << true << QStringList{"signal_recordByTime"};
    QTest::newRow("dismissed by Escape") << -1 << true << QStringList();
    QTest::newRow("dismissed by a click outside") << -1 << false << QStringList();
}

void TestFloatWidget::menuCommand()
{
    QFETCH(int, pick);
    QFETCH(bool, byKey);
    QFETCH(QStringList, expected);
    auto w = showFloat(QPoint(300, 300));

    QStringList texts;
    QVariantList data;
    // Records every action's text and data before choosing one. With keys, the first Down selects
    // the first item, so `pick` + 1 presses land on item `pick`; for example, 4 gives five presses
    // and reaches "定时录制". With `pick` -1 there are no Downs, just Escape. With the mouse, -1
    // clicks at (-20, -20), outside the menu, which dismisses it.
    PopupHandler handler([&](QMenu *menu) {
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            texts << action->text();
            data << action->data();
        }
        if (byKey) {
            for (int n = 0; n <= pick; ++n)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, pick < 0 ? Qt::Key_Escape : Qt::Key_Return);
        } else {
            // The pointer moves onto the action before the click so the menu has the action under
            // the pointer when the button goes down.
            const QPoint at = pick < 0 ? QPoint(-20, -20) : menu->actionGeometry(actions.at(pick)).center();
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        }
    });
    SignalLog log(w.get());
    // The handler runs inside this right press, so by the time both calls return the menu has been
    // used and the texts are filled in.
    QTest::mousePress(w->windowHandle(), Qt::RightButton, {}, kBackgroundPoint);
    QTest::mouseRelease(w->windowHandle(), Qt::RightButton, {}, kBackgroundPoint);

    QVERIFY(handler.seen);
    // Waits in case the popup finishes closing only after more events.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(texts, (QStringList{"显示主界面", "打开文件夹", "联系客服", "隐藏悬浮框", "定时录制"}));
    // Each action's data is its position in the menu.
    QCOMPARE(data, (QVariantList{0, 1, 2, 3, 4}));
    QCOMPARE(log.fired(), expected);
}

void TestFloatWidget::leftDragMoves_data()
{
    QTest::addColumn<QString>("grip"); // where the drag starts
    QTest::addColumn<QPoint>("travel");
    QTest::newRow("background, right and down") << "background" << QPoint(180, 90);
    QTest::newRow("background, left and up") << "background" << QPoint(-150, -120);
    QTest::newRow("time label") << "labelTime" << QPoint(240, -60);
}

void TestFloatWidget::leftDragMoves()
{
    QFETCH(QString, grip);
    QFETCH(QPoint, travel);
    auto w = showFloat(QPoint(500, 400));
    QWindow *window = w->windowHandle();
    QPoint gripPoint = kBackgroundPoint;
    if (grip == QLatin1String("labelTime")) {
        auto *label = child<QLabel>(w.get(), "labelTime");
        QVERIFY(label);
        // The label's geometry is relative to its parent; using it as a window point treats the
        // label as a direct child of the window.
        gripPoint = label->geometry().center();
    }
    // The drag must start on the visible shape, where the window takes the press.
    QVERIFY(imageShape().contains(gripPoint));
    const QPoint start = w->pos();
    const QPoint pressed = start + gripPoint;

    // The drag goes in three steps. Each move's local position is the wanted screen point minus
    // the window's current position, because the window moves under the pointer. After step n the
    // window must sit at start + travel * n / 3; for travel (-150, -120), step 1 puts it 50 left
    // and 40 up.
    QTest::mousePress(window, Qt::LeftButton, {}, gripPoint);
    const int steps = 3;
    for (int n = 1; n <= steps; ++n) {
        const QPoint cursor = pressed + travel * n / steps;
        QTest::mouseMove(window, cursor - window->position());
        QTRY_COMPARE(window->position(), start + travel * n / steps);
    }
    // The release happens where the last move put the pointer, so it adds no further travel.
    QTest::mouseRelease(window, Qt::LeftButton, {}, pressed + travel - window->position());
    QCOMPARE(w->pos(), start + travel);

    // Moving the pointer after the release takes the window nowhere.
    QTest::mouseMove(window, gripPoint + QPoint(30, 30));
    QCOMPARE(w->pos(), start + travel);
}

void TestFloatWidget::rightPressOpensMenuWithoutMoving()
{
    auto w = showFloat(QPoint(500, 400));
    QWindow *window = w->windowHandle();
    const QPoint start = w->pos();
    // While the menu is open, the pointer is moved across the window before Escape closes the
    // menu. After that come a move and a release with the right button still down. Neither may
    // move the window, because a right press starts no drag.
    PopupHandler handler([&](QMenu *menu) {
        QTest::mouseMove(window, kBackgroundPoint + QPoint(50, 30));
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    // Blocks until the handler closes the menu, so `seen` is already set when it returns.
    QTest::mousePress(window, Qt::RightButton, {}, kBackgroundPoint);
    QVERIFY(handler.seen);
    QTest::mouseMove(window, kBackgroundPoint + QPoint(60, 40));
    QTest::mouseRelease(window, Qt::RightButton, {}, kBackgroundPoint + QPoint(60, 40));
    // Lets any pending move be processed before both the widget position and the native window
    // position are checked.
    QTest::qWait(50);
    QCOMPARE(w->pos(), start);
    QCOMPARE(window->position(), start);
}

// Real X pointer events (XTest through xdotool): the X server sends presses on
// the visible shape to the floating window and presses on its transparent
// corner to the window below.
void TestFloatWidget::pointerOnShapeAndOnTransparentCorner()
{
    // The lower window spans 300..799 by 300..599, so the floating window at (400, 380) lies over
    // it.
    PressRecorder below;
    below.setWindowTitle(QStringLiteral("below"));
    below.setGeometry(300, 300, 500, 300);
    below.show();
    QVERIFY(QTest::qWaitForWindowExposed(&below));

    auto w = showFloat(QPoint(400, 380));
    // Raised and given time so the floating window is stacked above the lower one before real
    // pointer events arrive.
    w->raise();
    QTest::qWait(100);
    const QPoint corner(1, 1);
    // The corner must lie outside the image's opaque shape, so it is transparent.
    QVERIFY(!imageShape().contains(corner));

    // A drag on the shape moves the floating window and never reaches below.
    const QPoint grip = w->mapToGlobal(kBackgroundPoint);
    const QPoint travel(60, 40);
    // Moves to the grip, presses button 1, moves by the travel and releases. `--sync` makes each
    // move wait until the pointer has actually arrived.
    run(QStringLiteral("xdotool"), QStringList{"mousemove", "--sync"} + pointArgs(grip) +
                                       QStringList{"mousedown", "1", "mousemove", "--sync"} +
                                       pointArgs(grip + travel) + QStringList{"mouseup", "1"});
    // The window must end at (460, 420), moved by exactly the pointer's travel.
    QTRY_COMPARE(w->pos(), QPoint(400, 380) + travel);

    // A click on the transparent corner lands below.
    const QPoint cornerOnScreen = w->mapToGlobal(corner);
    // After the drag, the corner (1, 1) maps to about (461, 421), still inside the lower window.
    QVERIFY(below.geometry().contains(cornerOnScreen));
    run(QStringLiteral("xdotool"),
        QStringList{"mousemove", "--sync"} + pointArgs(cornerOnScreen) + QStringList{"click", "1"});
    QTRY_VERIFY(!below.presses.isEmpty());
    // Exactly one press reached the lower window, at the corner's screen point, so the floating
    // window did not take it.
    QCOMPARE(below.presses, QList<QPoint>{cornerOnScreen});
}

void TestFloatWidget::toolWindowOnTop()
{
    auto w = showFloat(QPoint(200, 200));
    // The unscaled size, since `init` leaves `uiScale` at 1.0.
    QCOMPARE(w->windowFlags(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QVERIFY(w->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(w->size(), QSize(166, 74));

    // `xprop` addresses the window by its native window id in decimal.
    const QString id = QString::number(w->winId());
    const QString type = run(QStringLiteral("xprop"), {"-id", id, "_NET_WM_WINDOW_TYPE"});
    // The first type is the one a window manager goes by.
    QVERIFY2(
        type.section(QLatin1Char('='), 1).trimmed().startsWith(QLatin1String("_NET_WM_WINDOW_TYPE_UTILITY,")),
        qPrintable(type));
    // Without a window manager nobody answers Qt's requests; the state Qt
    // gives the window before mapping it stays as its property.
    const QString state = run(QStringLiteral("xprop"), {"-id", id, "_NET_WM_STATE"});
    QVERIFY2(state.contains(QLatin1String("_NET_WM_STATE_ABOVE")), qPrintable(state));
    // No decorations: the Motif hints ask for none.
    // Fields: flags, functions, decorations, ...; the decorations flag is set
    // and the decorations field is 0.
    const QString motif = run(QStringLiteral("xprop"), {"-id", id, "_MOTIF_WM_HINTS"});
    // The part after '=' is split at commas. Fields 0 and 2 are read as hexadecimal, as `xprop`
    // prints them.
    const QStringList fields = motif.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    QVERIFY2(fields.size() >= 3, qPrintable(motif));
    QVERIFY2(fields.at(0).trimmed().toUInt(nullptr, 16) & 0x2, qPrintable(motif));
    QVERIFY2(fields.at(2).trimmed().toUInt(nullptr, 16) == 0, qPrintable(motif));
}

void TestFloatWidget::placeBetweenShowings_data()
{
    // The expected positions follow from the 1400 x 1000 screen and the 166 x 74 window. At (1300,
    // 200) the centre x is 1383, still on screen, so nothing moves. At (1340, 300) the centre x
    // would be 1423, so x becomes 1400 − 166 = 1234. Below the bottom, y becomes 1000 − 74 = 926.
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("shownAt");
    // The fixture's screen is 1400 x 1000, the window 166 x 74.
    QTest::newRow("on the screen") << QPoint(500, 300) << QPoint(500, 300);
    QTest::newRow("hanging over the right edge, centre on screen") << QPoint(1300, 200) << QPoint(1300, 200);
    QTest::newRow("at the top-left corner") << QPoint(0, 0) << QPoint(0, 0);
    QTest::newRow("centre beyond the right edge") << QPoint(1340, 300) << QPoint(1234, 300);
    QTest::newRow("beyond the right edge (monitor unplugged)") << QPoint(1900, 300) << QPoint(1234, 300);
    QTest::newRow("below the bottom") << QPoint(300, 1200) << QPoint(300, 926);
    QTest::newRow("far up and left") << QPoint(-4000, -3000) << QPoint(0, 0);
}

void TestFloatWidget::placeBetweenShowings()
{
    QFETCH(QPoint, stored);
    QFETCH(QPoint, shownAt);
    // The expected positions only hold for this one screen and its available area.
    QCOMPARE(QGuiApplication::screens().size(), 1);
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1400, 1000));

    // Shown once, then hidden and moved before showing again. This checks that the position is
    // corrected on a later showing too, not only on the first.
    auto w = showFloat(QPoint(200, 200));
    w->hide();
    w->move(stored);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->pos(), shownAt);
    // `QTRY_COMPARE` is used for the native window, whose move may land after `show` returns.
    QTRY_COMPARE(w->windowHandle()->position(), shownAt);

    // Hidden and shown again, it stays there.
    w->hide();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->pos(), shownAt);
}

void TestFloatWidget::firstPlaceNearMainWindow_data()
{
    QTest::addColumn<QRect>("mainFrame");
    // (1218, 16) leaves 16 pixels to the right edge (1218 + 166 = 1384) and 16 to the top.
    QTest::addColumn<QPoint>("expected"); // null: anywhere clear of the main window
    QTest::newRow("main window in the middle") << QRect(450, 300, 500, 400) << QPoint(1218, 16);
    QTest::newRow("main window at the top-left") << QRect(0, 0, 600, 500) << QPoint(1218, 16);
    QTest::newRow("main window in the top-right corner") << QRect(900, 0, 500, 400) << QPoint();
    QTest::newRow("main window along the right side") << QRect(1000, 0, 400, 1000) << QPoint();
    QTest::newRow("main window across the top") << QRect(0, 0, 1400, 300) << QPoint();
    QTest::newRow("main window hanging off the top-right") << QRect(1100, -50, 500, 300) << QPoint();
}

void TestFloatWidget::firstPlaceNearMainWindow()
{
    QFETCH(QRect, mainFrame);
    QFETCH(QPoint, expected);
    // Wherever the window lands, it must stay inside the available area and clear of the main
    // window's frame. The failure message prints the frame's top-left corner.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    FloatWidget w;
    w.placeNear(mainFrame);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect frame = w.frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2").arg(frame.x()).arg(frame.y())));
    QVERIFY(!frame.intersects(mainFrame));
    if (!expected.isNull())
        QCOMPARE(frame.topLeft(), expected);
    // Near the top-right: in the right half or the top half of the screen.
    QVERIFY(frame.center().x() > area.center().x() || frame.center().y() < area.center().y());
}

// The second `placeNear` comes after the first showing and must leave the manual move to (100,
// 120) in place.
void TestFloatWidget::firstPlaceOnlyBeforeFirstShowing()
{
    const QRect mainFrame(450, 300, 500, 400);
    FloatWidget w;
    w.placeNear(mainFrame);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.hide();
    w.move(100, 120);
    w.placeNear(mainFrame);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.pos(), QPoint(100, 120));
}

void TestFloatWidget::wholeAtScale_data()
{
    QTest::addColumn<float>("scale");
    QTest::newRow("1.0") << 1.0f;
    QTest::newRow("1.25") << 1.25f;
    QTest::newRow("1.5") << 1.5f;
    QTest::newRow("2.0") << 2.0f;
}

void TestFloatWidget::wholeAtScale()
{
    QFETCH(float, scale);
    // Set before the window is created so its size and layout follow the scale. At 1.25 the window
    // is `qRound(207.5)` by `qRound(92.5)`, that is 208 x 93.
    uiScale = scale;
    auto w = showFloat(QPoint(200, 200));
    auto *labelTime = child<QLabel>(w.get(), "labelTime");
    auto *btnStart = child<QPushButton>(w.get(), "btnStart");
    auto *btnEnd = child<QPushButton>(w.get(), "btnEnd");
    QVERIFY(labelTime && btnStart && btnEnd);
    // Saved before the checks, to be looked at also when they fail.
    const QString tag = QString::number(double(scale), 'f', 2);
    const QString dir = TestSupport::shotsDir(QStringLiteral("floatwidget"));
    QVERIFY(!TestSupport::saveScreenshot(w.get(), dir, QStringLiteral("float-") + tag).isEmpty());
    w->setPlay(1);
    w->setTimeText(QStringLiteral("12:34:56"));
    QTest::qWait(30);
    QVERIFY(!TestSupport::saveScreenshot(w.get(), dir, QStringLiteral("float-recording-") + tag).isEmpty());
    w->setStop();

    // The window and its shape grow with the scale: the image's shape at
    // that size, give or take the rim where its edge is smoothed.
    QCOMPARE(w->size(), QSize(qRound(166 * scale), qRound(74 * scale)));
    const QRegion shape = w->mask();
    // The image's shape area is scaled by both size ratios. A 4% tolerance allows for the smoothed
    // rim along the outline.
    const double expectedArea = area(imageShape()) * w->width() / 166.0 * w->height() / 74.0;
    // About a pixel's rim of the shape's outline either way.
    QVERIFY2(qAbs(area(shape) - expectedArea) <= 0.04 * expectedArea,
             qPrintable(QStringLiteral("%1 against %2").arg(area(shape)).arg(expectedArea)));
    QVERIFY(!shape.contains(QPoint(0, 0)));
    QVERIFY(!shape.contains(QPoint(w->width() - 1, w->height() - 1)));
    // `QPoint` times `double` rounds each coordinate; at 1.5 the background point (83, 6) becomes
    // (125, 9).
    QVERIFY(shape.contains(kBackgroundPoint * double(scale)));

    // The label's text: all of "00:00:00" fits its contents and lies on the shape.
    QCOMPARE(labelTime->text(), QStringLiteral("00:00:00"));
    // The text is modelled as left-aligned at the contents' left edge, vertically centred, and as
    // wide as its advance. Moved into window coordinates by the label's position, it must lie
    // wholly on the mask.
    const QFontMetrics metrics(labelTime->font());
    const QRect contents = labelTime->contentsRect();
    const int textWidth = metrics.horizontalAdvance(labelTime->text());
    QVERIFY2(textWidth <= contents.width(),
             qPrintable(QStringLiteral("text %1 > room %2").arg(textWidth).arg(contents.width())));
    const QRect text(contents.left(), contents.center().y() - metrics.height() / 2, textWidth,
                     metrics.height());
    QVERIFY(covered(shape, text.translated(labelTime->pos())));

    // Both buttons lie wholly on the shape.
    QVERIFY2(covered(shape, btnStart->geometry()), "btnStart leaves the shape");
    QVERIFY2(covered(shape, btnEnd->geometry()), "btnEnd leaves the shape");
    // The start button must end left of where the stop button begins, so the two do not overlap.
    QVERIFY(btnStart->geometry().right() < btnEnd->geometry().left());

    // Waits 50 ms for the menu to paint, saves it at this scale, then closes it with Escape so the
    // press can return.
    PopupHandler handler([&](QMenu *menu) {
        QTest::qWait(50);
        TestSupport::saveScreenshot(menu, dir, QStringLiteral("float-menu-") + tag);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::mousePress(w->windowHandle(), Qt::RightButton, {}, kBackgroundPoint * double(scale));
    QTest::mouseRelease(w->windowHandle(), Qt::RightButton, {}, kBackgroundPoint * double(scale));
    QVERIFY(handler.seen);
}

// `QTEST_MAIN` creates a `QApplication`, which the shown widgets, menus and screenshots need.
QTEST_MAIN(TestFloatWidget)
#include "tst_floatwidget.moc"

void TestFloatWidget::silenceWarningReadable_data()
{
    // For each scale there are two rows. One source gets the plain warning; two sources get the
    // warning with the microphone suffix. Rows are named like "1.50 both sources".
    QTest::addColumn<float>("scale");
    QTest::addColumn<QList<int>>("sources");
    QTest::addColumn<QString>("warning");
    const QString warning = QStringLiteral("没有检测到声音，请检查声音来源");
    const QString microphone = warning + QStringLiteral("（麦克风）");
    for (float scale : {1.0f, 1.5f, 2.0f}) {
        const QString tag = QString::number(double(scale), 'f', 2);
        QTest::newRow(qPrintable(tag + QStringLiteral(" one source"))) << scale << QList<int>{1} << warning;
        QTest::newRow(qPrintable(tag + QStringLiteral(" both sources")))
            << scale << QList<int>{0, 1} << microphone;
    }
}

// The warning under the meter: whole where the shape has room for it, and
// always whole in its tool tip.
void TestFloatWidget::silenceWarningReadable()
{
    QFETCH(float, scale);
    QFETCH(QList<int>, sources);
    QFETCH(QString, warning);
    uiScale = scale;
    auto w = showFloat(QPoint(200, 200));
    // The levels, time and warning are set, then a short wait lets the layout settle before the
    // screenshot and the checks.
    w->showLevels(sources);
    w->setTimeText(QStringLiteral("00:12:34"));
    w->setSilenceWarning(warning);
    QTest::qWait(50);
    const QString tag =
        QString::number(double(scale), 'f', 2) + QLatin1Char('-') + QString::number(sources.size());
    TestSupport::saveScreenshot(w.get(), TestSupport::shotsDir(QStringLiteral("floatwidget")),
                                QStringLiteral("float-silence-") + tag);
    auto *label = child<QLabel>(w.get(), "labelSilence");
    QVERIFY(label->isVisible());
    // Too long for the shape at any scale: the warning's first clause shows
    // whole, never a word cut in half, and the whole text is the tool tip.
    const QString shown = label->text();
    // The text lies on the shape, below the time, the meters and the buttons.
    const QRect contents = label->contentsRect().translated(label->pos());
    // The shown text's extent, from the contents' top-left and as wide as its advance, must lie on
    // the mask and below the time label and both buttons.
    const QRect text(contents.topLeft(),
                     QSize(label->fontMetrics().horizontalAdvance(shown), contents.height()));
    QVERIFY2(covered(w->mask(), text), "the warning leaves the shape");
    for (const char *above : {"labelTime", "btnStart", "btnEnd"})
        QVERIFY(child<QWidget>(w.get(), above)->geometry().bottom() < label->geometry().top());
    // U+2026 is the ellipsis character; its absence means the text was cut at a clause, not elided
    // mid-word.
    QVERIFY2(!shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(shown.startsWith(QStringLiteral("没有检测到声音")), qPrintable(shown));
    QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
    QCOMPARE(label->toolTip(), warning);
    // With two sources, the silent one is named too where that fits.
    QVERIFY(shown == QStringLiteral("没有检测到声音") ||
            (sources.size() == 2 && shown == QStringLiteral("没有检测到声音（麦克风）")));

    // A warning that fits shows as it is, with no tool tip.
    w->setSilenceWarning(QStringLiteral("无声"));
    QCOMPARE(label->text(), QStringLiteral("无声"));
    QVERIFY(label->toolTip().isEmpty());
}
