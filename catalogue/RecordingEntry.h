#pragma once

#include <QDir>
#include <QString>

// One finished recording as the catalogue lists it: its file name, the folder
// it was saved in, its size, the local date-time at which it started and its
// duration.
//
// Entries written before folders were recorded have none: their file is in
// the save folder that is current when it is looked for.
struct RecordingEntry
{
    QString fileName;
    QString size;
    QString date;
    QString audioLength;
    // The folder of the file, in native separators, without a trailing
    // separator; empty for an entry that did not record it.
    QString folder = QString();

    // The folder the file is in: its own, or currentSaveFolder when it has none.
    QString folderIn(const QString &currentSaveFolder) const
    {
        return folder.isEmpty() ? currentSaveFolder : folder;
    }

    // The path of the file, for an entry without a folder in currentSaveFolder.
    QString pathIn(const QString &currentSaveFolder) const
    {
        const QString dir = folderIn(currentSaveFolder);
        if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
            return dir + fileName;
        return dir + QDir::separator() + fileName;
    }

    // Whether two paths name the same file: separators and doubled
    // separators do not count.
    static bool samePath(const QString &a, const QString &b)
    {
        return QDir::cleanPath(QDir::fromNativeSeparators(a)) ==
               QDir::cleanPath(QDir::fromNativeSeparators(b));
    }

    bool operator==(const RecordingEntry &other) const
    {
        return fileName == other.fileName && size == other.size && date == other.date &&
               audioLength == other.audioLength && folder == other.folder;
    }
    bool operator!=(const RecordingEntry &other) const { return !(*this == other); }
};
