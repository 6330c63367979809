/*
 * Tests the recording catalogue: a list of recording entries kept in a JSON file, loaded, changed
 * by appending and removing, and rewritten after each change. Each test gets a fresh temporary
 * folder from init(), which also becomes the application folder, so the catalogue file and the log
 * that TestSupport reads both live there. Most tests first write a file with the static
 * writtenForm(), then construct a catalogue on it and call load() before changing anything. They
 * then check three things against each other: the in-memory entries(), the file bytes, and the
 * static readEntries(). Other tests cover unreadable files being moved aside, failed writes, and
 * entriesChanged firing once per change.
 */
#include "Platform.h"
#include "RecordingCatalogue.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Needed so RecordingEntry vectors can be a QTest data column and a QCOMPARE operand.
Q_DECLARE_METATYPE(RecordingEntry)

// Something done to a loaded catalogue; folder is the test's own folder.
using CatalogueChange = std::function<void(RecordingCatalogue &catalogue, const QString &folder)>;
Q_DECLARE_METATYPE(CatalogueChange)

namespace {

// Returns a marker instead of an empty array when the file cannot be opened, so a missing file
// never compares equal to an empty one or to expected content.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Truncates first, so a shorter content fully replaces a longer one; a QVERIFY failure here only
// returns from this helper, with the test marked failed.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A recording of the given size in bytes.
QString makeRecording(const QString &folder, const QString &name, qint64 bytes)
{
    // resize() sets the exact byte count without writing data, so sizes such as 12,345,678 bytes
    // cost nothing to make; the result is empty when the file cannot be created or sized, which
    // callers check with isEmpty().
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
        return QString();
    return path;
}

} // namespace

class TestRecordingCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writtenForm_data();
    void writtenForm();
    void writtenFormLoadsBack();

    void sizeText_data();
    void sizeText();
    void entryOfRealFile();
    void entryOfMissingFile();
    void entryDateIsTheStart();
    void entriesOfBothForms();

    void appendAndRemoveRewriteTheFile();
    void removeTakesEveryEntryOfThatName();

    void unreadableFileIsMovedAside_data();
    void unreadableFileIsMovedAside();
    void asideNameTakesCounter();
    void readableFileIsNotMovedAside();
    void readingRulesForOddElements();

    void failedWriteIsLoggedAndKeptInMemory();
    void fullDiskKeepsPreviousFile();

    void entriesChangedOncePerChange_data();
    void entriesChangedOncePerChange();

private:
    // Recreated by init() before every test function and every data row, so no test sees another's
    // files or log.
    QScopedPointer<QTemporaryDir> m_dir;
    // The catalogue file sits directly in the test folder, the same folder the log is read from.
    QString catalogueFile() const { return m_dir->path() + QStringLiteral("/Brevane.json"); }
};

void TestRecordingCatalogue::init()
{
    // The XXXXXX suffix is replaced with a unique part, so runs never share a folder.
    m_dir.reset(new QTemporaryDir(TestSupport::testRoot() + QStringLiteral("/catalogue-XXXXXX")));
    QVERIFY(m_dir->isValid());
    // Points the application folder, where the log is written, at this test's folder so
    // TestSupport::logText() reads only this test's lines.
    Platform::setApplicationDirForTesting(m_dir->path());
}

