#include "InterruptedRecordings.h"

#include "EngineLog.h"
#include "Mp3Frames.h"
#include "Platform.h"
#include "RecordingCatalogue.h"
#include "RecordingFolder.h"
#include "RecordingSession.h"
#include "ToolCommand.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace {
const QString CopyPrefix = QStringLiteral("copy-");
const QString WholePrefix = QStringLiteral("whole-");
const QString ListName = QStringLiteral("merge.txt");

// "N.mp3": a segment in a recording folder, and one an older version left
// in the save folder.
const QRegularExpression &segmentName()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.mp3$"));
    return pattern;
}

// "N_earlierM.mp3": a segment an older version moved aside.
const QRegularExpression &asideName()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)_earlier(\\d+)\\.mp3$"));
    return pattern;
}

qint64 segmentNumber(const QString &path)
{
    return segmentName().match(QFileInfo(path).fileName()).captured(1).toLongLong();
}

QDateTime fileTime(const QString &path)
{
    return QFileInfo(path).lastModified();
}

void log(const QString &text)
{
    writeLog(logTimestamp() + QStringLiteral("recovery: ") + text);
}
} // namespace

InterruptedRecordings::InterruptedRecordings(RecordingCatalogue *catalogue, QObject *parent)
    : QObject(parent), m_catalogue(catalogue), m_copy(new ToolRun(this)), m_joiner(new SegmentJoiner(this))
{
    connect(m_copy, &ToolRun::ended, this,
            [this](bool inTime) { onCopyEnded(inTime && m_copy->exitCode() == 0); });
    connect(m_joiner, &SegmentJoiner::finished, this, &InterruptedRecordings::onJoined);
}

InterruptedRecordings::~InterruptedRecordings()
{
    m_copy->disconnect(this);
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
    QTimer::singleShot(0, this, [this] {
        collect();
        nextJob();
    });
}

QString InterruptedRecordings::message() const
{
    QStringList lines;
    if (!m_recovered.isEmpty()) {
        QStringList names;
        for (const QString &path : m_recovered)
            names << QFileInfo(path).fileName();
        lines << tr("已恢复中断的录音：") + names.join(QStringLiteral("、"));
    }
    if (!m_kept.isEmpty()) {
        QStringList folders;
        for (const QString &path : m_kept)
            folders << Platform::toNativeSeparators(path);
        lines << tr("无法恢复的录音片段保存在：") + folders.join(QStringLiteral("、"));
    }
    return lines.join(QLatin1Char('\n'));
}

void InterruptedRecordings::adoptLeftovers()
{
    // The plain names form one recording; the names moved aside carry the
    // count of the move, which groups them.
    QMap<int, QMap<qint64, QString>> groups;
    const QStringList names = QDir(m_saveFolder).entryList({QStringLiteral("*.mp3")}, QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch plain = segmentName().match(name);
        const QRegularExpressionMatch aside = asideName().match(name);
        if (plain.hasMatch())
            groups[0].insert(plain.captured(1).toLongLong(), name);
        else if (aside.hasMatch())
            groups[aside.captured(2).toInt()].insert(aside.captured(1).toLongLong(), name);
    }
    for (const QMap<qint64, QString> &group : qAsConst(groups)) {
        const QString first = m_saveFolder + group.first();
        RecordingFolder::Note note;
        note.start = fileTime(first);
        note.finalName = note.start.toString(QStringLiteral("hh_mm_ss")) + QStringLiteral(".mp3");
        RecordingFolder folder;
        if (!folder.create(m_saveFolder, note)) {
            log(QStringLiteral("cannot make a folder for ") + first);
            continue;
        }
        QStringList moved;
        for (const QString &name : group) {
            const QString target = folder.path() + QString::number(moved.size()) + QStringLiteral(".mp3");
            if (QFile::rename(m_saveFolder + name, target)) {
                moved << target;
                log(QStringLiteral("left by an older version: ") + m_saveFolder + name +
                    QStringLiteral(" -> ") + target);
            }
        }
        folder.setSegments(moved);
        // Released: the scan that follows takes it up like any other.
        folder.release();
    }
}

