#include "InterruptedRecordings.h"

#include "EngineLog.h"
#include "Mp3Frames.h"
#include "Platform.h"
#include "RecordingCatalogue.h"
#include "RecordingFolder.h"
#include "RecordingSession.h"
#include "RecordingsInProgress.h"
#include "ToolCommand.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <QTimer>
#include <QVector>

const char *const InterruptedRecordings::CauseFileName = "未能恢复的原因.txt";

namespace {
// Files a recovery makes inside a recording's folder; a recovery cut short
// leaves them, and the next one removes them first.
const QString CopyPrefix = QStringLiteral("copy-");
const QString WholePrefix = QStringLiteral("whole-");
const QString JoinedName = QStringLiteral("joined-recording.mp3");
const QString ListName = QStringLiteral("merge.txt");

// Less room than this where a tool wrote: the disk is taken to be full.
const qint64 kFullDiskBytes = 256 * 1024;

// A cause the user is told, with its words for the log.
Wording said(const char *source)
{
    return Wording("InterruptedRecordings", source);
}

void log(const QString &text)
{
    writeLog(logTimestamp() + QStringLiteral("recovery: ") + text);
}

QString native(const QString &path)
{
    return Platform::toNativeSeparators(path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path);
}

// Whether a failed write in folder ran out of room: the tool or the system
// said so, or hardly any room is left.
bool diskFull(const QString &folder, const QString &said)
{
    if (said.contains(QLatin1String("No space left on device")))
        return true;
    QStorageInfo storage(folder);
    return storage.isValid() && storage.bytesAvailable() < kFullDiskBytes;
}

// A name in a folder that is missing, or a regular file and no link.
bool absentOrPlainFile(const QString &path)
{
    const QFileInfo info(path);
    return !info.isSymLink() && (!info.exists() || info.isFile());
}

QString canonical(const QString &folder)
{
    const QString path = QFileInfo(folder).canonicalFilePath();
    return path.isEmpty() ? folder : path;
}
} // namespace

struct InterruptedRecordings::Job
{
    RecordingFolder folder;
    QString path; // the folder, with a trailing separator
    QString home; // where the recording's file goes: the folder's parent
    QDateTime start;
    QString finalName;
    QStringList segments;   // the note's segments that are there, in order
    QStringList used;       // the segments whose frames go into the file
    QVector<qint64> frames; // complete frames of each of used
    QVector<bool> clean;    // whether each of used is read by the tool as it is
    QStringList usedWhole;  // used, and nothing in them but tag and frames
    QStringList empty;      // segments that hold nothing at all
    QList<Wording> causes;  // why segments stay
    QStringList copies;     // the tool's copies of used, in order
    QStringList scratch;    // files this recovery made in the folder
    QString copyTarget;
    QString copyCommand;
    int unreadable = 0; // segments that could not be read
    qint64 copyFrames = 0;
    qint64 expectedFrames = 0;
    QString joined;
    Mp3Frames::Extent joinedExtent;
};

InterruptedRecordings::InterruptedRecordings(RecordingCatalogue *catalogue, QObject *parent)
    : QObject(parent), m_catalogue(catalogue), m_copy(new ToolRun(this)), m_check(new ToolRun(this)),
      m_joiner(new SegmentJoiner(this))
{
    connect(m_copy, &ToolRun::ended, this,
            [this](bool inTime) { onCopyEnded(inTime && m_copy->exitCode() == 0); });
    connect(m_check, &ToolRun::ended, this, &InterruptedRecordings::onCheckEnded);
    connect(m_joiner, &SegmentJoiner::finished, this, &InterruptedRecordings::onJoined);
}

InterruptedRecordings::~InterruptedRecordings()
{
    abandon();
    m_copy->disconnect(this);
    m_check->disconnect(this);
    m_joiner->disconnect(this);
}

void InterruptedRecordings::setWaitLimitMs(int ms)
{
    m_waitLimitMs = ms;
    m_joiner->setWaitLimitMs(ms);
}

