#include "Brevane.h"

#include "AccessibleFactory.h"
#include "AppInfo.h"
#include "Clock.h"
#include "FloatWidget.h"
#include "FormScaler.h"
#include "NoticeQueue.h"
#include "QToolTipWidget.h"
#include "RecordByTime.h"
#include "Recorder.h"
#include "RecordingSession.h"
#include "ShadowFrame.h"
#include "UiScale.h"
#include "VoiceList.h"
#include "WindowCentring.h"
#include "WindowDragger.h"
#include "ui_Brevane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

Brevane::Brevane(QWidget *parent)
    : QWidget(parent), ui(new Ui::BrevaneClass), halvora(this, nullptr), shortcutF9(this)
{
    // Screen readers find the combo boxes by their labels and the meters' levels.
    AccessibleFactory::install();
    ui->setupUi(this);
    // The form is drawn for 96 dots per inch; it grows with the fonts.
    FormScaler::scale(this, uiScale);
    m_recorder = new Recorder(this);
    m_recorder->setObjectName(QStringLiteral("recorder"));
    finishWindow();
    createInputs();
    connectSignals();
}

Brevane::~Brevane()
{
    // The companion windows have no parent; they go with the main window,
    // which only happens when the program ends. The prompts are children of
    // their windows.
    delete floatWidget;
    delete voiceList;
    delete recordByTime;
    delete ui;
}

void Brevane::finishWindow()
{
    ui->labelTitle_1->setText(tr(kAppTitle));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->labelVersion->setText(tr("当前版本：") + QString::fromLatin1(kAppVersion));

    voiceList = new VoiceList(nullptr);
    notices = new NoticeQueue(this);
    notices->setObjectName(QStringLiteral("notices"));
    halvora.showRecommendations(ui->widgetRecommend);
    floatWidget = new FloatWidget(nullptr);
    floatWidget->hide();
    showLevels({});
    // The dialog draws the recorder's scheduler.
    recordByTime = new RecordByTime(m_recorder->scheduler(), nullptr);

    ShadowFrame::install(this, ShadowFrame::MainWindowTone);
    new WindowDragger(this);

    QString sheet = FormScaler::scaleStyleSheet(loadScaledStyleSheet(QStringLiteral(":/main.css")), uiScale);
    // The time's size lies outside the font sizes the loader grows.
    sheet += QStringLiteral("\nQLabel#labelTime { font-size: %1px; }").arg(FormScaler::scaled(49, uiScale));
    setStyleSheet(sheet);

    buildHelpMenu();

    restoreSettings();

    const QList<QWidget *> pointing = {
        ui->btnChangeDir,   ui->btnClose,          ui->btnCustomer,     ui->btnEnd,
        ui->btnMin,         ui->btnOpenDir,        ui->btnRecordByTime, ui->btnStart,
        ui->btnVoiceList,   ui->radioButtonNo,     ui->radioButtonYes,  ui->comboBoxQuality,
        ui->comboBoxSelect, ui->comboboxVoiceFrom, ui->btnHelp,         ui->btnCustomerIcon};
    const QList<QWidget *> deviceSelectors = {ui->comboboxMicrophone, ui->comboboxOutput};
    for (QWidget *w : pointing + deviceSelectors)
        w->setCursor(Qt::PointingHandCursor);

    halvoraSetAboutImage(QStringLiteral(":/Images/icon.png"));
    ui->widgetRecommend->hide();

    // The window itself holds the focus until the user moves it with Tab or
    // a click, so that no button wears the focus line from the start.
    setFocusPolicy(Qt::ClickFocus);
    setFocus();
}

void Brevane::createInputs()
{
    voiceList->setCatalogue(m_recorder->catalogue());
    shortcutF7 = new QShortcut(this);
    shortcutF8 = new QShortcut(this);
    shortcutF9.setKey(QKeySequence(Qt::Key_F9));
    shortcutF7->setKey(QKeySequence(Qt::Key_F7));
    shortcutF8->setKey(QKeySequence(Qt::Key_F8));
    // The keys act from every window of the program: the list, the task
    // dialog and the floating window too.
    for (QShortcut *shortcut : {&shortcutF9, shortcutF7, shortcutF8})
        shortcut->setContext(Qt::ApplicationShortcut);
    createSystemWideKeys();
    createAutostartOption();
    createTrayIcon();
}

