/*
 * Tests the timed-recording dialog RecordByTime connected to a real TaskScheduler. Tasks are
 * entered through its form with simulated mouse clicks and keys. The tests then check the signals
 * it emits and the rows it lists, and run the scheduler pass by pass to check the events
 * FakeRecorder logs. Time comes only from the member now, which init installs as Clock's source
 * and cleanup removes, so every proposal and every scheduler pass sees exactly the second the test
 * sets. Helpers look up children by objectName and stop the run when one is missing. Some tests
 * also drive the real display, grab widget images, or save screenshots.
 */
#include "Clock.h"
#include "FakeRecorder.h"
#include "QCustomShadowEffect.h"
#include "QToolTipWidget.h"
#include "RecordByTime.h"
#include "TaskRepeat.h"
#include "TaskScheduler.h"
#include "TaskState.h"
#include "TestSupport.h"
#include "UiScale.h"
#include "XDisplay.h"
#include "timeTaskItem.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Every time in these tests falls on this day unless a test adds days to it; at() builds such
// times.
const QDate Today(2024, 1, 5);

// Accepts "hh:mm:ss" only; any other form gives an invalid time and so an invalid QDateTime.
QDateTime at(const QString &time)
{
    return QDateTime(Today, QTime::fromString(time, QStringLiteral("hh:mm:ss")));
}

