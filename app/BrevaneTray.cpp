// The icon in the desktop's tray and the program that goes on running there
// when its window is closed.
#include "Brevane.h"

#include "AppSettings.h"
#include "DesktopNotifier.h"
#include "FloatWidget.h"
#include "RecordByTime.h"
#include "Recorder.h"
#include "TrayIcon.h"
#include "VoiceList.h"

#include <QAction>
#include <QApplication>
#include <QSystemTrayIcon>

void Brevane::createTrayIcon()
{
    trayIcon = new TrayIcon(m_recorder->session(), this);
    trayIcon->setObjectName(QStringLiteral("tray"));
    connect(trayIcon, &TrayIcon::startRequested, this, [this] {
        if (m_recorder->state() == Idle)
            slot_startRecordSound();
    });
    connect(trayIcon, &TrayIcon::pauseResumeRequested, this, [this] {
        if (m_recorder->state() != Idle)
            slot_startRecordSound();
    });
    connect(trayIcon, &TrayIcon::stopRequested, this, &Brevane::slot_EndRecordSound);
    connect(trayIcon, &TrayIcon::showWindowRequested, this, &Brevane::showFromTray);
    connect(trayIcon, &TrayIcon::quitRequested, this, &Brevane::quitFromTray);

#ifdef Q_OS_WIN
    // Windows has no notification service to send to: the tray's balloon
    // says what the desktop's notification says elsewhere.
    connect(m_recorder->notifier(), &DesktopNotifier::shown, trayIcon,
            [this](const QString &summary, const QString &body) {
                if (trayIcon->isShown())
                    trayIcon->icon()->showMessage(summary, body);
            });
#endif

    keepInTrayAction->setChecked(m_recorder->settings().keepInTray());
    connect(keepInTrayAction, &QAction::toggled, m_recorder, &Recorder::rememberKeepInTray);
}

bool Brevane::closesToTray() const
{
    return !quitRequested && keepInTrayAction->isChecked() && trayIcon->isShown() &&
           !m_recorder->hasShutDown() && !m_recorder->isFinishingBeforeQuit();
}

void Brevane::hideToTray()
{
    // Prompts and notices may still open and close while the window is
    // hidden; none of them ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    voiceList->hide();
    recordByTime->hide();
    hide();
}

void Brevane::showFromTray()
{
    showNormal();
    raise();
    activateWindow();
}

void Brevane::quitFromTray()
{
    quitRequested = true;
    QApplication::setQuitOnLastWindowClosed(true);
    // A window hidden in the tray comes back for the question about the
    // tasks ahead, when there is one.
    if (isHidden() && m_recorder->hasFutureStart())
        showFromTray();
    // A question about the tasks ahead answered "继续录制" takes the quit back.
    slot_close();
}
