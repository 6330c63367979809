#include "ToolRun.h"

#include "ChildProcess.h"
#include "ToolCommand.h"

#include <QTimer>

ToolRun::ToolRun(QObject *parent)
    : QObject(parent), m_process(new ChildProcess(this)), m_limit(new QTimer(this))
{
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_limit->setSingleShot(true);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int, QProcess::ExitStatus status) {
                if (m_limit->isActive() || m_expired)
                    finish(status == QProcess::NormalExit);
            });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && m_limit->isActive())
            finish(false);
    });
    connect(m_limit, &QTimer::timeout, this, [this] {
        // Past its limit: killed, and reported as not ended by itself. A run
        // that did end by itself before the kill (this program was stopped
        // while it ran, and the limit and the end come together) is told by
        // its normal exit, reported while it is reaped.
        m_expired = true;
        ChildProcess::killAndReap(m_process, m_limitMs);
        if (m_expired) {
            m_expired = false;
            emit ended(false);
        }
    });
}

ToolRun::~ToolRun()
{
    m_process->disconnect(this);
    ChildProcess::killAndReap(m_process, m_limitMs);
}

void ToolRun::start(const QStringList &words, int limitMs)
{
    m_limitMs = limitMs;
    m_limit->start(limitMs);
    ToolCommand::start(m_process, words);
}

bool ToolRun::isRunning() const
{
    return m_limit->isActive();
}

void ToolRun::abandon()
{
    m_limit->stop();
    m_expired = false;
    ChildProcess::killAndReap(m_process, m_limitMs);
}

QByteArray ToolRun::takeOutput()
{
    return m_process->readAll();
}

int ToolRun::exitCode() const
{
    return m_process->exitCode();
}

void ToolRun::finish(bool inTime)
{
    m_limit->stop();
    m_expired = false;
    emit ended(inTime);
}

QString ToolRun::lastLines(const QByteArray &output, int lines)
{
    // Progress lines end with a carriage return; each counts as a line.
    QString text = QString::fromUtf8(output);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList kept = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (kept.size() > lines)
        kept = kept.mid(kept.size() - lines);
    return kept.join(QLatin1Char('\n'));
}
