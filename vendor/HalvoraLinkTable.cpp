/*
 * Maps link keys to URLs. The constructor seeds three built-in keys with file names chosen by the
 * locale, then loadConfig lays any entries from links.json in the page folder over them. urlFor
 * turns a page into either its own URL or an absolute file URL under the page folder, and attaches
 * the caller's query.
 */
#include "HalvoraLinkTable.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {
// One-letter schemes are Windows drive letters ("C:/pages/x.html"), not URLs.
bool isUrlWithScheme(const QString &page)
{
    // In strict mode, text that is not a valid URL comes out invalid and is then treated as a
    // path.
    const QUrl url(page, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1;
}
} // namespace

HalvoraLinkTable::HalvoraLinkTable(const QString &pageDir) : m_pageDir(pageDir)
{
    // The pages are in Chinese, and in English beside them as NAME.en.html;
    // the program's language is the default locale it sets.
    const QString suffix =
        QLocale().language() == QLocale::English ? QStringLiteral(".en.html") : QStringLiteral(".html");
    for (const char *key : {"tutorial", "home", "chatwithus"})
        m_pages.insert(QLatin1String(key), QLatin1String(key) + suffix);
    // The file is read after the defaults so that its entries replace them.
    loadConfig();
}

void HalvoraLinkTable::loadConfig()
{
    QFile file(QDir(m_pageDir).filePath(configFileName()));
    if (!file.exists())
        return;
    // Opening a pipe of that name would wait for its writer.
    if (!QFileInfo(file.fileName()).isFile()) {
        qDebug() << "halvora: ignoring" << file.fileName() << "(not a regular file) - using built-in links";
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "halvora: cannot read" << file.fileName() << file.errorString()
                 << "- using built-in links";
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Any read or parse failure leaves the built-in table whole.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qDebug() << "halvora: ignoring" << file.fileName() << "(not a JSON object:" << error.errorString()
                 << ") - using built-in links";
        return;
    }
    const QJsonObject links = document.object();
    for (auto it = links.constBegin(); it != links.constEnd(); ++it) {
        // A bad entry is skipped on its own; the other entries still apply.
        if (!it.value().isString()) {
            qDebug() << "halvora: link" << it.key() << "in" << file.fileName() << "is not a string, ignored";
            continue;
        }
        // A page of only spaces trims to "", which disables the key.
        m_pages.insert(it.key(), it.value().toString().trimmed());
    }
}

QUrl HalvoraLinkTable::urlFor(const QString &key, const QString &extra) const
{
    const QString page = m_pages.value(key);
    if (page.isEmpty())
        return QUrl();
    QUrl url = isUrlWithScheme(page)
                   ? QUrl(page, QUrl::StrictMode)
                   : QUrl::fromLocalFile(
                         QDir::cleanPath(QDir(m_pageDir).absoluteFilePath(QDir::fromNativeSeparators(page))));
    if (!extra.isEmpty())
        url.setQuery(extra);
    return url;
}
