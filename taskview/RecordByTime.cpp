#include "RecordByTime.h"

#include "AccessibleFactory.h"
#include "Clock.h"
#include "EngineLog.h"
#include "FormScaler.h"
#include "QToolTipWidget.h"
#include "ShadowFrame.h"
#include "TaskRepeat.h"
#include "TaskScheduler.h"
#include "TaskState.h"
#include "TimeTyping.h"
#include "UiScale.h"
#include "WindowCentring.h"
#include "WindowDragger.h"
#include "timeTaskItem.h"
#include "ui_RecordByTime.h"

#include <QDebug>
#include <QEvent>
#include <QIcon>
#include <QShortcut>
#include <QShowEvent>

namespace {

// The whole minute a date-time lies in: seconds and milliseconds 0.
QDateTime wholeMinute(const QDateTime &value)
{
    const QTime time = value.time();
    return QDateTime(value.date(), QTime(time.hour(), time.minute()));
}

// The whole second: what the time editors show and the scheduler keeps.
QDateTime wholeSecond(const QDateTime &value)
{
    const QTime time = value.time();
    return QDateTime(value.date(), QTime(time.hour(), time.minute(), time.second()));
}

// The rows show the times to the second, as the editors take them.
QString rowText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-M-d hh:mm:ss"));
}

} // namespace

RecordByTime::RecordByTime(const TaskScheduler *scheduler, QWidget *parent)
    : QDialog(parent), ui(new Ui::RecordByTime), m_scheduler(scheduler)
{
    ui->setupUi(this);
    const QSize designSize = size();
    FormScaler::scale(this, uiScale);
    // The scaler reads the size after raising the minimum, which has already
    // grown the dialog: give it its design size at the scale.
    resize(FormScaler::scaled(designSize.width(), uiScale), FormScaler::scaled(designSize.height(), uiScale));
    setWindowTitle(tr("定时录制"));
    setWindowIcon(QIcon(QStringLiteral(":/images/title.png")));
    // The radio buttons' marks grow with the scale, as their texts do.
    const int mark = FormScaler::scaled(16, uiScale);
    setStyleSheet(loadScaledStyleSheet(QStringLiteral(":/RecordByTime.css")) +
                  QStringLiteral("\nQRadioButton::indicator { width: %1px; height: %1px; }\n").arg(mark));
    ui->lineEditTaskName->setMaxLength(40);
    // A screen reader reads each task row's texts and finds its buttons in it.
    AccessibleFactory::exposeRowWidgets(ui->listWidgetTask);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    for (QWidget *widget :
         {static_cast<QWidget *>(ui->btnClose), static_cast<QWidget *>(ui->btnCreateTask),
          static_cast<QWidget *>(ui->btnCancelEdit), static_cast<QWidget *>(ui->dateEditStartDay),
          static_cast<QWidget *>(ui->dateEditEndDay), static_cast<QWidget *>(ui->timeEditStartTime),
          static_cast<QWidget *>(ui->timeEditEndTime)})
        widget->setCursor(Qt::PointingHandCursor);

    for (QDateEdit *day : {ui->dateEditStartDay, ui->dateEditEndDay}) {
        day->setCalendarPopup(true);
        day->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    for (QTimeEdit *time : {ui->timeEditStartTime, ui->timeEditEndTime}) {
        time->setDisplayFormat(QStringLiteral("hh:mm:ss"));
        TimeTyping::install(time);
    }
    // Item index = TaskRepeat.
    for (int repeat : {RepeatOnce, RepeatDaily, RepeatWorkdays, RepeatWeekly})
        ui->comboBoxRepeat->addItem(timeTaskItem::repeatText(repeat));
    ui->labelRepeat->setText(tr("重复："));
    setDefaultTimes();
    ui->lineEditTaskName->setText(QStringLiteral("task1"));
    ui->btnCancelEdit->setText(tr("取消修改"));
    ui->btnCancelEdit->hide();

    connect(ui->btnCreateTask, &QPushButton::clicked, this, &RecordByTime::slots_sendTime);
    connect(ui->btnCancelEdit, &QPushButton::clicked, this, &RecordByTime::slot_cancelEdit);
    connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::close);
    escShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escShortcut, &QShortcut::activated, this, &QWidget::hide);

    setAttribute(Qt::WA_TranslucentBackground);
    ShadowFrame::install(this, ShadowFrame::CompanionTone);
    new WindowDragger(this);

    {
        timeTaskItem probe(QString(), QString(), QString(), -1, this);
        rowNeeds = probe.neededWidths();
    }
    ui->listWidgetTask->viewport()->installEventFilter(this);
    fitColumns();

    // Tasks kept from an earlier run; the indexes between them stay unused.
    const QList<int> kept = scheduler->taskIndexes();
    for (int index : kept) {
        if (index < 0)
            continue;
        while (rows.size() <= index)
            rows.append(Row());
        addTaskRow(index, scheduler->task(index)->name);
    }

    connect(scheduler, &TaskScheduler::taskStateChanged, this, &RecordByTime::taskStateChanged);
    connect(scheduler, &TaskScheduler::taskChanged, this, &RecordByTime::taskChanged);
    connect(scheduler, &TaskScheduler::taskRemoved, this, &RecordByTime::taskRemoved);
}

