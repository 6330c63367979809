#include "ToolRun.h"

#include "ChildProcess.h"
#include "ToolCommand.h"

#include <QTimer>

ToolRun::ToolRun(QObject *parent) : QObject(parent), m_limit(new QTimer(this))
{
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        // Past its limit: killed, and reported as not ended by itself.
        replaceProcess();
        emit ended(false);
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
                if (m_limit->isActive())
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
    if (m_process->state() != QProcess::NotRunning)
        replaceProcess();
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
    emit ended(inTime);
}
