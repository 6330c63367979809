#pragma once

#include <QProcess>

// A child process that never outlives the program: when the program dies,
// however it dies, the child is asked to terminate (SIGTERM, which ffmpeg
// answers by finishing its output file). On the target platform a job object
// that ends with the program does the same.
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
