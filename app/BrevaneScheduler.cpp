// The main window's share of scheduled recording: the task dialog's button
// and the requests the recorder's scheduler takes.
#include "Brevane.h"

#include "RecordByTime.h"
#include "Recorder.h"

void Brevane::slot_recordByTime(QDateTime startDateTime, QDateTime endDateTime, int recordDevice)
{
    m_recorder->scheduleOwnTask(startDateTime, endDateTime, recordDevice);
}

void Brevane::slot_timeOut()
{
    m_recorder->schedulerPass();
}

void Brevane::slot_recordbyTimeDialog()
{
    if (recordByTime->isHidden())
        showCompanion(recordByTime);
    else
        recordByTime->hide();
}
