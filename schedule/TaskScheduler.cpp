#include "TaskScheduler.h"

#include "Clock.h"
#include "EngineLog.h"

namespace {

bool isOver(TaskState state)
{
    return state == TaskFinished || state == TaskMissed;
}

bool repeats(int repeat)
{
    return repeat == RepeatDaily || repeat == RepeatWorkdays || repeat == RepeatWeekly;
}

// The day of the occurrence after the one on day.
QDate nextDay(int repeat, const QDate &day)
{
    if (repeat == RepeatWeekly)
        return day.addDays(7);
    QDate next = day.addDays(1);
    // Saturday and Sunday are 6 and 7.
    while (repeat == RepeatWorkdays && next.dayOfWeek() > 5)
        next = next.addDays(1);
    return next;
}

} // namespace

TaskScheduler::TaskScheduler(QObject *parent) : QObject(parent) {}

bool TaskScheduler::hasFutureStart() const
{
    const QDateTime now = Clock::now();
    for (const Task &task : tasks) {
        if (task.state == TaskWaiting && task.start > now)
            return true;
    }
    return false;
}

int TaskScheduler::taskState(int index) const
{
    for (const Task &task : tasks) {
        if (task.index == index)
            return task.state;
    }
    return -1;
}

std::optional<TaskScheduler::TaskView> TaskScheduler::task(int index) const
{
    for (const Task &task : tasks) {
        if (task.index == index)
            return TaskView{task.start,  task.end,  task.device,     task.state,
                            task.repeat, task.name, task.microphone, task.output};
    }
    return std::nullopt;
}

QList<int> TaskScheduler::taskIndexes() const
{
    QList<int> indexes;
    for (const Task &task : tasks)
        indexes.append(task.index);
    return indexes;
}

QList<TaskStore::Entry> TaskScheduler::entries() const
{
    QList<TaskStore::Entry> entries;
    for (const Task &task : tasks) {
        entries.append({task.index, task.name, task.start, task.end, task.device, task.repeat, task.state,
                        task.recorded, task.microphone, task.output});
    }
    return entries;
}

void TaskScheduler::restore(const QList<TaskStore::Entry> &entries)
{
    const int first = tasks.size();
    for (const TaskStore::Entry &entry : entries) {
        const TaskState state = entry.state >= TaskWaiting && entry.state <= TaskMissed
                                    ? static_cast<TaskState>(entry.state)
                                    : TaskWaiting;
        tasks.append({entry.index, entry.start, entry.end, entry.audioSource, state, entry.recorded,
                      entry.repeat, entry.name, entry.microphone, entry.output});
    }
    bool changed = false;
    const QDateTime now = Clock::now();
    for (int i = first; i < tasks.size(); ++i) {
        Task &task = tasks[i];
        // Its recording ended with the program that ran it.
        if (task.state == TaskRecording) {
            setState(task, TaskWaiting);
            changed = true;
        }
        if (task.state == TaskWaiting && !(now < task.end)) {
            conclude(task, task.recorded ? TaskFinished : TaskMissed);
            changed = true;
        }
    }
    if (changed)
        emit contentChanged();
}

void TaskScheduler::clear()
{
    tasks.clear();
    timeRecording = false;
    recordingTask.reset();
}

TaskScheduler::Task *TaskScheduler::find(int index)
{
    for (Task &task : tasks) {
        if (task.index == index)
            return &task;
    }
    return nullptr;
}

bool TaskScheduler::addTask(int index, QDateTime startDateTime, QDateTime endDateTime, int recordDevice,
                            int repeat, const QString &name)
{
    return addTaskWithDevices(index, startDateTime, endDateTime, recordDevice, QString(), QString(), repeat,
                              name);
}

bool TaskScheduler::addTaskWithDevices(int index, const QDateTime &startDateTime,
                                       const QDateTime &endDateTime, int recordDevice,
                                       const QString &microphone, const QString &output, int repeat,
                                       const QString &name)
{
    if (endDateTime < Clock::now()) {
        writeErrorText(QStringLiteral("can not record audio: end time must bigger current time"));
        return false;
    }
    // A task whose end is not after its start would record nothing.
    if (!(startDateTime < endDateTime)) {
        writeErrorText(QStringLiteral("can not record audio: start time must be before end time"));
        return false;
    }
    tasks.append({index, startDateTime, endDateTime, recordDevice, TaskWaiting, false, repeat, name,
                  microphone, output});
    emit taskStateChanged(index, TaskWaiting);
    emit contentChanged();
    return true;
}

