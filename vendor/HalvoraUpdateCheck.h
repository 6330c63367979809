#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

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
// and gives up after timeLimitMs, whatever holds it up: a server that does
// not answer or never stops answering, a file that is a pipe nobody writes
// to, a mount that hangs. Nothing of it runs on the calling thread that
// could block: a file is read on a thread of its own, which is left behind
// when it does not come back in time. Only the first mostAnswerBytes of an
// answer are ever read.
class HalvoraUpdateCheck : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        NotConfigured, // no address is set
        NoAnswer,      // the address did not answer in time, or with an error
        Unreadable,    // the answer names no version
        Newer,         // the latest version is newer than the running one
        Current,       // the running version is the latest, or newer
        TooLong        // the answer's first line is longer than any version
    };
    Q_ENUM(Outcome)

    static constexpr int timeLimitMs = 5000;
    // A version fits many times over; a longer first line is not one.
    static constexpr int mostAnswerBytes = 4096;

    explicit HalvoraUpdateCheck(QObject *parent = nullptr);
    ~HalvoraUpdateCheck() override;

    // The configured address; empty when none is. Looks at no file: a file
    // path is taken as it is written, relative ones to pageDir.
    static QUrl address(const QString &pageDir);
    // <0, 0, >0 as a is older than, the same as or newer than b; numeric
    // parts separated by dots, missing parts count as 0. Parts of any length
    // compare by their value: leading zeros do not count, and no part is too
    // big.
    static int compareVersions(const QString &a, const QString &b);

    // Asks the address for the latest version; `finished` follows, always
    // after this returns. A check already running is not started again.
    void start(const QUrl &address, const QString &runningVersion);
    bool isRunning() const;

signals:
    // latest: the version the address named (for Newer, Current).
    void finished(HalvoraUpdateCheck::Outcome outcome, const QString &latest, const QString &detail);

private:
    struct FileRead;

    void startFileRead(const QString &path);
    void fileRead(const QByteArray &answer, const QString &error);
    void replyDataArrived();
    void replied();
    void timedOut();
    // Ends the check with the answer received: complete when the address
    // said all it had to say.
    void answered(const QByteArray &answer, bool complete);
    void finish(Outcome outcome, const QString &latest, const QString &detail);
    void dropReply();
    void dropFileRead();

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<FileRead> m_fileRead;
    QByteArray m_answer;
    QTimer *m_limit = nullptr;
    QString m_runningVersion;
    bool m_running = false;
};