void InterruptedRecordings::start(const QString &saveFolder)
{
    if (m_running)
        return;
    m_running = true;
    m_saveFolder = saveFolder.endsWith(QLatin1Char('/')) ? saveFolder : saveFolder + QLatin1Char('/');
    m_recovered.clear();
    m_kept.clear();
    m_unfinished.clear();
    QTimer::singleShot(0, this, [this] {
        if (!m_running)
            return;
        collect();
        nextJob();
    });
}

void InterruptedRecordings::abandon()
{
    if (!m_running)
        return;
    m_running = false;
    m_copy->abandon();
    m_check->abandon();
    m_joiner->abandon();
    if (m_job) {
        log(QStringLiteral("abandoned, left for the next start: ") + m_job->path);
        removeScratch();
        m_job->folder.release();
    }
    m_job.reset();
    m_folders.clear();
}

QString InterruptedRecordings::message() const
{
    QStringList lines;
    if (!m_recovered.isEmpty()) {
        QStringList names;
        for (const QString &path : m_recovered)
            names << QFileInfo(path).fileName();
        lines << tr("已恢复中断的录音：") + names.join(tr("、"));
    }
    if (!m_kept.isEmpty()) {
        QStringList folders;
        for (const QString &path : m_kept)
            folders << Platform::toNativeSeparators(path);
        lines << tr("无法恢复的录音片段保存在：") + folders.join(tr("、")) +
                     tr("（原因写在其中的“%1”里）").arg(QString::fromUtf8(CauseFileName));
    }
    // A notice the user can read: the first ones, and how many more the log tells.
    const int shown = 8;
    lines += m_unfinished.mid(0, shown);
    if (m_unfinished.size() > shown)
        lines << tr("另有 %1 个录音没有完成，详见日志 log.txt").arg(m_unfinished.size() - shown);
    return lines.join(QLatin1Char('\n'));
}

QString InterruptedRecordings::relocated(const QString &folder) const
{
    // The save folder renamed while the recording ran: the recording's
    // folder, whose name is its own, is in a folder beside the old one.
    const QString name = QFileInfo(folder.chopped(1)).fileName();
    QDir parent(QFileInfo(QFileInfo(folder.chopped(1)).absolutePath()).absolutePath());
    if (!parent.exists())
        return QString();
    const QStringList siblings =
        parent.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &sibling : siblings) {
        const QString candidate = parent.filePath(sibling) + QLatin1Char('/') + name;
        if (QFileInfo(candidate).isDir())
            return candidate + QLatin1Char('/');
    }
    return QString();
}

void InterruptedRecordings::collect()
{
    QStringList folders;
    const QStringList listed = RecordingsInProgress::folders();
    for (const QString &folder : listed) {
        const QFileInfo info(folder.chopped(1));
        if (info.exists() || info.isSymLink()) {
            folders << folder;
            continue;
        }
        const QString moved = relocated(folder);
        if (!moved.isEmpty()) {
            log(QStringLiteral("listed folder found at ") + moved);
            RecordingsInProgress::remove(folder);
            RecordingsInProgress::add(moved);
            folders << moved;
            continue;
        }
        const QString saveFolder = QFileInfo(folder.chopped(1)).absolutePath();
        if (!QFileInfo(QFileInfo(saveFolder).absolutePath()).isDir()) {
            // Not even the folder around the save folder is there: a disk
            // that is not connected now. The recording stays on the list.
            log(QStringLiteral("listed folder not reachable now: ") + folder);
            m_unfinished
                << tr("录音文件夹 %1 现在找不到（所在的磁盘可能没有连接），连接后下次启动时会完成其中的录音")
                       .arg(native(folder));
            continue;
        }
        log(QStringLiteral("listed folder is gone: ") + folder);
        RecordingsInProgress::remove(folder);
        m_unfinished
            << tr("录音文件夹 %1 已不存在（保存位置被移走或删除），其中的录音无法恢复").arg(native(folder));
    }
    const QStringList names =
        QDir(m_saveFolder)
            .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        if (RecordingFolder::isFolderName(name))
            folders << m_saveFolder + name + QLatin1Char('/');
    }
    QSet<QString> seen;
    m_folders.clear();
    for (const QString &folder : qAsConst(folders)) {
        const QString key = canonical(folder);
        if (seen.contains(key))
            continue;
        seen << key;
        m_folders << folder;
    }
}

