/*
 * Shows one window's notices one at a time as QToolTipWidget dialogs. post queues a title and text
 * unless that pair is already open or waiting, and opens it when nothing is shown. When a dialog
 * finishes it is deleted, and the queue is dropped if the window is hidden. The next notice opens
 * on a later turn of the event loop, and only while the window is visible.
 */
#include "NoticeQueue.h"

#include "QToolTipWidget.h"
#include "WindowCentring.h"

#include <QMoveEvent>
#include <QTimer>
#include <QWidget>

NoticeQueue::NoticeQueue(QWidget *owner) : QObject(owner), m_owner(owner)
{
    owner->installEventFilter(this);
}

bool NoticeQueue::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner && event->type() == QEvent::Move && m_current) {
        const auto *move = static_cast<QMoveEvent *>(event);
        // The notice moves by the window's own shift, so its offset from the window, whether set
        // by centreOver or by the user, stays the same.
        m_current->move(m_current->pos() + move->pos() - move->oldPos());
    }
    return QObject::eventFilter(watched, event);
}

void NoticeQueue::post(const QString &title, const QString &text)
{
    const QPair<QString, QString> notice(title, text);
    // Duplicates are judged by title and text together: the same title with another text is
    // queued.
    if ((m_current && m_currentTitle == title && m_currentText == text) || m_waiting.contains(notice))
        return;
    m_waiting.enqueue(notice);
    if (!m_current)
        showNext();
}

void NoticeQueue::clear()
{
    m_waiting.clear();
    if (m_current)
        m_current->reject();
}

void NoticeQueue::showNext()
{
    if (m_current || m_waiting.isEmpty())
        return;
    const QPair<QString, QString> notice = m_waiting.dequeue();
    auto *dialog = new QToolTipWidget(m_owner);
    dialog->setObjectName(QStringLiteral("notice"));
    dialog->setTipText1(notice.first);
    dialog->setTipText2(notice.second, Qt::AlignLeft);
    dialog->setBtnOpera1(QString(), false);
    dialog->setBtnOpera2(tr("确定"), true);
    m_current = dialog;
    m_currentTitle = notice.first;
    m_currentText = notice.second;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        dialog->deleteLater();
        m_current = nullptr;
        const QString title = m_currentTitle;
        // Closed because its window went: the others go with it.
        if (!m_owner->isVisible())
            m_waiting.clear();
        emit noticeClosed(title);
        // The next opens once this one's window is gone.
        QTimer::singleShot(0, this, [this] {
            if (m_owner->isVisible())
                showNext();
        });
    });
    dialog->growToFitText();
    // Over the middle of the window it is about, not wherever new windows go.
    WindowCentring::centreOver(dialog, m_owner);
    dialog->show();
}
