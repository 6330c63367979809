// Counting the audio frames of MP3 files built here byte by byte: the tag
// and the info frame skipped, a cut-off frame not counted, files longer than
// one read and tags longer than one read.

#include "Mp3Frames.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// MPEG 1 Layer III, 128 kbit/s, 44.1 kHz, no padding: 417 bytes.
const int FrameBytes = 417;

QByteArray frame(char fill = '\x11')
{
    QByteArray f(FrameBytes, fill);
    f[0] = '\xFF';
    f[1] = '\xFB';
    f[2] = '\x90';
    f[3] = '\x00';
    return f;
}

QByteArray infoFrame()
{
    QByteArray f = frame('\0');
    f.replace(36, 4, "Info");
    return f;
}

// An ID3v2.4 tag of tagBytes in all (header included).
QByteArray tag(int tagBytes)
{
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
    void init() { m_dir.reset(new QTemporaryDir); }

    void counts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("expected");

        QTest::newRow("empty") << QByteArray() << qint64(0);
        QTest::newRow("three frames") << frames(3) << qint64(3);
        QTest::newRow("tag, info frame, three frames") << tag(64) + infoFrame() + frames(3) << qint64(3);
        QTest::newRow("only a tag and the info frame") << tag(64) + infoFrame() << qint64(0);
        QTest::newRow("last frame cut off") << frames(3) + frame().left(FrameBytes - 1) << qint64(3);
        QTest::newRow("a header without its frame") << frames(2) + frame().left(4) << qint64(2);
        QTest::newRow("garbage after the frames")
            << frames(2) + QByteArray(500, '\x55') + frames(2) << qint64(2);
        QTest::newRow("longer than one read") << frames(1000) << qint64(1000);
        QTest::newRow("tag longer than one read") << tag(200000) + frames(5) << qint64(5);
        QTest::newRow("tag longer than the file") << tag(200000).left(1000) << qint64(0);
        QTest::newRow("an info frame later is audio") << frames(1) + infoFrame() << qint64(2);
    }

    void counts()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, expected);
        const QString path = write(content);
        QCOMPARE(Mp3Frames::count(path), expected);
        QCOMPARE(Mp3Frames::holdsAudio(path), expected > 0);
        if (expected > 1)
            QCOMPARE(Mp3Frames::count(path, 1), qint64(1));
    }

    void missingFileHasNone()
    {
        QCOMPARE(Mp3Frames::count(m_dir->path() + "/none.mp3"), qint64(0));
        QVERIFY(!Mp3Frames::holdsAudio(m_dir->path() + "/none.mp3"));
    }

private:
    QString write(const QByteArray &content)
    {
        const QString path = m_dir->path() + "/f.mp3";
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
            return QString();
        return path;
    }

    QScopedPointer<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(tst_Mp3Frames)
#include "tst_mp3frames.moc"