void InterruptedRecordings::nextJob()
{
    if (!m_running)
        return;
    if (m_folders.isEmpty()) {
        m_running = false;
        log(QStringLiteral("done, %1 recovered, %2 kept for the user, %3 not finished")
                .arg(m_recovered.size())
                .arg(m_kept.size())
                .arg(m_unfinished.size()));
        emit finished();
        return;
    }
    m_job = std::make_unique<Job>();
    m_job->path = m_folders.takeFirst();
    QString why;
    const RecordingFolder::Adoption adoption = m_job->folder.adopt(m_job->path, &why);
    const QString where = native(m_job->path);
    switch (adoption) {
    case RecordingFolder::Adopted:
        break;
    case RecordingFolder::NotOurs:
        // Not this program's to finish (a folder without its note): nothing
        // to look for again either.
        log(QStringLiteral("left alone, %1: %2").arg(why, m_job->path));
        RecordingsInProgress::remove(m_job->path);
        endJob();
        return;
    case RecordingFolder::InUse:
        // Being recorded right now.
        log(QStringLiteral("left alone, %1: %2").arg(why, m_job->path));
        endJob();
        return;
    case RecordingFolder::OtherHost:
        log(QStringLiteral("left alone, %1: %2").arg(why, m_job->path));
        m_unfinished
            << tr("录音文件夹 %1 被另一台计算机（%2）上的录音程序占用，没有恢复；录音片段在这个文件夹中")
                   .arg(where, m_job->folder.lockHost());
        endJob();
        return;
    case RecordingFolder::CannotLock:
        log(QStringLiteral("left alone, %1: %2").arg(why, m_job->path));
        m_unfinished << tr("录音文件夹 %1 无法写入，其中的录音没有恢复；录音片段在这个文件夹中").arg(where);
        endJob();
        return;
    case RecordingFolder::NoteUnreadable:
        log(QStringLiteral("left alone, %1: %2").arg(why, m_job->path));
        m_unfinished
            << tr("录音文件夹 %1 的记录文件无法读取，其中的录音没有恢复；录音片段在这个文件夹中").arg(where);
        endJob();
        return;
    }
    log(QStringLiteral("found ") + m_job->path);
    prepareJob();
}

