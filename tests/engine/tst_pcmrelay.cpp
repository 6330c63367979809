// The relay between a capture and an encoder, driven by a scripted capture
// that sends chunks of PCM when told to, and an encoder that keeps what it
// reads. The relay's count of time is the test's own: arrivals and requests
// happen at the moments a case names.

#include "AudioTestSupport.h"
#include "PcmRelay.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace EngineTest;

namespace {
// The right channel's level in every frame sent: the gain of a frame is read from it.
constexpr qint16 Level = 16384;
// Sends chunk N when the file goN appears, or exits with the code in exitN.
const QByteArray CaptureScript = "i=0\n"
                                 "while :; do\n"
                                 "  while [ ! -e \"$1/go$i\" ]; do sleep 0.01; done\n"
                                 "  [ -e \"$1/exit$i\" ] && exit \"$(cat \"$1/exit$i\")\"\n"
                                 "  cat \"$1/chunk$i\"\n"
                                 "  i=$((i+1))\n"
                                 "done\n";
} // namespace

class tst_PcmRelay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cutsFollowTheSampleCount_data();
    void cutsFollowTheSampleCount();
    void encoderFailures_data();
    void encoderFailures();
    void captureThatCannotStart();
    void encoderReportsItsFileComplete_data();
    void encoderReportsItsFileComplete();

private:
    // The frames from..to of the capture's endless sound: the left channel
    // numbers each frame, the right one holds Level.
    static QByteArray frames(qint64 from, qint64 count);
    // Has the capture send bytes; returns once the relay has them.
    bool send(PcmRelay &relay, const QByteArray &bytes);
    bool sendWithoutWaiting(const QByteArray &bytes);
    bool endCapture(int code);
    void start(PcmRelay &relay, const QStringList &encoder);

    QScopedPointer<QTemporaryDir> m_dir;
    int m_chunk = 0;
    qint64 m_sentBytes = 0;
    qint64 m_nowMs = 0;
};

void tst_PcmRelay::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(writeFile(m_dir->path() + "/capture.sh", CaptureScript));
    m_chunk = 0;
    m_sentBytes = 0;
    m_nowMs = 0;
}

QByteArray tst_PcmRelay::frames(qint64 from, qint64 count)
{
    QByteArray bytes(int(count * PcmRelay::FrameBytes), Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) {
        qToLittleEndian<qint16>(qint16((from + i) & 0x7fff), bytes.data() + i * 4);
        qToLittleEndian<qint16>(Level, bytes.data() + i * 4 + 2);
    }
    return bytes;
}

void tst_PcmRelay::start(PcmRelay &relay, const QStringList &encoder)
{
    relay.setTimeSource([this] { return m_nowMs; });
    relay.start({"sh", m_dir->path() + "/capture.sh", m_dir->path()}, encoder, m_dir->path() + "/capture.log",
                m_dir->path() + "/encoder.log");
}

bool tst_PcmRelay::sendWithoutWaiting(const QByteArray &bytes)
{
    const QString chunk = m_dir->path() + "/chunk" + QString::number(m_chunk);
    if (!writeFile(chunk, bytes) || !writeFile(m_dir->path() + "/go" + QString::number(m_chunk), ""))
        return false;
    ++m_chunk;
    m_sentBytes += bytes.size();
    return true;
}

bool tst_PcmRelay::send(PcmRelay &relay, const QByteArray &bytes)
{
    return sendWithoutWaiting(bytes) &&
           QTest::qWaitFor([&] { return relay.bytesReceived() == m_sentBytes; }, 20000);
}

bool tst_PcmRelay::endCapture(int code)
{
    const QString n = QString::number(m_chunk++);
    return writeFile(m_dir->path() + "/exit" + n, QByteArray::number(code)) &&
           writeFile(m_dir->path() + "/go" + n, "");
}

