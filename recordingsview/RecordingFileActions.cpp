#include "RecordingFileActions.h"

#include "EngineLog.h"
#include "RecordingCatalogue.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#ifndef Q_OS_WIN
// The user's own trash, as the desktop (and Qt) place it.
QString homeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

// Whether this process may write into and pass through the folder at path,
// by its effective identity and rights (what a mkdir or a rename meets).
bool mayWriteIn(const QString &path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A folder that is really one (not a link to one) and that this user may
// write; or, when missing, one that may be made in its parent.
bool usableTrashFolder(const QString &path, const QString &parent)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return false;
    if (info.exists())
        return info.isDir() && mayWriteIn(path);
    return mayWriteIn(parent);
}

// The trash of a file system other than the home's: ".Trash/<uid>" when an
// administrator made ".Trash" (sticky, not a link), else ".Trash-<uid>".
QString topTrashFor(const QString &top)
{
    const QString uid = QString::number(::getuid());
    const QString shared = top + QStringLiteral("/.Trash");
    struct stat st;
    if (::lstat(QFile::encodeName(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & S_ISVTX) && usableTrashFolder(shared + QLatin1Char('/') + uid, shared))
        return shared + QLatin1Char('/') + uid;
    const QString own = top + QStringLiteral("/.Trash-") + uid;
    return usableTrashFolder(own, top) ? own : QString();
}
#endif

// Moves the file at path to the trash; false leaves it where it was.
bool moveToTrash(const QString &path, QString *error)
{
#ifndef Q_OS_WIN
    // Qt does not make the user's own trash when it is missing (a new
    // account): it is made here first, private to the user.
    if (QStorageInfo(QFileInfo(path).absolutePath()) == QStorageInfo(QDir::home())) {
        const QString trash = homeTrash();
        for (const QString &sub : {QStringLiteral("/files"), QStringLiteral("/info")}) {
            if (!QDir().mkpath(trash + sub)) {
                *error = QStringLiteral("cannot make ") + trash + sub;
                return false;
            }
        }
        QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
#endif
    QFile file(path);
    if (file.moveToTrash())
        return true;
    *error = file.errorString();
    return false;
}

} // namespace

bool RecordingFileActions::canTrash(const QString &path)
{
#ifdef Q_OS_WIN
    // The recycle bin takes what the shell's delete takes.
    Q_UNUSED(path)
    return true;
#else
    const QString folder = QFileInfo(path).absolutePath();
    const QStorageInfo storage(folder);
    if (!storage.isValid() || storage.isReadOnly())
        return false;
    // The user's own trash takes whatever lies on the home's file system;
    // it is made at the delete when missing.
    if (storage == QStorageInfo(QDir::home()))
        return true;
    return !topTrashFor(storage.rootPath()).isEmpty();
#endif
}

QString RecordingFileActions::recordingNameFor(const QString &typed)
{
    QString name = typed.trimmed();
    const QLatin1String suffix(".mp3");
    if (name.endsWith(suffix, Qt::CaseInsensitive))
        name.chop(suffix.size());
    name = name.trimmed();
    return name.isEmpty() ? QString() : name + suffix;
}

RecordingFileActions::RenameResult
RecordingFileActions::renameRecording(RecordingCatalogue &catalogue, const QString &currentSaveFolder,
                                      const QString &fileName, const QString &folder, const QString &typed)
{
    RenameResult result;
    result.fileName = fileName;
    const auto refused = [&result](const QString &reason) {
        result.outcome = RenameResult::Refused;
        result.reason = reason;
        return result;
    };
    const QString newName = recordingNameFor(typed);
    if (newName.isEmpty())
        return refused(tr("名称不能为空。"));
    if (newName.contains(QLatin1Char('/')) || newName.contains(QLatin1Char('\\')))
        return refused(tr("名称“%1”含有 / 或 \\，文件名中不能使用。").arg(shownName(newName)));
    for (const QChar c : newName) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return refused(tr("名称中不能含有控制字符或换行。"));
    }
    if (newName == fileName) {
        result.outcome = RenameResult::Unchanged;
        return result;
    }
    const QString dir = folder.isEmpty() ? currentSaveFolder : folder;
    const QString path = recordingPath(dir, fileName);
    const QFileInfo info(path);
    if (!isRecordingFileName(fileName) || info.isSymLink() || (info.exists() && !info.isFile()))
        return refused(tr("“%1”不是录音文件，不能重命名。").arg(shownName(fileName)));
    if (!info.exists())
        return refused(
            tr("录音文件不存在：%1，可能已被移动或删除").arg(shownName(QDir::toNativeSeparators(path))));
    const QString target = recordingPath(dir, newName);
    // A name differing only in case is the same file where the file system
    // ignores case; there the rename below is the file's own.
    if (somethingAt(target) && !(newName.compare(fileName, Qt::CaseInsensitive) == 0 &&
                                 QFileInfo(target).canonicalFilePath() == info.canonicalFilePath()))
        return refused(tr("文件夹中已有名为“%1”的文件，请换一个名称。").arg(shownName(newName)));

    // QFile::rename never replaces a file that appeared meanwhile.
    QFile file(path);
    if (!file.rename(target)) {
        writeLog(QStringLiteral("rename failed: %1 -> %2: %3").arg(path, target, file.errorString()));
        result.outcome = RenameResult::Failed;
        result.reason = somethingAt(target)
                            ? tr("文件夹中已有名为“%1”的文件，请换一个名称。").arg(shownName(newName))
                            : tr("无法将“%1”重命名为“%2”：%3")
                                  .arg(shownName(fileName), shownName(newName), file.errorString());
        return result;
    }
    result.outcome = RenameResult::Renamed;
    result.fileName = newName;
    result.entriesRenamed = catalogue.renameEntriesOf(path, currentSaveFolder, newName);
    return result;
}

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

RecordingFileActions::DeleteResult
RecordingFileActions::deleteRecording(RecordingCatalogue &catalogue, const QString &currentSaveFolder,
                                      const QString &fileName, const QString &folder, bool removeForGood)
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

    if (info.isFile() && canTrash(path)) {
        QString error;
        if (!moveToTrash(path, &error)) {
            writeLog(QStringLiteral("move to trash failed: %1: %2").arg(path, error));
            result.outcome = DeleteResult::NotRemovable;
            result.reason = tr("文件“%1”无法移到回收站，没有删除它").arg(shownName(fileName));
            return result;
        }
        result.outcome = DeleteResult::Deleted;
        result.trashed = true;
        result.entriesRemoved = catalogue.removeEntriesOf(path, currentSaveFolder);
        return result;
    }
    if (info.isFile() && !removeForGood) {
        // The user was told it would go to the trash, which cannot take it now.
        writeLog(QStringLiteral("delete skipped, no trash takes: ") + path);
        result.outcome = DeleteResult::NotRemovable;
        result.reason = tr("文件“%1”所在的位置没有回收站，没有删除它").arg(shownName(fileName));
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
