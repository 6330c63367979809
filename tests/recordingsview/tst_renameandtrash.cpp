// Rename and delete of a listed recording on real files: names that must be
// refused, the user's own trash, the trash folder of another mounted file
// system (tmpfs), and a mounted file system where no trash can take the file.
#include "FileModesHonoured.h"
#include "Platform.h"
#include "RecordingCatalogue.h"
#include "RecordingFileActions.h"
#include "TestSupport.h"

#include "../recovery/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

using TestSupport::fileBytes;
using TestSupport::snapshot;
using TestSupport::writeBytes;

using Rename = RecordingFileActions::RenameResult;
using Delete = RecordingFileActions::DeleteResult;

QString homeTrash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

} // namespace

class TestRenameAndTrash : public QObject
{
    Q_OBJECT

private:
    QScopedPointer<QTemporaryDir> m_root;
    QString m_save;
    QString m_other;
    QString m_appDir;

    QString catalogueFile() const { return m_appDir + QStringLiteral("/Brevane.json"); }

    QStringList entryNames(const QString &folderFilter = QString()) const
    {
        QStringList names;
        for (const RecordingEntry &entry : RecordingCatalogue::readEntries(catalogueFile())) {
            if (folderFilter.isEmpty() || RecordingEntry::samePath(entry.folder, folderFilter))
                names << entry.fileName;
        }
        return names;
    }

private slots:
    void init()
    {
        m_root.reset(new QTemporaryDir(TestSupport::testRoot() + QStringLiteral("/names-XXXXXX")));
        QVERIFY(m_root->isValid());
        m_appDir = m_root->path() + QStringLiteral("/program");
        m_save = m_root->path() + QStringLiteral("/录音 save/");
        m_other = m_root->path() + QStringLiteral("/other/");
        for (const QString &dir : {m_appDir, m_save, m_other})
            QVERIFY(QDir().mkpath(dir));
        Platform::setApplicationDirForTesting(m_appDir);
        QDir(homeTrash()).removeRecursively();
    }

