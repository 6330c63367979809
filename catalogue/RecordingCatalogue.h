#pragma once

#include "RecordingEntry.h"

#include <QDateTime>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

// The catalogue of finished recordings: a JSON array of entries kept in
// memory and written back to its file, whole, after every change.
//
// The file is replaced atomically (QSaveFile). A file that exists but does
// not hold a JSON array is never overwritten: it is moved aside to a free
// name beside it ("<file>.unreadable", then "<file>.unreadable.1" and so on)
// when it is loaded, or at the latest before the first write.
//
// Entries that could not be written stay in memory, marked unsaved, and go
// out with the next write that succeeds.
//
// The entries in memory are the ones to show: entriesChanged() tells those
// who show them that they changed.
class RecordingCatalogue : public QObject
{
    Q_OBJECT

public:
    using LogFunction = std::function<void(const QString &)>;

    // filePath: the catalogue file. log: receives one line per failure or
    // repair; by default the engine log "log.txt".
    explicit RecordingCatalogue(const QString &filePath, LogFunction log = LogFunction(),
                                QObject *parent = nullptr);

    // "Brevane.json" in the program's directory.
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }

    // Replaces the in-memory entries with the file's array. A missing file,
    // or one that is not a JSON array, gives an empty catalogue; the latter is
    // moved aside (see unreadableKeptAs). Emits entriesChanged().
    void load();
    // Where the last load() moved an unreadable file; empty when it did not.
    QString unreadableKeptAs() const { return m_keptAs; }

    // The entries, oldest first, read by the same rules as readEntries().
    QVector<RecordingEntry> entries() const;

    // Builds the entry for the finished recording at recordingPath (its file
    // name, folder and size, started as its date) with the given duration
    // text, appends it and writes the file, then emits entriesChanged().
    // Returns the entry.
    RecordingEntry append(const QString &recordingPath, const QString &audioLength,
                          const QDateTime &started = QDateTime());

    // Removes every entry whose "fileName" equals fileName exactly and writes
    // the file, also when nothing matched. Emits entriesChanged() when some
    // entry went. Returns how many entries went.
    int removeEntries(const QString &fileName);
    // Removes every entry of the file at path (an entry without a folder is
    // taken to be in currentSaveFolder); a file of the same name in another
    // folder is another recording and stays. Writes the file as
    // removeEntries() does. Returns how many entries went.
    int removeEntriesOf(const QString &path, const QString &currentSaveFolder);
    // Gives every entry of the file at path (as removeEntriesOf finds them)
    // the file name newFileName, in the same folder, and writes the file.
    // Emits entriesChanged() when some entry changed. Returns how many did.
    int renameEntriesOf(const QString &path, const QString &currentSaveFolder, const QString &newFileName);

    // Writes the in-memory entries to the file. On failure the reason goes to
    // the log and the entries stay as they are. Returns whether the file now
    // holds them. The entries do not change, so nothing is emitted.
    bool write();
    // Whether the file lacks a change held in memory (the last write failed).
    bool hasUnsavedChanges() const { return m_unsaved; }
    // Why the last write failed, as the system said it; empty after a success.
    QString lastWriteError() const { return m_writeError; }

    // The entry that append() would build, without appending it. Its date is
    // started in local time; without a valid start, the file's birth time
    // (empty when unknown).
    static RecordingEntry entryFor(const QString &recordingPath, const QString &audioLength,
                                   const QDateTime &started = QDateTime());
    // "<megabytes with two decimals>MB", computed in single precision.
    static QString sizeText(qint64 bytes);
    // The exact bytes of the catalogue file for these entries.
    static QByteArray writtenForm(const QVector<RecordingEntry> &entries);
    // The entries of the catalogue file at filePath, oldest first. A missing
    // or unreadable file gives none; an element that is not an object gives an
    // entry with empty texts, and so does every member that is not a string.
    static QVector<RecordingEntry> readEntries(const QString &filePath);

signals:
    // The entries in memory changed: loaded, appended to, renamed or removed from.
    // Sent once per change, after the file was written (or failed to be).
    void entriesChanged();

private:
    // Removes every entry for which matches() holds, writes the file and
    // returns how many went.
    int removeWhere(const std::function<bool(const QJsonValue &)> &matches);
    bool moveUnreadableFileAside();
    void log(const QString &message) const;

    QString m_filePath;
    LogFunction m_log;
    QJsonArray m_entries;
    bool m_fileChecked = false;
    bool m_unsaved = false;
    QString m_writeError;
    QString m_keptAs;
};
