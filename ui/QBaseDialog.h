#pragma once

#include <QDialog>
#include <QPointer>

class WindowDragger;

// Base of the small frameless dialogs: translucent tool window with a soft
// shadow, scaled style sheet, dragged by the left button, Esc rejects and
// Enter accepts.
//
// Each takes the keyboard as it opens, with or without a window manager, and
// keeps Esc, Return and Enter for itself: they answer it and never reach the
// window below. One with a parent belongs to the parent's window: it is shown
// as that window's transient (the window system keeps it above its window and
// knows whose it is) and is rejected when that window is hidden or closed.
class QBaseDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QBaseDialog(QWidget *parent = nullptr);

    void setVisible(bool visible) override;
    // The window the dialog belongs to: its parent's window, or null.
    QWidget *ownerWindow() const;

    virtual void initDialog(QString styleSheetPath);
    virtual void loadDialogStyleSheet(QString path);
    virtual void onEscape();
    virtual void onEnter();

public slots:
    void onClose();
    void onOK();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowDragger *m_dragger = nullptr;
    QPointer<QWidget> m_watchedOwner;
};
