// Recording settings and the save folder.
#include "Brevane.h"

#include "AppSettings.h"
#include "AudioDeviceChoice.h"
#include "EngineLog.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "Recorder.h"
#include "VoiceList.h"
#include "ui_Brevane.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>

void Brevane::restoreSettings()
{
    const AppSettings &settings = m_recorder->settings();
    showSaveFolder();
    voiceList->setSaveFolder(m_recorder->saveFolder());

    const auto restoreIndex = [](QComboBox *box, int index) {
        if (index >= 0 && index < box->count())
            box->setCurrentIndex(index);
    };
    restoreIndex(ui->comboboxVoiceFrom, settings.source());
    restoreIndex(ui->comboBoxQuality, settings.quality());
    showDevices();
    m_recorder->setBitRate(selectedBitRate());

    const bool floating = settings.floatingWindow();
    ui->radioButtonYes->setChecked(floating);
    ui->radioButtonNo->setChecked(!floating);
    if (floating) {
        // Beside the main window, once it is on the screen.
        QTimer::singleShot(0, this, [this] {
            if (!ui->radioButtonYes->isChecked() || m_recorder->hasShutDown())
                return;
            floatWidget->placeNear(frameGeometry());
            floatWidget->show();
        });
    }
}

void Brevane::connectSettings()
{
    // Only the user's own choices are remembered: a selector changed by the
    // program itself is not.
    connect(ui->comboboxVoiceFrom, QOverload<int>::of(&QComboBox::activated), m_recorder,
            &Recorder::rememberSource);
    connect(ui->comboBoxQuality, QOverload<int>::of(&QComboBox::activated), m_recorder,
            &Recorder::rememberQuality);
    // A device is chosen by its name; the first entry, the default, by none.
    connect(ui->comboboxMicrophone, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        m_recorder->chooseMicrophone(ui->comboboxMicrophone->itemData(index).toString());
    });
    connect(ui->comboboxOutput, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { m_recorder->chooseOutput(ui->comboboxOutput->itemData(index).toString()); });
    connect(m_recorder->devices(), &AudioDeviceChoice::devicesChanged, this, &Brevane::showDevices);
    connect(m_recorder->devices(), &AudioDeviceChoice::choiceChanged, this, &Brevane::showDevices);
    // Whatever changes the quality shown, scheduled recordings record at it too.
    connect(ui->comboBoxQuality, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { m_recorder->setBitRate(selectedBitRate()); });
    connect(ui->radioButtonYes, &QRadioButton::clicked, m_recorder,
            [this] { m_recorder->rememberFloatingWindow(true); });
    const auto floatingOff = [this] { m_recorder->rememberFloatingWindow(false); };
    connect(ui->radioButtonNo, &QRadioButton::clicked, this, floatingOff);
    connect(floatWidget, &FloatWidget::signal_hideFloat, this, floatingOff);
}

void Brevane::showDevices()
{
    const AudioDeviceChoice *devices = m_recorder->devices();
    const auto fill = [](QComboBox *box, const QStringList &names, const QString &chosen) {
        QSignalBlocker blocker(box);
        box->clear();
        box->addItem(tr("系统默认"), QString());
        for (const QString &name : names)
            box->addItem(name, name);
        // A remembered device not listed (yet) is shown until a listing
        // judges it.
        if (!chosen.isEmpty() && !names.contains(chosen))
            box->addItem(chosen, chosen);
        box->setCurrentIndex(qMax(0, box->findData(chosen)));
        // The whole name, however narrow the box.
        box->setToolTip(box->currentIndex() > 0 ? box->currentText() : QString());
    };
    fill(ui->comboboxMicrophone, devices->microphones(), devices->microphone());
    fill(ui->comboboxOutput, devices->outputs(), devices->output());
}

void Brevane::slot_changeSaveDir()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("选择文件夹"), m_recorder->saveFolder(),
                                                             QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return;
    // The user's choice holds for the next starts too.
    m_recorder->chooseSaveFolder(chosen);
    ui->labelPath->repaint();
    ui->btnChangeDir->repaint();
    ui->btnOpenDir->repaint();
}

void Brevane::showSaveFolder()
{
    // The label keeps its fixed size: a long path is cut in the middle,
    // keeping its beginning and the folder's own name, and the whole path is
    // its tool tip.
    QLabel *label = ui->labelPath;
    label->ensurePolished();
    // A framed label without an indent of its own indents its text by half an
    // "x" on the side it is aligned to.
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const int room = qMax(label->contentsRect().width() - 2 * label->margin() - indent, 0);
    const QFontMetrics metrics = label->fontMetrics();
    const QString saveFolder = m_recorder->saveFolder();
    QString text = saveFolder;
    if (metrics.horizontalAdvance(text) > room) {
        // The last folder with the separators around it.
        const int cut =
            saveFolder.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\][^/\\\\]+[/\\\\]*$")));
        const QString tail = cut > 0 ? saveFolder.mid(cut) : QString();
        int headRoom = room - metrics.horizontalAdvance(tail);
        const int least = metrics.horizontalAdvance(QStringLiteral("/\u2026"));
        text.clear();
        // Measured apart, the two pieces can come out a pixel narrower than
        // together; shorten the beginning until the whole fits.
        while (!tail.isEmpty() && headRoom > least) {
            text = metrics.elidedText(saveFolder.left(cut), Qt::ElideRight, headRoom) + tail;
            if (metrics.horizontalAdvance(text) <= room)
                break;
            text.clear();
            headRoom -= 2;
        }
        if (text.isEmpty())
            text = metrics.elidedText(saveFolder, Qt::ElideMiddle, room);
    }
    label->setText(text);
    label->setToolTip(Platform::toNativeSeparators(saveFolder));
}

void Brevane::slot_openSaveDir()
{
    // The folder is kept in the platform's own notation; the same string goes
    // on being the prefix of every recording's path.
    m_recorder->useNativeSaveFolder();
    Platform::openFolder(m_recorder->saveFolder());
}
