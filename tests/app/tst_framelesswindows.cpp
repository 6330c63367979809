// The program's frameless windows as the user meets them, opened through the
// main window's own controls: each one follows a real left-button drag of
// the pointer, and the windows that open over another one open centred on
// it, pushed back on the screen when centring would leave it.
#include "Brevane.h"
#include "BrevaneProbe.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "QToolTipWidget.h"
#include "RecordByTime.h"
#include "TestSupport.h"
#include "VoiceList.h"
#include "XDisplay.h"

#include <QDateEdit>
#include <QDateTime>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QWindow>

#include <QtTest>

#include <memory>

namespace {

QStringList pointArgs(const QPoint &p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}

// The window's place as the X server has it.
QPoint serverPosition(QWidget *window)
{
    return XDisplay::geometry(QString::number(window->winId())).topLeft();
}

// Opens one of the program's windows the way the user does, from the main
// window w; returns it shown, or null.
QWidget *open(Brevane &w, const QString &which)
{
    if (which == QLatin1String("main window"))
        return &w;
    if (which == QLatin1String("recordings list")) {
        child<QPushButton>(w, "btnVoiceList")->click();
        return topLevel<VoiceList>(true);
    }
    if (which == QLatin1String("task dialog")) {
        child<QPushButton>(w, "btnRecordByTime")->click();
        return topLevel<RecordByTime>(true);
    }
    if (which == QLatin1String("floating window")) {
        child<QRadioButton>(w, "radioButtonYes")->click();
        return topLevel<FloatWidget>(true);
    }
    if (which == QLatin1String("close confirmation")) {
        // Asked only while a scheduled start lies ahead.
        const QDateTime now = QDateTime::currentDateTime();
        w.recorder()->scheduleOwnTask(now.addSecs(3600), now.addSecs(7200), 0);
        child<QPushButton>(w, "btnClose")->click();
        return promptTitled<QToolTipWidget>(QStringLiteral("您是否要关闭软件？"));
    }
    if (which == QLatin1String("task refusal")) {
        // A stop equal to the start: refused.
        RecordByTime *dialog = topLevel<RecordByTime>(true);
        if (!dialog) {
            child<QPushButton>(w, "btnRecordByTime")->click();
            dialog = topLevel<RecordByTime>(true);
        }
        if (!dialog)
            return nullptr;
        child<QDateEdit>(*dialog, "dateEditEndDay")
            ->setDate(child<QDateEdit>(*dialog, "dateEditStartDay")->date());
        child<QTimeEdit>(*dialog, "timeEditEndTime")
            ->setTime(child<QTimeEdit>(*dialog, "timeEditStartTime")->time());
        QTest::ignoreMessage(QtDebugMsg, "time err: start time can not bigger end time");
        child<QPushButton>(*dialog, "btnCreateTask")->click();
        return promptTitled<QToolTipWidget>(QStringLiteral("无法创建任务"));
    }
    return nullptr;
}

} // namespace

class TestFramelessWindows : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir appDir;

