#pragma once

#include "RecordingCatalogue.h"
#include "RecordingEntry.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

class QShortcut;
class audioItem;

namespace Ui {
class VoiceList;
}

// The window listing the finished recordings, newest first. It shows the
// entries a RecordingCatalogue holds in memory, again each time they change,
// never reads or changes the catalogue's file, and relays the rows' button
// presses through its own signals, with the row's folder (empty for an entry
// without one, which means the current save folder).
//
// A row whose file is gone is greyed; whether it is, is looked at whenever
// the rows are made and each time the window is shown. The columns are as
// wide as their texts need, the name taking what is left.
class VoiceList : public QWidget
{
    Q_OBJECT

public:
    // Shows no recordings until it is given a catalogue.
    explicit VoiceList(QWidget *parent = nullptr);
    ~VoiceList() override;

    // Shows this catalogue's entries now and after every entriesChanged();
    // nullptr shows none. The catalogue stays its owner's; when it is
    // destroyed first the list keeps the rows it shows.
    void setCatalogue(RecordingCatalogue *catalogue);
    RecordingCatalogue *catalogue() const { return m_catalogue; }

    // Removes all rows and fills the list again from the catalogue's
    // entries, newest first. A row's widget is made when the row comes into
    // view, so a long catalogue costs only the rows that are looked at.
    void refresh();

    // The save folder of entries without a folder of their own.
    void setSaveFolder(const QString &folder);
    // Looks again which rows' files are missing.
    void refreshPresence();

signals:
    void signal_openDir(QString folder);
    void signal_deleteFile(QString fileName, QString folder);
    void signal_rename(QString fileName, QString folder, QString newName);
    void signal_play(QString fileName, QString folder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Gives every row from first to last (inclusive) that has none its widget.
    void makeRows(int first, int last);
    // The rows in view, and a few beyond, get their widgets.
    void makeVisibleRows();
    // Greys the row when the entry's file is missing.
    void showPresence(audioItem *row, const RecordingEntry &entry) const;
    // Sizes the columns of the header and of every row to their texts.
    void layOutColumns();

    Ui::VoiceList *ui;
    // The entries shown, newest first: row i shows m_rows[i].
    QVector<RecordingEntry> m_rows;
    // Name, duration, size, date and buttons, in pixels.
    QVector<int> m_columns;
    QString m_saveFolder;
    QShortcut *escShortcut;
    QPointer<RecordingCatalogue> m_catalogue;
};