void InterruptedRecordings::prepareJob()
{
    Job &job = *m_job;
    const RecordingFolder::Note &note = job.folder.note();
    for (const QString &name : note.segments) {
        if (!absentOrPlainFile(job.path + name)) {
            log(QStringLiteral("left alone, a segment is no regular file: ") + job.path + name);
            job.folder.release();
            m_unfinished
                << tr("录音文件夹 %1 中的 %2 不是普通文件，其中的录音没有恢复").arg(native(job.path), name);
            endJob();
            return;
        }
    }
    // What a recovery that was cut short made here.
    const QStringList files = QDir(job.path).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &file : files) {
        if (file.startsWith(CopyPrefix) || file.startsWith(WholePrefix) || file == JoinedName)
            QFile::remove(job.path + file);
    }
    job.home = QFileInfo(job.path.chopped(1)).absolutePath() + QLatin1Char('/');
    job.segments = job.folder.listedSegments();
    const QString folderName = QFileInfo(job.path.chopped(1)).fileName();
    job.start = note.start.isValid() ? note.start : RecordingFolder::startFromName(folderName);
    if (!job.start.isValid() && !job.segments.isEmpty())
        job.start = QFileInfo(job.segments.first()).lastModified();
    job.finalName = note.finalName;
    if (!job.finalName.endsWith(QLatin1String(".mp3")) || job.finalName.contains(QLatin1Char('/')) ||
        job.finalName.contains(QLatin1Char('\\')))
        job.finalName = job.start.toString(QStringLiteral("hh_mm_ss")) + QStringLiteral(".mp3");

    for (const QString &segment : qAsConst(job.segments)) {
        const QString name = QFileInfo(segment).fileName();
        const Mp3Frames::Extent extent = Mp3Frames::extent(segment);
        if (!extent.readable()) {
            log(QStringLiteral("segment cannot be read (%1): %2").arg(extent.error, segment));
            job.causes << said(QT_TR_NOOP("片段 %1 无法读取（%2）")).arg(name, extent.error);
            ++job.unreadable;
        } else if (extent.isEmpty()) {
            log(QStringLiteral("segment without audio: ") + segment);
            job.empty << segment;
        } else if (extent.frames == 0) {
            log(QStringLiteral("segment holds no MP3 audio: ") + segment);
            job.causes << said(QT_TR_NOOP("片段 %1 中没有可用的 MP3 音频")).arg(name);
        } else {
            job.used << segment;
            job.frames << extent.frames;
            job.expectedFrames += extent.frames;
            job.clean << (extent.isWhole() && QFileInfo(segment).size() == extent.wholeEnd);
            if (extent.isWhole()) {
                job.usedWhole << segment;
            } else {
                log(QStringLiteral("segment damaged, %1 bytes stepped over, %2 frames used: %3")
                        .arg(extent.damagedBytes)
                        .arg(extent.frames)
                        .arg(segment));
                job.causes << said(QT_TR_NOOP("片段 %1 有损坏的部分，其中完好的 %2 帧已恢复"))
                                  .arg(name)
                                  .arg(extent.frames);
            }
        }
    }
    if (job.used.isEmpty()) {
        if (job.unreadable > 0) {
            // Nothing could be read now (permissions, too many open files,
            // a disk error): all of it stays as it is for a later start.
            leaveForLater(Wording::join(job.causes, said(QT_TR_NOOP("；"))));
        } else if (!job.causes.isEmpty()) {
            keepForUser(Wording::join(job.causes, Wording::verbatim(QStringLiteral("\n"))).shown());
        } else {
            // Nothing was recorded: the folder holds only what this program
            // wrote, or stays if anything else is in it.
            QStringList ours = job.empty;
            ours << ListName;
            if (!job.folder.remove(ours))
                log(QStringLiteral("folder without audio left with files of its own: ") + job.path);
        }
        endJob();
        return;
    }
    copyNext();
}

void InterruptedRecordings::copyNext()
{
    Job &job = *m_job;
    const int index = job.copies.size();
    if (index == job.used.size()) {
        m_joiner->setListPath(job.path + ListName);
        job.scratch << job.path + ListName << job.path + JoinedName;
        m_joiner->finalise(job.copies, job.copies.size() - 1, job.path + JoinedName);
        return;
    }
    const QString segment = job.used.at(index);
    QString source = segment;
    job.copyFrames = job.frames.at(index);
    if (!job.clean.at(index)) {
        // Damage stepped over or a frame cut off at the end: the tool reads
        // a file of the complete frames alone.
        source = job.path + WholePrefix + QString::number(index) + QStringLiteral(".mp3");
        job.scratch << source;
        QString error;
        const qint64 written = Mp3Frames::copyFrames(segment, source, &error);
        if (written < job.copyFrames) {
            log(QStringLiteral("cannot copy the frames of %1: %2").arg(segment, error));
            if (diskFull(job.path, error))
                leaveForLater(said(QT_TR_NOOP("磁盘空间不足")));
            else
                keepForUser(tr("片段 %1 无法复制（%2）").arg(QFileInfo(segment).fileName(), error));
            endJob();
            return;
        }
    }
    job.copyTarget = job.path + CopyPrefix + QString::number(index) + QStringLiteral(".mp3");
    job.scratch << job.copyTarget;
    // A stream copy: the same frames behind a header that tells their length.
    const QStringList words{QStringLiteral("ffmpeg.exe"), QStringLiteral("-i"),   source,
                            QStringLiteral("-c"),         QStringLiteral("copy"), job.copyTarget,
                            QStringLiteral("-y")};
    job.copyCommand = QStringLiteral("ffmpeg.exe -i ") + ToolCommand::quoted(source) +
                      QStringLiteral(" -c copy ") + ToolCommand::quoted(job.copyTarget) +
                      QStringLiteral(" -y");
    writeLog(logTimestamp() + QStringLiteral("recovery copy: ") + job.copyCommand);
    m_copy->start(words, m_waitLimitMs);
}