void TestRecordingCatalogue::writtenForm_data()
{
    // Each row pairs entries with the exact bytes expected: four-space indent, keys in
    // alphabetical order, one comma between objects, and a closing newline.
    QTest::addColumn<QVector<RecordingEntry>>("entries");
    QTest::addColumn<QByteArray>("expected");

    // Even an empty list is written as an array on two lines, not as "[]".
    QTest::newRow("empty") << QVector<RecordingEntry>() << QByteArray("[\n]\n");
    QTest::newRow("one entry") << QVector<RecordingEntry>{{"10_20_30.mp3", "1.23MB", "2024-03-05 10:20:31",
                                                           "00:01:02"}}
                               << QByteArray("[\n"
                                             "    {\n"
                                             "        \"audioLength\": \"00:01:02\",\n"
                                             "        \"date\": \"2024-03-05 10:20:31\",\n"
                                             "        \"fileName\": \"10_20_30.mp3\",\n"
                                             "        \"size\": \"1.23MB\"\n"
                                             "    }\n"
                                             "]\n");
    QTest::newRow("two entries") << QVector<RecordingEntry>{{"01_00_00.mp3", "0.00MB", "", "00:00:00"},
                                                            {"02_00_00.mp3", "12.35MB", "2024-03-06 02:00:01",
                                                             "01:02:03"}}
                                 << QByteArray("[\n"
                                               "    {\n"
                                               "        \"audioLength\": \"00:00:00\",\n"
                                               "        \"date\": \"\",\n"
                                               "        \"fileName\": \"01_00_00.mp3\",\n"
                                               "        \"size\": \"0.00MB\"\n"
                                               "    },\n"
                                               "    {\n"
                                               "        \"audioLength\": \"01:02:03\",\n"
                                               "        \"date\": \"2024-03-06 02:00:01\",\n"
                                               "        \"fileName\": \"02_00_00.mp3\",\n"
                                               "        \"size\": \"12.35MB\"\n"
                                               "    }\n"
                                               "]\n");
    // Quote, backslash and tab must come out as JSON escapes, while non-ASCII characters must
    // appear as the same UTF-8 bytes the source literal holds.
    QTest::newRow("quote, backslash, tab, CJK")
        << QVector<RecordingEntry>{{QString::fromUtf8("say \"hi\"\\\t录音.mp3"), "0.00MB", "", "00:00:01"}}
        << QByteArray("[\n"
                      "    {\n"
                      "        \"audioLength\": \"00:00:01\",\n"
                      "        \"date\": \"\",\n"
                      "        \"fileName\": \"say \\\"hi\\\"\\\\\\t\xe5\xbd\x95\xe9\x9f\xb3.mp3\",\n"
                      "        \"size\": \"0.00MB\"\n"
                      "    }\n"
                      "]\n");
    // An entry that knows its folder has a fifth key, in the same key order;
    // one of the four-key form beside it keeps its four keys.
    QTest::newRow("with and without a folder")
        << QVector<RecordingEntry>{{"01_00_00.mp3", "0.00MB", "", "00:00:00"},
                                   {"02_00_00.mp3", "12.35MB", "2024-03-06 02:00:01", "01:02:03",
                                    QString::fromUtf8("/home/a/录音 \"x\"")}}
        << QByteArray("[\n"
                      "    {\n"
                      "        \"audioLength\": \"00:00:00\",\n"
                      "        \"date\": \"\",\n"
                      "        \"fileName\": \"01_00_00.mp3\",\n"
                      "        \"size\": \"0.00MB\"\n"
                      "    },\n"
                      "    {\n"
                      "        \"audioLength\": \"01:02:03\",\n"
                      "        \"date\": \"2024-03-06 02:00:01\",\n"
                      "        \"fileName\": \"02_00_00.mp3\",\n"
                      "        \"folder\": \"/home/a/\xe5\xbd\x95\xe9\x9f\xb3 \\\"x\\\"\",\n"
                      "        \"size\": \"12.35MB\"\n"
                      "    }\n"
                      "]\n");
}

void TestRecordingCatalogue::writtenForm()
{
    QFETCH(QVector<RecordingEntry>, entries);
    QFETCH(QByteArray, expected);
    // The static form must match byte for byte, not just as parsed JSON.
    QCOMPARE(RecordingCatalogue::writtenForm(entries), expected);

    // What the catalogue itself writes, after loading that form, is the same.
    writeBytes(catalogueFile(), expected);
    // Loading the expected bytes and writing them again must be lossless, which also checks that
    // load() keeps entry order and the folder key.
    RecordingCatalogue catalogue(catalogueFile());
    catalogue.load();
    QCOMPARE(catalogue.entries(), entries);
    QVERIFY(catalogue.write());
    QCOMPARE(fileBytes(catalogueFile()), expected);
}

