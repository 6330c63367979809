#pragma once

#include "RecordState.h"

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class RecordingSession;

// The program's icon in the desktop's tray, where the desktop has one: the
// recording's state (idle, recording, paused, saving) in its picture and its
// tool tip, with the elapsed time, and a menu to start, pause or resume, stop,
// show the window and quit. It only draws what the session reports and asks
// its owner through signals; a click on the icon asks for the window.
//
// Without a tray nothing is shown; a tray that appears later (a panel started
// after the program) is found by a look every few seconds.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TrayIcon(const RecordingSession *session, QObject *parent = nullptr);
    ~TrayIcon() override;

    // Whether the icon is in a tray now.
    bool isShown() const;
    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }

    // What the icon shows: the state, and whether the recording is being saved.
    static QString stateText(RecordState state, bool saving);

signals:
    // The start entry (idle only).
    void startRequested();
    // The pause or resume entry.
    void pauseResumeRequested();
    void stopRequested();
    void showWindowRequested();
    void quitRequested();

private:
    void showIfTrayExists();
    void redraw();

    const RecordingSession *m_session;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_start = nullptr;
    QAction *m_pauseResume = nullptr;
    QAction *m_stop = nullptr;
    QTimer *m_lookForTray = nullptr;
    bool m_saving = false;
    qint64 m_elapsedMs = 0;
};
