/*
 * Gives the program one entry point per library service: the free functions pass straight to the
 * HalvoraLibrary singleton, and HalvoraHelper covers the GUI side (a recommendation label, the
 * about dialog and update checks). An update check runs through one HalvoraUpdateCheck that the
 * helper owns. Its finished signal calls showUpdateOutcome, which reads the m_updateInteractive
 * flag stored when the check was started and decides whether a window is worth showing. Every
 * widget path first makes sure a QApplication exists, and otherwise only logs.
 */
#include "Halvora.h"

#include "HalvoraAboutDialog.h"
#include "HalvoraLibrary.h"
#include "HalvoraLinkTable.h"
#include "HalvoraUpdateCheck.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace {
// Object name that marks the strip, so showRecommendations can find one it already added and never
// adds a second to the same host.
const char recommendStripName[] = "halvoraRecommendStrip";

// Widgets need a QApplication; without one the GUI calls do nothing.
bool haveWidgetApplication(const char *what)
{
    // qobject_cast gives null for a plain QCoreApplication or a QGuiApplication, so only a full
    // widget application passes.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    qDebug() << "halvora:" << what << "needs a QApplication, ignored";
    return false;
}

QString applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    // An application that set no version of its own reports the build's HALVORA_FALLBACK_VERSION.
    return version.isEmpty() ? QStringLiteral(HALVORA_FALLBACK_VERSION) : version;
}

QString applicationTitle()
{
    const QString title = HalvoraLibrary::instance().appTitle();
    // A non-empty title held by the library wins; an empty one falls back to the display name.
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

// Resource paths are case-sensitive, file names on the target platform are
// not: a resource path that names nothing is looked up again one segment at
// a time, ignoring letter case. Returns the path unchanged when nothing matches.
QString resolveResourcePath(const QString &path)
{
    // Non-resource paths, existing resource paths and the empty path all come back untouched.
    if (!path.startsWith(QLatin1String(":/")) || QFileInfo::exists(path))
        return path;
    QString resolved = QStringLiteral(":");
    // For ":/Img/Logo.PNG" the segments are "Img" and "Logo.PNG". ":/" is listed and a match such
    // as "img" gives ":/img", then ":/img/" is listed and a match such as "logo.png" gives
    // ":/img/logo.png".
    const QStringList segments = path.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : segments) {
        const QStringList entries =
            QDir(resolved + QLatin1Char('/')).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // When two entries differ only in case, the first one in listing order wins.
        const auto match = std::find_if(entries.cbegin(), entries.cend(), [&segment](const QString &entry) {
            return entry.compare(segment, Qt::CaseInsensitive) == 0;
        });
        // A single unmatched segment ends the search, and the image then fails to load at the
        // caller.
        if (match == entries.cend())
            return path;
        resolved += QLatin1Char('/') + *match;
    }
    return resolved;
}

// The image given by halvoraSetAboutImage, else the window's icon (which is the
// application's icon when the window has none), else nothing.
QPixmap aboutImage(const QWidget *window)
{
    // An empty configured path skips straight to the window icon.
    const QString path = resolveResourcePath(HalvoraLibrary::instance().aboutImage());
    if (!path.isEmpty()) {
        const QPixmap image(path);
        if (!image.isNull())
            return image;
        qDebug() << "halvora: about image" << path << "cannot be loaded, using the window icon";
    }
    const QIcon icon = window ? window->windowIcon() : QApplication::windowIcon();
    // The icon is rendered at 64×64; with no icon at all, the dialog gets a null pixmap.
    return icon.isNull() ? QPixmap() : icon.pixmap(64, 64);
}
} // namespace

void halvoraInit()
{
    HalvoraLibrary::instance().init();
}

void halvoraStartHttp(int workers)
{
    HalvoraLibrary::instance().startHttp(workers);
}

void halvoraSetAppTitle(const QString &title)
{
    HalvoraLibrary::instance().setAppTitle(title);
}

void halvoraStopHttp()
{
    HalvoraLibrary::instance().stopHttp();
}

void halvoraRelease()
{
    HalvoraLibrary::instance().release();
}

void halvoraSetAboutImage(const QString &path)
{
    HalvoraLibrary::instance().setAboutImage(path);
}

void halvoraOpenLink(const QString &key, const QString &extra)
{
    // Opening a URL needs only a GUI application, not widgets, so this check is looser than
    // haveWidgetApplication.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        qDebug() << "halvora: opening links needs a QGuiApplication, ignored";
        return;
    }
    // A fresh table per call rereads links.json, so edits to it apply without a restart.
    const QUrl url = HalvoraLinkTable(HalvoraLibrary::pageDir()).urlFor(key, extra);
    if (!url.isValid()) {
        qDebug() << "halvora: no page for link key" << key;
        return;
    }
    // Only local pages are checked for existence; any other scheme goes straight to the desktop.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        qDebug() << "halvora: page for link key" << key << "is missing:" << url.toLocalFile();
        return;
    }
    if (!QDesktopServices::openUrl(url))
        qDebug() << "halvora: cannot open" << url.toString() << "for link key" << key;
}