RecordByTime::~RecordByTime()
{
    delete ui;
}

QDateTime RecordByTime::defaultStart(const QDateTime &now)
{
    return wholeMinute(now).addSecs(60);
}

QDateTime RecordByTime::defaultEnd(const QDateTime &now)
{
    return defaultStart(now).addSecs(30 * 60);
}

void RecordByTime::setDefaultTimes()
{
    const QDateTime now = Clock::now();
    setFormTimes(defaultStart(now), defaultEnd(now));
}

void RecordByTime::setFormTimes(const QDateTime &start, const QDateTime &end)
{
    ui->dateEditStartDay->setDate(start.date());
    ui->timeEditStartTime->setTime(start.time());
    ui->dateEditEndDay->setDate(end.date());
    ui->timeEditEndTime->setTime(end.time());
}

int RecordByTime::selectedRepeat() const
{
    return qMax(0, ui->comboBoxRepeat->currentIndex());
}

int RecordByTime::selectedDevice() const
{
    if (ui->radioButton1->isChecked())
        return 0;
    if (ui->radioButton2->isChecked())
        return 1;
    return 2;
}

void RecordByTime::showEvent(QShowEvent *event)
{
    // Opened for a new task: the times proposed are those of now, not of
    // the moment the dialog was built or last used.
    if (!event->spontaneous() && editingIndex < 0)
        setDefaultTimes();
    QDialog::showEvent(event);
    fitColumns();
}

void RecordByTime::hideEvent(QHideEvent *event)
{
    // Closing the dialog abandons an edit under way.
    if (!event->spontaneous() && editingIndex >= 0)
        slot_cancelEdit();
    QDialog::hideEvent(event);
}

bool RecordByTime::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->listWidgetTask->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, event);
}

void RecordByTime::slots_sendTime()
{
    // What the editors show is what is scheduled, seconds included.
    lastStart = wholeSecond(QDateTime(ui->dateEditStartDay->date(), ui->timeEditStartTime->time()));
    lastEnd = wholeSecond(QDateTime(ui->dateEditEndDay->date(), ui->timeEditEndTime->time()));
    const int recordDevice = selectedDevice();
    const int repeat = selectedRepeat();

    if (!(lastStart < lastEnd)) {
        qDebug() << "time err: start time can not bigger end time";
        refuse(tr("开始时间必须早于停止时间"));
        return;
    }
    // The scheduler ends a task as soon as its end has come, so a task whose
    // end is not ahead would never record: refuse it here, before it gets a
    // row.
    const QDateTime now = Clock::now();
    if (!(now < lastEnd)) {
        writeErrorText(QStringLiteral("can not record audio: end time must bigger current time"));
        refuse(tr("停止时间已过，请重新设置停止时间"));
        return;
    }
    // Nor would one whose end is less than a second away.
    if (qMax(now, lastStart).msecsTo(lastEnd) < 1000) {
        refuse(tr("录制时间不足一秒，请重新设置停止时间"));
        return;
    }
    if (editingIndex >= 0) {
        saveEdit(lastStart, lastEnd, recordDevice, repeat);
        return;
    }

    // The index is taken whether or not the scheduler accepts the task.
    const int index = rows.size();
    rows.append(Row());
    sendingIndex = index;
    sendingName = ui->lineEditTaskName->text();
    emit signal_sendTime(lastStart, lastEnd, recordDevice);
    emit signal_sendTask(index, lastStart, lastEnd, recordDevice, repeat, sendingName);
    sendingIndex = -1;
}

