#pragma once

#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>

// The wall clock of a program started by the test, moved from outside the
// process by libfaketime (Debian's faketime package): the library is preloaded
// into the program and reads the time to report from a file that the test
// rewrites, so the program and every process it starts (the capture tool and
// its ffmpeg) see the same time. Only the wall time is moved; the steady
// (monotonic) clock stays real, so timers, elapsed times and the sound server's
// timing keep running as they do without it.
class ProgramClock
{
public:
    // The clock file lives in folder; stopAt() or runFrom() writes it first.
    explicit ProgramClock(const QString &folder);

    // Whether the preload library is there to be used.
    static bool isAvailable();
    static QString library();

    // Adds what makes a program started with env follow this clock.
    void addTo(QProcessEnvironment &env) const;

    // Stops the clock at value: the program reads value until it is moved again.
    bool stopAt(const QDateTime &value);
    // Sets the clock to value (less the part of a second the real time is
    // into) and lets it run on with real time from now.
    bool runFrom(const QDateTime &value);

    // The time the program reads now.
    QDateTime now() const;

private:
    bool write(const QString &line);

    QString path;
    bool running = false;
    QDateTime stoppedAt;
    qint64 offsetSecs = 0;
};
