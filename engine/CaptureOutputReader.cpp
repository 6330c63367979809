#include "CaptureOutputReader.h"

#include <QRegularExpression>

namespace {
// An unfinished piece longer than this is no measurement line: it is passed
// on rather than held back.
const int MaxPendingBytes = 4096;
} // namespace

bool CaptureOutputReader::parse(const QByteArray &piece, Measurement &measurement)
{
    if (!piece.startsWith("[Parsed_ebur128_"))
        return false;
    static const QRegularExpression line(QStringLiteral(
        "^\\[Parsed_ebur128_(\\d+) @ [^\\]]*\\] t:\\s*([0-9.eE+-]+)\\s.*?\\bM:\\s*(-?[0-9.]+|-?inf|nan)"));
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(piece));
    if (!match.hasMatch())
        return false;
    bool filterOk = false;
    bool secondsOk = false;
    measurement.filter = match.captured(1).toInt(&filterOk);
    measurement.seconds = match.captured(2).toDouble(&secondsOk);
    bool loudnessOk = false;
    measurement.loudness = match.captured(3).toDouble(&loudnessOk);
    // "-inf" and "nan" (a measurement of nothing) read as silence.
    if (!loudnessOk)
        measurement.loudness = -120.7;
    return filterOk && secondsOk;
}

QByteArray CaptureOutputReader::read(const QByteArray &chunk, QList<Measurement> &measurements)
{
    m_pending += chunk;
    QByteArray logged;
    int from = 0;
    for (;;) {
        const int newline = m_pending.indexOf('\n', from);
        const int cr = m_pending.indexOf('\r', from);
        int end = newline < 0 ? cr : (cr < 0 ? newline : qMin(newline, cr));
        if (end < 0)
            break;
        // A "\r\n" line end belongs to its line.
        if (m_pending.at(end) == '\r' && end + 1 < m_pending.size() && m_pending.at(end + 1) == '\n')
            ++end;
        else if (m_pending.at(end) == '\r' && end + 1 == m_pending.size())
            break; // it may yet be the start of "\r\n"; progress text waits for the next chunk
        const QByteArray piece = m_pending.mid(from, end + 1 - from);
        Measurement measurement;
        if (parse(piece, measurement))
            measurements << measurement;
        else
            logged += piece;
        from = end + 1;
    }
    m_pending.remove(0, from);
    if (m_pending.size() > MaxPendingBytes) {
        logged += m_pending;
        m_pending.clear();
    }
    return logged;
}

QByteArray CaptureOutputReader::finish()
{
    QByteArray rest;
    rest.swap(m_pending);
    Measurement measurement;
    if (parse(rest, measurement))
        return QByteArray(); // a measurement cut short by the end: nothing for the log
    return rest;
}
