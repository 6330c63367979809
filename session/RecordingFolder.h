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
// A folder made here is entered in the user's RecordingsInProgress and taken
// out when it is removed. After the recording's file is written the folder
// goes away.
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
    enum Adoption {
        Adopted,        // the folder and its lock are held now
        NotOurs,        // not a folder this program wrote (no note, a link): never touched
        InUse,          // a running process on this computer holds the lock
        OtherHost,      // the lock names another computer, see lockHost()
        CannotLock,     // the lock cannot be made or taken over (a read-only folder)
        NoteUnreadable, // the note is there but says nothing readable
    };
    // Takes over the folder of an interrupted recording: a real folder (not
    // a link) holding the note as a regular file, whose lock no running
    // process holds. Only this folder's lock is opened, and only while it is
    // held. *why says in a few words what stands in the way.
    Adoption adopt(const QString &folder, QString *why = nullptr);
    // The computer named by the lock of the last adopt() that met one.
    QString lockHost() const { return m_lockHost; }
    // The folder with a trailing separator; empty when none is held.
    QString path() const { return m_path; }
    bool isHeld() const { return !m_path.isEmpty(); }

    // The note's segments that are regular files in the folder (not links,
    // not folders), as full paths in the note's order.
    QStringList listedSegments() const;

    // Records the segments (full paths or names) in the note.
    bool setSegments(const QStringList &segments);
    const Note &note() const { return m_note; }
    void setNote(const Note &note) { m_note = note; }
    bool writeNote();

    // The recording's file is written: the note, the lock and files named
    // in removable go, and the folder itself when nothing else is left; the
    // recording leaves the list of recordings in progress. Returns whether
    // the folder is gone.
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
    QString m_lockHost;
    Note m_note;
    std::unique_ptr<QLockFile> m_lock;
};
