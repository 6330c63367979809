/*
 * Answers the scheduler's start and stop requests with the same controls a test presses by hand.
 * It keeps an idle, recording or paused state and pushes each change back to the scheduler. A stop
 * with saveSeconds above zero starts a countdown that tick advances, and both controls are ignored
 * until it runs out. Every effect is logged with the clock's time.
 */
#include "FakeRecorder.h"

#include "Clock.h"
#include "TaskScheduler.h"

FakeRecorder::FakeRecorder(TaskScheduler &taskScheduler) : scheduler(taskScheduler)
{
    // The source is stored before the press so that the "record" line shows the source the
    // scheduler asked for.
    connect(&scheduler, &TaskScheduler::startRequested, this, [this](int audioSource) {
        source = audioSource;
        pressStart();
    });
    connect(&scheduler, &TaskScheduler::stopRequested, this, &FakeRecorder::pressStop);
}

void FakeRecorder::pressStart()
{
    if (savingLeft >= 0)
        return;
    switch (recordState) {
    case Idle:
        log(QStringLiteral("record %1").arg(source));
        setState(Recording);
        break;
    case Recording:
        log(QStringLiteral("pause"));
        setState(Paused);
        break;
    case Paused:
        log(QStringLiteral("resume"));
        setState(Recording);
        break;
    }
}

void FakeRecorder::pressStop()
{
    if (recordState == Idle) {
        log(QStringLiteral("stop idle"));
        return;
    }
    if (savingLeft >= 0)
        return;
    log(QStringLiteral("save"));
    if (saveSeconds > 0) {
        savingLeft = saveSeconds;
        return;
    }
    setState(Idle);
}

void FakeRecorder::tick()
{
    // A stop with saveSeconds 3 made in the 10:45:00 pass comes after that second's tick, so the
    // next ticks count 2, 1 and 0, and "saved" is logged at 10:45:03.
    if (savingLeft < 0 || --savingLeft > 0)
        return;
    savingLeft = -1;
    log(QStringLiteral("saved"));
    setState(Idle);
}

void FakeRecorder::fail()
{
    setState(Idle);
}

void FakeRecorder::setState(RecordState state)
{
    recordState = state;
    scheduler.setRecordState(state);
}

void FakeRecorder::log(const QString &what)
{
    events.append(Clock::now().toString(QStringLiteral("hh:mm:ss ")) + what);
}
