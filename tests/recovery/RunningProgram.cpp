/*
 * Starts the program binary from a copied folder with an environment of its own, drives its
 * window, and reads back what it leaves behind. start() uses m_environment and m_launcher, fills
 * m_process, and finds m_window through xdotool. press() and sendCloseRequest() then act on that
 * window, so start() must come first and setHome() or environment() changes must come before it.
 * The log and catalogue are read from m_applicationDir as plain files. Capture processes are found
 * by scanning /proc.
 */
#include "RunningProgram.h"

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <sys/types.h>

// Xlib last: its macros (None, Bool, Status) clash with Qt's names.
#include <X11/Xlib.h>

namespace {
QByteArray readAll(const QString &path)
{
    // An unreadable file, such as one from a process that has just ended, yields an empty array,
    // which callers treat as nothing found.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent's process id from /proc/PID/stat (the name may hold blanks).
qint64 parentOf(const QString &pid)
{
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    // The name sits in parentheses and may itself hold blanks or ')', so the last ')' marks its
    // end. Example: "812 (my tool) S 400 …" gives fields "S", "400", so the result is 400.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    // close + 2 skips the ')' and the blank after it. A stat with no ')' gives -1 above, and a
    // zombie gives -1 below.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // After the name: state, then the parent.
    return fields.size() > 1 && fields.at(0) != "Z" ? fields.at(1).toLongLong() : -1;
}

QList<QByteArray> commandLineOf(const QString &pid)
{
    // Arguments are NUL-separated. An unreadable file still gives one empty word, which isFfmpeg
    // rejects.
    return readAll(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
}

QStringList processIds()
{
    QStringList ids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        // Only numeric entries are processes; names such as "self" or "sys" fail the conversion
        // and are skipped.
        bool number = false;
        entry.toLongLong(&number);
        if (number)
            ids << entry;
    }
    return ids;
}

bool isFfmpeg(const QList<QByteArray> &commandLine)
{
    // Compares only the file name of the first argument, so both a bare "ffmpeg" and a full path
    // ending in "ffmpeg.exe" match.
    return !commandLine.isEmpty() && QFileInfo(QString::fromLocal8Bit(commandLine.first()))
                                         .fileName()
                                         .startsWith(QLatin1String("ffmpeg"));
}
} // namespace

// The application folder defaults to the program folder until setApplicationDir changes it.
RunningProgram::RunningProgram(const QString &programDir, QObject *parent)
    : QObject(parent), m_programDir(programDir), m_applicationDir(programDir),
      m_environment(QProcessEnvironment::systemEnvironment())
{
    // The program in Chinese, whose texts these tests read: its language
    // goes before the test environment's locale.
    m_environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));
    // Taken from the inherited HOME until setHome replaces it.
    m_home = m_environment.value(QStringLiteral("HOME"));
    // The child's output goes straight to the test's own stdout and stderr, so nothing is ever
    // read from m_process.
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
}

RunningProgram::~RunningProgram()
{
    killHard();
}

