#include "HalvoraUpdateCheck.h"

#include "HalvoraLinkTable.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <thread>

namespace {
const char kAddressVariable[] = "HALVORA_UPDATE_URL";

// The digits a version part starts with, without leading zeros: "007" is
// "7", "0" and "" are "".
QString partValue(const QString &part)
{
    int end = 0;
    while (end < part.size() && part.at(end).isDigit() && part.at(end).unicode() < 128)
        ++end;
    int start = 0;
    while (start < end && part.at(start) == QLatin1Char('0'))
        ++start;
    return part.mid(start, end - start);
}

// One URL with its scheme, or else a file path. A one-letter scheme is a
// Windows drive letter ("C:/updates/latest.txt").
QUrl urlOrFile(const QString &text, const QString &baseDir)
{
    QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(
        QDir::cleanPath(QDir(baseDir).absoluteFilePath(QDir::fromNativeSeparators(text))));
}
} // namespace

// What the reading thread shares with the check: the check to tell, which
// goes (and never comes back) when the check no longer waits for this read.
struct HalvoraUpdateCheck::FileRead
{
    QMutex mutex;
    HalvoraUpdateCheck *check = nullptr;
};

HalvoraUpdateCheck::HalvoraUpdateCheck(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_limit(new QTimer(this))
{
    m_limit->setSingleShot(true);
    m_limit->setInterval(timeLimitMs);
    connect(m_limit, &QTimer::timeout, this, &HalvoraUpdateCheck::timedOut);
}

HalvoraUpdateCheck::~HalvoraUpdateCheck()
{
    dropReply();
    dropFileRead();
}

QUrl HalvoraUpdateCheck::address(const QString &pageDir)
{
    const QString fromEnvironment = qEnvironmentVariable(kAddressVariable).trimmed();
    if (!fromEnvironment.isEmpty())
        return urlOrFile(fromEnvironment, pageDir);
    return HalvoraLinkTable(pageDir).urlFor(QStringLiteral("update"), QString());
}

int HalvoraUpdateCheck::compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        const QString l = partValue(left.value(i));
        const QString r = partValue(right.value(i));
        // Without leading zeros, the longer number is the bigger one.
        if (l.size() != r.size())
            return l.size() < r.size() ? -1 : 1;
        const int order = QString::compare(l, r);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

bool HalvoraUpdateCheck::isRunning() const
{
    return m_running;
}

void HalvoraUpdateCheck::start(const QUrl &address, const QString &runningVersion)
{
    if (isRunning())
        return;
    m_runningVersion = runningVersion;
    if (!address.isValid() || address.isEmpty()) {
        QTimer::singleShot(0, this, [this] { emit finished(NotConfigured, QString(), QString()); });
        return;
    }
    m_running = true;
    m_answer.clear();
    m_limit->start();
    if (address.isLocalFile()) {
        startFileRead(address.toLocalFile());
        return;
    }
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_reply = m_network->get(request);
    // Only a little more than the most that is read is ever held.
    m_reply->setReadBufferSize(mostAnswerBytes + 1);
    connect(m_reply, &QNetworkReply::readyRead, this, &HalvoraUpdateCheck::replyDataArrived);
    connect(m_reply, &QNetworkReply::finished, this, &HalvoraUpdateCheck::replied);
}

void HalvoraUpdateCheck::startFileRead(const QString &path)
{
    // Opening a pipe waits for its writer, and a hung mount waits for ever:
    // the file is read on a thread of its own. The thread is not waited for;
    // when the check gave up, what it read goes nowhere.
    auto read = std::make_shared<FileRead>();
    read->check = this;
    m_fileRead = read;
    std::thread([read, path] {
        QByteArray answer;
        QString error;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            // Up to the first line's end, or one byte past the most that is read.
            char chunk[1024];
            while (answer.size() <= mostAnswerBytes && !answer.contains('\n')) {
                const qint64 got =
                    file.read(chunk, qMin<qint64>(sizeof chunk, mostAnswerBytes + 1 - answer.size()));
                if (got <= 0) {
                    if (got < 0)
                        error = file.errorString();
                    break;
                }
                answer.append(chunk, int(got));
            }
        } else {
            error = file.errorString();
        }
        QMutexLocker lock(&read->mutex);
        if (HalvoraUpdateCheck *check = read->check) {
            // Delivered on the check's thread; the check cannot go before the
            // event is posted (its destructor takes the lock), and its events
            // go with it.
            QMetaObject::invokeMethod(
                check,
                [check, read, answer, error] {
                    if (check->m_fileRead == read)
                        check->fileRead(answer, error);
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

void HalvoraUpdateCheck::fileRead(const QByteArray &answer, const QString &error)
{
    dropFileRead();
    if (!error.isEmpty()) {
        finish(NoAnswer, QString(), error);
        return;
    }
    answered(answer, answer.size() <= mostAnswerBytes);
}

void HalvoraUpdateCheck::replyDataArrived()
{
    if (!m_reply)
        return;
    // A body that comes with an error status is no answer; finished tells.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_reply->error() != QNetworkReply::NoError ||
        (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)))
        return;
    m_answer.append(m_reply->read(mostAnswerBytes + 1 - m_answer.size()));
    // The first line is all that counts: once it is there, or has grown past
    // any version, the rest is not waited for.
    if (m_answer.contains('\n') || m_answer.size() > mostAnswerBytes) {
        dropReply();
        answered(m_answer, false);
    }
}

void HalvoraUpdateCheck::replied()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    if (reply->error() != QNetworkReply::NoError) {
        const QString error = reply->errorString();
        dropReply();
        finish(NoAnswer, QString(), error);
        return;
    }
    m_answer.append(reply->read(mostAnswerBytes + 1 - m_answer.size()));
    dropReply();
    answered(m_answer, true);
}

void HalvoraUpdateCheck::timedOut()
{
    if (!m_running)
        return;
    // Part of an answer is not an answer; say which it was.
    const QString detail = m_answer.isEmpty() ? tr("%1 秒内没有应答").arg(timeLimitMs / 1000)
                                              : tr("%1 秒内没有收到完整的回答").arg(timeLimitMs / 1000);
    dropReply();
    dropFileRead();
    finish(NoAnswer, QString(), detail);
}

void HalvoraUpdateCheck::answered(const QByteArray &answer, bool complete)
{
    const int lineEnd = answer.indexOf('\n');
    if (lineEnd < 0 && (!complete || answer.size() > mostAnswerBytes)) {
        qDebug() << "halvora: update address answered more than" << mostAnswerBytes
                 << "bytes in its first line";
        finish(TooLong, QString(), QString());
        return;
    }
    const QString latest = QString::fromUtf8(answer.left(lineEnd < 0 ? answer.size() : lineEnd)).trimmed();
    static const QRegularExpression versionPattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    if (!versionPattern.match(latest).hasMatch()) {
        qDebug() << "halvora: update address answered" << latest.left(80);
        finish(Unreadable, QString(), QString());
        return;
    }
    finish(compareVersions(latest, m_runningVersion) > 0 ? Newer : Current, latest, QString());
}

void HalvoraUpdateCheck::finish(Outcome outcome, const QString &latest, const QString &detail)
{
    m_limit->stop();
    m_running = false;
    emit finished(outcome, latest, detail);
}

void HalvoraUpdateCheck::dropReply()
{
    QNetworkReply *reply = m_reply;
    m_reply.clear();
    if (!reply)
        return;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void HalvoraUpdateCheck::dropFileRead()
{
    if (!m_fileRead)
        return;
    QMutexLocker lock(&m_fileRead->mutex);
    m_fileRead->check = nullptr;
    lock.unlock();
    m_fileRead.reset();
}
