#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

namespace Ui {
class timeTaskItem;
}
class QMouseEvent;

// One row of the task dialog's list: the task's name, its start and end (of
// the occurrence to come, for a repeating task), its source and its state, an edit button and a delete button
// that report the index the dialog gave the row. The name takes the room the other columns leave and is
// elided to it, whole in its tool tip.
class timeTaskItem : public QWidget
{
    Q_OBJECT

public:
    // The columns of fixed width, in their order after the name.
    enum Column { StartColumn, EndColumn, SourceColumn, StateColumn, ActionColumn, ColumnCount };

    timeTaskItem(QString name, QString startText, QString endText, int rowIndex, QWidget *parent = nullptr);
    ~timeTaskItem() override;

    int taskIndex() const { return index; }

    void setTexts(const QString &name, const QString &startText, const QString &endText);
    // The task's AudioSource, shown by its name, and the devices it records
    // from when they are not the default (elided to the column, whole in the
    // tool tip).
    void setSource(int audioSource, const QString &microphone = QString(), const QString &output = QString());
    // The task's TaskRepeat, told by the tool tips of its times.
    void setRepeat(int repeat);
    // The task's TaskState: its name, and a finished or missed row greyed.
    void setState(int state);
    // Marks the row whose task the dialog's form is editing.
    void setEditing(bool editing);

    // The names the rows show for an AudioSource and a TaskState.
    static QString sourceText(int audioSource);
    static QString stateText(int state);
    static QString repeatText(int repeat);

    // The widths the fixed columns need for any of their texts, in this
    // row's fonts; setColumnWidths gives them (both in Column order).
    QVector<int> neededWidths() const;
    void setColumnWidths(const QVector<int> &widths);

signals:
    void signal_deleteFile(int index);
    // The edit button, or a double click on the row.
    void signal_editTask(int index);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void repolish();

    Ui::timeTaskItem *ui;
    const int index;
};
