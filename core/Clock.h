#pragma once

#include <QDateTime>

#include <functional>

// The one clock of the process. File names, the engine log's timestamps, the
// task dialog's defaults and the scheduler read the wall time here; the
// elapsed-time count reads the steady count, which a change of the system
// clock never moves. A test that sets either sees it everywhere.
class Clock
{
public:
    using Source = std::function<QDateTime()>;
    using SteadySource = std::function<qint64()>;

    // The current local date-time.
    static QDateTime now();
    // Milliseconds on a steady count that only ever moves forward with real
    // time; only differences between two readings mean anything.
    static qint64 steadyMs();

    // Replaces the source of the time; an empty source restores the system clock.
    static void setSource(Source source);
    // Replaces the steady count; an empty source restores the system's.
    static void setSteadySource(SteadySource source);

private:
    static Source &source();
    static SteadySource &steadySource();
};