template <typename T> T *child(QWidget &parent, const char *name)
{
    // findChild searches the whole subtree, so a name must be unique under parent to reach the
    // intended widget. A missing child ends the whole run with qFatal rather than failing one
    // test, because callers use the result at once.
    T *found = parent.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

bool showAt(QWidget &window, const QPoint &pos)
{
    // The window is moved before show so that it first appears at pos. The return value says
    // whether it became exposed, and callers wrap it in QVERIFY.
    window.move(pos);
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowExposed(&window);
}

// Types a time into a time editor as a user does: a double click selects the
// hour, and the sections advance by themselves as their digits are typed.
void typeTime(QWidget &dialog, const char *editor, const QString &hhmmss)
{
    auto *edit = child<QTimeEdit>(dialog, editor);
    QLineEdit *line = edit->findChild<QLineEdit *>();
    // The double click lands 6 pixels from the left, inside the hour section. The colons are
    // removed before typing, so "09:30:00" is typed as 093000. The check at the end records a
    // failure for the calling test when the editor did not take the time.
    QTest::mouseDClick(line, Qt::LeftButton, {}, QPoint(6, line->height() / 2));
    QTest::keyClicks(edit, QString(hhmmss).remove(QLatin1Char(':')));
    QCOMPARE(edit->time(), QTime::fromString(hhmmss, QStringLiteral("hh:mm:ss")));
}

void typeName(QWidget &dialog, const QString &name)
{
    auto *edit = child<QLineEdit>(dialog, "lineEditTaskName");
    QTest::mouseClick(edit, Qt::LeftButton);
    // Ctrl+A then Backspace empty the field first, so the new name replaces "task1" or any earlier
    // name instead of being appended to it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Key events carry the characters themselves, Chinese ones included.
    for (QChar c : name)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void clickCentre(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void create(QWidget &dialog)
{
    // While a task is being edited the same button saves the edit; see editingATask, where its
    // text changes.
    clickCentre(child<QPushButton>(dialog, "btnCreateTask"));
}

QList<timeTaskItem *> rows(QWidget &dialog)
{
    // Rows are the item widgets set on listWidgetTask. An item without a widget, or with a widget
    // of another class, gives a null entry.
    auto *list = child<QListWidget>(dialog, "listWidgetTask");
    QList<timeTaskItem *> found;
    for (int i = 0; i < list->count(); ++i)
        found.append(qobject_cast<timeTaskItem *>(list->itemWidget(list->item(i))));
    return found;
}

QStringList rowNames(QWidget &dialog)
{
    QStringList names;
    for (timeTaskItem *row : rows(dialog))
        names.append(child<QLabel>(*row, "labelTaskName")->text());
    return names;
}

QString rowText(timeTaskItem *row, const char *label)
{
    return child<QLabel>(*row, label)->text();
}

// What a row shows, "name | start | end | source | state".
QString rowLine(timeTaskItem *row)
{
    QStringList texts;
    // An empty label still contributes its field, so the separators always mark five fields. This
    // is why secondsAreScheduled can append the state text to a prefix ending in " | ".
    for (const char *label : {"labelTaskName", "labelStartTime", "labelEndTime", "labelSource", "labelState"})
        texts << rowText(row, label);
    return texts.join(QStringLiteral(" | "));
}

QStringList rowLines(QWidget &dialog)
{
    QStringList lines;
    for (timeTaskItem *row : rows(dialog))
        lines << rowLine(row);
    return lines;
}

QString readErrorFile()
{
    // The file is read from the working directory, which initTestCase sets to workDir. A missing
    // file reads as empty, just like an empty one. init removes it before each test, so only the
    // current test's output is seen.
    QFile file(QStringLiteral("errOut.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// The dialog over a real scheduler, and a stand-in recorder: the dialog draws
// the scheduler's tasks, and its requests reach the scheduler as the
// recorder core passes them on.
struct Wired
{
    // Declared first, so it is built before the recorder and the dialog that take it, and
    // destroyed after them.
    TaskScheduler scheduler;
    FakeRecorder recorder{scheduler};
    RecordByTime dialog{&scheduler};

    Wired()
    {
        // These connections carry the dialog's create, remove and save-edit requests to the
        // scheduler. rowShowsItsDevices and keptTasksGetTheirRows do their own wiring instead.
        QObject::connect(&dialog, &RecordByTime::signal_sendTask, &scheduler, &TaskScheduler::addTask);
        QObject::connect(&dialog, &RecordByTime::signal_taskRemoved, &scheduler, &TaskScheduler::removeTask);
        QObject::connect(&dialog, &RecordByTime::signal_taskChanged, &scheduler, &TaskScheduler::updateTask);
    }
};

} // namespace

// Each private slot is a QtTest test function, run in the order declared. A *_data slot supplies
// the rows for the function of the same name without the suffix, and init and cleanup run around
// every test function.
class TestTaskDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Declared ahead of the other tests, so it runs first after the setup slots.
    void rowShowsItsDevices_data();
    void rowShowsItsDevices();

    void builtAsDesigned();
    void defaultsFromNow_data();
    void defaultsFromNow();
    void reopenedDialogProposesNow();
    void typingATime_data();
    void typingATime();
    void typingATimeOnTheDisplay();
    void refused_data();
    void refused();
    void secondsAreScheduled_data();
    void secondsAreScheduled();
    void nameTakesFortyCharacters();
    void twoPressesGiveTwoRowsAndTwoTasks();
    void tasksEnteredElsewhereGetNoRow();
    void source_data();
    void source();
    void indexesSurviveRemovals();
    void removedRowCancelsItsTask();
    void escapeAndCloseHide();
    void editingATask_data();
    void editingATask();
    void taskStartedWhileEdited();
    void editingCancelled();
    void rowStates_data();
    void rowStates();
    void repetition_data();
    void repetition();
    void keptTasksGetTheirRows();
    void keyboardFocusIsVisible_data();
    void keyboardFocusIsVisible();
    void dragsWithTheLeftButtonOnly();

    void rowNameElision_data();
    void rowNameElision();
    void rowsReportTheirOwnIndex();
    void columnsUnderTheirHeaders_data();
    void columnsUnderTheirHeaders();

    void screenshots_data();
    void screenshots();

private:
    // One pass a second from now up to and with `until`.
    void runPasses(TaskScheduler &scheduler, const QString &until);
    // Enters a task "name hh:mm:ss hh:mm:ss" through the form.
    void enterTask(QWidget &dialog, const QString &task);

    // Created under TestSupport::testRoot() with XXXXXX replaced by random characters, and removed
    // together with the test object after all tests.
    QTemporaryDir workDir{TestSupport::testRoot() + QStringLiteral("/dialog-XXXXXX")};
    // The only clock the dialog and the scheduler see during a test. Tests move it forward, or
    // jump it ahead, by assigning to it directly.
    QDateTime now;
};

void TestTaskDialog::runPasses(TaskScheduler &scheduler, const QString &until)
{
    // Runs one pass per second from the current now through until, both included. From 09:07:20 to
    // "09:07:23" that is four passes, at :20, :21, :22 and :23. If now is already past until, no
    // pass runs.
    for (; now <= at(until); now = now.addSecs(1))
        scheduler.slot_timeOut();
    // The loop leaves now one second past until. Setting it back makes the next call start with a
    // pass at until again; it also moves now back to until if now started later.
    now = at(until);
}

void TestTaskDialog::enterTask(QWidget &dialog, const QString &task)
{
    // The text is split on single spaces into name, start and end, so a name given here cannot
    // contain a space.
    const QStringList word = task.split(QLatin1Char(' '));
    typeName(dialog, word.at(0));
    typeTime(dialog, "timeEditStartTime", word.at(1));
    typeTime(dialog, "timeEditEndTime", word.at(2));
    create(dialog);
}

void TestTaskDialog::initTestCase()
{
    // "errOut.txt" is written to the working directory.
    QVERIFY(QDir::setCurrent(workDir.path()));
}

void TestTaskDialog::init()
{
    // Each test starts without an error file left by an earlier test, and with now at 09:07:20.
    // The proposed times are therefore the same in every test unless the test changes now before
    // building Wired.
    QFile::remove(QStringLiteral("errOut.txt"));
    now = at("09:07:20");
    // The lambda reads now through this on every call, so later assignments to now take effect
    // without calling setSource again.
    Clock::setSource([this] { return now; });
}

void TestTaskDialog::cleanup()
{
    // Clears the source set in init. uiScale is a global that columnsUnderTheirHeaders and
    // screenshots change, so it is reset before the next test builds its widgets.
    Clock::setSource({});
    uiScale = 1.0f;
}

// The dialog is never shown here: every value checked is set when the dialog is constructed.
void TestTaskDialog::builtAsDesigned()
{
    Wired w;
    RecordByTime &dialog = w.dialog;
    QCOMPARE(dialog.size(), QSize(668, 538));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("定时录制"));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    auto *shadow = qobject_cast<QCustomShadowEffect *>(dialog.graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->blurRadius(), 8.0);
    QCOMPARE(shadow->distance(), 1.0);
    QCOMPARE(shadow->color(), QColor(209, 209, 209, 255));

    QCOMPARE(child<QLineEdit>(dialog, "lineEditTaskName")->text(), QStringLiteral("task1"));
    for (const char *day : {"dateEditStartDay", "dateEditEndDay"})
        QVERIFY(child<QDateEdit>(dialog, day)->calendarPopup());
    QVERIFY(child<QRadioButton>(dialog, "radioButton3")->isChecked());
    QCOMPARE(child<QPushButton>(dialog, "btnCreateTask")->text(), QStringLiteral("创建"));
    // isHidden, not !isVisible: the dialog was never shown, so every child reads as not visible,
    // and only isHidden tells whether the button itself was hidden.
    QVERIFY(child<QPushButton>(dialog, "btnCancelEdit")->isHidden());
}

void TestTaskDialog::defaultsFromNow_data()
{
    QTest::addColumn<QDateTime>("openedAt");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    const QDate tomorrow = Today.addDays(1);
    // The proposal starts at the next whole minute and lasts 30 minutes: 09:07:20 gives 09:08 to
    // 09:38. At exactly 09:07:00 the start is still the next minute, not now.
    QTest::newRow("within a minute") << at("09:07:20") << at("09:08:00") << at("09:38:00");
    QTest::newRow("on the minute: the next one") << at("09:07:00") << at("09:08:00") << at("09:38:00");
    // 23:45:10 gives a start at 23:46 and an end 30 minutes later, at 00:16 of the next day. At
    // 23:59:59 the start moves to the next day as well.
    QTest::newRow("stop after midnight")
        << at("23:45:10") << at("23:46:00") << QDateTime(tomorrow, QTime(0, 16));
    QTest::newRow("start after midnight")
        << at("23:59:59") << QDateTime(tomorrow, QTime(0, 0)) << QDateTime(tomorrow, QTime(0, 30));
}

void TestTaskDialog::defaultsFromNow()
{
    QFETCH(QDateTime, openedAt);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    now = openedAt;
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    // Day and time come from separate editors; only the two together give the full moment, which
    // the midnight rows need.
    QCOMPARE(QDateTime(child<QDateEdit>(dialog, "dateEditStartDay")->date(),
                       child<QTimeEdit>(dialog, "timeEditStartTime")->time()),
             start);
    QCOMPARE(QDateTime(child<QDateEdit>(dialog, "dateEditEndDay")->date(),
                       child<QTimeEdit>(dialog, "timeEditEndTime")->time()),
             end);

    // Created as proposed: the task is sent with these times.
    QSignalSpy sentTask(&dialog, &RecordByTime::signal_sendTask);
    create(dialog);
    QCOMPARE(sentTask.size(), 1);
    // The arguments are task index 0 for the first task, then start and end, then source 2 (the
    // preselected radioButton3, as source_data shows), repeat 0 (the once-only entry, as
    // repetition_data shows), and the name.
    QCOMPARE(sentTask.at(0), (QVariantList{0, start, end, 2, 0, QStringLiteral("task1")}));
}

void TestTaskDialog::reopenedDialogProposesNow()
{
    // Built long before it is opened, and opened again later: the times
    // proposed are those of each opening.
    Wired w;
    RecordByTime &dialog = w.dialog;
    // now is set after Wired is built, so the times shown can only have been taken at this
    // opening.
    now = at("11:40:30");
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    QCOMPARE(child<QTimeEdit>(dialog, "timeEditStartTime")->time(), QTime(11, 41));
    QCOMPARE(child<QTimeEdit>(dialog, "timeEditEndTime")->time(), QTime(12, 11));
    // The end is changed before hiding, to show that the next opening discards the change instead
    // of keeping it.
    typeTime(dialog, "timeEditEndTime", QStringLiteral("13:00:00"));
    QTest::keyClick(child<QLineEdit>(dialog, "lineEditTaskName"), Qt::Key_Escape);
    QTRY_VERIFY(dialog.isHidden());

    // 14:02:05 gives 14:03 to 14:33, by the same rule as the first opening.
    now = at("14:02:05");
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    QCOMPARE(child<QTimeEdit>(dialog, "timeEditStartTime")->time(), QTime(14, 3));
    QCOMPARE(child<QTimeEdit>(dialog, "timeEditEndTime")->time(), QTime(14, 33));
}

void TestTaskDialog::typingATime_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QTime>("time");

    // The editor holds 14:37:22 before the typing.
    QTest::newRow("all selected, with colons") << "ctrl+a"
                                               << "15:05:00" << QTime(15, 5, 0);
    // Without colons the digits fill the sections in turn: 150500 gives 15, 05 and 00.
    QTest::newRow("all selected, without colons") << "ctrl+a"
                                                  << "150500" << QTime(15, 5, 0);
    QTest::newRow("all selected, hours and minutes") << "ctrl+a"
                                                     << "15:05" << QTime(15, 5, 0);
    // 9 cannot start a two-digit hour, since 90 and above are past 23, so the editor moves on
    // after it. The expected 09:05:00 also shows that seconds left untyped after a full selection
    // become 0.
    QTest::newRow("all selected, one-digit fields") << "ctrl+a"
                                                    << "9:5" << QTime(9, 5, 0);
    // 9 again fills the hour alone, and 05 then fills the minutes.
    QTest::newRow("all selected, a leading digit no second follows") << "ctrl+a"
                                                                     << "905" << QTime(9, 5, 0);
    // After 2, a 9 would make hour 29 and is dropped; 1 completes hour 21, and 50 fills the
    // minutes.
    QTest::newRow("all selected, an impossible digit is ignored") << "ctrl+a"
                                                                  << "29150" << QTime(21, 50, 0);
    // In the data, "<" separates runs of keys with a Backspace: 16 is typed, Backspace removes the
    // 6, and 5:05 then gives 15:05.
    QTest::newRow("all selected, backspace takes a key back") << "ctrl+a"
                                                              << "16<5:05" << QTime(15, 5, 0);
    QTest::newRow("hour selected by a double click, with colons") << "double click"
                                                                  << "15:05:00" << QTime(15, 5, 0);
    // Only the selected hour is replaced; the minutes and seconds keep the 37:22 that was set
    // before typing.
    QTest::newRow("hour selected, only the hour typed: the rest stays") << "double click"
                                                                        << "15" << QTime(15, 37, 22);
    QTest::newRow("reached by Tab, without colons") << "tab"
                                                    << "150500" << QTime(15, 5, 0);
    QTest::newRow("reached by Tab, with colons") << "tab"
                                                 << "08:30:15" << QTime(8, 30, 15);
}

void TestTaskDialog::typingATime()
{
    QFETCH(QString, selection);
    QFETCH(QString, typed);
    QFETCH(QTime, time);
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    auto *edit = child<QTimeEdit>(dialog, "timeEditEndTime");
    // Set directly, so every row starts from the same text whatever the dialog proposed.
    edit->setTime(QTime(14, 37, 22));
    QLineEdit *line = edit->findChild<QLineEdit *>();
    if (selection == QLatin1String("ctrl+a")) {
        // The click gives the editor focus, and Ctrl+A then selects the whole text. The selection
        // is checked before typing, so a failed selection is not mistaken for a typing fault.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(6, line->height() / 2));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(line->selectedText(), QStringLiteral("14:37:22"));
    } else if (selection == QLatin1String("double click")) {
        QTest::mouseDClick(line, Qt::LeftButton, {}, QPoint(6, line->height() / 2));
        QCOMPARE(line->selectedText(), QStringLiteral("14"));
    } else {
        // Focus as Tab gives it: the editor's first field is selected.
        edit->setFocus(Qt::TabFocusReason);
        // Focus can arrive only after the event loop turns, so it is waited for.
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(line->hasSelectedText());
    }
    // "<" stands for Backspace.
    const QStringList parts = typed.split(QLatin1Char('<'));
    // For "16<5:05" the parts are "16" and "5:05". A Backspace goes before every part after the
    // first, so data without "<" is typed in one run.
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, parts.at(i));
    }
    QCOMPARE(edit->time(), time);
    // The text is checked as well, so the editor must show two digits in each section and not only
    // hold the value.
    QCOMPARE(edit->text(), time.toString(QStringLiteral("hh:mm:ss")));
}