// The widget both owns the helper as its QObject parent and becomes the parent of the dialogs it
// opens; `other` is not used.
HalvoraHelper::HalvoraHelper(QWidget *parent, QObject *other) : QObject(parent), m_parentWidget(parent)
{
    Q_UNUSED(other)
}

HalvoraHelper::~HalvoraHelper() = default;

void HalvoraHelper::showRecommendations(QWidget *host)
{
    if (!host) {
        qDebug() << "halvora: no host for the recommendation strip";
        return;
    }
    // Only a direct child counts, so calling this again on the same host does nothing.
    if (host->findChild<QLabel *>(QLatin1String(recommendStripName), Qt::FindDirectChildrenOnly))
        return;
    auto *strip = new QLabel(tr("精选推荐：更多实用小工具，敬请期待"), host);
    strip->setObjectName(QLatin1String(recommendStripName));
    // A host that already has a layout gets the strip appended at its end; otherwise a margin-free
    // row layout is installed on the host.
    if (QLayout *layout = host->layout()) {
        layout->addWidget(strip);
    } else {
        auto *stripLayout = new QHBoxLayout(host);
        stripLayout->setContentsMargins(0, 0, 0, 0);
        stripLayout->addWidget(strip);
    }
}

void HalvoraHelper::showAboutBox()
{
    if (!haveWidgetApplication("the about box"))
        return;
    // Not on the stack: the parent window may be destroyed while the box is
    // open, and takes the box with it. Nothing of this object is touched after
    // exec() for the same reason.
    QPointer<HalvoraAboutDialog> dialog = new HalvoraAboutDialog(m_parentWidget);
    dialog->setAppTitle(applicationTitle());
    dialog->setVersion(applicationVersion());
    dialog->setImage(aboutImage(m_parentWidget));
    dialog->exec();
    // If the parent window died during exec(), the QPointer is null and deleting null does
    // nothing.
    delete dialog.data();
}

void HalvoraHelper::checkForUpdates(bool interactive)
{
    // One check at a time; a second request while one runs adds nothing.
    if (m_updateCheck && m_updateCheck->isRunning())
        return;
    // The check is created and connected once and then reused, so finished reaches
    // showUpdateOutcome exactly once per check.
    if (!m_updateCheck) {
        m_updateCheck = new HalvoraUpdateCheck(this);
        connect(m_updateCheck, &HalvoraUpdateCheck::finished, this,
                [this](HalvoraUpdateCheck::Outcome outcome, const QString &latest, const QString &detail) {
                    showUpdateOutcome(outcome, latest, detail);
                });
    }
    // A running check returned early above, so this flag always belongs to the check that is about
    // to start.
    m_updateInteractive = interactive;
    // The address is looked up again on every check, so a changed environment variable or
    // links.json applies to the next one.
    m_updateCheck->start(HalvoraUpdateCheck::address(HalvoraLibrary::pageDir()), applicationVersion());
}

void HalvoraHelper::showUpdateOutcome(int outcome, const QString &latest, const QString &detail)
{
    const QString running = applicationVersion();
    QString text;
    // Unreadable and any value not listed fall to the default text.
    switch (outcome) {
    case HalvoraUpdateCheck::Newer:
        text = tr("发现新版本 %1（当前版本 %2）。").arg(latest, running);
        break;
    case HalvoraUpdateCheck::Current:
        text = tr("当前已是最新版本（%1）").arg(running);
        break;
    case HalvoraUpdateCheck::NotConfigured:
        text = tr("无法检查更新：没有设置更新地址。");
        break;
    case HalvoraUpdateCheck::NoAnswer:
        text = tr("无法检查更新：更新服务器没有应答（%1）。").arg(detail);
        break;
    case HalvoraUpdateCheck::TooLong:
        // Shows the limit, mostAnswerBytes (4096 bytes).
        text = tr("无法检查更新：更新服务器的回答太长（第一行超过 %1 字节），不是版本号。")
                   .arg(HalvoraUpdateCheck::mostAnswerBytes);
        break;
    default:
        text = tr("无法检查更新：更新服务器的回答无法识别。");
        break;
    }
    // The text is always logged, even when no window follows.
    qDebug() << "halvora: update check:" << text;
    // Checked in the background, only news is worth a window.
    if (!m_updateInteractive && outcome != HalvoraUpdateCheck::Newer)
        return;
    if (!haveWidgetApplication("the update check"))
        return;
    // Newer and Current are informational; every failure is shown as a warning.
    auto *box = new QMessageBox(outcome == HalvoraUpdateCheck::Newer || outcome == HalvoraUpdateCheck::Current
                                    ? QMessageBox::Information
                                    : QMessageBox::Warning,
                                tr("检查更新"), text, QMessageBox::Ok, m_parentWidget);
    box->button(QMessageBox::Ok)->setText(tr("确定"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() is not modal and returns at once; the box frees itself on close and also goes when
    // its parent window goes.
    box->open();
}
