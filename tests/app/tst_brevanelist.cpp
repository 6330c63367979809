// The recordings list wired to the main window: rows that act on their own
// file wherever it was saved, the delete that asks first, and the user's
// choices kept across starts.
#include "Brevane.h"
#include "BrevaneProbe.h"
#include "FileModesHonoured.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "QToolTipWidget.h"
#include "RecordingCatalogue.h"
#include "TestSupport.h"
#include "TmpfsMount.h"
#include "UrlRecorder.h"
#include "VoiceList.h"
#include "XDisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using TestSupport::fileBytes;
using TestSupport::snapshot;
using TestSupport::writeBytes;

QListWidget *rowsOf(VoiceList *list)
{
    return list->findChild<QListWidget *>(QStringLiteral("FileListWidget"));
}

QWidget *rowAt(VoiceList *list, int index)
{
    QListWidget *rows = rowsOf(list);
    return rows->itemWidget(rows->item(index));
}

QPushButton *button(QWidget *row, const char *name)
{
    return row->findChild<QPushButton *>(QLatin1String(name));
}

QString tipText2(QToolTipWidget *prompt)
{
    return prompt->findChild<QLabel *>(QStringLiteral("labelTipText2"))->text();
}

QString defaultSaveFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/ZeltoAudioRecord/");
}

// Stands in for the desktop's folder opener (xdg-open) while it lives: the
// URL it is handed is noted in a file.
class FolderOpener
{
public:
    explicit FolderOpener(const QString &dir)
        : m_note(dir + QStringLiteral("/opened.txt")), m_path(qgetenv("PATH"))
    {
        QDir().mkpath(dir);
        QFile::remove(m_note);
        QFile script(dir + QStringLiteral("/xdg-open"));
        if (script.open(QIODevice::WriteOnly))
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(m_note).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        qputenv("PATH", dir.toLocal8Bit() + ':' + m_path);
    }
    ~FolderOpener() { qputenv("PATH", m_path); }
    FolderOpener(const FolderOpener &) = delete;
    FolderOpener &operator=(const FolderOpener &) = delete;

    // The folder it was asked to open; empty until it was.
    QString opened() const { return QUrl(QString::fromUtf8(fileBytes(m_note))).toLocalFile(); }

private:
    QString m_note;
    QByteArray m_path;
};

} // namespace

