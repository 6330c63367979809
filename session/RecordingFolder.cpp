#include "RecordingFolder.h"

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

const char *const RecordingFolder::NoteName = "recording.json";
const char *const RecordingFolder::LockName = "lock";

namespace {
const QString Prefix = QStringLiteral(".quellin-");
const QString NameTimeFormat = QStringLiteral("yyyyMMdd-hhmmss");
const QString NoteTimeFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss");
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
    return writeNote();
}

bool RecordingFolder::adopt(const QString &folder)
{
    release();
    const QString path = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!lock(path))
        return false;
    if (!readNote(path, &m_note))
        m_note = Note();
    return true;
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
    return QDir().rmdir(path);
}

void RecordingFolder::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_path.clear();
}
