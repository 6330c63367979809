#pragma once

#include "SegmentJoiner.h"
#include "Wording.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class ToolRun;
class RecordingCatalogue;
class RecordingFolder;

// Finishes the recordings that a crash, a power cut or a kill left behind:
// the recording folders (see RecordingFolder) named in the user's list of
// recordings in progress, wherever they are, and those in the current save
// folder, that no running copy of the program holds. Only what the program
// wrote is touched: a folder with its note, and the segments the note names
// that are regular files. Any other file in the save folder, whatever its
// name, is never moved, joined or removed.
//
// Each recording is made whole from every complete frame its segments hold:
// damage inside a segment is stepped over, a frame cut off at the end is
// left out. The frames of each segment are copied once by the tool (a
// stream copy, which writes a header that matches its audio), the copies are
// joined in order inside the recording's folder, and the joined file, once
// it holds the frames of every segment used, is renamed to "hh_mm_ss.mp3"
// named after the recording's start beside the folder, with a counter where
// the name is taken. The file is entered in the catalogue with the length of
// its frames. A segment goes only after that; one that could not be used
// whole (unreadable, damaged, no MP3) stays, and its folder is moved to a
// visible folder "未完成的录音 …" with a text telling why. A recording that
// cannot be finished now (a full disk, a lock of another computer, a folder
// that cannot be written) stays where it is, is tried again at the next
// start, and the user is told why and where its audio is.
//
// Folders are taken one at a time, so only one lock is open at once.
// start() returns at once; every tool run is watched by its signals and a
// timer holding the wait limit, and finished() reports the end.
class InterruptedRecordings : public QObject
{
    Q_OBJECT

public:
    // catalogue: where recovered recordings are entered; not owned.
    explicit InterruptedRecordings(RecordingCatalogue *catalogue, QObject *parent = nullptr);
    // A recovery under way is abandoned (see abandon()).
    ~InterruptedRecordings() override;

    // Looks through the list of recordings in progress and saveFolder
    // (ending with a separator), from the event loop.
    void start(const QString &saveFolder);
    bool isRunning() const { return m_running; }
    // Ends a recovery under way at once, without finished(): the tool is
    // killed, what this recovery wrote for the recording at hand is removed,
    // and the recording stays as it was for the next start.
    void abandon();

    // Full paths of the files made by the last run, in the order made.
    QStringList recovered() const { return m_recovered; }
    // Full paths of the folders kept for the user by the last run.
    QStringList keptFolders() const { return m_kept; }
    // One sentence per recording the last run could not finish: why, and
    // where its audio is.
    QStringList unfinished() const { return m_unfinished; }
    // What to tell the user about the last run, in one text; empty when
    // nothing was found.
    QString message() const;

    void setWaitLimitMs(int ms);

    // The name of the text left in a kept folder, telling why it was kept.
    static const char *const CauseFileName;

signals:
    void finished();

private:
    struct Job;

    void collect();
    // A listed folder that is no longer where it was: the same folder name
    // beside it (its save folder renamed), or empty.
    QString relocated(const QString &folder) const;
    void nextJob();
    void prepareJob();
    void copyNext();
    void onCopyEnded(bool ran);
    void onJoined(SegmentJoiner::Outcome outcome);
    // The joined file holds every frame: the tool decodes it once through.
    void checkJoined(const QString &joined);
    void onCheckEnded(bool inTime);
    void finishJob(const QString &joined);
    // The job's recording cannot be made whole: its folder goes where the
    // user sees it, with the causes written beside the segments.
    void keepForUser(const QString &cause);
    // The job cannot be finished now: everything stays for the next start.
    void leaveForLater(const Wording &cause);
    void removeScratch();
    void endJob();

    RecordingCatalogue *m_catalogue;
    ToolRun *m_copy;
    ToolRun *m_check;
    SegmentJoiner *m_joiner;
    int m_waitLimitMs = 30000;
    bool m_running = false;
    QString m_saveFolder;
    QStringList m_folders; // still to look at
    std::unique_ptr<Job> m_job;
    QStringList m_recovered;
    QStringList m_kept;
    QStringList m_unfinished;
};