void RecordByTime::saveEdit(const QDateTime &start, const QDateTime &end, int recordDevice, int repeat)
{
    const int index = editingIndex;
    const std::optional<TaskScheduler::TaskView> task = m_scheduler->task(index);
    // The form's locks keep these; the task may have started while the
    // form was open, before the locks came.
    if (task && task->state == TaskRecording && (start != task->start || recordDevice != task->audioSource)) {
        lockRunningTaskFields();
        refuse(tr("任务正在录制，只能修改停止时间"));
        return;
    }
    const QString name = ui->lineEditTaskName->text();
    rows[index].name = name;
    slot_cancelEdit();
    emit signal_taskChanged(index, start, end, recordDevice, repeat, name);
    // The name is the dialog's own: it shows even when nothing else changed.
    drawRow(index);
}

void RecordByTime::refuse(const QString &reason)
{
    if (!refusalPrompt) {
        refusalPrompt = new QToolTipWidget(this);
        refusalPrompt->setTipText1(tr("无法创建任务"));
        refusalPrompt->setBtnOpera1(QString(), false);
        refusalPrompt->setBtnOpera2(tr("确定"), true);
    }
    refusalPrompt->setTipText1(editingIndex >= 0 ? tr("无法保存修改") : tr("无法创建任务"));
    refusalPrompt->setTipText2(reason, Qt::AlignHCenter | Qt::AlignTop);
    WindowCentring::centreOver(refusalPrompt, this);
    refusalPrompt->show();
    refusalPrompt->raise();
}

void RecordByTime::addTaskRow(int index, const QString &name)
{
    Row &row = rows[index];
    row.name = name;
    row.widget = new timeTaskItem(name, QString(), QString(), index, this);
    connect(row.widget, &timeTaskItem::signal_deleteFile, this, &RecordByTime::slot_RemoveItem);
    connect(row.widget, &timeTaskItem::signal_editTask, this, &RecordByTime::slot_editItem);
    row.item = new QListWidgetItem;
    ui->listWidgetTask->addItem(row.item);
    ui->listWidgetTask->setItemWidget(row.item, row.widget);
    drawRow(index);
    fitColumns();
}

void RecordByTime::drawRow(int index)
{
    const std::optional<TaskScheduler::TaskView> task = m_scheduler->task(index);
    if (!task || !isLive(index))
        return;
    const Row &row = rows.at(index);
    row.widget->setTexts(row.name, rowText(task->start), rowText(task->end));
    row.widget->setSource(task->audioSource, task->microphone, task->output);
    row.widget->setRepeat(task->repeat);
    row.widget->setState(task->state);
}

bool RecordByTime::isLive(int index) const
{
    return index >= 0 && index < rows.size() && rows.at(index).item;
}

void RecordByTime::slot_RemoveItem(int index)
{
    // The row goes when the scheduler has removed the task.
    if (isLive(index))
        emit signal_taskRemoved(index);
}

void RecordByTime::taskStateChanged(int index, int state)
{
    Q_UNUSED(state)
    // The task just sent was accepted: it gets its row. Tasks entered
    // elsewhere (their indexes count down from -1) get none.
    if (sendingIndex >= 0 && index == sendingIndex && !isLive(index))
        addTaskRow(index, sendingName);
    if (!isLive(index))
        return;
    drawRow(index);
    if (index == editingIndex)
        lockRunningTaskFields();
}

void RecordByTime::taskChanged(int index)
{
    drawRow(index);
}

void RecordByTime::taskRemoved(int index)
{
    if (!isLive(index))
        return;
    if (index == editingIndex)
        slot_cancelEdit();
    QListWidgetItem *item = rows.at(index).item;
    rows[index].item = nullptr;
    rows[index].widget = nullptr;
    // The row widget goes later, through the list: it may be the sender.
    ui->listWidgetTask->removeItemWidget(item);
    delete ui->listWidgetTask->takeItem(ui->listWidgetTask->row(item));
}

