#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The file that keeps the scheduled recording tasks between runs: one JSON
// document in the per-user data folder ("scheduled tasks.json"), rewritten
// whole through QSaveFile, so that a crash or a full disk leaves the last
// complete list in place.
//
// A task is kept with everything needed to go on with it: its identity (the
// index its dialog row has), name, start and end to the second, source,
// repetition, state, and whether its current occurrence has recorded.
class TaskStore
{
public:
    struct Entry
    {
        int index = 0;
        QString name;
        QDateTime start;
        QDateTime end;
        // An AudioSource.
        int audioSource = 0;
        // A TaskRepeat.
        int repeat = 0;
        // A TaskState.
        int state = 0;
        bool recorded = false;
        // The devices the task records from, by name; empty for the default.
        QString microphone;
        QString output;
    };

    explicit TaskStore(const QString &filePath);

    // "scheduled tasks.json" in the user's data folder.
    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }

    // The tasks kept, in their order. A missing file holds none. A file that
    // cannot be read as a task list is moved aside (its name followed by
    // ".unreadable") so that the next write does not destroy it;
    // unreadableKeptAs() names where. Entries without valid times are left out.
    QList<Entry> load();
    QString unreadableKeptAs() const { return m_unreadableKeptAs; }

    // Replaces the file with these tasks; false (and lastError()) when it
    // cannot be written, the previous file then stays as it was.
    bool save(const QList<Entry> &entries);
    QString lastError() const { return m_lastError; }

private:
    QString m_filePath;
    QString m_unreadableKeptAs;
    QString m_lastError;
};
