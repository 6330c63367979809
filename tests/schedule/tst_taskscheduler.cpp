/*
 * Drives TaskScheduler through a fake recorder under a clock whose source each test points at a
 * local time value, so passes happen at chosen instants without waiting. The run helper replays a
 * script second by second: first that second's steps, then a recorder tick, then one scheduler
 * pass. It returns the recorder's timed log, and table-driven tests compare that log and the
 * task-state signals with expected lines. Other tests check the error file, clearing, the per-task
 * view and its signals, repeating tasks stepped minute by minute, and tasks restored from stored
 * entries.
 */
#include "AudioSource.h"
#include "Clock.h"
#include "FakeRecorder.h"
#include "TaskScheduler.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every script time falls on this one day, so times in the tables are written without a date.
const QDate Day(2024, 3, 1);

QDateTime at(const QString &time)
{
    // Seconds are tried first; "10:00" fails that format and falls back to hh:mm, giving 10:00:00.
    QTime t = QTime::fromString(time, QStringLiteral("hh:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(time, QStringLiteral("hh:mm"));
    return QDateTime(Day, t);
}

// Runs a script against a scheduler and a fake recorder. Each step is
// "hh:mm:ss verb args"; the clock walks second by second from the first step
// to `until`, and at every second the steps of that second run first, then one
// pass. Verbs:
//   add I hh:mm hh:mm D   hand a task (row index I, start, end, source D) over
//   remove I              the row with index I is removed
//   start / stop          the user presses the start/pause or the stop control
//   sleep hh:mm:ss        the machine sleeps: no pass until that time
//   edit I hh:mm hh:mm D  the task with row index I gets new times and source
//   idle                  the recorder becomes idle without a stop (a failure)
//   slowsave N            from now on a stop takes N seconds to save
// The task states sent are collected into `states` when given, as
// "hh:mm:ss I state" with the state's name.
QStringList run(const QStringList &steps, const QString &until, QStringList *states = nullptr)
{
    // The walk starts at the first step's time, or at `until` when there are no steps, so a script
    // with no steps gets a single pass.
    QDateTime now = at(steps.isEmpty() ? until : steps.first().section(QLatin1Char(' '), 0, 0));
    // The lambda reads `now` by reference, so every change of `now` below is what the scheduler
    // sees as the current time.
    Clock::setSource([&now] { return now; });
    TaskScheduler scheduler;
    FakeRecorder recorder(scheduler);
    if (states) {
        // The state value is used as an index into names, so the names must stay in the order of
        // the state values 0 to 3.
        QObject::connect(&scheduler, &TaskScheduler::taskStateChanged, [&now, states](int index, int state) {
            static const char *const names[] = {"waiting", "recording", "finished", "missed"};
            states->append(QStringLiteral("%1 %2 %3")
                               .arg(now.toString(QStringLiteral("hh:mm:ss")))
                               .arg(index)
                               .arg(QLatin1String(names[state])));
        });
    }

    const QDateTime end = at(until);
    int next = 0;
    // `until` itself is included, so a task ending at 11:00:00 still gets its pass at that second.
    for (; now <= end; now = now.addSecs(1)) {
        // Steps must be in time order and must not fall inside a slept stretch: a step whose time
        // has already gone by never matches, and it holds back every step after it.
        for (; next < steps.size(); ++next) {
            const QStringList word = steps.at(next).split(QLatin1Char(' '));
            // A step of a later second stops the inner loop and waits for the outer loop to reach
            // its time.
            if (at(word.at(0)) != now)
                break;
            const QString verb = word.at(1);
            if (verb == QLatin1String("add")) {
                if (!scheduler.addTask(word.at(2).toInt(), at(word.at(3)), at(word.at(4)),
                                       word.at(5).toInt()))
                    recorder.events.append(word.at(0) + QStringLiteral(" refused ") + word.at(2));
            } else if (verb == QLatin1String("remove")) {
                scheduler.removeTask(word.at(2).toInt());
            } else if (verb == QLatin1String("start")) {
                recorder.pressStart();
            } else if (verb == QLatin1String("stop")) {
                recorder.pressStop();
            } else if (verb == QLatin1String("sleep")) {
                // Moving `now` forward skips every pass in between. Steps at the wake time still
                // run in this same inner loop, and a pass follows at once; for "10:00:01 sleep
                // 10:20:00", the next pass is at 10:20:00.
                now = at(word.at(2));
            } else if (verb == QLatin1String("edit")) {
                if (!scheduler.updateTask(word.at(2).toInt(), at(word.at(3)), at(word.at(4)),
                                          word.at(5).toInt()))
                    recorder.events.append(word.at(0) + QStringLiteral(" edit refused ") + word.at(2));
            } else if (verb == QLatin1String("idle")) {
                recorder.fail();
            } else if (verb == QLatin1String("slowsave")) {
                recorder.saveSeconds = word.at(2).toInt();
            }
        }
        // The tick comes before the pass, so a save that ends this second leaves the recorder idle
        // when the scheduler looks, and the next task can start in that same second.
        recorder.tick();
        scheduler.slot_timeOut();
    }
    // Reset here so that no later Clock::now() reads the local `now` once this function has
    // returned.
    Clock::setSource({});
    return recorder.events;
}

} // namespace

class TestTaskScheduler : public QObject
{
    Q_OBJECT

private slots:
    // The clock is reset after every test function. This also covers a failed check that returns
    // early, and tests whose own bodies never reset it.
    void cleanup() { Clock::setSource({}); }

    void passes_data();
    void passes();
    void states_data();
    void states();
    void edits_data();
    void edits();
    void refusalWritesTheErrorFile();
    void futureStartAndClear();
    void tasksAsWindowsReadThem();
    void repeats_data();
    void repeats();
    void restore_data();
    void restore();
};

// Each row is a script, the last second to walk to, and the recorder's log expected from run.
void TestTaskScheduler::passes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("no tasks: a pass does nothing") << QStringList{} << "10:00:30" << QStringList{};

    // Task 1 finds the recorder busy with task 0 and never records. Its end at 10:45 still sends a
    // stop, and task 0 starts again at the next pass with source 0.
    QTest::newRow("overlap: the inner end stops the outer task, which starts again with its own source")
        << QStringList{"09:59:00 add 0 10:00 11:00 0", "09:59:00 add 1 10:30 10:45 1"} << "11:00:05"
        << QStringList{"10:00:00 record 0", "10:45:00 save", "10:45:01 record 0", "11:00:00 save"};

    // While a stop saves, the recorder still records: no task takes that
    // recording over; the next one starts once the recorder is idle.
    QTest::newRow("slow save: the overlapped task starts again once the recording is saved")
        << QStringList{"09:59:00 slowsave 3", "09:59:00 add 0 10:00 11:00 0", "09:59:00 add 1 10:30 10:45 1"}
        << "11:00:05" << QStringList{"10:00:00 record 0", "10:45:00 save", "10:45:03 saved",
                                     "10:45:03 record 0", "11:00:00 save", "11:00:03 saved"};

    // The stop at 10:30:00 takes two seconds, and task 1 starts in the same second the save ends,
    // 10:30:02, because that tick comes before the pass.
    QTest::newRow("slow save: back to back, the second starts once the first is saved")
        << QStringList{"09:59:00 slowsave 2", "09:59:00 add 0 10:00 10:30 0", "09:59:00 add 1 10:30 11:00 1"}
        << "11:00:05" << QStringList{"10:00:00 record 0", "10:30:00 save", "10:30:02 saved",
                                     "10:30:02 record 1", "11:00:00 save", "11:00:02 saved"};

    // Without a slow save the recorder is idle right after the 10:30:00 pass, yet task 1 only
    // starts at the pass of 10:30:01.
    QTest::newRow("back to back: the second starts one pass after the first ends")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "09:59:00 add 1 10:30 11:00 1"} << "11:00:05"
        << QStringList{"10:00:00 record 0", "10:30:00 save", "10:30:01 record 1", "11:00:00 save"};

    // Adding at 10:05:00 a task ending at 10:05 is accepted because its end is not before now. The
    // recording started by hand uses the recorder's default source 2, and this task's end stops
    // it.
    QTest::newRow("end exactly now: accepted, never records, its end stops the recording in progress")
        << QStringList{"10:00:00 start", "10:05:00 add 0 10:00 10:05 1"} << "10:06:00"
        << QStringList{"10:00:00 record 2", "10:05:00 save"};

    // Times count to the second: a task within one minute records its forty
    // seconds, and one that would record nothing is not taken.
    QTest::newRow("seconds count: start and end in the same minute")
        << QStringList{"04:24:50 add 0 04:25:00 04:25:40 1"} << "04:26:00"
        << QStringList{"04:25:00 record 1", "04:25:40 save"};
    // An end equal to the start would record nothing and is refused; run logs the refusal with the
    // row index.
    QTest::newRow("end equal to the start: refused") << QStringList{"10:00:00 add 0 10:05:30 10:05:30 1"}
                                                     << "10:06:00" << QStringList{"10:00:00 refused 0"};
    QTest::newRow("end before the start: refused") << QStringList{"10:00:00 add 0 10:05:30 10:05:29 1"}
                                                   << "10:06:00" << QStringList{"10:00:00 refused 0"};

    // Here the end, 10:04, is a minute before now, 10:05:00, so the task is refused.
    QTest::newRow("end one minute past: refused")
        << QStringList{"10:05:00 add 0 10:00 10:04 1"} << "10:06:00" << QStringList{"10:05:00 refused 0"};

    // The step runs before that second's pass, so the late task records in the very second it is
    // added.
    QTest::newRow("start already past: starts at the next pass")
        << QStringList{"10:10:00 add 0 10:00 10:30 1"} << "10:31:00"
        << QStringList{"10:10:00 record 1", "10:30:00 save"};

    QTest::newRow("a finished task leaves, the next ones keep their own sources")
        << QStringList{"09:59:00 add 0 10:00 10:10 1", "09:59:00 add 1 10:20 10:30 0",
                       "09:59:00 add 2 10:40 10:50 2"}
        << "10:51:00" << QStringList{"10:00:00 record 1", "10:10:00 save",     "10:20:00 record 0",
                                     "10:30:00 save",     "10:40:00 record 2", "10:50:00 save"};

    // The hand stop finishes the task: nothing is sent at its end any more.
    QTest::newRow("stopped by hand: not started again, nothing at its end")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "10:10:00 stop"} << "10:31:00"
        << QStringList{"10:00:00 record 0", "10:10:00 save"};

    // The task's window, 10:05 to 10:10, lies wholly in the sleep. Its end is only seen at
    // 10:20:00, and it stops the hand-started recording then.
    QTest::newRow("window slept through: never records, its end stops the recording in progress")
        << QStringList{"09:59:00 add 0 10:05 10:10 0", "10:00:00 start", "10:00:01 sleep 10:20:00"}
        << "10:21:00" << QStringList{"10:00:00 record 2", "10:20:00 save"};

    // A start never pauses a recording: the running one becomes the task's,
    // and the task's end stops it.
    QTest::newRow("start while recording by hand: goes on, the task's end stops it")
        << QStringList{"09:50:00 start", "09:59:00 add 0 10:00 10:30 0"} << "10:31:00"
        << QStringList{"09:50:00 record 2", "10:30:00 save"};

    // The scheduler's start request presses the start control, which resumes a paused recording;
    // on a running one the same press would pause it, so no press is made then.
    QTest::newRow("start while paused: resumes")
        << QStringList{"09:50:00 start", "09:55:00 start", "09:59:00 add 0 10:00 10:30 0"} << "10:31:00"
        << QStringList{"09:50:00 record 2", "09:55:00 pause", "10:00:00 resume", "10:30:00 save"};

    // The adopted recording counts as the task's, so removing the task stops it at once.
    QTest::newRow("removing the adopted task stops the hand-started recording")
        << QStringList{"09:50:00 start", "09:59:00 add 0 10:00 10:30 0", "10:10:00 remove 0"} << "10:31:00"
        << QStringList{"09:50:00 record 2", "10:10:00 save"};

    // A removed row cancels its task.
    QTest::newRow("removed before its start: never records")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "09:59:30 remove 0"} << "10:31:00" << QStringList{};

    // The removal sends the stop in its own second, not at the next pass.
    QTest::newRow("removed while recording: saved at once, nothing at its end")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "10:10:00 remove 0"} << "10:31:00"
        << QStringList{"10:00:00 record 0", "10:10:00 save"};

    // The removal step runs before the 10:35:00 pass, so task 0's save and task 1's start both
    // fall in that second.
    QTest::newRow("removed while recording: an overlapping task starts at the next pass")
        << QStringList{"09:59:00 add 0 10:00 11:00 0", "09:59:00 add 1 10:30 10:45 1", "10:35:00 remove 0"}
        << "11:01:00"
        << QStringList{"10:00:00 record 0", "10:35:00 save", "10:35:00 record 1", "10:45:00 save"};

    QTest::newRow("removing a waiting task leaves the running one alone")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "09:59:00 add 1 10:40 10:50 1", "10:10:00 remove 1"}
        << "10:51:00" << QStringList{"10:00:00 record 0", "10:30:00 save"};

    QTest::newRow("removing an earlier task: the later ones keep their own times and sources")
        << QStringList{"09:59:00 add 0 10:00 10:10 1", "09:59:00 add 1 10:20 10:30 0",
                       "09:59:00 add 2 10:40 10:50 2", "09:59:30 remove 1"}
        << "10:51:00"
        << QStringList{"10:00:00 record 1", "10:10:00 save", "10:40:00 record 2", "10:50:00 save"};

    // After the hand stop at 10:05 the task is already finished, so removing it sends no further
    // stop.
    QTest::newRow("removing a task whose recording was stopped by hand sends nothing")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "10:05:00 stop", "10:10:00 remove 0"} << "10:31:00"
        << QStringList{"10:00:00 record 0", "10:05:00 save"};
}

