#include "QBaseDialog.h"

#include "FormScaler.h"
#include "ShadowFrame.h"
#include "UiScale.h"
#include "WindowDragger.h"

#include <QDebug>
#include <QKeyEvent>

QBaseDialog::QBaseDialog(QWidget *parent) : QDialog(parent) {}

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
    // Plain widget handling only: the dialog's own Esc and default-button
    // handling must not run a second time.
    QWidget::keyPressEvent(event);
}