void TestRecordingCatalogue::writtenFormLoadsBack()
{
    // The second entry has only a name, to show that empty fields survive a round trip rather than
    // being dropped.
    const QVector<RecordingEntry> entries{
        {QString::fromUtf8("a\"b\\c 录音.mp3"), "1.00MB", "2024-01-01 00:00:00", "00:00:09"},
        {"x.mp3", "", "", ""}};
    writeBytes(catalogueFile(), RecordingCatalogue::writtenForm(entries));
    RecordingCatalogue catalogue(catalogueFile());
    catalogue.load();
    QCOMPARE(catalogue.entries(), entries);
    // The static reader and a loaded catalogue must agree on the same file.
    QCOMPARE(RecordingCatalogue::readEntries(catalogueFile()), entries);
}

void TestRecordingCatalogue::sizeText_data()
{
    // The expected texts fit megabytes of 1,000,000 bytes with two decimals: 1,234,567 gives 1.23,
    // and 12,345,678 gives 12.35 after rounding.
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0.00MB";
    QTest::newRow("1,234,567") << qint64(1234567) << "1.23MB";
    // Single precision: double precision would give 0.01MB and 0.99MB.
    QTest::newRow("5,000") << qint64(5000) << "0.00MB";
    // In single precision 0.995 is stored just above itself and rounds up to 1.00; 0.005 is stored
    // just below itself and rounds down to 0.00.
    QTest::newRow("995,000") << qint64(995000) << "1.00MB";
    QTest::newRow("12,345,678") << qint64(12345678) << "12.35MB";
}

void TestRecordingCatalogue::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(RecordingCatalogue::sizeText(bytes), text);
    // The same through a real file of that size.
    const QString path = makeRecording(m_dir->path(), QStringLiteral("sized.mp3"), bytes);
    QVERIFY(!path.isEmpty());
    // entryFor() must reach the same text from the file's real size as sizeText() does from the
    // number.
    QCOMPARE(RecordingCatalogue::entryFor(path, QStringLiteral("00:00:01")).size, text);
}

