// Every window of the program at the screen scales users set (1.0, 1.25, 1.5
// and 2.0): each visible text fits its widget, measured with the widget's own
// font metrics, and nothing lies outside its parents. Screenshots of each go
// to build/tests/shots/windowscales.
#include "Brevane.h"
#include "FloatWidget.h"
#include "Platform.h"
#include "QToolTipWidget.h"
#include "RecordByTime.h"
#include "RecordingCatalogue.h"
#include "TestSupport.h"
#include "TextFit.h"
#include "UiScale.h"
#include "VoiceList.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestWindowScales : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindow_data() { scales(); }
    void mainWindow();
    void recordingsList_data() { scales(); }
    void recordingsList();
    void taskDialog_data() { scales(); }
    void taskDialog();
    void floatingWindow_data() { scales(); }
    void floatingWindow();
    void messageDialog_data() { scales(); }
    void messageDialog();

private:
    static void scales();
    // Shows the window, saves its picture and checks its texts.
    static void check(QWidget *window, const QString &name, const QStringList &elidable = QStringList());

    QTemporaryDir m_appDir;
    QFont m_appFont;
};

void TestWindowScales::scales()
{
    QTest::addColumn<float>("scale");
    for (float scale : {1.0f, 1.25f, 1.5f, 2.0f})
        QTest::newRow(qPrintable(QString::number(double(scale), 'f', 2))) << scale;
}

void TestWindowScales::initTestCase()
{
    QVERIFY(m_appDir.isValid());
    Platform::setApplicationDirForTesting(m_appDir.path());
    m_appFont = QApplication::font();
}

void TestWindowScales::init()
{
    // The system enlarges the fonts of a larger scale; the style sheets follow
    // uiScale, the fonts they do not set follow the application's font.
    QFETCH(float, scale);
    uiScale = scale;
    QFont font = m_appFont;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * double(scale));
    QApplication::setFont(font);
}

void TestWindowScales::cleanup()
{
    uiScale = 1.0f;
    QApplication::setFont(m_appFont);
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
}

void TestWindowScales::check(QWidget *window, const QString &name, const QStringList &elidable)
{
    window->move(40, 40);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(50);
    const QString tag = QString::number(double(uiScale), 'f', 2);
    TestSupport::saveScreenshot(window, TestSupport::shotsDir(QStringLiteral("windowscales")),
                                name + QLatin1Char('-') + tag);
    const QStringList problems = TextFit::problems(window, elidable);
    QVERIFY2(problems.isEmpty(),
             qPrintable(name + QStringLiteral(":\n  ") + problems.join(QStringLiteral("\n  "))));
}

void TestWindowScales::mainWindow()
{
    std::unique_ptr<Brevane> w(new Brevane);
    // The save folder's path is shortened in its middle on purpose.
    check(w.get(), QStringLiteral("main"), {QStringLiteral("labelPath")});
}

void TestWindowScales::recordingsList()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingCatalogue catalogue(dir.filePath(QStringLiteral("Brevane.json")));
    for (const char *name : {"09_05_31.mp3", "10_15_00.mp3", "21_40_12.mp3"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(123456789, 'x'));
        file.close();
        catalogue.append(file.fileName(), QStringLiteral("12:34:56"));
    }
    std::unique_ptr<VoiceList> w(new VoiceList);
    w->setCatalogue(&catalogue);
    check(w.get(), QStringLiteral("list"));
}

void TestWindowScales::taskDialog()
{
    std::unique_ptr<RecordByTime> w(new RecordByTime);
    w->findChild<QLineEdit *>(QStringLiteral("lineEditTaskName"))->setText(QStringLiteral("会议记录"));
    QMetaObject::invokeMethod(w.get(), "slots_sendTime");
    check(w.get(), QStringLiteral("tasks"), {QStringLiteral("labelTaskName")});
}

void TestWindowScales::floatingWindow()
{
    std::unique_ptr<FloatWidget> w(new FloatWidget);
    check(w.get(), QStringLiteral("float"));
    // While a recording is saved, the time gives way to a word.
    w->setTimeText(QStringLiteral("正在保存…"));
    check(w.get(), QStringLiteral("float-saving"));
}

void TestWindowScales::messageDialog()
{
    std::unique_ptr<QToolTipWidget> tip(new QToolTipWidget);
    tip->setTipText1(QStringLiteral("您是否要关闭软件？"));
    tip->setTipText2(QStringLiteral("定时录音任务正在运行，关闭软件将导致任务被清空"), Qt::AlignLeft);
    tip->setBtnOpera1(QStringLiteral("继续录制"), true);
    tip->setBtnOpera2(QStringLiteral("仍然关闭"), true);
    check(tip.get(), QStringLiteral("message"));
}

QTEST_MAIN(TestWindowScales)
#include "tst_windowscales.moc"
