/*
 * Qt Test suite that drives a VoiceList window against a RecordingCatalogue read from a file in a
 * fresh temporary folder. Each test writes or builds a catalogue and hands it to the list with
 * setCatalogue. Most tests also show the window, then inspect rows through the QListWidget named
 * "FileListWidget" and the labels and buttons, found by object name, inside each row's item
 * widget. The helpers in the anonymous namespace depend on those object names. init resets uiScale
 * and points the application folder at the temporary folder before every test, and cleanup drops
 * the test's catalogue after the local list has already been destroyed.
 */
#include "Platform.h"
#include "RecordingCatalogue.h"
#include "RecordingFileActions.h"
#include "TestSupport.h"
#include "UiScale.h"
#include "VoiceList.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace {

// The whole text of a row's cell: a text cut to its column's width shows
// whole as the cell's tool tip.
QString cell(QWidget *row, const char *name)
{
    // findChild searches the whole row recursively. A missing label gives a marker text instead of
    // a null pointer, so a comparison fails showing that marker.
    auto *label = row->findChild<QLabel *>(QLatin1String(name));
    if (!label)
        return QStringLiteral("<no %1>").arg(QLatin1String(name));
    // The tool tip wins whenever it is set: a name cut to "第三…" with the full name as tool tip
    // returns the full name, while an uncut cell with no tool tip returns its text.
    return label->toolTip().isEmpty() ? label->text() : label->toolTip();
}

QWidget *rowAt(VoiceList &list, int index)
{
    // itemWidget is null for an item that has no widget yet; the long-catalogue test polls this
    // until the scrolled-to row is non-null.
    auto *widget = list.findChild<QListWidget *>(QStringLiteral("FileListWidget"));
    return widget->itemWidget(widget->item(index));
}

int rowCount(VoiceList &list)
{
    // Counts list items, not row widgets, so it can exceed the number of rows already built.
    return list.findChild<QListWidget *>(QStringLiteral("FileListWidget"))->count();
}

void click(QWidget *row, const char *button)
{
    auto *b = row->findChild<QPushButton *>(QLatin1String(button));
    // On failure QVERIFY2 records it with the button's name as message and returns from click
    // only.
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestVoiceList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyOrUnreadableCatalogueShowsNoRows_data();
    void emptyOrUnreadableCatalogueShowsNoRows();
    void newestFirst();
    void showsTheCatalogueInMemoryNotItsFile_data();
    void showsTheCatalogueInMemoryNotItsFile();
    void rowsRelayTheirButtons();
    void sharedNameSendsSameNameFromBothRows();
    void deleteFromARowDropsIt();
    void anotherCatalogueReplacesTheRows();
    void longCatalogueRowsAppearAsScrolledTo();
    void textsFitTheirColumnsOnlyTheNameIsCut_data();
    void textsFitTheirColumnsOnlyTheNameIsCut();
    void escapeAndCloseHide();
    void keyboardFocusIsVisible();
    void dragsWithLeftButtonOnly();
    void screenshots_data();
    void screenshots();

private:
    // Recreated in every init; QScopedPointer deletes the previous QTemporaryDir, which removes
    // that folder and its files.
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_save;
    // Owned by the test. Lists hold only its pointer, and anotherCatalogueReplacesTheRows resets
    // it while a list still refers to it.
    QScopedPointer<RecordingCatalogue> m_catalogue;
    // Lives inside the temporary folder, so each test starts without a catalogue file unless it
    // writes one.
    QString catalogueFile() const { return m_dir->path() + QStringLiteral("/Brevane.json"); }
    // Writes the catalogue file and loads it into m_catalogue.
    void writeCatalogue(const QVector<RecordingEntry> &entries);
    // Loads m_catalogue from the catalogue file as it is.
    RecordingCatalogue *loadCatalogue();
    // A recording of that name in the save folder.
    QString makeRecording(const QString &name, qint64 bytes = 1000);
};