void TestRecordingCatalogue::entryOfRealFile()
{
    const QString path = makeRecording(m_dir->path(), QStringLiteral("09_08_07.mp3"), 1234567);
    const RecordingEntry entry = RecordingCatalogue::entryFor(path, QStringLiteral("00:02:03"));
    QCOMPARE(entry.fileName, QStringLiteral("09_08_07.mp3"));
    QCOMPARE(entry.size, QStringLiteral("1.23MB"));
    QCOMPARE(entry.audioLength, QStringLiteral("00:02:03"));
    // The date comes from the file's birth time, in local time; where the file system reports
    // none, the date must be empty rather than some other time.
    const QDateTime born = QFileInfo(path).birthTime();
    if (born.isValid())
        QCOMPARE(entry.date, born.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    else
        QCOMPARE(entry.date, QString());
    // Whatever the platform, a non-empty date must have the fixed "yyyy-MM-dd hh:mm:ss" shape.
    QVERIFY(entry.date.isEmpty() ||
            QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                .match(entry.date)
                .hasMatch());
}

void TestRecordingCatalogue::entryOfMissingFile()
{
    // A missing file still yields an entry: size 0.00MB, empty date, the given length, and the
    // folder in native separators.
    const RecordingEntry entry =
        RecordingCatalogue::entryFor(m_dir->path() + QStringLiteral("/gone.mp3"), QStringLiteral("00:00:04"));
    QCOMPARE(entry,
             (RecordingEntry{"gone.mp3", "0.00MB", "", "00:00:04", QDir::toNativeSeparators(m_dir->path())}));
}

void TestRecordingCatalogue::entryDateIsTheStart()
{
    // The file of a recording with pauses is made at its end; the entry's
    // date is the start it is given, not the file's birth.
    const QString path = makeRecording(m_dir->path(), QStringLiteral("23_59_58.mp3"), 1000);
    // Passed as the start time, so the entry date must be this value, whatever birth time the file
    // has.
    const QDateTime started(QDate(2024, 12, 31), QTime(23, 59, 58));
    RecordingCatalogue catalogue(catalogueFile());
    catalogue.load();
    const RecordingEntry entry = catalogue.append(path, QStringLiteral("00:10:00"), started);
    QCOMPARE(entry.date, QStringLiteral("2024-12-31 23:59:58"));
    // Entries made by append() carry their folder, so they are written in the five-key form.
    QCOMPARE(entry.folder, QDir::toNativeSeparators(m_dir->path()));
    QCOMPARE(RecordingCatalogue::readEntries(catalogueFile()), QVector<RecordingEntry>{entry});
}

void TestRecordingCatalogue::entriesOfBothForms()
{
    // An entry of the four-key form is in the current save folder; one with
    // a folder is there, whatever the save folder is now.
    const QString older = m_dir->path() + QStringLiteral("/older");
    // The trailing slash shows that pathIn() joins a four-key entry's name straight onto the save
    // folder given.
    const QString current = m_dir->path() + QStringLiteral("/current/");
    const RecordingEntry old{"10_00_00.mp3", "0.10MB", "2024-01-01 10:00:00", "00:00:10"};
    const RecordingEntry there{"10_00_00.mp3", "0.20MB", "2024-01-02 10:00:00", "00:00:20", older};
    const RecordingEntry other{"11_00_00.mp3", "0.30MB", "2024-01-03 11:00:00", "00:00:30", older};
    // The list mixes forms and repeats the same name: old twice, there with the same name as old
    // but another folder.
    writeBytes(catalogueFile(), RecordingCatalogue::writtenForm({old, there, other, old}));
    RecordingCatalogue catalogue(catalogueFile());
    catalogue.load();
    QCOMPARE(catalogue.entries(), (QVector<RecordingEntry>{old, there, other, old}));
    QCOMPARE(old.pathIn(current), current + QStringLiteral("10_00_00.mp3"));
    // A five-key entry ignores the save folder passed in and uses its own, adding a separator.
    QCOMPARE(there.pathIn(current), older + QStringLiteral("/10_00_00.mp3"));

    // The same name in another folder is another recording.
    QSignalSpy changed(&catalogue, &RecordingCatalogue::entriesChanged);
    // The doubled slash still matches there, so paths are compared after normalising; old shares
    // the name but lives in current, so only one entry goes.
    QCOMPARE(catalogue.removeEntriesOf(older + QStringLiteral("//10_00_00.mp3"), current), 1);
    QCOMPARE(catalogue.entries(), (QVector<RecordingEntry>{old, other, old}));
    // Both copies of old resolve to current plus their name, so this removes two and leaves the
    // five-key other.
    QCOMPARE(catalogue.removeEntriesOf(current + QStringLiteral("10_00_00.mp3"), current), 2);
    QCOMPARE(catalogue.entries(), QVector<RecordingEntry>{other});
    QCOMPARE(RecordingCatalogue::readEntries(catalogueFile()), QVector<RecordingEntry>{other});
    QCOMPARE(changed.size(), 2);
    // The four-key entries went; the file holds the five-key one as written.
    QCOMPARE(fileBytes(catalogueFile()), RecordingCatalogue::writtenForm({other}));
    // other lives in older, not current, so nothing matches; the count stays at two because a
    // removal of zero entries emits no signal.
    QCOMPARE(catalogue.removeEntriesOf(current + QStringLiteral("11_00_00.mp3"), current), 0);
    QCOMPARE(changed.size(), 2);
}

void TestRecordingCatalogue::appendAndRemoveRewriteTheFile()
{
    RecordingCatalogue catalogue(catalogueFile());
    catalogue.load();
    // load() on a missing file gives an empty catalogue and does not create the file.
    QVERIFY(!QFile::exists(catalogueFile()));

    const QString first = makeRecording(m_dir->path(), QStringLiteral("01_02_03.mp3"), 5000);
    const QString second = makeRecording(m_dir->path(), QStringLiteral("04_05_06.mp3"), 995000);
    // Each append() writes the file at once, as the byte comparison after the second one shows.
    const RecordingEntry a = catalogue.append(first, QStringLiteral("00:00:01"));
    const RecordingEntry b = catalogue.append(second, QStringLiteral("00:01:00"));
    QCOMPARE(a.size, QStringLiteral("0.00MB"));
    QCOMPARE(b.size, QStringLiteral("1.00MB"));
    QCOMPARE(catalogue.entries(), (QVector<RecordingEntry>{a, b}));
    QCOMPARE(fileBytes(catalogueFile()), RecordingCatalogue::writtenForm({a, b}));

    // A name no entry has still rewrites the file, with the same content.
    QVERIFY(QFile::remove(catalogueFile()));
    // Even a removal that matches nothing rewrites the file, which recreates it here from memory.
    QCOMPARE(catalogue.removeEntries(QStringLiteral("nothing.mp3")), 0);
    QCOMPARE(fileBytes(catalogueFile()), RecordingCatalogue::writtenForm({a, b}));

    // Names compare exactly and case-sensitively.
    QCOMPARE(catalogue.removeEntries(QStringLiteral("01_02_03.MP3")), 0);
    QCOMPARE(catalogue.removeEntries(QStringLiteral("01_02_03.mp3")), 1);
    QCOMPARE(fileBytes(catalogueFile()), RecordingCatalogue::writtenForm({b}));
    QCOMPARE(catalogue.removeEntries(QStringLiteral("04_05_06.mp3")), 1);
    // Removing the last entry leaves an empty array in the file, not an empty or missing file.
    QCOMPARE(fileBytes(catalogueFile()), QByteArray("[\n]\n"));
}

void TestRecordingCatalogue::removeTakesEveryEntryOfThatName()
{
    const RecordingEntry x{"10_00_00.mp3", "0.10MB", "2024-01-01 10:00:00", "00:00:10"};
    const RecordingEntry y{"11_00_00.mp3", "0.20MB", "2024-01-01 11:00:00", "00:00:20"};
    const RecordingEntry x2{"10_00_00.mp3", "0.30MB", "2024-01-02 10:00:00", "00:00:30"};
    // x appears twice by value and x2 shares its name with other fields, so removal by name must
    // take all three.
    writeBytes(catalogueFile(), RecordingCatalogue::writtenForm({x, x2, y, x}));
    RecordingCatalogue catalogue(catalogueFile());
    catalogue.load();
    QCOMPARE(catalogue.removeEntries(QStringLiteral("10_00_00.mp3")), 3);
    QCOMPARE(catalogue.entries(), QVector<RecordingEntry>{y});
    QCOMPARE(RecordingCatalogue::readEntries(catalogueFile()), QVector<RecordingEntry>{y});
}

void TestRecordingCatalogue::unreadableFileIsMovedAside_data()
{
    QTest::addColumn<QByteArray>("content");
    // Each row is content load() cannot take as a list: broken syntax, an object instead of an
    // array, nothing at all, or binary bytes.
    QTest::newRow("bad syntax") << QByteArray("[\n    {\n        \"fileName\": \"a.mp3\",\n");
    QTest::newRow("top-level object") << QByteArray("{\"fileName\": \"a.mp3\", \"size\": \"1.00MB\"}\n");
    QTest::newRow("empty file") << QByteArray();
    // The length is given because the bytes begin with zeros that would otherwise end the literal.
    QTest::newRow("bytes from a crash") << QByteArray("\0\0\0\0\xff\xfe[", 7);
}

void TestRecordingCatalogue::unreadableFileIsMovedAside()
{
    QFETCH(QByteArray, content);
    writeBytes(catalogueFile(), content);

    RecordingCatalogue catalogue(catalogueFile());
    catalogue.load();
    QVERIFY(catalogue.entries().isEmpty());
    // Put aside at once, so that the user can be told where it is.
    const QString aside = catalogueFile() + QStringLiteral(".unreadable");
    // unreadableKeptAs() reports where the bad file went, and the catalogue file itself is gone
    // right after load().
    QCOMPARE(catalogue.unreadableKeptAs(), aside);
    QCOMPARE(fileBytes(aside), content);
    QVERIFY(!QFile::exists(catalogueFile()));

    const QString recording = makeRecording(m_dir->path(), QStringLiteral("12_00_00.mp3"), 2000000);
    const RecordingEntry entry = catalogue.append(recording, QStringLiteral("00:00:12"));
    // The first append writes a new file and leaves the moved-aside bytes untouched.
    QCOMPARE(fileBytes(aside), content);
    QCOMPARE(fileBytes(catalogueFile()), RecordingCatalogue::writtenForm({entry}));
    // The log must name the aside path; the full log is printed when it does not.
    QVERIFY2(TestSupport::logText(m_dir->path()).contains(aside),
             qPrintable(TestSupport::logText(m_dir->path())));

    // Only the first write moves anything.
    catalogue.removeEntries(QStringLiteral("12_00_00.mp3"));
    QCOMPARE(fileBytes(aside), content);
    // A later write must not move the new, readable file aside again or make a numbered copy.
    QVERIFY(!QFile::exists(aside + QStringLiteral(".1")));
}

void TestRecordingCatalogue::asideNameTakesCounter()
{
    // A top-level object counts as unreadable, so this file is moved aside.
    writeBytes(catalogueFile(), "{}");
    // The plain name and .1 are taken, so the move must pick the next free counter, .2, and leave
    // both earlier files as they were.
    writeBytes(catalogueFile() + QStringLiteral(".unreadable"), "earlier");
    writeBytes(catalogueFile() + QStringLiteral(".unreadable.1"), "earlier 1");

    RecordingCatalogue catalogue(catalogueFile());
    catalogue.load();
    // The recording does not exist, but an entry is still appended and written.
    catalogue.append(m_dir->path() + QStringLiteral("/missing.mp3"), QStringLiteral("00:00:01"));

    QCOMPARE(fileBytes(catalogueFile() + QStringLiteral(".unreadable")), QByteArray("earlier"));
    QCOMPARE(fileBytes(catalogueFile() + QStringLiteral(".unreadable.1")), QByteArray("earlier 1"));
    QCOMPARE(fileBytes(catalogueFile() + QStringLiteral(".unreadable.2")), QByteArray("{}"));
    QCOMPARE(RecordingCatalogue::readEntries(catalogueFile()).size(), 1);
}

void TestRecordingCatalogue::readableFileIsNotMovedAside()
{
    const RecordingEntry old{"08_00_00.mp3", "0.50MB", "2024-01-01 08:00:00", "00:00:50"};
    writeBytes(catalogueFile(), RecordingCatalogue::writtenForm({old}));
    RecordingCatalogue catalogue(catalogueFile());
    catalogue.load();
    const RecordingEntry added =
        catalogue.append(m_dir->path() + QStringLiteral("/x.mp3"), QStringLiteral("00:00:02"));
    QCOMPARE(fileBytes(catalogueFile()), RecordingCatalogue::writtenForm({old, added}));
    // Only the catalogue file may exist: no aside copy is made for a readable file.
    QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("Brevane.json*")}, QDir::Files),
             QStringList{QStringLiteral("Brevane.json")});
    // A normal load and write add nothing to the log.
    QCOMPARE(TestSupport::logText(m_dir->path()), QString());
}

