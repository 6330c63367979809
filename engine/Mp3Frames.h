#pragma once

#include <QString>

#include <functional>

class QFile;

// Walks the MPEG audio frames of an MP3 file without decoding them: the
// ID3v2 tag is skipped, the Xing/Info frame that an encoder writes in front of
// the audio is not counted, and a frame cut off by the end of the file is not
// counted either. Bytes that belong to no frame (a zeroed block, a damaged
// stretch) are stepped over: the walk finds the next frame behind them and
// counts on, and tells how many bytes it stepped over. This is how the engine
// tells a segment that holds audio from one that a capture ended before any
// sound was written, and how it checks that a join copied every frame of its
// segments.
class Mp3Frames
{
public:
    // The complete audio frames of the file, counting stops once stopAfter
    // were found (0: no limit). A missing or unreadable file has none.
    static qint64 count(const QString &path, qint64 stopAfter = 0);

    // True when the file exists and holds at least one complete audio frame.
    static bool holdsAudio(const QString &path);

    // What the complete frames of a file hold.
    struct Extent
    {
        qint64 frames = 0;
        // Byte offset just past the last complete frame (tag and Xing/Info
        // frame included): a file longer than this ends in a cut-off frame.
        qint64 wholeEnd = 0;
        // Audio time of the complete frames.
        qint64 durationMs = 0;
        // Bytes before wholeEnd that belong to no frame and no tag: damage
        // the walk stepped over.
        qint64 damagedBytes = 0;
        // Empty when the whole file could be read; otherwise why not (the
        // file cannot be opened, a read failed). The counts then tell what
        // was read before.
        QString error;

        bool readable() const { return error.isEmpty(); }
        // Read to its end and holding nothing at all: no frame, no damage.
        bool isEmpty() const { return readable() && frames == 0 && damagedBytes == 0; }
        // Every byte up to the last complete frame is tag or frame.
        bool isWhole() const { return readable() && damagedBytes == 0; }
    };
    static Extent extent(const QString &path, qint64 stopAfter = 0);

    // Writes the complete audio frames of source, in order and nothing else
    // (no tag, no info frame, no damaged bytes, no cut-off frame), to target.
    // Returns the frames written, or -1 with *error set when source could not
    // be read or target not written.
    static qint64 copyFrames(const QString &source, const QString &target, QString *error);

private:
    using FrameSink = std::function<bool(const char *frame, int length)>;
    static void walk(QFile *file, qint64 stopAfter, Extent *extent, const FrameSink &sink);
    // Length in bytes of the Layer III frame with this 4-byte header, or 0
    // when the bytes are not such a header.
    static int frameLength(const unsigned char *header);
};
