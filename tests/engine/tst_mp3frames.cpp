// Counting the audio frames of MP3 files built here byte by byte: the tag
// and the info frame skipped, a cut-off frame not counted, files longer than
// one read and tags longer than one read, damage stepped over and told, and
// the complete frames copied out of a damaged file.

#include "Mp3Frames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// MPEG 1 Layer III, 128 kbit/s, 44.1 kHz, no padding: 417 bytes.
const int FrameBytes = 417;

// Builds one 417-byte frame: four header bytes for the frame kind named above, then the fill byte;
// infoFrame passes a fill of zero.
QByteArray frame(char fill = '\x11')
{
    QByteArray f(FrameBytes, fill);
    f[0] = '\xFF';
    f[1] = '\xFB';
    f[2] = '\x90';
    f[3] = '\x00';
    return f;
}

// A zero-filled frame with Info written at byte 36; as the first frame it is not counted, but
// later in a file it counts as audio, as the last counts row shows.
QByteArray infoFrame()
{
    QByteArray f = frame('\0');
    f.replace(36, 4, "Info");
    return f;
}

// An ID3v2.4 tag of tagBytes in all (header included).
QByteArray tag(int tagBytes)
{
    // The header takes 10 bytes, so size counts only what follows; it is stored as four bytes of
    // seven bits each, e.g. tag(64) gives size 54 as 0, 0, 0, 54, and tag(200000) gives 199990 as
    // 0, 12, 26, 54.
    const int size = tagBytes - 10;
    QByteArray t("ID3\x04\x00\x00", 6);
    t.append(char((size >> 21) & 0x7F)).append(char((size >> 14) & 0x7F));
    t.append(char((size >> 7) & 0x7F)).append(char(size & 0x7F));
    t.append(QByteArray(size, '\0'));
    return t;
}

QByteArray frames(int n)
{
    QByteArray data;
    for (int i = 0; i < n; ++i)
        data += frame();
    return data;
}
} // namespace

class tst_Mp3Frames : public QObject
{
    Q_OBJECT

private slots:
    // A new directory per test; write always reuses f.mp3 inside it.
    void init() { m_dir.reset(new QTemporaryDir); }

    void counts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("expected");