void TestRecordingCatalogue::readingRulesForOddElements()
{
    // A non-object element becomes an all-empty entry, a field that is not a string reads as
    // empty, and a missing field reads as empty.
    writeBytes(catalogueFile(),
               "[ 7, {\"fileName\": 3, \"size\": \"1.00MB\"}, \"text\", {\"fileName\": \"a.mp3\"} ]");
    const QVector<RecordingEntry> expected{
        {"", "", "", ""}, {"", "1.00MB", "", ""}, {"", "", "", ""}, {"a.mp3", "", "", ""}};
    QCOMPARE(RecordingCatalogue::readEntries(catalogueFile()), expected);
    RecordingCatalogue catalogue(catalogueFile());
    catalogue.load();
    // Such a file still counts as readable: load() keeps the same entries instead of moving it
    // aside.
    QCOMPARE(catalogue.entries(), expected);
}

void TestRecordingCatalogue::failedWriteIsLoggedAndKeptInMemory()
{
    // The catalogue's folder does not exist yet: every write fails.
    const QString folder = m_dir->path() + QStringLiteral("/later");
    const QString file = folder + QStringLiteral("/Brevane.json");
    RecordingCatalogue catalogue(file);
    catalogue.load();
    const RecordingEntry entry =
        catalogue.append(m_dir->path() + QStringLiteral("/r.mp3"), QStringLiteral("00:00:03"));
    // The change stays in memory and no file appears, because the folder does not exist.
    QVERIFY(!QFile::exists(file));
    const QStringList lines = TestSupport::logLines(m_dir->path());
    // One failed write gives exactly one log line of the form "catalogue write failed: <path>:
    // <reason>".
    QCOMPARE(lines.size(), 1);
    QVERIFY2(
        lines.first().startsWith(QStringLiteral("catalogue write failed: ") + file + QStringLiteral(": ")),
        qPrintable(lines.first()));
    // The reason after the prefix must not be empty.
    QVERIFY(lines.first().size() >
            (QStringLiteral("catalogue write failed: ") + file + QStringLiteral(": ")).size());
    QCOMPARE(catalogue.entries(), QVector<RecordingEntry>{entry});
    QVERIFY(catalogue.hasUnsavedChanges());
    // The line ends with the same text lastWriteError() returns.
    QVERIFY(lines.first().endsWith(catalogue.lastWriteError()));
    QVERIFY(!catalogue.lastWriteError().isEmpty());

    // The next write that succeeds stores the change.
    QVERIFY(QDir().mkpath(folder));
    // A removal that finds nothing still writes, which stores the earlier append and clears both
    // the unsaved flag and the error.
    catalogue.removeEntries(QStringLiteral("other.mp3"));
    QCOMPARE(fileBytes(file), RecordingCatalogue::writtenForm({entry}));
    QVERIFY(!catalogue.hasUnsavedChanges());
    QCOMPARE(catalogue.lastWriteError(), QString());
}