// Only the recorder's log is compared; the state signals are not collected here.
void TestTaskScheduler::passes()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, until);
    QFETCH(QStringList, events);
    QCOMPARE(run(steps, until), events);
}

// Same scripts as passes, but what is compared is the sequence of taskStateChanged signals, each
// stamped with the second it was sent in.
void TestTaskScheduler::states_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QStringList>("states");

    QTest::newRow("waits, records, finishes")
        << QStringList{"09:59:00 add 0 10:00 10:30 0"} << "10:31:00"
        << QStringList{"09:59:00 0 waiting", "10:00:00 0 recording", "10:30:00 0 finished"};

    QTest::newRow("whole window slept through: missed")
        << QStringList{"09:59:00 add 0 10:05 10:10 0", "09:59:01 sleep 10:20:00"} << "10:21:00"
        << QStringList{"09:59:00 0 waiting", "10:20:00 0 missed"};

    // Added at its own end, the task is reported waiting and then missed within the same second.
    QTest::newRow("end exactly now: missed at the first pass")
        << QStringList{"10:05:00 add 0 10:00 10:05 1"} << "10:06:00"
        << QStringList{"10:05:00 0 waiting", "10:05:00 0 missed"};

    QTest::newRow("start slept through, end not: records late and finishes")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "09:59:01 sleep 10:20:00"} << "10:31:00"
        << QStringList{"09:59:00 0 waiting", "10:20:00 0 recording", "10:30:00 0 finished"};

    // The inner task never gets the recorder: missed. Its end stops the outer
    // recording, whose task waits one pass and records again.
    QTest::newRow("inside another scheduled recording: missed")
        << QStringList{"09:59:00 add 0 10:00 11:00 0", "09:59:00 add 1 10:30 10:45 1"} << "11:00:05"
        << QStringList{"09:59:00 0 waiting", "09:59:00 1 waiting", "10:00:00 0 recording",
                       "10:45:00 0 waiting", "10:45:00 1 missed",  "10:45:01 0 recording",
                       "11:00:00 0 finished"};

    // Task 0 is finished at 10:30:00, and task 1 starts recording one pass later, at 10:30:01.
    QTest::newRow("back to back: both finish")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "09:59:00 add 1 10:30 11:00 1"} << "11:00:05"
        << QStringList{"09:59:00 0 waiting",  "09:59:00 1 waiting",   "10:00:00 0 recording",
                       "10:30:00 0 finished", "10:30:01 1 recording", "11:00:00 1 finished"};

    QTest::newRow("stopped by hand: finished at once")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "10:10:00 stop"} << "10:31:00"
        << QStringList{"09:59:00 0 waiting", "10:00:00 0 recording", "10:10:00 0 finished"};

    // Tasks entered outside the dialog have indexes from -1 down.
    QTest::newRow("own task stopped by hand: finished at once")
        << QStringList{"09:59:00 add -1 10:00 10:30 0", "10:10:00 stop"} << "10:31:00"
        << QStringList{"09:59:00 -1 waiting", "10:00:00 -1 recording", "10:10:00 -1 finished"};

    // fail makes the recorder idle without a save line; the scheduler then reports the task
    // finished and does not start it again.
    QTest::newRow("recording failed: finished, not started again")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "10:00:05 idle"} << "10:31:00"
        << QStringList{"09:59:00 0 waiting", "10:00:00 0 recording", "10:00:05 0 finished"};

    QTest::newRow("adopts a recording started by hand")
        << QStringList{"09:50:00 start", "09:59:00 add 0 10:00 10:30 0"} << "10:31:00"
        << QStringList{"09:59:00 0 waiting", "10:00:00 0 recording", "10:30:00 0 finished"};

    // The start press at 10:05 pauses the recording, and the task still reports recording until
    // its end.
    QTest::newRow("paused by hand: still recording, finished at its end")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "10:05:00 start"} << "10:31:00"
        << QStringList{"09:59:00 0 waiting", "10:00:00 0 recording", "10:30:00 0 finished"};

    QTest::newRow("a finished task is passed over by the later passes")
        << QStringList{"09:59:00 add 0 10:00 10:10 0", "09:59:00 add 1 10:20 10:30 1"} << "10:31:00"
        << QStringList{"09:59:00 0 waiting",  "09:59:00 1 waiting",   "10:00:00 0 recording",
                       "10:10:00 0 finished", "10:20:00 1 recording", "10:30:00 1 finished"};
}

