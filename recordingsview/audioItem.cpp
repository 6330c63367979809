#include "audioItem.h"

#include "ui_audioItem.h"

#include "FormScaler.h"
#include "LabelElider.h"
#include "UiScale.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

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
