/*
 * Checks that TaskStore writes a task list to disk and reads it back whole, and how it behaves
 * when the file is missing, unreadable or cannot be replaced. Each test saves with one TaskStore
 * and loads with a fresh one on the same path, so the list read back can only have come from the
 * file. sameEntries compares the lists in order, field by field. The unreadable cases put raw
 * bytes in the file first. The permission test makes the folder read-only only around a save done
 * while a FileModesHonoured object lives, and gives write permission back before its checks.
 */
#include "FileModesHonoured.h"
#include "TaskRepeat.h"
#include "TaskState.h"
#include "TaskStore.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Lets QTest::addColumn and QFETCH carry QList<TaskStore::Entry> in data-driven rows.
Q_DECLARE_METATYPE(TaskStore::Entry)

namespace {

// The end is derived from start plus minutes; for example, a start of 23:45 with 30 minutes ends
// at 00:15 the next day, which the midnight row relies on.
TaskStore::Entry entry(int index, const QString &name, const QDateTime &start, int minutes, int source,
                       int repeat, int state, bool recorded)
{
    TaskStore::Entry e;
    e.index = index;
    e.name = name;
    e.start = start;
    e.end = start.addSecs(minutes * 60);
    e.audioSource = source;
    e.repeat = repeat;
    e.state = state;
    e.recorded = recorded;
    return e;
}

// Fails on any difference in size, order or any single field, including the seconds of start and
// end.
bool sameEntries(const QList<TaskStore::Entry> &a, const QList<TaskStore::Entry> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const TaskStore::Entry &x = a.at(i);
        const TaskStore::Entry &y = b.at(i);
        if (x.index != y.index || x.name != y.name || x.start != y.start || x.end != y.end ||
            x.audioSource != y.audioSource || x.repeat != y.repeat || x.state != y.state ||
            x.recorded != y.recorded)
            return false;
    }
    return true;
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// the same here.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and every byte went out in the one write call.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestTaskStore : public QObject
{
    Q_OBJECT

private slots:
    void keepsEveryField_data();
    void keepsEveryField();
    void missingFileHoldsNoTasks();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void unwritableFolderKeepsThePreviousList();
};

void TestTaskStore::keepsEveryField_data()
{
    QTest::addColumn<QList<TaskStore::Entry>>("entries");
    const QDateTime at(QDate(2024, 3, 1), QTime(10, 0, 15));
    QTest::newRow("none") << QList<TaskStore::Entry>{};
    QTest::newRow("every repetition, state and source, seconds and names kept") << QList<TaskStore::Entry>{
        entry(0, QStringLiteral("晨间新闻"), at, 30, 0, RepeatOnce, TaskWaiting, false),
        entry(3, QStringLiteral("a \"quoted\" name\\"), at.addDays(1), 1, 1, RepeatDaily, TaskRecording,
              true),
        entry(4, QString(), at.addSecs(7), 90, 2, RepeatWorkdays, TaskFinished, true),
        entry(-2, QStringLiteral("own"), at.addDays(-3), 5, 1, RepeatWeekly, TaskMissed, false)};
    QTest::newRow("a night across midnight") << QList<TaskStore::Entry>{
        entry(1, QStringLiteral("night"), QDateTime(QDate(2024, 2, 29), QTime(23, 45)), 30, 0, RepeatDaily,
              TaskWaiting, false)};
}

void TestTaskStore::keepsEveryField()
{
    QFETCH(QList<TaskStore::Entry>, entries);
    // QTemporaryDir replaces XXXXXX with a unique suffix and removes the folder and its contents
    // when dir leaves scope.
    QTemporaryDir dir(TestSupport::testRoot() + QStringLiteral("/store-XXXXXX"));
    // A folder not made yet: the store makes it.
    const QString path = dir.path() + QStringLiteral("/data/scheduled tasks.json");
    QVERIFY(TaskStore(path).save(entries));
    // Read by another store, as by the next start.
    TaskStore next(path);
    // The fresh store has only the file to read from, so a match proves every field survived the
    // round trip.
    QVERIFY(sameEntries(next.load(), entries));
    // A file that loaded must not be reported as moved aside.
    QVERIFY(next.unreadableKeptAs().isEmpty());
    // Written whole: no temporary file stays beside it.
    QCOMPARE(QDir(dir.path() + QStringLiteral("/data")).entryList(QDir::Files),
             QStringList{"scheduled tasks.json"});
}

void TestTaskStore::missingFileHoldsNoTasks()
{
    QTemporaryDir dir(TestSupport::testRoot() + QStringLiteral("/store-XXXXXX"));
    TaskStore store(dir.path() + QStringLiteral("/scheduled tasks.json"));
    QVERIFY(store.load().isEmpty());
    QVERIFY(store.unreadableKeptAs().isEmpty());
    // Loading a missing file creates nothing: neither an empty file nor a .unreadable copy.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

void TestTaskStore::unreadableFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    // A JSON document that stops in the middle of a key.
    QTest::newRow("cut off") << QByteArray("{\"version\": 1, \"tasks\": [{\"index\": 0, \"na");
    // The explicit length of 9 keeps the two leading NUL bytes; a plain C-string constructor would
    // stop at the first zero.
    QTest::newRow("not JSON") << QByteArray("\x00\x01garbage", 9);
    // Valid JSON whose top level is an array rather than an object.
    QTest::newRow("a list, not the document") << QByteArray("[1, 2, 3]");
    // An object that lacks the tasks array counts as unreadable, not as an empty list.
    QTest::newRow("no task list") << QByteArray("{\"version\": 1}");
}

void TestTaskStore::unreadableFileIsKeptAside()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir(TestSupport::testRoot() + QStringLiteral("/store-XXXXXX"));
    const QString path = dir.path() + QStringLiteral("/scheduled tasks.json");
    QVERIFY(writeAll(path, content));
    TaskStore store(path);
    QVERIFY(store.load().isEmpty());
    // The bad file is kept under its own path with ".unreadable" appended, and its bytes are
    // unchanged.
    QCOMPARE(store.unreadableKeptAs(), path + QStringLiteral(".unreadable"));
    QCOMPARE(readAll(store.unreadableKeptAs()), content);
    // The next list written leaves the unreadable one as it was.
    const QDateTime at(QDate(2024, 3, 1), QTime(10, 0));
    const QList<TaskStore::Entry> entries{
        entry(0, QStringLiteral("new"), at, 5, 0, RepeatOnce, TaskWaiting, false)};
    // Saving after a failed load writes the normal path again; the aside copy must survive that
    // save unchanged.
    QVERIFY(store.save(entries));
    QVERIFY(sameEntries(TaskStore(path).load(), entries));
    QCOMPARE(readAll(path + QStringLiteral(".unreadable")), content);
}

