#pragma once

#include <QProcess>

// A child process that never outlives the program: when the program dies,
// however it dies, the child is asked to terminate (SIGTERM, which ffmpeg
// answers by finishing its output file): the kernel sends it, as the
// parent-death signal set in the child. Windows has no such request; a job
// object closed with the program would end the child at once, without its
// file finished, and none is made here.
class ChildProcess : public QProcess
{
    Q_OBJECT

public:
    explicit ChildProcess(QObject *parent = nullptr);
    // A process still running is killed and not waited for.
    ~ChildProcess() override;

    // Kills the process if it still runs, without waiting for it, and lets
    // go of the object: it leaves its parent, tells its receivers nothing
    // more, and deletes itself once the process has been reaped (its own
    // finished signal, through the event loop). The caller drops the pointer
    // and runs its next program in a new object.
    static void killAndRelease(QProcess *process);

protected:
    void setupChildProcess() override;
};
