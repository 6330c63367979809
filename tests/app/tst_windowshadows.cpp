// The frameless windows on a desktop with and without a compositing manager,
// as the screen shows them over a white window beneath: without one the
// see-through shadow margin would show black, so the windows draw a thin
// border of their own; with one (xcompmgr started here) the soft shadow
// shows in the margin as before. Pictures go to build/tests/shots/shadows.
#include "DesktopCompositing.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "ProgramWindows.h"
#include "QToolTipWidget.h"
#include "RecordByTime.h"
#include "ShadowFrame.h"
#include "TestSupport.h"
#include "VoiceList.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A plain white window under the tested one, so that whatever the tested
// window leaves see-through shows white on the screen.
class Backdrop : public QWidget
{
public:
    Backdrop()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        setAutoFillBackground(true);
        setGeometry(40, 40, 1100, 800);
    }
};

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

bool blackish(const QColor &c)
{
    return c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

// The screen around window, once it shows the window (a compositing
// manager paints it some time after it is mapped) and has settled; a null
// image when it does not within ten seconds.
QImage settledPicture(QWidget *window, const QRect &area)
{
    const auto grab = [&] {
        return window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    };
    const QPoint centre = window->rect().center();
    const QColor drawn = window->grab().toImage().pixelColor(centre);
    QImage screen = grab();
    const bool settled = QTest::qWaitFor(
        [&] {
            const QImage again = grab();
            const bool same = again == screen;
            screen = again;
            return same && near(screen.pixelColor(window->mapToGlobal(centre) - area.topLeft()), drawn, 8);
        },
        10000);
    return settled ? screen : QImage();
}

} // namespace

class TestWindowShadows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_appDir.isValid());
        Platform::setApplicationDirForTesting(m_appDir.path());
    }
    void cleanup()
    {
        for (QWidget *window : QApplication::topLevelWidgets())
            window->hide();
        stopCompositor();
    }

    void edgeOfTheWindow_data();
    void edgeOfTheWindow();
    void followsACompositorThatComesAndGoes();

private:
    bool startCompositor();
    void stopCompositor();

    QTemporaryDir m_appDir;
    std::unique_ptr<QProcess> m_compositor;
};

bool TestWindowShadows::startCompositor()
{
    m_compositor = std::make_unique<QProcess>();
    m_compositor->setProcessChannelMode(QProcess::ForwardedChannels);
    m_compositor->start(QStringLiteral("xcompmgr"), QStringList());
    if (!m_compositor->waitForStarted(10000))
        return false;
    // The program learns of it from the X server, through its event loop.
    return QTest::qWaitFor([] { return DesktopCompositing::isActive(); }, 10000);
}

void TestWindowShadows::stopCompositor()
{
    if (!m_compositor)
        return;
    m_compositor->terminate();
    if (!m_compositor->waitForFinished(5000))
        m_compositor->kill();
    m_compositor->waitForFinished(5000);
    m_compositor.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!DesktopCompositing::isActive(), 10000);
}

void TestWindowShadows::edgeOfTheWindow_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("compositor");
    for (const char *which :
         {"main window", "recordings list", "task dialog", "message dialog", "floating window"}) {
        QTest::newRow(qPrintable(QString::fromLatin1(which) + QStringLiteral(", no compositor")))
            << QString::fromLatin1(which) << false;
        QTest::newRow(qPrintable(QString::fromLatin1(which) + QStringLiteral(", xcompmgr")))
            << QString::fromLatin1(which) << true;
    }
}

