#pragma once

#include "QBaseDialog.h"

namespace Ui {
class QToolTipWidget;
}

// Two-button message dialog titled "提示": a main line, a wrapped second
// message, and two buttons whose signals are emitted before the dialog closes.
// Its window is named after the main line and described by the second one.
class QToolTipWidget : public QBaseDialog
{
    Q_OBJECT

public:
    explicit QToolTipWidget(QWidget *parent = nullptr);
    ~QToolTipWidget() override;

    void setTipText1(QString text);
    void setTipText2(QString text, int alignment);
    void setBtnOpera1(QString text, bool visible);
    void setBtnOpera2(QString text, bool visible);
    // The button Return presses: 1 or 2, or 0 for none, when Return only
    // accepts the dialog (the default). With one chosen, Return presses the
    // operation button that has the keyboard focus, else the chosen one. Esc
    // always rejects the dialog without a signal.
    void setEnterButton(int button);
    // A long message (a whole path) can take more lines than the dialog was
    // drawn for: the dialog grows downwards until all of its text shows.
    void growToFitText();

    void onEnter() override;

signals:
    void signal_opera1();
    void signal_opera2();

public slots:
    void onBtnOpera1();
    void onBtnOpera2();

private:
    Ui::QToolTipWidget *ui;
    int m_enterButton = 0;
};
