/*
 * Attaches one elider per label, found again among the label's direct children, so that a repeated
 * apply updates it instead of adding a second filter. The elider recomputes which form of the text
 * fits whenever the label is resized or its font or style changes.
 */
#include "LabelElider.h"

#include <QEvent>
#include <QLabel>

LabelElider::LabelElider(QLabel *label, const QString &text, const QStringList &shorter)
    : QObject(label), m_label(label), m_text(text), m_shorter(shorter)
{
    // A minimum width of 1 lets the layout shrink the label below the width of its text.
    label->setMinimumWidth(1);
    label->installEventFilter(this);
}

void LabelElider::apply(QLabel *label, const QString &text, const QStringList &shorter)
{
    if (auto *existing = label->findChild<LabelElider *>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->m_text = text;
        existing->m_shorter = shorter;
        existing->update();
        return;
    }
    (new LabelElider(label, text, shorter))->update();
}

bool LabelElider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
                               event->type() == QEvent::StyleChange))
        update();
    return QObject::eventFilter(watched, event);
}

void LabelElider::update()
{
    const int room = m_label->contentsRect().width() - 2 * m_label->margin();
    const QFontMetrics metrics = m_label->fontMetrics();
    QString shown;
    for (const QString &form : QStringList(m_text) + m_shorter) {
        if (metrics.horizontalAdvance(form) <= room) {
            shown = form;
            break;
        }
    }
    // When no form fits, the last shorter form (or the full text when there is none) is cut with
    // "…" to the room, which is clamped at zero.
    if (shown.isNull())
        shown = metrics.elidedText(m_shorter.isEmpty() ? m_text : m_shorter.constLast(), Qt::ElideRight,
                                   qMax(room, 0));
    if (shown != m_label->text())
        m_label->setText(shown);
    m_label->setToolTip(shown == m_text ? QString() : m_text);
    // A screen reader reads the whole text, however much of it shows.
    if (m_label->accessibleName() != m_text)
        m_label->setAccessibleName(m_text);
}
