/*
 * Drives the test display through the command-line programs xdotool, xprop, import and convert,
 * each run in its own QProcess and waited for before returning. Windows travel as the id text
 * xdotool prints, so what waitForWindow, focused or windowProperty returns can be passed straight
 * to geometry, name or press. Failures come back as an empty string or an empty QRect, not as
 * errors.
 */
#include "XDisplay.h"

#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Returns the exit code, or -1 when the program cannot start, does not finish within 20 s, or
// crashes. Callers therefore treat any non-zero value as failure.
int execute(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
} // namespace

QString XDisplay::xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // The result of the wait is not checked: after a timeout the output that arrived so far is
    // returned, and an empty string when nothing did.
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList XDisplay::visibleWindowsOf(qint64 pid)
{
    return xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString XDisplay::waitForWindow(const QStringList &search, int ms)
{
    QString window;
    const bool found = QTest::qWaitFor(
        [&] {
            // Only the first line is kept, so when several windows match, the one xdotool lists
            // first is taken. The search is rerun on each poll until it finds a window or ms runs
            // out.
            window =
                xdotool(QStringList{"search", "--onlyvisible"} + search).section(QLatin1Char('\n'), 0, 0);
            return !window.isEmpty();
        },
        ms);
    return found ? window : QString();
}

QRect XDisplay::geometry(const QString &window)
{
    QRect rect;
    const QStringList lines = xdotool({"getwindowgeometry", "--shell", window}).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // getwindowgeometry --shell prints KEY=value lines. Each value is parsed first and then
        // applied by its key; a line without a number gives 0, and unknown keys are ignored.
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (line.startsWith(QLatin1String("X=")))
            rect.moveLeft(value);
        else if (line.startsWith(QLatin1String("Y=")))
            rect.moveTop(value);
        else if (line.startsWith(QLatin1String("WIDTH=")))
            rect.setWidth(value);
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            rect.setHeight(value);
    }
    return rect;
}

QString XDisplay::name(const QString &window)
{
    return xdotool({"getwindowname", window});
}

QString XDisplay::focused()
{
    return xdotool({"getwindowfocus"});
}

QString XDisplay::property(const QString &window, const QString &name)
{
    QProcess xprop;
    // xprop addresses the root with the bare "-root" flag and any other window with "-id" followed
    // by the id.
    const QStringList where =
        window == QLatin1String("-root") ? QStringList{window} : QStringList{"-id", window};
    xprop.start(QStringLiteral("xprop"), where + QStringList{name});
    // A timeout, a crash or a non-zero exit all give an empty string, which windowProperty and
    // callers read as unset.
    if (!xprop.waitForFinished(10000) || xprop.exitStatus() != QProcess::NormalExit || xprop.exitCode() != 0)
        return QString();
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

QString XDisplay::windowProperty(const QString &window, const QString &name)
{
    // "WM_TRANSIENT_FOR(WINDOW): window id # 0x1a00004"
    const QString text = property(window, name);
    const int hash = text.indexOf(QLatin1String("# 0x"));
    if (hash < 0)
        return QString();
    bool ok = false;
    // The hex id runs up to the first comma, if there is one, and is returned in decimal, the form
    // xdotool prints. For "# 0x1a00004" the result is "27262980".
    const qulonglong id = text.mid(hash + 4).section(QLatin1Char(','), 0, 0).trimmed().toULongLong(&ok, 16);
    return ok ? QString::number(id) : QString();
}

void XDisplay::press(const QString &window, const QString &key)
{
    // --sync waits until the focus has really moved, so the key that follows reaches this window
    // rather than the one focused before.
    xdotool({"windowfocus", "--sync", window});
    xdotool({"key", key});
}

void XDisplay::key(const QString &key)
{
    xdotool({"key", key});
}

void XDisplay::type(const QString &text)
{
    xdotool({"type", "--delay", "40", text});
}

void XDisplay::click(const QPoint &screenPos)
{
    // --sync waits for the pointer to arrive before the click is sent, so the click lands at
    // screenPos.
    xdotool({"mousemove", "--sync", QString::number(screenPos.x()), QString::number(screenPos.y())});
    xdotool({"click", "1"});
}

QString XDisplay::screenshot(const QRect &area, const QString &group, const QString &name)
{
    // The whole root window is captured into a scratch folder that is removed when this function
    // returns; only the cropped copy is kept.
    QTemporaryDir scratch;
    const QString whole = scratch.filePath(QStringLiteral("root.png"));
    if (execute(QStringLiteral("import"), {"-window", "root", whole}) != 0)
        return QString();
    // This is ImageMagick geometry, WxH+X+Y: a 200 by 100 area at (10, 20) gives "200x100+10+20".
    // +repage drops the page offset the crop would otherwise leave in the PNG.
    const QString crop =
        QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
    const QString path = TestSupport::shotsDir(group) + QLatin1Char('/') + name + QStringLiteral(".png");
    if (execute(QStringLiteral("convert"), {whole, "-crop", crop, "+repage", path}) != 0)
        return QString();
    return path;
}