void TestRecordingCatalogue::fullDiskKeepsPreviousFile()
{
    const QString mountPoint = m_dir->path() + QStringLiteral("/small");
    QVERIFY(QDir().mkpath(mountPoint));
    // Mounting needs privileges; without them the test is skipped rather than failed.
    if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint}) !=
        0)
        QSKIP("cannot mount a small tmpfs here");
    // The destructor unmounts on every way out, including early returns from a failed QVERIFY, so
    // the small file system is never left mounted.
    struct Unmount
    {
        QString point;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {point}); }
    } unmount{mountPoint};

    const QString file = mountPoint + QStringLiteral("/Brevane.json");
    const RecordingEntry old{"07_00_00.mp3", "0.70MB", "2024-01-01 07:00:00", "00:00:07"};
    // The previous content is written while there is still room, and kept to compare after the
    // failed writes.
    writeBytes(file, RecordingCatalogue::writtenForm({old}));
    const QByteArray before = fileBytes(file);

    // Fill the disk to the last byte.
    QProcess::execute(QStringLiteral("dd"),
                      {"if=/dev/zero", "of=" + mountPoint + "/filler", "bs=1", "status=none"});
    QFile probe(mountPoint + QStringLiteral("/probe"));
    QVERIFY(probe.open(QIODevice::WriteOnly));
    // Confirms the disk is full: the byte is either not accepted or fails to reach the disk on
    // flush.
    QVERIFY(probe.write("x", 1) != 1 || !probe.flush());
    probe.close();
    probe.remove();

    RecordingCatalogue catalogue(file);
    catalogue.load();
    // Fifty appends keep growing the content, so every write needs more room than is free.
    for (int i = 0; i < 50; ++i)
        catalogue.append(m_dir->path() + QStringLiteral("/r%1.mp3").arg(i), QStringLiteral("00:00:01"));

    // The failed writes must leave the earlier file byte for byte as it was.
    QCOMPARE(fileBytes(file), before);
    const QStringList lines = TestSupport::logLines(m_dir->path());
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.first().startsWith(QStringLiteral("catalogue write failed: ") + file),
             qPrintable(lines.first()));
    // The 50 appended entries join the loaded one in memory even though none reached the disk.
    QCOMPARE(catalogue.entries().size(), 51);
    // Nothing half-written is left beside it.
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{QStringLiteral("Brevane.json"), QStringLiteral("filler")}));
}

