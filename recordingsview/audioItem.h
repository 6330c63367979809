#pragma once

#include "RecordingEntry.h"

#include <QDialog>
#include <QVector>

class QLineEdit;

namespace Ui {
class audioItem;
}

// One row of the recordings list: the four texts of a catalogue entry and
// the play, open-folder and delete buttons, which only emit signals. Each
// signal carries the entry's folder (empty for an entry without one: the
// current save folder).
//
// A row whose file is gone shows it: its texts are greyed and its tool tip
// says so. The name is cut with "…" when it is wider than its column (the
// whole name is then its tool tip); the other columns are given room for
// their texts by the list (setColumnWidths).
//
// The name is renamed in place: a double click on it, or "重命名" from the
// row's context menu, opens an editor over it holding the name without
// ".mp3"; Return asks for the rename (signal_rename), Esc or leaving the
// editor takes it back.
class audioItem : public QDialog
{
    Q_OBJECT

public:
    audioItem(QString fileName, QString audioLength, QString size, QString date, QWidget *parent = nullptr);
    explicit audioItem(const RecordingEntry &entry, QWidget *parent = nullptr);
    ~audioItem() override;

    // The size of a row as its form lays it out at the current uiScale (the
    // list's row height).
    static QSize formSize();

    // Widths of the name, duration, size, date and button columns.
    void setColumnWidths(const QVector<int> &widths);

    // Greys the row and says in its tool tip that the file at path is missing;
    // false takes it back.
    void setMissing(bool missing, const QString &path = QString());
    bool isMissing() const { return m_missing; }

    // Opens the editor over the name.
    void startRename();

signals:
    void signal_openDir(QString folder);
    void signal_deleteFile(QString fileName, QString folder);
    void signal_play(QString fileName, QString folder);
    // The user asks for the file to be called newName (as typed).
    void signal_rename(QString fileName, QString folder, QString newName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void finishRename(bool commit);

    Ui::audioItem *ui;
    QString m_fileName;
    QString m_folder;
    bool m_missing = false;
    QLineEdit *m_renameEdit = nullptr;
};