void TestVoiceList::init()
{
    // uiScale is global and the scale-driven tests change it, so every test starts at 1.0.
    uiScale = 1.0f;
    // QTemporaryDir replaces the XXXXXX with a unique suffix, keeping tests apart under the shared
    // test root.
    m_dir.reset(new QTemporaryDir(TestSupport::testRoot() + QStringLiteral("/list-XXXXXX")));
    QVERIFY(m_dir->isValid());
    m_save = m_dir->path() + QStringLiteral("/save/");
    QVERIFY(QDir().mkpath(m_save));
    // Set before any catalogue or list is made in the test, so anything built from the application
    // folder uses this test's folder.
    Platform::setApplicationDirForTesting(m_dir->path());
}

void TestVoiceList::cleanup()
{
    uiScale = 1.0f;
    // Runs after the test function returns, so the local VoiceList is already gone when its
    // catalogue is deleted here.
    m_catalogue.reset();
}

void TestVoiceList::writeCatalogue(const QVector<RecordingEntry> &entries)
{
    QFile file(catalogueFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Truncate clears an earlier file, so the written form alone decides what load reads.
    file.write(RecordingCatalogue::writtenForm(entries));
    file.close();
    // Replaces m_catalogue, so a list still pointing at the previous object must be given the new
    // one.
    loadCatalogue();
}

RecordingCatalogue *TestVoiceList::loadCatalogue()
{
    // reset deletes the previous catalogue before the new one takes its place.
    m_catalogue.reset(new RecordingCatalogue(catalogueFile()));
    m_catalogue->load();
    return m_catalogue.data();
}

QString TestVoiceList::makeRecording(const QString &name, qint64 bytes)
{
    QFile file(m_save + name);
    // resize pads the new file with zero bytes up to the asked size. A failure returns an empty
    // string, which callers check with isEmpty.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
        return QString();
    return file.fileName();
}

void TestVoiceList::emptyOrUnreadableCatalogueShowsNoRows_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    // No file is written for this row; present is false, so the catalogue loads from a path that
    // does not exist.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty array") << QByteArray("[\n]\n") << true;
    QTest::newRow("top-level object") << QByteArray("{\"fileName\": \"a.mp3\"}") << true;
    QTest::newRow("bad syntax") << QByteArray("[{") << true;
}