void TestTaskDialog::typingATimeOnTheDisplay()
{
    // The same through the X server, as a keyboard types it.
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    auto *edit = child<QTimeEdit>(dialog, "timeEditStartTime");
    edit->setTime(QTime(14, 37, 22));
    QLineEdit *line = edit->findChild<QLineEdit *>();
    // A real click through the X server, in screen coordinates, at the same spot typeTime uses. It
    // depends on the dialog being on the display, which showAt waited for.
    XDisplay::click(line->mapToGlobal(QPoint(6, line->height() / 2)));
    QTRY_VERIFY(edit->hasFocus());
    // X input reaches the application only through its event loop, which the QTRY macros keep
    // running while they wait; so each action here is followed by a QTRY check.
    XDisplay::key(QStringLiteral("ctrl+a"));
    QTRY_COMPARE(line->selectedText(), QStringLiteral("14:37:22"));
    XDisplay::type(QStringLiteral("15:05:00"));
    QTRY_COMPARE(edit->text(), QStringLiteral("15:05:00"));
    QCOMPARE(edit->time(), QTime(15, 5, 0));

    XDisplay::key(QStringLiteral("ctrl+a"));
    QTRY_VERIFY(line->hasSelectedText());
    // With everything selected, 0930 fills hour and minutes, and the untyped seconds become 00.
    XDisplay::type(QStringLiteral("0930"));
    QTRY_COMPARE(edit->time(), QTime(9, 30, 0));
}

void TestTaskDialog::refused_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("pressedAt"); // hh:mm:ss, or hh:mm:ss.zzz
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("startNotEarlier");

    const QString order = QStringLiteral("开始时间必须早于停止时间");
    const QString past = QStringLiteral("停止时间已过，请重新设置停止时间");
    // Rows with startNotEarlier set expect the order message and the debug line that refused()
    // ignores. The other rows expect one of the end-time messages.
    QTest::newRow("equal times") << "09:30:00"
                                 << "09:30:00"
                                 << "09:07:20" << order << true;
    // Equal start and end are refused as out of order, even though both lie after the press.
    QTest::newRow("equal times, seconds in the same minute") << "04:25:10"
                                                             << "04:25:10"
                                                             << "04:20:00" << order << true;
    QTest::newRow("end before start") << "10:00:00"
                                      << "09:30:00"
                                      << "09:07:20" << order << true;
    QTest::newRow("end a second before start") << "09:30:01"
                                               << "09:30:00"
                                               << "09:07:20" << order << true;
    // The end is checked against now at the press: 09:06:59 is before 09:07:20, so it is refused
    // although the start comes before it.
    QTest::newRow("end minute past") << "08:00:00"
                                     << "09:06:59"
                                     << "09:07:20" << past << false;
    QTest::newRow("end earlier in the current minute") << "09:07:00"
                                                       << "09:07:15"
                                                       << "09:07:20" << past << false;
    // An end equal to now is refused as past; the end must lie after now.
    QTest::newRow("end this very second") << "09:07:00"
                                          << "09:07:20"
                                          << "09:07:20" << past << false;
    // At 09:07:19.400 the end 09:07:20 is 600 ms ahead. That is not past, but it is under a
    // second, which has its own message.
    QTest::newRow("end less than a second away")
        << "09:07:00"
        << "09:07:20"
        << "09:07:19.400" << QStringLiteral("录制时间不足一秒，请重新设置停止时间") << false;
    // The times were valid when typed, but now jumps to 09:45 before the press. The check is made
    // at the press, not while typing.
    QTest::newRow("end passed while the dialog stood open") << "09:10:00"
                                                            << "09:30:00"
                                                            << "09:45:00" << past << false;
}

void TestTaskDialog::refused()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, pressedAt);
    QFETCH(QString, reason);
    QFETCH(bool, startNotEarlier);

    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    // The empty checks allow a row to leave an editor at its proposal; every row given here sets
    // both editors.
    if (!start.isEmpty())
        typeTime(dialog, "timeEditStartTime", start);
    if (!end.isEmpty())
        typeTime(dialog, "timeEditEndTime", end);
    QSignalSpy sent(&dialog, &RecordByTime::signal_sendTime);
    QSignalSpy sentTask(&dialog, &RecordByTime::signal_sendTask);

    // A pressedAt containing a dot carries milliseconds and is parsed with .zzz, because at()
    // reads whole seconds only. isValid then catches a malformed entry.
    now = pressedAt.contains(QLatin1Char('.'))
              ? QDateTime(Today, QTime::fromString(pressedAt, QStringLiteral("hh:mm:ss.zzz")))
              : at(pressedAt);
    QVERIFY(now.isValid());
    // The debug line is expected only for order refusals. QTest fails the test when an ignored
    // message never arrives.
    if (startNotEarlier)
        QTest::ignoreMessage(QtDebugMsg, "time err: start time can not bigger end time");
    create(dialog);

    QVERIFY(sent.isEmpty());
    QVERIFY(sentTask.isEmpty());
    QVERIFY(rows(dialog).isEmpty());
    // Only the past-end refusal writes the error file. The order and under-a-second refusals leave
    // it absent, which reads as empty.
    QCOMPARE(readErrorFile(), reason == QStringLiteral("停止时间已过，请重新设置停止时间")
                                  ? QStringLiteral("can not record audio: end time must bigger current time")
                                  : QString());

    // The refusal is a QToolTipWidget child of the dialog that shows the reason in labelTipText2.
    // Pressing btnOpera2 hides it and leaves the dialog open, so the times can be corrected.
    auto *prompt = dialog.findChild<QToolTipWidget *>();
    QVERIFY(prompt && prompt->isVisible());
    QCOMPARE(child<QLabel>(*prompt, "labelTipText2")->text(), reason);
    clickCentre(child<QPushButton>(*prompt, "btnOpera2"));
    QVERIFY(!prompt->isVisible());
    QVERIFY(dialog.isVisible());
}

void TestTaskDialog::secondsAreScheduled_data()
{
    QTest::addColumn<QString>("start"); // hh:mm:ss, on the day the form shows
    QTest::addColumn<int>("endDays");   // the end's day, in days after the start's
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("pressedAt");
    QTest::addColumn<QStringList>("events");

    // Start and end differ only in seconds, 04:25:00 to 04:25:40, and are scheduled to those
    // seconds rather than rounded to minutes.
    QTest::newRow("within one minute") << "04:25:00" << 0 << "04:25:40"
                                       << "04:20:00" << QStringList{"04:25:00 record 2", "04:25:40 save"};
    // The end's day is the day after the start's, so 00:00:40 lies 50 seconds after 23:59:50
    // instead of before it.
    QTest::newRow("over midnight") << "23:59:50" << 1 << "00:00:40"
                                   << "23:59:30" << QStringList{"23:59:50 record 2", "00:00:40 save"};
    // A gap of one second is accepted and recorded.
    QTest::newRow("one second") << "09:30:10" << 0 << "09:30:11"
                                << "09:07:20" << QStringList{"09:30:10 record 2", "09:30:11 save"};
}

// Whatever the editors show is what is sent, listed and recorded: the
// seconds too.
void TestTaskDialog::secondsAreScheduled()
{
    QFETCH(QString, start);
    QFETCH(int, endDays);
    QFETCH(QString, end);
    QFETCH(QString, pressedAt);
    QFETCH(QStringList, events);

    now = at(pressedAt);
    Wired w;
    QWidget &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    // Near midnight the form proposes tomorrow: the days are set as well.
    child<QDateEdit>(dialog, "dateEditStartDay")->setDate(Today);
    typeTime(dialog, "timeEditStartTime", start);
    // Today.addDays(endDays) gives the end's day; with endDays 0, both days are Today.
    child<QDateEdit>(dialog, "dateEditEndDay")->setDate(Today.addDays(endDays));
    typeTime(dialog, "timeEditEndTime", end);
    QSignalSpy sent(&w.dialog, &RecordByTime::signal_sendTime);
    QSignalSpy sentTask(&w.dialog, &RecordByTime::signal_sendTask);
    create(dialog);

    const QDateTime startAt = at(start);
    const QDateTime endAt =
        QDateTime(Today.addDays(endDays), QTime::fromString(end, QStringLiteral("hh:mm:ss")));
    // signal_sendTime carries start, end and source; signal_sendTask wraps them with the index,
    // the repeat value and the name.
    QCOMPARE(sent, (QList<QVariantList>{{startAt, endAt, 2}}));
    QCOMPARE(sentTask, (QList<QVariantList>{{0, startAt, endAt, 2, 0, QStringLiteral("task1")}}));
    // findChild must find nothing at all: no refusal prompt was even created.
    QVERIFY(!dialog.findChild<QToolTipWidget *>());
    // Rows show times as yyyy-M-d without padding month or day. The source text is the one shown
    // for radioButton3, as in rowShowsItsDevices_data.
    const QString shown = QStringLiteral("task1 | %1 | %2 | 系统声音和麦克风 | ")
                              .arg(startAt.toString(QStringLiteral("yyyy-M-d hh:mm:ss")),
                                   endAt.toString(QStringLiteral("yyyy-M-d hh:mm:ss")));
    QCOMPARE(rowLines(dialog), QStringList{shown + QStringLiteral("等待")});

    // Passes continue until five seconds past the end, so the save at the end is logged and the
    // state label has changed to the finished text.
    for (const QDateTime until = endAt.addSecs(5); now <= until; now = now.addSecs(1))
        w.scheduler.slot_timeOut();
    // Each event reads "hh:mm:ss action"; record is followed by the source number.
    QCOMPARE(w.recorder.events, events);
    QCOMPARE(rowLines(dialog), QStringList{shown + QStringLiteral("已完成")});
}