bool TaskScheduler::updateTask(int index, QDateTime startDateTime, QDateTime endDateTime, int recordDevice,
                               int repeat, const QString &name)
{
    Task *task = find(index);
    if (!task || !(startDateTime < endDateTime))
        return false;
    if (task->state == TaskRecording) {
        // The running recording began with this start and source.
        if (startDateTime != task->start || recordDevice != task->device)
            return false;
        task->end = endDateTime;
        task->repeat = repeat;
        task->name = name;
        emit taskChanged(index);
        emit contentChanged();
        return true;
    }
    if (endDateTime < Clock::now())
        return false;
    task->start = startDateTime;
    task->end = endDateTime;
    task->device = recordDevice;
    task->repeat = repeat;
    task->name = name;
    if (isOver(task->state)) {
        task->recorded = false;
        setState(*task, TaskWaiting);
    }
    emit taskChanged(index);
    emit contentChanged();
    return true;
}

void TaskScheduler::removeTask(int index)
{
    for (int i = 0; i < tasks.size(); ++i) {
        if (tasks.at(i).index != index)
            continue;
        tasks.removeAt(i);
        const bool held = timeRecording && recordingTask == index;
        if (held) {
            timeRecording = false;
            recordingTask.reset();
        }
        emit taskRemoved(index);
        emit contentChanged();
        if (held && recordState != Idle)
            requestStop();
        return;
    }
}

void TaskScheduler::setRecordState(int state)
{
    recordState = static_cast<RecordState>(state);
    if (recordState != Idle)
        return;
    if (stopPending) {
        stopPending = false;
        return;
    }
    // The scheduled recording ended without a scheduled end: stopped by hand
    // or failed. Its task is over and is not started again.
    if (timeRecording && recordingTask) {
        Task *task = find(*recordingTask);
        timeRecording = false;
        recordingTask.reset();
        if (task)
            conclude(*task, TaskFinished);
    }
}

void TaskScheduler::slot_timeOut()
{
    for (Task &task : tasks) {
        if (isOver(task.state))
            continue;
        if (!(Clock::now() < task.end)) {
            // Whatever runs is finished, even when another task started it;
            // that task starts again at the next pass if its window is open.
            const std::optional<int> held = recordingTask;
            timeRecording = false;
            recordingTask.reset();
            if (held && *held != task.index) {
                if (Task *other = find(*held))
                    setState(*other, TaskWaiting);
            }
            conclude(task, task.recorded ? TaskFinished : TaskMissed);
            requestStop();
            return;
        }
        if (!(Clock::now() < task.start) && !timeRecording && !stopPending)
            startTask(task);
    }
}

void TaskScheduler::startTask(Task &task)
{
    timeRecording = true;
    recordingTask = task.index;
    task.recorded = true;
    setState(task, TaskRecording);
    // A recording already running is left alone and becomes the task's own:
    // its end stops it. Pressing the start/pause control would pause it.
    if (recordState == Recording)
        return;
    emit startRequested(task.device, task.microphone, task.output);
}

void TaskScheduler::setState(Task &task, TaskState state)
{
    if (task.state == state)
        return;
    task.state = state;
    emit taskStateChanged(task.index, state);
    emit contentChanged();
}

void TaskScheduler::conclude(Task &task, TaskState over)
{
    setState(task, over);
    if (!repeats(task.repeat))
        return;
    // The first occurrence not yet over: after a long time without passes
    // (the program closed, the machine asleep) those in between are skipped.
    const QDateTime now = Clock::now();
    QDate day = task.start.date();
    qint64 days = 0;
    do {
        day = nextDay(task.repeat, day);
        days = task.start.date().daysTo(day);
    } while (!(now < task.end.addDays(days)));
    // Added as days, not seconds: the times of day stay those chosen across
    // a change to or from summer time.
    task.start = task.start.addDays(days);
    task.end = task.end.addDays(days);
    task.recorded = false;
    emit taskChanged(task.index);
    setState(task, TaskWaiting);
}

void TaskScheduler::requestStop()
{
    // The recorder reports idle once the recording is saved, perhaps while
    // this very signal is delivered.
    stopPending = recordState != Idle;
    emit stopRequested();
}
