// F7/F8/F9 while another program is in front: the system-wide keys.
#include "Brevane.h"

#include "AppSettings.h"
#include "GlobalHotkeys.h"
#include "Recorder.h"

#include <QAction>
#include <QKeySequence>

namespace {
const QList<int> kRecorderKeys{Qt::Key_F7, Qt::Key_F8, Qt::Key_F9};
} // namespace

void Brevane::createSystemWideKeys()
{
    systemWideKeys = new GlobalHotkeys(this);
    systemWideKeys->setObjectName(QStringLiteral("systemWideKeys"));
    connect(systemWideKeys, &GlobalHotkeys::activated, this, &Brevane::systemWideKeyPressed);
    connect(systemWideKeys, &GlobalHotkeys::grabFinished, this, &Brevane::systemWideKeysGrabbed);
    connect(systemWideKeys, &GlobalHotkeys::unavailable, this, [this] {
        systemWideKeysGrabbed({}, {});
        showNotice(tr("全局快捷键"), tr("无法从桌面获取按键，全局快捷键不可用。\n"
                                        "F7/F8/F9 只在本软件的窗口中有效。"));
    });

    const bool on = m_recorder->settings().systemWideKeys();
    systemWideKeysAction->setChecked(on);
    if (on)
        systemWideKeys->grab(kRecorderKeys);
    connect(systemWideKeysAction, &QAction::toggled, this, &Brevane::setSystemWideKeys);
}

void Brevane::setSystemWideKeys(bool on)
{
    m_recorder->rememberSystemWideKeys(on);
    if (on) {
        systemWideKeys->grab(kRecorderKeys);
        return;
    }
    systemWideKeys->release();
    for (QShortcut *shortcut : {shortcutF7, shortcutF8, &shortcutF9})
        shortcut->setEnabled(true);
}

void Brevane::systemWideKeysGrabbed(const QList<int> &grabbed, const QList<int> &refused)
{
    // A key taken from the desktop comes only through the grab, also when
    // this program is in front: its window shortcut rests, so that one press
    // never acts twice. A key another program holds keeps its shortcut.
    const QList<QPair<int, QShortcut *>> shortcuts{
        {Qt::Key_F7, shortcutF7}, {Qt::Key_F8, shortcutF8}, {Qt::Key_F9, &shortcutF9}};
    for (const auto &shortcut : shortcuts)
        shortcut.second->setEnabled(!grabbed.contains(shortcut.first));
    if (refused.isEmpty())
        return;
    QStringList names;
    for (int key : refused)
        names << QKeySequence(key).toString(QKeySequence::NativeText);
    QString text = tr("%1 已被其他程序占用，无法全局使用。").arg(names.join(tr("、")));
    if (!grabbed.isEmpty())
        text += QLatin1Char('\n') + tr("其余快捷键在任何程序中都有效。");
    showNotice(tr("全局快捷键"), text);
}

void Brevane::systemWideKeyPressed(int key)
{
    // The same commands as the window's shortcuts.
    if (key == Qt::Key_F9)
        slot_EndRecordSound();
    else
        slot_startRecordSound();
}
