// Reading a capture's output: the loudness lines of the measuring filters
// are taken out as measurements, whatever else the tool prints goes on to the
// log unchanged, however the output is cut into chunks.

#include "CaptureOutputReader.h"

#include <QtTest>

// Feeds lists of chunks to CaptureOutputReader, then checks the text it passes on for the log and
// the measurements it reads.
class tst_CaptureOutput : public QObject
{
    Q_OBJECT

private slots:
    void chunks_data();
    void chunks();
};

namespace {
// Lines as ffmpeg 5.1 prints them.
const QByteArray Silent = "[Parsed_ebur128_0 @ 0x55c776b6dbc0] t: 0.0999773  TARGET:-23 LUFS    M:-120.7 "
                          "S:-120.7     I: -70.0 LUFS       LRA:   0.0 LU\n";
// Tone has an SPK field after LRA, yet its measurement reads like the others, so trailing fields
// do not stop a line from being read.
const QByteArray Tone = "[Parsed_ebur128_0 @ 0x55c776b6dbc0] t: 0.399977   TARGET:-23 LUFS    M: -21.8 "
                        "S:-120.7     I: -21.8 LUFS       LRA:   0.0 LU  SPK: -18.1 dBFS\n";
// Instance 1 of the filter: the number after Parsed_ebur128_ becomes the filter field, as in "1
// 1.09998 -35.2" for the mix row.
const QByteArray Mic = "[Parsed_ebur128_1 @ 0x55c776b6dd00] t: 1.09998    TARGET:-23 LUFS    M: -35.2 "
                       "S: -36.0     I: -35.5 LUFS       LRA:   0.3 LU\n";
// Ends in a carriage return, not a newline; rows that put Tone right after it still read Tone, so
// a CR closes a piece of text for the reader.
const QByteArray Progress = "size=      12kB time=00:00:00.70 bitrate= 140.2kbits/s speed=1.01x    \r";
const QByteArray Press = "Press [q] to stop, [?] for help\n";
// Carries the measuring filter's prefix but no measurement, so it must be logged like any other
// line.
const QByteArray Summary = "[Parsed_ebur128_0 @ 0x55c776b6dbc0] Summary:\n";

// Splits text before each position in at, which must rise: cut("abcdef", {2, 4}) gives "ab", "cd",
// "ef"; an empty at gives the whole text as one piece.
QList<QByteArray> cut(const QByteArray &text, const QList<int> &at)
{
    QList<QByteArray> pieces;
    int from = 0;
    for (int position : at) {
        pieces << text.mid(from, position - from);
        from = position;
    }
    pieces << text.mid(from);
    return pieces;
}
} // namespace

void tst_CaptureOutput::chunks_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("logged");        // all the text passed on, finish() included
    QTest::addColumn<QStringList>("measurements"); // "filter t M"

    QTest::newRow("one line a chunk") << QList<QByteArray>{Press, Silent, Tone} << Press
                                      << QStringList{"0 0.0999773 -120.7", "0 0.399977 -21.8"};
    QTest::newRow("progress and a measurement in one chunk")
        << QList<QByteArray>{Progress + Tone} << Progress << QStringList{"0 0.399977 -21.8"};
    QTest::newRow("measurement, progress, measurement")
        << QList<QByteArray>{Silent + Progress + Tone + Progress} << Progress + Progress
        << QStringList{"0 0.0999773 -120.7", "0 0.399977 -21.8"};
    // The cut falls 20 bytes into Tone, inside its bracketed prefix, so neither chunk alone holds
    // a whole line.
    QTest::newRow("a measurement cut in the middle") << cut(Progress + Tone + Press, {Progress.size() + 20})
                                                     << Progress + Press << QStringList{"0 0.399977 -21.8"};
    // indexOf("M:") + 4 lands right after "M: -", splitting the sign of -21.8 from its digits.
    QTest::newRow("cut inside the loudness value")
        << cut(Tone, {Tone.indexOf("M:") + 4}) << QByteArray() << QStringList{"0 0.399977 -21.8"};
    QTest::newRow("cut before the line end")
        << cut(Tone, {Tone.size() - 1}) << QByteArray() << QStringList{"0 0.399977 -21.8"};
    // Positions 1 to size - 1 make every chunk a single byte.
    QTest::newRow("cut in every byte") << cut(Progress + Mic, [] {
        QList<int> at;
        for (int i = 1; i < (Progress + Mic).size(); ++i)
            at << i;
        return at;
    }()) << Progress << QStringList{"1 1.09998 -35.2"};
    QTest::newRow("both filters of a mix") << QList<QByteArray>{Tone + Mic} << QByteArray()
                                           << QStringList{"0 0.399977 -21.8", "1 1.09998 -35.2"};
    // After the replace each line end is two bytes, so Press.size() falls between the CR and LF of
    // the Press line, and Press.size() + Tone.size() just before Tone's CR, leaving "\r\n" alone
    // in the last chunk.
    QTest::newRow("Windows line ends, split between CR and LF")
        << cut(QByteArray(Press + Tone).replace("\n", "\r\n"), {Press.size(), Press.size() + Tone.size()})
        << QByteArray(Press).replace("\n", "\r\n") << QStringList{"0 0.399977 -21.8"};
    QTest::newRow("the filter's other lines are logged")
        << QList<QByteArray>{Summary + "\n  Integrated loudness:\n"} << Summary + "\n  Integrated loudness:\n"
        << QStringList{};
    QTest::newRow("unfinished text at the end is logged")
        << QList<QByteArray>{Press + "Exiting normally, received signal 15."}
        << Press + "Exiting normally, received signal 15." << QStringList{};
    QTest::newRow("a measurement cut off by the end is neither logged nor read")
        << QList<QByteArray>{Progress + Tone.left(Tone.size() - 1)} << Progress << QStringList{};
    // A line with t: and M: from a filter other than ebur128 is logged, not read.
    QTest::newRow("another filter's line")
        << QList<QByteArray>{"[Parsed_amix_2 @ 0x1] t: 0.1 M: -3\n"}
        << QByteArray("[Parsed_amix_2 @ 0x1] t: 0.1 M: -3\n") << QStringList{};
    // Position 14 is one byte into the first three-byte UTF-8 character after the quote, and the
    // logged bytes must come back unchanged.
    QTest::newRow("letters outside ASCII cut between their bytes")
        << cut("[dshow @ 0] \"麦克风\"\n" + Tone, {14}) << QByteArray("[dshow @ 0] \"麦克风\"\n")
        << QStringList{"0 0.399977 -21.8"};
}

void tst_CaptureOutput::chunks()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QByteArray, logged);
    QFETCH(QStringList, measurements);

    CaptureOutputReader reader;
    QList<CaptureOutputReader::Measurement> read;
    QByteArray passed;
    // read appends measurements to the list it is given and returns the text to pass on; finish
    // returns whatever it still held.
    for (const QByteArray &chunk : chunks)
        passed += reader.read(chunk, read);
    passed += reader.finish();
    QCOMPARE(passed, logged);
    QStringList readText;
    // QString::arg on a double prints six significant digits by default, which every expected
    // value fits exactly.
    for (const CaptureOutputReader::Measurement &m : read)
        readText << QStringLiteral("%1 %2 %3").arg(m.filter).arg(m.seconds).arg(m.loudness);
    QCOMPARE(readText, measurements);
    // After finish no bytes may stay held back.
    QVERIFY(reader.pending().isEmpty());
}

QTEST_APPLESS_MAIN(tst_CaptureOutput)
#include "tst_captureoutput.moc"
