#pragma once

#include <QString>
#include <QStringList>

// The user's list of recordings in progress: the folder of every recording
// this program started and has not finished, kept in the per-user data
// folder ("recordings in progress.json", rewritten whole with QSaveFile).
// A recording is entered when its folder is made and taken out when its file
// is written or it was handed to the user, so that the next start finds an
// interrupted recording even when the save folder was changed, renamed or
// removed while it ran.
class RecordingsInProgress
{
public:
    // The list's file in the per-user data folder.
    static QString filePath();
    // The listed folders (full paths ending with a separator), oldest first.
    static QStringList folders();
    // Enters folder; returns whether the list was written.
    static bool add(const QString &folder);
    // Takes folder out; returns whether the list was written (or did not
    // name it).
    static bool remove(const QString &folder);

private:
    static bool write(const QStringList &folders);
};
