#include "SegmentJoiner.h"

#include "EngineLog.h"
#include "Mp3Frames.h"
#include "Platform.h"
#include "ToolCommand.h"
#include "ToolRun.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

namespace {
// A reason the user is given, with its words for the log.
Wording said(const char *source)
{
    return Wording("SegmentJoiner", source);
}

const QString JoinTemplate = QStringLiteral("ffmpeg.exe -f concat -safe 0 -i %1  -c copy %2 -y");

// Lines by which the tool says that a join lost audio although it may still
// exit with code 0: a listed file it skipped, a write that did not go through.
const char *const JoinErrorMarks[] = {"Impossible to open", "No space left on device", "Error writing",
                                      "I/O error"};

QString folderOf(const QString &path)
{
    return Platform::toNativeSeparators(QFileInfo(path).absolutePath());
}
} // namespace

SegmentJoiner::SegmentJoiner(QObject *parent) : QObject(parent), m_join(new ToolRun(this))
{
    // A join that does not end within the limit is given up, and its partial
    // output removed by the checks that follow.
    connect(m_join, &ToolRun::ended, this,
            [this](bool inTime) { onJoinEnded(inTime && m_join->exitCode() == 0); });
}

QString SegmentJoiner::writtenPath() const
{
    return m_writtenPath;
}

void SegmentJoiner::setWaitLimitMs(int ms)
{
    m_waitLimitMs = ms;
}

void SegmentJoiner::setListPath(const QString &path)
{
    m_listPath = path;
}

void SegmentJoiner::finalise(const QStringList &segments, int segmentIndex, const QString &outputPath)
{
    m_running = true;
    ++m_run;
    m_segments = segments;
    m_outputPath = outputPath;
    m_writtenPath.clear();
    m_failure = Wording();
    m_diskFull = false;
    if (segmentIndex < 0) {
        end(NotRun);
        return;
    }
    if (m_segments.isEmpty() || m_segments.first().isEmpty()) {
        writeLog(QStringLiteral("file list is empty;"));
        m_failure = said(QT_TR_NOOP("没有可保存的录音片段"));
        end(Failed);
        return;
    }

    const bool dropped = dropSilentSegments();
    if (m_segments.isEmpty()) {
        writeLog(logTimestamp() + QStringLiteral("nothing recorded: no segment holds audio"));
        m_failure = said(QT_TR_NOOP("录音时间太短，没有录到声音"));
        end(NothingRecorded);
        return;
    }
    // With a segment left out, one that remains alone is renamed rather than
    // joined with itself.
    if (segmentIndex > 0 && !(dropped && m_segments.size() == 1))
        join();
    else
        rename();
}

void SegmentJoiner::end(Outcome outcome)
{
    m_outcome = outcome;
    if (outcome == Written)
        m_segments.clear();
    // Always through the event loop, never inside the caller's finalise.
    const quint64 run = m_run;
    QMetaObject::invokeMethod(
        this,
        [this, outcome, run] {
            // A finalise abandoned since reports nothing.
            if (run != m_run)
                return;
            m_running = false;
            emit finished(outcome);
        },
        Qt::QueuedConnection);
}

bool SegmentJoiner::dropSilentSegments()
{
    QStringList kept;
    m_segmentFrames.clear();
    for (const QString &segment : qAsConst(m_segments)) {
        // The path is asked about as it is: a backslash may be part of a
        // folder's name, and rewriting it would name another file. Each
        // segment is read once here; its count serves the checks that follow.
        const Mp3Frames::Extent extent = Mp3Frames::extent(segment);
        if (extent.frames > 0 || (!extent.readable() && QFileInfo::exists(segment))) {
            // A segment that cannot be read is not known to be empty: it is
            // kept, and the join's check tells whether its audio came through.
            kept << segment;
            m_segmentFrames << extent.frames;
            continue;
        }
        writeLog(logTimestamp() + QStringLiteral("segment without audio left out: ") + segment);
        // A capture ended before it wrote a frame: nothing of the recording
        // is in it, and the join would fail on it. Bytes that are no audio
        // are not this program's to judge: they stay.
        if (extent.isEmpty())
            QFile::remove(segment);
    }
    const bool dropped = kept.size() != m_segments.size();
    m_segments = kept;
    return dropped;
}

void SegmentJoiner::join()
{
    const QString listPath =
        m_listPath.isEmpty() ? Platform::applicationDir() + QStringLiteral("/merge.txt") : m_listPath;
    QFile list(listPath);
    bool listWritten = list.open(QIODevice::WriteOnly | QIODevice::Truncate) && list.exists();
    m_expectedFrames = 0;
    if (listWritten) {
        for (int i = 0; i < m_segments.size(); ++i) {
            const QByteArray line = concatListLine(m_segments.at(i)).toUtf8();
            if (list.write(line) != line.size())
                listWritten = false;
            m_expectedFrames += m_segmentFrames.at(i);
        }
        if (!list.flush())
            listWritten = false;
        list.close();
    }
    if (!listWritten) {
        // Joining now would read a stale or partial list.
        writeLog(QStringLiteral("create merge.txt fail;"));
        fail(said(QT_TR_NOOP("无法写入合并列表 merge.txt")));
        return;
    }

    // "-y" must never replace an earlier recording of the same name.
    m_target = firstFreeName(m_outputPath);
    const QString nativeList = Platform::toNativeSeparators(listPath);
    m_command = JoinTemplate.arg(ToolCommand::quoted(nativeList), ToolCommand::quoted(m_target));
    m_join->start({QStringLiteral("ffmpeg.exe"), QStringLiteral("-f"), QStringLiteral("concat"),
                   QStringLiteral("-safe"), QStringLiteral("0"), QStringLiteral("-i"), nativeList,
                   QStringLiteral("-c"), QStringLiteral("copy"), m_target, QStringLiteral("-y")},
                  m_waitLimitMs);
}