void TestRecordingCatalogue::entriesChangedOncePerChange_data()
{
    // emitted is how many times entriesChanged fires during the change; entriesAfter is the entry
    // count the handler and the caller must then see.
    QTest::addColumn<CatalogueChange>("change");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<int>("entriesAfter");

    // The created file is 1000 bytes; its path is passed straight to append().
    const auto append = [](RecordingCatalogue &catalogue, const QString &folder) {
        catalogue.append(makeRecording(folder, QStringLiteral("12_00_00.mp3"), 1000),
                         QStringLiteral("00:00:01"));
    };
    // Where the file was, a folder: the write fails.
    const auto blockFile = [](RecordingCatalogue &catalogue) {
        QVERIFY(QFile::remove(catalogue.filePath()));
        QVERIFY(QDir().mkdir(catalogue.filePath()));
    };

    // Loading again re-reads the three entries and still emits once, even though nothing differs.
    QTest::newRow("load again") << CatalogueChange([](RecordingCatalogue &catalogue, const QString &) {
        catalogue.load();
    }) << 1 << 3;
    // The file is removed before the reload, so the catalogue ends up with no entries, and still
    // emits once.
    QTest::newRow("load of a file gone meanwhile")
        << CatalogueChange([](RecordingCatalogue &catalogue, const QString &) {
               QVERIFY(QFile::remove(catalogue.filePath()));
               catalogue.load();
           })
        << 1 << 0;
    QTest::newRow("append") << CatalogueChange(append) << 1 << 4;
    // The signal still fires once and the entry is kept in memory when the write fails.
    QTest::newRow("append that cannot be written")
        << CatalogueChange([=](RecordingCatalogue &catalogue, const QString &folder) {
               blockFile(catalogue);
               append(catalogue, folder);
               QVERIFY(catalogue.hasUnsavedChanges());
           })
        << 1 << 4;
    // The starting file lists a.mp3 twice; both go in one change, with one signal.
    QTest::newRow("remove a name listed twice")
        << CatalogueChange([](RecordingCatalogue &catalogue, const QString &) {
               QCOMPARE(catalogue.removeEntries(QStringLiteral("a.mp3")), 2);
           })
        << 1 << 1;
    QTest::newRow("remove that cannot be written")
        << CatalogueChange([=](RecordingCatalogue &catalogue, const QString &) {
               blockFile(catalogue);
               QCOMPARE(catalogue.removeEntries(QStringLiteral("b.mp3")), 1);
               QVERIFY(catalogue.hasUnsavedChanges());
           })
        << 1 << 2;
    // No match means no change and no signal.
    QTest::newRow("remove a name not listed")
        << CatalogueChange([](RecordingCatalogue &catalogue, const QString &) {
               QCOMPARE(catalogue.removeEntries(QStringLiteral("c.mp3")), 0);
           })
        << 0 << 3;
    // Writing unchanged entries does not emit.
    QTest::newRow("write") << CatalogueChange([](RecordingCatalogue &catalogue, const QString &) {
        QVERIFY(catalogue.write());
    }) << 0 << 3;
}

