#include "Mp3Frames.h"

#include <QByteArray>
#include <QFile>

#include <cstring>

namespace {
const int kBitRatesV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
const int kBitRatesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
const int kSampleRates[4][3] = {
    {11025, 12000, 8000},  // MPEG 2.5
    {0, 0, 0},             // reserved
    {22050, 24000, 16000}, // MPEG 2
    {44100, 48000, 32000}, // MPEG 1
};

// Bytes read from the file at a time.
const qint64 kBlock = 256 * 1024;

// Size of an ID3v2 tag whose first 10 bytes are b, or 0.
qint64 id3v2Size(const unsigned char *b)
{
    if (b[0] != 'I' || b[1] != 'D' || b[2] != '3')
        return 0;
    for (int i = 6; i < 10; ++i) {
        if (b[i] & 0x80)
            return 0;
    }
    const qint64 size = (qint64(b[6]) << 21) | (qint64(b[7]) << 14) | (qint64(b[8]) << 7) | qint64(b[9]);
    const bool footer = (b[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

bool isInfoFrame(const char *frame, int length)
{
    // The tag stands right after the side information, within the first 40 bytes.
    const QByteArray head = QByteArray::fromRawData(frame, qMin(length, 48));
    return head.contains("Xing") || head.contains("Info");
}

// Two frame headers of one stream: same version, layer and sample rate.
bool sameStream(const unsigned char *a, const unsigned char *b)
{
    return (a[1] & 0x1E) == (b[1] & 0x1E) && (a[2] & 0x0C) == (b[2] & 0x0C);
}

// Audio samples in one Layer III frame with this header.
int samplesPerFrame(const unsigned char *h)
{
    return ((h[1] >> 3) & 0x03) == 3 ? 1152 : 576;
}

int sampleRateOf(const unsigned char *h)
{
    return kSampleRates[(h[1] >> 3) & 0x03][(h[2] >> 2) & 0x03];
}

// Reads a file front to back in blocks and hands out pointers into the
// block that holds the bytes asked for. A failed read is kept as the error.
class BlockReader
{
public:
    explicit BlockReader(QFile *file) : m_file(file) {}

    // n bytes at pos, or nullptr when the file ends before them or a read failed.
    const unsigned char *at(qint64 pos, qint64 n)
    {
        if (pos >= m_start && pos + n <= m_start + m_buffer.size())
            return bytes(pos);
        if (!m_error.isEmpty())
            return nullptr;
        if (!m_file->seek(pos)) {
            m_error = m_file->errorString();
            return nullptr;
        }
        const qint64 wanted = qMax(n, kBlock);
        m_buffer.resize(int(wanted));
        qint64 got = 0;
        while (got < wanted) {
            const qint64 read = m_file->read(m_buffer.data() + got, wanted - got);
            if (read < 0) {
                m_error = m_file->errorString();
                break;
            }
            if (read == 0)
                break;
            got += read;
        }
        m_buffer.resize(int(got));
        m_start = pos;
        return got >= n ? bytes(pos) : nullptr;
    }

    // The position of the first byte 0xFF at or after pos, or end when none
    // comes before it (or a read failed).
    qint64 nextSync(qint64 pos, qint64 end)
    {
        while (pos < end) {
            const unsigned char *block = at(pos, 1);
            if (!block)
                return end;
            const qint64 available = qMin(end, m_start + m_buffer.size()) - pos;
            const void *found = std::memchr(block, 0xFF, size_t(available));
            if (found)
                return pos + (static_cast<const unsigned char *>(found) - block);
            pos += available;
        }
        return end;
    }

    QString error() const { return m_error; }

private:
    const unsigned char *bytes(qint64 pos) const
    {
        return reinterpret_cast<const unsigned char *>(m_buffer.constData()) + (pos - m_start);
    }

    QFile *m_file;
    QByteArray m_buffer;
    qint64 m_start = 0;
    QString m_error;
};
} // namespace

int Mp3Frames::frameLength(const unsigned char *h)
{
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (h[1] >> 3) & 0x03; // 0: 2.5, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 0x03;   // 1: Layer III
    const int bitRateIndex = (h[2] >> 4) & 0x0F;
    const int sampleRateIndex = (h[2] >> 2) & 0x03;
    const int padding = (h[2] >> 1) & 0x01;
    if (version == 1 || layer != 1 || bitRateIndex == 0 || bitRateIndex == 15 || sampleRateIndex == 3)
        return 0;
    const int kbps = version == 3 ? kBitRatesV1[bitRateIndex] : kBitRatesV2[bitRateIndex];
    const int sampleRate = kSampleRates[version][sampleRateIndex];
    const int factor = version == 3 ? 144 : 72;
    return factor * kbps * 1000 / sampleRate + padding;
}

void Mp3Frames::walk(QFile *file, qint64 stopAfter, Extent *extent, const FrameSink &sink)
{
    BlockReader reader(file);
    const qint64 size = file->size();
    // Samples per second summed as a fraction, so that no rounding piles up.
    double seconds = 0;
    qint64 pos = 0;
    if (const unsigned char *start = reader.at(0, 10))
        pos = id3v2Size(start);
    else if (size < 10 && reader.error().isEmpty() &&
             QByteArray("ID3").startsWith(
                 QByteArray(reinterpret_cast<const char *>(reader.at(0, size)), int(qMin<qint64>(size, 3)))))
        pos = size + 1; // the first bytes of a tag, cut off
    if (pos > size) {
        // A tag cut off by the end of the file: nothing behind it.
        extent->error = reader.error();
        return;
    }
    extent->wholeEnd = pos;

    bool first = true;
    // Whether pos is where the previous frame ended; after damage a header
    // is only believed when the frame it announces is followed by another
    // header of the same stream, or by the end of the file.
    bool inStep = true;
    bool stopped = false;
    while (pos < size) {
        const unsigned char *header = reader.at(pos, 4);
        if (!header)
            break;
        const int length = frameLength(header);
        if (length <= 4) {
            // Damage: on to the next byte that may start a header.
            inStep = false;
            pos = reader.nextSync(pos + 1, size);
            continue;
        }
        if (!inStep) {
            const qint64 next = pos + length;
            if (next + 4 <= size) {
                const unsigned char *nextHeader = reader.at(next, 4);
                if (!nextHeader || frameLength(nextHeader) <= 4 ||
                    !sameStream(reader.at(pos, 4), nextHeader)) {
                    if (!reader.error().isEmpty())
                        break;
                    pos = reader.nextSync(pos + 1, size);
                    continue;
                }
            }
            inStep = true;
        }
        const qint64 frameStart = pos;
        const unsigned char *frame = reader.at(pos, length);
        if (!frame) {
            // Cut off by the end of the file: what lay before it is damage.
            extent->damagedBytes += frameStart - extent->wholeEnd;
            break;
        }
        extent->damagedBytes += frameStart - extent->wholeEnd;
        pos += length;
        extent->wholeEnd = pos;
        const char *bytes = reinterpret_cast<const char *>(frame);
        if (first) {
            first = false;
            if (isInfoFrame(bytes, length))
                continue;
        }
        ++extent->frames;
        seconds += double(samplesPerFrame(frame)) / sampleRateOf(frame);
        if (sink && !sink(bytes, length)) {
            stopped = true;
            break;
        }
        if (stopAfter > 0 && extent->frames >= stopAfter) {
            stopped = true;
            break;
        }
    }
    // Bytes after the last frame that do not start a frame cut off by the
    // end of the file are damage too.
    if (!stopped && !inStep && reader.error().isEmpty())
        extent->damagedBytes += size - extent->wholeEnd;
    extent->durationMs = qRound64(seconds * 1000);
    extent->error = reader.error();
}

Mp3Frames::Extent Mp3Frames::extent(const QString &path, qint64 stopAfter)
{
    Extent result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.error = file.errorString();
        return result;
    }
    walk(&file, stopAfter, &result, FrameSink());
    return result;
}

qint64 Mp3Frames::count(const QString &path, qint64 stopAfter)
{
    return extent(path, stopAfter).frames;
}

bool Mp3Frames::holdsAudio(const QString &path)
{
    return count(path, 1) > 0;
}

qint64 Mp3Frames::copyFrames(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = in.errorString();
        return -1;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = out.errorString();
        return -1;
    }
    Extent result;
    walk(&in, 0, &result,
         [&out](const char *frame, int length) { return out.write(frame, length) == length; });
    const bool written = out.flush() && out.error() == QFileDevice::NoError;
    if (!written)
        *error = out.errorString();
    else if (!result.readable())
        *error = result.error;
    out.close();
    if (!written || !result.readable()) {
        out.remove();
        return -1;
    }
    return result.frames;
}