void InterruptedRecordings::onCopyEnded(bool ran)
{
    if (!m_job)
        return;
    Job &job = *m_job;
    const QByteArray output = m_copy->takeOutput();
    const qint64 frames = Mp3Frames::count(job.copyTarget);
    if (!ran || frames < job.copyFrames) {
        log(QStringLiteral("copy fail: %1 of %2 frames in %3")
                .arg(frames)
                .arg(job.copyFrames)
                .arg(job.copyTarget));
        writeLog(ToolRun::lastLines(output));
        if (diskFull(job.path, QString::fromUtf8(output)))
            leaveForLater(said(QT_TR_NOOP("磁盘空间不足")));
        else if (!ran)
            leaveForLater(said(QT_TR_NOOP("复制程序没有正常结束")));
        else
            keepForUser(tr("片段 %1 复制后不完整").arg(QFileInfo(job.used.at(job.copies.size())).fileName()));
        endJob();
        return;
    }
    job.copies << job.copyTarget;
    copyNext();
}

void InterruptedRecordings::onJoined(SegmentJoiner::Outcome outcome)
{
    if (!m_job)
        return;
    Job &job = *m_job;
    if (outcome != SegmentJoiner::Written) {
        log(QStringLiteral("join fail: ") + m_joiner->failureReason());
        if (m_joiner->diskFull() || diskFull(job.path, QString()))
            leaveForLater(said(QT_TR_NOOP("磁盘空间不足")));
        else if (m_joiner->failure().logged().startsWith(
                     QString::fromUtf8(QT_TRANSLATE_NOOP("SegmentJoiner", "合并程序没有正常结束"))))
            leaveForLater(said(QT_TR_NOOP("合并程序没有正常结束")));
        else
            keepForUser(m_joiner->failureReason());
        endJob();
        return;
    }
    checkJoined(m_joiner->writtenPath());
}

void InterruptedRecordings::checkJoined(const QString &joined)
{
    Job &job = *m_job;
    const Mp3Frames::Extent extent = Mp3Frames::extent(joined);
    if (!extent.isWhole() || extent.frames < job.expectedFrames) {
        log(QStringLiteral("joined file holds %1 of %2 frames").arg(extent.frames).arg(job.expectedFrames));
        keepForUser(tr("合并后的文件不完整"));
        endJob();
        return;
    }
    job.joined = joined;
    job.joinedExtent = extent;
    const QStringList words{QStringLiteral("ffmpeg.exe"),
                            QStringLiteral("-v"),
                            QStringLiteral("error"),
                            QStringLiteral("-i"),
                            joined,
                            QStringLiteral("-f"),
                            QStringLiteral("null"),
                            QStringLiteral("-")};
    writeLog(logTimestamp() + QStringLiteral("recovery check: ffmpeg.exe -v error -i ") +
             ToolCommand::quoted(joined) + QStringLiteral(" -f null -"));
    // Decoding runs far faster than the audio plays: a twentieth of its length.
    m_check->start(words, m_waitLimitMs + int(qMin<qint64>(extent.durationMs / 20, 3600000)));
}

void InterruptedRecordings::onCheckEnded(bool inTime)
{
    if (!m_job)
        return;
    const QByteArray output = m_check->takeOutput();
    if (!inTime || m_check->exitCode() != 0) {
        log(QStringLiteral("check fail: ") + m_job->joined);
        writeLog(ToolRun::lastLines(output));
        if (inTime)
            keepForUser(tr("合并后的文件无法解码"));
        else
            leaveForLater(said(QT_TR_NOOP("检查程序没有正常结束")));
        endJob();
        return;
    }
    finishJob(m_job->joined);
    endJob();
}

