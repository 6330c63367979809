// The drag helper of the frameless windows on a plain window of its own:
// which presses grip the window, under real pointer events, and what a move
// does after a press whose release never arrived.
#include "WindowDragger.h"
#include "XDisplay.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

namespace {

// A frameless window with a label (passes presses on) and a button (keeps them).
struct Window
{
    QWidget widget;
    QLabel *label;
    QPushButton *button;
    int clicks = 0;

    explicit Window(WindowDragger::Options options)
    {
        widget.setWindowFlags(Qt::FramelessWindowHint);
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(30, 30, 30, 30);
        label = new QLabel(QStringLiteral("标题"));
        label->setMinimumSize(120, 40);
        button = new QPushButton(QStringLiteral("按钮"));
        button->setMinimumSize(120, 40);
        layout->addWidget(label);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        new WindowDragger(&widget, options);
    }
};

QStringList pointArgs(const QPoint &p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}

} // namespace

class TestWindowDragger : public QObject
{
    Q_OBJECT

private slots:
    void realDrag_data();
    void realDrag();
    void moveAfterALostRelease_data();
    void moveAfterALostRelease();
};

void TestWindowDragger::realDrag_data()
{
    QTest::addColumn<QString>("grip");
    QTest::addColumn<int>("button"); // X button number
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("moves");
    for (const int options : {int(WindowDragger::NoOption), int(WindowDragger::WhileButtonHeld)}) {
        const char *kind = options ? "while held" : "plain";
        QTest::addRow("%s: left on the bare window", kind) << "window" << 1 << options << true;
        QTest::addRow("%s: left on a label", kind) << "label" << 1 << options << true;
        QTest::addRow("%s: left on a button", kind) << "button" << 1 << options << false;
        QTest::addRow("%s: right on the bare window", kind) << "window" << 3 << options << false;
        QTest::addRow("%s: middle on a label", kind) << "label" << 2 << options << false;
    }
}

void TestWindowDragger::realDrag()
{
    QFETCH(QString, grip);
    QFETCH(int, button);
    QFETCH(int, options);
    QFETCH(bool, moves);

    Window w{WindowDragger::Options(options)};
    w.widget.move(300, 250);
    w.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
    const QPoint start = w.widget.pos();
    QPoint pressed = w.widget.mapToGlobal(QPoint(10, 10));
    if (grip == QLatin1String("label"))
        pressed = w.label->mapToGlobal(QPoint(10, 10));
    else if (grip == QLatin1String("button"))
        pressed = w.button->mapToGlobal(w.button->rect().center());
    const QPoint travel(80, -50);
    const QString b = QString::number(button);

    XDisplay::xdotool(QStringList{"mousemove", "--sync"} + pointArgs(pressed) + QStringList{"mousedown", b} +
                      QStringList{"mousemove", "--sync"} + pointArgs(pressed + travel / 2) +
                      QStringList{"mousemove", "--sync"} + pointArgs(pressed + travel) +
                      QStringList{"mouseup", b});
    if (moves) {
        QTRY_COMPARE(w.widget.pos(), start + travel);
    } else {
        // The release has come through when the pointer's next stop has.
        XDisplay::xdotool(QStringList{"mousemove", "--sync"} + pointArgs(pressed));
        QTest::qWait(50);
        QCOMPARE(w.widget.pos(), start);
    }
    QCOMPARE(w.clicks, 0);
    // Moves after the release leave the window where it is.
    const QPoint settled = w.widget.pos();
    XDisplay::xdotool(QStringList{"mousemove", "--sync"} + pointArgs(pressed + travel + QPoint(30, 30)));
    QTest::qWait(50);
    QCOMPARE(w.widget.pos(), settled);
}

void TestWindowDragger::moveAfterALostRelease_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("follows");
    // The main window, the list and the task dialog: the drag lasts until a release arrives.
    QTest::newRow("plain") << int(WindowDragger::NoOption) << true;
    // The floating window and the message dialogs: only while the button is held.
    QTest::newRow("while held") << int(WindowDragger::WhileButtonHeld) << false;
}

// The release went to another window: moves with no button held still reach
// the window while it tracks the mouse.
void TestWindowDragger::moveAfterALostRelease()
{
    QFETCH(int, options);
    QFETCH(bool, follows);

    Window w{WindowDragger::Options(options)};
    w.widget.setMouseTracking(true);
    w.widget.move(300, 250);
    w.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.widget));
    const QPoint start = w.widget.pos();
    const QPoint local(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, local, w.widget.mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.widget, &press);

    const QPoint travel(40, 30);
    QMouseEvent move(QEvent::MouseMove, local + travel, w.widget.mapToGlobal(local + travel), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w.widget, &move);
    QCOMPARE(w.widget.pos(), follows ? start + travel : start);

    // A left release ends the drag in either case.
    QMouseEvent release(QEvent::MouseButtonRelease, local, w.widget.mapToGlobal(local), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w.widget, &release);
    const QPoint settled = w.widget.pos();
    QMouseEvent stray(QEvent::MouseMove, local + travel, w.widget.mapToGlobal(local + travel), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w.widget, &stray);
    QCOMPARE(w.widget.pos(), settled);
}

QTEST_MAIN(TestWindowDragger)
#include "tst_windowdragger.moc"
