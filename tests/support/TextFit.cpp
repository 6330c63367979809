#include "TextFit.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

namespace {

constexpr QChar kEllipsis(0x2026);

QString describe(const QWidget *w, const QString &why)
{
    return QStringLiteral("%1 (%2): %3")
        .arg(w->objectName().isEmpty() ? QStringLiteral("<unnamed>") : w->objectName(),
             QString::fromLatin1(w->metaObject()->className()), why);
}

QString cut(const QString &text, int needW, int roomW, int needH, int roomH)
{
    return QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
        .arg(text)
        .arg(needW)
        .arg(needH)
        .arg(roomW)
        .arg(roomH);
}

// Object names whose texts may be elided on purpose, for the check under way.
QStringList g_elidable;

// Shortened to fit: the widget shows "…" and keeps the whole text as its tool tip.
bool elided(const QWidget *w, const QString &text)
{
    return text.contains(kEllipsis) && !w->toolTip().isEmpty() && w->toolTip() != text;
}

bool elidedOnPurpose(const QWidget *w, const QString &text)
{
    return g_elidable.contains(w->objectName()) && text.contains(kEllipsis) && !w->toolTip().isEmpty() &&
           w->toolTip() != text;
}

// Whether the widget shows on screen: it and its ancestors up to the window
// are visible.
bool shown(const QWidget *w)
{
    return w->isVisible() && !w->visibleRegion().isEmpty();
}

// The part of the widget (in its own coordinates) that its ancestors leave
// visible, compared with its whole rectangle.
QString clipped(const QWidget *w, const QWidget *window)
{
    QRect visible = w->rect();
    QPoint offset;
    for (const QWidget *p = w; p && p != window; p = p->parentWidget()) {
        offset += p->pos();
        const QWidget *parent = p->parentWidget();
        if (!parent)
            break;
        visible &= parent->rect().translated(-offset);
    }
    if (visible == w->rect())
        return QString();
    return QStringLiteral("only %1x%2 of %3x%4 inside its parents")
        .arg(visible.width())
        .arg(visible.height())
        .arg(w->width())
        .arg(w->height());
}

QString labelProblem(const QLabel *label)
{
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
        return QString();
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    const QFontMetrics fm(label->font());
    // A framed label without an indent of its own indents its text by half an
    // "x" on the side it is aligned to (QLabel's rule).
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = fm.horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0 && (label->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        room.adjust(indent, 0, 0, 0);
    if (label->wordWrap()) {
        const QRect need = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
        if (need.height() > room.height())
            return cut(text, need.width(), room.width(), need.height(), room.height());
        return QString();
    }
    const int width = fm.horizontalAdvance(text);
    if (elidedOnPurpose(label, text))
        return width > room.width() ? cut(text, width, room.width(), fm.height(), room.height()) : QString();
    if (elided(label, text))
        return QStringLiteral("\"%1\" is shown elided (whole: \"%2\")").arg(text, label->toolTip());
    const QRect need = fm.boundingRect(QRect(), Qt::TextShowMnemonic, text);
    const int needW = fm.horizontalAdvance(text);
    if (needW > room.width() || fm.height() > room.height() + 1)
        return cut(text, needW, room.width(), need.height(), room.height());
    return QString();
}

// A push button's, radio button's or check box's text (and icon) in the
// contents rectangle its style gives it.
QString buttonProblem(const QAbstractButton *button, QStyle::SubElement contents)
{
    const QString text = button->text();
    if (text.isEmpty() || elidedOnPurpose(button, text))
        return QString();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const auto *push = qobject_cast<const QPushButton *>(button);
    if (push && push->isFlat())
        option.features |= QStyleOptionButton::Flat;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const QFontMetrics fm(button->font());
    int needW = fm.horizontalAdvance(QString(text).remove(QLatin1Char('&')));
    if (!option.icon.isNull())
        needW += option.iconSize.width() + 4;
    if (needW > room.width() || fm.height() > room.height() + 1)
        return cut(text, needW, room.width(), fm.height(), room.height());
    return QString();
}

QString comboProblem(const QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = combo->currentText();
    const QRect room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    const QFontMetrics fm(combo->font());
    // Every choice must fit, not only the one shown now.
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        const int needW = fm.horizontalAdvance(text);
        if (needW > room.width() || fm.height() > room.height() + 1)
            return cut(text, needW, room.width(), fm.height(), room.height());
    }
    return QString();
}

QString editProblem(const QLineEdit *edit, const QString &text)
{
    if (text.isEmpty())
        return QString();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    room = room.marginsRemoved(margins);
    // QLineEdit keeps a horizontal margin of 2 and a vertical one of 1 inside.
    room.adjust(2, 1, -2, -1);
    const QFontMetrics fm(edit->font());
    const int needW = fm.horizontalAdvance(text);
    if (needW > room.width() || fm.height() > room.height() + 2)
        return cut(text, needW, room.width(), fm.height(), room.height());
    return QString();
}

} // namespace

QStringList TextFit::problems(QWidget *window, const QStringList &elidable)
{
    g_elidable = elidable;
    QStringList found;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        if (!shown(w))
            continue;
        // The line edit inside a spin box or combo box is judged with its owner.
        if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) ||
            qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        QString why;
        if (auto *label = qobject_cast<QLabel *>(w))
            why = labelProblem(label);
        else if (auto *button = qobject_cast<QPushButton *>(w))
            why = buttonProblem(button, QStyle::SE_PushButtonContents);
        else if (auto *radio = qobject_cast<QRadioButton *>(w))
            why = buttonProblem(radio, QStyle::SE_RadioButtonContents);
        else if (auto *check = qobject_cast<QCheckBox *>(w))
            why = buttonProblem(check, QStyle::SE_CheckBoxContents);
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            why = comboProblem(combo);
        else if (auto *dateTime = qobject_cast<QDateTimeEdit *>(w))
            why = editProblem(dateTime->findChild<QLineEdit *>(), dateTime->text());
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            why = editProblem(edit, edit->text());
        else
            continue;
        if (why.isEmpty() && w != window)
            why = clipped(w, window);
        if (!why.isEmpty())
            found << describe(w, why);
    }
    return found;
}
