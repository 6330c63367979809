// The main window's share of scheduled recording: the button that shows
// and hides the task dialog.
#include "Brevane.h"

#include "RecordByTime.h"
#include "Recorder.h"

void Brevane::slot_recordbyTimeDialog()
{
    if (recordByTime->isHidden())
        showCompanion(recordByTime);
    else
        recordByTime->hide();
}