void TestTaskStore::unwritableFolderKeepsThePreviousList()
{
    QTemporaryDir dir(TestSupport::testRoot() + QStringLiteral("/store-XXXXXX"));
    const QString folder = dir.path() + QStringLiteral("/data");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/scheduled tasks.json");
    const QDateTime at(QDate(2024, 3, 1), QTime(10, 0));
    const QList<TaskStore::Entry> before{
        entry(0, QStringLiteral("kept"), at, 5, 1, RepeatDaily, TaskWaiting, false)};
    QVERIFY(TaskStore(path).save(before));
    const QByteArray written = readAll(path);

    // Owner may only read and traverse, so nothing can be created, renamed or removed in the
    // folder, while the existing file can still be read.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    bool saved = true;
    QString error;
    {
        // The store is made and saved only while honoured is alive and reports isOk.
        FileModesHonoured honoured;
        QVERIFY(honoured.isOk());
        TaskStore store(path);
        // An empty list would replace the file if the save worked; it must fail and report why
        // through lastError.
        saved = store.save({});
        error = store.lastError();
    }
    // Write permission comes back before the checks below, so QTemporaryDir can still remove the
    // folder afterwards.
    QVERIFY(QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    // The earlier file is byte for byte as it was and still loads as the list saved before.
    QCOMPARE(readAll(path), written);
    QVERIFY(sameEntries(TaskStore(path).load(), before));
}

QTEST_GUILESS_MAIN(TestTaskStore)
#include "tst_taskstore.moc"