void RecordByTime::slot_editItem(int index)
{
    const std::optional<TaskScheduler::TaskView> task = m_scheduler->task(index);
    if (!isLive(index) || !task)
        return;
    if (editingIndex >= 0 && isLive(editingIndex)) {
        rows.at(editingIndex).widget->setEditing(false);
    } else {
        newTaskName = ui->lineEditTaskName->text();
        newTaskRepeat = selectedRepeat();
    }
    editingIndex = index;
    const Row &row = rows.at(index);
    row.widget->setEditing(true);
    ui->lineEditTaskName->setText(row.name);
    setFormTimes(task->start, task->end);
    QRadioButton *radios[] = {ui->radioButton1, ui->radioButton2, ui->radioButton3};
    radios[qBound(0, task->audioSource, 2)]->setChecked(true);
    ui->comboBoxRepeat->setCurrentIndex(qBound(0, task->repeat, ui->comboBoxRepeat->count() - 1));
    ui->btnCreateTask->setText(tr("保存"));
    ui->btnCancelEdit->show();
    lockRunningTaskFields();
    ui->lineEditTaskName->setFocus(Qt::OtherFocusReason);
    ui->lineEditTaskName->selectAll();
}

void RecordByTime::slot_cancelEdit()
{
    if (editingIndex < 0)
        return;
    if (isLive(editingIndex))
        rows.at(editingIndex).widget->setEditing(false);
    editingIndex = -1;
    ui->btnCreateTask->setText(tr("创建"));
    ui->btnCancelEdit->hide();
    lockRunningTaskFields();
    ui->lineEditTaskName->setText(newTaskName);
    ui->comboBoxRepeat->setCurrentIndex(newTaskRepeat);
    setDefaultTimes();
}

void RecordByTime::lockRunningTaskFields()
{
    const std::optional<TaskScheduler::TaskView> task =
        editingIndex >= 0 ? m_scheduler->task(editingIndex) : std::nullopt;
    const bool running = task && task->state == TaskRecording;
    const QString why = running ? tr("任务正在录制，只能修改停止时间") : QString();
    QWidget *locked[] = {ui->dateEditStartDay, ui->timeEditStartTime, ui->radioButton1, ui->radioButton2,
                         ui->radioButton3};
    if (running) {
        ui->dateEditStartDay->setDate(task->start.date());
        ui->timeEditStartTime->setTime(task->start.time());
        QRadioButton *radios[] = {ui->radioButton1, ui->radioButton2, ui->radioButton3};
        radios[qBound(0, task->audioSource, 2)]->setChecked(true);
    }
    for (QWidget *widget : locked) {
        widget->setEnabled(!running);
        widget->setToolTip(why);
    }
}

void RecordByTime::fitColumns()
{
    QLabel *headers[timeTaskItem::ColumnCount] = {ui->label_6, ui->label_7, ui->label_11, ui->label_12,
                                                  ui->label_8};
    QVector<int> widths = rowNeeds;
    widths.resize(timeTaskItem::ColumnCount);
    for (int column = 0; column < timeTaskItem::ColumnCount; ++column) {
        headers[column]->ensurePolished();
        const QFontMetrics metrics(headers[column]->font());
        widths[column] = qMax(widths[column], metrics.horizontalAdvance(headers[column]->text()) + 1);
        headers[column]->setFixedWidth(widths[column]);
    }

    // The list gives its rows the width of its viewport, narrower while the
    // scroll bar shows; the header leaves the same room on its right, so
    // that the columns stay over each other.
    QListWidget *list = ui->listWidgetTask;
    const int rowWidth = list->viewport()->width();
    QMargins margins = ui->horizontalLayout_6->contentsMargins();
    margins.setRight(qMax(0, list->width() - 2 * list->frameWidth() - rowWidth));
    ui->horizontalLayout_6->setContentsMargins(margins);
    for (const Row &row : qAsConst(rows)) {
        if (!row.item)
            continue;
        row.widget->setColumnWidths(widths);
        const int height = qMax(row.widget->minimumHeight(), row.widget->sizeHint().height());
        row.item->setSizeHint(QSize(qMax(rowWidth, 0), height));
    }
}
