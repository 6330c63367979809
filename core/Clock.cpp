/*
 * Keeps the replaceable time sources as function-local statics made on first use. When a source is
 * empty, it falls back to the system clock or to a QElapsedTimer.
 */
#include "Clock.h"

#include <QElapsedTimer>

Clock::Source &Clock::source()
{
    static Source current;
    return current;
}

Clock::SteadySource &Clock::steadySource()
{
    static SteadySource current;
    return current;
}

QDateTime Clock::now()
{
    const Source &current = source();
    return current ? current() : QDateTime::currentDateTime();
}

qint64 Clock::steadyMs()
{
    const SteadySource &current = steadySource();
    if (current)
        return current();
    // This timer starts at the first call made without a source and lasts for the whole process,
    // so the system count runs from that moment.
    static QElapsedTimer steady = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return steady.elapsed();
}

void Clock::setSource(Source source)
{
    Clock::source() = std::move(source);
}

void Clock::setSteadySource(SteadySource source)
{
    Clock::steadySource() = std::move(source);
}