void tst_PcmRelay::cutsFollowTheSampleCount_data()
{
    // steps: "t=MS" moves the clock; "send=N" sends the next N frames;
    // "bytes=N" the next N bytes (a frame may be cut in two); "pause",
    // "resume", "stop" are requests at the present moment; "end" ends the
    // capture by itself; "stopwait=MS" sets how long a stop waits for its
    // frames; "written=N": the encoder has been given N frames (before the
    // steps that follow). kept: the frames in the file, "~" marks a fade at
    // that side of a range.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("kept");

    QTest::newRow("pause and resume as the sound comes")
        << "t=1000 send=48000 pause t=2000 send=48000 resume t=3000 send=48000 stop"
        << "0-48000~,~96000-144000~";
    QTest::newRow("a pause asked before the sound of its moment came")
        << "t=1000 send=48000 t=1050 pause t=1100 send=4800 t=2000 send=43200 resume t=3000 send=48000 stop"
        << "0-50400~,~96000-144000~";
    QTest::newRow("a stall before the pause: the burst after it is left out")
        << "t=500 send=24000 t=1000 pause t=3500 send=144000 t=4000 send=24000 stop"
        << "0-48000~";
    QTest::newRow("a resume during a stall takes the sound from its moment")
        << "t=1000 send=48000 pause t=2000 resume t=4000 send=144000 stop"
        << "0-48000~,~96000-192000~";
    QTest::newRow("frames split between chunks")
        << "t=500 bytes=3 bytes=5 bytes=95992 pause t=1000 bytes=1 bytes=95999 resume t=1500 bytes=2 "
           "bytes=95998 stop"
        << "0-24000~,~48000-72000~";
    QTest::newRow("ten pauses")
        << "t=1000 send=48000 pause t=1500 send=24000 resume t=2500 send=48000 pause "
           "t=3000 send=24000 resume t=4000 send=48000 pause t=4500 send=24000 resume "
           "t=5500 send=48000 pause t=6000 send=24000 resume t=7000 send=48000 pause "
           "t=7500 send=24000 resume t=8500 send=48000 pause t=9000 send=24000 resume "
           "t=10000 send=48000 pause t=10500 send=24000 resume t=11500 send=48000 pause "
           "t=12000 send=24000 resume t=13000 send=48000 pause t=13500 send=24000 resume "
           "t=14500 send=48000 pause t=15000 send=24000 resume t=16000 send=48000 stop"
        << "0-48000~,~72000-120000~,~144000-192000~,~216000-264000~,~288000-336000~,"
           "~360000-408000~,~432000-480000~,~504000-552000~,~576000-624000~,"
           "~648000-696000~,~720000-768000~";
    // "pause@MS": a pause asked at an earlier moment that reaches the relay
    // only now, after the hold has passed its frames on.
    QTest::newRow("a pause that comes late still fades out")
        << "t=1000 send=48000 t=2000 send=48000 pause@1000 t=3000 send=48000 stop"
        << QString("0-%1~").arg(96000 - PcmRelay::HoldMs * 48 + PcmRelay::FadeFrames);
    // A stop at 1100 ms asks for the frames up to 52800, which come while it
    // waits; the encoder is given what came before them meanwhile, up to
    // where the stop's fade may begin.
    QTest::newRow("a stop waits for the sound of its moment")
        << QString("stopwait=20000 t=1000 send=48000 t=1100 stop written=%1 send=2400 send=2400")
               .arg(48000 - PcmRelay::FadeFrames)
        << "0-52800~";
    QTest::newRow("sound that does not come while a stop waits is left out")
        << "stopwait=200 t=1000 send=48000 t=1100 stop"
        << "0-48000~";
    QTest::newRow("capture gone: what came is kept") << "t=1000 send=48000 end t=1500 stop"
                                                     << "0-48000";
    QTest::newRow("stop while paused") << "t=1000 send=48000 pause t=2000 send=48000 stop"
                                       << "0-48000~";
}

