#include "VoiceList.h"

#include "ui_VoiceList.h"

#include "AccessibleFactory.h"
#include "FormScaler.h"
#include "RecordingCatalogue.h"
#include "ShadowFrame.h"
#include "UiScale.h"
#include "WindowDragger.h"
#include "audioItem.h"

#include <algorithm>

#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>

VoiceList::VoiceList(QWidget *parent)
    : QWidget(parent), ui(new Ui::VoiceList), escShortcut(new QShortcut(this))
{
    ui->setupUi(this);
    FormScaler::scale(this, uiScale);
    setWindowTitle(tr("录音列表"));
    setWindowIcon(QIcon(QStringLiteral(":/images/title.png")));

    escShortcut->setKey(QKeySequence(Qt::Key_Escape));
    connect(escShortcut, &QShortcut::activated, this, &QWidget::hide);

    setWindowFlag(Qt::FramelessWindowHint, true);
    setAttribute(Qt::WA_TranslucentBackground, true);

    ShadowFrame::install(this, ShadowFrame::CompanionTone);
    new WindowDragger(this);

    // Rows get their widgets as they scroll into view.
    connect(ui->FileListWidget->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &VoiceList::makeVisibleRows);
    ui->FileListWidget->viewport()->installEventFilter(this);
    // The rows are exactly as wide as the list; the headers keep the rows'
    // column widths, whatever room the scroll bar takes.
    ui->FileListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->horizontalLayout->addStretch(1);
    // A screen reader reads each row's texts and finds its buttons in it.
    AccessibleFactory::exposeRowWidgets(ui->FileListWidget);

    refresh();
    setStyleSheet(loadScaledStyleSheet(QStringLiteral(":/voiceList.css")));

    // Closing only hides the window; it lives as long as its owner.
    connect(ui->btnClose, &QPushButton::clicked, this, [this] { ui->btnClose->window()->close(); });
}

VoiceList::~VoiceList()
{
    delete ui;
}

void VoiceList::setSaveFolder(const QString &folder)
{
    m_saveFolder = folder;
    refreshPresence();
}

void VoiceList::refreshPresence()
{
    QListWidget *list = ui->FileListWidget;
    for (int i = 0; i < list->count() && i < m_rows.size(); ++i) {
        if (auto *row = qobject_cast<audioItem *>(list->itemWidget(list->item(i)))) {
            showPresence(row, m_rows.at(i));
        }
    }
}

void VoiceList::showPresence(audioItem *row, const RecordingEntry &entry) const
{
    // Where an entry without a folder is cannot be told before the save
    // folder is known.
    if (entry.folder.isEmpty() && m_saveFolder.isEmpty())
        return;
    const QString path = entry.pathIn(m_saveFolder);
    row->setMissing(!QFileInfo::exists(path), path);
}

void VoiceList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A file may have gone while the window was hidden.
    refreshPresence();
}

void VoiceList::layOutColumns()
{
    QListWidget *list = ui->FileListWidget;
    QLabel *const headers[] = {ui->labelAudioName, ui->labelAudioLength, ui->labelAudioSize,
                               ui->labelBirthTime, ui->labelOperator};
    ui->labelAudioName->ensurePolished();
    const QFontMetrics metrics = ui->labelAudioName->fontMetrics();
    const int pad = FormScaler::scaled(16, uiScale);
    const auto widest = [&](QLabel *header, QString sample, QString RecordingEntry::*member) {
        int width = qMax(metrics.horizontalAdvance(header->text()), metrics.horizontalAdvance(sample));
        for (const RecordingEntry &entry : qAsConst(m_rows))
            width = qMax(width, metrics.horizontalAdvance(entry.*member));
        return width + pad;
    };
    const int length = widest(ui->labelAudioLength, QStringLiteral("00:00:00"), &RecordingEntry::audioLength);
    const int size = widest(ui->labelAudioSize, QStringLiteral("000.00MB"), &RecordingEntry::size);
    const int date = widest(ui->labelBirthTime, QStringLiteral("0000-00-00 00:00:00"), &RecordingEntry::date);
    // Three buttons of the row's form and their spacing, with room around.
    const int buttons =
        qMax(metrics.horizontalAdvance(ui->labelOperator->text()) + pad,
             3 * FormScaler::scaled(20, uiScale) + 2 * FormScaler::scaled(6, uiScale) + 2 * pad);
    const int room = list->viewport()->width();
    const int name = qMax(room - length - size - date - buttons,
                          metrics.horizontalAdvance(ui->labelAudioName->text()) + pad);
    const QVector<int> columns{name, length, size, date, buttons};
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (int i = 0; i < 5; ++i)
        headers[i]->setFixedWidth(columns.at(i));
    const QSize rowSize(name + length + size + date + buttons, audioItem::formSize().height());
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        item->setSizeHint(rowSize);
        if (auto *row = qobject_cast<audioItem *>(list->itemWidget(item)))
            row->setColumnWidths(m_columns);
    }
}