void TestTaskDialog::nameTakesFortyCharacters()
{
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    auto *edit = child<QLineEdit>(dialog, "lineEditTaskName");
    QTest::mouseClick(edit, Qt::LeftButton);
    // End puts the cursor after the existing "task1", so the typed characters are appended.
    QTest::keyClick(edit, Qt::Key_End);
    // 36 characters are typed, but with the 5 of "task1" only 35 fit before the editor stops at
    // 40.
    QTest::keyClicks(edit, QString(36, QLatin1Char('x')));
    QCOMPARE(edit->text(), QStringLiteral("task1") + QString(35, QLatin1Char('x')));
}

void TestTaskDialog::twoPressesGiveTwoRowsAndTwoTasks()
{
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("10:00:00"));
    QSignalSpy sent(&dialog, &RecordByTime::signal_sendTime);
    QSignalSpy sentTask(&dialog, &RecordByTime::signal_sendTask);
    // Pressed twice without changing the form: the second press is not refused as a duplicate.
    create(dialog);
    create(dialog);

    const QVariantList task{at("09:08:00"), at("10:00:00"), 2};
    QCOMPARE(sent, (QList<QVariantList>{task, task}));
    // Indexes count up with each task created: 0, then 1.
    QCOMPARE(sentTask.at(0).at(0).toInt(), 0);
    QCOMPARE(sentTask.at(1).at(0).toInt(), 1);
    // The form keeps its contents, and the rows show the times without
    // leading zeros in month and day.
    QCOMPARE(child<QLineEdit>(dialog, "lineEditTaskName")->text(), QStringLiteral("task1"));
    const QList<timeTaskItem *> listed = rows(dialog);
    QCOMPARE(listed.size(), 2);
    for (timeTaskItem *row : listed) {
        QCOMPARE(child<QLabel>(*row, "labelTaskName")->text(), QStringLiteral("task1"));
        QCOMPARE(child<QLabel>(*row, "labelStartTime")->text(), QStringLiteral("2024-1-5 09:08:00"));
        QCOMPARE(child<QLabel>(*row, "labelEndTime")->text(), QStringLiteral("2024-1-5 10:00:00"));
    }
}

void TestTaskDialog::tasksEnteredElsewhereGetNoRow()
{
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    // Tasks not entered in the dialog count down from -1; one goes ahead
    // of the dialog's and one comes after it.
    QVERIFY(w.scheduler.addTask(-1, at("09:30:00"), at("09:40:00"), 0));
    typeName(dialog, QStringLiteral("mine"));
    create(dialog);
    QVERIFY(w.scheduler.addTask(-2, at("09:50:00"), at("09:55:00"), 1));
    QCOMPARE(rowLines(dialog), QStringList{"mine | 2024-1-5 09:08:00 | 2024-1-5 09:38:00 | "
                                           "系统声音和麦克风 | 等待"});
    // Removing the scheduler's own task -1 leaves the dialog's row untouched.
    w.scheduler.removeTask(-1);
    QCOMPARE(rowNames(dialog), QStringList{"mine"});
}

void TestTaskDialog::source_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("device");
    // With no click, the preselected radioButton3 gives source 2; radioButton1 gives 0 and
    // radioButton2 gives 1.
    QTest::newRow("as built") << QStringList{} << 2;
    QTest::newRow("system sound") << QStringList{"radioButton1"} << 0;
    QTest::newRow("microphone") << QStringList{"radioButton2"} << 1;
    // Clicking radioButton1 and then radioButton3 shows that the value follows the last choice,
    // not the first.
    QTest::newRow("both, chosen again") << QStringList{"radioButton1", "radioButton3"} << 2;
}

void TestTaskDialog::source()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, device);
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("10:00:00"));
    for (const QString &name : clicks) {
        auto *radio = child<QRadioButton>(dialog, name.toLatin1().constData());
        // Clicked 8 pixels in from the left, where a radio button draws its indicator, at half its
        // height.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
    }
    QSignalSpy sent(&dialog, &RecordByTime::signal_sendTime);
    create(dialog);
    QCOMPARE(sent.size(), 1);
    // Argument 2 of signal_sendTime is the source.
    QCOMPARE(sent.at(0).at(2).toInt(), device);
}

void TestTaskDialog::rowShowsItsDevices_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("microphone");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("shown"); // the whole text: shown, or the tool tip of a shortened one

    const QString usb = QStringLiteral("Microphone (USB Audio)");
    const QString speakers = QStringLiteral("Monitor of Speakers");
    QTest::newRow("default devices: the source alone")
        << "radioButton3" << QString() << QString() << QStringLiteral("系统声音和麦克风");
    // With a device named, the row shows the source text, a colon and the device. That is the
    // microphone for radioButton2 and the output for radioButton1; for radioButton3 both are
    // shown, output first, joined by "、".
    QTest::newRow("microphone by name") << "radioButton2" << usb << speakers << "麦克风：" + usb;
    QTest::newRow("output by name") << "radioButton1" << usb << speakers << "系统声音：" + speakers;
    QTest::newRow("both by name") << "radioButton3" << usb << speakers
                                  << "系统声音和麦克风：" + speakers + "、" + usb;
    // The name must come back exactly as given, with its quotes, its & and its CJK characters.
    QTest::newRow("a name with quotes, & and CJK")
        << "radioButton2" << QStringLiteral("麦克风 \"Pro\" & Co") << QString()
        << QStringLiteral("麦克风：麦克风 \"Pro\" & Co");
}

// The devices a task records from are those chosen when it was made, as the
// recorder passes them on with the dialog's request.
void TestTaskDialog::rowShowsItsDevices()
{
    QFETCH(QString, radio);
    QFETCH(QString, microphone);
    QFETCH(QString, output);
    QFETCH(QString, shown);
    // No Wired here: the lambda drops the repeat and name arguments of signal_sendTask and adds
    // the data row's device names through addTaskWithDevices.
    TaskScheduler scheduler;
    RecordByTime dialog(&scheduler);
    QObject::connect(&dialog, &RecordByTime::signal_sendTask, &scheduler,
                     [&](int index, const QDateTime &start, const QDateTime &end, int device) {
                         scheduler.addTaskWithDevices(index, start, end, device, microphone, output);
                     });
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("10:00:00"));
    auto *button = child<QRadioButton>(dialog, radio.toLatin1().constData());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    create(dialog);
    QCOMPARE(rows(dialog).size(), 1);
    const QLabel *source = child<QLabel>(*rows(dialog).first(), "labelSource");
    // Too long for the column, the text is shortened and whole in the tool tip.
    if (source->text() == shown) {
        QVERIFY(source->toolTip().isEmpty());
    } else {
        QCOMPARE(source->toolTip(), shown);
        QVERIFY2(source->text().endsWith(QChar(0x2026)), qPrintable(source->text()));
    }
    QVERIFY(source->fontMetrics().horizontalAdvance(source->text()) <= source->contentsRect().width());
}

