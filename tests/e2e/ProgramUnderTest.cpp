/*
 * Runs the built program as a separate process from a private copy of its folder. install() copies
 * the folder into a temporary directory once. start() launches "Brevane" there with the prepared
 * environment and waits on the X display for its main window. The log and the catalogue are then
 * read back from that copy, and windows are found by the program's process id. The destructor
 * kills a program that is still running.
 */
#include "ProgramUnderTest.h"

#include "AppInfo.h"
#include "XDisplay.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>

ProgramUnderTest::~ProgramUnderTest()
{
    // Runs before the members are destroyed, so the program is ended before the temporary folder
    // is removed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

ProgramUnderTest::ProgramUnderTest()
{
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));
}

bool ProgramUnderTest::install()
{
    if (installed)
        return true;
    if (!dir.isValid())
        return false;
    QProcess copy;
    // Copying "dir/." puts the folder's contents, hidden files included, directly into the copy,
    // not into a subfolder.
    copy.start(QStringLiteral("cp"), {"-r", QStringLiteral(QUELLIN_PROGRAM_DIR "/."), dir.path()});
    // A timeout or a non-zero exit leaves installed false, so a later call tries again.
    installed = copy.waitForFinished(30000) && copy.exitCode() == 0;
    return installed;
}

bool ProgramUnderTest::start()
{
    if (!install())
        return false;
    env.remove(QStringLiteral("QT_FONT_DPI"));
    process.setProcessEnvironment(env);
    // The error file goes to the working folder.
    process.setWorkingDirectory(dir.path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(dir.filePath(QStringLiteral("Brevane")), QStringList());
    if (!process.waitForStarted())
        return false;
    // Waits up to 20 seconds for any visible window belonging to this process id.
    if (!QTest::qWaitFor([this] { return !XDisplay::visibleWindowsOf(pid()).isEmpty(); }, 20000))
        return false;
    // At start the main window is the first one shown; notices the start
    // raises may follow it at once.
    const QStringList windows = XDisplay::visibleWindowsOf(pid());
    // A single window is taken as the main one. Otherwise the window with the program's title is
    // looked for within one second.
    if (windows.size() == 1) {
        mainWindowId = windows.first();
        return true;
    }
    mainWindowId = waitForWindowNamed(QString::fromUtf8(kAppTitle), 1000);
    return !mainWindowId.isEmpty();
}

QString ProgramUnderTest::logText() const
{
    QFile file(dir.filePath(QStringLiteral("log.txt")));
    // A missing log yields an empty string, so logCount then returns 0.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

int ProgramUnderTest::logCount(const QString &text) const
{
    return logText().count(text);
}

QJsonArray ProgramUnderTest::catalogue() const
{
    QFile file(dir.filePath(QStringLiteral("Brevane.json")));
    if (!file.open(QIODevice::ReadOnly))
        return QJsonArray();
    // Unreadable or non-array JSON gives an empty array.
    return QJsonDocument::fromJson(file.readAll()).array();
}

QString ProgramUnderTest::waitForWindowNamed(const QString &title, int timeoutMs) const
{
    QString found;
    const bool shown = QTest::qWaitFor(
        [&] {
            const QStringList windows = XDisplay::visibleWindowsOf(pid());
            for (const QString &window : windows) {
                if (XDisplay::name(window) == title) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return shown ? found : QString();
}

bool ProgramUnderTest::waitForExit(int timeoutMs)
{
    // True only for an exit within the time, a normal exit and exit code 0.
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