// The recorder's log is discarded; only the sent states matter here.
void TestTaskScheduler::states()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, until);
    QFETCH(QStringList, states);
    QStringList sent;
    run(steps, until, &sent);
    QCOMPARE(sent, states);
}

// Each row checks both the recorder's log and the states, since an edit can change either.
void TestTaskScheduler::edits_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("states");

    // The edit at 09:59:30 moves the waiting task's start and end and changes its source from 0 to
    // 1, so the "record" line shows the new source.
    QTest::newRow("waiting task moved later: records at its new times with its new source")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "09:59:30 edit 0 10:10 10:20 1"} << "10:31:00"
        << QStringList{"10:10:00 record 1", "10:20:00 save"}
        << QStringList{"09:59:00 0 waiting", "10:10:00 0 recording", "10:20:00 0 finished"};

    QTest::newRow("recording task's end moved later: records on")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "10:10:00 edit 0 10:00 10:40 0"} << "10:41:00"
        << QStringList{"10:00:00 record 0", "10:40:00 save"}
        << QStringList{"09:59:00 0 waiting", "10:00:00 0 recording", "10:40:00 0 finished"};

    QTest::newRow("recording task's end moved to now: ends at the next pass")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "10:10:00 edit 0 10:00 10:10 0"} << "10:31:00"
        << QStringList{"10:00:00 record 0", "10:10:00 save"}
        << QStringList{"09:59:00 0 waiting", "10:00:00 0 recording", "10:10:00 0 finished"};

    // Once recording, a task's start and source are fixed: both edits are refused, and the task
    // ends at its old time, 10:30.
    QTest::newRow("recording task's start or source cannot change")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "10:10:00 edit 0 10:05 10:40 0",
                       "10:10:00 edit 0 10:00 10:40 1"}
        << "10:31:00"
        << QStringList{"10:00:00 record 0", "10:10:00 edit refused 0", "10:10:00 edit refused 0",
                       "10:30:00 save"}
        << QStringList{"09:59:00 0 waiting", "10:00:00 0 recording", "10:30:00 0 finished"};

    QTest::newRow("waiting task given an end already past: refused")
        << QStringList{"09:59:00 add 0 10:00 10:30 0", "09:59:30 edit 0 09:00 09:30 0"} << "10:31:00"
        << QStringList{"09:59:30 edit refused 0", "10:00:00 record 0", "10:30:00 save"}
        << QStringList{"09:59:00 0 waiting", "10:00:00 0 recording", "10:30:00 0 finished"};

    // When the task is found missed at 10:10:00, a stop is still sent. The recorder is idle, so it
    // logs "stop idle". New times at 10:10:30 make the task wait again.
    QTest::newRow("missed task given new times: waits again and records")
        << QStringList{"09:59:00 add 0 10:00 10:05 0", "09:59:01 sleep 10:10:00",
                       "10:10:30 edit 0 10:12 10:14 1"}
        << "10:15:00" << QStringList{"10:10:00 stop idle", "10:12:00 record 1", "10:14:00 save"}
        << QStringList{"09:59:00 0 waiting", "10:10:00 0 missed", "10:10:30 0 waiting",
                       "10:12:00 0 recording", "10:14:00 0 finished"};

    // Index 7 was never added: the edit is refused and no state is sent.
    QTest::newRow("unknown task: refused") << QStringList{"09:59:00 edit 7 10:00 10:30 0"} << "09:59:05"
                                           << QStringList{"09:59:00 edit refused 7"} << QStringList{};
}

