#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// The hidden folder of one recording inside the save folder, where its
// segments are written: ".quellin-yyyyMMdd-hhmmss-PID/". No other recording
// and no other copy of the program writes there. It holds
//  - "recording.json", the note of what finishing the recording needs: its
//    start time, quality, source, final name and the order of its segments,
//    rewritten (QSaveFile) whenever a segment is added;
//  - "lock", a QLockFile held while the recording runs, so that a recovery
//    in another copy leaves it alone; the lock of a process that died is
//    stale and taken over.
// After the recording's file is written the folder goes away.
class RecordingFolder
{
public:
    struct Note
    {
        QDateTime start;
        int bitRate = 0;
        int audioSource = 0;
        QString finalName;
        // File names inside the folder, in recording order.
        QStringList segments;
    };

    RecordingFolder();
    ~RecordingFolder();
    RecordingFolder(const RecordingFolder &) = delete;
    RecordingFolder &operator=(const RecordingFolder &) = delete;

    // Makes the folder of a recording started at note.start in saveFolder
    // (ending with a separator), locks it and writes its note. Returns false
    // when the folder cannot be made or locked.
    bool create(const QString &saveFolder, const Note &note);
    // Takes over the folder of an interrupted recording: false while another
    // running process holds its lock.
    bool adopt(const QString &folder);
    // The folder with a trailing separator; empty when none is held.
    QString path() const { return m_path; }
    bool isHeld() const { return !m_path.isEmpty(); }

    // Records the segments (full paths or names) in the note.
    bool setSegments(const QStringList &segments);
    const Note &note() const { return m_note; }
    void setNote(const Note &note) { m_note = note; }
    bool writeNote();

    // The recording's file is written: the note, the lock and files named
    // in removable go, and the folder itself when nothing else is left.
    // Returns whether the folder is gone.
    bool remove(const QStringList &removable = {});
    // Lets go of the folder and its lock, leaving everything in it.
    void release();

    // Whether name is that of a recording folder.
    static bool isFolderName(const QString &name);
    // The start time in a folder's name; invalid when it has none.
    static QDateTime startFromName(const QString &name);
    // Reads a folder's note; false when there is none or it cannot be read.
    static bool readNote(const QString &folder, Note *note);
    // The folder name for a recording started at start by process pid.
    static QString folderName(const QDateTime &start, qint64 pid);

    static const char *const NoteName;
    static const char *const LockName;

private:
    bool lock(const QString &folder);

    QString m_path;
    Note m_note;
    std::unique_ptr<QLockFile> m_lock;
};