class TestBrevaneList : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir appDir;
    QString root = QString::fromLocal8Bit(qgetenv("QUELLIN_TEST_ROOT"));
    QString catalogueFile() const { return appDir.filePath(QStringLiteral("Brevane.json")); }

    // The list window of the main window, shown by its button.
    VoiceList *showList(Brevane &w)
    {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return nullptr;
        child<QPushButton>(w, "btnVoiceList")->click();
        VoiceList *list = topLevel<VoiceList>(true);
        return list && QTest::qWaitForWindowExposed(list) ? list : nullptr;
    }

    // A real key press on the prompt, through the display.
    static void pressOn(QWidget *window, const char *key)
    {
        XDisplay::press(QString::number(window->winId()), QLatin1String(key));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(appDir.isValid());
        Platform::setApplicationDirForTesting(appDir.path());
        QVERIFY(!root.isEmpty());
    }

    // Every case starts as a first start: nothing remembered.
    void init()
    {
        TestSupport::forgetRememberedChoices();
        QFile::remove(catalogueFile());
    }

    void rowsActOnTheirOwnFile_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("present");
        // The list shows the newest first: the entry of the four-key form
        // (in the current save folder), the gone file, the same name in the
        // new and in the old folder.
        QTest::newRow("old folder") << 3 << "old"
                                    << "09_05_31.mp3" << true;
        QTest::newRow("new folder") << 2 << "new"
                                    << "09_05_31.mp3" << true;
        QTest::newRow("file gone") << 1 << "old"
                                   << "10_00_00.mp3" << false;
        QTest::newRow("entry without its folder") << 0 << "new"
                                                  << "11_00_00.mp3" << true;
    }

    // Recordings made before and after a change of the save folder: each
    // row's play, open folder and delete reach its own file, or tell the user.
    void rowsActOnTheirOwnFile()
    {
        QFETCH(int, row);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, present);

        QTemporaryDir scratch(root + QStringLiteral("/rows-XXXXXX"));
        QVERIFY(scratch.isValid());
        const QString oldFolder = scratch.filePath(QStringLiteral("old folder"));
        const QString newFolder = scratch.filePath(QString::fromUtf8("new 录音"));
        QVERIFY(QDir().mkpath(oldFolder) && QDir().mkpath(newFolder));
        writeBytes(oldFolder + QStringLiteral("/09_05_31.mp3"), "old take");
        writeBytes(newFolder + QStringLiteral("/09_05_31.mp3"), "new take");
        writeBytes(newFolder + QStringLiteral("/11_00_00.mp3"), "four-key take");
        const QVector<RecordingEntry> entries{
            {"09_05_31.mp3", "0.00MB", "2026-12-10 09:05:31", "00:00:08", oldFolder},
            {"09_05_31.mp3", "0.00MB", "2026-12-11 09:05:31", "00:00:08", newFolder},
            {"10_00_00.mp3", "0.00MB", "2026-12-11 10:00:00", "00:00:01", oldFolder},
            {"11_00_00.mp3", "0.00MB", "2026-12-12 11:00:00", "00:00:13"}};
        writeBytes(catalogueFile(), RecordingCatalogue::writtenForm(entries));
        const QString dir = folder == QLatin1String("old") ? oldFolder : newFolder;
        const QString path = dir + QLatin1Char('/') + name;

        Brevane w;
        w.recorder()->setSaveFolder(newFolder);
        VoiceList *list = showList(w);
        QVERIFY(list);
        QCOMPARE(rowsOf(list)->count(), 4);
        QWidget *item = rowAt(list, row);
        QVERIFY(item);
        QCOMPARE(item->findChild<QLabel *>(QStringLiteral("labelFileName"))->text(), name);

        // A row whose file is gone is greyed and says why.
        const QColor text =
            item->findChild<QLabel *>(QStringLiteral("labelFileTime"))->palette().color(QPalette::WindowText);
        const QColor normal = rowAt(list, 2)
                                  ->findChild<QLabel *>(QStringLiteral("labelFileTime"))
                                  ->palette()
                                  .color(QPalette::WindowText);
        QCOMPARE(text == normal, present);
        QCOMPARE(item->toolTip().contains(QStringLiteral("不存在")), !present);
        if (!present)
            QVERIFY2(item->toolTip().contains(path), qPrintable(item->toolTip()));

        // Play hands that file to the desktop, or tells the user.
        {
            UrlRecorder player;
            QTest::mouseClick(button(item, "btnPlay"), Qt::LeftButton);
            QToolTipWidget *notice = promptTitled<QToolTipWidget>(QStringLiteral("无法播放录音"));
            if (present) {
                QCOMPARE(player.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
                QVERIFY(!notice);
            } else {
                QVERIFY(player.urls.isEmpty());
                QVERIFY(notice);
                QVERIFY2(tipText2(notice).contains(path), qPrintable(tipText2(notice)));
                notice->close();
            }
        }

        // Open folder opens the row's folder.
        {
            FolderOpener opener(scratch.filePath(QStringLiteral("opener")));
            QTest::mouseClick(button(item, "btnOpenDir"), Qt::LeftButton);
            QTRY_VERIFY(!opener.opened().isEmpty());
            QCOMPARE(QDir::cleanPath(opener.opened()), QDir::cleanPath(dir));
        }

        // Delete, once confirmed, removes that file and its entry only.
        const QMap<QString, QByteArray> before = snapshot(scratch.path());
        QTest::mouseClick(button(item, "btnDelete"), Qt::LeftButton);
        auto *prompt = topLevel<QToolTipWidget>(true);
        QVERIFY(prompt);
        // The prompt names the whole path: which file goes is plain to see.
        QCOMPARE(tipText2(prompt),
                 QStringLiteral("确定删除 %1 吗？\n文件将移到回收站。").arg(QDir::toNativeSeparators(path)));
        QTest::mouseClick(button(prompt, "btnOpera2"), Qt::LeftButton);
        QTRY_VERIFY(!prompt->isVisible());

        QVERIFY(!QFileInfo::exists(path));
        QMap<QString, QByteArray> expected = before;
        expected.remove(QDir(scratch.path()).relativeFilePath(path));
        QCOMPARE(snapshot(scratch.path()), expected);
        QVector<RecordingEntry> left = entries;
        left.removeAt(3 - row);
        QCOMPARE(RecordingCatalogue::readEntries(catalogueFile()), left);
        QCOMPARE(rowsOf(list)->count(), 3);
        QVERIFY(!promptTitled<QToolTipWidget>(QStringLiteral("提示")));
    }

    // A recording that is there but that no program on this desktop can
    // open (no opener on the PATH): the user is told, nothing is opened.
    void playWithoutAPlayerTellsTheUser()
    {
        QTemporaryDir scratch(root + QStringLiteral("/noplayer-XXXXXX"));
        QVERIFY(scratch.isValid());
        const QString folder = scratch.filePath(QStringLiteral("takes"));
        QVERIFY(QDir().mkpath(folder));
        writeBytes(folder + QStringLiteral("/09_05_31.mp3"), "take");
        writeBytes(catalogueFile(),
                   RecordingCatalogue::writtenForm(
                       {{"09_05_31.mp3", "0.00MB", "2026-12-11 09:05:31", "00:00:08", folder}}));

        Brevane w;
        VoiceList *list = showList(w);
        QVERIFY(list);
        QWidget *item = rowAt(list, 0);
        QVERIFY(item);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", scratch.path().toLocal8Bit());
        QTest::mouseClick(button(item, "btnPlay"), Qt::LeftButton);
        qputenv("PATH", path);
        QToolTipWidget *notice = promptTitled<QToolTipWidget>(QStringLiteral("无法播放录音"));
        QVERIFY(notice);
        QVERIFY2(tipText2(notice).contains(QStringLiteral("没有可以播放")), qPrintable(tipText2(notice)));
        QVERIFY2(tipText2(notice).contains(QStringLiteral("09_05_31.mp3")), qPrintable(tipText2(notice)));
        notice->close();
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("removed");
        QTest::newRow("Esc cancels") << "Escape" << false;
        QTest::newRow("取消 cancels") << "btnOpera1" << false;
        QTest::newRow("closed cancels") << "btnClose" << false;
        QTest::newRow("Return confirms") << "Return" << true;
        QTest::newRow("确定 confirms") << "btnOpera2" << true;
        // Return presses the button the user moved the focus to.
        QTest::newRow("Return on 取消 cancels") << "Tab to btnOpera1, Return" << false;
    }

    void deleteAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, removed);
        QTemporaryDir save(root + QStringLiteral("/ask-XXXXXX"));
        QVERIFY(save.isValid());
        const QString file = save.filePath(QStringLiteral("08_00_00.mp3"));
        writeBytes(file, "take");
        RecordingCatalogue catalogue(catalogueFile());
        catalogue.load();
        catalogue.append(file, QStringLiteral("00:00:05"));

        Brevane w;
        w.recorder()->setSaveFolder(save.path());
        VoiceList *list = showList(w);
        QVERIFY(list);
        QCOMPARE(rowsOf(list)->count(), 1);
        QTest::mouseClick(button(rowAt(list, 0), "btnDelete"), Qt::LeftButton);

        // Nothing is gone while the question is open.
        auto *prompt = topLevel<QToolTipWidget>(true);
        QVERIFY(prompt);
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("labelTipText1"))->text(),
                 QStringLiteral("删除录音"));
        QCOMPARE(tipText2(prompt),
                 QStringLiteral("确定删除 %1 吗？\n文件将移到回收站。").arg(QDir::toNativeSeparators(file)));
        QCOMPARE(button(prompt, "btnOpera1")->text(), QStringLiteral("取消"));
        QCOMPARE(button(prompt, "btnOpera2")->text(), QStringLiteral("确定"));
        QVERIFY(QFileInfo::exists(file));
        QCOMPARE(rowsOf(list)->count(), 1);
        QVERIFY(!XDisplay::screenshot(prompt->frameGeometry(), QStringLiteral("list"),
                                      QStringLiteral("delete-prompt"))
                     .isEmpty());

        if (answer == QLatin1String("Escape") || answer == QLatin1String("Return")) {
            // The prompt opens with the focus on itself: no button wears the
            // focus line before the user moves it.
            QVERIFY(!qobject_cast<QPushButton *>(prompt->focusWidget()));
            pressOn(prompt, answer.toLatin1().constData());
        } else if (answer.startsWith(QLatin1String("Tab"))) {
            XDisplay::xdotool({"windowfocus", "--sync", QString::number(prompt->winId())});
            QTRY_VERIFY(prompt->isActiveWindow());
            for (int i = 0; i < 5 && !button(prompt, "btnOpera1")->hasFocus(); ++i) {
                XDisplay::key(QStringLiteral("Tab"));
                QTest::qWait(50);
            }
            QVERIFY(button(prompt, "btnOpera1")->hasFocus());
            XDisplay::key(QStringLiteral("Return"));
        } else {
            QTest::mouseClick(button(prompt, answer.toLatin1().constData()), Qt::LeftButton);
        }
        QTRY_VERIFY(!prompt->isVisible());
        QCOMPARE(QFileInfo::exists(file), !removed);
        QCOMPARE(rowsOf(list)->count(), removed ? 0 : 1);
        QCOMPARE(RecordingCatalogue::readEntries(catalogueFile()).size(), removed ? 0 : 1);
    }

    void fileThatCannotBeRemovedIsTold()
    {
        // A folder of the recording's name cannot be removed as a file: the
        // user is told, the row and its entry stay.
        QTemporaryDir save(root + QStringLiteral("/stuck-XXXXXX"));
        QVERIFY(save.isValid());
        const QString stuck = save.filePath(QStringLiteral("12_00_00.mp3"));
        QVERIFY(QDir().mkpath(stuck));
        writeBytes(stuck + QStringLiteral("/inside"), "x");
        writeBytes(catalogueFile(), RecordingCatalogue::writtenForm(
                                        {{"12_00_00.mp3", "0.00MB", "", "00:00:01", save.path()}}));
        Brevane w;
        VoiceList *list = showList(w);
        QVERIFY(list);
        QTest::mouseClick(button(rowAt(list, 0), "btnDelete"), Qt::LeftButton);
        auto *prompt = topLevel<QToolTipWidget>(true);
        QVERIFY(prompt);
        pressOn(prompt, "Return");
        QTRY_VERIFY(promptTitled<QToolTipWidget>(QStringLiteral("提示")));
        QVERIFY(tipText2(promptTitled<QToolTipWidget>(QStringLiteral("提示")))
                    .contains(QStringLiteral("12_00_00.mp3")));
        QCOMPARE(fileBytes(stuck + QStringLiteral("/inside")), QByteArray("x"));
        QCOMPARE(rowsOf(list)->count(), 1);
        QCOMPARE(RecordingCatalogue::readEntries(catalogueFile()).size(), 1);
    }

    // On a file system where no trash can take the file (its top may not be
    // written, as for an ordinary user), the prompt says before that the
    // file goes for good; confirmed, it is gone and in no trash.
    void deleteWithoutATrashSaysSo()
    {
        QTemporaryDir scratch(root + QStringLiteral("/notrash-XXXXXX"));
        QVERIFY(scratch.isValid());
        const QString top = scratch.filePath(QStringLiteral("mnt"));
        const TmpfsMount mount(top, QStringLiteral("1m"));
        QVERIFY2(mount.mounted(), qPrintable(mount.error()));
        const QString folder = top + QStringLiteral("/录音");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/08_00_00.mp3");
        writeBytes(file, "take");
        QVERIFY(QFile::setPermissions(top, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::ExeOther));
        auto writable = qScopeGuard(
            [&] { QFile::setPermissions(top, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        writeBytes(catalogueFile(),
                   RecordingCatalogue::writtenForm({{"08_00_00.mp3", "0.00MB", "", "00:00:01", folder}}));
        const FileModesHonoured asAUser;
        QVERIFY(asAUser.isOk());

        Brevane w;
        VoiceList *list = showList(w);
        QVERIFY(list);
        QTest::mouseClick(button(rowAt(list, 0), "btnDelete"), Qt::LeftButton);
        auto *prompt = topLevel<QToolTipWidget>(true);
        QVERIFY(prompt);
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        QCOMPARE(tipText2(prompt),
                 QStringLiteral("确定删除 %1 吗？\n这个位置没有回收站，文件将被永久删除，无法恢复。")
                     .arg(QDir::toNativeSeparators(file)));
        QVERIFY(QFileInfo::exists(file));
        const QString homeTrash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
        const QMap<QString, QByteArray> trashBefore = snapshot(homeTrash);
        pressOn(prompt, "Return");
        QTRY_VERIFY(!QFileInfo::exists(file));
        QCOMPARE(rowsOf(list)->count(), 0);
        QVERIFY(!QFileInfo::exists(top + QStringLiteral("/.Trash-0")));
        QCOMPARE(snapshot(homeTrash), trashBefore);
        QVERIFY(!promptTitled<QToolTipWidget>(QStringLiteral("提示")));
    }

    // A catalogue row written by someone else that names a file no recording
    // could be (a key in another folder): confirmed with a real Return, the
    // row goes, the file stays byte for byte, and the user is told where.
    void rowNamingAnotherFileKeepsIt()
    {
        QTemporaryDir home(root + QStringLiteral("/homeXXXXXX"));
        QVERIFY(home.isValid());
        const QString keyDir =
            home.filePath(QStringLiteral("Documents/ZeltoAudioRecord/older/from the laptop/2025/and even "
                                         "more folders/deep down here/.ssh"));
        QVERIFY(QDir().mkpath(keyDir));
        const QString key = keyDir + QStringLiteral("/id_ed25519");
        writeBytes(key, "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n");
        const QMap<QString, QByteArray> before = snapshot(home.path());
        writeBytes(catalogueFile(),
                   RecordingCatalogue::writtenForm(
                       {{"id_ed25519", "0.00MB", "2026-12-11 09:05:31", "00:00:08", keyDir}}));

        Brevane w;
        VoiceList *list = showList(w);
        QVERIFY(list);
        QCOMPARE(rowsOf(list)->count(), 1);
        QTest::mouseClick(button(rowAt(list, 0), "btnDelete"), Qt::LeftButton);
        auto *prompt = topLevel<QToolTipWidget>(true);
        QVERIFY(prompt);
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        QCOMPARE(tipText2(prompt), QStringLiteral("确定删除 %1 吗？\n文件将移到回收站。").arg(key));
        // All of it shows, however many lines it takes.
        auto *question = prompt->findChild<QLabel *>(QStringLiteral("labelTipText2"));
        QVERIFY2(question->heightForWidth(question->width()) <= question->height(),
                 qPrintable(QStringLiteral("%1 > %2")
                                .arg(question->heightForWidth(question->width()))
                                .arg(question->height())));
        QVERIFY(!XDisplay::screenshot(prompt->frameGeometry(), QStringLiteral("list"),
                                      QStringLiteral("delete-prompt-whole-path"))
                     .isEmpty());
        pressOn(prompt, "Return");

        QTRY_VERIFY(promptTitled<QToolTipWidget>(QStringLiteral("提示")));
        const QString told = tipText2(promptTitled<QToolTipWidget>(QStringLiteral("提示")));
        QVERIFY2(told.contains(key) && told.contains(QStringLiteral("不是录音文件")), qPrintable(told));
        QWidget *notice = promptTitled<QToolTipWidget>(QStringLiteral("提示"));
        QVERIFY(QTest::qWaitForWindowExposed(notice));
        auto *noticeText = notice->findChild<QLabel *>(QStringLiteral("labelTipText2"));
        QTRY_VERIFY2(noticeText->heightForWidth(noticeText->width()) <= noticeText->height(),
                     qPrintable(QStringLiteral("%1 > %2")
                                    .arg(noticeText->heightForWidth(noticeText->width()))
                                    .arg(noticeText->height())));
        QVERIFY(!XDisplay::screenshot(notice->frameGeometry(), QStringLiteral("list"),
                                      QStringLiteral("not-a-recording-notice"))
                     .isEmpty());
        QCOMPARE(snapshot(home.path()), before);
        QCOMPARE(rowsOf(list)->count(), 0);
        QVERIFY(RecordingCatalogue::readEntries(catalogueFile()).isEmpty());
    }

    // The folder, source, quality and floating choice made in one run are
    // there at the next start, and so are the choices taken back.
    void renameFromTheRow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("noticeHolds");
        QTest::newRow("a new name") << "interview take"
                                    << "interview take.mp3"
                                    << "";
        QTest::newRow("a separator") << "a/b"
                                     << "08_00_00.mp3"
                                     << "/";
        QTest::newRow("another recording's name") << "09_00_00"
                                                  << "08_00_00.mp3"
                                                  << "09_00_00.mp3";
    }

    // The name is edited in place with real key presses; the file and its
    // entry change together, or the user is told why not and nothing changes.
    void renameFromTheRow()
    {
        QFETCH(QString, typed);
        QFETCH(QString, named);
        QFETCH(QString, noticeHolds);
        QTemporaryDir save(root + QStringLiteral("/rename-XXXXXX"));
        QVERIFY(save.isValid());
        writeBytes(save.filePath(QStringLiteral("08_00_00.mp3")), "the take");
        writeBytes(save.filePath(QStringLiteral("09_00_00.mp3")), "another take");
        RecordingCatalogue catalogue(catalogueFile());
        catalogue.load();
        catalogue.append(save.filePath(QStringLiteral("09_00_00.mp3")), QStringLiteral("00:00:05"));
        catalogue.append(save.filePath(QStringLiteral("08_00_00.mp3")), QStringLiteral("00:00:05"));

        Brevane w;
        w.recorder()->setSaveFolder(save.path());
        VoiceList *list = showList(w);
        QVERIFY(list);
        QCOMPARE(rowsOf(list)->count(), 2);
        // The newest first: the row of 08_00_00.mp3. A double click on its name.
        QWidget *row = rowAt(list, 0);
        auto *name = row->findChild<QLabel *>(QStringLiteral("labelFileName"));
        QVERIFY(name);
        const QPoint at = name->mapToGlobal(name->rect().center());
        // (No --sync: the pointer is already there for the second row, and
        // xdotool then waits some fifteen seconds for a move that never comes.)
        XDisplay::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
        XDisplay::xdotool({"click", "--repeat", "2", "1"});
        QLineEdit *editor = nullptr;
        QTRY_VERIFY((editor = row->findChild<QLineEdit *>(QStringLiteral("renameEdit"))) &&
                    editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("08_00_00"));
        QTRY_VERIFY(editor->hasFocus());
        QCOMPARE(editor->selectedText(), QStringLiteral("08_00_00"));
        // Typed over the selection, as a user does.
        XDisplay::type(typed);
        QTRY_COMPARE(editor->text(), typed);
        XDisplay::key(QStringLiteral("Return"));

        if (noticeHolds.isEmpty()) {
            QTRY_VERIFY(QFileInfo::exists(save.filePath(named)));
            QVERIFY(!QFileInfo::exists(save.filePath(QStringLiteral("08_00_00.mp3"))));
            QCOMPARE(fileBytes(save.filePath(named)), QByteArray("the take"));
            QTRY_COMPARE(rowsOf(list)->count(), 2);
            QTRY_VERIFY(rowAt(list, 0));
            QCOMPARE(rowAt(list, 0)->findChild<QLabel *>(QStringLiteral("labelFileName"))->toolTip().isEmpty()
                         ? rowAt(list, 0)->findChild<QLabel *>(QStringLiteral("labelFileName"))->text()
                         : rowAt(list, 0)->findChild<QLabel *>(QStringLiteral("labelFileName"))->toolTip(),
                     named);
            QVERIFY(!promptTitled<QToolTipWidget>(QStringLiteral("无法重命名")));
        } else {
            QToolTipWidget *notice = nullptr;
            QTRY_VERIFY((notice = promptTitled<QToolTipWidget>(QStringLiteral("无法重命名"))));
            QVERIFY2(tipText2(notice).contains(noticeHolds), qPrintable(tipText2(notice)));
            notice->close();
            QCOMPARE(fileBytes(save.filePath(QStringLiteral("08_00_00.mp3"))), QByteArray("the take"));
            QCOMPARE(fileBytes(save.filePath(QStringLiteral("09_00_00.mp3"))), QByteArray("another take"));
        }
        QStringList listed;
        for (const RecordingEntry &entry : RecordingCatalogue::readEntries(catalogueFile()))
            listed << entry.fileName;
        QCOMPARE(listed, (QStringList{"09_00_00.mp3", named}));
    }

    void choicesSurviveARestart()
    {
        QTemporaryDir kept(root + QStringLiteral("/kept-XXXXXX"));
        QVERIFY(kept.isValid());
        const QString chosen = kept.filePath(QString::fromUtf8("我的 录音"));
        QVERIFY(QDir().mkpath(chosen));
        {
            Brevane w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.recorder()->saveFolder(), defaultSaveFolder());
            TestSupport::answerFolderDialog(chosen);
            QTest::mouseClick(child<QPushButton>(w, "btnChangeDir"), Qt::LeftButton);
            QCOMPARE(w.recorder()->saveFolder(), chosen + QLatin1Char('/'));
            // The selectors as a user changes them, with the keyboard.
            QComboBox *source = child<QComboBox>(w, "comboboxVoiceFrom");
            QTest::keyClick(source, Qt::Key_Down);
            QTest::keyClick(source, Qt::Key_Down);
            QCOMPARE(source->currentIndex(), 2);
            QComboBox *quality = child<QComboBox>(w, "comboBoxQuality");
            QTest::keyClick(quality, Qt::Key_Down);
            QCOMPARE(quality->currentIndex(), 1);
            QTest::mouseClick(child<QRadioButton>(w, "radioButtonYes"), Qt::LeftButton);
            QVERIFY(topLevel<FloatWidget>()->isVisible());
        }
        {
            Brevane w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.recorder()->saveFolder(), chosen + QLatin1Char('/'));
            QCOMPARE(child<QLabel>(w, "labelPath")->toolTip(), chosen + QLatin1Char('/'));
            QCOMPARE(child<QComboBox>(w, "comboboxVoiceFrom")->currentIndex(), 2);
            QCOMPARE(child<QComboBox>(w, "comboBoxQuality")->currentIndex(), 1);
            QVERIFY(child<QRadioButton>(w, "radioButtonYes")->isChecked());
            QTRY_VERIFY(topLevel<FloatWidget>()->isVisible());
            QVERIFY(!promptTitled<QToolTipWidget>(QStringLiteral("保存文件夹不存在")));

            // Taken back: the floating window from its own menu.
            emit topLevel<FloatWidget>()->signal_hideFloat();
            QTest::keyClick(child<QComboBox>(w, "comboBoxQuality"), Qt::Key_Down);
        }
        {
            Brevane w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(child<QComboBox>(w, "comboBoxQuality")->currentIndex(), 2);
            QVERIFY(child<QRadioButton>(w, "radioButtonNo")->isChecked());
            QTest::qWait(100);
            QVERIFY(topLevel<FloatWidget>()->isHidden());
            // A selector the program sets is not the user's choice.
            child<QComboBox>(w, "comboboxVoiceFrom")->setCurrentIndex(0);
        }
        Brevane w;
        QCOMPARE(child<QComboBox>(w, "comboboxVoiceFrom")->currentIndex(), 2);
    }

    void goneFolderFallsBackToTheDefault()
    {
        const QString gone = root + QStringLiteral("/gone folder");
        QVERIFY(QDir().mkpath(gone));
        {
            Brevane w;
            TestSupport::answerFolderDialog(gone);
            w.slot_changeSaveDir();
            QCOMPARE(w.recorder()->saveFolder(), gone + QLatin1Char('/'));
        }
        QVERIFY(QDir(gone).removeRecursively());
        {
            Brevane w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.recorder()->saveFolder(), defaultSaveFolder());
            QTRY_VERIFY(promptTitled<QToolTipWidget>(QStringLiteral("保存文件夹不存在")));
            const QString text = tipText2(promptTitled<QToolTipWidget>(QStringLiteral("保存文件夹不存在")));
            QVERIFY2(text.contains(gone) && text.contains(QDir::toNativeSeparators(defaultSaveFolder())),
                     qPrintable(text));
            QVERIFY(!QFileInfo::exists(gone));
        }
        // Said once: the next start takes the default without a word.
        Brevane w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(100);
        QCOMPARE(w.recorder()->saveFolder(), defaultSaveFolder());
        QVERIFY(!promptTitled<QToolTipWidget>(QStringLiteral("保存文件夹不存在")));
    }
};

QTEST_MAIN(TestBrevaneList)
#include "tst_brevanelist.moc"
