#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

class ChildProcess;
class QTimer;

// One run of the tool that must end by itself within a limit (a join, a
// stream copy, a listing): started, watched by its signals and a timer, and
// reported once by ended(). A run past its limit is killed. Nothing waits.
class ToolRun : public QObject
{
    Q_OBJECT

public:
    explicit ToolRun(QObject *parent = nullptr);
    // A run still going is killed.
    ~ToolRun() override;

    // Starts words (the program, then its arguments) with the limit in ms.
    void start(const QStringList &words, int limitMs);
    bool isRunning() const;
    // Kills a run still going, without a report.
    void abandon();
    // Everything the run printed (both channels), taken once after ended().
    QByteArray takeOutput();
    // The exit code of a run that ended by itself.
    int exitCode() const;

    // The last lines of a run's output, for the log: a tool's whole output
    // can run to thousands of lines, and what went wrong is told at its end.
    static QString lastLines(const QByteArray &output, int lines = 12);

signals:
    // inTime: it ended by itself (not killed, not crashed) within the limit.
    void ended(bool inTime);

private:
    void finish(bool inTime);
    // A new process object for the next run; the one before is let go.
    void replaceProcess();

    ChildProcess *m_process = nullptr;
    QTimer *m_limit;
    // The limit passed and the run is being ended.
    bool m_expired = false;
    // How long a run past its limit may still be told as ended by itself.
    static constexpr int ExpiryGraceMs = 100;
};
