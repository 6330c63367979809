#pragma once

#include "XDisplay.h"

#include <QProcess>
#include <QString>
#include <QtTest>

// The openbox window manager on the test display, for what a desktop's
// manager changes: it places, activates and focuses windows by its own rules.
// Without one, nothing gives a new window the keyboard unless the program
// asks for it; behaviour that depends on the focus is tested both ways.
class WindowManager
{
public:
    WindowManager()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("openbox"), {"--sm-disable"});
        if (!m_process.waitForStarted())
            return;
        // Its check window, named after it, hangs on the root early in its
        // start, before it handles the windows being mapped: a window mapped
        // then can stay unmapped for good. It is ready once it has put a
        // window of another program on the screen.
        const bool announced =
            QTest::qWaitFor([] { return managerName() == QLatin1String("Openbox"); }, 20000);
        for (int attempt = 0; announced && !m_running && attempt < 20; ++attempt)
            m_running = probeShown();
    }
    ~WindowManager()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        // Gone once its properties are off the root again.
        const bool gone = QTest::qWaitFor([] { return managerName().isEmpty(); }, 5000);
        Q_UNUSED(gone)
    }
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    bool isRunning() const { return m_running && m_process.state() == QProcess::Running; }

    // The name the running window manager gives itself; empty when none runs.
    static QString managerName()
    {
        const QString check =
            XDisplay::windowProperty(QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK"));
        if (check.isEmpty())
            return QString();
        const QString name = XDisplay::property(check, QStringLiteral("_NET_WM_NAME"));
        const int quote = name.indexOf(QLatin1Char('"'));
        return quote < 0 ? QString() : name.mid(quote + 1).section(QLatin1Char('"'), 0, 0);
    }

private:
    // Whether a window mapped now is put on the screen.
    static bool probeShown()
    {
        QProcess probe;
        probe.start(QStringLiteral("xmessage"),
                    {"-geometry", "+0+0", "-name", "wmprobe", "window manager probe"});
        if (!probe.waitForStarted())
            return false;
        const bool shown = !XDisplay::waitForWindow({"--classname", "wmprobe"}, 1000).isEmpty();
        probe.kill();
        probe.waitForFinished(5000);
        return shown;
    }

    QProcess m_process;
    bool m_running = false;
};