void tst_PcmRelay::cutsFollowTheSampleCount()
{
    QFETCH(QString, steps);
    QFETCH(QString, kept);

    PcmRelay relay;
    QSignalSpy paused(&relay, &PcmRelay::paused);
    QSignalSpy captureEnded(&relay, &PcmRelay::captureEnded);
    QSignalSpy finished(&relay, &PcmRelay::finished);
    QSignalSpy failed(&relay, &PcmRelay::encoderFailed);
    const QString out = m_dir->path() + "/out.pcm";
    start(relay, {"sh", "-c", "exec cat > \"$0\"", out});

    qint64 sentFrames = 0;
    QByteArray partial;
    int pauses = 0;
    for (const QString &step : steps.split(' ')) {
        const QString value = step.section('=', 1);
        if (step.startsWith("t=")) {
            m_nowMs = value.toLongLong();
        } else if (step.startsWith("send=")) {
            QVERIFY(send(relay, frames(sentFrames, value.toLongLong())));
            sentFrames += value.toLongLong();
        } else if (step.startsWith("bytes=")) {
            // Bytes of the frames that follow those sent whole.
            while (partial.size() < value.toInt()) {
                partial += frames(sentFrames, 1);
                ++sentFrames;
            }
            QVERIFY(send(relay, partial.left(value.toInt())));
            partial.remove(0, value.toInt());
        } else if (step == "pause") {
            relay.pauseAt(m_nowMs);
            ++pauses;
        } else if (step.startsWith("pause@")) {
            relay.pauseAt(step.section('@', 1).toLongLong());
            ++pauses;
        } else if (step == "resume") {
            relay.resumeAt(m_nowMs);
        } else if (step == "stop") {
            relay.stopAt(m_nowMs);
        } else if (step.startsWith("stopwait=")) {
            relay.setStopWaitMs(value.toInt());
        } else if (step.startsWith("written=")) {
            QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(out).size(), value.toLongLong() * PcmRelay::FrameBytes,
                                      10000);
            QCOMPARE(finished.count(), 0);
        } else if (step == "end") {
            QVERIFY(endCapture(1));
            QVERIFY(captureEnded.wait(10000));
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(paused.count(), pauses);

    const QByteArray written = readFile(out);
    QCOMPARE(written.size() % PcmRelay::FrameBytes, 0);
    qint64 at = 0;
    qint64 expectedFrames = 0;
    for (QString range : kept.split(',')) {
        const bool fadeIn = range.startsWith('~');
        const bool fadeOut = range.endsWith('~');
        range.remove('~');
        const qint64 from = range.section('-', 0, 0).toLongLong();
        const qint64 to = range.section('-', 1).toLongLong();
        expectedFrames += to - from;
        QVERIFY2(written.size() >= (at + to - from) * PcmRelay::FrameBytes,
                 qPrintable(QString("%1 frames written").arg(written.size() / PcmRelay::FrameBytes)));
        double lastGain = 0;
        for (qint64 frame = from; frame < to; ++frame, ++at) {
            const qint16 left = qFromLittleEndian<qint16>(written.constData() + at * 4);
            const qint16 right = qFromLittleEndian<qint16>(written.constData() + at * 4 + 2);
            const double gain = double(right) / Level;
            const QString where = QString("frame %1 of %2 (%3)").arg(frame).arg(range).arg(gain);
            const bool inFadeIn = fadeIn && frame - from < PcmRelay::FadeFrames;
            const bool inFadeOut = fadeOut && to - frame <= PcmRelay::FadeFrames;
            if (!inFadeIn && !inFadeOut) {
                // Every frame between the cuts is there, whole and in its place.
                QVERIFY2(right == Level && left == qint16(frame & 0x7fff), qPrintable(where));
                continue;
            }
            // A fade is a ramp from near silence (no click), never above the sound.
            QVERIFY2(gain > 0 && gain < 1, qPrintable(where));
            // (The gain is read from a 16-bit level, a little rounded.)
            QVERIFY2(qAbs(left - (frame & 0x7fff) * gain) <= 3, qPrintable(where));
            if (frame == from)
                QVERIFY2(gain < 0.01, qPrintable(where));
            if (frame == to - 1)
                QVERIFY2(gain < 0.01, qPrintable(where));
            if (inFadeIn && !inFadeOut)
                QVERIFY2(gain > lastGain, qPrintable(where));
            if (inFadeOut && !inFadeIn && frame > from && to - frame < PcmRelay::FadeFrames)
                QVERIFY2(gain < lastGain, qPrintable(where));
            lastGain = gain;
        }
    }
    QCOMPARE(written.size() / PcmRelay::FrameBytes, expectedFrames);
    QCOMPARE(finished.at(0).at(1).toLongLong(), expectedFrames);
}

void tst_PcmRelay::encoderFailures_data()
{
    QTest::addColumn<QString>("encoderScript");
    QTest::addColumn<int>("why");

    QTest::newRow("takes no input") << "exec sleep 600" << int(PcmRelay::EncoderStalled);
    QTest::newRow("ends by itself") << "head -c 1000 > /dev/null; exit 3" << int(PcmRelay::EncoderEnded);
}

void tst_PcmRelay::encoderFailures()
{
    QFETCH(QString, encoderScript);
    QFETCH(int, why);

    PcmRelay relay;
    relay.setEncoderLimitMs(300);
    QSignalSpy failed(&relay, &PcmRelay::encoderFailed);
    QSignalSpy finished(&relay, &PcmRelay::finished);
    start(relay, {"sh", "-c", encoderScript});
    m_nowMs = 1000;
    QVERIFY(sendWithoutWaiting(frames(0, 48000)));
    QVERIFY(sendWithoutWaiting(frames(48000, 48000)));
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), why);
    // Nothing more is reported, and a stop has nothing left to do.
    relay.stopAt(m_nowMs);
    QTest::qWait(200);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(finished.count(), 0);
}

