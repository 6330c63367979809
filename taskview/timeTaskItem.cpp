#include "timeTaskItem.h"

#include "AudioSource.h"
#include "FormScaler.h"
#include "LabelElider.h"
#include "TaskRepeat.h"
#include "TaskState.h"
#include "UiScale.h"
#include "ui_timeTaskItem.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QStyle>

namespace {

// A date and time as the rows show them ("yyyy-M-d hh:mm:ss") at their widest:
// two-digit month and day, every digit the font's widest.
QString widestDateTime(const QFontMetrics &metrics)
{
    QChar widest = QLatin1Char('0');
    for (char d = '0'; d <= '9'; ++d) {
        if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    }
    QString text = QStringLiteral("0000-00-00 00:00:00");
    text.replace(QLatin1Char('0'), widest);
    return text;
}

int widest(const QFontMetrics &metrics, const QStringList &texts)
{
    int width = 0;
    for (const QString &text : texts)
        width = qMax(width, metrics.horizontalAdvance(text));
    // A pixel for the rounding of the label's own measure.
    return width + 1;
}

// The width a layout gives a widget of fixed policy.
int layoutWidth(const QWidget *widget)
{
    return qBound(widget->minimumWidth(), widget->sizeHint().width(), widget->maximumWidth());
}

} // namespace

timeTaskItem::timeTaskItem(QString name, QString startText, QString endText, int rowIndex, QWidget *parent)
    : QWidget(parent), ui(new Ui::timeTaskItem), index(rowIndex)
{
    ui->setupUi(this);
    FormScaler::scale(this, uiScale);
    setStyleSheet(loadScaledStyleSheet(QStringLiteral(":/timeTaskItem.css")));
    ui->pushButton->setCursor(Qt::PointingHandCursor);
    ui->btnEdit->setCursor(Qt::PointingHandCursor);
    ui->labelTaskName->setCursor(Qt::PointingHandCursor);
    ui->pushButton->setToolTip(tr("删除任务"));
    // It shows only an image: its tool tip names it for a screen reader too.
    ui->pushButton->setAccessibleName(ui->pushButton->toolTip());
    ui->btnEdit->setToolTip(tr("修改任务"));
    ui->btnEdit->setText(tr("编辑"));
    // The label's font comes from the sheet; measure with that font, not the
    // default one the label has before it is polished.
    ensurePolished();
    for (QWidget *child : findChildren<QWidget *>())
        child->ensurePolished();
    setTexts(name, startText, endText);
    setSource(SystemAndMicrophone);
    setState(TaskWaiting);

    connect(ui->pushButton, &QPushButton::clicked, this, [this] { emit signal_deleteFile(this->index); });
    connect(ui->btnEdit, &QPushButton::clicked, this, [this] { emit signal_editTask(this->index); });
}

timeTaskItem::~timeTaskItem()
{
    delete ui;
}

void timeTaskItem::setTexts(const QString &name, const QString &startText, const QString &endText)
{
    LabelElider::apply(ui->labelTaskName, name);
    ui->labelStartTime->setText(startText);
    ui->labelEndTime->setText(endText);
}

void timeTaskItem::setSource(int audioSource, const QString &microphone, const QString &output)
{
    // Only the devices the source records from, and only those chosen by name.
    QStringList devices;
    if (audioSource != Microphone && !output.isEmpty())
        devices << output;
    if (audioSource != SystemSound && !microphone.isEmpty())
        devices << microphone;
    const QString source = sourceText(audioSource);
    if (devices.isEmpty()) {
        LabelElider::apply(ui->labelSource, source);
        return;
    }
    LabelElider::apply(ui->labelSource, tr("%1：%2").arg(source, devices.join(tr("、"))));
}

void timeTaskItem::setRepeat(int repeat)
{
    const QString tip = repeat == RepeatOnce ? QString() : tr("重复：%1").arg(repeatText(repeat));
    ui->labelStartTime->setToolTip(tip);
    ui->labelEndTime->setToolTip(tip);
}

void timeTaskItem::setState(int state)
{
    ui->labelState->setText(stateText(state));
    ui->labelState->setProperty("state", state);
    ui->frameMain->setProperty("over", state == TaskFinished || state == TaskMissed);
    repolish();
}

void timeTaskItem::setEditing(bool editing)
{
    ui->frameMain->setProperty("editing", editing);
    repolish();
}

QString timeTaskItem::sourceText(int audioSource)
{
    switch (audioSource) {
    case SystemSound:
        return tr("系统声音");
    case Microphone:
        return tr("麦克风");
    default:
        return tr("系统声音和麦克风");
    }
}

QString timeTaskItem::stateText(int state)
{
    switch (state) {
    case TaskRecording:
        return tr("录制中");
    case TaskFinished:
        return tr("已完成");
    case TaskMissed:
        return tr("已错过");
    default:
        return tr("等待");
    }
}

QString timeTaskItem::repeatText(int repeat)
{
    switch (repeat) {
    case RepeatDaily:
        return tr("每天");
    case RepeatWorkdays:
        return tr("工作日");
    case RepeatWeekly:
        return tr("每周");
    default:
        return tr("仅一次");
    }
}

QVector<int> timeTaskItem::neededWidths() const
{
    QVector<int> widths(ColumnCount);
    const QFontMetrics startMetrics(ui->labelStartTime->font());
    const QFontMetrics endMetrics(ui->labelEndTime->font());
    widths[StartColumn] = widest(startMetrics, {widestDateTime(startMetrics)});
    widths[EndColumn] = widest(endMetrics, {widestDateTime(endMetrics)});
    widths[SourceColumn] =
        widest(QFontMetrics(ui->labelSource->font()),
               {sourceText(SystemSound), sourceText(Microphone), sourceText(SystemAndMicrophone)});
    widths[StateColumn] =
        widest(QFontMetrics(ui->labelState->font()), {stateText(TaskWaiting), stateText(TaskRecording),
                                                      stateText(TaskFinished), stateText(TaskMissed)});
    // The buttons, and as much room after the last as between the columns.
    widths[ActionColumn] =
        layoutWidth(ui->btnEdit) + 2 * ui->horizontalLayout->spacing() + layoutWidth(ui->pushButton);
    return widths;
}

void timeTaskItem::setColumnWidths(const QVector<int> &widths)
{
    if (widths.size() != ColumnCount)
        return;
    ui->labelStartTime->setFixedWidth(widths[StartColumn]);
    ui->labelEndTime->setFixedWidth(widths[EndColumn]);
    ui->labelSource->setFixedWidth(widths[SourceColumn]);
    ui->labelState->setFixedWidth(widths[StateColumn]);
    // The buttons keep their sizes; what the header gives beyond them stays
    // after them.
    const int buttons =
        layoutWidth(ui->btnEdit) + ui->horizontalLayout->spacing() + layoutWidth(ui->pushButton);
    QMargins margins = ui->horizontalLayout->contentsMargins();
    margins.setRight(qMax(0, widths[ActionColumn] - buttons));
    ui->horizontalLayout->setContentsMargins(margins);
}

void timeTaskItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit signal_editTask(index);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void timeTaskItem::repolish()
{
    // The sheet picks colours by the properties just set.
    const QList<QWidget *> widgets = ui->frameMain->findChildren<QWidget *>() << ui->frameMain;
    for (QWidget *widget : widgets) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}
