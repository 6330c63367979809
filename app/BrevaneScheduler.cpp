// The main window's share of scheduled recording: the button that shows
// and hides the task dialog, and the option that starts the program with the
// user's session so that kept tasks run after a restart.
#include "Brevane.h"

#include "AppSettings.h"
#include "Autostart.h"
#include "EngineLog.h"
#include "Platform.h"
#include "RecordByTime.h"
#include "Recorder.h"

#include <QAction>

void Brevane::slot_recordbyTimeDialog()
{
    if (recordByTime->isHidden())
        showCompanion(recordByTime);
    else
        recordByTime->hide();
}

void Brevane::createAutostartOption()
{
    const bool on = m_recorder->settings().autostart();
    autostartAction->setChecked(on);
    // Written again at every start: the entry names the program as it is
    // now, also after its folder was moved.
    if (on && !Autostart::setEnabled(true))
        writeLog(QStringLiteral("autostart entry not written: ") + Autostart::entryPath());
    connect(autostartAction, &QAction::toggled, this, &Brevane::setAutostart);
}

void Brevane::setAutostart(bool on)
{
    QString error;
    if (!Autostart::setEnabled(on, &error)) {
        // The entry is as it was: so is the option.
        const QSignalBlocker blocker(autostartAction);
        autostartAction->setChecked(!on);
        showNotice(tr("开机时启动"), tr("无法%1开机启动项 %2：%3")
                                         .arg(on ? tr("写入") : tr("删除"),
                                              Platform::toNativeSeparators(Autostart::entryPath()), error));
        return;
    }
    m_recorder->rememberAutostart(on);
}