void tst_PcmRelay::captureThatCannotStart()
{
    PcmRelay relay;
    QSignalSpy captureEnded(&relay, &PcmRelay::captureEnded);
    QSignalSpy finished(&relay, &PcmRelay::finished);
    const QString out = m_dir->path() + "/out.pcm";
    relay.start({m_dir->path() + "/no-such-tool"}, {"sh", "-c", "exec cat > \"$0\"", out}, QString(),
                QString());
    QVERIFY(captureEnded.wait(10000));
    QCOMPARE(captureEnded.at(0).at(0).toBool(), false);
    relay.stopAt(relay.now());
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(1).toLongLong(), 0);
    QCOMPARE(readFile(out), QByteArray());
}

// The encoder's last line says its file is complete; its tidying up after
// it is not waited for, unless it said that writing failed.
void tst_PcmRelay::encoderReportsItsFileComplete_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("afterwards");
    QTest::addColumn<bool>("complete");

    const QString summary = "video:0kB audio:1kB subtitle:0kB other streams:0kB global headers:0kB muxing "
                            "overhead: 0.1%%\\n";
    QTest::newRow("complete, then a tidying up that never ends") << summary << "exec sleep 600" << true;
    QTest::newRow("a write that failed")
        << "Error writing trailer of out.mp3: No space left on device\\n" + summary << "exit 1" << false;
}

void tst_PcmRelay::encoderReportsItsFileComplete()
{
    QFETCH(QString, report);
    QFETCH(QString, afterwards);
    QFETCH(bool, complete);

    PcmRelay relay;
    QSignalSpy finished(&relay, &PcmRelay::finished);
    const QString out = m_dir->path() + "/out.pcm";
    start(relay, {"sh", "-c", "cat > \"$0\"; printf '" + report + "' >&2; " + afterwards, out});
    m_nowMs = 1000;
    QVERIFY(send(relay, frames(0, 48000)));
    relay.stopAt(m_nowMs);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), complete);
    QCOMPARE(finished.at(0).at(1).toLongLong(), 48000);
    QCOMPARE(QFileInfo(out).size(), 48000 * PcmRelay::FrameBytes);
}

QTEST_GUILESS_MAIN(tst_PcmRelay)
#include "tst_pcmrelay.moc"