void TestTaskDialog::indexesSurviveRemovals()
{
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("10:00:00"));
    QSignalSpy sentTask(&dialog, &RecordByTime::signal_sendTask);
    QSignalSpy removed(&dialog, &RecordByTime::signal_taskRemoved);
    // The tasks a, b and c get indexes 0, 1 and 2.
    for (const QString &name : QStringList{"a", "b", "c"}) {
        typeName(dialog, name);
        create(dialog);
    }
    QCOMPARE(rowNames(dialog), (QStringList{"a", "b", "c"}));

    // Clicks the delete button, named pushButton, of each row with this name; the names here are
    // unique, so only one row goes.
    const auto removeNamed = [&dialog](const QString &name) {
        for (timeTaskItem *row : rows(dialog)) {
            if (child<QLabel>(*row, "labelTaskName")->text() == name)
                clickCentre(child<QPushButton>(*row, "pushButton"));
        }
    };
    removeNamed(QStringLiteral("b"));
    QCOMPARE(rowNames(dialog), (QStringList{"a", "c"}));
    removeNamed(QStringLiteral("c"));
    QCOMPARE(rowNames(dialog), (QStringList{"a"}));
    // Removing b and then c sends 1 and 2. Each row keeps its task's index, not its position,
    // which shifted once b was gone.
    QCOMPARE(removed, (QList<QVariantList>{{1}, {2}}));

    typeName(dialog, QStringLiteral("d"));
    create(dialog);
    // The next task gets 3, not 1 or 2: indexes of removed tasks are not given out again.
    QCOMPARE(sentTask.last().at(0).toInt(), 3);
    QCOMPARE(rowNames(dialog), (QStringList{"a", "d"}));
    removeNamed(QStringLiteral("d"));
    removeNamed(QStringLiteral("a"));
    // Removing d and then a sends 3 and then 0.
    QCOMPARE(removed, (QList<QVariantList>{{1}, {2}, {3}, {0}}));
    QVERIFY(rows(dialog).isEmpty());
}

void TestTaskDialog::removedRowCancelsItsTask()
{
    Wired w;
    RecordByTime &dialog = w.dialog;
    TaskScheduler &scheduler = w.scheduler;
    FakeRecorder &recorder = w.recorder;
    QVERIFY(showAt(dialog, QPoint(100, 100)));

    typeName(dialog, QStringLiteral("kept"));
    typeTime(dialog, "timeEditStartTime", QStringLiteral("09:10:00"));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("09:20:00"));
    create(dialog);
    typeName(dialog, QStringLiteral("gone"));
    // Created with the same 09:10 to 09:20 times as kept. It is deleted before it starts and must
    // add no record or save of its own.
    create(dialog);
    typeName(dialog, QStringLiteral("cut short"));
    typeTime(dialog, "timeEditStartTime", QStringLiteral("09:30:00"));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("09:40:00"));
    // The third task uses radioButton2, so its recording is logged as "record 1".
    QTest::mouseClick(child<QRadioButton>(dialog, "radioButton2"), Qt::LeftButton, {}, QPoint(8, 15));
    create(dialog);

    const auto deleteRow = [&dialog](int position) {
        clickCentre(child<QPushButton>(*rows(dialog).at(position), "pushButton"));
    };
    // Positions count from 0. Once "gone" is deleted, "cut short" moves up to position 1.
    deleteRow(1); // "gone", before it starts
    for (; now <= at("09:35:00"); now = now.addSecs(1)) {
        // The deletion happens at 09:35:00, before that second's pass, so the recorder gets a save
        // at 09:35 instead of at 09:40.
        if (now == at("09:35:00"))
            deleteRow(1); // "cut short", while it records
        scheduler.slot_timeOut();
    }
    // The remaining passes up to 09:45 must log nothing more for the removed task.
    for (; now <= at("09:45:00"); now = now.addSecs(1))
        scheduler.slot_timeOut();
    QCOMPARE(recorder.events,
             (QStringList{"09:10:00 record 2", "09:20:00 save", "09:30:00 record 1", "09:35:00 save"}));
    QCOMPARE(rowNames(dialog), QStringList{"kept"});
}

void TestTaskDialog::escapeAndCloseHide()
{
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    // Escape is sent to the name field and must still reach the dialog and hide it.
    QTest::keyClick(child<QLineEdit>(dialog, "lineEditTaskName"), Qt::Key_Escape);
    QTRY_VERIFY(dialog.isHidden());

    // Shown again at once, so the close button is tried on the same object: hiding did not destroy
    // it.
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    clickCentre(child<QPushButton>(dialog, "btnClose"));
    QTRY_VERIFY(dialog.isHidden());
}

void TestTaskDialog::dragsWithTheLeftButtonOnly()
{
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    QWindow *window = dialog.windowHandle();
    // On the title bar, beside the title: the frames pass the mouse on to the dialog.
    const QPoint grip = child<QWidget>(dialog, "frame")->mapTo(&dialog, QPoint(300, 20));
    const QPoint before = dialog.pos();

    // A right-button drag of 40 by 30 must leave the dialog where it was; the 100 ms wait gives
    // any move time to appear.
    QTest::mousePress(window, Qt::RightButton, {}, grip);
    QTest::mouseMove(window, grip + QPoint(40, 30));
    QTest::mouseRelease(window, Qt::RightButton, {}, grip + QPoint(40, 30));
    QTest::qWait(100);
    QCOMPARE(dialog.pos(), before);

    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    QTest::mouseMove(window, grip + QPoint(40, 30));
    // A left-button drag moves the dialog by the same 40 by 30; QTRY waits for the new position to
    // be reported.
    QTRY_COMPARE(dialog.pos(), before + QPoint(40, 30));
    QTest::mouseRelease(window, Qt::LeftButton, {}, grip);
}

void TestTaskDialog::editingATask_data()
{
    QTest::addColumn<QString>("editAt");
    QTest::addColumn<bool>("slept");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QString>("stateBefore");
    QTest::addColumn<QString>("newStart");
    QTest::addColumn<QString>("newSource");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("final");

    // The task "a", 09:10 to 09:20, both sources, is given the name "b" and
    // the stop 09:40 (and where it may, the start 09:30 and the microphone).
    QTest::newRow("waiting: everything changes")
        << "09:08:00" << false << false << "等待"
        << "09:30:00"
        << "radioButton2"
        << "b | 2024-1-5 09:30:00 | 2024-1-5 09:40:00 | 麦克风 | 等待"
        << QStringList{"09:30:00 record 1", "09:40:00 save"}
        << "b | 2024-1-5 09:30:00 | 2024-1-5 09:40:00 | 麦克风 | 已完成";
    // This row leaves start and source empty. The test reads that as locked: it expects those
    // editors disabled and types no new start.
    QTest::newRow("recording: only the stop, the start and source are locked")
        << "09:12:00" << false << false << "录制中"
        << ""
        << ""
        << "b | 2024-1-5 09:10:00 | 2024-1-5 09:40:00 | 系统声音和麦克风 | 录制中"
        << QStringList{"09:10:00 record 2", "09:40:00 save"}
        << "b | 2024-1-5 09:10:00 | 2024-1-5 09:40:00 | 系统声音和麦克风 | 已完成";
    // A finished task saved with new times waits again, so the log holds both the first recording
    // and the second.
    QTest::newRow("finished, opened by a double click: waits again")
        << "09:25:00" << false << true << "已完成"
        << "09:30:00"
        << "radioButton2"
        << "b | 2024-1-5 09:30:00 | 2024-1-5 09:40:00 | 麦克风 | 等待"
        << QStringList{"09:10:00 record 2", "09:20:00 save", "09:30:00 record 1", "09:40:00 save"}
        << "b | 2024-1-5 09:30:00 | 2024-1-5 09:40:00 | 麦克风 | 已完成";
    // Slept through, the task is marked missed, and the first pass at 09:25 logs "stop idle"
    // before the edited task records.
    QTest::newRow("missed while the machine slept: waits again")
        << "09:25:00" << true << false << "已错过"
        << "09:30:00"
        << "radioButton2"
        << "b | 2024-1-5 09:30:00 | 2024-1-5 09:40:00 | 麦克风 | 等待"
        << QStringList{"09:25:00 stop idle", "09:30:00 record 1", "09:40:00 save"}
        << "b | 2024-1-5 09:30:00 | 2024-1-5 09:40:00 | 麦克风 | 已完成";
}

