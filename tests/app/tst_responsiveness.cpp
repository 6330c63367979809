// The main window answers while the capture tool is slow: slow to start a
// capture, slow to end one, slow to join. Real pointer and key events
// through the X server reach the window while the tool still runs, the
// saving shows, and the file arrives when the tool is done.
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
// Each step of the tool takes four seconds and leaves a mark while it runs:
// "starting" before a capture says that it captures, "ending" between the
// end request and the capture's end, "joining" while the join runs.
const char *const SlowTool = R"SH(dir=$(dirname "$0")
case "$*" in
*-list_devices*) exit 1 ;;
*'-f concat'*)
  touch "$dir/joining"; sleep 4; rm -f "$dir/joining"
  exec /usr/bin/ffmpeg "$@" ;;
esac
for a; do last=$a; done
touch "$dir/starting"; sleep 4; rm -f "$dir/starting"
cp "$dir/tone.mp3" "$last"
echo 'Press [q] to stop, [?] for help' >&2
trap 'touch "$dir/ending"; sleep 4; rm -f "$dir/ending"; exit 0' TERM
while :; do sleep 0.05; done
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
        QVERIFY(EngineTest::makeTone(toolDir.filePath(QStringLiteral("tone.mp3")), 440, 1.5));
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

        // A pause: the same while the capture ends.
        XDisplay::press(QString::number(w.winId()), QStringLiteral("F8"));
        QTRY_VERIFY(marked("ending"));
        QCOMPARE(w.recorder()->state(), Paused);
        QVERIFY(dragsWhile(w, "ending", QPoint(-30, 20)));
        QTRY_VERIFY_WITH_TIMEOUT(!sessionOf(w)->isBusy(), 10000);

        // A resume, then the stop while the join runs: the saving shows in
        // both windows, and the window still moves.
        XDisplay::press(QString::number(w.winId()), QStringLiteral("F7"));
        QTRY_VERIFY_WITH_TIMEOUT(!sessionOf(w)->isBusy(), 10000);
        XDisplay::press(QString::number(w.winId()), QStringLiteral("F9"));
        QTRY_VERIFY_WITH_TIMEOUT(marked("joining"), 10000);
        QTRY_COMPARE(child<QLabel>(w, "labelTime")->text(), QStringLiteral("正在保存录音…"));
        QCOMPARE(floating->findChild<QLabel *>(QStringLiteral("labelTime"))->text(),
                 QStringLiteral("正在保存…"));
        TestSupport::saveScreenshot(&w, TestSupport::shotsDir(QStringLiteral("app")),
                                    QStringLiteral("saving"));
        QVERIFY(dragsWhile(w, "joining", QPoint(25, -25)));

        // The file arrives when the tool is done.
        QTRY_COMPARE_WITH_TIMEOUT(w.recorder()->state(), Idle, 20000);
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.mp3")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(qAbs(EngineTest::probe(folder + QLatin1Char('/') + files.first()).duration - 3.0) < 0.1);
        QVERIFY(child<QLabel>(w, "labelTime")->text().isEmpty());
        floating->hide();
    }
};

QTEST_MAIN(TestResponsiveness)
#include "tst_responsiveness.moc"
