#pragma once

#include "Wording.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class ToolRun;

// Turns the segments of a finished recording into its one MP3 file: the
// single segment of a recording without pause is renamed, several are joined
// by the tool's concat reader through "merge.txt" by stream copy.
//
// What it guarantees: a segment without audio frames is left out (and
// removed when it holds nothing at all; a segment that cannot be read, or
// holds bytes but no frame, stays where it is); the final name never replaces an existing file;
// a segment is removed only after the joined file was checked to hold all of
// their audio frames; a join that fails removes its own partial output and
// keeps every segment.
//
// finalise() returns at once; the join runs as a child process watched by
// its signals and a timer holding the wait limit, and finished() reports the
// outcome, always through the event loop.
class SegmentJoiner : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        Written,         // the final file is at writtenPath()
        NothingRecorded, // no segment held audio; nothing was kept
        Failed,          // no final file; the segments with audio stay
        NotRun,          // segment index below zero: nothing done
    };

    explicit SegmentJoiner(QObject *parent = nullptr);

    // Finalises segments (full paths, recording order) into outputPath.
    // segmentIndex above 0 means joining, 0 renaming. Segments without audio
    // are taken out of the list (see segments()); the other entries stay as
    // they are. Ends with finished().
    void finalise(const QStringList &segments, int segmentIndex, const QString &outputPath);
    // Whether a finalise is under way.
    bool isRunning() const { return m_running; }
    // Ends a finalise under way without a report: the join is killed and
    // its partial output removed; every segment stays.
    void abandon();

    // The segments that remain after the last finalise: none after a file
    // was written, the ones with audio after a failure.
    QStringList segments() const { return m_segments; }
    Outcome outcome() const { return m_outcome; }

    // The file really written by the last finalise, which may carry a counter
    // "(1)", "(2)", … when the requested name was taken. Empty when none.
    QString writtenPath() const;
    // A short sentence for the user about the last failure.
    QString failureReason() const { return m_failure.shown(); }
    // The same, with its words for the log.
    const Wording &failure() const { return m_failure; }
    // Whether the last finalise failed because the disk was full.
    bool diskFull() const { return m_diskFull; }

    void setWaitLimitMs(int ms);
    // Where the concat list is written; empty (the default): "merge.txt"
    // among the program's own files.
    void setListPath(const QString &path);

signals:
    void finished(SegmentJoiner::Outcome outcome);

public:
    // The first name of the form "stem.ext", "stem(1).ext", "stem(2).ext", …
    // that names no existing file.
    static QString firstFreeName(const QString &path);
    // The first of "dir/stem" + marker(n) + ".ext", n = 1, 2, …, that names
    // no existing file; the marker template holds %1 for n.
    static QString firstFreeVariant(const QString &path, const QString &markerTemplate);
    // One line of the concat list for a segment path, as the file system names it.
    static QString concatListLine(const QString &segmentPath);

private:
    void join();
    void rename();
    // Takes the segments that hold no audio out of the list and off the disk.
    // Returns whether any was taken out.
    bool dropSilentSegments();
    void onJoinEnded(bool ran);
    void fail(const Wording &reason);
    void end(Outcome outcome);

    ToolRun *m_join;
    int m_waitLimitMs = 30000;
    QString m_listPath;
    bool m_running = false;
    QStringList m_segments;
    // The complete audio frames of each of m_segments, counted once when the
    // silent ones are taken out.
    QVector<qint64> m_segmentFrames;
    QString m_outputPath;
    QString m_target;
    QString m_command;
    qint64 m_expectedFrames = 0;
    Outcome m_outcome = NotRun;
    QString m_writtenPath;
    Wording m_failure;
    bool m_diskFull = false;
    // Counts finalise() and abandon() calls: a report queued by an earlier run is dropped.
    quint64 m_run = 0;
};
