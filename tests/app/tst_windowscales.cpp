// Every window of the program at the screen scales users set (1.0, 1.25, 1.5
// and 2.0), in Chinese and in English (the program folder's translation):
// each visible text fits its widget, measured with the widget's own font
// metrics, and nothing lies outside its parents. Screenshots of each go to
// build/tests/shots/windowscales.
#include "Brevane.h"
#include "Clock.h"
#include "FloatWidget.h"
#include "InterfaceLanguage.h"
#include "Platform.h"
#include "ProgramWindows.h"
#include "QToolTipWidget.h"
#include "RecordAudioCore.h"
#include "RecordByTime.h"
#include "RecordingCatalogue.h"
#include "TaskScheduler.h"
#include "TestSupport.h"
#include "TextFit.h"
#include "UiScale.h"
#include "VoiceList.h"
#include "WindowTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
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
    // Every scale in each language.
    static void scales();
    // The session's warning of silence on one of two sources, in the
    // installed language.
    static QString silenceWarning()
    {
        return QCoreApplication::translate("RecordingSession", "没有检测到声音，请检查声音来源") +
               QCoreApplication::translate("RecordingSession", "（系统声音）");
    }
    // Shows the window, saves its picture and checks its texts.
    // In English, no text may hold Chinese but the user's own names: those
    // of the elidable widgets, of the widgets and actions in ownNames, and
    // the parts of texts in ownTexts.
    static void check(QWidget *window, const QString &name, const QStringList &elidable = QStringList(),
                      const QStringList &ownNames = QStringList(),
                      const QStringList &ownTexts = QStringList());

    QTemporaryDir m_appDir;
    QFont m_appFont;
    // The time the clock reads while a case sets it.
    QDateTime m_now;
};

void TestWindowScales::scales()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<float>("scale");
    const struct
    {
        const char *name;
        InterfaceLanguage::Language language;
    } languages[] = {{"zh", InterfaceLanguage::Chinese}, {"en", InterfaceLanguage::English}};
    for (const auto &language : languages) {
        for (float scale : {1.0f, 1.25f, 1.5f, 2.0f})
            QTest::newRow(qPrintable(QLatin1String(language.name) + QLatin1Char(' ') +
                                     QString::number(double(scale), 'f', 2)))
                << int(language.language) << scale;
    }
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
    QFETCH(int, language);
    QFETCH(float, scale);
    // The windows made from now on show their texts in this language.
    QVERIFY(InterfaceLanguage::apply(InterfaceLanguage::Language(language),
                                     {QStringLiteral(QUELLIN_PROGRAM_DIR "/translations")}));
    uiScale = scale;
    QFont font = m_appFont;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * double(scale));
    QApplication::setFont(font);
}

void TestWindowScales::cleanup()
{
    Clock::setSource({});
    uiScale = 1.0f;
    QApplication::setFont(m_appFont);
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
}

void TestWindowScales::check(QWidget *window, const QString &name, const QStringList &elidable,
                             const QStringList &ownNames, const QStringList &ownTexts)
{
    window->move(40, 40);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(50);
    const QString tag =
        QLatin1String(InterfaceLanguage::current() == InterfaceLanguage::English ? "en-" : "zh-") +
        QString::number(double(uiScale), 'f', 2);
    TestSupport::saveScreenshot(window, TestSupport::shotsDir(QStringLiteral("windowscales")),
                                name + QLatin1Char('-') + tag);
    const QStringList problems = TextFit::problems(window, elidable);
    QVERIFY2(problems.isEmpty(),
             qPrintable(name + QStringLiteral(":\n  ") + problems.join(QStringLiteral("\n  "))));
    if (InterfaceLanguage::current() == InterfaceLanguage::English) {
        const QStringList chinese =
            WindowTexts::withChinese(WindowTexts::shown(window, elidable + ownNames), ownTexts);
        QVERIFY2(chinese.isEmpty(), qPrintable(name + QStringLiteral(" in English:\n  ") +
                                               chinese.join(QStringLiteral("\n  "))));
    }
}

void TestWindowScales::mainWindow()
{
    std::unique_ptr<Brevane> w(new Brevane);
    // The device selectors hold the test sound server's devices, whose
    // names must fit as well as the default's.
    QSignalSpy listed(w->findChild<RecordAudioCore *>(QStringLiteral("engine")),
                      &RecordAudioCore::devicesListed);
    QVERIFY(listed.wait(30000));
    QVERIFY(w->findChild<QComboBox *>(QStringLiteral("comboboxMicrophone"))->count() > 1);
    QVERIFY(w->findChild<QComboBox *>(QStringLiteral("comboboxOutput"))->count() > 1);
    // The save folder's path is shortened in its middle on purpose; the
    // language menu names Chinese in Chinese.
    check(w.get(), QStringLiteral("main"), {QStringLiteral("labelPath")},
          {QStringLiteral("actionLanguageChinese")});
}

