#pragma once

#include "XDisplay.h"

#include <QProcess>
#include <QString>

// A window of another program (xmessage) that can be given the keyboard,
// as a user works in another program while the recorder runs.
class ForeignWindow
{
public:
    explicit ForeignWindow(const QString &text = QStringLiteral("another application"))
    {
        m_process.start(QStringLiteral("xmessage"), {"-geometry", "+900+800", text});
        // xmessage does not name its process on its window; its class does.
        if (m_process.waitForStarted())
            m_window = XDisplay::waitForWindow({"--class", "Xmessage"});
    }
    ~ForeignWindow()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    ForeignWindow(const ForeignWindow &) = delete;
    ForeignWindow &operator=(const ForeignWindow &) = delete;

    // The X window id; empty when the window did not appear.
    QString window() const { return m_window; }
    // Gives this window the keyboard and presses the key there.
    void press(const QString &key) const { XDisplay::press(m_window, key); }

private:
    QProcess m_process;
    QString m_window;
};
