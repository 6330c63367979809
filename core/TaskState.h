#pragma once

// State of a scheduled recording task, as the scheduler reports it and the
// task dialog's rows show it.
//  - TaskWaiting: its start has not come, or another scheduled recording holds
//    the recorder.
//  - TaskRecording: the scheduler started its recording (or took over the
//    recording that was running at its start); also while that recording is
//    paused.
//  - TaskFinished: it recorded and is over: its end came, or its recording was
//    stopped by hand (or failed) before.
//  - TaskMissed: its end came before any pass could start it.
enum TaskState { TaskWaiting = 0, TaskRecording = 1, TaskFinished = 2, TaskMissed = 3 };
