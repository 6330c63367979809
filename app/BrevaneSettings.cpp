// Recording settings and the save folder.
#include "Brevane.h"

#include "AppSettings.h"
#include "EngineLog.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "VoiceList.h"
#include "ui_Brevane.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

void Brevane::restoreSettings()
{
    settings = std::make_unique<AppSettings>();

    const QString remembered = settings->saveFolder();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) {
        saveFolder = remembered;
        if (!saveFolder.endsWith(QLatin1Char('/')) && !saveFolder.endsWith(QLatin1Char('\\')))
            saveFolder += Platform::nativeSeparator();
    } else {
        saveFolder = defaultSaveFolder();
        if (!remembered.isEmpty()) {
            // Forgotten, so that the next start does not say it again.
            settings->setSaveFolder(QString());
            settings->sync();
            writeLog(QStringLiteral("remembered save folder gone: ") + remembered);
            const QString text =
                tr("上次选择的保存文件夹 %1 已不存在，录音将保存到默认文件夹 %2。")
                    .arg(Platform::toNativeSeparators(remembered), Platform::toNativeSeparators(saveFolder));
            // Told once the window is up, over it.
            QTimer::singleShot(0, this, [this, text] { showNotice(tr("保存文件夹不存在"), text); });
        }
    }
    showSaveFolder();
    voiceList->setSaveFolder(saveFolder);

    const auto restoreIndex = [](QComboBox *box, int index) {
        if (index >= 0 && index < box->count())
            box->setCurrentIndex(index);
    };
    restoreIndex(ui->comboboxVoiceFrom, settings->source());
    restoreIndex(ui->comboBoxQuality, settings->quality());

    const bool floating = settings->floatingWindow();
    ui->radioButtonYes->setChecked(floating);
    ui->radioButtonNo->setChecked(!floating);
    if (floating) {
        // Beside the main window, once it is on the screen.
        QTimer::singleShot(0, this, [this] {
            if (!ui->radioButtonYes->isChecked() || shuttingDown)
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
    connect(ui->comboboxVoiceFrom, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        settings->setSource(index);
        settings->sync();
    });
    connect(ui->comboBoxQuality, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        settings->setQuality(index);
        settings->sync();
    });
    connect(ui->radioButtonYes, &QRadioButton::clicked, this, [this] {
        settings->setFloatingWindow(true);
        settings->sync();
    });
    const auto floatingOff = [this] {
        settings->setFloatingWindow(false);
        settings->sync();
    };
    connect(ui->radioButtonNo, &QRadioButton::clicked, this, floatingOff);
    connect(floatWidget, &FloatWidget::signal_hideFloat, this, floatingOff);
}

QString Brevane::defaultSaveFolder()
{
    // The first Documents location is the user's own; further entries are
    // not Documents folders of this user.
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    QString path = locations.isEmpty() ? QString() : locations.first();
    path += QStringLiteral("/ZeltoAudioRecord/");

    QDir dir;
    QString message;
    if (dir.exists(path))
        message = QStringLiteral("dir is exist");
    else if (dir.mkdir(path))
        message = QStringLiteral("create dir success");
    else
        message = QStringLiteral("error:create dir fail");
    writeLog(message);
    return path;
}

void Brevane::ensureSaveFolder()
{
    QDir dir;
    if (dir.exists(saveFolder))
        return;
    writeLog(dir.mkpath(saveFolder) ? QStringLiteral("create dir success")
                                    : QStringLiteral("error:create dir fail"));
}

void Brevane::slot_changeSaveDir()
{
    const QString chosen =
        QFileDialog::getExistingDirectory(this, tr("选择文件夹"), saveFolder, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return;
    setSaveFolder(chosen);
    // The user's choice holds for the next starts too.
    settings->setSaveFolder(saveFolder);
    settings->sync();
    ui->labelPath->repaint();
    ui->btnChangeDir->repaint();
    ui->btnOpenDir->repaint();
}

void Brevane::setSaveFolder(const QString &folder)
{
    saveFolder = Platform::toNativeSeparators(folder) + Platform::nativeSeparator();
    showSaveFolder();
    voiceList->setSaveFolder(saveFolder);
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

QString Brevane::currentSaveFolder() const
{
    return saveFolder;
}

void Brevane::slot_openSaveDir()
{
    // The folder is kept in the platform's own notation; the same string goes
    // on being the prefix of every recording's path.
    saveFolder = Platform::toNativeSeparators(saveFolder);
    showSaveFolder();
    voiceList->setSaveFolder(saveFolder);
    Platform::openFolder(saveFolder);
}