void TestWindowScales::recordingsList()
{
    // Rows as a user gathers them: recordings in a long folder chosen later,
    // one whose file has gone since, a long hour count, a large file and a
    // name far wider than its column (cut on purpose, whole as tool tip).
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString deep =
        dir.filePath(QString::fromUtf8("一个很长的文件夹名称/会议 录音 2026 年 第四季度/archive"));
    QVERIFY(QDir().mkpath(deep));
    RecordingCatalogue catalogue(dir.filePath(QStringLiteral("Brevane.json")));
    const QDateTime start(QDate(2026, 12, 12), QTime(9, 5, 31));
    struct Row
    {
        const char *name;
        qint64 bytes;
        const char *length;
        bool keep;
    };
    const Row rows[] = {{"09_05_31.mp3", 123456789, "12:34:56", true},
                        {"10_15_00.mp3", 5000, "00:00:01", false},
                        {"21_40_12.mp3", 999999999, "123:59:59", true},
                        {"季度总结会议 产品部 市场部 全体成员 第二部分.mp3", 1234567, "01:02:03", true}};
    int i = 0;
    for (const Row &row : rows) {
        QFile file(deep + QLatin1Char('/') + QString::fromUtf8(row.name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(row.bytes));
        file.close();
        catalogue.append(file.fileName(), QLatin1String(row.length), start.addSecs(3600 * i++));
        if (!row.keep)
            QVERIFY(file.remove());
    }
    std::unique_ptr<VoiceList> w(new VoiceList);
    w->setCatalogue(&catalogue);
    // A row whose file is gone names its whole path.
    check(w.get(), QStringLiteral("list"), {QStringLiteral("labelFileName")}, {}, {deep});
}

void TestWindowScales::taskDialog()
{
    // The dialog draws a real scheduler's tasks, brought into every state by
    // its own passes over a clock that stands still between them.
    m_now = QDateTime(QDate(2024, 1, 5), QTime(9, 0, 30));
    Clock::setSource([this] { return m_now; });
    TaskScheduler scheduler;
    std::unique_ptr<RecordByTime> w(new RecordByTime(&scheduler));
    connect(w.get(), &RecordByTime::signal_sendTask, &scheduler, &TaskScheduler::addTask);
    auto *name = w->findChild<QLineEdit *>(QStringLiteral("lineEditTaskName"));
    // Tasks as a user keeps them: short and long names, every source and
    // every state the scheduler reports (0 waiting, 1 recording, 2 finished,
    // 3 missed).
    const struct
    {
        const char *name;
        const char *source;
        int state;
    } tasks[] = {
        {"会议记录", "radioButton1", 2},
        {"晨间会议录音-第二部分（产品评审与季度规划讨论）", "radioButton3", 1},
        {"英语听力", "radioButton2", 3},
        {"task4", "radioButton3", 0},
    };
    for (const auto &task : tasks) {
        name->setText(QString::fromUtf8(task.name));
        QMetaObject::invokeMethod(w->findChild<QObject *>(QLatin1String(task.source)), "click");
        QMetaObject::invokeMethod(w.get(), "slots_sendTime");
    }
    // Every task waits from 09:01:00 to 09:31:00. The first records and is
    // stopped by hand: finished; the second records next.
    m_now = QDateTime(QDate(2024, 1, 5), QTime(9, 1));
    scheduler.slot_timeOut();
    scheduler.setRecordState(Recording);
    scheduler.setRecordState(Idle);
    scheduler.slot_timeOut();
    // The third is cut to end while the second holds the recorder: missed.
    // Its end stops the second, which starts again at the next pass.
    QVERIFY(scheduler.updateTask(2, m_now, m_now.addSecs(1), 1));
    m_now = m_now.addSecs(1);
    scheduler.slot_timeOut();
    scheduler.slot_timeOut();
    for (int index = 0; index < 4; ++index)
        QCOMPARE(scheduler.taskState(index), tasks[index].state);
    // The task's name may be elided on purpose, whole in its tool tip.
    check(w.get(), QStringLiteral("tasks"), {QStringLiteral("labelTaskName")});
    // The longer texts of the other columns leave the names their room: the
    // short ones show whole.
    QStringList names;
    for (const QLabel *label : w->findChildren<QLabel *>(QStringLiteral("labelTaskName"))) {
        if (!label->visibleRegion().isEmpty())
            names << label->text();
    }
    for (const char *whole : {"会议记录", "英语听力", "task4"})
        QVERIFY2(names.contains(QString::fromUtf8(whole)), qPrintable(names.join(QStringLiteral(" | "))));
    // Editing the recording task: "保存", "取消修改" and the locked start.
    QMetaObject::invokeMethod(w.get(), "slot_editItem", Q_ARG(int, 1));
    check(w.get(), QStringLiteral("tasks-editing"), {QStringLiteral("labelTaskName")});
}

void TestWindowScales::floatingWindow()
{
    std::unique_ptr<FloatWidget> w(new FloatWidget);
    check(w.get(), QStringLiteral("float"));
    // While a recording is saved, the time gives way to a word.
    w->setTimeText(QCoreApplication::translate("Brevane", "正在保存…"));
    check(w.get(), QStringLiteral("float-saving"));
    // A warning of silence, shortened to what the shape holds.
    w->setTimeText(QStringLiteral("00:12:34"));
    w->setSilenceWarning(silenceWarning());
    check(w.get(), QStringLiteral("float-silent"));
}

void TestWindowScales::messageDialog()
{
    std::unique_ptr<QToolTipWidget> tip = ProgramWindows::closePrompt();
    check(tip.get(), QStringLiteral("message"));
}

QTEST_MAIN(TestWindowScales)
#include "tst_windowscales.moc"
