#include "QBaseDialog.h"

#include "FormScaler.h"
#include "ShadowFrame.h"
#include "UiScale.h"
#include "WindowDragger.h"

#include <QDebug>
#include <QKeyEvent>
#include <QWindow>

QBaseDialog::QBaseDialog(QWidget *parent) : QDialog(parent) {}

QWidget *QBaseDialog::ownerWindow() const
{
    return parentWidget() ? parentWidget()->window() : nullptr;
}

void QBaseDialog::setVisible(bool visible)
{
    QWidget *owner = ownerWindow();
    if (visible && owner) {
        if (owner != m_watchedOwner) {
            if (m_watchedOwner)
                m_watchedOwner->removeEventFilter(this);
            m_watchedOwner = owner;
            owner->installEventFilter(this);
        }
        // A window made at this showing is made transient for its parent's
        // window by Qt itself; one made before may predate the parent's
        // window or a change of parent. The hint is written at the mapping.
        if (windowHandle() && owner->windowHandle())
            windowHandle()->setTransientParent(owner->windowHandle());
    }
    QDialog::setVisible(visible);
    if (visible) {
        // Nothing gives a new window the keyboard where no window manager
        // runs, and a manager may leave it with the window below: asked for
        // here, the activation waits for the window to be mapped.
        raise();
        activateWindow();
    }
}

bool QBaseDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Hidden by the program (closed, or hidden at shutdown), not minimised
    // by the window system: a question about a window that is gone would
    // stay behind, answerable without its window.
    if (watched == m_watchedOwner && event->type() == QEvent::Hide && !event->spontaneous() && isVisible())
        reject();
    return QDialog::eventFilter(watched, event);
}

void QBaseDialog::initDialog(QString styleSheetPath)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setProperty("dialog", true);
    // A press whose release went to another window leaves no drag behind.
    if (!m_dragger)
        m_dragger = new WindowDragger(this, WindowDragger::WhileButtonHeld);
    loadDialogStyleSheet(styleSheetPath);
    ShadowFrame::install(this, ShadowFrame::DialogTone);
}

void QBaseDialog::loadDialogStyleSheet(QString path)
{
    // The sheet's lengths grow with the form (FormScaler), its fonts with the loader.
    setStyleSheet(FormScaler::scaleStyleSheet(loadScaledStyleSheet(path), uiScale));
}

void QBaseDialog::onEscape()
{
    reject();
}

void QBaseDialog::onEnter()
{
    accept();
}

void QBaseDialog::onClose()
{
    qDebug() << "on close:";
    reject();
}

void QBaseDialog::onOK()
{
    accept();
}

bool QBaseDialog::event(QEvent *event)
{
    // Esc, Return and Enter answer the dialog. Qt keeps the shortcuts of a
    // tool window's parent working while the tool window is active; one of
    // those keys there (the list's Esc hides the list) would act on the window
    // below instead of answering the question.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QDialog::event(event);
}

void QBaseDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        onEscape();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onEnter();
        break;
    default:
        break;
    }
    // The key goes on to the parent as a plain widget's would: the dialog's
    // own Esc and default-button handling must not run a second time.
    event->ignore();
}