        QTest::newRow("empty") << QByteArray() << qint64(0);
        QTest::newRow("three frames") << frames(3) << qint64(3);
        QTest::newRow("tag, info frame, three frames") << tag(64) + infoFrame() + frames(3) << qint64(3);
        QTest::newRow("only a tag and the info frame") << tag(64) + infoFrame() << qint64(0);
        // 416 bytes of a fourth frame are not counted.
        QTest::newRow("last frame cut off") << frames(3) + frame().left(FrameBytes - 1) << qint64(3);
        QTest::newRow("a header without its frame") << frames(2) + frame().left(4) << qint64(2);
        // The 0x55 bytes hold no frame, so the two frames on each side are still found.
        QTest::newRow("garbage between the frames")
            << frames(2) + QByteArray(500, '\x55') + frames(2) << qint64(4);
        QTest::newRow("longer than one read") << frames(1000) << qint64(1000);
        // A 200000-byte tag must be skipped even though one read cannot take it in.
        QTest::newRow("tag longer than one read") << tag(200000) + frames(5) << qint64(5);
        // Only the first 1000 bytes of that tag: the file ends inside it, with no frame.
        QTest::newRow("tag longer than the file") << tag(200000).left(1000) << qint64(0);
        QTest::newRow("an info frame later is audio") << frames(1) + infoFrame() << qint64(2);
    }

    void counts()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, expected);
        const QString path = write(content);
        QCOMPARE(Mp3Frames::count(path), expected);
        // holdsAudio agrees with a count above zero in every row.
        QCOMPARE(Mp3Frames::holdsAudio(path), expected > 0);
        // With a second argument of 1 the count comes back as 1 wherever more than one frame
        // exists.
        if (expected > 1)
            QCOMPARE(Mp3Frames::count(path, 1), qint64(1));
    }

    void missingFileHasNone()
    {
        // A missing file counts no frames rather than failing.
        QCOMPARE(Mp3Frames::count(m_dir->path() + "/none.mp3"), qint64(0));
        QVERIFY(!Mp3Frames::holdsAudio(m_dir->path() + "/none.mp3"));
    }

    void damage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<qint64>("damagedBytes");

        QTest::newRow("whole") << tag(64) + infoFrame() + frames(5) << qint64(5) << qint64(0);
        QTest::newRow("cut-off last frame is no damage")
            << frames(5) + frame().left(100) << qint64(5) << qint64(0);
        // Of tag (64) + info frame (417) + 20 frames, the first 4096 bytes are zero: the tag, the
        // info frame, eight frames and the start of the ninth, which ends at byte 4234; so 64 +
        // 417 + 9 × 417 = 4234 bytes are damage and 11 frames remain.
        QTest::newRow("first 4 KB zeroed")
            << QByteArray(4096, '\0') + (tag(64) + infoFrame() + frames(20)).mid(4096) << qint64(11)
            << qint64(64 + FrameBytes + 9 * FrameBytes);
        QTest::newRow("zeros in the middle")
            << frames(3) + QByteArray(1000, '\0') + frames(4) << qint64(7) << qint64(1000);
        QTest::newRow("16 junk bytes first") << QByteArray(16, 'j') + frames(3) << qint64(3) << qint64(16);
        // Bytes that look like a header inside the damage are not taken
        // unless a header of the same stream follows their frame.
        QTest::newRow("false header in the damage")
            << frames(1) + QByteArray(10, '\0') + QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(50, '\x22') +
                   frames(2)
            << qint64(3) << qint64(64);
        QTest::newRow("no MP3 at all") << QByteArray(3000, '\x42') << qint64(0) << qint64(3000);
        // Sync bits but not an MP3 header: all 4 + 400 bytes are damage.
        QTest::newRow("ADTS header (AAC) is no MP3 frame")
            << QByteArray("\xFF\xF1\x50\x80", 4) + QByteArray(400, '\x01') << qint64(0) << qint64(404);
        QTest::newRow("empty") << QByteArray() << qint64(0) << qint64(0);
        // A tag that has barely begun counts as neither frames nor damage.
        QTest::newRow("the first bytes of a tag") << QByteArray("ID3\x04", 4) << qint64(0) << qint64(0);
    }

    void damage()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, frames);
        QFETCH(qint64, damagedBytes);
        const QString path = write(content);
        const Mp3Frames::Extent extent = Mp3Frames::extent(path);
        QCOMPARE(extent.frames, frames);
        QCOMPARE(extent.damagedBytes, damagedBytes);
        QVERIFY(extent.readable());
        // isWhole means no damaged bytes; isEmpty needs no frames and no damage, so a file of
        // damage alone is not empty.
        QCOMPARE(extent.isWhole(), damagedBytes == 0);
        QCOMPARE(extent.isEmpty(), frames == 0 && damagedBytes == 0);

        // The copy holds the complete frames alone, and nothing is damaged in it.
        const QString copy = m_dir->path() + "/copy.mp3";
        QString error;
        QCOMPARE(Mp3Frames::copyFrames(path, copy, &error), frames);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const Mp3Frames::Extent copied = Mp3Frames::extent(copy);
        QCOMPARE(copied.frames, frames);
        QCOMPARE(copied.damagedBytes, qint64(0));
        // Every frame here is 417 bytes, so the copy holds frames alone: no tag, no info frame and
        // no damage.
        QCOMPARE(QFileInfo(copy).size(), frames * FrameBytes);
    }

    void unreadableIsNotEmpty()
    {
        // A folder stands for a file that cannot be read: opened, but every read fails.
        const Mp3Frames::Extent folder = Mp3Frames::extent(m_dir->path());
        // A folder opens but cannot be read: it is not readable, and not reported as empty either.
        QVERIFY(!folder.readable());
        QVERIFY(!folder.isEmpty());
        const Mp3Frames::Extent missing = Mp3Frames::extent(m_dir->path() + "/none.mp3");
        QVERIFY(!missing.readable());
        QVERIFY(!missing.isEmpty());
        QString error;
        // copyFrames returns -1 and sets error when the source cannot be read.
        QCOMPARE(Mp3Frames::copyFrames(m_dir->path(), m_dir->path() + "/copy.mp3", &error), qint64(-1));
        QVERIFY(!error.isEmpty());
    }

private:
    QString write(const QByteArray &content)
    {
        const QString path = m_dir->path() + "/f.mp3";
        QFile f(path);
        // Returns an empty path when the file cannot be opened or written in full.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
            return QString();
        return path;
    }

    QScopedPointer<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(tst_Mp3Frames)
#include "tst_mp3frames.moc"
