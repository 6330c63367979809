#include "ToolRun.h"

#include "ChildProcess.h"
#include "ToolCommand.h"

#include <QTimer>

ToolRun::ToolRun(QObject *parent) : QObject(parent), m_limit(new QTimer(this))
{
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        // Past its limit. A run that did end by itself while this program
        // was stopped has its end waiting in the event loop beside the limit:
        // it is given a moment to be told by its normal exit before the run
        // counts as not ended by itself, is killed and let go.
        m_expired = true;
        QTimer::singleShot(ExpiryGraceMs, this, [this, process = m_process] {
            if (!m_expired || process != m_process)
                return;
            m_expired = false;
            replaceProcess();
            emit ended(false);
        });
    });
    replaceProcess();
}

void ToolRun::replaceProcess()
{
    // The run still going is killed and left to end in the background.
    ChildProcess::killAndRelease(m_process);
    m_process = new ChildProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this](int, QProcess::ExitStatus status) {
                if (m_limit->isActive() || m_expired)
                    finish(status == QProcess::NormalExit);
            });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && m_limit->isActive())
            finish(false);
    });
}

ToolRun::~ToolRun()
{
    ChildProcess::killAndRelease(m_process);
}

void ToolRun::start(const QStringList &words, int limitMs)
{
    m_limit->start(limitMs);
    ToolCommand::start(m_process, words);
}

bool ToolRun::isRunning() const
{
    return m_limit->isActive() || m_expired;
}

void ToolRun::abandon()
{
    m_limit->stop();
    m_expired = false;
    if (m_process->state() != QProcess::NotRunning)
        replaceProcess();
}

QByteArray ToolRun::takeOutput()
{
    // A run killed at its limit left nothing to read: its process was let go.
    return m_process->isOpen() ? m_process->readAll() : QByteArray();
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