void VoiceList::setCatalogue(RecordingCatalogue *catalogue)
{
    if (m_catalogue)
        disconnect(m_catalogue, nullptr, this, nullptr);
    m_catalogue = catalogue;
    if (m_catalogue)
        connect(m_catalogue, &RecordingCatalogue::entriesChanged, this, &VoiceList::refresh);
    refresh();
}

namespace {
// Rows given their widgets at once by a refresh: more than the list shows at
// its largest, so that a freshly refreshed list never waits for its rows.
const int kRowsMadeAtOnce = 24;
// Rows beyond the visible ones that get their widgets ahead of scrolling.
const int kRowsAhead = 8;
} // namespace

void VoiceList::refresh()
{
    ui->FileListWidget->setUpdatesEnabled(false);
    ui->FileListWidget->clear();
    m_rows = m_catalogue ? m_catalogue->entries() : QVector<RecordingEntry>();
    std::reverse(m_rows.begin(), m_rows.end());
    // Every row has the size of the row's form; its widget comes later.
    const QSize rowSize = audioItem::formSize();
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *item = new QListWidgetItem;
        item->setSizeHint(rowSize);
        ui->FileListWidget->addItem(item);
    }
    m_columns.clear();
    layOutColumns();
    makeRows(0, qMin(m_rows.size(), kRowsMadeAtOnce) - 1);
    ui->FileListWidget->setUpdatesEnabled(true);
}

void VoiceList::makeRows(int first, int last)
{
    // Showing a row moves the focus into it, and the view then makes that
    // row its current one and scrolls to it; the rows are made where the
    // view stands, and it stays there.
    QListWidget *list = ui->FileListWidget;
    const QSignalBlocker quiet(list->verticalScrollBar());
    const int standing = list->verticalScrollBar()->value();
    for (int i = qMax(first, 0); i <= last && i < m_rows.size(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (list->itemWidget(item))
            continue;
        const RecordingEntry &entry = m_rows.at(i);
        auto *row = new audioItem(entry, nullptr);
        row->setColumnWidths(m_columns);
        showPresence(row, entry);
        connect(row, &audioItem::signal_openDir, this, &VoiceList::signal_openDir);
        connect(row, &audioItem::signal_deleteFile, this, &VoiceList::signal_deleteFile);
        connect(row, &audioItem::signal_rename, this, &VoiceList::signal_rename);
        connect(row, &audioItem::signal_play, this, &VoiceList::signal_play);
        // The view places the row. Without this, showing a QDialog centres it
        // over a window, which walks all top-level widgets for every row.
        row->setAttribute(Qt::WA_Moved);
        // A click on a row's button selects no row of the list: the buttons
        // take the focus from the keyboard (Tab) only, and show it.
        row->setFocusPolicy(Qt::NoFocus);
        for (QWidget *child : row->findChildren<QWidget *>())
            child->setFocusPolicy(qobject_cast<QPushButton *>(child) ? Qt::TabFocus : Qt::NoFocus);
        list->setItemWidget(item, row);
    }
    list->verticalScrollBar()->setValue(standing);
    list->setCurrentItem(nullptr);
}

void VoiceList::makeVisibleRows()
{
    QListWidget *list = ui->FileListWidget;
    // Until the view has laid its items out it finds none; the rows a
    // refresh makes at once cover the first screen meanwhile.
    QListWidgetItem *top = list->itemAt(QPoint(1, 1));
    if (!top)
        return;
    const int rowHeight = qMax(audioItem::formSize().height(), 1);
    const int first = list->row(top);
    makeRows(first, first + list->viewport()->height() / rowHeight + 1 + kRowsAhead);
}

bool VoiceList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->FileListWidget->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        layOutColumns();
        makeVisibleRows();
    }
    return QWidget::eventFilter(watched, event);
}
