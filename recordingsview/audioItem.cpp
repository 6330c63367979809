#include "audioItem.h"

#include "ui_audioItem.h"

#include "FormScaler.h"
#include "LabelElider.h"
#include "UiScale.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <cmath>

audioItem::audioItem(QString fileName, QString audioLength, QString size, QString date, QWidget *parent)
    : audioItem(RecordingEntry{fileName, size, date, audioLength}, parent)
{
}

audioItem::audioItem(const RecordingEntry &entry, QWidget *parent)
    : QDialog(parent), ui(new Ui::audioItem), m_fileName(entry.fileName), m_folder(entry.folder)
{
    ui->setupUi(this);
    FormScaler::scale(this, uiScale);
    // Square buttons, their images as large as the form's, centred in the
    // column.
    for (QPushButton *button : {ui->btnPlay, ui->btnOpenDir, ui->btnDelete})
        button->setFixedSize(button->minimumSize());
    ui->horizontalLayout_3->insertStretch(0, 1);
    ui->horizontalLayout_3->addStretch(1);
    // Every row carries the same sheet: it is read and scaled once.
    static QString sheet;
    static float sheetScale = 0;
    if (sheet.isEmpty() || sheetScale != uiScale) {
        sheet = loadScaledStyleSheet(QStringLiteral(":/audioItem.css"));
        sheetScale = uiScale;
    }
    setStyleSheet(sheet);

    // Only the name may be cut: it ends with "…" and shows whole as its tool
    // tip. The other columns are made wide enough by the list.
    LabelElider::apply(ui->labelFileName, entry.fileName);
    ui->labelFileSize->setText(entry.size);
    ui->labelFileTime->setText(entry.date);
    ui->labelAudioLength->setText(entry.audioLength);

    connect(ui->btnOpenDir, &QPushButton::clicked, this, [this] { emit signal_openDir(m_folder); });
    connect(ui->btnDelete, &QPushButton::clicked, this,
            [this] { emit signal_deleteFile(m_fileName, m_folder); });
    connect(ui->btnPlay, &QPushButton::clicked, this, [this] { emit signal_play(m_fileName, m_folder); });
    // The buttons show only images: their tool tips name them for a screen reader too.
    ui->btnPlay->setToolTip(tr("播放"));
    ui->btnOpenDir->setToolTip(tr("打开所在文件夹"));
    ui->btnDelete->setToolTip(tr("删除"));
    for (QPushButton *button : {ui->btnPlay, ui->btnOpenDir, ui->btnDelete})
        button->setAccessibleName(button->toolTip());
    ui->labelFileName->installEventFilter(this);
}

audioItem::~audioItem()
{
    delete ui;
}

QSize audioItem::formSize()
{
    static QSize size;
    static float sizeScale = 0;
    if (sizeScale != uiScale) {
        QDialog form;
        Ui::audioItem layout;
        layout.setupUi(&form);
        FormScaler::scale(&form, uiScale);
        size = form.size();
        sizeScale = uiScale;
    }
    return size;
}

void audioItem::setColumnWidths(const QVector<int> &widths)
{
    QWidget *const columns[] = {ui->labelFileName, ui->labelAudioLength, ui->labelFileSize, ui->labelFileTime,
                                ui->frame_2};
    for (int i = 0; i < 5 && i < widths.size(); ++i)
        columns[i]->setFixedWidth(widths.at(i));
}

void audioItem::setMissing(bool missing, const QString &path)
{
    if (missing == m_missing && (!missing || toolTip().contains(path)))
        return;
    m_missing = missing;
    setToolTip(missing ? tr("录音文件已不存在：%1").arg(path) : QString());
    // The sheet greys the texts of a row whose property says so.
    setProperty("missing", missing);
    for (QLabel *label : findChildren<QLabel *>()) {
        label->style()->unpolish(label);
        label->style()->polish(label);
        label->update();
    }
}

void audioItem::startRename()
{
    if (!m_renameEdit) {
        m_renameEdit = new QLineEdit(ui->labelFileName->parentWidget());
        m_renameEdit->setObjectName(QStringLiteral("renameEdit"));
        m_renameEdit->setFocusPolicy(Qt::StrongFocus);
        m_renameEdit->installEventFilter(this);
    }
    QString base = m_fileName;
    if (base.endsWith(QLatin1String(".mp3")))
        base.chop(4);
    m_renameEdit->setText(base);
    m_renameEdit->setGeometry(ui->labelFileName->geometry());
    m_renameEdit->show();
    m_renameEdit->raise();
    m_renameEdit->selectAll();
    // The row and its list may not be active yet (a menu just closed).
    activateWindow();
    m_renameEdit->setFocus(Qt::OtherFocusReason);
}

void audioItem::finishRename(bool commit)
{
    if (!m_renameEdit || m_renameEdit->isHidden())
        return;
    const QString typed = m_renameEdit->text();
    m_renameEdit->hide();
    if (commit)
        // From the event loop: the answer may rebuild the list, this row too.
        QTimer::singleShot(0, this, [this, typed] { emit signal_rename(m_fileName, m_folder, typed); });
}

bool audioItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->labelFileName && event->type() == QEvent::MouseButtonDblClick) {
        startRename();
        return true;
    }
    if (watched == m_renameEdit) {
        if (event->type() == QEvent::KeyPress) {
            // The row is a dialog: Return would press its first button and
            // Esc would close it. Both belong to the editor here.
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                finishRename(key != Qt::Key_Escape);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // A menu or a window's passing activation leaves the editor open.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                finishRename(false);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void audioItem::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rowMenu"));
    QAction *rename = menu.addAction(tr("重命名"));
    rename->setObjectName(QStringLiteral("actionRename"));
    if (menu.exec(event->globalPos()) == rename)
        startRename();
}