void TestTaskDialog::editingATask()
{
    QFETCH(QString, editAt);
    QFETCH(bool, slept);
    QFETCH(bool, doubleClick);
    QFETCH(QString, stateBefore);
    QFETCH(QString, newStart);
    QFETCH(QString, newSource);
    QFETCH(QString, saved);
    QFETCH(QStringList, events);
    QFETCH(QString, final);

    Wired w;
    QWidget &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    enterTask(dialog, QStringLiteral("a 09:10:00 09:20:00"));
    QCOMPARE(rowLines(dialog),
             QStringList{"a | 2024-1-5 09:10:00 | 2024-1-5 09:20:00 | 系统声音和麦克风 | 等待"});
    // now jumps straight to editAt, so the scheduler gets no pass for the seconds in between.
    if (slept)
        now = at(editAt);
    // When now already equals editAt, this runs a single pass at editAt.
    runPasses(w.scheduler, editAt);
    // value(0) gives a null pointer instead of an out-of-range read when there is no row.
    timeTaskItem *row = rows(dialog).value(0);
    QCOMPARE(rowText(row, "labelState"), stateBefore);

    QSignalSpy changed(&w.dialog, &RecordByTime::signal_taskChanged);
    if (doubleClick)
        QTest::mouseDClick(child<QLabel>(*row, "labelTaskName"), Qt::LeftButton);
    else
        clickCentre(child<QPushButton>(*row, "btnEdit"));
    // The task's values are in the form.
    QCOMPARE(w.dialog.editedTask(), 0);
    QCOMPARE(child<QLineEdit>(dialog, "lineEditTaskName")->text(), QStringLiteral("a"));
    QCOMPARE(child<QTimeEdit>(dialog, "timeEditStartTime")->time(), QTime(9, 10));
    QCOMPARE(child<QTimeEdit>(dialog, "timeEditEndTime")->time(), QTime(9, 20));
    QCOMPARE(child<QDateEdit>(dialog, "dateEditStartDay")->date(), Today);
    QVERIFY(child<QRadioButton>(dialog, "radioButton3")->isChecked());
    QCOMPARE(child<QPushButton>(dialog, "btnCreateTask")->text(), QStringLiteral("保存"));
    QVERIFY(child<QPushButton>(dialog, "btnCancelEdit")->isVisible());
    // An empty newStart marks the recording case. Then the start day, the start time and the two
    // single-source radio buttons must be disabled; in every case the end time stays enabled.
    const bool locked = newStart.isEmpty();
    for (const char *name : {"dateEditStartDay", "timeEditStartTime", "radioButton1", "radioButton2"})
        QCOMPARE(child<QWidget>(dialog, name)->isEnabled(), !locked);
    QVERIFY(child<QWidget>(dialog, "timeEditEndTime")->isEnabled());

    typeName(dialog, QStringLiteral("b"));
    if (!newStart.isEmpty())
        typeTime(dialog, "timeEditStartTime", newStart);
    typeTime(dialog, "timeEditEndTime", QStringLiteral("09:40:00"));
    if (!newSource.isEmpty()) {
        auto *radio = child<QRadioButton>(dialog, newSource.toLatin1().constData());
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
    }
    create(dialog);

    // The same row, the same task: changed, not added.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);
    QCOMPARE(rowLines(dialog), QStringList{saved});
    // The same timeTaskItem pointer shows that the row was updated in place, not removed and added
    // again.
    QCOMPARE(rows(dialog).value(0), row);
    // -1 means no task is being edited; the button shows its create text again and the cancel
    // button is hidden.
    QCOMPARE(w.dialog.editedTask(), -1);
    QCOMPARE(child<QPushButton>(dialog, "btnCreateTask")->text(), QStringLiteral("创建"));
    QVERIFY(child<QPushButton>(dialog, "btnCancelEdit")->isHidden());

    // Passes run to 09:41, past the new 09:40 stop, so its save is logged.
    runPasses(w.scheduler, QStringLiteral("09:41:00"));
    QCOMPARE(w.recorder.events, events);
    QCOMPARE(rowLines(dialog), QStringList{final});
}

void TestTaskDialog::taskStartedWhileEdited()
{
    // The start is typed while the task waits; the task starts before the
    // form is saved: the form gives the start back and locks it, and the
    // saved task keeps recording with its new stop.
    Wired w;
    QWidget &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    enterTask(dialog, QStringLiteral("a 09:10:00 09:20:00"));
    // Ten seconds before the start the task is still waiting, so the edit opens with the start
    // editor enabled.
    runPasses(w.scheduler, QStringLiteral("09:09:50"));
    clickCentre(child<QPushButton>(*rows(dialog).value(0), "btnEdit"));
    typeTime(dialog, "timeEditStartTime", QStringLiteral("09:30:00"));

    // The pass at 09:10:00 starts the task at its old start, because the typed 09:30 has not been
    // saved yet.
    runPasses(w.scheduler, QStringLiteral("09:10:00"));
    // The form puts 09:10 back into the start editor and disables it and the start day, while the
    // edit stays open.
    QCOMPARE(child<QTimeEdit>(dialog, "timeEditStartTime")->time(), QTime(9, 10));
    QVERIFY(!child<QWidget>(dialog, "timeEditStartTime")->isEnabled());
    QVERIFY(!child<QWidget>(dialog, "dateEditStartDay")->isEnabled());
    typeTime(dialog, "timeEditEndTime", QStringLiteral("09:45:00"));
    create(dialog);
    // No refusal: a start that has already passed is accepted because the task is recording.
    QVERIFY(!dialog.findChild<QToolTipWidget *>());
    QCOMPARE(rowLines(dialog),
             QStringList{"a | 2024-1-5 09:10:00 | 2024-1-5 09:45:00 | 系统声音和麦克风 | 录制中"});

    runPasses(w.scheduler, QStringLiteral("09:46:00"));
    // Recording began at the old start and ended at the edited stop; the typed 09:30 never took
    // effect.
    QCOMPARE(w.recorder.events, (QStringList{"09:10:00 record 2", "09:45:00 save"}));
}

void TestTaskDialog::editingCancelled()
{
    Wired w;
    QWidget &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    enterTask(dialog, QStringLiteral("a 09:10:00 09:20:00"));
    enterTask(dialog, QStringLiteral("b 09:30:00 09:40:00"));
    // A name typed for a new task before the edit begins. Cancelling must bring it back, so input
    // in progress survives an edit.
    typeName(dialog, QStringLiteral("next"));
    QSignalSpy changed(&w.dialog, &RecordByTime::signal_taskChanged);
    const QStringList listed = rowLines(dialog);

    // The cancel button: the row is as it was, the form proposes a new task.
    now = at("09:08:30");
    clickCentre(child<QPushButton>(*rows(dialog).value(0), "btnEdit"));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("09:50:00"));
    clickCentre(child<QPushButton>(dialog, "btnCancelEdit"));
    QCOMPARE(w.dialog.editedTask(), -1);
    QCOMPARE(child<QLineEdit>(dialog, "lineEditTaskName")->text(), QStringLiteral("next"));
    QCOMPARE(child<QTimeEdit>(dialog, "timeEditStartTime")->time(), QTime(9, 9));
    QCOMPARE(child<QTimeEdit>(dialog, "timeEditEndTime")->time(), QTime(9, 39));
    QCOMPARE(child<QPushButton>(dialog, "btnCreateTask")->text(), QStringLiteral("创建"));
    QVERIFY(child<QPushButton>(dialog, "btnCancelEdit")->isHidden());

    // Esc: the dialog goes, and the edit with it.
    clickCentre(child<QPushButton>(*rows(dialog).value(1), "btnEdit"));
    QTest::keyClick(child<QLineEdit>(dialog, "lineEditTaskName"), Qt::Key_Escape);
    QTRY_VERIFY(dialog.isHidden());
    QCOMPARE(w.dialog.editedTask(), -1);
    // Reopened, the form is back in create mode.
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    QCOMPARE(child<QPushButton>(dialog, "btnCreateTask")->text(), QStringLiteral("创建"));

    // Removing the row being edited.
    clickCentre(child<QPushButton>(*rows(dialog).value(1), "btnEdit"));
    clickCentre(child<QPushButton>(*rows(dialog).value(1), "pushButton"));
    QCOMPARE(w.dialog.editedTask(), -1);
    QCOMPARE(rowLines(dialog), QStringList{listed.at(0)});
    QVERIFY(changed.isEmpty());
    QCOMPARE(w.scheduler.taskState(0), int(TaskWaiting));
    QCOMPARE(w.scheduler.taskState(1), -1);
}

void TestTaskDialog::rowStates_data()
{
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QString>("sleepUntil");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QStringList>("states");

    // With sleepUntil empty, passes run every second from 09:07:20. A time makes now jump there
    // first, so the seconds before it get no pass.
    QTest::newRow("before its start") << QStringList{"a 09:10:00 09:20:00"} << ""
                                      << "09:09:59" << QStringList{"等待"};
    QTest::newRow("after its start") << QStringList{"a 09:10:00 09:20:00"} << ""
                                     << "09:10:00" << QStringList{"录制中"};
    // The pass at the end second itself already marks the task finished.
    QTest::newRow("after its end: kept, marked") << QStringList{"a 09:10:00 09:20:00"} << ""
                                                 << "09:20:00" << QStringList{"已完成"};
    // A jump to 09:25, past both start and end, marks the task missed. A jump to 09:15, inside its
    // window, still starts it late.
    QTest::newRow("whole window slept through: missed") << QStringList{"a 09:10:00 09:20:00"} << "09:25:00"
                                                        << "09:25:00" << QStringList{"已错过"};
    QTest::newRow("start slept through, end not: records late")
        << QStringList{"a 09:10:00 09:20:00"} << "09:15:00"
        << "09:15:00" << QStringList{"录制中"};
    // b lies inside a's recording and is missed while a records on. When b starts exactly at a's
    // end, as in the next row, it records.
    QTest::newRow("inside another scheduled recording: missed")
        << QStringList{"a 09:10:00 09:40:00", "b 09:15:00 09:20:00"} << ""
        << "09:20:01" << QStringList{"录制中", "已错过"};
    QTest::newRow("one after the other") << QStringList{"a 09:10:00 09:20:00", "b 09:20:00 09:30:00"} << ""
                                         << "09:20:01" << QStringList{"已完成", "录制中"};
}

