// The real program under the test display, driven by real key presses and
// mouse clicks through xdotool.
#include "TestSupport.h"
#include "XDisplay.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QtTest>

namespace {
// Returns the X window id of the process's window, or an empty string, which startProgram treats
// as a failed start.
QString windowOf(qint64 pid)
{
    return XDisplay::waitForWindow({"--pid", QString::number(pid)});
}

} // namespace

class TestBrevaneKeys : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir programDir;
    QProcess program;
    QString window;

    // Reads the log written beside the copied program; if there is no log, the list is empty. Each
    // line yields one entry per recognised kind, in log order, so the tests can compare counts and
    // sequences.
    QStringList stateLines() const
    {
        QFile file(programDir.filePath(QStringLiteral("log.txt")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : all) {
            // Starts and resumes are followed by the command, pauses and stops by their outcome.
            for (const char *kind : {"start record: ", "resume record: "})
                if (line.contains(QLatin1String(kind)))
                    lines << QString::fromLatin1(kind);
            for (const char *kind : {"pause record: ", "stop record: "})
                if (line.contains(QLatin1String(kind)))
                    lines << QString::fromLatin1(kind) + line.section(QLatin1String(kind), 1);
        }
        return lines;
    }

    bool startProgram(const QByteArray &fontDpi)
    {
        // The program folder is copied, so that its log lands beside this copy.
        QDir source(QStringLiteral(QUELLIN_PROGRAM_DIR));
        if (!programDir.isValid())
            return false;
        // Clearing the folder keeps an earlier run's log from counting; removeRecursively deletes
        // the folder itself, so it has to be made again.
        QDir(programDir.path()).removeRecursively();
        QDir().mkpath(programDir.path());
        QProcess copy;
        // Copying "/." takes the folder's contents, hidden files included, rather than the folder.
        copy.start(QStringLiteral("cp"), {"-r", source.path() + QStringLiteral("/."), programDir.path()});
        copy.waitForFinished();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An empty value removes QT_FONT_DPI altogether, so the program starts at its default
        // scale.
        if (fontDpi.isEmpty())
            env.remove(QStringLiteral("QT_FONT_DPI"));
        else
            env.insert(QStringLiteral("QT_FONT_DPI"), QString::fromLatin1(fontDpi));
        program.setProcessEnvironment(env);
        // The program's error output goes straight to the test's output.
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(programDir.filePath(QStringLiteral("Brevane")), QStringList());
        if (!program.waitForStarted())
            return false;
        // focusAndPress and closeByButton both act on this window id.
        window = windowOf(program.processId());
        return !window.isEmpty();
    }

    void focusAndPress(const QString &target, const QString &key)
    {
        // --sync waits until the focus has actually moved, so the key goes to the intended window.
        XDisplay::xdotool({"windowfocus", "--sync", target});
        XDisplay::xdotool({"key", key});
    }

    void closeByButton()
    {
        // btnClose is the right-most control of the title bar, inside the 8-pixel shadow margin.
        const QRect geometry = XDisplay::geometry(window);
        // The click lands 8 + 12 pixels in from the right edge and 8 + 20 pixels down from the
        // top, so it depends on where the title bar places the button.
        XDisplay::xdotool({"mousemove", QString::number(geometry.right() - 8 - 12),
                           QString::number(geometry.top() + 8 + 20)});
        XDisplay::xdotool({"click", "1"});
        // Closing must end the process normally, with exit code 0, within 20 seconds.
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

private slots:
    void keysDriveTheRecording()
    {
        QVERIFY(startProgram(QByteArray()));
        QTest::qWait(500);

        // Nothing is recording: F9 does nothing.
        focusAndPress(window, QStringLiteral("F9"));
        // A count of exactly one after F7 shows that the earlier F9 logged nothing.
        focusAndPress(window, QStringLiteral("F7"));
        QTRY_COMPARE_WITH_TIMEOUT(stateLines().size(), 1, 20000);
        QVERIFY(stateLines().first().startsWith(QLatin1String("start record: ")));
        QTest::qWait(1500);
        focusAndPress(window, QStringLiteral("F8"));
        QTRY_COMPARE_WITH_TIMEOUT(stateLines().size(), 2, 20000);
        // The third entry is a resume, so this F7 resumes the paused recording rather than
        // starting a new one.
        focusAndPress(window, QStringLiteral("F7"));
        QTRY_COMPARE_WITH_TIMEOUT(stateLines().size(), 3, 20000);

        // Keys pressed while another application's window is active do not reach the program.
        QProcess other;
        other.start(QStringLiteral("xmessage"), {"-geometry", "+900+800", "another application"});
        QVERIFY(other.waitForStarted());
        // xmessage does not name its process on its window; its class does.
        const QString otherWindow = XDisplay::waitForWindow({"--class", "Xmessage"});
        QVERIFY(!otherWindow.isEmpty());
        // A key that reached the program here would add an entry, so the count of 4 and the exact
        // sequence checked below would fail.
        focusAndPress(otherWindow, QStringLiteral("F8"));
        focusAndPress(otherWindow, QStringLiteral("F9"));
        focusAndPress(otherWindow, QStringLiteral("F7"));
        other.kill();
        other.waitForFinished();

        // The wait gives any stray key time to show in the log before F9.
        QTest::qWait(1500);
        focusAndPress(window, QStringLiteral("F9"));
        QTRY_COMPARE_WITH_TIMEOUT(stateLines().size(), 4, 30000);
        QCOMPARE(stateLines(), (QStringList{"start record: ", "pause record: success",
                                            "resume record: ", "stop record: success"}));
        closeByButton();
    }

    void screenshots_data()
    {
        QTest::addColumn<QByteArray>("fontDpi");
        QTest::addColumn<QString>("file");
        // The window grows with the scale.
        QTest::addColumn<QSize>("size");
        // QT_FONT_DPI 120 is 1.25 times the default 96, so 858 × 600 becomes 1072.5, rounded to
        // 1073, by 750.
        QTest::newRow("scale 1.0") << QByteArray() << "main-window-100.png" << QSize(858, 600);
        QTest::newRow("scale 1.25") << QByteArray("120") << "main-window-125.png" << QSize(1073, 750);
    }

    void screenshots()
    {
        QFETCH(QByteArray, fontDpi);
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QVERIFY(startProgram(fontDpi));
        QTest::qWait(1000);
        const QRect geometry = XDisplay::geometry(window);
        QCOMPARE(geometry.size(), size);
        const QString shots = TestSupport::shotsDir(QStringLiteral("app"));
        const QString whole = programDir.filePath(QStringLiteral("root.png"));
        // Captures the whole root window, then crops it to the window's geometry.
        QCOMPARE(QProcess::execute(QStringLiteral("import"), {"-window", "root", whole}), 0);
        const QString crop = QStringLiteral("%1x%2+%3+%4")
                                 .arg(geometry.width())
                                 .arg(geometry.height())
                                 .arg(geometry.x())
                                 .arg(geometry.y());
        // +repage drops the crop's canvas offset, so the saved image starts at 0,0.
        QCOMPARE(QProcess::execute(QStringLiteral("convert"),
                                   {whole, "-crop", crop, "+repage", shots + "/" + file}),
                 0);
        closeByButton();
    }
};

QTEST_MAIN(TestBrevaneKeys)
#include "tst_brevanekeys.moc"
