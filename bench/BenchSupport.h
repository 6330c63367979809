#pragma once

// Small pieces shared by the benchmarks.

#include <QEventLoop>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// True once ffmpeg's progress output shows a time above zero: audio is being
// encoded into the file.
inline bool showsEncodedAudio(const QString &text)
{
    static const QRegularExpression progress(QStringLiteral("time=(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d\\d)"));
    auto it = progress.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1).toInt() + m.captured(2).toInt() + m.captured(3).toInt() + m.captured(4).toInt() > 0)
            return true;
    }
    return false;
}

// The engine echoes every line of the tool's output as debug output; the
// benchmarks print only warnings and worse.
inline void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Runs the event loop from a request until the first of the watched signals
// comes or the limit passes. run() returns the index (in the order of on())
// of the signal that came first, or -1 when none came in time.
class SignalWait
{
public:
    template <typename Sender, typename Signal> SignalWait &on(const Sender *sender, Signal signal)
    {
        const int index = m_watched++;
        QObject::connect(sender, signal, &m_loop, [this, index] {
            if (m_came < 0)
                m_came = index;
            m_loop.quit();
        });
        return *this;
    }

    int run(const std::function<void()> &request, int limitMs)
    {
        m_came = -1;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        limit.start(limitMs);
        if (request)
            request();
        if (m_came < 0)
            m_loop.exec();
        return m_came;
    }

private:
    QEventLoop m_loop;
    int m_watched = 0;
    int m_came = -1;
};