void TestTaskDialog::rowStates()
{
    QFETCH(QStringList, tasks);
    QFETCH(QString, sleepUntil);
    QFETCH(QString, until);
    QFETCH(QStringList, states);
    Wired w;
    QVERIFY(showAt(w.dialog, QPoint(100, 100)));
    for (const QString &task : tasks)
        enterTask(w.dialog, task);
    if (!sleepUntil.isEmpty())
        now = at(sleepUntil);
    runPasses(w.scheduler, until);
    QStringList shown;
    for (timeTaskItem *row : rows(w.dialog))
        shown << rowText(row, "labelState");
    QCOMPARE(shown, states);
    // The short wait lets the row repaint before the screenshot. The file is named from the data
    // tag with spaces turned into dashes and colons dropped, such as "states-before-its-start".
    QTest::qWait(50);
    QVERIFY(!TestSupport::saveScreenshot(&w.dialog, TestSupport::shotsDir(QStringLiteral("schedule")),
                                         QStringLiteral("states-%1")
                                             .arg(QString::fromLatin1(QTest::currentDataTag())
                                                      .replace(QLatin1Char(' '), QLatin1Char('-'))
                                                      .remove(QLatin1Char(':'))))
                 .isEmpty());
}

// The repetition is chosen with the keyboard in the form; once the task has
// recorded, its row shows the occurrence to come (5 January 2024 is a
// Friday), and an edit brings the rule back into the form.
void TestTaskDialog::repetition_data()
{
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("rowAfter");
    QTest::addColumn<QString>("tip");
    // Each data tag is the combo box text the Down presses must reach. downPresses is both the
    // number of presses and the repeat value that is sent.
    QTest::newRow("仅一次") << 0 << "r | 2024-1-5 09:10:00 | 2024-1-5 09:20:00 | 系统声音和麦克风 | 已完成"
                            << "";
    // Daily moves the next occurrence to the following day. Workdays skip the weekend, three days
    // on. Weekly moves it seven days on.
    QTest::newRow("每天") << 1 << "r | 2024-1-6 09:10:00 | 2024-1-6 09:20:00 | 系统声音和麦克风 | 等待"
                          << "重复：每天";
    QTest::newRow("工作日") << 2 << "r | 2024-1-8 09:10:00 | 2024-1-8 09:20:00 | 系统声音和麦克风 | 等待"
                            << "重复：工作日";
    QTest::newRow("每周") << 3 << "r | 2024-1-12 09:10:00 | 2024-1-12 09:20:00 | 系统声音和麦克风 | 等待"
                          << "重复：每周";
}

void TestTaskDialog::repetition()
{
    QFETCH(int, downPresses);
    QFETCH(QString, rowAfter);
    QFETCH(QString, tip);
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    auto *combo = child<QComboBox>(dialog, "comboBoxRepeat");
    QCOMPARE(combo->currentText(), QStringLiteral("仅一次"));
    // Each Down key on the focused combo box moves its current item by one.
    combo->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < downPresses; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QString::fromUtf8(QTest::currentDataTag()));

    QSignalSpy sentTask(&dialog, &RecordByTime::signal_sendTask);
    enterTask(dialog, QStringLiteral("r 09:10:00 09:20:00"));
    QCOMPARE(sentTask.size(), 1);
    QCOMPARE(sentTask.at(0).at(4).toInt(), downPresses);
    QCOMPARE(w.scheduler.task(0)->repeat, downPresses);

    // Passes up to 09:20:01 let the first occurrence record and save. A repeating task then moves
    // to its next date and waits; a once-only task stays finished.
    runPasses(w.scheduler, "09:20:01");
    QCOMPARE(w.recorder.events, (QStringList{"09:10:00 record 2", "09:20:00 save"}));
    timeTaskItem *row = rows(dialog).value(0);
    QCOMPARE(rowLine(row), rowAfter);
    // The start label's tool tip names the repeat rule; it is empty for a once-only task.
    QCOMPARE(child<QLabel>(*row, "labelStartTime")->toolTip(), tip);

    // Edited: the form shows the rule; a new one is kept with the task.
    clickCentre(child<QPushButton>(*row, "btnEdit"));
    QCOMPARE(combo->currentIndex(), downPresses);
    // RepeatWeekly is used as an index, as downPresses already is, so the enum values follow the
    // combo box order.
    combo->setCurrentIndex(RepeatWeekly);
    // A once-only task keeps its old 09:20 end, which is now past, so a later end is typed. The
    // repeating tasks already show their next date, which lies ahead.
    if (downPresses == RepeatOnce)
        typeTime(dialog, "timeEditEndTime", QStringLiteral("09:30:00"));
    create(dialog);
    QCOMPARE(w.scheduler.task(0)->repeat, int(RepeatWeekly));
    QCOMPARE(child<QLabel>(*rows(dialog).value(0), "labelStartTime")->toolTip(),
             QStringLiteral("重复：每周"));
    // The form proposes a new task again, with the rule it had before.
    QCOMPARE(combo->currentIndex(), downPresses);
}

// Tasks the scheduler took back from an earlier run have their rows as soon
// as the dialog exists, with their names and states; new tasks take indexes
// after theirs.
void TestTaskDialog::keptTasksGetTheirRows()
{
    TaskScheduler scheduler;
    FakeRecorder recorder(scheduler);
    // Builds a TaskStore::Entry as a task stored by an earlier run would hold it; all of its times
    // are on Today.
    const auto kept = [](int index, const char *name, const QString &start, const QString &end, int source,
                         int repeat, int state) {
        TaskStore::Entry entry;
        entry.index = index;
        entry.name = QString::fromUtf8(name);
        entry.start = at(start);
        entry.end = at(end);
        entry.audioSource = source;
        entry.repeat = repeat;
        entry.state = state;
        return entry;
    };
    // Closed at 08:00; now it is 09:07:20.
    scheduler.restore({kept(0, "早间新闻", "08:30:00", "09:00:00", 1, RepeatOnce, TaskWaiting),
                       kept(2, "daily", "08:40:00", "08:50:00", 0, RepeatDaily, TaskWaiting),
                       kept(-1, "own", "10:00:00", "10:10:00", 0, RepeatOnce, TaskWaiting),
                       kept(4, "later", "11:00:00", "11:30:00", 2, RepeatOnce, TaskWaiting)});
    // The dialog is built after restore, so its rows come from the scheduler's tasks at
    // construction. The task with index -1 gets no row.
    RecordByTime dialog(&scheduler);
    QObject::connect(&dialog, &RecordByTime::signal_sendTask, &scheduler, &TaskScheduler::addTask);
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    // The first task's window, 08:30 to 09:00, passed while the program was closed, so it shows as
    // missed. The daily task moves to the next day, and later still waits.
    QCOMPARE(rowLines(dialog),
             (QStringList{"早间新闻 | 2024-1-5 08:30:00 | 2024-1-5 09:00:00 | 麦克风 | 已错过",
                          "daily | 2024-1-6 08:40:00 | 2024-1-6 08:50:00 | 系统声音 | 等待",
                          "later | 2024-1-5 11:00:00 | 2024-1-5 11:30:00 | 系统声音和麦克风 | 等待"}));
    QCOMPARE(child<QLabel>(*rows(dialog).value(1), "labelStartTime")->toolTip(),
             QStringLiteral("重复：每天"));

    QSignalSpy sentTask(&dialog, &RecordByTime::signal_sendTask);
    enterTask(dialog, QStringLiteral("new 09:30:00 09:40:00"));
    QCOMPARE(sentTask.size(), 1);
    // The highest kept index is 4, so the new task gets 5.
    QCOMPARE(sentTask.at(0).at(0).toInt(), 5);
    QCOMPARE(rowNames(dialog), (QStringList{"早间新闻", "daily", "later", "new"}));
    // The kept rows work as any other: removing one cancels its task.
    QObject::connect(&dialog, &RecordByTime::signal_taskRemoved, &scheduler, &TaskScheduler::removeTask);
    // Row 2 is "later", task 4; removing it takes that task out of the scheduler.
    clickCentre(child<QPushButton>(*rows(dialog).value(2), "pushButton"));
    QVERIFY(!scheduler.task(4));
    QCOMPARE(rowNames(dialog), (QStringList{"早间新闻", "daily", "new"}));
}

void TestTaskDialog::keyboardFocusIsVisible_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inRow");
    QTest::newRow("create button") << "btnCreateTask" << false;
    QTest::newRow("name") << "lineEditTaskName" << false;
    QTest::newRow("start date") << "dateEditStartDay" << false;
    QTest::newRow("end time") << "timeEditEndTime" << false;
    QTest::newRow("radio button") << "radioButton1" << false;
    QTest::newRow("close button") << "btnClose" << false;
    // The row buttons are looked up in the single row created, since every row has its own btnEdit
    // and pushButton.
    QTest::newRow("row's edit button") << "btnEdit" << true;
    QTest::newRow("row's delete button") << "pushButton" << true;
}

