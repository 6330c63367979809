#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// One question to the update address: which version is the latest? The
// address answers with the latest version as plain text on its first line
// ("2.0.1.0"); anything after the first line is ignored.
//
// The address is the environment variable HALVORA_UPDATE_URL when set,
// else the "update" entry of links.json in the page folder; either may be a
// URL (http, https, file) or a file path. The check runs in the background
// and gives up after timeLimitMs.
class HalvoraUpdateCheck : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        NotConfigured, // no address is set
        NoAnswer,      // the address did not answer in time, or with an error
        Unreadable,    // the answer names no version
        Newer,         // the latest version is newer than the running one
        Current        // the running version is the latest, or newer
    };
    Q_ENUM(Outcome)

    static constexpr int timeLimitMs = 5000;

    explicit HalvoraUpdateCheck(QObject *parent = nullptr);
    ~HalvoraUpdateCheck() override;

    // The configured address; empty when none is.
    static QUrl address(const QString &pageDir);
    // <0, 0, >0 as a is older than, the same as or newer than b; numeric
    // parts separated by dots, missing parts count as 0.
    static int compareVersions(const QString &a, const QString &b);

    // Asks the address for the latest version; `finished` follows, always
    // after this returns. A check already running is not started again.
    void start(const QUrl &address, const QString &runningVersion);
    bool isRunning() const;

signals:
    // latest: the version the address named (for Newer, Current).
    void finished(HalvoraUpdateCheck::Outcome outcome, const QString &latest, const QString &detail);

private:
    void replied();

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_limit = nullptr;
    QString m_runningVersion;
    bool m_timedOut = false;
};
