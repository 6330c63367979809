#pragma once

// The program's windows built on their own, by the names tests give them in
// their tables: "main window", "recordings list", "task dialog", "floating
// window" and "message dialog" (the close prompt with its two buttons).

#include "Brevane.h"
#include "FloatWidget.h"
#include "QToolTipWidget.h"
#include "RecordByTime.h"
#include "TaskScheduler.h"
#include "VoiceList.h"

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <memory>

namespace ProgramWindows {

inline std::unique_ptr<QToolTipWidget> closePrompt()
{
    // In the language of the translation installed, as the main window asks.
    const auto text = [](const char *source) { return QCoreApplication::translate("Brevane", source); };
    auto tip = std::make_unique<QToolTipWidget>();
    tip->setTipText1(text("您是否要关闭软件？"));
    tip->setTipText2(text("定时录音任务会保留，软件再次运行时继续执行；软件关闭期间不会录音。"),
                     Qt::AlignLeft);
    tip->setBtnOpera1(text("继续录制"), true);
    tip->setBtnOpera2(text("仍然关闭"), true);
    return tip;
}

inline std::unique_ptr<QWidget> make(const QString &which)
{
    if (which == QLatin1String("main window"))
        return std::make_unique<Brevane>();
    if (which == QLatin1String("recordings list"))
        return std::make_unique<VoiceList>();
    if (which == QLatin1String("task dialog")) {
        // Over a scheduler of its own, which goes with the dialog.
        auto *scheduler = new TaskScheduler;
        auto dialog = std::make_unique<RecordByTime>(scheduler);
        scheduler->setParent(dialog.get());
        return dialog;
    }
    if (which == QLatin1String("floating window"))
        return std::make_unique<FloatWidget>();
    if (which == QLatin1String("message dialog"))
        return closePrompt();
    return nullptr;
}

} // namespace ProgramWindows
