#include "TaskScheduler.h"

#include "Clock.h"
#include "EngineLog.h"

namespace {

bool isOver(TaskState state)
{
    return state == TaskFinished || state == TaskMissed;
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
            return TaskView{task.start, task.end, task.device, task.state, task.microphone, task.output};
    }
    return std::nullopt;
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

bool TaskScheduler::addTask(int index, QDateTime startDateTime, QDateTime endDateTime, int recordDevice)
{
    return addTaskWithDevices(index, startDateTime, endDateTime, recordDevice, QString(), QString());
}

bool TaskScheduler::addTaskWithDevices(int index, const QDateTime &startDateTime,
                                       const QDateTime &endDateTime, int recordDevice,
                                       const QString &microphone, const QString &output)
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
    tasks.append({index, startDateTime, endDateTime, recordDevice, TaskWaiting, false, microphone, output});
    emit taskStateChanged(index, TaskWaiting);
    return true;
}

bool TaskScheduler::updateTask(int index, QDateTime startDateTime, QDateTime endDateTime, int recordDevice)
{
    Task *task = find(index);
    if (!task || !(startDateTime < endDateTime))
        return false;
    if (task->state == TaskRecording) {
        // The running recording began with this start and source.
        if (startDateTime != task->start || recordDevice != task->device)
            return false;
        task->end = endDateTime;
        emit taskChanged(index);
        return true;
    }
    if (endDateTime < Clock::now())
        return false;
    task->start = startDateTime;
    task->end = endDateTime;
    task->device = recordDevice;
    if (isOver(task->state)) {
        task->recorded = false;
        setState(*task, TaskWaiting);
    }
    emit taskChanged(index);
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
            setState(*task, TaskFinished);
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
            setState(task, task.recorded ? TaskFinished : TaskMissed);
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
}

void TaskScheduler::requestStop()
{
    // The recorder reports idle once the recording is saved, perhaps while
    // this very signal is delivered.
    stopPending = recordState != Idle;
    emit stopRequested();
}
