#pragma once

#include "RecordState.h"
#include "TaskRepeat.h"
#include "TaskState.h"
#include "TaskStore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// Keeps the scheduled recording tasks and, on every pass, tells its owner to
// start or stop a recording. It reads the time from Clock and learns the
// recorder's state from its owner; it knows nothing of any window.
//
// A task is identified by the index of its row in the task dialog. Passes are
// driven from outside (the owner's one-second timer calls slot_timeOut).
//
// Every task has a TaskState, and every change of it is sent with
// taskStateChanged; windows read a task's times, source and state with task()
// and redraw it on taskStateChanged, taskChanged and taskRemoved. Tasks that are over (finished or missed)
// stay known, in their final state, until they are removed (a repeating task
// is never over for long: see below):
//  - a task is finished when it recorded: at its end, or earlier when the
//    recording it held ended without the scheduler asking (stopped by hand,
//    or failed); then its end does nothing more;
//  - a task is missed when its end comes and it never recorded: its whole
//    window passed before any pass ran (the machine slept, the program was
//    held up), or another scheduled recording held the recorder all along.
//    Its end still stops whatever records, as every end does.
//
// A repeating task (TaskRepeat), once an occurrence is over, moves on to its
// next occurrence whose end lies ahead, with the same times of day and the
// same length, and waits again: taskStateChanged tells the finished or missed
// occurrence, then taskChanged the new times and taskStateChanged TaskWaiting.
//
// The tasks outlive the program through entries() and restore(): every change
// worth keeping is announced by contentChanged.
class TaskScheduler : public QObject
{
    Q_OBJECT

public:
    // What a window shows of a task.
    struct TaskView
    {
        QDateTime start;
        QDateTime end;
        int audioSource;
        TaskState state;
        // A TaskRepeat.
        int repeat;
        QString name;
        // The devices chosen when the task was made, by name; empty for the
        // system's default.
        QString microphone;
        QString output;
    };

    explicit TaskScheduler(QObject *parent = nullptr);

    // True from a scheduled start (or the adoption of a running recording)
    // until the next scheduled end, the removal of the running task or the
    // end of its recording by other means.
    bool isTimeRecording() const { return timeRecording; }

    // True while the start of some waiting task lies after now.
    bool hasFutureStart() const;

    // The TaskState of the task with this index; -1 for an unknown index.
    int taskState(int index) const;
    // The task with this index as it stands, none for an unknown index.
    std::optional<TaskView> task(int index) const;
    // The indexes of every task, in arrival order.
    QList<int> taskIndexes() const;

    // Every task as it stands, to be kept.
    QList<TaskStore::Entry> entries() const;
    // Takes back tasks kept by an earlier run, after those already known,
    // without announcing them one by one. The program did not run meanwhile,
    // so what should have happened is settled at once: a task whose end
    // passed is over, missed unless it had recorded (a repeating one moves on
    // to its next occurrence), and one that was recording when the program
    // ended waits to record again. Sends contentChanged when that changed
    // anything.
    void restore(const QList<TaskStore::Entry> &entries);

    // Drops every task, recording or not, and sends nothing.
    void clear();

signals:
    // The owner selects this AudioSource and presses its start/pause control;
    // sent only while the recorder is idle (start) or paused (resume).
    // A task records from its own devices (empty: the default).
    void startRequested(int audioSource, const QString &microphone, const QString &output);
    // The owner finishes and saves whatever recording is running or paused.
    void stopRequested();
    // The task with this index is now in this TaskState; sent for every
    // accepted task (TaskWaiting) and at every later change.
    void taskStateChanged(int index, int state);
    // The task with this index was given new times or source (updateTask).
    void taskChanged(int index);
    // The task with this index was removed (removeTask).
    void taskRemoved(int index);
    // Something that entries() returns has changed: a task added, changed,
    // moved on to its next occurrence, removed, or its state.
    void contentChanged();

public slots:
    // Accepts a task unless its end is already past or not after its start
    // (then the error file gets its line). Times count to the second.
    // repeat is a TaskRepeat; the name is kept with the task. Returns whether
    // it was accepted. The task records from the default devices.
    bool addTask(int index, QDateTime startDateTime, QDateTime endDateTime, int recordDevice,
                 int repeat = RepeatOnce, const QString &name = QString());
    // The same, for a task that records from the named devices (see
    // TaskView), whatever is chosen later.
    bool addTaskWithDevices(int index, const QDateTime &startDateTime, const QDateTime &endDateTime,
                            int recordDevice, const QString &microphone, const QString &output,
                            int repeat = RepeatOnce, const QString &name = QString());
    // Gives a task new times and source. A recording task keeps its start and
    // source: only its end may change (an end already past ends it at the
    // next pass). A finished or missed task given an end still ahead waits
    // again. Refused (false) for an unknown task, an end not after the start,
    // an end already past for a task that is not recording, or a changed
    // start or source of a recording task. The repetition and the name may
    // always change.
    bool updateTask(int index, QDateTime startDateTime, QDateTime endDateTime, int recordDevice,
                    int repeat = RepeatOnce, const QString &name = QString());
    // Cancels the task with this index; if it holds the scheduled recording,
    // that recording is stopped and saved as at a normal end.
    void removeTask(int index);
    // The recorder's state; the owner reports every change.
    void setRecordState(int state);
    // One scheduling pass.
    void slot_timeOut();

private:
    struct Task
    {
        int index;
        QDateTime start;
        QDateTime end;
        int device;
        TaskState state;
        // Whether a recording of this occurrence ever ran.
        bool recorded;
        int repeat;
        QString name;
        QString microphone;
        QString output;
    };

    Task *find(int index);
    // The occurrence is over in this state (TaskFinished or TaskMissed); a
    // repeating task then moves on to its next occurrence.
    void conclude(Task &task, TaskState over);
    void startTask(Task &task);
    void setState(Task &task, TaskState state);
    void requestStop();

    // Every task not removed, in arrival order, over ones included.
    QList<Task> tasks;
    bool timeRecording = false;
    // Index of the task whose recording is running. Any int is an index:
    // tasks entered outside the dialog count down from -1.
    std::optional<int> recordingTask;
    // A stop was asked for and the recorder has not become idle yet: no task
    // starts before it has, or the recording being saved would be taken over.
    bool stopPending = false;
    RecordState recordState = Idle;
};