void TestTaskDialog::keyboardFocusIsVisible()
{
    // The widget with the keyboard's focus looks different: its frame (the
    // middle of its top edge) or, for the close button, its whole picture.
    QFETCH(QString, name);
    QFETCH(bool, inRow);
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("10:00:00"));
    create(dialog);
    QWidget *parent = inRow ? static_cast<QWidget *>(rows(dialog).value(0)) : &dialog;
    QVERIFY(parent);
    auto *target = parent->findChild<QWidget *>(name);
    QVERIFY(target);
    // Focus goes to the list first, so the target starts without focus; each 50 ms wait lets the
    // repaint finish before the grab.
    child<QListWidget>(dialog, "listWidgetTask")->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(!target->hasFocus());
    QTest::qWait(50);
    const QImage before = target->grab().toImage();
    target->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasFocus());
    QTest::qWait(50);
    const QImage after = target->grab().toImage();
    if (name == QLatin1String("btnClose")) {
        QVERIFY(before != after);
    } else {
        const QPoint edge(before.width() / 2, 0);
        QVERIFY2(before.pixel(edge) != after.pixel(edge),
                 qPrintable(QColor(before.pixel(edge)).name() + QStringLiteral(" stays")));
    }
}

void TestTaskDialog::rowNameElision_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("elided");
    // An empty name is accepted and shown empty, with no tool tip.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("short") << "会议" << false;
    QTest::newRow("long") << "晨间会议录音-第二部分（产品评审与季度规划讨论）" << true;
}

void TestTaskDialog::rowNameElision()
{
    // The name takes the room the fixed columns leave in a row as wide as
    // the dialog's list; a name wider than that is elided, whole in its tool tip.
    QFETCH(QString, name);
    QFETCH(bool, elided);
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(100, 100)));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("10:00:00"));
    // Set directly without key events, which also allows the empty name.
    child<QLineEdit>(dialog, "lineEditTaskName")->setText(name);
    create(dialog);
    timeTaskItem *row = rows(dialog).value(0);
    QVERIFY(row);
    // The wait lets the row's layout settle, so the label has its final width.
    QTest::qWait(50);
    auto *label = child<QLabel>(*row, "labelTaskName");
    // A name column narrower than 100 pixels fails the test, and the failure message gives the
    // width.
    QVERIFY2(label->width() > 100, qPrintable(QString::number(label->width())));
    if (elided) {
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QCOMPARE(label->toolTip(), name);
    } else {
        QCOMPARE(label->text(), name);
        QVERIFY(label->toolTip().isEmpty());
    }
    // The other columns show their texts whole.
    for (const char *column : {"labelStartTime", "labelEndTime", "labelSource", "labelState"}) {
        auto *text = child<QLabel>(*row, column);
        QVERIFY2(text->fontMetrics().horizontalAdvance(text->text()) <= text->contentsRect().width(), column);
    }
}

void TestTaskDialog::rowsReportTheirOwnIndex()
{
    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    // Both rows show the same texts and differ only in their indexes, 4 and 7.
    auto *first = new timeTaskItem("task1", "2024-1-5 09:07:00", "2024-1-5 10:00:00", 4, &holder);
    auto *second = new timeTaskItem("task1", "2024-1-5 09:07:00", "2024-1-5 10:00:00", 7, &holder);
    layout->addWidget(first);
    layout->addWidget(second);
    QVERIFY(showAt(holder, QPoint(100, 100)));
    QSignalSpy firstSpy(first, &timeTaskItem::signal_deleteFile);
    QSignalSpy secondSpy(second, &timeTaskItem::signal_deleteFile);
    // Clicked in reverse order; each spy must still hold exactly one signal, carrying its own
    // row's index.
    clickCentre(child<QPushButton>(*second, "pushButton"));
    clickCentre(child<QPushButton>(*first, "pushButton"));
    QCOMPARE(firstSpy, (QList<QVariantList>{{4}}));
    QCOMPARE(secondSpy, (QList<QVariantList>{{7}}));
}

void TestTaskDialog::columnsUnderTheirHeaders_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<int>("count");
    // At scale 1.0 and 1.5, twelve rows bring up the list's vertical scroll bar and a single row
    // does not.
    QTest::newRow("1.0, one row") << 1.0f << 1;
    QTest::newRow("1.0, a scroll bar's worth") << 1.0f << 12;
    QTest::newRow("1.5, one row") << 1.5f << 1;
    QTest::newRow("1.5, a scroll bar's worth") << 1.5f << 12;
    QTest::newRow("2.0, one row") << 2.0f << 1;
}

void TestTaskDialog::columnsUnderTheirHeaders()
{
    // Every column of every row starts where its header starts and is as
    // wide, with the list's scroll bar shown or not.
    QFETCH(float, scale);
    QFETCH(int, count);
    // Set before Wired, so the dialog is built at this scale; cleanup sets it back to 1.0.
    uiScale = scale;
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(40, 40)));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("10:00:00"));
    for (int i = 0; i < count; ++i)
        create(dialog);
    auto *list = child<QListWidget>(dialog, "listWidgetTask");
    // The scroll bar must appear exactly when there are more than five rows, at every scale.
    QTRY_COMPARE(list->verticalScrollBar()->isVisible(), count > 5);
    QTest::qWait(50);
    const QList<QPair<const char *, const char *>> columns = {{"label_5", "labelTaskName"},
                                                              {"label_6", "labelStartTime"},
                                                              {"label_7", "labelEndTime"},
                                                              {"label_11", "labelSource"},
                                                              {"label_12", "labelState"}};
    for (timeTaskItem *row : rows(dialog)) {
        for (const auto &column : columns) {
            // The headers label_5, label_6, label_7, label_11 and label_12 head the name, start,
            // end, source and state cells. Header and cell are both mapped into the dialog so
            // their x positions can be compared.
            QWidget *header = child<QLabel>(dialog, column.first);
            QWidget *cell = child<QLabel>(*row, column.second);
            QCOMPARE(cell->mapTo(&dialog, QPoint()).x(), header->mapTo(&dialog, QPoint()).x());
            QCOMPARE(cell->width(), header->width());
        }
        auto *action = child<QLabel>(dialog, "label_8");
        QCOMPARE(child<QPushButton>(*row, "btnEdit")->mapTo(&dialog, QPoint()).x(),
                 action->mapTo(&dialog, QPoint()).x());
        // Nothing of the row lies beyond the list's viewport.
        auto *remove = child<QPushButton>(*row, "pushButton");
        // The delete button's right edge, mapped into the viewport, must not pass the viewport's
        // width, so a scroll bar that is shown covers no part of the row.
        QVERIFY(remove->mapTo(list->viewport(), QPoint(remove->width(), 0)).x() <= list->viewport()->width());
    }
}

void TestTaskDialog::screenshots_data()
{
    QTest::addColumn<float>("scale");
    QTest::newRow("1.0") << 1.0f;
    QTest::newRow("1.5") << 1.5f;
}

void TestTaskDialog::screenshots()
{
    QFETCH(float, scale);
    // Set before Wired, so the dialog is built at this scale.
    uiScale = scale;
    Wired w;
    RecordByTime &dialog = w.dialog;
    QVERIFY(showAt(dialog, QPoint(60, 60)));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("10:00:00"));
    create(dialog);
    // The second task differs in name, times and source, so the two rows differ in every column.
    typeName(dialog, QStringLiteral("晨间会议录音-第二部分"));
    typeTime(dialog, "timeEditStartTime", QStringLiteral("11:30:00"));
    typeTime(dialog, "timeEditEndTime", QStringLiteral("12:15:00"));
    QTest::mouseClick(child<QRadioButton>(dialog, "radioButton2"), Qt::LeftButton, {}, QPoint(8, 15));
    create(dialog);
    QCOMPARE(rows(dialog).size(), 2);
    // 200 ms lets painting finish before the shot. The file is named by the scale as QString::arg
    // prints it: "taskdialog-1" and "taskdialog-1.5".
    QTest::qWait(200);
    const QString path =
        TestSupport::saveScreenshot(&dialog, TestSupport::shotsDir(QStringLiteral("schedule")),
                                    QStringLiteral("taskdialog-%1").arg(scale));
    QVERIFY(!path.isEmpty());

    // The refusal, shown over the dialog.
    typeTime(dialog, "timeEditEndTime", QStringLiteral("11:00:00"));
    // An end of 11:00 before the 11:30 start is refused as out of order, which also logs this
    // debug line.
    QTest::ignoreMessage(QtDebugMsg, "time err: start time can not bigger end time");
    create(dialog);
    auto *prompt = dialog.findChild<QToolTipWidget *>();
    // The prompt is waited for until it is exposed, then given time to paint before its
    // screenshot.
    QVERIFY(prompt && QTest::qWaitForWindowExposed(prompt));
    QTest::qWait(200);
    QVERIFY(!TestSupport::saveScreenshot(prompt, TestSupport::shotsDir(QStringLiteral("schedule")),
                                         QStringLiteral("refusal-%1").arg(scale))
                 .isEmpty());
}

// QTEST_MAIN creates the application object the widgets need and runs the test slots.
QTEST_MAIN(TestTaskDialog)
#include "tst_taskdialog.moc"