void SegmentJoiner::onJoinEnded(bool ran)
{
    const QByteArray output = m_join->takeOutput();
    // The end of what the tool said goes to the log, before the line with the
    // command; the whole output (a line per file read) says nothing more.
    writeLog(ToolRun::lastLines(output));

    Wording lostReason;
    if (!ran) {
        lostReason = said(QT_TR_NOOP("合并程序没有正常结束"));
    } else {
        for (const char *mark : JoinErrorMarks) {
            if (output.contains(mark)) {
                m_diskFull = output.contains("No space left on device");
                lostReason = m_diskFull ? said(QT_TR_NOOP("磁盘空间不足")) : said(QT_TR_NOOP("合并时出错"));
                break;
            }
        }
    }
    if (lostReason.isEmpty()) {
        // The join copies frames; allow one cut-off frame at the end of each segment.
        const qint64 joinedFrames = Mp3Frames::count(m_target);
        if (!QFileInfo::exists(m_target) || joinedFrames + m_segments.size() < m_expectedFrames) {
            lostReason = said(QT_TR_NOOP("合并后的文件不完整"));
            writeLog(logTimestamp() + QStringLiteral("concat check fail: %1 of %2 audio frames")
                                          .arg(joinedFrames)
                                          .arg(m_expectedFrames));
        }
    }
    if (!lostReason.isEmpty()) {
        writeLog(logTimestamp() + QStringLiteral("concat fail") + m_command);
        writeLog(QStringLiteral("ffmpeg concat fail or use too long time."));
        // The target name was free before the join: what is there now is
        // this join's partial output.
        if (QFile::remove(m_target))
            writeLog(logTimestamp() + QStringLiteral("removed partial output: ") + m_target);
        fail(lostReason);
        return;
    }

    writeLog(logTimestamp() + QStringLiteral("concat success:") + m_command);
    m_writtenPath = m_target;
    for (const QString &segment : qAsConst(m_segments))
        QFile::remove(segment);
    end(Written);
}

void SegmentJoiner::abandon()
{
    if (!m_running)
        return;
    const bool joining = m_join->isRunning();
    m_join->abandon();
    ++m_run;
    // The target name was free before the join: what is there is partial.
    if (joining && QFile::remove(m_target))
        writeLog(logTimestamp() + QStringLiteral("join abandoned, partial output removed: ") + m_target);
    m_running = false;
}

void SegmentJoiner::rename()
{
    const QString segment = m_segments.first();
    const qint64 frames = m_segmentFrames.first();
    const QString target = firstFreeName(m_outputPath);
    if (!QFile::rename(segment, target)) {
        writeLog(QStringLiteral("rename fail: ") + target);
        fail(said(QT_TR_NOOP("无法重命名录音文件")));
        return;
    }
    // A rename within one folder moves no data, but a copy across devices
    // could fall short; the file must hold what the segment held.
    if (Mp3Frames::count(target) < frames) {
        writeLog(QStringLiteral("rename fail: ") + target);
        if (!QFileInfo::exists(segment))
            QFile::rename(target, segment);
        fail(said(QT_TR_NOOP("重命名后的文件不完整")));
        return;
    }
    m_writtenPath = target;
    end(Written);
}

void SegmentJoiner::fail(const Wording &reason)
{
    const QString folder = m_segments.isEmpty() ? QString() : folderOf(m_segments.first());
    m_failure = folder.isEmpty() ? reason : said(QT_TR_NOOP("%1，录音片段保存在 %2")).arg(reason, folder);
    writeLog(logTimestamp() + QStringLiteral("segments kept: ") + m_segments.join(QStringLiteral(", ")));
    end(Failed);
}

QString SegmentJoiner::firstFreeName(const QString &path)
{
    return QFileInfo::exists(path) ? firstFreeVariant(path, QStringLiteral("(%1)")) : path;
}

QString SegmentJoiner::firstFreeVariant(const QString &path, const QString &markerTemplate)
{
    const QString suffix = QFileInfo(path).suffix();
    const QString dotSuffix = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    const QString stem = path.left(path.size() - dotSuffix.size());
    for (int n = 1;; ++n) {
        QString candidate = stem + markerTemplate.arg(n) + dotSuffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString SegmentJoiner::concatListLine(const QString &segmentPath)
{
    // Inside single quotes nothing is special except the quote itself, which
    // is written as: close the quote, an escaped quote, open it again.
    QString escaped = segmentPath;
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QStringLiteral("file '") + escaped + QStringLiteral("'\n");
}
