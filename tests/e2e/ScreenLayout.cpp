/*
 * Finds where controls lie by building the program's windows inside the test process at the scale
 * the program computes. measure() computes the scale and points the application folder at a
 * scratch folder. It then calls measureShown(), which shows the main window, the floating window,
 * the task dialog and the close prompt in turn and records control centres. If any window is not
 * exposed, a default layout is returned, whose empty floatSize makes isValid() false.
 */
#include "ScreenLayout.h"

#include "Brevane.h"
#include "BrevaneProbe.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "ProgramWindows.h"
#include "RecordByTime.h"
#include "UiScale.h"

#include <QApplication>
#include <QtTest>

namespace {
QPoint centreOf(const QWidget &window, const char *name)
{
    // A control that is not found gives (-1, -1) rather than a point.
    const QWidget *widget = window.findChild<QWidget *>(QLatin1String(name));
    if (!widget)
        return QPoint(-1, -1);
    // mapTo turns the control's centre into coordinates relative to the window's top-left corner.
    return widget->mapTo(&window, widget->rect().center());
}
} // namespace

ScreenLayout ScreenLayout::measure(const QString &scratchDir)
{
    // The program computes the scale from the same screen before its first window.
    computeUiScale();
    Platform::setApplicationDirForTesting(scratchDir);
    ScreenLayout layout = measureShown();
    Platform::setApplicationDirForTesting(QString());
    return layout;
}

ScreenLayout ScreenLayout::measureShown()
{
    ScreenLayout layout;
    {
        Brevane w;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return ScreenLayout();
        layout.radioButtonYes = centreOf(w, "radioButtonYes");
        layout.btnRecordByTime = centreOf(w, "btnRecordByTime");
        layout.btnClose = centreOf(w, "btnClose");

        FloatWidget *floating = topLevel<FloatWidget>();
        floating->show();
        if (!QTest::qWaitForWindowExposed(floating))
            return ScreenLayout();
        // The frame size is recorded so that it can be compared with the size the X display
        // reports for the real program's floating window.
        layout.floatSize = floating->frameGeometry().size();
        layout.floatBtnEnd = centreOf(*floating, "btnEnd");
        floating->hide();

        RecordByTime *dialog = topLevel<RecordByTime>();
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return ScreenLayout();
        layout.lineEditTaskName = centreOf(*dialog, "lineEditTaskName");
        layout.radioButton2 = centreOf(*dialog, "radioButton2");
        layout.comboBoxRepeat = centreOf(*dialog, "comboBoxRepeat");
        layout.btnCreateTask = centreOf(*dialog, "btnCreateTask");
        dialog->hide();
    }
    const std::unique_ptr<QToolTipWidget> prompt = ProgramWindows::closePrompt();
    prompt->show();
    if (!QTest::qWaitForWindowExposed(prompt.get()))
        return ScreenLayout();
    layout.closePromptConfirm = centreOf(*prompt, "btnOpera2");
    return layout;
}
