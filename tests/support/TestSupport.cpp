/*
 * Implements the helpers the header declares: file reads and writes, a tree snapshot, the engine
 * log, screenshots, the test root and clearing per-user state. writeBytes and the folder-dialog
 * answer report failures through QtTest macros, so a failure is recorded against the running test
 * instead of being returned. answerFolderDialog must be called before the action that opens the
 * dialog, because the dialog's modal loop blocks that action while the timer polls for it.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace TestSupport {

void answerFolderDialog(const QString &folder)
{
    // The timer has no parent and polls every 20 ms until a modal QFileDialog is active, then
    // stops and deletes itself, so it answers one dialog only.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, folder] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        if (folder.isEmpty()) {
            dialog->reject();
        } else {
            // The dialog takes a typed absolute path as it is.
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // QVERIFY here returns from the lambda, not from the test function: the failure is
            // recorded, but the test goes on.
            QVERIFY(edit);
            edit->setText(folder);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    timer->start();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> result;
    // Hidden and System entries are included so dot-files and special files also show up in a
    // before-and-after comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        result.insert(QDir(root).relativeFilePath(path),
                      it.fileInfo().isDir() ? QByteArray("<dir>") : fileBytes(path));
    }
    return result;
}

QString logText(const QString &dir)
{
    QFile file(dir + QStringLiteral("/log.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QStringList logLines(const QString &dir)
{
    QStringList lines = logText(dir).split(QLatin1Char('\n'));
    // A log ending in a newline splits into a trailing empty string; dropping it turns "a\nb\n"
    // into ["a", "b"], and an empty log into an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString shotsDir(const QString &group)
{
    const QString dir = QStringLiteral(QUELLIN_BUILD_DIR "/tests/shots/") + group;
    QDir().mkpath(dir);
    return dir;
}

QString saveScreenshot(QWidget *window, const QString &dir, const QString &name)
{
    QScreen *screen = window->screen();
    if (!screen)
        return QString();
    // frameGeometry is in screen coordinates and includes the window frame; grabbing window 0, the
    // whole screen, at that rectangle also takes in what lies beneath translucent parts.
    const QRect area = window->frameGeometry();
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    return shot.save(path) ? path : QString();
}

QString testRoot()
{
    const QString root = qEnvironmentVariable("QUELLIN_TEST_ROOT");
    return root.isEmpty() ? QDir::tempPath() : root;
}

void forgetRememberedChoices()
{
    // The store the program's settings use, by its organisation and name.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quellin"),
                    QStringLiteral("Quellin"));
    store.clear();
    // sync writes the cleared store at once, so a program started right afterwards finds no old
    // values.
    store.sync();
    // The scheduled tasks, kept in the user's data folder: of a main window
    // made in this process, and of the built program started from it.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The file is removed under both names because its folder follows the application name of the
    // process that wrote it; a missing file is not an error.
    for (const QString &program : {QCoreApplication::applicationName(), QStringLiteral("Brevane")})
        QFile::remove(data + QLatin1Char('/') + program + QStringLiteral("/scheduled tasks.json"));
}

} // namespace TestSupport
