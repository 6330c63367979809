#include "ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

ChildProcess::ChildProcess(QObject *parent) : QProcess(parent) {}

ChildProcess::~ChildProcess()
{
    if (state() == QProcess::NotRunning)
        return;
    // QProcess would wait for the end here; a killed process is reaped by
    // the system instead, without holding up the caller.
    kill();
    setProcessState(QProcess::NotRunning);
}

void ChildProcess::killAndRelease(QProcess *process)
{
    if (!process)
        return;
    process->disconnect();
    process->setParent(nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
            &QObject::deleteLater);
    process->kill();
}

void ChildProcess::setupChildProcess()
{
    // Runs in the child between fork and exec; the setting survives the exec
    // of the tool (and the stand-in's exec of the real ffmpeg).
    // A terminate request that comes before the exec ends the child at once,
    // whatever handler the program installed for itself.
    signal(SIGTERM, SIG_DFL);
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The program may have died before the setting took effect.
    if (getppid() != parent)
        raise(SIGTERM);
}