void TestRecordingCatalogue::entriesChangedOncePerChange()
{
    QFETCH(CatalogueChange, change);
    QFETCH(int, emitted);
    QFETCH(int, entriesAfter);
    // Every row starts from these three entries, with a.mp3 listed twice.
    writeBytes(catalogueFile(), RecordingCatalogue::writtenForm({{"a.mp3", "0.10MB", "", "00:00:01"},
                                                                 {"b.mp3", "0.20MB", "", "00:00:02"},
                                                                 {"a.mp3", "0.30MB", "", "00:00:03"}}));
    RecordingCatalogue catalogue(catalogueFile());
    {
        // Scoped so that this spy counts only the load, and is gone before the change is made.
        QSignalSpy loaded(&catalogue, &RecordingCatalogue::entriesChanged);
        catalogue.load();
        // A first load emits exactly once.
        QCOMPARE(loaded.size(), 1);
    }

    // Whoever hears the signal finds the entries already changed.
    QVector<int> seen;
    // Records the entry count at each emission, which proves the entries are updated before the
    // signal is sent.
    connect(&catalogue, &RecordingCatalogue::entriesChanged, this,
            [&] { seen.append(catalogue.entries().size()); });
    change(catalogue, m_dir->path());
    // A failed QVERIFY inside the change only returns from the lambda, so the test has to stop
    // here itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(seen.size(), emitted);
    if (emitted > 0)
        QCOMPARE(seen.last(), entriesAfter);
    QCOMPARE(catalogue.entries().size(), entriesAfter);
}

// Runs the tests with a non-GUI application object; the moc include that follows is needed because
// the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestRecordingCatalogue)
#include "tst_recordingcatalogue.moc"
