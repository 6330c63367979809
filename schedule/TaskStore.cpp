/*
 * Keeps the scheduled recording tasks as one JSON object holding a version and a "tasks" array,
 * with repeat and state written as names and times as zone-less local text. load() reads the whole
 * file, moves one that is not such an object aside and returns nothing, and otherwise rebuilds
 * each entry field by field with defaults for missing keys. save() builds the same shape and
 * writes it through QSaveFile, so the old file is replaced only when the new one is committed.
 * m_unreadableKeptAs and m_lastError report the latest load and save.
 */
#include "TaskStore.h"

#include "TaskRepeat.h"
#include "TaskState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const int kFormatVersion = 1;

// Names in the file, by value; the file never holds bare numbers for these,
// so that it reads the same whatever the enums become.
const char *const kRepeatNames[] = {"once", "daily", "workdays", "weekly"};
const char *const kStateNames[] = {"waiting", "recording", "finished", "missed"};
// Each table needs exactly one name per enum value, counted from 0, because a value is used
// directly as the index into its table.
static_assert(sizeof(kRepeatNames) / sizeof(*kRepeatNames) == RepeatWeekly + 1,
              "a name for every TaskRepeat");
static_assert(sizeof(kStateNames) / sizeof(*kStateNames) == TaskMissed + 1, "a name for every TaskState");

template <std::size_t N> QString nameOf(const char *const (&names)[N], int value)
{
    // An out-of-range value is written as the first name, so a repeat of 7 is saved as "once".
    return value >= 0 && value < int(N) ? QLatin1String(names[value]) : QLatin1String(names[0]);
}

template <std::size_t N> int valueOf(const char *const (&names)[N], const QString &name)
{
    for (int value = 0; value < int(N); ++value) {
        if (name == QLatin1String(names[value]))
            return value;
    }
    // An unknown or absent name reads as 0, so "hourly" or a missing key becomes the first enum
    // value. Names are matched case-sensitively.
    return 0;
}

// Local date-times to the second, without a zone: the task's wall-clock
// times stay its times when the zone or its offset changes.
const char kTimeFormat[] = "yyyy-MM-ddTHH:mm:ss";

QString timeText(const QDateTime &value)
{
    return value.toString(QLatin1String(kTimeFormat));
}

QDateTime timeValue(const QJsonValue &value)
{
    // Missing or malformed text gives an invalid QDateTime, which load() uses to drop the entry.
    return QDateTime::fromString(value.toString(), QLatin1String(kTimeFormat));
}

} // namespace

TaskStore::TaskStore(const QString &filePath) : m_filePath(filePath) {}

QString TaskStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/scheduled tasks.json");
}

QList<TaskStore::Entry> TaskStore::load()
{
    // Cleared first so that only a move made by this load is reported.
    m_unreadableKeptAs.clear();
    QFile file(m_filePath);
    if (!file.exists())
        return {};
    QJsonParseError error{};
    QJsonDocument document;
    // If the file cannot be opened, the document stays null and the file is treated as unreadable
    // below.
    if (file.open(QIODevice::ReadOnly))
        document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    const QJsonObject root = document.object();
    if (!document.isObject() || !root.value(QLatin1String("tasks")).isArray()) {
        const QString aside = m_filePath + QStringLiteral(".unreadable");
        // QFile::rename fails when the target exists, so an older aside copy is removed first.
        // Only the latest unreadable file is kept.
        QFile::remove(aside);
        // If the rename fails, the name stays empty and the file stays where it is.
        if (QFile::rename(m_filePath, aside))
            m_unreadableKeptAs = aside;
        return {};
    }

    QList<Entry> entries;
    const QJsonArray tasks = root.value(QLatin1String("tasks")).toArray();
    for (const QJsonValue &value : tasks) {
        // A non-object item becomes an empty object, so its times are invalid and it is skipped.
        const QJsonObject object = value.toObject();
        Entry entry;
        entry.index = object.value(QLatin1String("index")).toInt();
        entry.name = object.value(QLatin1String("name")).toString();
        entry.start = timeValue(object.value(QLatin1String("start")));
        entry.end = timeValue(object.value(QLatin1String("end")));
        // A missing source defaults to 2, and values are clamped to 0..2, so 5 becomes 2 and -1
        // becomes 0.
        entry.audioSource = qBound(0, object.value(QLatin1String("source")).toInt(2), 2);
        entry.repeat = valueOf(kRepeatNames, object.value(QLatin1String("repeat")).toString());
        entry.state = valueOf(kStateNames, object.value(QLatin1String("state")).toString());
        entry.recorded = object.value(QLatin1String("recorded")).toBool();
        entry.microphone = object.value(QLatin1String("microphone")).toString();
        entry.output = object.value(QLatin1String("output")).toString();
        if (!entry.start.isValid() || !entry.end.isValid())
            continue;
        entries.append(entry);
    }
    return entries;
}

bool TaskStore::save(const QList<Entry> &entries)
{
    QJsonArray tasks;
    for (const Entry &entry : entries) {
        tasks.append(QJsonObject{
            {QStringLiteral("index"), entry.index},
            {QStringLiteral("name"), entry.name},
            {QStringLiteral("start"), timeText(entry.start)},
            {QStringLiteral("end"), timeText(entry.end)},
            {QStringLiteral("source"), entry.audioSource},
            {QStringLiteral("repeat"), nameOf(kRepeatNames, entry.repeat)},
            {QStringLiteral("state"), nameOf(kStateNames, entry.state)},
            {QStringLiteral("recorded"), entry.recorded},
            {QStringLiteral("microphone"), entry.microphone},
            {QStringLiteral("output"), entry.output},
        });
    }
    const QJsonObject root{{QStringLiteral("version"), kFormatVersion}, {QStringLiteral("tasks"), tasks}};

    // The data folder may not exist yet on a first save.
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath())) {
        m_lastError = QStringLiteral("cannot create the folder of ") + m_filePath;
        return false;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = file.errorString();
        return false;
    }
    const QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // A short write or a failed commit leaves the previous file untouched.
    if (file.write(data) != data.size() || !file.commit()) {
        m_lastError = file.errorString();
        return false;
    }
    // Cleared on success so that lastError() describes only the latest save.
    m_lastError.clear();
    return true;
}