void InterruptedRecordings::collect()
{
    adoptLeftovers();
    const QStringList names =
        QDir(m_saveFolder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (!RecordingFolder::isFolderName(name))
            continue;
        auto job = std::make_unique<Job>();
        job->folder = std::make_unique<RecordingFolder>();
        if (!job->folder->adopt(m_saveFolder + name)) {
            // Another running copy of the program is writing it.
            continue;
        }
        const QString path = job->folder->path();
        const RecordingFolder::Note &note = job->folder->note();
        // The note's segments and any the note did not name yet, in number order.
        QStringList segments;
        for (const QString &segment : note.segments) {
            if (segmentName().match(segment).hasMatch() && QFileInfo::exists(path + segment))
                segments << path + segment;
        }
        const QStringList files = QDir(path).entryList({QStringLiteral("*.mp3")}, QDir::Files);
        for (const QString &file : files) {
            if (segmentName().match(file).hasMatch() && !segments.contains(path + file))
                segments << path + file;
            // Copies of a recovery that was itself cut short.
            if (file.startsWith(CopyPrefix) || file.startsWith(WholePrefix))
                QFile::remove(path + file);
        }
        std::sort(segments.begin(), segments.end(),
                  [](const QString &a, const QString &b) { return segmentNumber(a) < segmentNumber(b); });
        job->segments = segments;
        job->start = note.start.isValid() ? note.start : RecordingFolder::startFromName(name);
        if (!job->start.isValid() && !segments.isEmpty())
            job->start = fileTime(segments.first());
        job->finalName = note.finalName;
        if (!job->finalName.endsWith(QLatin1String(".mp3")) || job->finalName.contains(QLatin1Char('/')))
            job->finalName = job->start.toString(QStringLiteral("hh_mm_ss")) + QStringLiteral(".mp3");
        m_jobs.push_back(std::move(job));
    }
}

void InterruptedRecordings::nextJob()
{
    if (m_jobs.empty()) {
        m_running = false;
        emit finished();
        return;
    }
    m_job = std::move(m_jobs.front());
    m_jobs.erase(m_jobs.begin());
    log(QStringLiteral("found ") + m_job->folder->path());
    for (const QString &segment : qAsConst(m_job->segments)) {
        if (Mp3Frames::holdsAudio(segment))
            m_job->withAudio << segment;
        else
            log(QStringLiteral("segment without audio left out: ") + segment);
    }
    if (m_job->withAudio.isEmpty()) {
        // Nothing was recorded: the folder holds only what this program
        // wrote, or is kept if anything else is in it.
        QStringList ours = m_job->segments;
        ours << ListName;
        if (!m_job->folder->remove(ours) && QFileInfo::exists(m_job->folder->path()))
            keepForUser();
        endJob();
        return;
    }
    copyNext();
}

