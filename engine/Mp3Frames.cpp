#include "Mp3Frames.h"

#include <QByteArray>
#include <QFile>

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
constexpr qint64 kBlockBytes = 1 << 16;

// Size of an ID3v2 tag at the start of data, or 0.
qint64 id3v2Size(const QByteArray &data)
{
    if (data.size() < 10 || !data.startsWith("ID3"))
        return 0;
    const auto *b = reinterpret_cast<const unsigned char *>(data.constData());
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
    const QByteArray head = QByteArray::fromRawData(frame, qMin(48, length));
    return head.contains("Xing") || head.contains("Info");
}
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

qint64 Mp3Frames::count(const QString &path, qint64 stopAfter)
{
    // One pass over the file in large blocks, without the device's own buffer.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    QByteArray buffer = file.read(kBlockBytes);
    int at = 0; // where the next frame starts in buffer
    bool atEnd = buffer.isEmpty();
    const qint64 tag = id3v2Size(buffer);
    if (tag > buffer.size()) {
        if (tag >= file.size() || !file.seek(tag))
            return 0;
        buffer.clear();
    } else {
        at = int(tag);
    }
    // Makes buffer hold `needed` bytes from `at` on, unless the file ends first.
    const auto fill = [&](int needed) {
        while (buffer.size() - at < needed && !atEnd) {
            buffer.remove(0, at);
            at = 0;
            const QByteArray more = file.read(kBlockBytes);
            if (more.isEmpty())
                atEnd = true;
            else
                buffer.append(more);
        }
        return buffer.size() - at >= needed;
    };

    qint64 frames = 0;
    bool first = true;
    while (fill(4)) {
        const int length = frameLength(reinterpret_cast<const unsigned char *>(buffer.constData() + at));
        // A frame is complete only when the file holds all of its bytes.
        if (length <= 4 || !fill(length))
            break;
        const bool info = first && isInfoFrame(buffer.constData() + at, length);
        first = false;
        at += length;
        if (info)
            continue;
        ++frames;
        if (stopAfter > 0 && frames >= stopAfter)
            break;
    }
    return frames;
}

bool Mp3Frames::holdsAudio(const QString &path)
{
    return count(path, 1) > 0;
}
