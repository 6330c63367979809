#include "RecordingFolder.h"

#include "EngineLog.h"
#include "RecordingsInProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>

const char *const RecordingFolder::NoteName = "recording.json";
const char *const RecordingFolder::LockName = "lock";

namespace {
const QString Prefix = QStringLiteral(".quellin-");
const QString NameTimeFormat = QStringLiteral("yyyyMMdd-hhmmss");
const QString NoteTimeFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss");

// A name in the folder that is missing, or is a regular file and no link.
bool absentOrPlainFile(const QString &path)
{
    const QFileInfo info(path);
    return !info.isSymLink() && (!info.exists() || info.isFile());
}

// Whether a file can be made in folder (ending with a separator).
bool canWriteIn(const QString &folder)
{
    QFile probe(folder + QStringLiteral(".write-test"));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}
} // namespace

RecordingFolder::RecordingFolder() = default;

RecordingFolder::~RecordingFolder()
{
    release();
}

QString RecordingFolder::folderName(const QDateTime &start, qint64 pid)
{
    return Prefix + start.toString(NameTimeFormat) + QLatin1Char('-') + QString::number(pid);
}

bool RecordingFolder::isFolderName(const QString &name)
{
    return name.startsWith(Prefix);
}

QDateTime RecordingFolder::startFromName(const QString &name)
{
    if (!isFolderName(name))
        return QDateTime();
    return QDateTime::fromString(name.mid(Prefix.size(), NameTimeFormat.size()), NameTimeFormat);
}

bool RecordingFolder::lock(const QString &folder)
{
    auto lockFile = std::make_unique<QLockFile>(folder + QLatin1String(LockName));
    // A lock is stale only when its process is gone, never by its age: a
    // recording may run for hours.
    lockFile->setStaleLockTime(0);
    if (!lockFile->tryLock(0))
        return false;
    m_lock = std::move(lockFile);
    m_path = folder;
    return true;
}

bool RecordingFolder::create(const QString &saveFolder, const Note &note)
{
    release();
    const QString base = saveFolder + folderName(note.start, QCoreApplication::applicationPid());
    QString folder = base;
    // A second recording within the same second gets a folder of its own.
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = base + QLatin1Char('-') + QString::number(n);
    if (!QDir().mkpath(folder) || !lock(folder + QLatin1Char('/')))
        return false;
    m_note = note;
    // Listed first: a recording is found again even when its save folder
    // is changed, renamed or removed before it ends.
    if (!RecordingsInProgress::add(m_path))
        writeLog(logTimestamp() + QStringLiteral("cannot enter the recording in ") +
                 RecordingsInProgress::filePath());
    return writeNote();
}

RecordingFolder::Adoption RecordingFolder::adopt(const QString &folder, QString *why)
{
    release();
    m_lockHost.clear();
    QString reason;
    const Adoption result = [&] {
        const QString path = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        const QFileInfo dir(path.chopped(1));
        const QFileInfo note(path + QLatin1String(NoteName));
        // Only what this program made: a folder with its note, nothing that
        // leads elsewhere. A lock that is a pipe would block whoever reads it.
        if (dir.isSymLink() || !dir.isDir() || note.isSymLink() || !note.isFile() ||
            !absentOrPlainFile(path + QLatin1String(LockName))) {
            reason = QStringLiteral("no recording folder of this program");
            return NotOurs;
        }
        auto lockFile = std::make_unique<QLockFile>(path + QLatin1String(LockName));
        lockFile->setStaleLockTime(0);
        bool locked = lockFile->tryLock(0);
        if (!locked && lockFile->error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host;
            QString application;
            if (lockFile->getLockInfo(&pid, &host, &application) && !host.isEmpty() &&
                host != QSysInfo::machineHostName()) {
                m_lockHost = host;
                reason = QStringLiteral("locked by a program on ") + host;
                return OtherHost;
            }
            // A lock that tells no process (empty, cut short) is taken over
            // when no process holds it open: the removal fails while one does.
            if (!lockFile->getLockInfo(&pid, &host, &application) && lockFile->removeStaleLockFile())
                locked = lockFile->tryLock(0);
        }
        if (!locked) {
            if (!canWriteIn(path)) {
                reason = QStringLiteral("the folder cannot be written");
                return CannotLock;
            }
            if (lockFile->error() != QLockFile::LockFailedError) {
                reason = QStringLiteral("the lock cannot be made");
                return CannotLock;
            }
            reason = QStringLiteral("locked by a running process");
            return InUse;
        }
        m_lock = std::move(lockFile);
        m_path = path;
        if (!readNote(path, &m_note)) {
            release();
            reason = QStringLiteral("the note cannot be read");
            return NoteUnreadable;
        }
        return Adopted;
    }();
    if (why)
        *why = reason;
    return result;
}

QStringList RecordingFolder::listedSegments() const
{
    QStringList segments;
    for (const QString &name : m_note.segments) {
        const QFileInfo info(m_path + name);
        if (!info.isSymLink() && info.isFile())
            segments << m_path + name;
    }
    return segments;
}

bool RecordingFolder::setSegments(const QStringList &segments)
{
    QStringList names;
    for (const QString &segment : segments)
        names << QFileInfo(segment).fileName();
    if (names == m_note.segments)
        return true;
    m_note.segments = names;
    return writeNote();
}

bool RecordingFolder::writeNote()
{
    if (m_path.isEmpty())
        return false;
    QJsonObject object;
    object.insert(QStringLiteral("start"), m_note.start.toString(NoteTimeFormat));
    object.insert(QStringLiteral("bitRate"), m_note.bitRate);
    object.insert(QStringLiteral("audioSource"), m_note.audioSource);
    object.insert(QStringLiteral("finalName"), m_note.finalName);
    object.insert(QStringLiteral("segments"), QJsonArray::fromStringList(m_note.segments));
    QSaveFile file(m_path + QLatin1String(NoteName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson());
    return file.commit();
}

bool RecordingFolder::readNote(const QString &folder, Note *note)
{
    QFile file(QDir(folder).filePath(QLatin1String(NoteName)));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    note->start = QDateTime::fromString(object.value(QStringLiteral("start")).toString(), NoteTimeFormat);
    note->bitRate = object.value(QStringLiteral("bitRate")).toInt();
    note->audioSource = object.value(QStringLiteral("audioSource")).toInt();
    note->finalName = object.value(QStringLiteral("finalName")).toString();
    note->segments.clear();
    static const QRegularExpression plainName(QStringLiteral("^[^/\\\\]+$"));
    const QJsonArray segments = object.value(QStringLiteral("segments")).toArray();
    for (const QJsonValue &value : segments) {
        // Only names inside the folder; a note never points elsewhere.
        const QString name = value.toString();
        if (plainName.match(name).hasMatch() && name != QLatin1String("..") && name != QLatin1String("."))
            note->segments << name;
    }
    return true;
}

bool RecordingFolder::remove(const QStringList &removable)
{
    if (m_path.isEmpty())
        return false;
    const QString path = m_path;
    for (const QString &name : removable)
        QFile::remove(path + QFileInfo(name).fileName());
    QFile::remove(path + QLatin1String(NoteName));
    release();
    // Finished: whatever stays in the folder is not a recording to finish.
    RecordingsInProgress::remove(path);
    return QDir().rmdir(path);
}

void RecordingFolder::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_path.clear();
}