void InterruptedRecordings::finishJob(const QString &joined)
{
    Job &job = *m_job;
    const Mp3Frames::Extent &extent = job.joinedExtent;
    // Only a file that holds every frame takes the recording's name.
    const QString target = SegmentJoiner::firstFreeName(job.home + job.finalName);
    if (!QFile::rename(joined, target)) {
        log(QStringLiteral("cannot rename %1 to %2").arg(joined, target));
        if (diskFull(job.home, QString()))
            leaveForLater(said(QT_TR_NOOP("磁盘空间不足")));
        else
            leaveForLater(said(QT_TR_NOOP("无法在 %1 中保存录音文件")).arg(native(job.home)));
        return;
    }
    job.scratch.removeAll(joined);
    m_catalogue->append(target, RecordingSession::elapsedText(extent.durationMs), job.start);
    m_recovered << target;
    log(QStringLiteral("recovered %1 (%2 ms, %3 frames)")
            .arg(target)
            .arg(extent.durationMs)
            .arg(extent.frames));
    // The file holds every frame of the segments used whole: they, the
    // empty ones and what this recovery made go. What was not used whole
    // stays for the user.
    QStringList ours = job.usedWhole + job.empty + job.scratch;
    if (!job.causes.isEmpty()) {
        for (const QString &file : qAsConst(ours))
            QFile::remove(file);
        job.scratch.clear();
        // Every frame the note's segments hold is in the file now: should the
        // folder have to stay where it is, no later start makes it again.
        job.folder.setSegments({});
        keepForUser(Wording::join(job.causes, Wording::verbatim(QStringLiteral("\n"))).shown());
        return;
    }
    if (!job.folder.remove(ours))
        log(QStringLiteral("folder left with files of its own: ") + job.path);
    job.scratch.clear();
}

void InterruptedRecordings::keepForUser(const QString &cause)
{
    Job &job = *m_job;
    removeScratch();
    job.folder.release();
    const QString folder = job.path.chopped(1);
    const QString stamp = job.start.isValid() ? job.start.toString(QStringLiteral("yyyy-MM-dd hh_mm_ss"))
                                              : QFileInfo(folder).fileName();
    // A file name: the same in every language of the interface.
    const QString base = job.home + QString::fromUtf8("未完成的录音 %1").arg(stamp);
    QString visible = base;
    for (int n = 1; QFileInfo::exists(visible) || QFileInfo(visible).isSymLink(); ++n)
        visible = base + QStringLiteral("(%1)").arg(n);
    QString kept = folder;
    if (QDir().rename(folder, visible)) {
        kept = visible;
        // Handed to the user: no longer a recording to finish.
        RecordingsInProgress::remove(job.path);
        log(QStringLiteral("kept for the user: ") + visible);
    } else {
        log(QStringLiteral("cannot move aside, kept in place: ") + folder);
    }
    QSaveFile text(kept + QLatin1Char('/') + QString::fromUtf8(CauseFileName));
    if (text.open(QIODevice::WriteOnly)) {
        text.write(cause.toUtf8() + '\n');
        text.commit();
    }
    m_kept << kept;
}

void InterruptedRecordings::leaveForLater(const Wording &cause)
{
    Job &job = *m_job;
    removeScratch();
    job.folder.release();
    log(QStringLiteral("left for a later start (%1): %2").arg(cause.logged(), job.path));
    m_unfinished << tr("录音 %1 没有完成：%2。录音片段保存在 %3，下次启动时会再完成它")
                        .arg(job.finalName, cause.shown(), native(job.path));
}

void InterruptedRecordings::removeScratch()
{
    for (const QString &file : qAsConst(m_job->scratch))
        QFile::remove(file);
    m_job->scratch.clear();
}

void InterruptedRecordings::endJob()
{
    m_job.reset();
    QTimer::singleShot(0, this, &InterruptedRecordings::nextJob);
}
