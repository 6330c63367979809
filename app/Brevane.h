#pragma once

#include "Halvora.h"
#include "RecordState.h"
#include "Recorder.h"

#include <QDateTime>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QString>
#include <QWidget>

namespace Ui {
class BrevaneClass;
}

class FloatWidget;
class GlobalHotkeys;
class NoticeQueue;
class QAction;
class QCloseEvent;
class QMenu;
class QToolTipWidget;
class RecordByTime;
class TrayIcon;
class VoiceList;

// The main window: recording controls, settings, save folder and the
// companion windows (recordings list, floating control, task dialog). The
// recorder itself (session, catalogue, scheduler, settings, recovery) is a
// Recorder of its own; the windows send it the user's requests and draw what
// it reports.
class Brevane : public QWidget
{
    Q_OBJECT

public:
    explicit Brevane(QWidget *parent = nullptr);
    ~Brevane() override;

    // The recorder the window drives: what it records, schedules and keeps.
    Recorder *recorder() const { return m_recorder; }

public slots:
    void slot_startRecordSound();
    void slot_EndRecordSound();
    void slot_close();
    void slot_changeSaveDir();
    void slot_openSaveDir();
    void slot_contactCustomer();
    void slot_recordbyTimeDialog();
    // A recording of the list: fileName in folder, or in the save folder
    // when folder is empty (an entry that did not record its folder). The
    // delete asks first.
    void slot_deleteFile(QString fileName, QString folder = QString());
    void slot_play(QString fileName, QString folder = QString());
    // Gives a recording of the list the name the user typed; a name that
    // cannot be given is refused with a notice.
    void slot_renameFile(QString fileName, QString folder, QString newName);
    // Opens a recording's folder; the save folder when folder is empty.
    void slot_openRecordingDir(QString folder);
    // The program was started again: this window comes to the front and
    // says that the recorder is already running.
    void slot_anotherInstanceStarted();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Construction stages.
    void finishWindow();
    void createInputs();
    void connectSignals();
    void buildHelpMenu();
    // Keeps the language the user chose in the menu for the next start.
    void chooseLanguage(const QString &choice);

    // F7/F8/F9 while another program is in front: the option of the help
    // menu, remembered across starts. A key another program holds is named
    // to the user; the others stay system-wide.
    void createSystemWideKeys();
    void setSystemWideKeys(bool on);
    void systemWideKeysGrabbed(const QList<int> &grabbed, const QList<int> &refused);
    void systemWideKeyPressed(int key);

    // "开机时启动": the option of the help menu that has the program started
    // with the user's session, so that the kept tasks run after a restart.
    void createAutostartOption();
    void setAutostart(bool on);
    // The tray icon where the desktop has a tray, and the option that keeps
    // the program running there when the window is closed.
    void createTrayIcon();
    // Whether a close of the window only hides it (the option is on and the
    // icon is in a tray).
    bool closesToTray() const;
    void hideToTray();
    void showFromTray();
    // The tray's quit: the same road as the close button, to the end.
    void quitFromTray();

    // Recording: requests to the session, and its reports drawn.
    // A start by the user: asks first when the save folder's disk would not
    // hold ten minutes at the chosen quality.
    void startRecordingWithRoom(int audioSource);
    // What the recovery of interrupted recordings found, said once.
    void showRecovery();
    void showRecordState(RecordState state);
    void showElapsed(qint64 ms);
    void showSaving(bool saving);
    void showIdleDisplay();
    // The level meter: the bars of the measured sources while recording.
    void showLevels(const QList<int> &sources);
    void showLevel(int source, double loudness);
    void showSilence();
    void recordingFinished(int outcome, const QString &path, const QString &reason,
                           const QString &listProblem);
    int selectedBitRate() const;

    // Settings and save folder.
    // The user's choices of the last run: source, quality, floating window.
    void restoreSettings();
    // Hands the user's choices to the recorder as they are made.
    void connectSettings();
    // labelPath: the folder, cut in the middle when long, whole as tool tip.
    void showSaveFolder();
    // The device selectors: "系统默认" first, then the listed devices, the
    // chosen one current (one gone from the list stays shown until the
    // recorder falls back).
    void showDevices();

    // Removes the recording the delete prompt asked about.
    void deleteRecording(const QString &fileName, const QString &folder);

    // Shutdown: every way of closing the window ends here.
    void closeAnyway();
    void shutDown();
    // Closes the list, the task dialog, the floating window and every prompt.
    void closeCompanions();

    void toggleVoiceList();
    // Shows the list window or the task dialog; the first time centred over
    // the main window. Shown by the program itself (a recording finished or
    // recovered) rather than at the user's request, it does not take the
    // keyboard from the window the user works in or from an open prompt.
    enum Activation { Activate, WithoutActivating };
    void showCompanion(QWidget *window, Activation activation = Activate);
    // Shows a message dialog over the middle of the window it belongs to.
    void showPrompt(QToolTipWidget *prompt);
    // Tells the user something; notices raised together are shown one after
    // the other.
    void showNotice(const QString &title, const QString &text);

    Ui::BrevaneClass *ui;

    Recorder *m_recorder = nullptr;
    VoiceList *voiceList = nullptr;
    FloatWidget *floatWidget = nullptr;
    RecordByTime *recordByTime = nullptr;
    QMenu *helpMenu = nullptr;
    // The prompts belong to their windows (the main window, the delete
    // prompt the list): they are those windows' children and go with them.
    // The close confirmation, made at the first close attempt and shown again
    // at the later ones.
    QPointer<QToolTipWidget> closePrompt;
    // The user confirmed the close over waiting tasks: it is not asked again.
    bool closeConfirmed = false;
    NoticeQueue *notices = nullptr;
    // The question before a recording is deleted, and what it asks about.
    QToolTipWidget *deletePrompt = nullptr;
    QString deleteFileName;
    QString deleteFolder;
    // The prompt said that no trash takes the file: it goes for good.
    bool deleteForGood = false;
    // The warning before a start on a disk with little room.
    QToolTipWidget *spacePrompt = nullptr;
    int spacePromptSource = 0;
    HalvoraHelper halvora;

    QShortcut shortcutF9;
    QShortcut *shortcutF7 = nullptr;
    QShortcut *shortcutF8 = nullptr;
    GlobalHotkeys *systemWideKeys = nullptr;
    QAction *systemWideKeysAction = nullptr;
    QMenu *languageMenu = nullptr;
    QAction *autostartAction = nullptr;
    TrayIcon *trayIcon = nullptr;
    QAction *keepInTrayAction = nullptr;
    // The user asked to quit: a close ends the program even with the tray option on.
    bool quitRequested = false;

public:
    // The icon in the desktop's tray (shown only where there is a tray).
    TrayIcon *tray() const { return trayIcon; }

private:
    QSet<QWidget *> placedCompanions;
};
