#pragma once

#include <QByteArray>
#include <QList>

// Reads what a capture prints: ffmpeg's "ebur128" filter logs one line for
// every 100 ms of audio it has measured,
//   [Parsed_ebur128_0 @ 0x55c7] t: 0.4  TARGET:-23 LUFS    M: -21.8 S:-120.7 ...
// and those lines are taken out of the text and returned as measurements;
// every other byte is passed on for the log, in order.
//
// The tool's output arrives in chunks that may end inside a line, and its
// progress text ends with '\r' instead of a line end, so that a measurement
// may follow it in the same line. A piece of text is looked at once it is
// complete (ended by '\n' or '\r'); an unfinished piece is kept for the next
// chunk, and given back by finish() when the tool has ended.
class CaptureOutputReader
{
public:
    struct Measurement
    {
        int filter = 0;      // N of "Parsed_ebur128_N": the filter's place in the command
        double seconds = 0;  // "t:", the measured time of this capture
        double loudness = 0; // "M:", the momentary loudness in LUFS (-120.7 for silence)
    };

    // Takes the next chunk of output; returns the text of it to log, and
    // appends the measurements it completed.
    QByteArray read(const QByteArray &chunk, QList<Measurement> &measurements);
    // The unfinished piece kept back, given up for the log (the tool ended).
    QByteArray finish();
    // What is kept back, unread so far.
    const QByteArray &pending() const { return m_pending; }

    // One complete piece (its end included) read as a measurement line.
    static bool parse(const QByteArray &piece, Measurement &measurement);

private:
    QByteArray m_pending;
};
