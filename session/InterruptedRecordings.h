#pragma once

#include "SegmentJoiner.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ToolRun;
class RecordingCatalogue;
class RecordingFolder;

// Finishes the recordings that a crash, a power cut or a kill left behind in
// a save folder: the recording folders that no running copy of the program
// holds (see RecordingFolder), and the segments "0.mp3", "1.mp3", … and
// "N_earlierM.mp3" that older versions left in the save folder itself.
//
// Each recording is made whole: segments without a complete frame are left
// out, a segment cut in the middle of a frame keeps its whole frames, every
// segment is copied once by the tool (a stream copy, which writes a header
// that matches its audio), and the copies are joined in order into
// "hh_mm_ss.mp3" named after the recording's start, with a counter where the
// name is taken. The file is entered in the catalogue with the length of its
// frames. A recording that cannot be made whole is moved to a visible folder
// in the save folder; no file that holds audio is ever removed unless the
// finished file holds its frames.
//
// start() returns at once; every tool run is watched by its signals and a
// timer holding the wait limit, and finished() reports the end.
class InterruptedRecordings : public QObject
{
    Q_OBJECT

public:
    // catalogue: where recovered recordings are entered; not owned.
    explicit InterruptedRecordings(RecordingCatalogue *catalogue, QObject *parent = nullptr);
    ~InterruptedRecordings() override;

    // Looks through saveFolder (ending with a separator), from the event loop.
    void start(const QString &saveFolder);
    bool isRunning() const { return m_running; }

    // Full paths of the files made by the last run, in the order made.
    QStringList recovered() const { return m_recovered; }
    // Full paths of the folders kept for the user by the last run.
    QStringList keptFolders() const { return m_kept; }
    // What to tell the user about the last run, in one text; empty when
    // nothing was found.
    QString message() const;

    void setWaitLimitMs(int ms);

signals:
    void finished();

private:
    struct Job
    {
        std::unique_ptr<RecordingFolder> folder;
        QDateTime start;
        QString finalName;
        QStringList segments; // every segment, in recording order (full paths)
        QStringList withAudio;
        QStringList copies;  // the tool's copies of withAudio, in order
        QStringList scratch; // files this recovery made in the folder
    };

    void collect();
    // Moves the segments older versions left in the save folder into
    // recording folders of their own.
    void adoptLeftovers();
    void nextJob();
    void copyNext();
    void onCopyEnded(bool ran);
    void onJoined(SegmentJoiner::Outcome outcome);
    // The job's recording cannot be made whole: its folder goes where the
    // user sees it.
    void keepForUser();
    void endJob();

    RecordingCatalogue *m_catalogue;
    ToolRun *m_copy;
    SegmentJoiner *m_joiner;
    int m_waitLimitMs = 30000;
    bool m_running = false;
    QString m_saveFolder;
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::unique_ptr<Job> m_job;
    QString m_copySource;
    QString m_copyTarget;
    qint64 m_copyFrames = 0;
    QStringList m_recovered;
    QStringList m_kept;
};