void TestVoiceList::emptyOrUnreadableCatalogueShowsNoRows()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    if (present) {
        QFile file(catalogueFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    VoiceList list;
    // A list without a catalogue reports none and shows no rows.
    QCOMPARE(list.catalogue(), nullptr);
    QCOMPARE(rowCount(list), 0);
    list.setCatalogue(loadCatalogue());
    QCOMPARE(list.catalogue(), m_catalogue.data());
    QCOMPARE(rowCount(list), 0);
    // With no rows the header still shows its name column label.
    QCOMPARE(list.findChild<QLabel *>(QStringLiteral("labelAudioName"))->text(), QStringLiteral("音频名称"));
}

void TestVoiceList::newestFirst()
{
    // Uses the default path rather than catalogueFile, which init placed under the temporary
    // application folder.
    RecordingCatalogue catalogue(RecordingCatalogue::defaultFilePath());
    catalogue.load();
    VoiceList list;
    list.setCatalogue(&catalogue);
    QCOMPARE(rowCount(list), 0);

    // Every recording entered shows at once, at the top.
    const QStringList names{"08_00_00.mp3", "09_30_00.mp3", "11_15_45.mp3"};
    for (int i = 0; i < names.size(); ++i) {
        // Sizes grow with the index: 1234567, 2469134 and 3703701 bytes for the three recordings.
        const QString path = makeRecording(names.at(i), 1234567 * (i + 1));
        QVERIFY(!path.isEmpty());
        // No refresh is called: each append alone must add its row at index 0, so the list follows
        // the catalogue's changes.
        catalogue.append(path, QStringLiteral("00:0%1:00").arg(i + 1));
        QCOMPARE(rowCount(list), i + 1);
        QCOMPARE(cell(rowAt(list, 0), "labelFileName"), names.at(i));
    }
    for (int i = 0; i < 3; ++i) {
        QWidget *row = rowAt(list, i);
        // The catalogue keeps entries in the order appended, oldest first, so row i shows entry 2
        // − i.
        const RecordingEntry entry = catalogue.entries().at(2 - i);
        QCOMPARE(cell(row, "labelFileName"), names.at(2 - i));
        QCOMPARE(cell(row, "labelAudioLength"), QStringLiteral("00:0%1:00").arg(3 - i));
        QCOMPARE(cell(row, "labelFileSize"), entry.size);
        QCOMPARE(cell(row, "labelFileTime"), entry.date);
    }
    // The newest file has 3703701 bytes; shown as "3.70MB", it is 3703701 / 1000000 = 3.70 to two
    // decimals, not 3.53 as with 1048576 bytes to the MB.
    QCOMPARE(cell(rowAt(list, 0), "labelFileSize"), QStringLiteral("3.70MB"));
}

void TestVoiceList::showsTheCatalogueInMemoryNotItsFile_data()
{
    QTest::addColumn<QString>("fileBecomes");
    // Whatever the file holds after the load, the rows are the catalogue's.
    QTest::newRow("removed") << "removed";
    QTest::newRow("other entries") << "other entries";
    QTest::newRow("unreadable") << "unreadable";
    // The catalogue cannot write there either: the changes live in memory only.
    QTest::newRow("a folder") << "a folder";
}

void TestVoiceList::showsTheCatalogueInMemoryNotItsFile()
{
    QFETCH(QString, fileBecomes);
    const QString older = makeRecording(QStringLiteral("06_00_00.mp3"));
    const QString newer = makeRecording(QStringLiteral("07_00_00.mp3"));
    writeCatalogue({RecordingCatalogue::entryFor(older, QStringLiteral("00:00:06"))});
    VoiceList list;
    list.setCatalogue(m_catalogue.data());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(rowCount(list), 1);

    // The file is removed after the load, so the catalogue in memory no longer matches anything on
    // disk.
    QVERIFY(QFile::remove(catalogueFile()));
    if (fileBecomes == QLatin1String("other entries") || fileBecomes == QLatin1String("unreadable")) {
        QFile file(catalogueFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileBecomes == QLatin1String("unreadable")
                       ? QByteArray("[{")
                       : RecordingCatalogue::writtenForm({{"stranger.mp3", "9.99MB", "", "09:09:09"}}));
    } else if (fileBecomes == QLatin1String("a folder")) {
        QVERIFY(QDir().mkdir(catalogueFile()));
    }

    m_catalogue->append(newer, QStringLiteral("00:00:07"));
    // Only when a folder blocks the path are the changes left unsaved; in the other three cases
    // append writes the file again.
    QCOMPARE(m_catalogue->hasUnsavedChanges(), fileBecomes == QLatin1String("a folder"));
    QCOMPARE(rowCount(list), 2);
    QCOMPARE(cell(rowAt(list, 0), "labelFileName"), QStringLiteral("07_00_00.mp3"));
    QCOMPARE(cell(rowAt(list, 0), "labelAudioLength"), QStringLiteral("00:00:07"));
    QCOMPARE(cell(rowAt(list, 1), "labelFileName"), QStringLiteral("06_00_00.mp3"));

    // Removal by name drops the matching row without a refresh; the rows stay newest first.
    m_catalogue->removeEntries(QStringLiteral("06_00_00.mp3"));
    QCOMPARE(rowCount(list), 1);
    QCOMPARE(cell(rowAt(list, 0), "labelFileName"), QStringLiteral("07_00_00.mp3"));
    m_catalogue->removeEntries(QStringLiteral("07_00_00.mp3"));
    QCOMPARE(rowCount(list), 0);
}

void TestVoiceList::rowsRelayTheirButtons()
{
    // The blank entry is appended last, so it is the newest and shows as row 0, with the older
    // named entry at row 1.
    writeCatalogue(
        {{"10_00_00.mp3", "0.10MB", "2024-01-01 10:00:00", "00:00:10", QStringLiteral("/rec/older")},
         {"", "", "", ""}});
    VoiceList list;
    list.setCatalogue(m_catalogue.data());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy play(&list, &VoiceList::signal_play);
    QSignalSpy openDir(&list, &VoiceList::signal_openDir);
    QSignalSpy deleteFile(&list, &VoiceList::signal_deleteFile);

    QWidget *older = rowAt(list, 1);
    click(older, "btnPlay");
    QCOMPARE(play.size(), 1);
    QCOMPARE(play.first().first().toString(), QStringLiteral("10_00_00.mp3"));
    // Each signal carries the row's own folder.
    QCOMPARE(play.first().at(1).toString(), QStringLiteral("/rec/older"));
    click(older, "btnOpenDir");
    QCOMPARE(openDir.size(), 1);
    QCOMPARE(openDir.first().first().toString(), QStringLiteral("/rec/older"));
    // Open-folder must not also emit the delete signal.
    QCOMPARE(deleteFile.size(), 0);
    click(older, "btnDelete");
    QCOMPARE(deleteFile.size(), 1);
    QCOMPARE(deleteFile.first().first().toString(), QStringLiteral("10_00_00.mp3"));
    QCOMPARE(deleteFile.first().at(1).toString(), QStringLiteral("/rec/older"));
    // Delete must not emit play either, so each button sends its own signal only.
    QCOMPARE(play.size(), 1);

    // An entry with empty texts: empty cells, and the buttons still send.
    QWidget *blank = rowAt(list, 0);
    QCOMPARE(cell(blank, "labelFileName"), QString());
    QCOMPARE(cell(blank, "labelFileTime"), QString());
    click(blank, "btnDelete");
    QCOMPARE(deleteFile.size(), 2);
    // The blank entry has no fifth field, so its folder argument is empty as well.
    QCOMPARE(deleteFile.last().first().toString(), QString());
    QCOMPARE(deleteFile.last().at(1).toString(), QString());
}

void TestVoiceList::sharedNameSendsSameNameFromBothRows()
{
    // Same name, different sizes: row 0 must be the later one, at 0.20MB, and with no folder given
    // both play signals carry the same arguments.
    writeCatalogue({{"07_00_00.mp3", "0.10MB", "2024-01-01 07:00:00", "00:00:10"},
                    {"07_00_00.mp3", "0.20MB", "2024-01-02 07:00:00", "00:00:20"}});
    VoiceList list;
    list.setCatalogue(m_catalogue.data());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(rowCount(list), 2);
    QCOMPARE(cell(rowAt(list, 0), "labelFileSize"), QStringLiteral("0.20MB"));
    QSignalSpy play(&list, &VoiceList::signal_play);
    click(rowAt(list, 0), "btnPlay");
    click(rowAt(list, 1), "btnPlay");
    QCOMPARE(play.size(), 2);
    QCOMPARE(play.at(0).first().toString(), QStringLiteral("07_00_00.mp3"));
    QCOMPARE(play.at(1).first().toString(), QStringLiteral("07_00_00.mp3"));
}

void TestVoiceList::deleteFromARowDropsIt()
{
    RecordingCatalogue catalogue(catalogueFile());
    catalogue.load();
    catalogue.append(makeRecording(QStringLiteral("01_00_00.mp3")), QStringLiteral("00:00:01"));
    catalogue.append(makeRecording(QStringLiteral("02_00_00.mp3")), QStringLiteral("00:00:02"));

    // The main window's wiring: the row's delete reaches the file actions,
    // whose change of the catalogue the list shows.
    VoiceList list;
    list.setCatalogue(&catalogue);
    // The lambda takes only the name; Qt drops the signal's further arguments, and the save folder
    // comes from m_save instead.
    connect(&list, &VoiceList::signal_deleteFile, &list,
            [&](const QString &name) { RecordingFileActions::deleteRecording(catalogue, m_save, name); });
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(rowCount(list), 2);
    // Row 1 is the older recording, 01_00_00.mp3.
    click(rowAt(list, 1), "btnDelete");
    QCOMPARE(rowCount(list), 1);
    QCOMPARE(cell(rowAt(list, 0), "labelFileName"), QStringLiteral("02_00_00.mp3"));
    // The file actions removed the recording from disk as well as from the catalogue; the other
    // file stays.
    QVERIFY(!QFile::exists(m_save + QStringLiteral("01_00_00.mp3")));
    QVERIFY(QFile::exists(m_save + QStringLiteral("02_00_00.mp3")));
}

void TestVoiceList::anotherCatalogueReplacesTheRows()
{
    writeCatalogue({{"03_00_00.mp3", "0.10MB", "", "00:00:03"}});
    RecordingCatalogue other(m_dir->path() + QStringLiteral("/other.json"));
    other.load();
    // A second catalogue at its own path, so its entries never mix with m_catalogue's file.
    other.append(makeRecording(QStringLiteral("04_00_00.mp3")), QStringLiteral("00:00:04"));
    other.append(makeRecording(QStringLiteral("05_00_00.mp3")), QStringLiteral("00:00:05"));

    VoiceList list;
    list.setCatalogue(m_catalogue.data());
    QCOMPARE(rowCount(list), 1);
    list.setCatalogue(&other);
    QCOMPARE(rowCount(list), 2);
    QCOMPARE(cell(rowAt(list, 0), "labelFileName"), QStringLiteral("05_00_00.mp3"));
    // The catalogue shown before is no longer heard.
    m_catalogue->append(makeRecording(QStringLiteral("06_00_00.mp3")), QStringLiteral("00:00:06"));
    QCOMPARE(rowCount(list), 2);

    // A catalogue that goes first leaves the rows as they were, and nothing
    // is shown anew from it.
    list.setCatalogue(m_catalogue.data());
    QCOMPARE(rowCount(list), 2);
    m_catalogue.reset();
    // The list notices the deletion, since catalogue() turns null without setCatalogue being
    // called.
    QCOMPARE(list.catalogue(), nullptr);
    QCOMPARE(rowCount(list), 2);
    list.refresh();
    // refresh with no catalogue empties the rows; setting null afterwards keeps them empty.
    QCOMPARE(rowCount(list), 0);
    list.setCatalogue(nullptr);
    QCOMPARE(rowCount(list), 0);
}

void TestVoiceList::longCatalogueRowsAppearAsScrolledTo()
{
    // A long catalogue: every entry is a row, newest first, and the oldest
    // one at the end works like any other once scrolled to.
    QVector<RecordingEntry> entries;
    // Zero-padded to three digits, so the names run rec000.mp3 to rec599.mp3.
    for (int i = 0; i < 600; ++i)
        entries.append({QStringLiteral("rec%1.mp3").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("0.10MB"),
                        QStringLiteral("2024-01-01 10:00:00"), QStringLiteral("00:00:10")});
    writeCatalogue(entries);
    VoiceList list;
    list.setCatalogue(m_catalogue.data());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(rowCount(list), 600);
    QVERIFY(rowAt(list, 0));
    // The last appended entry, rec599, is the newest and comes first.
    QCOMPARE(cell(rowAt(list, 0), "labelFileName"), QStringLiteral("rec599.mp3"));

    auto *view = list.findChild<QListWidget *>(QStringLiteral("FileListWidget"));
    view->scrollToBottom();
    // QTRY_VERIFY polls while events run, giving the list time to build the rows brought into
    // view.
    QTRY_VERIFY(rowAt(list, 599));
    QWidget *oldest = rowAt(list, 599);
    QCOMPARE(cell(oldest, "labelFileName"), QStringLiteral("rec000.mp3"));
    // Built is not enough: the row must also be shown before it takes a click.
    QTRY_VERIFY(oldest->isVisible());
    QSignalSpy play(&list, &VoiceList::signal_play);
    click(oldest, "btnPlay");
    QCOMPARE(play.size(), 1);
    QCOMPARE(play.first().first().toString(), QStringLiteral("rec000.mp3"));
}

void TestVoiceList::textsFitTheirColumnsOnlyTheNameIsCut_data()
{
    QTest::addColumn<float>("scale");
    QTest::newRow("1.0") << 1.0f;
    QTest::newRow("1.5") << 1.5f;
    QTest::newRow("2.0") << 2.0f;
}

void TestVoiceList::textsFitTheirColumnsOnlyTheNameIsCut()
{
    // At every scale the window grows with the fonts: every column is as
    // wide as its texts, under its header; only a name wider than what is
    // left ends in "…", with the whole name as its tool tip.
    QFETCH(float, scale);
    uiScale = scale;
    // A name far wider than its column at every tested scale, so it must be cut.
    const QString longName = QString::fromUtf8("第三季度产品规划会议 全体成员 第二部分 补充讨论.mp3");
    // The older entry carries the widest size and length texts, so those columns must fit them
    // uncut; as the newer entry, the long name is row 0.
    writeCatalogue({{"10_00_00.mp3", "1234.57MB", "2024-01-01 10:00:00", "123:00:10"},
                    {longName, "0.10MB", "2024-01-02 10:00:00", "00:00:10"}});
    VoiceList list;
    list.setCatalogue(m_catalogue.data());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The width scales with the fonts: 608, 912 and 1216 pixels for scales 1.0, 1.5 and 2.0.
    QCOMPARE(list.width(), qRound(608 * scale));

    const char *const cells[] = {"labelFileName", "labelAudioLength", "labelFileSize", "labelFileTime"};
    const char *const headers[] = {"labelAudioName", "labelAudioLength", "labelAudioSize", "labelBirthTime"};
    for (int r = 0; r < 2; ++r) {
        QWidget *row = rowAt(list, r);
        for (int c = 0; c < 4; ++c) {
            auto *label = row->findChild<QLabel *>(QLatin1String(cells[c]));
            // The text drawn must fit inside the label's contents rectangle, not merely the label.
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     cells[c]);
            // The cell starts and ends where its header does.
            auto *header = list.findChild<QWidget *>(QStringLiteral("frameText"))
                               ->findChild<QLabel *>(QLatin1String(headers[c]));
            // Both positions are mapped into list coordinates, so cells and headers in different
            // parents compare directly; one pixel is allowed for rounding at fractional scales.
            const int at = label->mapTo(&list, QPoint()).x();
            const int headerAt = header->mapTo(&list, QPoint()).x();
            QVERIFY2(qAbs(at - headerAt) <= 1, qPrintable(QStringLiteral("%1 at %2, header at %3")
                                                              .arg(QLatin1String(cells[c]))
                                                              .arg(at)
                                                              .arg(headerAt)));
            QCOMPARE(label->width(), header->width());
            // Every column but the name must show its whole text: no ellipsis and no tool tip.
            if (c > 0) {
                QVERIFY2(!label->text().contains(QChar(0x2026)), qPrintable(label->text()));
                QVERIFY(label->toolTip().isEmpty());
            }
        }
    }
    // Row 1 is the older entry, holding the widest date and size texts.
    QCOMPARE(rowAt(list, 1)->findChild<QLabel *>(QStringLiteral("labelFileTime"))->text(),
             QStringLiteral("2024-01-01 10:00:00"));
    QCOMPARE(rowAt(list, 1)->findChild<QLabel *>(QStringLiteral("labelFileSize"))->text(),
             QStringLiteral("1234.57MB"));
    auto *name = rowAt(list, 0)->findChild<QLabel *>(QStringLiteral("labelFileName"));
    QVERIFY2(name->text().endsWith(QChar(0x2026)), qPrintable(name->text()));
    QCOMPARE(name->toolTip(), longName);
    QCOMPARE(cell(rowAt(list, 1), "labelFileName"), QStringLiteral("10_00_00.mp3"));
}

