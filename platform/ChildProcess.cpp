#include "ChildProcess.h"

#include <QCoreApplication>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <sys/prctl.h>
#endif
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

#if defined(Q_OS_WIN)
namespace {
// The program's one job object: every child joins it, and the system closes
// the last handle to it when the program ends, which kills them all.
HANDLE killOnCloseJob()
{
    static const HANDLE job = [] {
        HANDLE handle = CreateJobObjectW(nullptr, nullptr);
        if (!handle)
            return handle;
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(handle, JobObjectExtendedLimitInformation, &limits, sizeof(limits))) {
            CloseHandle(handle);
            return HANDLE(nullptr);
        }
        return handle;
    }();
    return job;
}
} // namespace
#endif

ChildProcess::ChildProcess(QObject *parent) : QProcess(parent)
{
#if defined(Q_OS_WIN)
    // The child joins the job as soon as it runs. The capture tool starts no
    // programs of its own, so nothing it starts can slip out before then.
    connect(this, &QProcess::started, this, [this] {
        const HANDLE job = killOnCloseJob();
        if (!job)
            return;
        const HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(processId()));
        if (!child)
            return;
        AssignProcessToJobObject(job, child);
        CloseHandle(child);
    });
#endif
}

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
    // Out of its owner's tree, into the application's: a process that has
    // not ended when the program does is still cleaned up with it.
    QCoreApplication *app = QCoreApplication::instance();
    process->setParent(app && app->thread() == process->thread() ? app : nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Gone once it is no longer running: after its end, or after a start
    // that failed (which never says finished; it may be released from
    // within its own error report, before its state has changed).
    connect(process, &QProcess::stateChanged, process, [process](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning)
            process->deleteLater();
    });
    process->kill();
}

#if defined(Q_OS_UNIX)
void ChildProcess::setupChildProcess()
{
    // Runs in the child between fork and exec; the setting survives the exec
    // of the tool (and the stand-in's exec of the real ffmpeg).
    // A terminate request that comes before the exec ends the child at once,
    // whatever handler the program installed for itself.
    signal(SIGTERM, SIG_DFL);
#if defined(Q_OS_LINUX)
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The program may have died before the setting took effect.
    if (getppid() != parent)
        raise(SIGTERM);
    // The pipe is the one the program reads; a failure leaves its usual size.
    if (m_outputPipeBytes > 0)
        fcntl(STDOUT_FILENO, F_SETPIPE_SZ, m_outputPipeBytes);
#endif
}
#endif