void Brevane::connectSignals()
{
    connect(ui->btnStart, &QPushButton::clicked, this, &Brevane::slot_startRecordSound);
    connect(ui->btnEnd, &QPushButton::clicked, this, &Brevane::slot_EndRecordSound);
    connect(ui->btnMin, &QPushButton::clicked, this, [this] { window()->showMinimized(); });
    connect(ui->btnClose, &QPushButton::clicked, this, &Brevane::slot_close);
    // Tasks from the dialog carry their row's index, so that removing the row
    // cancels the task.
    connect(recordByTime, &RecordByTime::signal_sendTask, m_recorder, &Recorder::scheduleTask);
    connect(recordByTime, &RecordByTime::signal_taskRemoved, m_recorder, &Recorder::cancelTask);
    connect(recordByTime, &RecordByTime::signal_taskChanged, m_recorder, &Recorder::changeTask);
    connect(ui->btnRecordByTime, &QPushButton::clicked, this, &Brevane::slot_recordbyTimeDialog);
    connect(floatWidget, &FloatWidget::signal_clickedStart, this, &Brevane::slot_startRecordSound);
    connect(floatWidget, &FloatWidget::signal_clickedEnd, this, &Brevane::slot_EndRecordSound);
    connect(ui->radioButtonYes, &QRadioButton::clicked, floatWidget, [this] {
        // The first showing goes beside the main window, never over it.
        floatWidget->placeNear(frameGeometry());
        floatWidget->show();
    });
    connect(ui->radioButtonNo, &QRadioButton::clicked, floatWidget, [this] { floatWidget->hide(); });
    connect(ui->btnChangeDir, &QPushButton::clicked, this, &Brevane::slot_changeSaveDir);
    connect(ui->btnOpenDir, &QPushButton::clicked, this, &Brevane::slot_openSaveDir);
    connect(floatWidget, &FloatWidget::signal_showMainWindow, this, [this] { window()->showNormal(); });
    connect(floatWidget, &FloatWidget::signal_openDir, this, &Brevane::slot_openSaveDir);
    connect(floatWidget, &FloatWidget::signal_hideFloat, this, [this] {
        floatWidget->hide();
        ui->radioButtonNo->setChecked(true);
    });
    connect(floatWidget, &FloatWidget::signal_customer, this, &Brevane::slot_contactCustomer);
    connect(floatWidget, &FloatWidget::signal_recordByTime, this, [this] {
        window()->showNormal();
        showCompanion(recordByTime);
    });
    connect(voiceList, &VoiceList::signal_openDir, this, &Brevane::slot_openRecordingDir);
    connect(voiceList, &VoiceList::signal_deleteFile, this, &Brevane::slot_deleteFile);
    connect(voiceList, &VoiceList::signal_rename, this, &Brevane::slot_renameFile);
    connect(voiceList, &VoiceList::signal_play, this, &Brevane::slot_play);
    connect(ui->btnVoiceList, &QPushButton::clicked, this, &Brevane::toggleVoiceList);
    connect(ui->btnCustomer, &QPushButton::clicked, this, &Brevane::slot_contactCustomer);
    // The headset beside "客服" is part of the same button for the user.
    connect(ui->btnCustomerIcon, &QPushButton::clicked, this, &Brevane::slot_contactCustomer);
    connect(&shortcutF9, &QShortcut::activated, this, &Brevane::slot_EndRecordSound);
    connect(shortcutF8, &QShortcut::activated, this, &Brevane::slot_startRecordSound);
    connect(shortcutF7, &QShortcut::activated, this, &Brevane::slot_startRecordSound);

    const RecordingSession *session = m_recorder->session();
    connect(session, &RecordingSession::stateChanged, this, &Brevane::showRecordState);
    connect(session, &RecordingSession::elapsedChanged, this, &Brevane::showElapsed);
    connect(session, &RecordingSession::savingChanged, this, &Brevane::showSaving);
    connect(session, &RecordingSession::levelChanged, this, &Brevane::showLevel);
    connect(session, &RecordingSession::silenceChanged, this, &Brevane::showSilence);
    connect(m_recorder, &Recorder::recordingFinished, this, &Brevane::recordingFinished);
    connect(m_recorder, &Recorder::readyToQuit, this, [this] {
        // The program was asked to end while recording; it ends now.
        floatWidget->setTimeText(QStringLiteral("00:00:00"));
        close();
    });
    connect(m_recorder, &Recorder::recoveryFinished, this, &Brevane::showRecovery);
    connect(m_recorder, &Recorder::notice, this, &Brevane::showNotice);
    connect(m_recorder, &Recorder::saveFolderChanged, this, [this](const QString &folder) {
        showSaveFolder();
        voiceList->setSaveFolder(folder);
    });
    connect(ui->btnHelp, &QPushButton::clicked, this,
            [this] { helpMenu->popup(ui->btnHelp->mapToGlobal(QPoint(0, ui->btnHelp->height()))); });
    connectSettings();
}