bool RunningProgram::copyProgramFolder(const QString &dir, const QStringList &leaveOut)
{
    const QDir source(QStringLiteral(QUELLIN_PROGRAM_DIR));
    if (!QDir().mkpath(dir))
        return false;
    // cp -a on "source/." copies the folder's contents, hidden files included, into dir with modes
    // kept. The call fails if cp exits with anything other than 0.
    if (QProcess::execute(QStringLiteral("cp"), {"-a", source.path() + QStringLiteral("/."), dir}) != 0)
        return false;
    // The build's own program files must not leak into the copy.
    for (const char *name : {"log.txt", "merge.txt", "Brevane.json", "errOut.txt"})
        QFile::remove(dir + QLatin1Char('/') + QLatin1String(name));
    for (const QString &name : leaveOut) {
        // A left-out name that does not exist fails the copy, so a misspelt name shows up instead
        // of being ignored.
        if (!QFile::remove(dir + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

void RunningProgram::setHome(const QString &home)
{
    m_home = home;
    // These changes reach only m_environment, so they take effect at the next start() or
    // runAnotherCopy().
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    // Documents is created because saveFolder() lies below it.
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QDir().mkpath(home + QStringLiteral("/.config"));
}

QString RunningProgram::home() const
{
    return m_home;
}

QString RunningProgram::saveFolder() const
{
    // The trailing '/' is part of the result; callers use chopped(1) when they need the bare
    // folder path.
    return m_home + QStringLiteral("/Documents/ZeltoAudioRecord/");
}

void RunningProgram::setApplicationDir(const QString &dir)
{
    m_applicationDir = dir;
}

QString RunningProgram::applicationDir() const
{
    return m_applicationDir;
}

QProcessEnvironment &RunningProgram::environment()
{
    return m_environment;
}

void RunningProgram::setLauncher(const QStringList &launcher)
{
    m_launcher = launcher;
}

bool RunningProgram::start()
{
    // Cleared so that a window id from an earlier run can never be used for this one.
    m_window.clear();
    m_process.setProcessEnvironment(m_environment);
    const QString program = m_programDir + QStringLiteral("/Brevane");
    if (m_launcher.isEmpty())
        m_process.start(program, QStringList());
    else
        m_process.start(m_launcher.first(), m_launcher.mid(1) << program);
    if (!m_process.waitForStarted())
        return false;
    const bool shown = QTest::qWaitFor(
        [this] {
            // value(0) is empty while no window is visible yet.
            m_window = visibleWindows().value(0);
            // Polling also stops early if the program exits, so a crash at start-up does not cost
            // the full 20 s.
            return !m_window.isEmpty() || m_process.state() == QProcess::NotRunning;
        },
        20000);
    // Let the window settle before keys reach it.
    QTest::qWait(300);
    // The 300 ms settle also happens on failure; success needs a window id.
    return shown && !m_window.isEmpty();
}

int RunningProgram::runAnotherCopy(int waitMs, QString *errorOutput)
{
    // The launcher is not used here, only the shared environment.
    QProcess other;
    other.setProcessEnvironment(m_environment);
    other.start(m_programDir + QStringLiteral("/Brevane"), QStringList());
    const bool finished = other.waitForFinished(waitMs);
    if (errorOutput)
        *errorOutput = QString::fromLocal8Bit(other.readAllStandardError());
    if (!finished) {
        other.kill();
        other.waitForFinished();
        return -1;
    }
    // A crash gives -1, so it cannot pass for a clean exit code 0.
    return other.exitStatus() == QProcess::NormalExit ? other.exitCode() : -1;
}

qint64 RunningProgram::pid() const
{
    return m_process.processId();
}

QString RunningProgram::mainWindow() const
{
    return m_window;
}

QStringList RunningProgram::visibleWindows() const
{
    if (m_process.state() == QProcess::NotRunning)
        return {};
    // xdotool prints one window id per line. A program that is not running gets an empty list
    // without xdotool being run.
    return xdotool({"search", "--onlyvisible", "--pid", QString::number(pid())})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void RunningProgram::press(const QString &keys)
{
    // Activating and focusing with --sync waits until the window really has focus, so the keys do
    // not land in another window.
    xdotool({"windowactivate", "--sync", m_window});
    xdotool({"windowfocus", "--sync", m_window});
    // Each blank-separated name becomes its own key argument: "F7 F8" runs "xdotool key --delay 0
    // F7 F8".
    xdotool(QStringList{"key", "--delay", "0"} + keys.split(QLatin1Char(' ')));
}

bool RunningProgram::sendCloseRequest()
{
    // A separate connection to the display named by DISPLAY, opened and closed per request.
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // xdotool gives window ids in decimal, which toULong turns into the X window id.
    const Window target = m_window.toULong();
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // The result only says the event was queued. Whether the program closes is checked by
    // waitForExit.
    const bool sent = XSendEvent(display, target, False, NoEventMask, &event) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

bool RunningProgram::waitForExit(int waitMs)
{
    // An already ended program counts as exited at once; otherwise this waits up to waitMs.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(waitMs);
}

bool RunningProgram::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

int RunningProgram::exitCode() const
{
    // A killed or crashed program gives -1.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

void RunningProgram::killHard()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
    m_process.waitForFinished(10000);
}

QList<qint64> RunningProgram::captureProcesses() const
{
    QList<qint64> found;
    if (m_process.state() == QProcess::NotRunning)
        return found;
    for (const QString &id : processIds()) {
        // Only direct children count; a process that a child starts in turn has a different parent
        // and is not listed.
        if (parentOf(id) == pid() && isFfmpeg(commandLineOf(id)))
            found << id.toLongLong();
    }
    return found;
}

QList<qint64> RunningProgram::processesWriting(const QString &path)
{
    QList<qint64> found;
    // cleanPath drops the trailing '/', so "…/ZeltoAudioRecord/" matches words like
    // "…/ZeltoAudioRecord/.quellin-x/0.mp3" by prefix.
    const QByteArray wanted = QDir::cleanPath(path).toLocal8Bit();
    // Every process of the system is scanned, not just this program's, so this also sees the
    // capture of another running copy.
    for (const QString &id : processIds()) {
        const QList<QByteArray> commandLine = commandLineOf(id);
        const qint64 parent = parentOf(id);
        // A parent of -1 means a zombie or an unreadable stat; both are skipped.
        if (parent < 0 || !isFfmpeg(commandLine))
            continue;
        // The real ffmpeg that the capture tool runs is part of that capture.
        if (isFfmpeg(commandLineOf(QString::number(parent))))
            continue;
        for (const QByteArray &word : commandLine) {
            // The first matching word is enough; each process is listed once.
            if (word.startsWith(wanted)) {
                found << id.toLongLong();
                break;
            }
        }
    }
    return found;
}

QStringList RunningProgram::logLines() const
{
    return TestSupport::logLines(m_applicationDir);
}

bool RunningProgram::waitForLog(const QString &text, int count, int waitMs) const
{
    // Re-reads the log on every poll. Example: waitForLog("pause record: ", 2) holds once two
    // lines contain that text.
    return QTest::qWaitFor([&] { return logLines().filter(text).size() >= count; }, waitMs);
}

QStringList RunningProgram::segmentTextsOfLastRecording() const
{
    const QString text = TestSupport::logText(m_applicationDir);
    // Only the text from the last start on counts, so earlier recordings never mix in.
    const int begin = text.lastIndexOf(QLatin1String("start record: "));
    if (begin < 0)
        return {};
    // Each segment starts with its command line; ffmpeg's output follows.
    static const QRegularExpression segmentStart(QStringLiteral("(start|resume) record: "));
    static const QRegularExpression segmentEnd(QStringLiteral("(pause|stop) record: "));
    QStringList texts;
    // Example: "start record: A pause record: B resume record: C stop record: D" gives "A pause
    // record: B " and "C stop record: D". SkipEmptyParts drops the empty piece before the first
    // marker.
    const QStringList segments = text.mid(begin).split(segmentStart, Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        // What follows the segment's end is the join's output, not the capture's.
        const int end = segment.indexOf(segmentEnd);
        // Example cut: "A pause record: B " becomes "A ".
        texts << (end < 0 ? segment : segment.left(end));
    }
    return texts;
}

QList<double> RunningProgram::segmentSecondsOfLastRecording() const
{
    static const QRegularExpression progress(QStringLiteral("time=(\\d+):(\\d\\d):(\\d\\d\\.\\d+)"));
    QList<double> seconds;
    for (const QString &segment : segmentTextsOfLastRecording()) {
        double last = 0;
        auto it = progress.globalMatch(segment);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // Hours, minutes, then seconds with fractions: "time=00:01:02.50" gives 0*3600 + 1*60
            // + 2.5 = 62.5.
            last = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toDouble();
        }
        // A segment with no progress line adds 0, so the list always has one entry per segment.
        seconds << last;
    }
    return seconds;
}

QList<double> RunningProgram::encodedSecondsOfLastRecording(int kbps) const
{
    // One encoder writes the whole recording, pauses or not; its summary,
    // logged before "stop record: ", is the last "audio:NNkB" of the
    // recording (a capture ended by a signal may print one of its own, in
    // PCM, before it).
    static const QRegularExpression encoded(QStringLiteral("audio:(\\d+)kB"));
    const QString text = TestSupport::logText(m_applicationDir);
    const int begin = text.lastIndexOf(QLatin1String("start record: "));
    if (begin < 0)
        return {};
    // Without a stop line yet, the slice runs to the end of the log.
    const int stop = text.indexOf(QLatin1String("stop record: "), begin);
    const QString recording = text.mid(begin, stop < 0 ? -1 : stop - begin);
    double seconds = 0;
    for (auto it = encoded.globalMatch(recording); it.hasNext();)
        seconds = it.next().captured(1).toDouble() * 1024 * 8 / (kbps * 1000.0);
    return {seconds};
}

bool RunningProgram::waitForCapturedSeconds(double seconds, int waitMs) const
{
    return QTest::qWaitFor(
        [&] {
            const QList<double> segments = segmentSecondsOfLastRecording();
            // Only the newest segment counts, and an empty log never satisfies the wait.
            return !segments.isEmpty() && segments.last() >= seconds;
        },
        waitMs);
}

QString RunningProgram::catalogueText() const
{
    // An absent catalogue gives an empty string.
    return QString::fromUtf8(readAll(m_applicationDir + QStringLiteral("/Brevane.json")));
}

QString RunningProgram::screenshot(const QString &name) const
{
    const QString path = TestSupport::shotsDir(QStringLiteral("recovery")) + QLatin1Char('/') + name;
    // The path is returned only when ImageMagick's import exits with 0, otherwise an empty string.
    return QProcess::execute(QStringLiteral("import"), {"-window", "root", path}) == 0 ? path : QString();
}

QString RunningProgram::xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // Each call is its own xdotool process, waited for up to 20 s; a failure or timeout yields
    // whatever stdout was written, often nothing.
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