void TestWindowShadows::edgeOfTheWindow()
{
    QFETCH(QString, which);
    QFETCH(bool, compositor);
    if (compositor)
        QVERIFY2(startCompositor(), "xcompmgr did not take over the screen");
    else
        QVERIFY2(!DesktopCompositing::isActive(), "the test display has a compositing manager");

    Backdrop backdrop;
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
    std::unique_ptr<QWidget> window = ProgramWindows::make(which);
    QVERIFY(window);
    window->move(120, 100);
    window->show();
    window->raise();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect area = window->frameGeometry().adjusted(-12, -12, 12, 12);
    const QImage screen = settledPicture(window.get(), area);
    QVERIFY(!screen.isNull());
    QString name = which + (compositor ? QStringLiteral("-xcompmgr") : QStringLiteral("-plain"));
    name.replace(QLatin1Char(' '), QLatin1Char('-'));
    screen.save(
        QDir(TestSupport::shotsDir(QStringLiteral("shadows"))).filePath(name + QStringLiteral(".png")));
    // Screen pixel at a point of the window.
    const auto pixel = [&](const QPoint &local) {
        return screen.pixelColor(window->mapToGlobal(local) - area.topLeft());
    };

    if (which == QLatin1String("floating window")) {
        // Its shape does the work either way: outside it the white beneath,
        // on it the dark body, with no black square around it.
        QVERIFY(!window->mask().isEmpty());
        QVERIFY2(near(pixel(QPoint(1, 1)), Qt::white, 8), qPrintable(pixel(QPoint(1, 1)).name()));
        const QColor body = pixel(QPoint(window->width() / 2, 6));
        QVERIFY2(body.value() < 100, qPrintable(body.name()));
        return;
    }

    QWidget *frame = window->findChild<QWidget *>(QStringLiteral("frameMain"));
    QVERIFY(frame);
    const int margin = frame->geometry().left();
    const int y = frame->geometry().center().y();
    QCOMPARE(ShadowFrame::isShadowShown(window.get()), compositor);
    // Across the margin, from the window's outer edge up to its frame:
    // never a black pixel.
    for (int x = 0; x < margin; ++x)
        QVERIFY2(!blackish(pixel(QPoint(x, y))),
                 qPrintable(QStringLiteral("black at x %1: %2").arg(x).arg(pixel(QPoint(x, y)).name())));
    if (!compositor) {
        // A thin line of the shadow's tone, and the frame right behind it.
        QVERIFY2(margin >= 1 && margin <= 2, qPrintable(QString::number(margin)));
        const QColor line = pixel(QPoint(0, y));
        QVERIFY2(near(line, QColor(0xB0, 0xB0, 0xB0), 40) && !near(line, Qt::white, 20),
                 qPrintable(line.name()));
        QVERIFY(near(pixel(QPoint(window->width() - 1, y)), line, 2));
        QVERIFY(near(pixel(QPoint(frame->width() / 2, window->height() - 1)), line, 2));
        // Nothing see-through outside the line: the white window beneath.
        QVERIFY(near(screen.pixelColor(window->mapToGlobal(QPoint(-3, y)) - area.topLeft()), Qt::white, 4));
    } else {
        // The room for the shadow, the soft shadow next to the frame, fading
        // to the white beneath at the outer edge.
        QVERIFY2(margin >= 4, qPrintable(QString::number(margin)));
        const QColor nearFrame = pixel(QPoint(margin - 1, y));
        const QColor outer = pixel(QPoint(0, y));
        QVERIFY2(nearFrame.value() < 250, qPrintable(nearFrame.name()));
        QVERIFY2(outer.value() > nearFrame.value(),
                 qPrintable(outer.name() + QLatin1Char(' ') + nearFrame.name()));
    }
}

// A window already on the screen when a compositing manager starts takes its
// shadow, and loses it again when the manager ends, without a black frame
// in between.
void TestWindowShadows::followsACompositorThatComesAndGoes()
{
    QVERIFY(!DesktopCompositing::isActive());
    Backdrop backdrop;
    backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
    std::unique_ptr<QWidget> window = ProgramWindows::make(QStringLiteral("message dialog"));
    window->move(200, 200);
    window->show();
    window->raise();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget *frame = window->findChild<QWidget *>(QStringLiteral("frameMain"));
    QVERIFY(frame);
    QVERIFY(!ShadowFrame::isShadowShown(window.get()));
    QCOMPARE(frame->x(), ShadowFrame::borderWidth());

    // The window's left edge on the settled screen.
    const auto edge = [&] {
        const QRect area = window->frameGeometry();
        const QImage screen = settledPicture(window.get(), area);
        return screen.isNull() ? QColor(Qt::black) : screen.pixelColor(0, window->height() / 2);
    };
    QVERIFY(startCompositor());
    QTRY_VERIFY_WITH_TIMEOUT(ShadowFrame::isShadowShown(window.get()), 10000);
    QTRY_VERIFY(frame->x() > ShadowFrame::borderWidth());
    QVERIFY2(!blackish(edge()), qPrintable(edge().name()));

    stopCompositor();
    QTRY_VERIFY_WITH_TIMEOUT(!ShadowFrame::isShadowShown(window.get()), 10000);
    QTRY_COMPARE(frame->x(), ShadowFrame::borderWidth());
    QVERIFY2(!blackish(edge()), qPrintable(edge().name()));
}

QTEST_MAIN(TestWindowShadows)
#include "tst_windowshadows.moc"
