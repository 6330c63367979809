#include "HalvoraUpdateCheck.h"

#include "HalvoraLinkTable.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace {
const char kAddressVariable[] = "HALVORA_UPDATE_URL";
// The latest version's text is short; a longer answer is not one.
const qint64 kMostAnswerBytes = 4096;
} // namespace

HalvoraUpdateCheck::HalvoraUpdateCheck(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_limit(new QTimer(this))
{
    m_limit->setSingleShot(true);
    m_limit->setInterval(timeLimitMs);
    connect(m_limit, &QTimer::timeout, this, [this] {
        if (!m_reply)
            return;
        m_timedOut = true;
        m_reply->abort(); // finished follows, as for any failure
    });
}

HalvoraUpdateCheck::~HalvoraUpdateCheck()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QUrl HalvoraUpdateCheck::address(const QString &pageDir)
{
    const QString fromEnvironment = qEnvironmentVariable(kAddressVariable).trimmed();
    if (!fromEnvironment.isEmpty())
        return QUrl::fromUserInput(fromEnvironment, pageDir, QUrl::AssumeLocalFile);
    return HalvoraLinkTable(pageDir).urlFor(QStringLiteral("update"), QString());
}

int HalvoraUpdateCheck::compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        const qlonglong l = i < left.size() ? left.at(i).toLongLong() : 0;
        const qlonglong r = i < right.size() ? right.at(i).toLongLong() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool HalvoraUpdateCheck::isRunning() const
{
    return !m_reply.isNull();
}

void HalvoraUpdateCheck::start(const QUrl &address, const QString &runningVersion)
{
    if (isRunning())
        return;
    m_runningVersion = runningVersion;
    if (!address.isValid()) {
        QTimer::singleShot(0, this, [this] { emit finished(NotConfigured, QString(), QString()); });
        return;
    }
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_timedOut = false;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &HalvoraUpdateCheck::replied);
    m_limit->start();
}

void HalvoraUpdateCheck::replied()
{
    m_limit->stop();
    QNetworkReply *reply = m_reply;
    m_reply.clear();
    reply->deleteLater();

    if (m_timedOut) {
        emit finished(NoAnswer, QString(), tr("%1 秒内没有应答").arg(timeLimitMs / 1000));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        emit finished(NoAnswer, QString(), reply->errorString());
        return;
    }
    const QString answer = QString::fromUtf8(reply->read(kMostAnswerBytes));
    const QString latest = answer.section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression versionPattern(QStringLiteral("^\\d+(\\.\\d+)*$"));
    if (!versionPattern.match(latest).hasMatch()) {
        qDebug() << "halvora: update address answered" << answer.left(80);
        emit finished(Unreadable, QString(), QString());
        return;
    }
    emit finished(compareVersions(latest, m_runningVersion) > 0 ? Newer : Current, latest, QString());
}