void InterruptedRecordings::copyNext()
{
    const int index = m_job->copies.size();
    if (index == m_job->withAudio.size()) {
        m_joiner->setListPath(m_job->folder->path() + ListName);
        m_job->scratch << m_job->folder->path() + ListName;
        m_joiner->finalise(m_job->copies, m_job->copies.size() - 1, m_saveFolder + m_job->finalName);
        return;
    }
    const QString segment = m_job->withAudio.at(index);
    const Mp3Frames::Extent extent = Mp3Frames::extent(segment);
    m_copyFrames = extent.frames;
    m_copySource = segment;
    const QString folder = m_job->folder->path();
    if (QFileInfo(segment).size() > extent.wholeEnd) {
        // Cut off in the middle of a frame (a power cut): the whole frames
        // are read from a copy that ends with the last of them.
        const QString whole = folder + WholePrefix + QString::number(index) + QStringLiteral(".mp3");
        QFile in(segment);
        QFile out(whole);
        m_job->scratch << whole;
        const bool copied = in.open(QIODevice::ReadOnly) &&
                            out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                            out.write(in.read(extent.wholeEnd)) == extent.wholeEnd && out.flush();
        out.close();
        if (!copied) {
            log(QStringLiteral("cannot copy the whole frames of ") + segment);
            keepForUser();
            endJob();
            return;
        }
        log(QStringLiteral("segment cut in a frame, %1 whole frames kept: %2")
                .arg(extent.frames)
                .arg(segment));
        m_copySource = whole;
    }
    m_copyTarget = folder + CopyPrefix + QString::number(index) + QStringLiteral(".mp3");
    m_job->scratch << m_copyTarget;
    // A stream copy: the same frames behind a header that tells their length.
    const QStringList words{QStringLiteral("ffmpeg.exe"), QStringLiteral("-i"),   m_copySource,
                            QStringLiteral("-c"),         QStringLiteral("copy"), m_copyTarget,
                            QStringLiteral("-y")};
    writeLog(logTimestamp() + QStringLiteral("recovery copy: ffmpeg.exe -i ") +
             ToolCommand::quoted(m_copySource) + QStringLiteral(" -c copy ") +
             ToolCommand::quoted(m_copyTarget) + QStringLiteral(" -y"));
    m_copy->start(words, m_waitLimitMs);
}

void InterruptedRecordings::onCopyEnded(bool ran)
{
    writeLog(QString::fromUtf8(m_copy->takeOutput()));
    const qint64 frames = Mp3Frames::count(m_copyTarget);
    if (!ran || frames < m_copyFrames) {
        log(QStringLiteral("copy fail: %1 of %2 frames in %3")
                .arg(frames)
                .arg(m_copyFrames)
                .arg(m_copyTarget));
        keepForUser();
        endJob();
        return;
    }
    m_job->copies << m_copyTarget;
    copyNext();
}

void InterruptedRecordings::onJoined(SegmentJoiner::Outcome outcome)
{
    if (outcome != SegmentJoiner::Written) {
        log(QStringLiteral("join fail: ") + m_joiner->failureReason());
        keepForUser();
        endJob();
        return;
    }
    const QString path = m_joiner->writtenPath();
    const qint64 lengthMs = Mp3Frames::extent(path).durationMs;
    m_catalogue->append(path, RecordingSession::elapsedText(lengthMs), m_job->folder->note().start);
    m_recovered << path;
    log(QStringLiteral("recovered %1 (%2 ms)").arg(path).arg(lengthMs));
    // The file holds every frame of the segments: they, and what this
    // recovery made, go with the folder.
    QStringList ours = m_job->segments + m_job->scratch;
    if (!m_job->folder->remove(ours) && QFileInfo::exists(m_job->folder->path()))
        log(QStringLiteral("folder left with files of its own: ") + m_job->folder->path());
    endJob();
}

void InterruptedRecordings::keepForUser()
{
    const QString folder = m_job->folder->path();
    for (const QString &file : qAsConst(m_job->scratch))
        QFile::remove(file);
    m_job->folder->release();
    const QString stamp = m_job->start.isValid()
                              ? m_job->start.toString(QStringLiteral("yyyy-MM-dd hh_mm_ss"))
                              : QFileInfo(folder.chopped(1)).fileName();
    const QString base = m_saveFolder + tr("未完成的录音 %1").arg(stamp);
    QString visible = base;
    for (int n = 1; QFileInfo::exists(visible); ++n)
        visible = base + QStringLiteral("(%1)").arg(n);
    if (QDir().rename(folder.chopped(1), visible)) {
        log(QStringLiteral("kept for the user: ") + visible);
        m_kept << visible;
    } else {
        log(QStringLiteral("cannot move aside, kept in place: ") + folder);
        m_kept << folder.chopped(1);
    }
}

void InterruptedRecordings::endJob()
{
    m_job.reset();
    QTimer::singleShot(0, this, &InterruptedRecordings::nextJob);
}
