#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The built program, started from a copy of its folder so that its catalogue
// and log land beside the copy, under the test display.
class ProgramUnderTest
{
public:
    ProgramUnderTest();
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest &) = delete;
    ProgramUnderTest &operator=(const ProgramUnderTest &) = delete;

    // The environment the program is started with: the test's own, with the
    // program's language Chinese (LANGUAGE=zh_CN, whose texts the tests
    // read), which a test may change before start().
    QProcessEnvironment &environment() { return env; }
    // Copies the program folder to where the program will run; a test may
    // then put files beside it before start(). Done once.
    bool install();
    // Copies the program folder (unless install() did), starts the program
    // there and waits for its main window.
    bool start();
    bool isRunning() const { return process.state() == QProcess::Running; }
    qint64 pid() const { return process.processId(); }
    QString mainWindow() const { return mainWindowId; }
    QString folder() const { return dir.path(); }

    QString logText() const;
    // How often the text occurs in the log so far.
    int logCount(const QString &text) const;
    // The catalogue "Brevane.json" beside the program.
    QJsonArray catalogue() const;

    // The visible window of the program with this title, once it is shown; an
    // empty string when none appears within the time.
    QString waitForWindowNamed(const QString &title, int timeoutMs = 20000) const;

    // Waits for the program to end after its close button was clicked.
    bool waitForExit(int timeoutMs = 20000);

private:
    QTemporaryDir dir;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString mainWindowId;
    bool installed = false;
};
