// The main window answers while the capture tool is slow: slow to start a
// capture, slow to finish the file. Real pointer and key events through the
// X server reach the window while the tool still runs, the saving shows,
// and the file arrives when the tool is done.
#include "AudioTestSupport.h"
#include "BrevaneProbe.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "RecordingSession.h"
#include "TestSupport.h"
#include "XDisplay.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Each slow step takes four seconds and leaves a mark while it runs:
// "starting" before the capture sends its first sound, "saving" between the
// end of the encoder's input and its file. The capture sends a 440 Hz tone
// as it plays; the encoder keeps what it reads and encodes it at the end.
const char *const SlowTool = R"SH(dir=$(dirname "$0")
case "$*" in
*-list_devices*) exit 1 ;;
*'-i -'*)
  for a; do last=$a; done
  cat > "$dir/sound.pcm"
  touch "$dir/saving"; sleep 4; rm -f "$dir/saving"
  exec /usr/bin/ffmpeg -nostdin -v error -y -f s16le -ar 48000 -ac 2 -i "$dir/sound.pcm" -ab 128k "$last" ;;
esac
touch "$dir/starting"; sleep 4; rm -f "$dir/starting"
exec /usr/bin/ffmpeg -nostdin -v error -re -f lavfi -i sine=frequency=440:sample_rate=48000 -ac 2 -f s16le -
)SH";

QStringList pointArgs(const QPoint &p)
{
    return {QString::number(p.x()), QString::number(p.y())};
}
} // namespace

class TestResponsiveness : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir appDir;
    QTemporaryDir toolDir;

    bool marked(const char *mark) const { return QFile::exists(toolDir.filePath(QLatin1String(mark))); }

    // Drags the main window by its time display with real pointer events;
    // true when it followed while the mark was still there.
    bool dragsWhile(Brevane &w, const char *mark, const QPoint &travel)
    {
        auto *grip = child<QLabel>(w, "labelTime");
        const QPoint start = w.pos();
        const QPoint pressed = grip->mapToGlobal(QPoint(8, 8));
        // The pointer still rests where the last drag left it, which may be
        // this very point: it goes aside first (a move to where it already
        // is never completes).
        XDisplay::xdotool(QStringList{"mousemove", "--sync"} + pointArgs(pressed + QPoint(12, 12)) +
                          QStringList{"mousemove", "--sync"} + pointArgs(pressed) +
                          QStringList{"mousedown", "1", "mousemove", "--sync"} + pointArgs(pressed + travel) +
                          QStringList{"mouseup", "1"});
        const bool moved = QTest::qWaitFor([&] { return w.pos() == start + travel; }, 1500);
        return moved && marked(mark);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(appDir.isValid() && toolDir.isValid());
        Platform::setApplicationDirForTesting(appDir.path());
        QVERIFY(EngineTest::writeToolScript(toolDir.path(), SlowTool));
    }

    void windowAnswersWhileTheToolIsSlow()
    {
        EngineTest::PathGuard path(toolDir.path());
        Brevane w;
        w.move(150, 120);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString folder = TestSupport::testRoot() + QStringLiteral("/slow");
        QVERIFY(QDir().mkpath(folder));
        w.recorder()->setSaveFolder(folder);
        child<QRadioButton>(w, "radioButtonYes")->click();
        auto *floating = topLevel<FloatWidget>(true);
        QVERIFY(floating);

        // A start: the press returns at once, the window moves while the
        // tool starts.
        w.slot_startRecordSound();
        QTRY_VERIFY(marked("starting"));
        QVERIFY(dragsWhile(w, "starting", QPoint(40, 30)));
        QTRY_VERIFY_WITH_TIMEOUT(!sessionOf(w)->isBusy(), 10000);

        // A pause is made in the program: the capture goes on, nothing waits.
        XDisplay::press(QString::number(w.winId()), QStringLiteral("F8"));
        QTRY_COMPARE(w.recorder()->state(), Paused);
        QTRY_VERIFY_WITH_TIMEOUT(!sessionOf(w)->isBusy(), 10000);

        // A resume, then the stop while the file is finished: the saving
        // shows in both windows, and the window still moves.
        XDisplay::press(QString::number(w.winId()), QStringLiteral("F7"));
        QTRY_VERIFY_WITH_TIMEOUT(!sessionOf(w)->isBusy(), 10000);
        QTest::qWait(1000);
        XDisplay::press(QString::number(w.winId()), QStringLiteral("F9"));
        QTRY_VERIFY_WITH_TIMEOUT(marked("saving"), 10000);
        QTRY_COMPARE(child<QLabel>(w, "labelTime")->text(), QStringLiteral("正在保存录音…"));
        QCOMPARE(floating->findChild<QLabel *>(QStringLiteral("labelTime"))->text(),
                 QStringLiteral("正在保存…"));
        TestSupport::saveScreenshot(&w, TestSupport::shotsDir(QStringLiteral("app")),
                                    QStringLiteral("saving"));
        QVERIFY(dragsWhile(w, "saving", QPoint(25, -25)));

        // The file arrives when the tool is done.
        QTRY_COMPARE_WITH_TIMEOUT(w.recorder()->state(), Idle, 20000);
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.mp3")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString file = folder + QLatin1Char('/') + files.first();
        QVERIFY2(EngineTest::probe(file).duration > 0.8,
                 qPrintable(QString::number(EngineTest::probe(file).duration)));
        QVERIFY(EngineTest::toneContent(file).share440 > 0.8);
        QVERIFY(child<QLabel>(w, "labelTime")->text().isEmpty());
        floating->hide();
    }
};

QTEST_MAIN(TestResponsiveness)
#include "tst_responsiveness.moc"
