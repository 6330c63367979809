// "开机时启动" in the help menu: the XDG autostart entry it writes and
// removes in the fixture's own $XDG_CONFIG_HOME, the option kept across a
// restart of the main window, and a folder the entry cannot be written to.
#include "AppSettings.h"
#include "Brevane.h"
#include "BrevaneProbe.h"
#include "FileModesHonoured.h"
#include "QToolTipWidget.h"
#include "TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

QAction *optionOf(const Brevane &w)
{
    return w.findChild<QAction *>(QStringLiteral("actionAutostart"));
}

QString autostartDir()
{
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/autostart");
}

QString entryPath()
{
    return autostartDir() + QStringLiteral("/org.quellin.Quellin.desktop");
}

// The key=value lines of the entry's group.
QMap<QString, QString> entryValues()
{
    QFile file(entryPath());
    QMap<QString, QString> values;
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1));
    }
    return values;
}

bool rememberedOn()
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quellin"),
                          QStringLiteral("Quellin"));
    return store.value(QStringLiteral("session/autostart"), false).toBool();
}

} // namespace

class TestAutostart : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        TestSupport::forgetRememberedChoices();
        QDir(autostartDir()).removeRecursively();
    }

    void offByDefaultThenWrittenRemovedAndKept()
    {
        {
            Brevane w;
            QAction *option = optionOf(w);
            QVERIFY(option && option->isCheckable());
            QVERIFY(!option->isChecked());
            QVERIFY(!QFileInfo::exists(entryPath()));

            option->trigger();
            QVERIFY(option->isChecked());
            QVERIFY(rememberedOn());
            const QMap<QString, QString> values = entryValues();
            QCOMPARE(values.value(QStringLiteral("Type")), QStringLiteral("Application"));
            // This program, started as it is now.
            QCOMPARE(values.value(QStringLiteral("Exec")), QCoreApplication::applicationFilePath());
            QProcess validate;
            validate.start(QStringLiteral("desktop-file-validate"), {entryPath()});
            QVERIFY(validate.waitForFinished(20000));
            QVERIFY2(validate.exitCode() == 0, validate.readAllStandardOutput().constData());
        }

        // The next start keeps the option and writes the entry again, which
        // the user's desktop may have lost meanwhile.
        QVERIFY(QFile::remove(entryPath()));
        {
            Brevane w;
            QVERIFY(optionOf(w)->isChecked());
            QVERIFY(QFileInfo::exists(entryPath()));
            optionOf(w)->trigger();
            QVERIFY(!optionOf(w)->isChecked());
            QVERIFY(!QFileInfo::exists(entryPath()));
            QVERIFY(!rememberedOn());
        }
        Brevane w;
        QVERIFY(!optionOf(w)->isChecked());
        QVERIFY(!QFileInfo::exists(entryPath()));
    }

    // The autostart folder cannot be written: the user is told, and the
    // option shows what is true, off, and is not kept as on.
    void unwritableFolderIsTold()
    {
        QVERIFY(QDir().mkpath(autostartDir()));
        QVERIFY(QFile::setPermissions(autostartDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        Brevane w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        {
            FileModesHonoured honoured;
            QVERIFY(honoured.isOk());
            optionOf(w)->trigger();
        }
        QVERIFY(QFile::setPermissions(autostartDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
        QVERIFY(!optionOf(w)->isChecked());
        QVERIFY(!rememberedOn());
        QVERIFY(!QFileInfo::exists(entryPath()));
        QToolTipWidget *notice = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (notice = promptTitled<QToolTipWidget>(QStringLiteral("开机时启动"))); }, 5000));
        const QString text = notice->findChild<QLabel *>(QStringLiteral("labelTipText2"))->text();
        QVERIFY2(text.contains(entryPath()), qPrintable(text));
        notice->close();
    }
};

QTEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
