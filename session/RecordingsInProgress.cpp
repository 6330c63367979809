/*
 * Keeps a JSON array of folder paths in the per-user data folder; add and remove read the whole
 * list through folders, change it and rewrite it through write, comparing entries only after they
 * are made to end with '/'.
 */
#include "RecordingsInProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
} // namespace

QString RecordingsInProgress::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recordings in progress.json");
}

QStringList RecordingsInProgress::folders()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    // A file that is not a JSON array reads as an empty list; relative or non-string entries and
    // repeats are dropped, and the next rewrite leaves them out.
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &value : array) {
        const QString folder = value.toString();
        if (QDir::isAbsolutePath(folder) && !result.contains(withSeparator(folder)))
            result << withSeparator(folder);
    }
    return result;
}

bool RecordingsInProgress::add(const QString &folder)
{
    QStringList list = folders();
    const QString entry = withSeparator(folder);
    // Already listed: nothing is written, and that counts as success.
    if (list.contains(entry))
        return true;
    list << entry;
    return write(list);
}

bool RecordingsInProgress::remove(const QString &folder)
{
    QStringList list = folders();
    // removeAll returns how many went; none means the file is left as it was.
    if (!list.removeAll(withSeparator(folder)))
        return true;
    return write(list);
}

bool RecordingsInProgress::write(const QStringList &folders)
{
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonArray::fromStringList(folders)).toJson());
    // QSaveFile replaces the file only on a successful commit, so a failed write keeps the old
    // list.
    return file.commit();
}