void TestTaskScheduler::edits()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, until);
    QFETCH(QStringList, events);
    QFETCH(QStringList, states);
    QStringList sent;
    QCOMPARE(run(steps, until, &sent), events);
    QCOMPARE(sent, states);
}

// The error file is looked for in the current directory, so the test moves into a fresh temporary
// directory and goes back at the end.
void TestTaskScheduler::refusalWritesTheErrorFile()
{
    QTemporaryDir dir(TestSupport::testRoot() + QStringLiteral("/errout-XXXXXX"));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    QDateTime now = at("10:05:00");
    Clock::setSource([&now] { return now; });
    TaskScheduler scheduler;
    // An end equal to now is accepted and writes no error file.
    QVERIFY(scheduler.addTask(0, at("10:00:00"), at("10:05:00"), 0));
    QVERIFY(!QFile::exists(QStringLiteral("errOut.txt")));
    // An end one minute before now is refused; the refusal writes errOut.txt with the exact text
    // compared below.
    QVERIFY(!scheduler.addTask(1, at("10:00:00"), at("10:04:00"), 0));

    QFile file(QStringLiteral("errOut.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("can not record audio: end time must bigger current time"));
    QDir::setCurrent(previous);
}

// Checks hasFutureStart before and after tasks are added, and that clear leaves later passes with
// nothing to do.
void TestTaskScheduler::futureStartAndClear()
{
    QDateTime now = at("10:00:00");
    Clock::setSource([&now] { return now; });
    TaskScheduler scheduler;
    FakeRecorder recorder(scheduler);
    QVERIFY(!scheduler.hasFutureStart());

    // This task's start, 09:50, is already past at 10:00, so it does not count as a future start.
    scheduler.addTask(0, at("09:50:00"), at("10:30:00"), 1);
    QVERIFY(!scheduler.hasFutureStart());
    scheduler.addTask(1, at("10:40:00"), at("10:50:00"), 0);
    QVERIFY(scheduler.hasFutureStart());

    // One pass starts the task whose window is open, with its source 1.
    scheduler.slot_timeOut();
    QVERIFY(scheduler.isTimeRecording());
    QCOMPARE(recorder.events, QStringList{"10:00:00 record 1"});

    // Closing anyway: the tasks are gone, the running recording is left to
    // the closing program, and no later pass does anything.
    scheduler.clear();
    QVERIFY(!scheduler.hasFutureStart());
    QVERIFY(!scheduler.isTimeRecording());
    // The walk crosses task 1's former window, 10:40 to 10:50, and the log gains nothing.
    for (now = at("10:00:01"); now <= at("10:51:00"); now = now.addSecs(60))
        scheduler.slot_timeOut();
    QCOMPARE(recorder.events, QStringList{"10:00:00 record 1"});
}

// Follows one task through the view returned by task() and through the taskChanged and taskRemoved
// signals.
void TestTaskScheduler::tasksAsWindowsReadThem()
{
    QDateTime now = at("09:59:00");
    Clock::setSource([&now] { return now; });
    TaskScheduler scheduler;
    FakeRecorder recorder(scheduler);
    QSignalSpy changed(&scheduler, &TaskScheduler::taskChanged);
    QSignalSpy removed(&scheduler, &TaskScheduler::taskRemoved);
    // Before any add, task() returns an empty optional.
    QVERIFY(!scheduler.task(0));

    QVERIFY(scheduler.addTask(0, at("10:00:00"), at("10:30:00"), 1));
    std::optional<TaskScheduler::TaskView> task = scheduler.task(0);
    QVERIFY(task);
    QCOMPARE(task->start, at("10:00:00"));
    QCOMPARE(task->end, at("10:30:00"));
    QCOMPARE(task->audioSource, 1);
    QCOMPARE(task->state, TaskWaiting);

    // A refused edit changes nothing and is not announced.
    QVERIFY(!scheduler.updateTask(0, at("09:00:00"), at("09:30:00"), 0));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(scheduler.task(0)->end, at("10:30:00"));

    QVERIFY(scheduler.updateTask(0, at("10:10:00"), at("10:20:00"), 2));
    // The accepted edit sends taskChanged once, with the row index 0 as its only argument.
    QCOMPARE(changed, (QList<QVariantList>{{0}}));
    task = scheduler.task(0);
    QCOMPARE(task->start, at("10:10:00"));
    QCOMPARE(task->end, at("10:20:00"));
    QCOMPARE(task->audioSource, 2);

    now = at("10:10:00");
    scheduler.slot_timeOut();
    QCOMPARE(scheduler.task(0)->state, TaskRecording);
    // A recording task may change its end when its start and source stay the same, and that edit
    // is announced as the second change.
    QVERIFY(scheduler.updateTask(0, at("10:10:00"), at("10:25:00"), 2));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(scheduler.task(0)->end, at("10:25:00"));

    // Removing an unknown index sends no taskRemoved.
    scheduler.removeTask(7);
    QCOMPARE(removed.size(), 0);
    // The removal is announced before the recording it held is stopped.
    QStringList eventsAtRemoval;
    // This copies the log at the moment taskRemoved is received, to show what the recorder had
    // done before the stop.
    connect(&scheduler, &TaskScheduler::taskRemoved, this,
            [&recorder, &eventsAtRemoval] { eventsAtRemoval = recorder.events; });
    scheduler.removeTask(0);
    QCOMPARE(removed, (QList<QVariantList>{{0}}));
    QVERIFY(!scheduler.task(0));
    // Only the start is in the log at removal time; the save comes after the signal, as the full
    // log shows.
    QCOMPARE(eventsAtRemoval, QStringList{"10:10:00 record 2"});
    QCOMPARE(recorder.events, (QStringList{"10:10:00 record 2", "10:10:00 save"}));
}

// A repeating task over several days: the clock walks minute by minute from
// the task's entry to `until`, with one pass each minute, except over a
// stretch without passes (the program closed) from `closedFrom` to
// `closedUntil`. What the scheduler sends is written down with its day.
void TestTaskScheduler::repeats_data()
{
    // nextStart is the start the task's view should show once the walk is over.
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QDateTime>("closedFrom");
    QTest::addColumn<QDateTime>("closedUntil");
    QTest::addColumn<QDateTime>("until");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QDateTime>("nextStart");

    // 1 March 2024 is a Friday.
    const auto on = [](int day, const char *time) {
        return QDateTime(QDate(2024, 3, day),
                         QTime::fromString(QLatin1String(time), QStringLiteral("hh:mm")));
    };
    // An invalid closedFrom means no stretch without passes, because repeats checks isValid first.
    const QDateTime never;
    // A single task stays finished, so its view keeps the start of the occurrence it recorded.
    QTest::newRow("once: records once, then stays finished")
        << int(RepeatOnce) << never << never << on(4, "12:00")
        << QStringList{"03-01 10:00 recording", "03-01 10:30 finished", "03-01 10:30 save"} << on(1, "10:00");
    // At each end the task reports finished and then waiting for the next day, before the stop is
    // logged as save.
    QTest::newRow("every day: each day at its times")
        << int(RepeatDaily) << never << never << on(3, "12:00")
        << QStringList{"03-01 10:00 recording", "03-01 10:30 finished",  "03-01 10:30 waiting",
                       "03-01 10:30 save",      "03-02 10:00 recording", "03-02 10:30 finished",
                       "03-02 10:30 waiting",   "03-02 10:30 save",      "03-03 10:00 recording",
                       "03-03 10:30 finished",  "03-03 10:30 waiting",   "03-03 10:30 save"}
        << on(4, "10:00");
    // The Friday occurrence is followed by Monday's, 03-04; no state is sent over the weekend.
    QTest::newRow("working days: from Friday to Monday")
        << int(RepeatWorkdays) << never << never << on(5, "12:00")
        << QStringList{"03-01 10:00 recording", "03-01 10:30 finished",  "03-01 10:30 waiting",
                       "03-01 10:30 save",      "03-04 10:00 recording", "03-04 10:30 finished",
                       "03-04 10:30 waiting",   "03-04 10:30 save",      "03-05 10:00 recording",
                       "03-05 10:30 finished",  "03-05 10:30 waiting",   "03-05 10:30 save"}
        << on(6, "10:00");
    // The 03-08 occurrence is followed by the one on 03-15, the expected next start.
    QTest::newRow("every week: seven days later")
        << int(RepeatWeekly) << never << never << on(9, "12:00")
        << QStringList{"03-01 10:00 recording", "03-01 10:30 finished",  "03-01 10:30 waiting",
                       "03-01 10:30 save",      "03-08 10:00 recording", "03-08 10:30 finished",
                       "03-08 10:30 waiting",   "03-08 10:30 save"}
        << on(15, "10:00");
    // The occurrence of Saturday passes unseen: missed at the first pass,
    // and the task goes on with Sunday's, skipping none that is still ahead.
    QTest::newRow("every day, no passes over Saturday's: missed, then Sunday's")
        << int(RepeatDaily) << on(1, "11:00") << on(2, "11:00") << on(3, "12:00")
        << QStringList{"03-01 10:00 recording", "03-01 10:30 finished",  "03-01 10:30 waiting",
                       "03-01 10:30 save",      "03-02 11:00 missed",    "03-02 11:00 waiting",
                       "03-02 11:00 save",      "03-03 10:00 recording", "03-03 10:30 finished",
                       "03-03 10:30 waiting",   "03-03 10:30 save"}
        << on(4, "10:00");
    // Three days without passes: one missed occurrence is told, not three.
    QTest::newRow("every day, no passes for three days: the next one ahead")
        << int(RepeatDaily) << on(1, "11:00") << on(4, "10:15") << on(4, "12:00")
        << QStringList{"03-01 10:00 recording", "03-01 10:30 finished",  "03-01 10:30 waiting",
                       "03-01 10:30 save",      "03-04 10:15 missed",    "03-04 10:15 waiting",
                       "03-04 10:15 save",      "03-04 10:16 recording", "03-04 10:30 finished",
                       "03-04 10:30 waiting",   "03-04 10:30 save"}
        << on(5, "10:00");
}

// The clock walks in whole minutes, so only the hour and minute are stamped.
void TestTaskScheduler::repeats()
{
    QFETCH(int, repeat);
    QFETCH(QDateTime, closedFrom);
    QFETCH(QDateTime, closedUntil);
    QFETCH(QDateTime, until);
    QFETCH(QStringList, events);
    QFETCH(QDateTime, nextStart);

    const QDateTime first(QDate(2024, 3, 1), QTime(10, 0));
    // Starting one minute early puts the add and the first pass at 09:59.
    QDateTime now = first.addSecs(-60);
    Clock::setSource([&now] { return now; });
    TaskScheduler scheduler;
    FakeRecorder recorder(scheduler);
    QStringList sent;
    const auto stamp = [&now] { return now.toString(QStringLiteral("MM-dd hh:mm")); };
    connect(&scheduler, &TaskScheduler::taskStateChanged, this, [&](int, int state) {
        static const char *const names[] = {"waiting", "recording", "finished", "missed"};
        // The waiting state sent while adding before 10:00 is dropped, so every expected list
        // begins with the first recording.
        if (!(state == TaskWaiting && now < first))
            sent << stamp() + QLatin1Char(' ') + QLatin1String(names[state]);
    });
    // Each stop request is logged as a save line, even when nothing is recording.
    connect(&scheduler, &TaskScheduler::stopRequested, this,
            [&] { sent << stamp() + QStringLiteral(" save"); });
    // This overload also takes the repeat kind and a name, both checked in the view at the end.
    QVERIFY(scheduler.addTask(0, first, first.addSecs(30 * 60), SystemSound, repeat, QStringLiteral("news")));

    for (; now <= until; now = now.addSecs(60)) {
        // No pass runs from closedFrom up to, but not including, closedUntil. With 03-01 11:00 to
        // 03-04 10:15, the first pass after is at 03-04 10:15, inside that day's window.
        if (closedFrom.isValid() && now >= closedFrom && now < closedUntil)
            continue;
        // The tick comes before the pass, as in run.
        recorder.tick();
        scheduler.slot_timeOut();
    }
    QCOMPARE(sent, events);
    // What the row shows: the occurrence to come, the same length, the
    // task's own source and name.
    const std::optional<TaskScheduler::TaskView> task = scheduler.task(0);
    QVERIFY(task);
    QCOMPARE(task->start, nextStart);
    QCOMPARE(task->end, nextStart.addSecs(30 * 60));
    QCOMPARE(task->audioSource, int(SystemSound));
    QCOMPARE(task->repeat, repeat);
    QCOMPARE(task->name, QStringLiteral("news"));
}

// Tasks kept by an earlier run, taken back at 10:00 on 1 March 2024.
void TestTaskScheduler::restore_data()
{
    QTest::addColumn<QString>("keptState");
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("windowAfter");
    QTest::addColumn<bool>("rewritten");

    // A waiting task whose window is still ahead is taken back unchanged, so nothing is rewritten.
    QTest::newRow("waiting, ahead: waits") << "waiting" << false << int(RepeatOnce) << "03-01 11:00 11:30"
                                           << "waiting"
                                           << "03-01 11:00 11:30" << false;
    QTest::newRow("waiting, passed while closed: missed")
        << "waiting" << false << int(RepeatOnce) << "03-01 08:00 08:30"
        << "missed"
        << "03-01 08:00 08:30" << true;
    // An end equal to the restore time, 10:00, already counts as passed: the task is missed.
    QTest::newRow("waiting, end exactly now: missed")
        << "waiting" << false << int(RepeatOnce) << "03-01 09:30 10:00"
        << "missed"
        << "03-01 09:30 10:00" << true;
    QTest::newRow("recording when the program ended, end passed: finished")
        << "recording" << true << int(RepeatOnce) << "03-01 09:00 09:30"
        << "finished"
        << "03-01 09:00 09:30" << true;
    // The recording was cut off with its end still ahead, so the task waits again; its window is
    // open, so the next pass records it.
    QTest::newRow("recording when the program ended, end ahead: records again")
        << "recording" << true << int(RepeatOnce) << "03-01 09:30 10:30"
        << "waiting"
        << "03-01 09:30 10:30" << true;
    // Finished and missed tasks keep their state and window and cause no rewrite.
    QTest::newRow("finished stays finished") << "finished" << true << int(RepeatOnce) << "02-29 09:00 09:30"
                                             << "finished"
                                             << "02-29 09:00 09:30" << false;
    QTest::newRow("missed stays missed") << "missed" << false << int(RepeatOnce) << "02-29 09:00 09:30"
                                         << "missed"
                                         << "02-29 09:00 09:30" << false;
    // The kept occurrence of 02-26 moves to 03-01 11:00, since today's window is still ahead at
    // 10:00.
    QTest::newRow("every day, days passed while closed: today's occurrence")
        << "waiting" << false << int(RepeatDaily) << "02-26 11:00 11:30"
        << "waiting"
        << "03-01 11:00 11:30" << true;
    // Today's 08:00 window is already over at 10:00, so the next occurrence is 03-02.
    QTest::newRow("every day, today's passed: tomorrow's")
        << "waiting" << false << int(RepeatDaily) << "02-26 08:00 08:30"
        << "waiting"
        << "03-02 08:00 08:30" << true;
    // Friday's window, 09:30 to 10:30, is open at 10:00, so today's occurrence is used.
    QTest::newRow("working days, kept on Thursday, today Friday's window open: today's")
        << "waiting" << false << int(RepeatWorkdays) << "02-29 09:30 10:30"
        << "waiting"
        << "03-01 09:30 10:30" << true;
    // Friday's 08:00 window is over, so the next working day is Monday 03-04.
    QTest::newRow("working days, Friday's passed: Monday's")
        << "waiting" << false << int(RepeatWorkdays) << "02-29 08:00 08:30"
        << "waiting"
        << "03-04 08:00 08:30" << true;
}

void TestTaskScheduler::restore()
{
    QFETCH(QString, keptState);
    QFETCH(bool, recorded);
    QFETCH(int, repeat);
    QFETCH(QString, window);
    QFETCH(QString, state);
    QFETCH(QString, windowAfter);
    QFETCH(bool, rewritten);

    // Same order as the state values, so indexOf and value convert between name and state.
    const QStringList names{"waiting", "recording", "finished", "missed"};
    // "MM-dd hh:mm hh:mm" in 2024.
    const auto times = [](const QString &text) {
        const QStringList part = text.split(QLatin1Char(' '));
        const QDate day =
            QDate::fromString(QStringLiteral("2024-") + part.at(0), QStringLiteral("yyyy-MM-dd"));
        return qMakePair(QDateTime(day, QTime::fromString(part.at(1), QStringLiteral("hh:mm"))),
                         QDateTime(day, QTime::fromString(part.at(2), QStringLiteral("hh:mm"))));
    };
    const auto kept = times(window);
    QDateTime now(QDate(2024, 3, 1), QTime(10, 0));
    Clock::setSource([&now] { return now; });
    TaskScheduler scheduler;
    FakeRecorder recorder(scheduler);
    // The spy shows whether restoring changed what has to be stored.
    QSignalSpy content(&scheduler, &TaskScheduler::contentChanged);

    // Index 4 is used to show that the restored task keeps its own index, not a new one.
    TaskStore::Entry entry;
    entry.index = 4;
    entry.name = QStringLiteral("kept");
    entry.start = kept.first;
    entry.end = kept.second;
    entry.audioSource = Microphone;
    entry.repeat = repeat;
    // indexOf gives 0 to 3 for the names used in the table.
    entry.state = names.indexOf(keptState);
    entry.recorded = recorded;
    scheduler.restore({entry});

    QCOMPARE(scheduler.taskIndexes(), QList<int>{4});
    const std::optional<TaskScheduler::TaskView> task = scheduler.task(4);
    QVERIFY(task);
    QCOMPARE(names.value(task->state), state);
    const auto expected = times(windowAfter);
    QCOMPARE(task->start, expected.first);
    QCOMPARE(task->end, expected.second);
    QCOMPARE(task->audioSource, int(Microphone));
    QCOMPARE(task->name, QStringLiteral("kept"));
    // Restoring sends contentChanged exactly in the rows marked as rewritten.
    QCOMPARE(!content.isEmpty(), rewritten);
    // What is kept next time is what the scheduler now holds.
    const QList<TaskStore::Entry> entries = scheduler.entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().state, int(task->state));
    QCOMPARE(entries.first().start, task->start);

    // A task that waits with its window open records at the next pass.
    scheduler.slot_timeOut();
    // A waiting task whose start is not after now is open; the recorder then logs "record 1", the
    // number of the Microphone source the entry was given.
    const bool open = state == QLatin1String("waiting") && expected.first <= now;
    QCOMPARE(recorder.events, open ? QStringList{"10:00:00 record 1"} : QStringList{});
}

// The test needs no window system, only the event and signal machinery.
QTEST_GUILESS_MAIN(TestTaskScheduler)
#include "tst_taskscheduler.moc"