void Brevane::toggleVoiceList()
{
    if (voiceList->isHidden()) {
        showCompanion(voiceList);
    } else {
        voiceList->hide();
    }
    QTimer::singleShot(50, voiceList, [this] { voiceList->update(); });
}

void Brevane::showCompanion(QWidget *window, Activation activation)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating, activation == WithoutActivating);
    // The first showing is centred over the main window, on its screen; the
    // window keeps whatever place the user gives it afterwards.
    if (!placedCompanions.contains(window)) {
        placedCompanions.insert(window);
        WindowCentring::centreOver(window, this);
    }
    window->show();
    window->raise();
}

void Brevane::showPrompt(QToolTipWidget *prompt)
{
    // The prompts are windows of their own; without this they would open
    // wherever the window system puts new windows, often away from the
    // window the user is looking at.
    WindowCentring::centreOver(prompt, prompt->ownerWindow() ? prompt->ownerWindow() : this);
    prompt->show();
}

void Brevane::slot_close()
{
    // With the tray option, the window goes and everything else goes on:
    // recordings, tasks, the tray's icon.
    if (closesToTray()) {
        hideToTray();
        return;
    }
    if (!closeConfirmed && m_recorder->hasFutureStart()) {
        // The confirmation is made once and shown again at every later
        // attempt. A press while it is still open opens a second one beside
        // it, which deletes itself once answered or closed.
        QToolTipWidget *prompt = closePrompt;
        if (!prompt || prompt->isVisible()) {
            prompt = new QToolTipWidget(this);
            connect(prompt, &QToolTipWidget::signal_opera2, this, &Brevane::closeAnyway);
            // "继续录制": a quit asked from the tray is taken back.
            connect(prompt, &QToolTipWidget::signal_opera1, this, [this] { quitRequested = false; });
            prompt->setTipText1(tr("您是否要关闭软件？"));
            prompt->setTipText2(tr("定时录音任务会保留，软件再次运行时继续执行；软件关闭期间不会录音。"),
                                Qt::AlignLeft);
            prompt->setBtnOpera1(tr("继续录制"), true);
            prompt->setBtnOpera2(tr("仍然关闭"), true);
            if (closePrompt)
                connect(prompt, &QDialog::finished, prompt, &QObject::deleteLater);
            else
                closePrompt = prompt;
        }
        showPrompt(prompt);
        return;
    }
    shutDown();
}

void Brevane::closeAnyway()
{
    // The tasks stay kept; they run again once the program runs.
    closeConfirmed = true;
    slot_close();
}

void Brevane::closeEvent(QCloseEvent *event)
{
    if (closesToTray()) {
        event->ignore();
        hideToTray();
        return;
    }
    // A close by the window system (Alt+F4, the task bar) takes the same road
    // as the close button: the confirmation while a scheduled start lies
    // ahead, else the shutdown.
    if (!m_recorder->hasShutDown() && !closeConfirmed && m_recorder->hasFutureStart()) {
        event->ignore();
        slot_close();
        return;
    }
    // A recording in progress is finished first, as at a stop (see
    // Recorder::quit); the windows go away at once and the program ends when
    // the file is there.
    if (m_recorder->state() != Idle) {
        event->ignore();
        if (!m_recorder->isFinishingBeforeQuit()) {
            closeCompanions();
            hide();
            m_recorder->quit();
        }
        return;
    }
    if (!m_recorder->hasShutDown()) {
        closeCompanions();
        m_recorder->quit();
    }
    event->accept();
}

void Brevane::shutDown()
{
    close();
}

void Brevane::closeCompanions()
{
    // The notices still waiting are not shown once their window goes.
    notices->clear();
    floatWidget->close();
    voiceList->close();
    recordByTime->close();
    // Prompts still open (a second close confirmation, a failure notice) are
    // top-level windows too: left open, they would keep the program running
    // with the main window gone.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<QToolTipWidget *>(window) && window->isVisible())
            window->close();
    }
}

void Brevane::slot_anotherInstanceStarted()
{
    showNormal();
    raise();
    activateWindow();
    showNotice(tr("录音软件已经在运行"), tr("本软件同时只能运行一个，请在这个窗口中继续操作。"));
}