private slots:
    void initTestCase()
    {
        QVERIFY(appDir.isValid());
        Platform::setApplicationDirForTesting(appDir.path());
    }

    void cleanup()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->hide();
        // The task the close confirmation needs would come back in the next case's window.
        TestSupport::forgetRememberedChoices();
    }

    void leftDragMovesTheWindow_data()
    {
        QTest::addColumn<QString>("which");
        // A child the press lands on, which passes it on to its window, and
        // the point of it pressed.
        QTest::addColumn<QString>("grip");
        QTest::addColumn<QPoint>("local");
        QTest::addColumn<QPoint>("travel");
        QTest::newRow("main window") << "main window"
                                     << "labelTime" << QPoint(8, 8) << QPoint(70, 45);
        // The title bars, beside their titles.
        QTest::newRow("recordings list") << "recordings list"
                                         << "frameTitle" << QPoint(200, 20) << QPoint(-80, 50);
        QTest::newRow("task dialog") << "task dialog"
                                     << "frame" << QPoint(300, 20) << QPoint(90, -40);
        QTest::newRow("floating window") << "floating window"
                                         << "labelTime" << QPoint(8, 8) << QPoint(-120, 60);
        QTest::newRow("message dialog") << "close confirmation"
                                        << "labelTitle" << QPoint(8, 8) << QPoint(60, 70);
    }

    // Real pointer events through the X server (XTest via xdotool).
    void leftDragMovesTheWindow()
    {
        QFETCH(QString, which);
        QFETCH(QString, grip);
        QFETCH(QPoint, local);
        QFETCH(QPoint, travel);

        Brevane w;
        w.move(200, 150);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget *window = open(w, which);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->raise();
        QWidget *gripped = window->findChild<QWidget *>(grip);
        QVERIFY(gripped);
        QVERIFY(gripped->isVisible());
        QCOMPARE(window->childAt(gripped->mapTo(window, local)), gripped);
        const QPoint start = window->pos();
        QTRY_COMPARE(serverPosition(window), start);
        const QPoint pressed = gripped->mapToGlobal(local);

        XDisplay::xdotool(QStringList{"mousemove", "--sync"} + pointArgs(pressed) +
                          QStringList{"mousedown", "1", "mousemove", "--sync"} +
                          pointArgs(pressed + travel / 2) + QStringList{"mousemove", "--sync"} +
                          pointArgs(pressed + travel) + QStringList{"mouseup", "1"});
        QTRY_COMPARE(window->pos(), start + travel);
        QTRY_COMPARE(serverPosition(window), start + travel);
        // The point that was gripped is still under the pointer.
        QCOMPARE(gripped->mapToGlobal(local), pressed + travel);

        // Once the button is up, the pointer goes on alone.
        XDisplay::xdotool(QStringList{"mousemove", "--sync"} + pointArgs(pressed + travel + QPoint(25, 25)));
        QApplication::processEvents();
        QCOMPARE(window->pos(), start + travel);
        window->hide();
    }

    void opensCentredOverItsWindow_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QPoint>("mainAt");
        // The window it opens over: the main window, or the task dialog.
        QTest::addColumn<bool>("overTaskDialog");
        const QPoint middle(250, 180);
        QTest::newRow("recordings list") << "recordings list" << middle << false;
        QTest::newRow("task dialog") << "task dialog" << middle << false;
        QTest::newRow("close confirmation") << "close confirmation" << middle << false;
        QTest::newRow("task refusal") << "task refusal" << middle << true;
        // The main window hangs over the screen's bottom-right corner.
        const QPoint corner(1000, 750);
        QTest::newRow("recordings list, main window off the corner") << "recordings list" << corner << false;
        QTest::newRow("task dialog, main window off the corner") << "task dialog" << corner << false;
        QTest::newRow("close confirmation, main window off the corner")
            << "close confirmation" << corner << false;
        // ... and over its top-left corner.
        QTest::newRow("task dialog, main window off the top-left")
            << "task dialog" << QPoint(-600, -450) << false;
    }

    void opensCentredOverItsWindow()
    {
        QFETCH(QString, which);
        QFETCH(QPoint, mainAt);
        QFETCH(bool, overTaskDialog);

        Brevane w;
        w.move(mainAt);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget *window = open(w, which);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QWidget *anchor = overTaskDialog ? static_cast<QWidget *>(topLevel<RecordByTime>(true)) : &w;
        QVERIFY(anchor);

        const QRect area = w.screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        const QPoint centre = anchor->frameGeometry().center();
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())));
        // Along each axis: centred where that fits on the screen, else against
        // the edge it would have crossed.
        const auto check = [](int windowCentre, int anchorCentre, int half, int low, int high, int areaLow,
                              int areaHigh) {
            if (anchorCentre - half >= areaLow && anchorCentre + half <= areaHigh)
                return qAbs(windowCentre - anchorCentre) <= 1;
            return anchorCentre - half < areaLow ? low == areaLow : high == areaHigh;
        };
        QVERIFY2(check(frame.center().x(), centre.x(), frame.width() / 2, frame.left(), frame.right(),
                       area.left(), area.right()),
                 qPrintable(QStringLiteral("x %1 over %2").arg(frame.center().x()).arg(centre.x())));
        QVERIFY2(check(frame.center().y(), centre.y(), frame.height() / 2, frame.top(), frame.bottom(),
                       area.top(), area.bottom()),
                 qPrintable(QStringLiteral("y %1 over %2").arg(frame.center().y()).arg(centre.y())));
        if (mainAt.x() >= 0 && mainAt.x() + w.width() < area.right() &&
            mainAt.y() + w.height() < area.bottom())
            QVERIFY((frame.center() - centre).manhattanLength() <= 2);
        QTRY_COMPARE(serverPosition(window), frame.topLeft());
    }
};

QTEST_MAIN(TestFramelessWindows)
#include "tst_framelesswindows.moc"
