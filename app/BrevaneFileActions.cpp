// Actions on a recording chosen in the recordings list. Each acts on the
// row's own file, wherever it was saved; a row without a folder stands for a
// file in the current save folder.
#include "Brevane.h"

#include "NoticeQueue.h"
#include "Platform.h"
#include "QToolTipWidget.h"
#include "Recorder.h"
#include "RecordingCatalogue.h"
#include "RecordingFileActions.h"
#include "VoiceList.h"

#include <QFileInfo>

void Brevane::slot_play(QString fileName, QString folder)
{
    QString reason;
    if (RecordingFileActions::play(folder.isEmpty() ? m_recorder->saveFolder() : folder, fileName, &reason))
        return;
    voiceList->refreshPresence();
    showNotice(tr("无法播放录音"), reason);
}

void Brevane::slot_openRecordingDir(QString folder)
{
    if (folder.isEmpty()) {
        slot_openSaveDir();
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        showNotice(tr("文件夹不存在"), tr("录音所在的文件夹 %1 已不存在，可能已被移动或删除。")
                                           .arg(Platform::toNativeSeparators(folder)));
        return;
    }
    Platform::openFolder(folder);
}

void Brevane::slot_deleteFile(QString fileName, QString folder)
{
    deleteFileName = fileName;
    deleteFolder = folder;
    if (!deletePrompt) {
        // The question belongs to the list it was asked from.
        deletePrompt = new QToolTipWidget(voiceList);
        deletePrompt->setObjectName(QStringLiteral("deletePrompt"));
        deletePrompt->setTipText1(tr("删除录音"));
        deletePrompt->setBtnOpera1(tr("取消"), true);
        deletePrompt->setBtnOpera2(tr("确定"), true);
        // Return confirms, Esc cancels.
        deletePrompt->setEnterButton(2);
        connect(deletePrompt, &QToolTipWidget::signal_opera2, this,
                [this] { deleteRecording(deleteFileName, deleteFolder); });
    }
    // The whole path: the user sees which file goes, wherever the row says it is,
    // and whether it can be had back from the trash.
    const QString path =
        RecordingFileActions::recordingPath(folder.isEmpty() ? m_recorder->saveFolder() : folder, fileName);
    deleteForGood = !RecordingFileActions::canTrash(path);
    const QString question = tr("确定删除 %1 吗？").arg(Platform::toNativeSeparators(path));
    deletePrompt->setTipText2(question + QLatin1Char('\n') +
                                  (deleteForGood ? tr("这个位置没有回收站，文件将被永久删除，无法恢复。")
                                                 : tr("文件将移到回收站。")),
                              Qt::AlignLeft);
    deletePrompt->growToFitText();
    showPrompt(deletePrompt);
}

void Brevane::deleteRecording(const QString &fileName, const QString &folder)
{
    const RecordingFileActions::DeleteResult result = RecordingFileActions::deleteRecording(
        *m_recorder->catalogue(), m_recorder->saveFolder(), fileName, folder, deleteForGood);
    if (result.keptEntry()) {
        showNotice(tr("提示"), result.reason);
        return;
    }
    if (result.outcome == RecordingFileActions::DeleteResult::NotARecording)
        showNotice(tr("提示"), result.reason);
    const QString listProblem = m_recorder->catalogueSaveProblem();
    if (!listProblem.isEmpty())
        showNotice(tr("录音列表无法保存"), listProblem);
}

void Brevane::slot_renameFile(QString fileName, QString folder, QString newName)
{
    const RecordingFileActions::RenameResult result = RecordingFileActions::renameRecording(
        *m_recorder->catalogue(), m_recorder->saveFolder(), fileName, folder, newName);
    switch (result.outcome) {
    case RecordingFileActions::RenameResult::Refused:
    case RecordingFileActions::RenameResult::Failed:
        voiceList->refreshPresence();
        showNotice(tr("无法重命名"), result.reason);
        return;
    case RecordingFileActions::RenameResult::Unchanged:
        return;
    case RecordingFileActions::RenameResult::Renamed:
        break;
    }
    const QString listProblem = m_recorder->catalogueSaveProblem();
    if (!listProblem.isEmpty())
        showNotice(tr("录音列表无法保存"), listProblem);
}