    void renameNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("reasonHolds");
        QTest::newRow("a plain name gets .mp3") << "访谈 一" << int(Rename::Renamed) << "访谈 一.mp3"
                                                << "";
        QTest::newRow(".mp3 typed is kept once") << "interview.mp3" << int(Rename::Renamed) << "interview.mp3"
                                                 << "";
        QTest::newRow("blanks around and .MP3")
            << "  take two .MP3 " << int(Rename::Renamed) << "take two.mp3"
            << "";
        QTest::newRow("dots inside") << "a.b.c" << int(Rename::Renamed) << "a.b.c.mp3"
                                     << "";
        QTest::newRow("the same name") << "10_00_00" << int(Rename::Unchanged) << "10_00_00.mp3"
                                       << "";
        QTest::newRow("empty") << "" << int(Rename::Refused) << "10_00_00.mp3"
                               << "不能为空";
        QTest::newRow("blanks only") << "   " << int(Rename::Refused) << "10_00_00.mp3"
                                     << "不能为空";
        QTest::newRow("only the suffix") << ".mp3" << int(Rename::Refused) << "10_00_00.mp3"
                                         << "不能为空";
        QTest::newRow("a slash") << "../escaped" << int(Rename::Refused) << "10_00_00.mp3"
                                 << "/";
        QTest::newRow("a backslash") << "a\\b" << int(Rename::Refused) << "10_00_00.mp3"
                                     << "\\";
        QTest::newRow("a line break") << "two\nlines" << int(Rename::Refused) << "10_00_00.mp3"
                                      << "换行";
        QTest::newRow("another recording's name") << "11_00_00" << int(Rename::Refused) << "10_00_00.mp3"
                                                  << "已有名为“11_00_00.mp3”";
        QTest::newRow("a folder's name") << "folder" << int(Rename::Refused) << "10_00_00.mp3"
                                         << "已有名为";
    }

    void renameNames()
    {
        QFETCH(QString, typed);
        QFETCH(int, outcome);
        QFETCH(QString, named);
        QFETCH(QString, reasonHolds);
        writeBytes(m_save + QStringLiteral("10_00_00.mp3"), "the take");
        writeBytes(m_save + QStringLiteral("11_00_00.mp3"), "another take");
        QVERIFY(QDir().mkpath(m_save + QStringLiteral("folder.mp3")));
        // A recording of the same name in another folder is another one.
        writeBytes(m_other + QStringLiteral("10_00_00.mp3"), "elsewhere");
        RecordingCatalogue catalogue(catalogueFile());
        catalogue.load();
        catalogue.append(m_save + QStringLiteral("10_00_00.mp3"), QStringLiteral("00:00:01"));
        catalogue.append(m_save + QStringLiteral("11_00_00.mp3"), QStringLiteral("00:00:01"));
        catalogue.append(m_other + QStringLiteral("10_00_00.mp3"), QStringLiteral("00:00:01"));
        const QMap<QString, QByteArray> before = snapshot(m_root->path());
        QSignalSpy changed(&catalogue, &RecordingCatalogue::entriesChanged);

        const Rename result =
            RecordingFileActions::renameRecording(catalogue, m_other, QStringLiteral("10_00_00.mp3"),
                                                  QDir::toNativeSeparators(m_save.chopped(1)), typed);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.fileName, named);
        QVERIFY2(result.reason.contains(reasonHolds), qPrintable(result.reason));
        QCOMPARE(fileBytes(m_other + QStringLiteral("10_00_00.mp3")), QByteArray("elsewhere"));
        QCOMPARE(fileBytes(m_save + QStringLiteral("11_00_00.mp3")), QByteArray("another take"));
        if (outcome != int(Rename::Renamed)) {
            QCOMPARE(snapshot(m_root->path()), before);
            QCOMPARE(changed.count(), 0);
            return;
        }
        // The file and its entry, together; nothing else.
        QVERIFY(!QFile::exists(m_save + QStringLiteral("10_00_00.mp3")));
        QCOMPARE(fileBytes(m_save + named), QByteArray("the take"));
        QCOMPARE(result.entriesRenamed, 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(entryNames(QDir::toNativeSeparators(m_save)), (QStringList{named, "11_00_00.mp3"}));
        QCOMPARE(entryNames(QDir::toNativeSeparators(m_other)), QStringList{"10_00_00.mp3"});
        QCOMPARE(RecordingCatalogue::readEntries(catalogueFile()), catalogue.entries());
    }

    void renameOfWhatIsNoRecording_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("gone") << "12_00_00.mp3"
                              << "none";
        QTest::newRow("a link") << "link.mp3"
                                << "link";
        QTest::newRow("another suffix") << "notes.txt"
                                        << "file";
    }

    void renameOfWhatIsNoRecording()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        writeBytes(m_other + QStringLiteral("target.mp3"), "not ours");
        if (kind == "link")
            QVERIFY(QFile::link(m_other + QStringLiteral("target.mp3"), m_save + name));
        else if (kind == "file")
            writeBytes(m_save + name, "text");
        RecordingCatalogue catalogue(catalogueFile());
        catalogue.load();
        catalogue.append(m_save + name, QStringLiteral("00:00:01"));
        const QMap<QString, QByteArray> before = snapshot(m_root->path());
        const Rename result = RecordingFileActions::renameRecording(catalogue, m_save, name, QString(),
                                                                    QStringLiteral("renamed"));
        QCOMPARE(result.outcome, Rename::Refused);
        QVERIFY(!result.reason.isEmpty());
        QCOMPARE(snapshot(m_root->path()), before);
        QCOMPARE(entryNames(), QStringList{name});
    }

    void deleteMovesToATrash_data()
    {
        QTest::addColumn<bool>("mounted");
        QTest::newRow("the home's file system: the user's trash") << false;
        QTest::newRow("a mounted tmpfs: its own trash folder") << true;
    }

    void deleteMovesToATrash()
    {
        QFETCH(bool, mounted);
        QScopedPointer<TmpfsMount> mount;
        QString folder = m_save;
        QString trash = homeTrash();
        if (mounted) {
            const QString top = m_root->path() + QStringLiteral("/mnt");
            mount.reset(new TmpfsMount(top, QStringLiteral("1m")));
            QVERIFY2(mount->mounted(), qPrintable(mount->error()));
            folder = top + QStringLiteral("/录音/");
            QVERIFY(QDir().mkpath(folder));
            trash = top + QStringLiteral("/.Trash-") + QString::number(::getuid());
        }
        writeBytes(folder + QStringLiteral("10_00_00.mp3"), "the take");
        RecordingCatalogue catalogue(catalogueFile());
        catalogue.load();
        catalogue.append(folder + QStringLiteral("10_00_00.mp3"), QStringLiteral("00:00:01"));

        QVERIFY(RecordingFileActions::canTrash(folder + QStringLiteral("10_00_00.mp3")));
        const Delete result = RecordingFileActions::deleteRecording(
            catalogue, m_save, QStringLiteral("10_00_00.mp3"), QDir::toNativeSeparators(folder));
        QCOMPARE(result.outcome, Delete::Deleted);
        QVERIFY(result.trashed);
        QCOMPARE(result.entriesRemoved, 1);
        QVERIFY(entryNames().isEmpty());
        QVERIFY(!QFile::exists(folder + QStringLiteral("10_00_00.mp3")));
        // In the trash, with what the desktop needs to put it back.
        QCOMPARE(fileBytes(trash + QStringLiteral("/files/10_00_00.mp3")), QByteArray("the take"));
        const QByteArray info = fileBytes(trash + QStringLiteral("/info/10_00_00.mp3.trashinfo"));
        QVERIFY2(info.startsWith("[Trash Info]") && info.contains("Path="), info.constData());
        if (mounted)
            QVERIFY(!QFile::exists(homeTrash() + QStringLiteral("/files/10_00_00.mp3")));
    }

    void deleteWhereNoTrashTakesIt_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("its top may not be written") << "read-only top";
        QTest::newRow("its trash folder is a link elsewhere") << "linked trash";
    }

    void deleteWhereNoTrashTakesIt()
    {
        QFETCH(QString, fault);
        const QString top = m_root->path() + QStringLiteral("/mnt");
        const TmpfsMount mount(top, QStringLiteral("1m"));
        QVERIFY2(mount.mounted(), qPrintable(mount.error()));
        const QString folder = top + QStringLiteral("/录音/");
        QVERIFY(QDir().mkpath(folder));
        const QString elsewhere = m_root->path() + QStringLiteral("/elsewhere");
        if (fault == "linked trash") {
            QVERIFY(QDir().mkpath(elsewhere + QStringLiteral("/files")));
            QVERIFY(QFile::link(elsewhere, top + QStringLiteral("/.Trash-") + QString::number(::getuid())));
        } else {
            QVERIFY(QFile::setPermissions(top, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
        }
        auto writable = qScopeGuard(
            [&] { QFile::setPermissions(top, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        writeBytes(folder + QStringLiteral("10_00_00.mp3"), "the take");
        RecordingCatalogue catalogue(catalogueFile());
        catalogue.load();
        catalogue.append(folder + QStringLiteral("10_00_00.mp3"), QStringLiteral("00:00:01"));
        // As an ordinary user: root would write into the top all the same.
        const FileModesHonoured asAUser;
        QVERIFY(asAUser.isOk());
        const QString path = folder + QStringLiteral("10_00_00.mp3");

        QVERIFY(!RecordingFileActions::canTrash(path));
        // Not agreed to: the file stays, and so does its entry.
        const Delete kept = RecordingFileActions::deleteRecording(
            catalogue, m_save, QStringLiteral("10_00_00.mp3"), QDir::toNativeSeparators(folder));
        QCOMPARE(kept.outcome, Delete::NotRemovable);
        QVERIFY2(kept.reason.contains(QStringLiteral("没有回收站")), qPrintable(kept.reason));
        QCOMPARE(fileBytes(path), QByteArray("the take"));
        QCOMPARE(entryNames(), QStringList{"10_00_00.mp3"});

        // Agreed to, as the prompt said: removed for good, put nowhere.
        const Delete gone = RecordingFileActions::deleteRecording(
            catalogue, m_save, QStringLiteral("10_00_00.mp3"), QDir::toNativeSeparators(folder), true);
        QCOMPARE(gone.outcome, Delete::Deleted);
        QVERIFY(!gone.trashed);
        QVERIFY(!QFile::exists(path));
        QVERIFY(entryNames().isEmpty());
        QVERIFY(!QFile::exists(homeTrash() + QStringLiteral("/files/10_00_00.mp3")));
        QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/files/10_00_00.mp3")));
    }
};

QTEST_GUILESS_MAIN(TestRenameAndTrash)
#include "tst_renameandtrash.moc"