void TestVoiceList::escapeAndCloseHide()
{
    VoiceList list;
    list.setCatalogue(loadCatalogue());
    // Frameless and translucent, so the list draws its own frame and needs its own close button
    // and dragging.
    QVERIFY(list.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(list.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(list.windowTitle(), QStringLiteral("录音列表"));

    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    // Escape and the close button only hide the window; the same object is shown again below.
    QTest::keyClick(&list, Qt::Key_Escape);
    QTRY_VERIFY(!list.isVisible());

    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTest::mouseClick(list.findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    QTRY_VERIFY(!list.isVisible());

    // Hidden, not gone: it follows the catalogue and shows again with its rows.
    m_catalogue->append(makeRecording(QStringLiteral("05_00_00.mp3")), QStringLiteral("00:00:01"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(rowCount(list), 1);
}

void TestVoiceList::keyboardFocusIsVisible()
{
    // Tab reaches the rows' buttons, and the one with the focus is drawn on
    // a light blue field; a click gives no focus, so it selects no row.
    writeCatalogue({{"10_00_00.mp3", "0.10MB", "2024-01-01 10:00:00", "00:00:10"}});
    VoiceList list;
    list.setCatalogue(m_catalogue.data());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    // Counts pixels of exactly the light blue focus colour in a grab of the widget.
    const auto field = [](QWidget *w) {
        const QImage image = w->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == QColor(0xD6, 0xE4, 0xFB) ? 1 : 0;
        return count;
    };
    QWidget *row = rowAt(list, 0);
    auto *play = row->findChild<QPushButton *>(QStringLiteral("btnPlay"));
    // A mouse click must neither focus the button nor draw the blue field.
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(!play->hasFocus());
    QCOMPARE(field(play), 0);
    // At most eight Tabs, sent to whichever widget holds the focus, or the list when none does.
    for (int i = 0; i < 8 && !play->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &list, Qt::Key_Tab);
    QVERIFY(play->hasFocus());
    // More than a quarter of the button's area must be blue, so it is a filled field rather than a
    // thin outline.
    QTRY_VERIFY(field(play) > play->width() * play->height() / 4);
    // The next Tab moves the focus, and its mark, to the next button.
    QTest::keyClick(play, Qt::Key_Tab);
    auto *openDir = row->findChild<QPushButton *>(QStringLiteral("btnOpenDir"));
    QVERIFY(openDir->hasFocus());
    QCOMPARE(field(play), 0);
    QVERIFY(field(openDir) > 0);
    // Lets painting settle before the screenshot is saved.
    QTest::qWait(100);
    QVERIFY(!TestSupport::saveScreenshot(&list, TestSupport::shotsDir(QStringLiteral("catalogue")),
                                         QStringLiteral("voicelist-focus"))
                 .isEmpty());
    // Space presses the focused button.
    QSignalSpy opened(&list, &VoiceList::signal_openDir);
    // Space on the focused button clicks it, which emits signal_openDir once.
    QTest::keyClick(openDir, Qt::Key_Space);
    QCOMPARE(opened.size(), 1);
}

void TestVoiceList::dragsWithLeftButtonOnly()
{
    VoiceList list;
    // Placed away from the screen corner so a drag has room to move it.
    list.move(100, 100);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QWidget *title = list.findChild<QWidget *>(QStringLiteral("frameTitle"));
    QVERIFY(title);
    const QPoint start = list.pos();
    // Events go through the window, as the windowing system delivers them,
    // so the held buttons travel with every move.
    QWindow *window = list.windowHandle();
    // Window events take window coordinates, so the point 200,20 inside the title frame is mapped
    // into the list.
    const QPoint grip = title->mapTo(&list, QPoint(200, 20));

    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, grip);
    QTest::mouseMove(window, grip + QPoint(40, 30));
    QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, grip + QPoint(40, 30));
    // Gives the window time to move, so an unchanged position shows that the right button did not
    // drag it.
    QTest::qWait(50);
    QCOMPARE(list.pos(), start);

    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(window, grip + QPoint(40, 30));
    QTRY_COMPARE(list.pos(), start + QPoint(40, 30));
    // The cursor is now at grip in the moved window; after the release a
    // move does not carry the window along.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip);
    // A move with no button held must leave the position where the drag left it.
    QTest::mouseMove(window, grip + QPoint(10, 10));
    QTest::qWait(50);
    QCOMPARE(list.pos(), start + QPoint(40, 30));
}

void TestVoiceList::screenshots_data()
{
    QTest::addColumn<float>("scale");
    QTest::newRow("1.0") << 1.0f;
    QTest::newRow("1.5") << 1.5f;
}

void TestVoiceList::screenshots()
{
    QFETCH(float, scale);
    uiScale = scale;
    // Includes a non-Latin name and an entry with an empty date, so the screenshot shows both
    // cases.
    writeCatalogue({{"08_00_00.mp3", "1.23MB", "2024-03-05 08:00:01", "00:01:17"},
                    {QString::fromUtf8("会议记录.mp3"), "0.00MB", "", "00:00:00"},
                    {"17_45_09.mp3", "12.35MB", "2024-03-06 17:45:10", "01:02:03"}});
    VoiceList list;
    list.setCatalogue(m_catalogue.data());
    list.move(50, 50);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Waits for painting to finish before grabbing.
    QTest::qWait(200);
    const QString path =
        TestSupport::saveScreenshot(&list, TestSupport::shotsDir(QStringLiteral("catalogue")),
                                    QStringLiteral("voicelist-%1").arg(double(scale)));
    QVERIFY(!path.isEmpty());
    qInfo("screenshot: %s", qPrintable(path));
}

// QTEST_MAIN creates the application object the widgets need; the moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestVoiceList)
#include "tst_voicelist.moc"
