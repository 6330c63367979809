// The main window's share of the recordings catalogue: it owns the
// catalogue, enters every finished recording and hands the catalogue to the
// list window, which shows its entries as they change.
#include "Brevane.h"

#include "EngineLog.h"
#include "Platform.h"
#include "RecordingCatalogue.h"
#include "VoiceList.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
// How often an unsaved catalogue is tried again.
constexpr int kCatalogueRetryMs = 10000;
} // namespace

void Brevane::loadCatalogue()
{
    const QString path = RecordingCatalogue::defaultFilePath();
    // When the program folder cannot be written, the catalogue lives in the
    // user's data folder; one already beside the program is taken along.
    const QString besideProgram = Platform::programDir() + QStringLiteral("/Brevane.json");
    if (Platform::applicationDirMoved() && !QFileInfo::exists(path) && QFileInfo::exists(besideProgram))
        QFile::copy(besideProgram, path);
    catalogue = std::make_unique<RecordingCatalogue>(path);
    catalogue->load();
    voiceList->setCatalogue(catalogue.get());

    catalogueRetry = new QTimer(this);
    catalogueRetry->setInterval(kCatalogueRetryMs);
    connect(catalogueRetry, &QTimer::timeout, this, [this] {
        if (!catalogue->hasUnsavedChanges() || catalogue->write())
            catalogueRetry->stop();
    });

    const QString keptAs = catalogue->unreadableKeptAs();
    if (!keptAs.isEmpty()) {
        // Told once the window is up, over it.
        QTimer::singleShot(0, this, [this, keptAs] {
            showNotice(tr("录音列表无法读取"),
                       tr("录音列表文件无法读取，已原样保存为 %1。\n新的录音会记入新的列表。")
                           .arg(Platform::toNativeSeparators(keptAs)));
        });
    }
}

QString Brevane::catalogueSaveProblem()
{
    if (!catalogue->hasUnsavedChanges() || catalogueRetry->isActive())
        return QString();
    // The entries stay in memory: they are tried again now and then, with
    // every change, and once more when the program ends.
    catalogueRetry->start();
    return tr("录音列表 %1 无法写入：%2。\n录音文件已保存；列表会稍后再试着保存，退出程序前也会再保存一次。")
        .arg(Platform::toNativeSeparators(catalogue->filePath()), catalogue->lastWriteError());
}

void Brevane::saveUnsavedCatalogue()
{
    if (catalogue->hasUnsavedChanges() && !catalogue->write())
        writeLog(QStringLiteral("catalogue still unsaved at exit: ") + catalogue->lastWriteError());
}
