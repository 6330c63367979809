#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <QVector>

namespace Ui {
class RecordByTime;
}
class QListWidgetItem;
class QShortcut;
class QToolTipWidget;
class TaskScheduler;
class timeTaskItem;

// The dialog in which scheduled recording tasks are entered, listed with
// their states and edited. It sends the user's requests out by signals and
// draws the tasks from the scheduler it is given: a row shows the task's
// times, source and state as the scheduler holds them, and follows its
// signals. The dialog itself keeps only what the scheduler does not know:
// each row and the task's name.
//
// Every task the dialog sends has an index that stays its identity for good:
// the index travels with the task (signal_sendTask, signal_taskChanged,
// signal_taskRemoved). The task gets its row once the scheduler has accepted
// it, and loses it when the scheduler removes it.
//
// A task may repeat (its rule chosen in comboBoxRepeat, a TaskRepeat by item
// index); its row shows the occurrence the scheduler holds, the next one once
// an occurrence is over. Tasks the scheduler already holds when the dialog
// is built (kept from an earlier run) get their rows at once, with the names
// kept with them; a new task's index follows the highest of theirs.
//
// Each time the dialog is shown for a new task, the form proposes the next
// whole minute as the start and thirty minutes later as the stop. Times are
// kept to the second, as the editors show them; a task that would record
// nothing (its stop not after its start, past, or less than a second away)
// is refused with a message and gets no row.
class RecordByTime : public QDialog
{
    Q_OBJECT

public:
    // The scheduler is only read; it must outlive the dialog.
    explicit RecordByTime(const TaskScheduler *scheduler, QWidget *parent = nullptr);
    ~RecordByTime() override;

    // The start and stop the form proposes at this moment: the minute after
    // now, and thirty minutes after that.
    static QDateTime defaultStart(const QDateTime &now);
    static QDateTime defaultEnd(const QDateTime &now);

    // The index of the task the form is editing, -1 when it enters a new one.
    int editedTask() const { return editingIndex; }

signals:
    // An accepted task, its times to the second as the form shows them.
    void signal_sendTime(QDateTime startDateTime, QDateTime endDateTime, int RecordDevice);
    // The same task with the index of its row, its TaskRepeat and its name;
    // emitted right after signal_sendTime.
    void signal_sendTask(int index, QDateTime startDateTime, QDateTime endDateTime, int RecordDevice,
                         int repeat, QString name);
    // The task with this index was edited: its new times, source, TaskRepeat and name.
    void signal_taskChanged(int index, QDateTime startDateTime, QDateTime endDateTime, int RecordDevice,
                            int repeat, QString name);
    // The row with this index was removed by the user.
    void signal_taskRemoved(int index);

public slots:
    // "创建", or "保存" while a task is edited.
    void slots_sendTime();
    void slot_RemoveItem(int index);
    // Brings the task's name, times and source into the form to be changed.
    void slot_editItem(int index);
    // Leaves the editing; the form proposes a new task again.
    void slot_cancelEdit();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QListWidgetItem *item = nullptr;
        timeTaskItem *widget = nullptr;
        QString name;
    };

    // The scheduler's signals.
    void taskStateChanged(int index, int state);
    void taskChanged(int index);
    void taskRemoved(int index);

    void addTaskRow(int index, const QString &name);
    // Shows the task as the scheduler holds it.
    void drawRow(int index);
    void saveEdit(const QDateTime &start, const QDateTime &end, int recordDevice, int repeat);
    void refuse(const QString &reason);
    void setDefaultTimes();
    void setFormTimes(const QDateTime &start, const QDateTime &end);
    int selectedDevice() const;
    int selectedRepeat() const;
    // A recording task keeps its start and source: their editors are locked.
    void lockRunningTaskFields();
    // Gives the header and every row the same column widths, the widest any
    // of them needs, and the rows the list's width.
    void fitColumns();
    bool isLive(int index) const;

    Ui::RecordByTime *ui;
    const TaskScheduler *m_scheduler;
    QDateTime lastStart;
    QDateTime lastEnd;
    // A row for every index ever given, by that index; an index whose task
    // was refused or removed keeps an entry without item, so that the
    // indexes of the others stay valid.
    QList<Row> rows;
    // The task being sent, and its name: its row comes when the scheduler
    // accepts it.
    int sendingIndex = -1;
    QString sendingName;
    int editingIndex = -1;
    // The name and repetition the form held for a new task before an edit began.
    QString newTaskName;
    int newTaskRepeat = 0;
    // Widths a row needs for its fixed columns, measured once on a row never shown.
    QVector<int> rowNeeds;
    QShortcut *escShortcut = nullptr;
    QToolTipWidget *refusalPrompt = nullptr;
};
