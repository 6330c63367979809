#include "QToolTipWidget.h"

#include "FormScaler.h"
#include "UiScale.h"
#include "ui_QToolTipWidget.h"

QToolTipWidget::QToolTipWidget(QWidget *parent) : QBaseDialog(parent), ui(new Ui::QToolTipWidget)
{
    ui->setupUi(this);
    FormScaler::scale(this, uiScale);
    initDialog(QStringLiteral(":/tooltip.css"));

    connect(ui->btnOpera1, SIGNAL(clicked()), this, SLOT(onBtnOpera1()));
    connect(ui->btnClose, SIGNAL(clicked()), this, SLOT(onClose()));
    connect(ui->btnOpera2, SIGNAL(clicked()), this, SLOT(onBtnOpera2()));

    // The prompt opens with the keyboard's focus on itself: Return and Esc
    // answer it, and no button shows the focus line before Tab moves it.
    setFocusPolicy(Qt::ClickFocus);
    setFocus();
}

QToolTipWidget::~QToolTipWidget()
{
    delete ui;
}

void QToolTipWidget::setTipText1(QString text)
{
    ui->labelTipText1->setText(text);
    // The window is named by its heading, in the task bar and for screen
    // readers; a prompt without one keeps the title bar's "提示".
    setWindowTitle(text.isEmpty() ? ui->labelTitle->text() : text);
}

void QToolTipWidget::setTipText2(QString text, int alignment)
{
    ui->labelTipText2->setText(text);
    // A screen reader reads the window's name (the heading) and then this.
    setAccessibleDescription(text);
    ui->labelTipText2->setAlignment(static_cast<Qt::Alignment>(alignment));
}

void QToolTipWidget::setBtnOpera1(QString text, bool visible)
{
    ui->btnOpera1->setText(text);
    ui->btnOpera1->setVisible(visible);
}

void QToolTipWidget::setBtnOpera2(QString text, bool visible)
{
    ui->btnOpera2->setText(text);
    ui->btnOpera2->setVisible(visible);
}

void QToolTipWidget::setEnterButton(int button)
{
    m_enterButton = button;
}

void QToolTipWidget::onEnter()
{
    QPushButton *pressed = nullptr;
    if (m_enterButton != 0) {
        if (ui->btnOpera1->hasFocus() || ui->btnOpera2->hasFocus())
            pressed = ui->btnOpera1->hasFocus() ? ui->btnOpera1 : ui->btnOpera2;
        else
            pressed = m_enterButton == 1 ? ui->btnOpera1 : ui->btnOpera2;
    }
    if (pressed && pressed->isVisible())
        pressed->click();
    else
        QBaseDialog::onEnter();
}

void QToolTipWidget::onBtnOpera1()
{
    emit signal_opera1();
    onOK();
}

void QToolTipWidget::onBtnOpera2()
{
    emit signal_opera2();
    onClose();
}

void QToolTipWidget::growToFitText()
{
    const int needed = heightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}
