// Actions on a recording chosen in the recordings list.
#include "Brevane.h"

#include "RecordingCatalogue.h"
#include "RecordingFileActions.h"

void Brevane::slot_play(QString fileName)
{
    RecordingFileActions::play(saveFolder, fileName);
}

void Brevane::slot_deleteFile(QString fileName)
{
    const RecordingFileActions::DeleteResult result =
        RecordingFileActions::deleteRecording(*catalogue, saveFolder, fileName);
    if (result.keptEntry()) {
        showNotice(tr("提示"), result.reason);
        return;
    }
    const QString listProblem = catalogueSaveProblem();
    if (!listProblem.isEmpty())
        showNotice(tr("录音列表无法保存"), listProblem);
}
