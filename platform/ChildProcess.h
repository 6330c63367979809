#pragma once

#include <QProcess>

// A child process that never outlives the program: when the program dies,
// however it dies, the child ends too.
//  - On Unix the child asks the kernel for SIGTERM when its parent dies
//    (PR_SET_PDEATHSIG); ffmpeg answers SIGTERM by finishing its output file.
//  - On Windows the child is put into a job object that the program holds
//    open and that kills its processes when its last handle closes, which
//    the system does when the program ends. That end is a hard one: the
//    output file is left as far as it was written.
class ChildProcess : public QProcess
{
    Q_OBJECT

public:
    explicit ChildProcess(QObject *parent = nullptr);
    // A process still running is killed and not waited for.
    ~ChildProcess() override;

    // Kills the process if it still runs, without waiting for it, and lets
    // go of the object: it leaves its parent, tells its receivers nothing
    // more, and deletes itself once the process is no longer running (its
    // end, or a start that failed; through the event loop). The caller drops the pointer
    // and runs its next program in a new object.
    static void killAndRelease(QProcess *process);

    // Asks for a pipe of this many bytes on the child's standard output
    // (set before the start), so that a reader that is held up for a few
    // seconds does not hold the child still. Where the system cannot make
    // the pipe larger (Windows, over the user's limit) it stays as it is.
    void setOutputPipeBytes(int bytes) { m_outputPipeBytes = bytes; }

private:
    int m_outputPipeBytes = 0;

#if defined(Q_OS_UNIX)
protected:
    void setupChildProcess() override;
#endif
};
