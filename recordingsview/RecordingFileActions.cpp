#include "RecordingFileActions.h"

#include "EngineLog.h"
#include "RecordingCatalogue.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RecordingFileActions", text);
}

bool endsWithSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
}

// The name as one line of text for the user's message.
QString shownName(QString fileName)
{
    for (QChar &c : fileName) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return fileName;
}

// Anything at the path, a dangling symbolic link included.
bool somethingAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

bool RecordingFileActions::isPlainFileName(const QString &fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return false;
    return !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QChar(0));
}

bool RecordingFileActions::isRecordingFileName(const QString &fileName)
{
    const QLatin1String suffix(".mp3");
    return isPlainFileName(fileName) && fileName.size() > suffix.size() && fileName.endsWith(suffix);
}

QString RecordingFileActions::recordingPath(const QString &saveFolder, const QString &fileName)
{
    if (saveFolder.isEmpty() || endsWithSeparator(saveFolder))
        return saveFolder + fileName;
    return saveFolder + QLatin1Char('/') + fileName;
}

bool RecordingFileActions::play(const QString &folder, const QString &fileName, QString *reason)
{
    const auto refused = [reason](const QString &text) {
        writeErrorText(QStringLiteral("file not exist"));
        if (reason)
            *reason = text;
        return false;
    };
    if (!isPlainFileName(fileName)) {
        writeLog(QStringLiteral("play refused, not a plain file name: \"%1\"").arg(fileName));
        return refused(tr("录音文件“%1”不存在").arg(shownName(fileName)));
    }
    const QString path = recordingPath(folder, fileName);
    if (!QFileInfo::exists(path))
        return refused(
            tr("录音文件不存在：%1，可能已被移动或删除").arg(shownName(QDir::toNativeSeparators(path))));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        writeLog(QStringLiteral("play failed, no program opens: ") + path);
        if (reason)
            *reason = tr("没有可以播放“%1”的程序").arg(shownName(fileName));
        return false;
    }
    return true;
}

RecordingFileActions::DeleteResult RecordingFileActions::deleteRecording(RecordingCatalogue &catalogue,
                                                                         const QString &currentSaveFolder,
                                                                         const QString &fileName,
                                                                         const QString &folder)
{
    DeleteResult result;
    const QString path = recordingPath(folder.isEmpty() ? currentSaveFolder : folder, fileName);
    if (!isPlainFileName(fileName)) {
        writeLog(QStringLiteral("delete of the file skipped, not a plain file name: \"%1\"").arg(fileName));
        result.outcome = DeleteResult::UnsafeName;
        result.entriesRemoved = catalogue.removeEntriesOf(path, currentSaveFolder);
        return result;
    }

    if (!somethingAt(path)) {
        result.outcome = DeleteResult::AlreadyGone;
        result.entriesRemoved = catalogue.removeEntriesOf(path, currentSaveFolder);
        return result;
    }

    // Only a recording goes: the row may have been written by hand or by
    // another program, and may name any file at all. A symbolic link is not
    // followed, nor removed: what it points to was never ours to list.
    // A folder of a recording's name is not removed either, and says so below.
    const QFileInfo info(path);
    const bool kindOfRecording = info.isSymLink() ? false : info.isFile() || info.isDir();
    if (!isRecordingFileName(fileName) || !kindOfRecording) {
        writeLog(QStringLiteral("delete of the file skipped, not a recording: ") + path);
        result.outcome = DeleteResult::NotARecording;
        result.reason = tr("%1 不是录音文件，没有删除它，只从录音列表中移除了这一行")
                            .arg(shownName(QDir::toNativeSeparators(path)));
        result.entriesRemoved = catalogue.removeEntriesOf(path, currentSaveFolder);
        return result;
    }

    // QFile::remove unlinks exactly this path; a folder of that name is refused.
    QFile file(path);
    if (!file.remove()) {
        writeLog(QStringLiteral("delete failed: %1: %2").arg(path, file.errorString()));
        result.outcome = DeleteResult::NotRemovable;
        result.reason = QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()
                            ? tr("“%1”是一个文件夹，无法删除").arg(shownName(fileName))
                            : tr("文件“%1”无法删除，可能正在使用或没有权限").arg(shownName(fileName));
        return result;
    }
    result.outcome = DeleteResult::Deleted;
    result.entriesRemoved = catalogue.removeEntriesOf(path, currentSaveFolder);
    return result;
}
